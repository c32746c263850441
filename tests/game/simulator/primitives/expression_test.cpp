// The expression primitive, run through the generic object's dispatcher: comparisons and bit tests, the
// writing operators on 16-bit cells with their wrap-around, bit numbers outside 1 to 16, the remainder's
// sign, motives and their clamp, the errors, and the refresh after data field 0 is written.
#include <gtest/gtest.h>

#include "../objects/operand_fixture.h"
#include "simulator/interpreter/treeerrors.h"

namespace expression_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

constexpr s16 kExpression = 2;
constexpr s32 kLiteral = Scope::kScopeLiteral;
constexpr s32 kTemp = Scope::kScopeTemp;

constexpr s32 Error(s32 code) { return -1000 - code; }

class ExpressionTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2);
        person = PlacePerson(3);
        PushFrame(me, 2, {10, 11, 12}, 5, source);
        PushFrame(person, 0, {}, 0, source);
    }

    // Runs kExpression on the object: the result, or -1000 - code after an error. Operand byte 4, which the
    // primitive does not use, holds a value of its own to show that it is ignored.
    static s32 Run(WorldObjectImpl* object, s32 op, s32 leftScope, s16 lhs, s32 rightScope, s16 rhs)
    {
        const s16 operands[4] = {lhs, rhs, s16(0xA500 | u8(op)), s16((u8(leftScope) << 8) | u8(rightScope))};
        return RunPrimitive(object, kExpression, operands);
    }
    s32 Run(s32 op, s32 leftScope, s16 lhs, s32 rightScope, s16 rhs)
    {
        return Run(me, op, leftScope, lhs, rightScope, rhs);
    }

    // My temp, as the cell the object hands out for it.
    s16& Temp(s32 index) { return *me->SetDefaultArgument(index, me->GetDefaultArgument(index)); }
    s16& Local(s32 index) { return me->GetTopFrame()->GetLocals()[index]; }
    f32& Motive(s32 index) { return person->GetMotives().motives[index]; }

    Scripted*     me = nullptr;
    Scripted*     other = nullptr;
    Person* person = nullptr;
};

// ---- Tests that write nothing --------------------------------------------------------------------------

TEST_F(ExpressionTest, ComparisonsAreSigned16BitAndWriteNothing)
{
    struct Case {
        s16 l, r;
        s32 greater, less, equal, atLeast, atMost, unequal;   // operators 0, 1, 2, 14, 15, 16
    } cases[] = {
        {-1, 1, 0, 1, 0, 0, 1, 1},
        {5, 5, 0, 0, 1, 1, 1, 0},
        {32767, -32768, 1, 0, 0, 1, 0, 1},
        {-32768, -32767, 0, 1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const s32 ops[] = {0, 1, 2, 14, 15, 16};
        const s32 expected[] = {c.greater, c.less, c.equal, c.atLeast, c.atMost, c.unequal};
        for (u32 i = 0; i < 6; ++i) {
            Temp(0) = c.l;
            EXPECT_EQ(Run(ops[i], kTemp, 0, kLiteral, c.r), expected[i]) << c.l << " op " << ops[i] << " " << c.r;
            EXPECT_EQ(Temp(0), c.l);
            EXPECT_EQ(Run(ops[i], kLiteral, c.l, kLiteral, c.r), expected[i]) << "literal left side";
        }
    }
}

TEST_F(ExpressionTest, BitTestCountsFromOneAndAnswersTheSignOutsideTheValue)
{
    struct Case {
        s16 l, r;
        s32 result;
    } cases[] = {
        {1, 1, 1},      {2, 1, 0},           {0x4000, 15, 1}, {0x3FFF, 15, 0},
        {-32768, 16, 1}, {0x7FFF, 16, 0},    // bit 16 is the sign bit
        {-5, 0, 1},     {5, 0, 0},           // r = 0: bit number 63, the sign
        {-1, -31, 1},   {0x7FFF, -31, 0},    // bit number 31 of the sign-extended value
        {1, -63, 1},    {2, -62, 1},         // bit numbers 0 and 1 again, modulo 64
        {-2, -63, 0},   {4, -32768, 0},      {-4, -32768, 1},
    };
    for (const Case& c : cases) {
        Temp(0) = c.l;
        EXPECT_EQ(Run(8, kTemp, 0, kLiteral, c.r), c.result) << c.l << " bit " << c.r;
        EXPECT_EQ(Temp(0), c.l) << "a bit test writes nothing";
    }
    EXPECT_EQ(Run(8, kLiteral, 1, kLiteral, 17), Error(13));
    EXPECT_EQ(Run(8, kLiteral, 1, kLiteral, 32767), Error(13));
}

// ---- Writing operators on a 16-bit cell ----------------------------------------------------------------

TEST_F(ExpressionTest, WritingOperatorsWrapAt16BitsAndAnswerTrue)
{
    struct Case {
        s16 start;
        s32 op;
        s16 r;
        s16 after;
    } cases[] = {
        {32767, 3, 1, -32768},     {-32768, 4, 1, 32767},   {-5, 4, -7, 2},
        {300, 6, 300, 24464},      {-3, 6, 4, -12},
        {-7, 7, 2, -3},            {7, 7, -2, -3},          {-32768, 7, -1, -32768},   // division truncates
        {5, 5, -9, -9},
        {0x0F0F, 13, 0x00FF, 0x000F}, {-1, 13, 0x1234, 0x1234},
        // Remainders are 0 to |r| - 1 whatever the signs; -32768's magnitude is taken in 32 bits.
        {-7, 12, 3, 1},            {-7, 12, -3, 1},         {7, 12, -3, 1},            {6, 12, 3, 0},
        {-32768, 12, 3, 2},        {-32768, 12, -32768, 0}, {32767, 12, -32768, 32767},
        // Set bit: 1 to 16 within the value; 0 (number 63), -47 (number 16) and -32768 set nothing kept;
        // -63 is bit number 0 again.
        {0, 9, 1, 1},              {0, 9, 16, -32768},      {0x10, 9, 0, 0x10},        {0, 9, -63, 1},
        {0, 9, -47, 0},            {0, 9, -32768, 0},       {0x10, 9, 5, 0x10},
        // Clear bit: the number modulo 32; 0 and -32768 (number 31) clear nothing kept, -31 is number 0,
        // -16 number 15.
        {-1, 10, 1, -2},           {-1, 10, 16, 0x7FFF},    {-1, 10, 0, -1},           {-1, 10, -31, -2},
        {-1, 10, -16, 0x7FFF},     {-1, 10, -32768, -1},
    };
    for (const Case& c : cases) {
        Temp(3) = c.start;
        EXPECT_EQ(Run(c.op, kTemp, 3, kLiteral, c.r), 1) << c.start << " op " << c.op << " " << c.r;
        EXPECT_EQ(Temp(3), c.after) << c.start << " op " << c.op << " " << c.r;
    }
}

TEST_F(ExpressionTest, IncrementAndDecrementWriteThenCompareTheNewValue)
{
    struct Case {
        s32 op;
        s16 start, r;
        s32 result;
        s16 after;
    } cases[] = {
        {11, 4, 5, 0, 5},  {11, 3, 5, 1, 4},  {11, 32767, 0, 1, -32768},
        {17, 6, 5, 0, 5},  {17, 7, 5, 1, 6},  {17, -32768, 0, 1, 32767},
    };
    for (const Case& c : cases) {
        Local(4) = c.start;
        EXPECT_EQ(Run(c.op, Scope::kScopeLocal, 4, kLiteral, c.r), c.result) << c.start << " op " << c.op;
        EXPECT_EQ(Local(4), c.after);
    }
}

TEST_F(ExpressionTest, OperandsComeFromTheirScopes)
{
    // Right side an argument of the frame, left side the stack object's temp.
    other->SetDefaultArgument(2, 100);
    EXPECT_EQ(Run(4, Scope::kScopeStackTemp, 2, Scope::kScopeArgument, 1), 1);
    EXPECT_EQ(other->GetDefaultArgument(2), 89);
    // Right side my temp, left side a local: l := r.
    Temp(6) = -44;
    EXPECT_EQ(Run(5, Scope::kScopeLocal, 0, kTemp, 6), 1);
    EXPECT_EQ(Local(0), -44);
    // A data field written through the field store.
    const s16 shared = other->GetObjectData(23);
    EXPECT_EQ(Run(5, Scope::kScopeMyField, 23, kLiteral, 321), 1);
    EXPECT_EQ(me->GetObjectData(23), 321);
    EXPECT_EQ(Run(3, Scope::kScopeStackField, 23, kLiteral, 7), 1);
    EXPECT_EQ(other->GetObjectData(23), s16(shared + 7));
}

// ---- Errors --------------------------------------------------------------------------------------------

TEST_F(ExpressionTest, ErrorsStopThePrimitiveAndLeaveTheLeftSideAlone)
{
    struct Case {
        s32 op;
        s32 leftScope;
        s32 r;
        s32 error;
    } cases[] = {
        {18, kTemp, 1, 1},      {-1, kTemp, 1, 1},     {127, kTemp, 1, 1},      // operators outside 0 to 17
        {7, kTemp, 0, 38},      {7, kLiteral, 0, 38},  {12, kTemp, 0, 38},      // division by zero
        {12, kLiteral, 0, 19},                                                  // the cell is needed first
        {9, kTemp, 17, 13},     {10, kTemp, 17, 13},   {9, kLiteral, 17, 13},   // bit numbers above 16
        {3, kLiteral, 1, 19},   {4, kLiteral, 1, 19},  {5, kLiteral, 1, 19},    {6, kLiteral, 1, 19},
        {9, kLiteral, 1, 19},   {10, kLiteral, 1, 19}, {11, kLiteral, 1, 19},   {12, kLiteral, 1, 19},
        {13, kLiteral, 1, 19},  {17, kLiteral, 1, 19},
        {3, Scope::kScopeDiscard, 1, 19},   // scope 42 has no cell: only an assignment goes there
        {5, Scope::kScopeZero, 1, 19},
        {3, Scope::kScopeMySlotOccupant, 1, 27},
    };
    for (const Case& c : cases) {
        Temp(0) = -7;
        EXPECT_EQ(Run(c.op, c.leftScope, 0, kLiteral, s16(c.r)), Error(c.error))
            << "op " << c.op << " scope " << c.leftScope << " r " << c.r;
        EXPECT_EQ(Temp(0), -7);
    }
}

TEST_F(ExpressionTest, AnOperandErrorIsTheResolversOwn)
{
    Temp(0) = 5;
    EXPECT_EQ(Run(5, kTemp, 0, kTemp, 8), Error(2)) << "right side: temp 8";
    EXPECT_EQ(Temp(0), 5);
    EXPECT_EQ(Run(5, kTemp, 8, kLiteral, 1), Error(2)) << "left side: temp 8";
    EXPECT_EQ(Run(0, Scope::kScopeMyMotive, 0, kLiteral, 1), Error(28)) << "a motive of a plain object";
    EXPECT_EQ(Run(5, 48, 0, kLiteral, 1), Error(9));
    // A slot occupant has a cell but cannot be written: the write's error 9.
    me->AddSlot(4);
    EXPECT_EQ(Run(5, Scope::kScopeMySlotOccupant, 0, kLiteral, 9), Error(9));
    EXPECT_EQ(Run(2, Scope::kScopeMySlotOccupant, 0, kLiteral, 4), 1) << "but it can be compared";
}

TEST_F(ExpressionTest, AssignmentIntoScope42IsTrueAndStoresNothing)
{
    EXPECT_EQ(Run(5, Scope::kScopeDiscard, 0, kLiteral, 99), 1);
    EXPECT_EQ(Run(2, Scope::kScopeDiscard, 0, kLiteral, 0), 1) << "it still reads 0";
    EXPECT_EQ(Run(5, kLiteral, 0, kLiteral, 99), Error(19)) << "a literal left side cannot be assigned";

    // Not even the refresh after a write runs: a pending field-0 write stays pending.
    EXPECT_EQ(me->WriteOperand(Scope::kScopeMyField, 0, nullptr, 4), 1);
    ASSERT_TRUE(ObjectData::WasField0Written());
    me->TakeChanged();
    EXPECT_EQ(Run(5, Scope::kScopeDiscard, 0, kLiteral, 99), 1);
    EXPECT_TRUE(ObjectData::WasField0Written());
    EXPECT_FALSE(me->TakeChanged());
    ObjectData::ClearField0Written();
}

// ---- Motives -------------------------------------------------------------------------------------------

TEST_F(ExpressionTest, MotivesAreWorkedOnAsFloatsAndClampedToPlusMinus100)
{
    struct Case {
        s32 op;
        f32 start;
        s16 r;
        s32 result;
        f32 after;
    } cases[] = {
        {3, 99.5f, 5, 1, 100.0f},   {4, -99.0f, 5, 1, -100.0f}, {3, 10.25f, 2, 1, 12.25f},
        {6, 10.5f, 3, 1, 31.5f},    {6, 50.0f, 3, 1, 100.0f},   {7, 7.0f, 2, 1, 3.5f},
        {7, 7.0f, -4, 1, -1.75f},   {5, 12.5f, -150, 1, -100.0f}, {5, 12.5f, 42, 1, 42.0f},
        // The new motive is rounded and compared before the clamp.
        {11, 2.4f, 4, 1, 3.4f},     {11, 2.5f, 4, 0, 3.5f},     {11, 99.6f, 101, 0, 100.0f},
        {17, 2.4f, 1, 0, 1.4f},     {17, 2.6f, 1, 1, 1.6f},     {17, -99.6f, -102, 1, -100.0f},
        // Comparisons read the rounded motive.
        {0, 12.5f, 12, 1, 12.5f},   {2, -2.5f, -3, 1, -2.5f},   {8, -0.5f, 16, 1, -0.5f},
    };
    for (const Case& c : cases) {
        Motive(5) = c.start;
        EXPECT_EQ(Run(person, c.op, Scope::kScopeMyMotive, 5, kLiteral, c.r), c.result) << c.start << " op " << c.op;
        EXPECT_FLOAT_EQ(Motive(5), c.after) << c.start << " op " << c.op << " " << c.r;
    }
}

TEST_F(ExpressionTest, TheStackObjectsMotivesAreWrittenToo)
{
    me->GetTopFrame()->SetStackObject(3);
    Motive(7) = 98.0f;
    EXPECT_EQ(Run(3, Scope::kScopeStackMotive, 7, kLiteral, 5), 1);
    EXPECT_FLOAT_EQ(Motive(7), 100.0f);
    Temp(1) = 9;
    Motive(9) = -20.0f;
    EXPECT_EQ(Run(4, Scope::kScopeStackMotiveByTemp, 1, kLiteral, 90), 1);
    EXPECT_FLOAT_EQ(Motive(9), -100.0f);
}

TEST_F(ExpressionTest, OperatorsThatNeedACellRefuseAMotive)
{
    for (s32 op : {9, 10, 12, 13}) {
        Motive(2) = 19.0f;
        EXPECT_EQ(Run(person, op, Scope::kScopeMyMotive, 2, kLiteral, 3), Error(19)) << "op " << op;
        EXPECT_FLOAT_EQ(Motive(2), 19.0f);
    }
}

// ---- The refresh after data field 0 is written ---------------------------------------------------------

TEST_F(ExpressionTest, WritingField0MarksTheObjectWhoseFieldItIs)
{
    ASSERT_TRUE(me->IsObjectDataSet(0));
    me->TakeChanged();
    other->TakeChanged();

    EXPECT_EQ(Run(5, Scope::kScopeMyField, 0, kLiteral, 12), 1);
    EXPECT_EQ(me->GetObjectData(0), 12);
    EXPECT_TRUE(me->TakeChanged());
    EXPECT_FALSE(other->TakeChanged());
    EXPECT_FALSE(ObjectData::WasField0Written()) << "the flag is cleared";

    EXPECT_EQ(Run(3, Scope::kScopeStackField, 0, kLiteral, 2), 1);
    EXPECT_TRUE(other->TakeChanged());
    EXPECT_FALSE(me->TakeChanged());

    // Another field marks nobody.
    EXPECT_EQ(Run(5, Scope::kScopeMyField, 23, kLiteral, 1), 1);
    EXPECT_FALSE(me->TakeChanged());

    // A write elsewhere while the flag is up clears it and marks nobody.
    other->SetObjectData(0, 9);
    ASSERT_TRUE(ObjectData::WasField0Written());
    EXPECT_EQ(Run(5, kTemp, 0, kLiteral, 1), 1);
    EXPECT_FALSE(ObjectData::WasField0Written());
    EXPECT_FALSE(me->TakeChanged());
    EXPECT_FALSE(other->TakeChanged());

    // Clearing a bit leaves the flag for the next write to pick up.
    EXPECT_EQ(Run(10, Scope::kScopeMyField, 0, kLiteral, 1), 1);
    EXPECT_TRUE(ObjectData::WasField0Written());
    EXPECT_FALSE(me->TakeChanged());
    EXPECT_EQ(Run(9, Scope::kScopeMyField, 0, kLiteral, 1), 1);
    EXPECT_TRUE(me->TakeChanged());
    EXPECT_FALSE(ObjectData::WasField0Written());
}

} // namespace expression_test

// ---- In a stored tree ----------------------------------------------------------------------------------

namespace expression_test {

constexpr s16 kCountTree = 4096;
constexpr s16 kDivideTree = 4097;
constexpr s16 kMainTree = 4098;
constexpr s16 kYieldOpcode = 200;   // not a primitive of the game: the test's object yields on it

// The operand words of an expression node as a tree stores them (big-endian): byte 5, the low byte of word
// 2, the operator; bytes 6 and 7, the two bytes of word 3, the left and right scopes.
treetest::Node ExpressionNode(u8 whenTrue, u8 whenFalse, s16 lhs, s16 rhs, u8 byte4, u8 op, u8 left, u8 right)
{
    return treetest::Node(u16(kExpression), whenTrue, whenFalse, lhs, rhs, s16((byte4 << 8) | op),
                          s16((left << 8) | right));
}

class Yielding : public WorldObjectImpl {
public:
    using WorldObjectImpl::WorldObjectImpl;
    s64 ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override
    {
        return opcode == kYieldOpcode ? kResultYield : WorldObjectImpl::ExecutePrimitive(frame, opcode, operands);
    }
};

class ExpressionTreeTest : public treetest::TreeModuleFixture {
protected:
    void SetUp() override
    {
        treetest::TreeModuleFixture::SetUp();
        TreeErrorFlag = 0;
        // 4096: count temp 0 up while below 3, then return whether it is 3. 4097: temp 1 / literal 0.
        // 4098: node 0 calls 4096 and node 3 calls 4097 (with the temps as arguments); either then waits on
        // node 1 when the call answered true, on node 2 when false.
        source = LoadTrees({treetest::Tree(kCountTree, {ExpressionNode(0, 1, 0, 3, 0x7F, 11, 8, 7),
                                                        ExpressionNode(254, 255, 0, 3, 0x00, 2, 8, 7)}),
                            treetest::Tree(kDivideTree, {ExpressionNode(254, 255, 1, 0, 0x00, 7, 8, 7)}),
                            treetest::Tree(kMainTree, {treetest::Node(kCountTree, 1, 2, -1, -1, -1, -1),
                                                       treetest::Node(kYieldOpcode, 1, 1),
                                                       treetest::Node(kYieldOpcode, 2, 2),
                                                       treetest::Node(kDivideTree, 1, 2, -1, -1, -1, -1)})});
        ASSERT_NE(source, nullptr);
        object = new Yielding(gObjectDatabase->FindTypeById(treetest::kTypeId), &module);
        object->InitAfterCreate();
        ASSERT_EQ(module.AddObject(object, 1, 1), 1);
    }
    void TearDown() override
    {
        TreeErrorFlag = 0;
        treetest::TreeModuleFixture::TearDown();
    }

    // Pushes the main tree at that node and runs one tick: the node the main tree waits on afterwards.
    s16 RunMainFrom(s16 node)
    {
        EXPECT_TRUE(object->PushTree(source, nullptr, kMainTree));
        object->GetTopFrame()->SetNode(node);
        object->TickTree(1);
        return object->GetTopFrame() ? object->GetTopFrame()->GetNode() : -1;
    }

    TreeSource* source = nullptr;
    Yielding*   object = nullptr;
};

TEST_F(ExpressionTreeTest, AStoredNodeNamesItsOperatorAndScopesInItsOperandBytes)
{
    struct Case {
        s16 start;
        s16 after;
        s16 waitsOn;   // 1: the counting tree answered true, 2: false
    } cases[] = {{-2, 3, 1}, {2, 3, 1}, {5, 6, 2}};
    for (const Case& c : cases) {
        while (object->GetFrameCount() > 0)
            object->GetStack().Pop();
        object->SetDefaultArgument(0, c.start);
        EXPECT_EQ(RunMainFrom(0), c.waitsOn) << "from " << c.start;
        EXPECT_EQ(object->GetErrorCode(), 0);
        EXPECT_EQ(object->GetDefaultArgument(0), c.after) << "from " << c.start;
    }
}

TEST_F(ExpressionTreeTest, AnErrorStopsTheTick)
{
    object->SetDefaultArgument(1, 40);
    EXPECT_TRUE(object->PushTree(source, nullptr, kMainTree));
    object->GetTopFrame()->SetNode(3);
    EXPECT_EQ(object->TickTree(1), 0);
    EXPECT_EQ(object->GetErrorCode(), 38);
    EXPECT_EQ(object->GetDefaultArgument(1), 40);
    EXPECT_EQ(TreeErrorFlag, 1u);
}

} // namespace expression_test
