// Operand access of the generic object: reading and writing the scopes, their bounds and errors, the short
// operand code and the rounding of motives.
#include <gtest/gtest.h>

#include <cmath>

#include "operand_fixture.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/scratchinteraction.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/cakprogress.h"

namespace operands_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

// Read, Write and RunPrimitive fold an error into their result as -1000 - code, so Error(2) is
// -1002. A table can then hold values and errors in one column, as long as no operand under test
// really holds a number such as -1002.
constexpr s32 Error(s32 code) { return -1000 - code; }

// Object 1 runs the operand access and object 2 is its stack object, so a "my" scope lands in me
// and a "stack" scope in other. A test that needs another stack object changes the id in the top
// frame.
class OperandTest : public OperandFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: it loads the types that Place looks up, and source is
        // still null until then.
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2);
        // Three arguments and two locals make argument 3 and local 2 the first ones out of range.
        // The tree source goes into the frame because the constant scopes find their sets through
        // it.
        PushFrame(me, 2, {10, 11, 12}, 2, source);
    }

    // Writes through the cell a resolve of the same operand found; -1000 - code on an error.
    s32 Write(WorldObjectImpl* object, s32 scope, s32 value, s16 newValue)
    {
        // The error code is cleared so that a code returned from here belongs to this write and
        // not to an earlier access.
        object->ClearErrorCode();
        s16* cell = nullptr;
        s16 old = 0;
        // A failed resolve ends the write before anything is stored, so the code may come from
        // either step. A bad index already stops here, while a literal resolves as a value and is
        // refused with 9 by the step below.
        if (object->ResolveOperand(scope, value, &cell, nullptr, &old, nullptr) != 1)
            return -1000 - object->GetErrorCode();
        // The location goes in by address because the write may replace it, as it does for data
        // fields.
        if (object->WriteOperand(scope, value, &cell, newValue) != 1)
            return -1000 - object->GetErrorCode();
        return 1;
    }

    Scripted* me = nullptr;
    Scripted* other = nullptr;
};

// ---- Errors and the common report ---------------------------------------------------------------------

TEST_F(OperandTest, AnErrorIsStoredReportedAndLeavesTheValueAlone)
{
    // Each output starts with something other than its cleared state, so the test can tell a reset
    // from an untouched output. The cell, the motive address and the extra word are cleared even
    // on an error, and only the value keeps what the caller had.
    s16 out = 1234;
    s16* cell = reinterpret_cast<s16*>(&out);
    f32 motive = 0.0f;
    f32* motiveAddress = &motive;
    u32 extra = 77;
    EXPECT_EQ(me->ResolveOperand(Scope::kScopeTemp, 8, &cell, &motiveAddress, &out, &extra), -1);
    EXPECT_EQ(out, 1234);
    EXPECT_EQ(cell, nullptr);
    EXPECT_EQ(motiveAddress, nullptr);
    EXPECT_EQ(extra, 0u);
    EXPECT_EQ(me->GetErrorCode(), 2);
    EXPECT_EQ(TreeErrorFlag, 1u);
    EXPECT_TRUE(me->TestFlags(TreeErrors::kFlagTreeError));
    // The report reaches two places: the flags of the object itself and the flags the module keeps
    // under its id, here 1.
    EXPECT_NE(module.TestIdFlags(1, TreeErrors::kModuleFlagAssert), 0u);
}

// ---- Temps, arguments, locals, literals and the stack object id ----------------------------------------

TEST_F(OperandTest, FrameAndTempScopesReadTheirCellsAndCheckTheirBounds)
{
    // The temps of an object are its default arguments, so these calls fill temps 0, 2, 3 and 7 of
    // me and temp 1 of the stack object.
    me->SetDefaultArgument(0, 2);
    me->SetDefaultArgument(2, 44);
    me->SetDefaultArgument(3, 9);
    me->SetDefaultArgument(7, -5);
    other->SetDefaultArgument(1, 31);
    // The code tells which check failed: 2 for a temp index, 8 for an argument or a local, 15 for
    // a stack object id operand other than 0, and 9 for a scope number that cannot be read.
    // Arguments are tried at 2 and 3 and locals at 1 and 2, the last valid index and the first one
    // beyond.
    struct Case {
        s32 scope, value, expected;
    } cases[] = {
        {Scope::kScopeLiteral, -300, -300},
        {Scope::kScopeTemp, 7, -5},
        {Scope::kScopeTemp, 8, Error(2)},
        {Scope::kScopeTemp, -1, Error(2)},
        {Scope::kScopeIndirectTemp, 0, 44},           // temp 0 = 2, temp 2 = 44
        {Scope::kScopeIndirectTemp, 3, Error(2)},     // temp 3 = 9: the index is out even though 3 < 8
        {Scope::kScopeIndirectTemp, 8, Error(2)},
        {Scope::kScopeIndirectTemp, 7, Error(2)},     // temp 7 = -5 as unsigned
        {Scope::kScopeArgument, 2, 12},
        {Scope::kScopeArgument, 3, Error(8)},
        {Scope::kScopeArgument, -1, Error(8)},
        {Scope::kScopeLocal, 1, 0},
        {Scope::kScopeLocal, 2, Error(8)},
        {Scope::kScopeStackObjectId, 0, 2},
        {Scope::kScopeStackObjectId, 1, Error(15)},
        {Scope::kScopeStackTemp, 1, 31},
        {Scope::kScopeStackTemp, 8, Error(2)},
        {Scope::kScopeZero, 99, 0},
        {Scope::kScopeDiscard, 99, 0},
        {2, 0, Error(9)},
        {5, 0, Error(9)},
        {48, 0, Error(9)},
        {-1, 0, Error(9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(me, c.scope, c.value), c.expected) << "scope " << c.scope << " value " << c.value;
}

// Two scopes that both read 0 differ here: the zero scope refuses a write with 9, while the
// discard scope, tested further down, accepts one. Definition words can be read but not written.
TEST_F(OperandTest, WritesStoreThroughTheResolvedCellAndReadOnlyScopesAnswerNine)
{
    struct Case {
        s32 scope, value;
        s16 written;
        s32 result;   // 1 or the error
    } cases[] = {
        {Scope::kScopeTemp, 4, 17, 1},          {Scope::kScopeArgument, 0, -8, 1},
        {Scope::kScopeLocal, 1, 300, 1},        {Scope::kScopeStackTemp, 5, 6, 1},
        {Scope::kScopeLiteral, 7, 9, Error(9)}, {Scope::kScopeMyAttribute, 4, 66, 1},
        {Scope::kScopeZero, 0, 3, Error(9)},    {Scope::kScopeStackDefinition, 5, 1, Error(9)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Write(me, c.scope, c.value, c.written), c.result) << "scope " << c.scope;
        // Only an accepted write is read back. For a refused one the literal below stands as the
        // example that the value did not change.
        if (c.result == 1) {
            EXPECT_EQ(Read(me, c.scope, c.value), c.written) << "scope " << c.scope;
        }
    }
    EXPECT_EQ(Read(me, Scope::kScopeLiteral, 7), 7) << "a literal stays what the node says";
    // The stack temp was written through me, but the cell belongs to the stack object, so the 6
    // has to turn up in temp 5 of other.
    EXPECT_EQ(other->GetDefaultArgument(5), 6);
}

TEST_F(OperandTest, TheStackObjectIdReadsAndWritesTheTopFrame)
{
    // The id is stored without a check that such an object exists. Object 7 was never placed, yet
    // the write succeeds, and only a later scope that needs the object fails.
    EXPECT_EQ(Write(me, Scope::kScopeStackObjectId, 0, 7), 1);
    EXPECT_EQ(me->GetTopFrame()->GetStackObject(), 7);
    EXPECT_EQ(Write(me, Scope::kScopeStackObjectId, 1, 2), Error(15));
    EXPECT_EQ(me->GetTopFrame()->GetStackObject(), 7);
    // The stack object is looked up each time: id 7 names nothing now.
    EXPECT_EQ(Read(me, Scope::kScopeStackTemp, 0), Error(10));
}

TEST_F(OperandTest, DiscardScopeReadsZeroAndAcceptsWritesWithoutAnyCell)
{
    // The location starts as a non-null pointer that is never read through. It only makes visible
    // that the resolve sets it to null.
    s16* cell = reinterpret_cast<s16*>(this);
    s16 out = 5;
    EXPECT_EQ(me->ResolveOperand(Scope::kScopeDiscard, 3, &cell, nullptr, &out, nullptr), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(cell, nullptr) << "nothing to write through";
    EXPECT_EQ(me->WriteOperand(Scope::kScopeDiscard, 3, &cell, 1234), 1);
    // A discard write does not need a location at all, so null in place of the cell's address is
    // accepted too.
    EXPECT_EQ(me->WriteOperand(Scope::kScopeDiscard, 3, nullptr, 1234), 1);
    EXPECT_EQ(me->GetErrorCode(), 0);
    EXPECT_EQ(Read(me, Scope::kScopeDiscard, 3), 0);
}

// ---- Attributes, definition words, slots and the stack object's array ----------------------------------

TEST_F(OperandTest, AttributeScopesCheckTheStackObjectThenTheIndex)
{
    Scripted* shared = Place(3, kSharedArrayType);
    // The reads below count on index 4 being the last attribute and 5 the first one beyond, so the
    // number of attributes is checked before they rely on it.
    ASSERT_EQ(shared->GetAttributeCount(), kPlainAttributeCount);
    shared->SetAttribute(4, 404);
    me->GetTopFrame()->SetStackObject(3);
    // The by-argument scope takes its index from an argument of the frame. Operand 1 finds 4 and
    // reads attribute 4, which is 404; operand 2 finds 5, which is past the attributes (error 6);
    // operand 3 names no argument at all (error 8).
    me->GetTopFrame()->GetArguments()[1] = 4;
    me->GetTopFrame()->GetArguments()[2] = 5;
    EXPECT_EQ(Read(me, Scope::kScopeStackAttribute, 4), 404);
    EXPECT_EQ(Read(me, Scope::kScopeStackAttribute, 5), Error(6));
    EXPECT_EQ(Read(me, Scope::kScopeStackAttributeByArgument, 1), 404);
    EXPECT_EQ(Read(me, Scope::kScopeStackAttributeByArgument, 2), Error(6));
    EXPECT_EQ(Read(me, Scope::kScopeStackAttributeByArgument, 3), Error(8));
    EXPECT_EQ(Read(me, Scope::kScopeMyAttribute, 8), Error(6)) << "a plain object has 8 attributes";
    EXPECT_EQ(Read(me, Scope::kScopeMyAttribute, -1), Error(6));
    EXPECT_EQ(Read(me, Scope::kScopeStackDefinition, 5), 0x1234);
    EXPECT_EQ(Read(me, Scope::kScopeStackDefinition, 9), 4) << "the category word";
    EXPECT_EQ(Read(me, Scope::kScopeStackDefinition, 98), Error(35));

    // A plain object's type names no enable window: its own array is empty, every element out of range.
    me->SetDefaultArgument(0, 0);
    // The operand of the array scope names a temp, and that temp holds the element number. Temp 0
    // was just set to 0, so even the first element is refused with 50.
    EXPECT_EQ(Read(me, Scope::kScopeStackArray, 0), Error(50));

    // Id 0 names no object. The index of each operand in the loop is one that could be valid, so
    // the 10 comes from the missing object.
    me->GetTopFrame()->SetStackObject(0);
    for (s32 scope : {Scope::kScopeStackAttribute, Scope::kScopeStackDefinition, Scope::kScopeStackField,
                      Scope::kScopeStackTypeFlag, Scope::kScopeStackTypeArray})
        EXPECT_EQ(Read(me, scope, 0), Error(10)) << "scope " << scope;
    EXPECT_EQ(Read(me, Scope::kScopeStackAttributeByArgument, 1), Error(10));
    EXPECT_EQ(Read(me, Scope::kScopeStackArray, 0), Error(10));
    EXPECT_EQ(Read(me, Scope::kScopeStackArray, 8), Error(2)) << "the temp is checked first";
    // The slot scope reports a missing stack object as 21, where the attribute, definition and
    // field scopes report 10.
    EXPECT_EQ(Read(me, Scope::kScopeStackSlotOccupant, 0), Error(21));
}

TEST_F(OperandTest, ContainerSlotScopesReadTheOccupantAndRefuseWrites)
{
    // A slot holds the id of its occupant and the scope hands out that id as it is; no object 9 or
    // 12 has been placed. The two slots of other hold different ids, so reading slot 1 as 12 shows
    // that the operand picks the slot.
    me->AddSlot(9);
    other->AddSlot(0);
    other->AddSlot(12);
    EXPECT_EQ(Read(me, Scope::kScopeMySlotOccupant, 0), 9);
    EXPECT_EQ(Read(me, Scope::kScopeMySlotOccupant, 1), Error(27));
    EXPECT_EQ(Read(me, Scope::kScopeStackSlotOccupant, 1), 12);
    EXPECT_EQ(Read(me, Scope::kScopeStackSlotOccupant, 2), Error(27));
    EXPECT_EQ(Write(me, Scope::kScopeMySlotOccupant, 0, 3), Error(9));
    EXPECT_EQ(Read(me, Scope::kScopeMySlotOccupant, 0), 9);
}

TEST_F(OperandTest, TypeScopesReadTheSharedArrayAndTheEventTable)
{
    Scripted* shared = Place(3, kSharedArrayType);
    // The array belongs to the type, so the test can fill and check it through this pointer while
    // the objects reach the same words through their scopes. It has three elements, so 3 is the
    // first index refused with 65.
    s16* words = TypeOf(kSharedArrayType)->GetAttributes();
    ASSERT_NE(words, nullptr);
    words[2] = 222;
    EXPECT_EQ(Read(shared, Scope::kScopeMyTypeArray, 2), 222);
    EXPECT_EQ(Read(shared, Scope::kScopeMyTypeArray, 3), Error(65));
    EXPECT_EQ(Read(me, Scope::kScopeMyTypeArray, 0), Error(65)) << "the plain type shares no array";
    me->GetTopFrame()->SetStackObject(3);
    EXPECT_EQ(Write(me, Scope::kScopeStackTypeArray, 0, -9), 1);
    EXPECT_EQ(words[0], -9);
    EXPECT_EQ(Read(me, Scope::kScopeStackTypeArray, -1), Error(65));
    // The event table of a type without one is the default: entries 1 and 2 have trees.
    EXPECT_EQ(Read(me, Scope::kScopeStackTypeFlag, 1), 1);
    // The scope answers 1 or 0 for whether the entry has a tree, and an entry without one is no
    // error.
    EXPECT_EQ(Read(me, Scope::kScopeStackTypeFlag, 3), 0);
}

// ---- Data fields ---------------------------------------------------------------------------------------

TEST_F(OperandTest, ReadingField25ThroughTheDataFieldScopesWakesTheObject)
{
    // Field 24 is the control: it is read in the same way but leaves the counter at 5, so the
    // change to -2 comes from field 25 and not from the scope.
    struct Case {
        s32 scope;
        s32 field;
        s16 sleepAfter;   // the sleep counter of the object read, from 5
    } cases[] = {
        {Scope::kScopeMyField, 25, -2},
        {Scope::kScopeMyField, 24, 5},
        {Scope::kScopeStackField, 25, -2},
        {Scope::kScopeStackField, 24, 5},
    };
    for (const Case& c : cases) {
        // The object that wakes is the one whose field is read. Through the stack scope that is
        // other, although me does the reading.
        Scripted* read = c.scope == Scope::kScopeMyField ? me : other;
        module.SetSleepTicks(read->GetObjectId(), 5);
        read->SetObjectData(c.field, 3);
        EXPECT_EQ(Read(me, c.scope, c.field), 3);
        EXPECT_EQ(module.GetSleepTicks(read->GetObjectId()), c.sleepAfter) << "scope " << c.scope << " field " << c.field;
    }
}

TEST_F(OperandTest, DataFieldWritesGoThroughTheFieldStoreAndHandBackItsCell)
{
    // Field 23 is shared by the category: a plain object holds it through its category's default.
    Scripted* neighbour = Place(3);
    // Field 23 counts as set although nobody wrote it on this object, because the category's
    // default answers for it. The write below therefore starts from a value shared with the
    // neighbour.
    ASSERT_TRUE(me->IsObjectDataSet(23));
    const s16 shared = neighbour->GetObjectData(23);
    s16* cell = nullptr;
    s16 out = 0;
    // The location is resolved before the write on purpose. The write must not simply store
    // through it but go to the field store and replace it with the cell that store answers;
    // otherwise the value shared by the category could change for the neighbour as well.
    ASSERT_EQ(me->ResolveOperand(Scope::kScopeMyField, 23, &cell, nullptr, &out, nullptr), 1);
    EXPECT_EQ(me->WriteOperand(Scope::kScopeMyField, 23, &cell, s16(shared + 40)), 1);
    EXPECT_EQ(*cell, shared + 40) << "the location is the cell the store answered";
    EXPECT_EQ(me->GetObjectData(23), shared + 40);
    EXPECT_EQ(neighbour->GetObjectData(23), shared) << "the category's value is not written through";

    EXPECT_EQ(Write(me, Scope::kScopeStackField, 23, 5), 1);
    EXPECT_EQ(other->GetObjectData(23), 5);
    // Vacant fields are held by nobody: reading and writing them is error 7.
    EXPECT_EQ(Read(me, Scope::kScopeMyField, 19), Error(7));
    // WriteOperand is called directly because the Write helper would already stop at its resolve.
    // This shows that the write makes its own check of the field.
    EXPECT_EQ(me->WriteOperand(Scope::kScopeMyField, 19, &cell, 1), -1);
    EXPECT_EQ(me->GetErrorCode(), 7);
    EXPECT_EQ(me->WriteOperand(Scope::kScopeStackField, 19, nullptr, 1), -1);
    me->GetTopFrame()->SetStackObject(0);
    // Field 23 was written successfully above, so the field is valid and the error 10 is due to
    // the missing stack object alone.
    EXPECT_EQ(me->WriteOperand(Scope::kScopeStackField, 23, nullptr, 1), -1);
    EXPECT_EQ(me->GetErrorCode(), 10);
}

// ---- Simulator globals ---------------------------------------------------------------------------------

TEST_F(OperandTest, GlobalsCheckTheirNumberAsUnsignedAndWriteOnlyThroughStorage)
{
    // The globals are a local of this test, and the fixture's TearDown sets the global pointer
    // back to null.
    WorldGlobals globals;
    gWorldGlobals = &globals;
    globals.SetGlobal(kGlobalHour, 7);
    globals.SetGlobal(kGlobalPlayer1Selection, 4);
    EXPECT_EQ(Read(me, Scope::kScopeGlobal, kGlobalHour), 7);
    EXPECT_EQ(Read(me, Scope::kScopeGlobal, 47), globals.GetGlobal(47));
    // The valid numbers are 0 to 47. Compared as unsigned, -1 becomes a huge number, so one upper
    // bound refuses negative numbers as well.
    for (s32 value : {48, 65535, -1, 32767})
        EXPECT_EQ(Read(me, Scope::kScopeGlobal, value), Error(64)) << value;

    EXPECT_EQ(Write(me, Scope::kScopeGlobal, kGlobalHour, 9), 1);
    EXPECT_EQ(globals.GetGlobal(kGlobalHour), 9);
    // Global 3 is kept elsewhere: it reads as a value, and a write has no cell to go to.
    EXPECT_EQ(Read(me, Scope::kScopeGlobal, kGlobalPlayer1Selection), 4);
    // The resolve inside Write succeeds, since the global can be read, but it leaves no cell. The
    // refusal with 9 therefore comes from the write step, and the stored 4 stays.
    EXPECT_EQ(Write(me, Scope::kScopeGlobal, kGlobalPlayer1Selection, 8), Error(9));
    EXPECT_EQ(globals.GetGlobal(kGlobalPlayer1Selection), 4);
}

// ---- Motives and person data ---------------------------------------------------------------------------

TEST_F(OperandTest, MotiveScopesRoundTheMotiveAndHandOutItsAddress)
{
    Person* person = PlacePerson(3);
    // The values sit on and beside a half: 12.5 reads as 13, -2.5 as -3 and -99.4 as -99.
    person->GetMotives().motives[5] = 12.5f;
    person->GetMotives().motives[6] = -2.5f;
    person->GetMotives().motives[15] = -99.4f;
    // Temp 1 holds the motive number for the by-temp scope: operand 1 finds 6, and motive 6 is
    // -2.5, read as -3.
    me->SetDefaultArgument(1, 6);
    me->GetTopFrame()->SetStackObject(3);
    // The motive number is checked before the object. An object that is no person gets 26 for
    // motive 16, and only with a valid number does it get 28 for not being a person.
    struct Case {
        WorldObjectImpl* reader;
        s32 scope, value, expected;
    } cases[] = {
        {person, Scope::kScopeMyMotive, 5, 13},          {person, Scope::kScopeMyMotive, 6, -3},
        {person, Scope::kScopeMyMotive, 15, -99},        {person, Scope::kScopeMyMotive, 16, Error(26)},
        {me, Scope::kScopeMyMotive, 16, Error(26)},      {me, Scope::kScopeMyMotive, 0, Error(28)},
        {me, Scope::kScopeStackMotive, 5, 13},           {me, Scope::kScopeStackMotive, 16, Error(26)},
        {me, Scope::kScopeStackMotiveByTemp, 1, -3},     {me, Scope::kScopeStackMotiveByTemp, 8, Error(2)},
        {other, Scope::kScopeMyMotive, -1, Error(26)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.reader, c.scope, c.value), c.expected) << "scope " << c.scope << " value " << c.value;

    s16 out = 0;
    f32* motive = nullptr;
    s16* cell = reinterpret_cast<s16*>(&out);
    ASSERT_EQ(me->ResolveOperand(Scope::kScopeStackMotive, 6, &cell, &motive, &out, nullptr), 1);
    // The caller gets the address of the float itself, because the rounded 16-bit value has no
    // cell of its own. A write through the operand is refused with 9 for the same reason.
    EXPECT_EQ(motive, &person->GetMotives().motives[6]);
    EXPECT_EQ(cell, nullptr) << "a motive is no 16-bit cell";
    EXPECT_EQ(me->WriteOperand(Scope::kScopeStackMotive, 6, &cell, 1), -1);
    EXPECT_EQ(me->GetErrorCode(), 9);

    // Without a person as stack object: 21 when there is none, 28 when it is no person.
    me->GetTopFrame()->SetStackObject(2);
    EXPECT_EQ(Read(me, Scope::kScopeStackMotive, 0), Error(28));
    me->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Read(me, Scope::kScopeStackMotive, 0), Error(21));
    // Temp 1 still holds 6, a valid motive number, so the 21 comes from the missing stack object
    // and not from the temp.
    EXPECT_EQ(Read(me, Scope::kScopeStackMotiveByTemp, 1), Error(21));
}

TEST_F(OperandTest, PersonDataScopesCheckTheIndexFirstThenThePerson)
{
    Person* person = PlacePerson(3);
    person->SetPersonData(79, 790);
    person->SetPersonData(12, 120);
    // Temp 2 holds a valid entry number and temp 3 the first invalid one, since person data has
    // entries 0 to 79. The by-temp scopes check in three steps: the temp (2), the number found in
    // it (33), then the person (28). Hence me gets 33 through temp 3 but 28 through temp 2.
    me->SetDefaultArgument(2, 12);
    me->SetDefaultArgument(3, 80);
    person->SetDefaultArgument(0, 79);
    me->GetTopFrame()->SetStackObject(3);
    struct Case {
        WorldObjectImpl* reader;
        s32 scope, value, expected;
    } cases[] = {
        {person, Scope::kScopeMyPersonData, 79, 790},        {person, Scope::kScopeMyPersonData, 80, Error(33)},
        {me, Scope::kScopeMyPersonData, 80, Error(33)},      {me, Scope::kScopeMyPersonData, 0, Error(28)},
        {person, Scope::kScopeMyPersonDataByTemp, 0, 790},   {person, Scope::kScopeMyPersonDataByTemp, 8, Error(2)},
        {me, Scope::kScopeMyPersonDataByTemp, 3, Error(33)}, {me, Scope::kScopeMyPersonDataByTemp, 2, Error(28)},
        {me, Scope::kScopeStackPersonData, 12, 120},         {me, Scope::kScopeStackPersonData, -1, Error(33)},
        {me, Scope::kScopeStackPersonDataByTemp, 2, 120},    {me, Scope::kScopeStackPersonDataByTemp, 3, Error(33)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.reader, c.scope, c.value), c.expected) << "scope " << c.scope << " value " << c.value;

    // Temp 2 holds 12, so the write goes to entry 12 of the person and not to entry 2.
    EXPECT_EQ(Write(me, Scope::kScopeStackPersonDataByTemp, 2, -4), 1);
    EXPECT_EQ(person->GetPersonData(12), -4);
    me->GetTopFrame()->SetStackObject(2);
    EXPECT_EQ(Read(me, Scope::kScopeStackPersonData, 0), Error(28));
    me->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Read(me, Scope::kScopeStackPersonData, 0), Error(21));
    EXPECT_EQ(Read(me, Scope::kScopeStackPersonDataByTemp, 2), Error(21));
}

TEST_F(OperandTest, PersonRecordScopesAskTheTypesRecordOfAPerson)
{
    Person* person = PlacePerson(3);
    me->GetTopFrame()->SetStackObject(3);
    EXPECT_EQ(Read(me, Scope::kScopePersonRecordNine, 0), Error(28)) << "no record yet";
    // The record is static so that its address stays valid after the test, for as long as the type
    // may hold on to it.
    static const ObjectType::PersonRecordA record;
    person->GetObjectType()->SetPersonRecords(&record, nullptr);
    EXPECT_EQ(Read(me, Scope::kScopePersonRecordNine, 0), 9);
    EXPECT_EQ(Read(me, Scope::kScopePersonRecordZero, 0), 0);
    // An object that is no person gives the same 28 as a person whose type has no record; only a
    // missing stack object gives 21.
    me->GetTopFrame()->SetStackObject(2);
    EXPECT_EQ(Read(me, Scope::kScopePersonRecordZero, 0), Error(28));
    me->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Read(me, Scope::kScopePersonRecordNine, 0), Error(21));
}

TEST_F(OperandTest, TheActionQueueScopeReadsTheFirstTwoEntriesAndMinusOneBeyondTheQueue)
{
    Person* person = PlacePerson(3);
    me->GetTopFrame()->SetStackObject(3);
    // The ring has moved on: its head is slot 9, so the second entry wraps to slot 0.
    ActionQueue& queue = person->GetActionQueue();
    // The helper returns the result of Append, so a refused entry stops the test at the assertion
    // instead of showing up later as a wrong read.
    const auto append = [&queue](WorldObject* target, s32 interaction) {
        Action action;
        action.target = target;
        action.interaction = interaction;
        return queue.Append(action);
    };
    for (u32 i = 0; i < 9; ++i) {   // move the ring on: its head comes to slot 9
        ASSERT_TRUE(append(nullptr, 0));
        ASSERT_TRUE(queue.RemoveAt(0));
    }
    // The operands go in pairs: 0 and 1 are the target id and the interaction of the first entry,
    // 2 and 3 those of the second. Of 0x10007 only the low half, 7, fits the 16-bit value.
    ASSERT_TRUE(append(module.GetObjectById(2), 0x10007));
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 0), 2);
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 1), 7) << "the interaction's low 16 bits";
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 2), -1) << "one queued record: no second entry";
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 3), -1);
    // An entry without a target reads 0 for its target id, which keeps it apart from the -1 of an
    // entry that is not there.
    ASSERT_TRUE(append(nullptr, 5));
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 2), 0);
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 3), 5);
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 4), Error(7));
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, -1), Error(7));
    me->GetTopFrame()->SetStackObject(2);
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 0), Error(28));
    me->GetTopFrame()->SetStackObject(0);
    // Unlike the motive and person data scopes, this one answers 28 and not 21 when there is no
    // stack object at all.
    EXPECT_EQ(Read(me, Scope::kScopeActionQueue, 0), Error(28));
}

// ---- Advertisements of the scratch interaction ---------------------------------------------------------

TEST_F(OperandTest, AdvertisementScopesAddressTheScratchInteractionOnlyWhileCapturing)
{
    // The capture flag is a global that outlives the test. The destructor clears it on every way
    // out, so later tests do not start in capturing mode.
    struct Restore {
        ~Restore() { DynamicAdvertCapture = 0; }
    } restore;
    DynamicAdvertCapture = 1;
    // The three scopes address three different words of the same advertisement. Each gets its own
    // number, so a mix-up of the words would show in the getters below.
    EXPECT_EQ(Write(me, Scope::kScopeAdvertCode, 4, 3), 1);
    EXPECT_EQ(Write(me, Scope::kScopeAdvertBase, 4, 20), 1);
    EXPECT_EQ(Write(me, Scope::kScopeAdvertRange, 4, 15), 1);
    EXPECT_EQ(ScratchInteraction.GetMotiveFirst(4), 3);
    EXPECT_EQ(ScratchInteraction.GetMotiveLow(4), 20);
    EXPECT_EQ(ScratchInteraction.GetMotiveSpan(4), 15);
    EXPECT_EQ(Read(me, Scope::kScopeAdvertBase, 4), 20);
    EXPECT_EQ(Read(me, Scope::kScopeAdvertRange, 16), Error(26));
    EXPECT_EQ(Read(me, Scope::kScopeAdvertCode, -1), Error(26));

    // Not capturing: one scratch word, zeroed at every resolve; writes reach no advertisement.
    DynamicAdvertCapture = 0;
    EXPECT_EQ(Write(me, Scope::kScopeAdvertBase, 4, 99), 1);
    EXPECT_EQ(Read(me, Scope::kScopeAdvertBase, 4), 0);
    EXPECT_EQ(Read(me, Scope::kScopeAdvertRange, 40), 0) << "no bound while not capturing";
    // The 20 was written while capturing. That it is still here shows the 99 went to the scratch
    // word, although that write reported success.
    EXPECT_EQ(ScratchInteraction.GetMotiveLow(4), 20);
}

// ---- Rooms, constants and careers ----------------------------------------------------------------------

TEST_F(OperandTest, RoomScopeAnswersTheUnnamedRoomWithoutALookup)
{
    me->SetDefaultArgument(0, -5);
    const s32 expected[] = {0, 1, 0, 0};
    for (s32 v = 0; v < 4; ++v)
        EXPECT_EQ(Read(me, Scope::kScopeRoom, v), expected[v]) << v << " without a room scorer";
    // Values 0 to 3 have a fallback answer without a scorer, but value 4 has none and fails with
    // 40. A value outside 0 to 4 is no question of this scope and fails with 41.
    EXPECT_EQ(Read(me, Scope::kScopeRoom, 4), Error(40));
    EXPECT_EQ(Read(me, Scope::kScopeRoom, 5), Error(41));
    EXPECT_EQ(Read(me, Scope::kScopeRoom, -1), Error(41));
}

TEST_F(OperandTest, RoomScopeReadsTheRoomOfTempZero)
{
    RoomScorer scorer;
    // A room of two tiles is indoors; lit by nobody but occupied by a person, its effective light is 0.8.
    Room* hall = scorer.GetOrCreateRoom(12);
    hall->AddTile(TileLocation(3, 3, 1));
    hall->AddTile(TileLocation(4, 3, 1));
    // Scored from 30 tiles, full floor and wall cover, no light and impact 7: -20 + 70 / 30 = -17.67.
    RoomCounts& counts = hall->GetCounts();
    // The size comes from these counts and not from the two tiles added above: 61 floor halves
    // make 30 whole tiles, the number that value 3 reports.
    counts.floorHalves = counts.coveredFloorHalves = 61;
    counts.walls = counts.coveredWalls = 4;
    counts.impact = 7;
    counts.people = 1;
    hall->SetOccupied(1);
    // The score is worked out from the counts as they stand at this call, so they have to be
    // filled in first.
    hall->Score();
    // A room of one tile is the outdoors; its own score (31 from its objects) is not what the scope answers.
    Room* yard = scorer.GetOrCreateRoom(13);
    yard->AddTile(TileLocation(9, 9, 1));
    yard->GetCounts().impact = 12;
    yard->GetCounts().goodObjects = 7;
    yard->Score();
    ASSERT_FALSE(hall->IsOutdoors());
    ASSERT_TRUE(yard->IsOutdoors());
    ASSERT_EQ(s32(yard->GetScore()), 31);
    // Value 0 is the effective light in percent, 0.8 read as 80. The score of -17.67 reads as -17,
    // where the rounding used for motives would give -18. Room 14 was never created and gives 40,
    // while value 5 gives 41 even for a room that exists.
    struct Case {
        s16 room;
        s32 value, expected;
    } cases[] = {
        {12, 0, 80}, {12, 1, 0},  {12, 2, 1},         {12, 3, 30},        {12, 4, -17} /* truncated toward zero */,
        {13, 1, 1},  {13, 4, 0} /* the scorer's outdoor score, not the room's 31 */,
        {14, 2, Error(40)},       {-3, 2, Error(40)}, {12, 5, Error(41)},
    };
    for (const Case& c : cases) {
        me->SetDefaultArgument(0, c.room);
        EXPECT_EQ(Read(me, Scope::kScopeRoom, c.value), c.expected) << "room " << c.room << " value " << c.value;
    }
    // Temp 0 still names room 12 from the last case, so the operand resolves and the 9 is the
    // refusal of the write.
    EXPECT_EQ(Write(me, Scope::kScopeRoom, 1, 0), Error(9));
}

TEST_F(OperandTest, CodedConstantsChooseTheFileByTheirTopBits)
{
    // The range sits in bits 13 to 15, the set's offset in bits 7 to 12 and the index in the low 7
    // bits. code(1, 8, 0) is 8192 + 1024 = 9216. The casts give the operand the sign of a 16-bit
    // word, so code(7, 4, 1), 57857, arrives as -7679 and has to be decoded from its bits.
    auto code = [](u32 range, u32 offset, u32 index) { return s32(s16(u16((range << 13) | (offset << 7) | index))); };
    // Index 127 is no index of its own but takes the index from temp 0. With 2 in there, the case
    // with 127 reads the third constant, 33.
    me->SetDefaultArgument(0, 2);
    struct Case {
        s32 value, expected;
    } cases[] = {
        {code(0, 4, 1), 22},           // private 4096 + 4, index 1
        {code(1, 8, 0), 5},            // semi-global 8192 + 8
        {code(2, 44, 0), 7},           // global 256 + 44
        {code(0, 4, 127), 33},         // index 127: temp 0
        {code(0, 4, 3), Error(47)},    // past the count
        {code(0, 5, 0), Error(47)},    // no set 4101
        {code(3, 4, 1), Error(47)},    // bits 13 to 15 = 3 name no range
        {code(7, 4, 1), Error(47)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(me, Scope::kScopeCodedConstant, c.value), c.expected) << std::hex << u16(c.value);
}

TEST_F(OperandTest, ConstantScopeTakesTheSetFromTempZeroAndIndex127FromTempOne)
{
    // Here temp 0 is taken up by the full set number, so index 127 has to look in temp 1. With 0
    // in there it reads the first constant, 11.
    me->SetDefaultArgument(0, 4100);
    me->SetDefaultArgument(1, 0);
    EXPECT_EQ(Read(me, Scope::kScopeConstant, 2), 33);
    EXPECT_EQ(Read(me, Scope::kScopeConstant, 127), 11);
    EXPECT_EQ(Read(me, Scope::kScopeConstant, -1), Error(47));
    me->SetDefaultArgument(0, 300);
    EXPECT_EQ(Read(me, Scope::kScopeConstant, 0), 7);
    me->SetDefaultArgument(0, 4101);
    EXPECT_EQ(Read(me, Scope::kScopeConstant, 0), Error(47));
    // A frame without a tree source finds no constants at all.
    PushFrame(me, 2);
    me->SetDefaultArgument(0, 4100);
    EXPECT_EQ(Read(me, Scope::kScopeConstant, 0), Error(47));
    // The error is 47 and not the 9 of a read-only scope, because without a tree source the
    // resolve already fails and the write step is never reached.
    EXPECT_EQ(Write(me, Scope::kScopeConstant, 0, 1), Error(47));
}

TEST_F(OperandTest, CareerScopeNeedsACareer)
{
    me->SetDefaultArgument(0, 3);
    EXPECT_EQ(Read(me, Scope::kScopeCareer, 1), Error(58)) << "no career manager";
    CareerManager* careers = CareerManager::Create();
    ASSERT_NE(careers, nullptr);
    gCareerManager = careers;
    EXPECT_EQ(Read(me, Scope::kScopeCareer, 1), Error(58)) << "no table loaded";
    // The global is cleared before the manager is deleted, so it never points at a deleted object.
    gCareerManager = nullptr;
    delete careers;
}

// ---- The neighbourhood ---------------------------------------------------------------------------------

class NeighborhoodOperandTest : public OperandTest {
protected:
    void SetUp() override
    {
        OperandTest::SetUp();
        // The global points at a member of the fixture. TearDown clears it before the members are
        // destroyed, so it does not outlive the neighbourhood.
        gNeighborhood = &neighborhood;
        person = PlacePerson(3);
        neighbor = neighborhood.AddNeighborForType(TypeOf(kPersonType));
        ASSERT_NE(neighbor, nullptr);
        // The person finds its neighbour record by this id. Without it the person would have no
        // neighbour for the scopes to read.
        person->SetNeighborId(neighbor->GetId());
        me->GetTopFrame()->SetStackObject(3);
    }

    Neighborhood  neighborhood;
    Person* person = nullptr;
    Neighbor*     neighbor = nullptr;
};

TEST_F(NeighborhoodOperandTest, NeighbourScopesReadTheStackObjectsRecord)
{
    // Entry 58 is the one that question 2 of the neighbourhood answers from, which is why the
    // value scope reads 580 below.
    neighbor->SetPersonData(58, 580);
    neighbor->SetPersonData(79, 790);
    EXPECT_EQ(Read(me, Scope::kScopeNeighborPersonData, 79), 790);
    EXPECT_EQ(Read(me, Scope::kScopeNeighborPersonData, 80), Error(33));
    EXPECT_EQ(Write(me, Scope::kScopeNeighborPersonData, 79, 1), Error(9));
    EXPECT_EQ(neighbor->GetPersonData(79), 790);
    EXPECT_EQ(Read(me, Scope::kScopeNeighborDefinition, 9), 2) << "the person type's category word";
    EXPECT_EQ(Read(me, Scope::kScopeNeighborDefinition, 98), Error(35));
    EXPECT_EQ(Read(me, Scope::kScopeNeighborValue, 2), 580) << "the neighbourhood's question 2";
    // An unknown question answers 0 and is no error.
    EXPECT_EQ(Read(me, Scope::kScopeNeighborValue, 99), 0);
    // The record's fields are its person data, readable and writable through their cells.
    EXPECT_EQ(Read(me, Scope::kScopeNeighborField, 79), 790);
    // This is the same entry 79 that the person data scope refused to write above. Both scopes
    // read the same data, but only the field scope hands out a cell.
    EXPECT_EQ(Write(me, Scope::kScopeNeighborField, 79, 12), 1);
    EXPECT_EQ(neighbor->GetPersonData(79), 12);

    // The stack object has no neighbour: 56, except the neighbourhood's questions, which answer 0.
    me->GetTopFrame()->SetStackObject(2);
    for (s32 scope : {Scope::kScopeNeighborPersonData, Scope::kScopeNeighborDefinition, Scope::kScopeNeighborField})
        EXPECT_EQ(Read(me, scope, 0), Error(56)) << "scope " << scope;
    EXPECT_EQ(Read(me, Scope::kScopeNeighborValue, 2), 0);
    me->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Read(me, Scope::kScopeNeighborPersonData, 0), Error(56));
}

TEST_F(NeighborhoodOperandTest, WritesWithoutALocationAnswerNineAndWriteNothing)
{
    // A neighbourhood value and a neighbour field that the record does not give have no cell; neither has a
    // global kept elsewhere. Whatever the caller hands in as a location, nothing is written through null.
    WorldGlobals globals;
    gWorldGlobals = &globals;
    struct Case {
        s32 scope, value;
    } cases[] = {{Scope::kScopeNeighborValue, 2}, {Scope::kScopeNeighborField, 80}, {Scope::kScopeNeighborField, -1},
                 {Scope::kScopeGlobal, 46}};
    for (const Case& c : cases) {
        // Each operand is tried in three ways: with the location its resolve left, with a null
        // cell and with no location at all. All three have to fail before anything is stored.
        EXPECT_EQ(Write(me, c.scope, c.value, 77), Error(9)) << "scope " << c.scope;
        s16* none = nullptr;
        EXPECT_EQ(me->WriteOperand(c.scope, c.value, &none, 77), -1);
        EXPECT_EQ(me->WriteOperand(c.scope, c.value, nullptr, 77), -1);
        EXPECT_EQ(me->GetErrorCode(), 9);
    }
    // The person data scope answers 33 for the same number 80, while the field scope reads 0 and
    // fails only on a write.
    EXPECT_EQ(Read(me, Scope::kScopeNeighborField, 80), 0) << "a field the record does not give reads 0";
}

TEST_F(NeighborhoodOperandTest, NeighbourhoodWordsAreOneToThirtyFive)
{
    neighborhood.SetValue(35, 350);
    EXPECT_EQ(Read(me, Scope::kScopeNeighborhoodWord, 35), 350);
    EXPECT_EQ(Write(me, Scope::kScopeNeighborhoodWord, 1, 11), 1);
    EXPECT_EQ(neighborhood.GetValue(1), 11);
    // The words count from 1, so 0 is refused just like 36, the first number past the end.
    for (s32 v : {0, 36, -1})
        EXPECT_EQ(Read(me, Scope::kScopeNeighborhoodWord, v), Error(61)) << v;
    gNeighborhood = nullptr;
    EXPECT_EQ(Read(me, Scope::kScopeNeighborhoodWord, 1), Error(61)) << "no neighbourhood, no word";
}

TEST_F(NeighborhoodOperandTest, FlagScopesTestSetsTwoAndFourOfTheHouseholdsTable)
{
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagA, 0), Error(61)) << "no household 1";
    // The flag scopes look at household 1. Until it exists, even a valid flag number answers 61,
    // the same code as a number out of range.
    Family* household = neighborhood.CreateProgressFamily(1);
    ASSERT_NE(household, nullptr);
    UnlockRegistry* flags = household->GetTable();
    ASSERT_NE(flags, nullptr);
    // Scope A reads set 2 and scope B set 4. The last flag of each is marked, 23 of 24 and 31 of
    // 32, and flag 0 of set 3 is marked as a decoy that neither scope may pick up.
    flags->SetNew(2, 23, 1);
    flags->SetNew(4, 31, 1);
    flags->SetNew(3, 0, 1);
    flags->Unlock(2, 22);
    // Clearing the mark after the unlock leaves flag 22 unlocked but not new, the one state that
    // tells the two properties apart.
    flags->SetNew(2, 22, 0);
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagA, 23), 1);
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagA, 22), 0) << "unlocked, not new: the trees read the new mark";
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagA, 24), Error(61)) << "set 2 holds 24 flags";
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagB, 31), 1);
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagB, 0), 0) << "set 3's flag 0 is not set 4's";
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagB, 32), Error(61));
    EXPECT_EQ(Read(me, Scope::kScopeHouseholdFlagB, -1), Error(61));
    EXPECT_EQ(Write(me, Scope::kScopeHouseholdFlagA, 23, 0), Error(9));
    EXPECT_TRUE(flags->IsNew(2, 23));
}

// ---- The short operand code and rounding ---------------------------------------------------------------

TEST(ShortOperandTest, CodesNameFieldElevenTheStackObjectTempsLocalsArgumentsOrALiteral)
{
    // Codes 2 to 9, 10 to 17 and 18 to 25 are three runs of eight, and the value is the offset
    // into the run. Any other code from 26 up is a literal of code - 126, so 26 gives -100 and 255
    // gives 129. Code 258 has offset 256, whose low byte is 0; it therefore passes as a temp, but
    // with the value 256.
    struct Case {
        u32 code;
        s16 scope, value;
    } cases[] = {
        {0, 3, 11},   {1, 10, 0},   {2, 8, 0},    {9, 8, 7},    {10, 25, 0},  {17, 25, 7},
        {18, 9, 0},   {25, 9, 7},   {26, 7, -100}, {126, 7, 0}, {127, 7, 1},  {255, 7, 129},
        // The ranges test only the low byte of the offset, and the value is the whole offset.
        {258, 8, 256}, {266, 25, 256}, {274, 9, 256},
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output the decoder left unset would show up as a failure.
        s16 scope = -1, value = -1;
        WorldObjectImpl::DecodeShortOperand(c.code, &scope, &value);
        EXPECT_EQ(scope, c.scope) << c.code;
        EXPECT_EQ(value, c.value) << c.code;
    }
}

TEST(RoundToNearestTest, HalvesGoAwayFromZero)
{
    // The negative halves matter most: adding 0.5 and rounding down would turn -2.5 into -2, and
    // rounding halves to even would give 2 and -2 for the first two cases.
    struct Case {
        f64 in;
        s32 out;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.49, -2}, {0.0, 0}, {-0.5, -1}, {99.5, 100}, {-100.0, -100}};
    for (const Case& c : cases)
        EXPECT_EQ(WorldObjectImpl::RoundToNearest(c.in), c.out) << c.in;
}

} // namespace operands_test
