// Distance, direction and object checks through the generic object's dispatcher: whole tiles and fine units
// with the approximate root's overshoot, missing objects, the eight direction sectors and their borders, the
// five questions about an object, and the camera-accessory query.
#include <gtest/gtest.h>

#include "../objects/operand_fixture.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/relationshiptuning.h"
#include "../../support/registry_selection_double.h"
#include "fake_camera_driver.h"
#include "interactor_tools.h"
#include "simulator/world/gameflowflags.h"

namespace objectchecks_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

// The primitives' numbers, passed to Run as the opcode.
constexpr s16 kDistanceTo = 11;
constexpr s16 kDirectionTo = 12;
constexpr s16 kCheckObject = 53;
constexpr s16 kAccessoryQuery = 54;

constexpr s16 kFromOperand = 0x100;     // kDistanceTo word 1; kDirectionTo word 2 (its high byte's bit 0x01)
constexpr s16 kFineUnits = 0x200;       // kDistanceTo word 1
constexpr s32 kFieldIdCopy = 11;

// The result for an error code: Error(23) is -1023, well apart from the answers 0 and 1.
constexpr s32 Error(s32 code) { return -1000 - code; }

// Two plain objects and a person stand on the lot. Object 1 runs every primitive on a frame whose
// stack object is object 2 unless a test changes it. Answers come back as the run's result, in a
// temp, or in the destination an operand names.
class ObjectChecksTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2);
        person = PlacePerson(3);
        for (WorldObjectImpl* object : {static_cast<WorldObjectImpl*>(me), static_cast<WorldObjectImpl*>(other),
                                        static_cast<WorldObjectImpl*>(person)})
            object->SetObjectData(kFieldIdCopy, object->GetObjectId());   // as the module keeps it
        // The frame has one local, number 0, which the direction tests use as a destination.
        PushFrame(me, 2, {}, 1, source);
    }
    // Selections, tools and game flags live outside the fixture, so a test that left them set
    // would change the answers of the next one. They are reset before the base fixture takes down
    // its own state.
    void TearDown() override
    {
        RegistrySelectionDouble::Install();
        for (s32 player : {0, 1}) {
            RegistrySelection::SetPlayerSelection(player, nullptr);
        }
        interactor_tools::ShutdownTools();
        gGameFlowFlags = GameFlowFlags{};
        OperandFixture::TearDown();
    }

    // Runs the primitive on my top frame.
    s32 Run(s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(me, opcode, operands);
    }

    // Reading a temp and storing the same value back changes nothing, but the setter returns a
    // pointer to the slot, so tests can both read and assign through this.
    s16& Temp(s32 index) { return *me->SetDefaultArgument(index, me->GetDefaultArgument(index)); }
    // Writes the position in place, in fine units, 16 to a tile.
    static void Put(WorldObjectImpl* object, s32 first, s32 second) { *object->GetPosition() = FinePoint{first, second}; }
    void StackObject(s16 id) { me->GetTopFrame()->SetStackObject(id); }

    Scripted*     me = nullptr;
    Scripted*     other = nullptr;
    Person* person = nullptr;
};

// ---- kDistanceTo -----------------------------------------------------------------------------------------

TEST_F(ObjectChecksTest, DistanceInWholeTilesTruncatesTheApproximateRoot)
{
    // A tile is 16 fine units, so 46 is 2.875 tiles and is cut to 2. At 47 the exact answer,
    // 2.9375, would also be cut to 2, but the approximate root gives 3, and the test holds it to
    // that. (48, 64) is 3 tiles by 4, so 5. In the last row the 32-bit limit is 0x7FFFFFFF, whose
    // low 16 bits are 0xFFFF, or -1 in a temp.
    struct Case {
        s32 first, second;   // the stack object's position; I stand at (0, 0)
        s16 tiles;
    } cases[] = {
        {46, 0, 2},     // 2.875 tiles
        {47, 0, 3},     // 2.9375 tiles: the root overshoots to just above 3
        {0, -46, 2},    {-47, 0, 3},
        {0, 0, 0},      {10, 0, 0},
        {32, 0, 2},     {48, 64, 5},
        {2000000000, 0, -1},   // beyond the 32-bit limit: saturated there, then cut to the temp's 16 bits
    };
    Put(me, 0, 0);
    for (const Case& c : cases) {
        Put(other, c.first, c.second);
        // No row expects -777, so a run that does not write the temp fails.
        Temp(5) = -777;
        EXPECT_EQ(Run(kDistanceTo, 5), 1) << c.first << ", " << c.second;
        EXPECT_EQ(Temp(5), c.tiles) << c.first << ", " << c.second;
    }
}

TEST_F(ObjectChecksTest, DistanceInFineUnitsMeasuresFromEachObjectsCentre)
{
    // A plain object's centre is 8 fine units on from its position; a person stands on its point.
    Put(me, 0, 0);
    // My centre is (8, 8) and the person's is (8, 18), so they are 10 apart. Between the bare
    // positions the distance would be nearly 20.
    Put(person, 8, 18);
    StackObject(3);
    EXPECT_EQ(Run(kDistanceTo, 0, kFineUnits), 1);
    EXPECT_EQ(Temp(0), 10);
    // From (0, 0) to (8, 18) is about 19.7 fine units, 1.23 tiles, which is cut to 1. Measuring
    // between centres would give 10 units, less than a tile, and so 0.
    EXPECT_EQ(Run(kDistanceTo, 0), 1);
    EXPECT_EQ(Temp(0), 1) << "in tiles the positions count as they are";

    // Both objects are plain, so the two shifts of 8 cancel out and the differences stay 6 and 8,
    // which makes 10.
    Put(other, 6, 8);
    StackObject(2);
    EXPECT_EQ(Run(kDistanceTo, 1, kFineUnits), 1);
    EXPECT_EQ(Temp(1), 10);
}

TEST_F(ObjectChecksTest, DistanceMeasuresTheObjectAnOperandNames)
{
    Put(me, 0, 0);
    Put(other, 47, 0);
    Put(person, 47, 160);
    Temp(2) = 3;   // the person
    // Word 1 carries both the flag and the operand's scope, and word 2 the operand's value. Here
    // that is temp 2, which holds 3, the person's id.
    EXPECT_EQ(Run(kDistanceTo, 4, s16(kFromOperand | Scope::kScopeTemp), 2), 1);
    EXPECT_EQ(Temp(4), 10) << "from the person to the stack object";
    EXPECT_EQ(Run(kDistanceTo, 4, s16(kFromOperand | Scope::kScopeLiteral), 1), 1);
    EXPECT_EQ(Temp(4), 3) << "from me";
    // Without bit 0x100 the scope byte and word 2 are not used: the measured object is me.
    EXPECT_EQ(Run(kDistanceTo, 4, Scope::kScopeTemp, 2), 1);
    EXPECT_EQ(Temp(4), 3);
    // A bad operand is an error, unlike an operand that reads well but names no object, which
    // gives -1 in the next test.
    EXPECT_EQ(Run(kDistanceTo, 4, s16(kFromOperand | Scope::kScopeTemp), 9), Error(2)) << "the operand's own error";
}

TEST_F(ObjectChecksTest, DistanceToOrFromAMissingObjectIsMinusOneAndNoError)
{
    // The first two rows lack the stack object, the last two the measured one. An id of 0 counts
    // as no object, just like an id that nobody has.
    struct Case {
        s16 stackObject;
        s16 measured;
    } cases[] = {{0, 1}, {42, 1}, {2, 99}, {2, 0}};
    for (const Case& c : cases) {
        StackObject(c.stackObject);
        Temp(6) = 5;
        EXPECT_EQ(Run(kDistanceTo, 6, s16(kFromOperand | Scope::kScopeLiteral), c.measured), 1) << c.stackObject;
        EXPECT_EQ(Temp(6), -1) << c.stackObject << ", " << c.measured;
    }
}

TEST_F(ObjectChecksTest, DistanceDestinationMustBeATemp)
{
    // Temps run from 0 to 7, so 8 is the first one out of range. The destination is always a temp
    // number here, with no scope to choose another place.
    for (s16 temp : {8, 9, -1, -32768}) {
        EXPECT_EQ(Run(kDistanceTo, temp), Error(2)) << temp;
    }
    for (s32 i = 0; i < 8; ++i)
        EXPECT_EQ(me->GetDefaultArgument(i), 0) << "nothing written to temp " << i;
}

// ---- kDirectionTo ----------------------------------------------------------------------------------------

TEST_F(ObjectChecksTest, DirectionIsStraightOnlyWhileOneAxisIsMoreThanTwiceTheOther)
{
    // Directions 0, 2, 4 and 6 are straight: 0 and 4 along the first axis, down and up, 6 and 2
    // along the second. The odd ones lie between them. With (10, 5) the first length is exactly
    // twice the second, which is still diagonal, so 3; with (11, 5) it is more than twice, so 4.
    // At (0, 0) neither length is more than twice the other, and zero counts as upward on both
    // axes, which gives 3.
    struct Case {
        s32 da, db;
        s16 direction;
    } cases[] = {
        {10, 5, 3},  {11, 5, 4},  {-11, 5, 0},  {0, -1, 6},  {0, 0, 3},
        {-10, 5, 1}, {10, -5, 5}, {-10, -5, 7}, {-11, -5, 0}, {11, -5, 4},
        {5, 10, 3},  {5, 11, 2},  {-5, 11, 2},  {5, -11, 6},  {-5, -11, 6}, {-5, -10, 7},
        {1, 0, 4},   {-1, 0, 0},  {0, 1, 2},
    };
    Put(me, 100, 200);
    for (const Case& c : cases) {
        Put(other, 100 + c.da, 200 + c.db);
        Temp(4) = -9;
        EXPECT_EQ(Run(kDirectionTo, 4, Scope::kScopeTemp), 1) << c.da << ", " << c.db;
        EXPECT_EQ(Temp(4), c.direction) << c.da << ", " << c.db;
    }
    // Far apart the doubled lengths do not overflow: (2e9, -2e9) is diagonal.
    Put(me, -1000000000, 1000000000);
    // The differences of 2,000,000,000 still fit in 32 signed bits, but twice that, 4,000,000,000,
    // does not, so the comparison has to be done in something wider.
    Put(other, 1000000000, -1000000000);
    EXPECT_EQ(Run(kDirectionTo, 4, Scope::kScopeTemp), 1);
    EXPECT_EQ(Temp(4), 5);
}

TEST_F(ObjectChecksTest, DirectionGoesToTheDestinationFromTheObjectAnOperandNames)
{
    Put(me, 0, 0);
    // The stack object stands between me and the person on the second axis. From me it lies
    // upward, direction 2, and from the person downward, direction 6, so the answer shows where
    // the measuring started.
    Put(other, 0, 40);
    Put(person, 0, 80);
    Temp(1) = 3;
    // Words 0 and 1 are the destination's value and scope, here local 0. The low byte of word 2
    // and word 3 are the scope and value of the operand that names the starting object.
    EXPECT_EQ(Run(kDirectionTo, 0, Scope::kScopeLocal, s16((0x01 << 8) | Scope::kScopeTemp), 1), 1);
    EXPECT_EQ(me->GetTopFrame()->GetLocals()[0], 6) << "from the person back to the stack object";
    EXPECT_EQ(Run(kDirectionTo, 4, Scope::kScopeMyField), 1);
    EXPECT_EQ(me->GetObjectData(4), 2) << "from me, written through the field store";
    // Only the high byte's bit 0x01 takes the operand; the low byte alone is not enough.
    EXPECT_EQ(Run(kDirectionTo, 0, Scope::kScopeLocal, s16(0x0200 | Scope::kScopeTemp), 1), 1);
    EXPECT_EQ(me->GetTopFrame()->GetLocals()[0], 2);
    EXPECT_EQ(Run(kDirectionTo, 5, Scope::kScopeLiteral), Error(9)) << "a literal cannot be written";
}

TEST_F(ObjectChecksTest, DirectionNeedsBothObjects)
{
    // Unlike the distance, a direction has no answer for a missing object, so the run fails:
    // Error(23) for the measured object and Error(21) for the stack object. The last row lacks
    // both and gets 23, so the measured object's error comes first.
    struct Case {
        s16 measured, stackObject;
        s32 result;
    } cases[] = {{99, 2, Error(23)}, {0, 2, Error(23)}, {1, 0, Error(21)}, {1, 42, Error(21)}, {99, 0, Error(23)}};
    for (const Case& c : cases) {
        StackObject(c.stackObject);
        Temp(0) = 7;
        EXPECT_EQ(Run(kDirectionTo, 0, Scope::kScopeTemp, s16((0x01 << 8) | Scope::kScopeLiteral), c.measured),
                  c.result)
            << c.measured << ", " << c.stackObject;
        EXPECT_EQ(Temp(0), 7);
    }
}

// ---- kCheckObject ----------------------------------------------------------------------------------------

TEST_F(ObjectChecksTest, CheckObjectAnswersWhetherItExistsIsAPersonOrIsANeighbour)
{
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    // The new neighbour gets id 1, which is also my object id. Question 3 takes the id as a
    // neighbour's: it is true for 1, though object 1 is a plain one, and false for 3, though
    // object 3 is a person.
    Neighbor* neighbor = neighborhood.AddNeighborForType(TypeOf(kPersonType));
    ASSERT_NE(neighbor, nullptr);
    ASSERT_EQ(neighbor->GetId(), 1);
    struct Case {
        s16 id;
        s32 exists, isPerson, isNeighbor;
    } cases[] = {{1, 1, 0, 1}, {2, 1, 0, 0}, {3, 1, 1, 0}, {0, 0, 0, 0}, {99, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run(kCheckObject, c.id, Scope::kScopeLiteral, 1), c.exists) << c.id;
        EXPECT_EQ(Run(kCheckObject, c.id, Scope::kScopeLiteral, 2), c.isPerson) << c.id;
        EXPECT_EQ(Run(kCheckObject, c.id, Scope::kScopeLiteral, 3), c.isNeighbor) << c.id;
        // Numbers beyond the five questions answer 0 and are not errors. Questions 0 and 4 are
        // left out because they need more set up and have their own tests.
        for (s16 question : {5, 6, -1, 32767})
            EXPECT_EQ(Run(kCheckObject, c.id, Scope::kScopeLiteral, question), 0) << c.id << " question " << question;
    }
    Temp(3) = 3;
    EXPECT_EQ(Run(kCheckObject, 3, Scope::kScopeTemp, 2), 1) << "the id through an operand";
    EXPECT_EQ(Run(kCheckObject, 9, Scope::kScopeTemp, 1), Error(2));
    // The neighbourhood is a local of this test, so the global pointer has to be cleared before it
    // goes out of scope. Doing so here also allows the check of question 3 without a
    // neighbourhood.
    gNeighborhood = nullptr;
    EXPECT_EQ(Run(kCheckObject, 1, Scope::kScopeLiteral, 3), 0) << "no neighbourhood, no neighbour";
}

TEST_F(ObjectChecksTest, CheckObjectQuestionZeroAsksWhetherAPlayerDirectsThePersonWithAnIdleTool)
{
    constexpr s32 kNone = -1, kDirect = kInteractorDirect, kOther = 3;
    // The answer is 1 only when all of this holds: the id names a person, some player has that
    // person selected, and the same player's active tool is the direct one in mode 0. Each row
    // that expects 0 breaks one of these and keeps the others.
    struct Case {
        const char*  what;
        s16          id;
        s32          selectedBy;     // -1 none
        s32          kinds[2];       // each player's active tool, -1 none
        s32          mode;           // of the selecting player's direct control (0 the person is not steered)
        s32          result;
    } cases[] = {
        {"player 1, idle tool", 3, 0, {kDirect, kNone}, 0, 1},
        {"player 2, idle tool", 3, 1, {kNone, kDirect}, 0, 1},
        {"steering tool", 3, 0, {kDirect, kNone}, 1, 0},
        {"blocked tool", 3, 0, {kDirect, kNone}, 3, 0},
        {"other player's tool", 3, 0, {kNone, kDirect}, 0, 0},
        {"tool of another kind", 3, 0, {kOther, kNone}, 0, 0},
        {"not selected", 3, -1, {kDirect, kDirect}, 0, 0},
        {"a plain object", 2, 0, {kDirect, kNone}, 0, 0},
        {"no object", 42, 0, {kDirect, kNone}, 0, 0},
    };
    for (const Case& c : cases) {
        // Tools and selections are cleared for every row, so nothing from the row before can make
        // this one true.
        interactor_tools::ResetTools();
        Interactor* tools[2] = {nullptr, nullptr};
        for (s32 player : {0, 1}) {
            RegistrySelection::SetPlayerSelection(player, nullptr);
            if (c.kinds[player] != kNone) {
                tools[player] = interactor_tools::Activate<Interactor>(player, c.kinds[player]);
                ASSERT_NE(tools[player], nullptr) << c.what;
            }
        }
        WorldObjectImpl* object = me->FindObjectById(c.id);
        if (c.selectedBy >= 0) {
            // The row's own object is selected, even when it is the plain one. That row then fails
            // for not being a person and not for want of a selection.
            RegistrySelection::SetPlayerSelection(c.selectedBy, object);
            // The cast gives null when the selecting player has no tool or one of another kind,
            // and those rows then have no mode to set.
            if (auto* direct = dynamic_cast<DirectControlTool*>(tools[c.selectedBy]))
                direct->mode = c.mode;
        }
        EXPECT_EQ(Run(kCheckObject, c.id, Scope::kScopeLiteral, 0), c.result) << c.what;
    }
}

TEST_F(ObjectChecksTest, CheckObjectQuestionFourCountsTheNeighboursRelationshipsOfAKind)
{
    // The tuning is put back first, so that the counts do not depend on values changed elsewhere.
    ResetRelationshipTuning();
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    Neighbor* neighbor = neighborhood.AddNeighborForType(TypeOf(kPersonType));
    ASSERT_NE(neighbor, nullptr);
    // Links object 3 to the record that holds the relationships. Question 4 takes an object id and
    // reaches the neighbour through this field, while question 3 takes the neighbour's id
    // directly.
    person->SetNeighborId(neighbor->GetId());
    // Relationships of classes 2, 3, 6 and 7.
    const s32 dailies[] = {-80, -30, 30, 80};
    for (s32 i = 0; i < 4; ++i)
        neighbor->SetDailyRelationship(20 + i, dailies[i]);

    // The counts add up to 6 for only four relationships, so the kinds overlap and one
    // relationship can be counted under more than one of them.
    const s16 counts[] = {0, 1, 2, 0, 0, 2, 1, 0, 0};   // kinds 1 to 9
    for (s16 kind = 1; kind <= 9; ++kind) {
        // Temp 0 is both input and output: it brings the kind in and takes the count out. It has
        // to be set again before each run, or the last count would be taken as the next kind.
        Temp(0) = kind;
        EXPECT_EQ(Run(kCheckObject, 3, Scope::kScopeLiteral, 4), 1) << kind;
        EXPECT_EQ(Temp(0), counts[kind - 1]) << "kind " << kind;
    }

    // Nothing to count: 0, still true.
    struct Missing {
        const char* what;
        s16         id;
    } missing[] = {{"a plain object", 2}, {"no object", 42}};
    for (const Missing& m : missing) {
        // Kind 6 counts 2 for the person above, so a 0 here comes from the object that was asked
        // about and not from the kind.
        Temp(0) = 6;
        EXPECT_EQ(Run(kCheckObject, m.id, Scope::kScopeLiteral, 4), 1) << m.what;
        EXPECT_EQ(Temp(0), 0) << m.what;
    }
    // The only neighbour added is not number 7, so the person is still a person but its id leads
    // to no record.
    person->SetNeighborId(7);
    Temp(0) = 6;
    EXPECT_EQ(Run(kCheckObject, 3, Scope::kScopeLiteral, 4), 1);
    EXPECT_EQ(Temp(0), 0) << "a person without its neighbour";
    // The neighbourhood ends with this test, so the global pointer must not keep pointing at it.
    gNeighborhood = nullptr;
}

TEST_F(ObjectChecksTest, CheckObjectQuestionFourTakesKindsOneToNineOnly)
{
    // 10 and 0 are the nearest values outside the accepted range. The kind is checked before
    // anything is written, so temp 0 keeps what the caller put there.
    for (s16 kind : {10, 0, -1, -32768, 32767}) {
        Temp(0) = kind;
        EXPECT_EQ(Run(kCheckObject, 3, Scope::kScopeLiteral, 4), Error(20)) << kind;
        EXPECT_EQ(Temp(0), kind) << "temp 0 stays";
    }
    Temp(0) = 9;
    EXPECT_EQ(Run(kCheckObject, 3, Scope::kScopeLiteral, 4), 1) << "9 is accepted";
    // With the 9 above, this covers both ends of the range. Only the result is checked, since no
    // neighbourhood is set up here to count in.
    Temp(0) = 1;
    EXPECT_EQ(Run(kCheckObject, 3, Scope::kScopeLiteral, 4), 1);
}

// ---- The camera-accessory query --------------------------------------------------------------------------

TEST_F(ObjectChecksTest, AccessoryQueryIsTrueOnlyInAOnePlayerGameWithTheCameraConnected)
{
    // The camera alone is not enough: the two-player flag must be 0 as well. The last row shows
    // that any value other than 0, not just 1, counts as a two-player game.
    struct Case {
        u32  twoPlayer;
        bool connected;
        s32  result;
    } cases[] = {{0, true, 1}, {0, false, 0}, {1, true, 0}, {1, false, 0}, {2, true, 0}};
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        // A new driver for each row. It is declared before the object that installs it, so it is
        // destroyed after it and outlives the installation.
        FakeCameraDriver driver;
        driver.devices = c.connected ? 1 : 0;
        FakeCameraDriver::Installed installed(driver);
        EXPECT_EQ(Run(kAccessoryQuery, 1, 1, 1, 1), c.result) << c.twoPlayer << ", " << c.connected;
    }
}

} // namespace objectchecks_test
