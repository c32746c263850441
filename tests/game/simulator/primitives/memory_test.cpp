// The memory primitive through the generic object's dispatcher: which ordered pair each choice names, by
// person objects and by neighbour ids, reading, setting, raising and lowering within 0..7, finding the first
// full memory, the index from a temp, and every error with nothing written.
#include <gtest/gtest.h>

#include "../objects/operand_fixture.h"
#include "simulator/world/neighbor.h"

namespace memory_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

// The primitive's number, which Run hands to RunPrimitive with the four operand words.
constexpr s16 kMemory = 63;
// Turns an error code into the result that RunPrimitive gives for it: Error(20) is -1020. Errors
// therefore stay far from 1, the result of each successful run here.
constexpr s32 Error(s32 code) { return -1000 - code; }

// The operation travels in the high byte of word 0, above the pair, so a raise of pair 2 is the
// word 0x0202.
enum Operation : s16 { kRead = 0, kSet = 1, kRaise = 2, kLower = 3, kFind = 4 };
// The two flags share the low byte of word 1, below the index. With this one set, the index byte
// is the number of a temp that holds the index, not the index itself.
constexpr s16 kIndexFromTemp = 0x01;
constexpr s16 kByNeighborId = 0x02;

// Objects 1, 2 and 3 are persons kept under neighbours 21, 22 and 23; object 4 is a plain object.
constexpr s16 kMe = 1, kSecond = 2, kThird = 3, kPlain = 4;
constexpr s32 kMine = 21, kSecondsId = 22, kThirdsId = 23;

// Keeps three persons with neighbour records and one plain object. Tests set up memories directly
// through the object module, run the primitive on an object's top frame, then read the module, the
// temps or the stale marks to see what it did.
class MemoryTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        gNeighborhood = &neighborhood;
        for (s32 id : {kMine, kSecondsId, kThirdsId})
            neighborhood.SetNeighborSlot(id, new Neighbor(id, nullptr));
        me = PlacePerson(kMe);
        second = PlacePerson(kSecond);
        third = PlacePerson(kThird);
        plain = Place(kPlain);
        me->SetPersonNeighborId(kMine);
        second->SetPersonNeighborId(kSecondsId);
        third->SetPersonNeighborId(kThirdsId);
        // Only these two objects get a frame, so only they can run the primitive. Each frame has
        // the second person as its stack object and two locals, which makes local 2 the first one
        // out of range.
        for (WorldObjectImpl* object : {static_cast<WorldObjectImpl*>(me), static_cast<WorldObjectImpl*>(plain)})
            PushFrame(object, kSecond, {}, 2, source);
        SetLocal(me, 1, kThird);
    }

    // Runs kMemory on the object's top frame: operation, pair, index, flags, local, then the value operand.
    s32 Run(WorldObjectImpl* runner, s16 operation, s16 pair, s16 index, s16 flags, s16 local, s16 scope, s16 value)
    {
        // Each of the first three words packs two bytes, high byte first. A high byte of 128 or
        // more makes the word negative, yet keeps its bits: index 200 with no flags becomes
        // -14336, which is 0xC800.
        const s16 operands[4] = {s16(operation << 8 | pair), s16(index << 8 | flags), s16(local << 8 | scope),
                                 value};
        return RunPrimitive(runner, kMemory, operands);
    }
    s32 Run(s16 operation, s16 pair, s16 index, s16 scope, s16 value, s16 flags = 0)
    {
        return Run(me, operation, pair, index, flags, 1, scope, value);
    }

    // Asks the module and not the primitive, so a read that goes wrong in the primitive cannot
    // hide a set that went wrong the same way.
    static s32 Memory(s32 a, s32 b, s32 index) { return gObjectModule->GetRelationshipMemory(a, b, index); }
    static void Remember(s32 a, s32 b, s32 index, s32 value)
    {
        gObjectModule->SetRelationshipMemory(a, b, index, value);
    }
    // Writes into the top frame, so the object must have had a frame pushed first.
    static void SetLocal(WorldObjectImpl* object, s32 local, s16 value)
    {
        object->GetTopFrame()->GetLocals()[local] = value;
    }
    // Gives a reference to a temp. Storing the temp's current value back leaves it as it was, and
    // the pointer that the setter returns is what makes the slot assignable.
    static s16& Temp(WorldObjectImpl* object, s32 index)
    {
        return *object->SetDefaultArgument(index, object->GetDefaultArgument(index));
    }
    s16& Temp(s32 index) { return Temp(me, index); }
    Neighbor* NeighborOf(s32 id) { return neighborhood.GetNeighborById(id); }

    Neighborhood neighborhood;
    Person* me = nullptr;
    Person* second = nullptr;
    Person* third = nullptr;
    Scripted* plain = nullptr;
};

// Each choice names its ordered pair (local 1 holds the third person, the stack object is the second).
struct PairCase {
    s16 pair;
    s32 a, b;
};
constexpr PairCase kPairs[] = {
    {0, kMine, kSecondsId}, {1, kSecondsId, kMine}, {2, kSecondsId, kThirdsId}, {3, kThirdsId, kSecondsId},
};

TEST_F(MemoryTest, EachChoiceReadsAndSetsItsOwnOrderedPairOfPersons)
{
    for (const PairCase& c : kPairs) {
        // The two directions hold different values, 3 and 6, so a read that swaps the pair gives 6
        // and fails.
        Remember(c.a, c.b, 5, 3);
        Remember(c.b, c.a, 5, 6);   // the other direction is another memory
        // No memory can hold -9, so a run that answers 1 without writing the temp is caught.
        Temp(0) = -9;
        EXPECT_EQ(Run(kRead, c.pair, 5, Scope::kScopeTemp, 0), 1) << c.pair;
        EXPECT_EQ(Temp(0), 3) << c.pair;

        // Index 2 is empty in both directions at this point. After the set, the 4 must show up in
        // one direction only, and the 3 at index 5 must survive.
        EXPECT_EQ(Run(kSet, c.pair, 2, Scope::kScopeLiteral, 4), 1) << c.pair;
        EXPECT_EQ(Memory(c.a, c.b, 2), 4) << c.pair;
        EXPECT_EQ(Memory(c.b, c.a, 2), 0) << c.pair;
        EXPECT_EQ(Memory(c.a, c.b, 5), 3) << "the other memories stay: " << c.pair;
        // Pairs 0 and 1 are the same two persons in opposite order, as are 2 and 3. A 4 left here
        // by pair 0 would fail pair 1's check that its reverse direction is 0.
        Remember(c.a, c.b, 2, 0);
        Remember(c.b, c.a, 5, 0);
        Remember(c.a, c.b, 5, 0);
    }
}

TEST_F(MemoryTest, EachChoiceNamesItsOrderedPairOfNeighbourIds)
{
    // The stack object id and the local are neighbour ids here: no object has them.
    me->GetTopFrame()->SetStackObject(kSecondsId);
    SetLocal(me, 1, kThirdsId);
    for (const PairCase& c : kPairs) {
        Remember(c.a, c.b, 7, 2);
        Temp(1) = -9;
        EXPECT_EQ(Run(kRead, c.pair, 7, Scope::kScopeTemp, 1, kByNeighborId), 1) << c.pair;
        EXPECT_EQ(Temp(1), 2) << c.pair;
        // The raise adds 1 to the 2 that was just read, so the same pair must be found both for
        // reading and for writing.
        EXPECT_EQ(Run(kRaise, c.pair, 7, Scope::kScopeLiteral, 1, kByNeighborId), 1) << c.pair;
        EXPECT_EQ(Memory(c.a, c.b, 7), 3) << c.pair;
        EXPECT_EQ(Memory(c.b, c.a, 7), 0) << c.pair;
        Remember(c.a, c.b, 7, 0);
    }
}

TEST_F(MemoryTest, NeighbourIdsNeedNoPersonOnTheLot)
{
    // The running object is no person and no object has the ids; pairs 2 and 3 need neither.
    plain->GetTopFrame()->SetStackObject(kSecondsId);
    // This runner's frame is its own, and the id goes into local 0, so the runs below pass 0 as
    // the local's number.
    SetLocal(plain, 0, kThirdsId);
    EXPECT_EQ(Run(plain, kSet, 2, 4, kByNeighborId, 0, Scope::kScopeLiteral, 6), 1);
    EXPECT_EQ(Memory(kSecondsId, kThirdsId, 4), 6);
    // Pair 3 runs from the local's id to the stack object's, 23 to 22, the reverse of the set
    // above. Its full memory is at index 0, which is what the find writes to temp 2.
    Remember(kThirdsId, kSecondsId, 0, 7);
    EXPECT_EQ(Run(plain, kFind, 3, 0, kByNeighborId, 0, Scope::kScopeTemp, 2), 1);
    EXPECT_EQ(Temp(plain, 2), 0);
    // Pairs 0 and 1 need my neighbour id, which only a person has.
    EXPECT_EQ(Run(plain, kSet, 0, 4, kByNeighborId, 0, Scope::kScopeLiteral, 1), Error(28));
    EXPECT_EQ(Run(plain, kSet, 1, 4, kByNeighborId, 0, Scope::kScopeLiteral, 1), Error(28));
    EXPECT_EQ(Memory(kSecondsId, kThirdsId, 4), 6);
}

TEST_F(MemoryTest, RaiseAndLowerStayWithinZeroToSeven)
{
    // Results beyond the range are clamped and still count as success: 4 + 5 = 9 is stored as 7,
    // and 3 - 9 = -6 as 0. The rows with 32767 and -32768 need a sum wider than 16 bits: 6 + 32767
    // = 32773 and 1 + 32768 = 32769 must both end at 7, not wrap to a negative number and end at
    // 0. A negative amount turns a raise into a lowering and the other way round.
    struct Case {
        s16 operation;
        s32 start;
        s16 by;
        s32 stored;
    } cases[] = {
        {kRaise, 4, 5, 7}, {kRaise, 2, 3, 5}, {kRaise, 0, 0, 0}, {kRaise, 6, 32767, 7}, {kRaise, 2, -3, 0},
        {kLower, 3, 9, 0}, {kLower, 5, 2, 3}, {kLower, 7, 7, 0}, {kLower, 1, -32768, 7}, {kLower, 5, -1, 6},
    };
    for (const Case& c : cases) {
        Remember(kMine, kSecondsId, 3, c.start);
        EXPECT_EQ(Run(c.operation, 0, 3, Scope::kScopeLiteral, c.by), 1) << c.start << " by " << c.by;
        EXPECT_EQ(Memory(kMine, kSecondsId, 3), c.stored) << c.start << " by " << c.by;
    }
}

TEST_F(MemoryTest, SetTakesZeroToSevenAndAnnouncesTheChangeForThePair)
{
    EXPECT_EQ(Run(kSet, 0, 6, Scope::kScopeLiteral, 7), 1);
    EXPECT_EQ(Memory(kMine, kSecondsId, 6), 7);
    // Nothing but the primitive has touched a memory so far, so the marks come from its set. Both
    // ends of the pair are marked, though the memory belongs to one direction, and the third
    // neighbour shows that others are left alone.
    EXPECT_EQ(NeighborOf(kMine)->IsStale(), 1u);
    EXPECT_EQ(NeighborOf(kSecondsId)->IsStale(), 1u);
    EXPECT_EQ(NeighborOf(kThirdsId)->IsStale(), 0u);
    EXPECT_EQ(Run(kSet, 0, 6, Scope::kScopeLiteral, 0), 1);
    EXPECT_EQ(Memory(kMine, kSecondsId, 6), 0);

    Remember(kMine, kSecondsId, 6, 5);
    // Unlike raising and lowering, a set does not clamp: a value outside 0..7 is refused and the 5
    // stays. Keeping only the low three bits would store 0 for 8 and 7 for 15, which the check on
    // the 5 would show.
    for (s16 value : {8, -1, 15, -32768}) {
        EXPECT_EQ(Run(kSet, 0, 6, Scope::kScopeLiteral, value), Error(20)) << value;
        EXPECT_EQ(Memory(kMine, kSecondsId, 6), 5) << value;
    }
}

TEST_F(MemoryTest, FindWritesTheFirstFullMemoryOrMinusOne)
{
    // Two memories are full, so the answer 1 shows that the lowest index wins. The 6 at index 3
    // matters further down, once both sevens are cleared.
    Remember(kMine, kSecondsId, 1, 7);
    Remember(kMine, kSecondsId, 2, 7);
    Remember(kMine, kSecondsId, 3, 6);
    // 99 is neither an index nor -1, so the find has to write its answer.
    Temp(4) = 99;
    EXPECT_EQ(Run(kFind, 0, 0, Scope::kScopeTemp, 4), 1);
    EXPECT_EQ(Temp(4), 1);
    // The index is not used by a find, even one that no other operation takes.
    EXPECT_EQ(Run(kFind, 1, 200, Scope::kScopeTemp, 4), 1);
    EXPECT_EQ(Temp(4), -1) << "the reverse pair has no full memory";
    Remember(kMine, kSecondsId, 1, 0);
    Remember(kMine, kSecondsId, 2, 0);
    EXPECT_EQ(Run(kFind, 0, 0, Scope::kScopeTemp, 4), 1);
    EXPECT_EQ(Temp(4), -1) << "a 6 is not full";
}

TEST_F(MemoryTest, TheIndexMayComeFromATempAndMustBeBelowEight)
{
    Remember(kMine, kSecondsId, 5, 4);
    // Temp 3 names index 5, and only memory 5 was given a value. Using the index byte as it is
    // would read memory 3 and give 0, not 4.
    Temp(3) = 5;
    EXPECT_EQ(Run(kRead, 0, 3, Scope::kScopeTemp, 0, kIndexFromTemp), 1);
    EXPECT_EQ(Temp(0), 4);

    // Two different failures: an index outside 0..7 is Error(20), whether literal or from a temp,
    // while an index byte that names a temp beyond 7 is Error(2), since there is no value to
    // check.
    struct Case {
        s16 indexByte;
        s16 flags;
        s16 tempValue;   // temp 3
        s32 result;
    } cases[] = {
        {8, 0, 0, Error(20)},                 // a literal index of 8
        {255, 0, 0, Error(20)},
        {3, kIndexFromTemp, 8, Error(20)},    // a temp holding 8
        {3, kIndexFromTemp, -1, Error(20)},   // or a negative index
        {8, kIndexFromTemp, 0, Error(2)},     // no temp 8
    };
    for (const Case& c : cases) {
        Temp(3) = c.tempValue;
        Temp(0) = 77;
        EXPECT_EQ(Run(kRead, 0, c.indexByte, Scope::kScopeTemp, 0, c.flags), c.result) << c.indexByte;
        // The set would store 1 if it got through, and the read above would replace the 77 in temp
        // 0.
        EXPECT_EQ(Run(kSet, 0, c.indexByte, Scope::kScopeLiteral, 1, c.flags), c.result) << c.indexByte;
        EXPECT_EQ(Temp(0), 77) << c.indexByte;
    }
    EXPECT_EQ(Memory(kMine, kSecondsId, 5), 4);
}

TEST_F(MemoryTest, MissingObjectsPersonsLocalsAndLocationsAreErrors)
{
    // Gives the row that passes local 0 a plain object to find there, while local 1 changes from
    // row to row.
    SetLocal(me, 0, kPlain);
    struct Case {
        const char* what;
        WorldObjectImpl* runner;
        s16 stackObject;
        s16 localOne;   // the object id in local 1
        s16 operation, pair, local, scope;
        s32 result;
    } cases[] = {
        {"no stack object", me, 0, kThird, kSet, 0, 1, Scope::kScopeLiteral, Error(21)},
        {"a stack object id of no object", me, 42, kThird, kSet, 1, 1, Scope::kScopeLiteral, Error(21)},
        {"the local names no object", me, kSecond, 99, kSet, 2, 1, Scope::kScopeLiteral, Error(21)},
        {"the stack object is no person", me, kPlain, kThird, kSet, 0, 1, Scope::kScopeLiteral, Error(28)},
        {"the local's object is no person", me, kSecond, kThird, kSet, 3, 0, Scope::kScopeLiteral, Error(28)},
        {"I am no person", plain, kSecond, kThird, kSet, 0, 1, Scope::kScopeLiteral, Error(28)},
        {"the local is beyond the frame's two", me, kSecond, kThird, kSet, 2, 2, Scope::kScopeLiteral, Error(52)},
        {"a pair beyond 3", me, kSecond, kThird, kSet, 4, 1, Scope::kScopeLiteral, Error(20)},
        {"a read into a literal", me, kSecond, kThird, kRead, 0, 1, Scope::kScopeLiteral, Error(19)},
        {"a find into a literal", me, kSecond, kThird, kFind, 0, 1, Scope::kScopeLiteral, Error(19)},
        {"an operand's own error", me, kSecond, kThird, kSet, 0, 1, Scope::kScopeTemp, Error(2)},
    };
    for (const Case& c : cases) {
        SetLocal(me, 1, c.localOne);
        c.runner->GetTopFrame()->SetStackObject(c.stackObject);
        // Temp 9 does not exist, so the row with a temp operand fails on reading its value. The
        // other rows offer 1, a value that a set would accept, so the error must come from what
        // the row names.
        const s16 value = c.scope == Scope::kScopeTemp ? 9 : 1;
        EXPECT_EQ(Run(c.runner, c.operation, c.pair, 0, 0, c.local, c.scope, value), c.result) << c.what;
    }
    // Every set in the table would have stored a 1, so a search for 1 over all nine ordered pairs,
    // each neighbour with itself included, finds any stray write.
    for (s32 a : {kMine, kSecondsId, kThirdsId})
        for (s32 b : {kMine, kSecondsId, kThirdsId})
            EXPECT_EQ(gObjectModule->FindRelationshipMemory(a, b, 1), -1) << a << ", " << b << ": nothing was set";
}

TEST_F(MemoryTest, OtherOperationsChangeNothingAndAnswerTrue)
{
    Remember(kMine, kSecondsId, 0, 3);
    Temp(0) = 55;
    EXPECT_EQ(Run(5, 0, 0, Scope::kScopeTemp, 0), 1);
    // 255 fills the whole high byte and makes the word negative. It must still be taken as an
    // unknown operation, and not as one below 5.
    EXPECT_EQ(Run(255, 0, 0, Scope::kScopeLiteral, 7), 1);
    EXPECT_EQ(Temp(0), 55);
    EXPECT_EQ(Memory(kMine, kSecondsId, 0), 3);
}

} // namespace memory_test
