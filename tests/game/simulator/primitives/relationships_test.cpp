// Relationship primitives through the generic object's dispatcher: which table and key each mode and pair of
// parties uses (an object's own table, the neighbour records of two people, neighbour mode), growing a key
// to the index, the 16-bit view of 32-bit values, the marks a write leaves on neighbour records, and the
// errors of both primitives.
#include <gtest/gtest.h>

#include "../objects/operand_fixture.h"
#include "simulator/core/relationshiptable.h"
#include "simulator/world/neighbor.h"

namespace relationships_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

constexpr s16 kRelationship = 24;
constexpr s16 kRelationship2 = 26;

constexpr u8 kFailWhenMissing = 0x01;
constexpr u8 kNeighborMode = 0x02;
constexpr u8 kWrite2 = 0x04;

constexpr s32 Error(s32 code) { return -1000 - code; }
constexpr s16 Word(u8 high, u8 low) { return s16(u16((high << 8) | low)); }

// Objects: 1 me (plain), 2 a chair (plain), 3 Alice and 4 Bob (people). Neighbour records 1 (nobody on the
// lot), 2 (Alice's) and 3 (Bob's): neighbour ids differ from object ids, so a key of the wrong kind shows.
class RelationshipTest : public OperandFixture {
protected:
    static constexpr s16 kMe = 1, kChair = 2, kAlice = 3, kBob = 4;
    static constexpr s16 kAway = 1, kAliceRecord = 2, kBobRecord = 3;

    void SetUp() override
    {
        OperandFixture::SetUp();
        gNeighborhood = &neighborhood;
        for (s32 i = 0; i < 3; ++i)
            ASSERT_NE(neighborhood.AddNeighborForType(TypeOf(kPersonType)), nullptr);
        me = Place(kMe);
        chair = Place(kChair);
        alice = PlacePerson(kAlice);
        bob = PlacePerson(kBob);
        alice->SetPersonNeighborId(kAliceRecord);
        bob->SetPersonNeighborId(kBobRecord);
    }

    // kRelationship on the runner's top frame.
    static s32 Relationship(WorldObjectImpl* runner, bool write, u8 index, u8 argument, u8 mode, u8 flags = 0)
    {
        const s16 operands[4] = {Word(write ? 1 : 0, index), Word(argument, mode), Word(flags, 0), 0};
        return RunPrimitive(runner, kRelationship, operands);
    }
    // kRelationship2 on the runner's top frame; the value operand is (scope, value).
    static s32 Relationship2(WorldObjectImpl* runner, u8 index, u8 mode, u8 flags, u8 local, u8 scope, s16 value)
    {
        const s16 operands[4] = {Word(index, mode), Word(flags, local), Word(scope, 0), value};
        return RunPrimitive(runner, kRelationship2, operands);
    }

    RelationshipTableInterface& TableOf(WorldObjectImpl* object) { return *object->GetRelationshipStore(); }
    RelationshipTableInterface& RecordTable(s16 neighborId)
    {
        return *neighborhood.GetNeighborById(neighborId)->GetRelationships();
    }
    static s16 Argument(WorldObjectImpl* object, s32 index) { return object->GetTopFrame()->GetArguments()[index]; }
    static s16& Local(WorldObjectImpl* object, s32 index) { return object->GetTopFrame()->GetLocals()[index]; }

    Neighborhood neighborhood;
    Scripted*    me = nullptr;
    Scripted*    chair = nullptr;
    Person*      alice = nullptr;
    Person*      bob = nullptr;
};

// ---- Which table, which key ------------------------------------------------------------------------------

TEST_F(RelationshipTest, ObjectsThatAreNotBothPeopleUseTheFirstOnesOwnTableKeyedByObjectId)
{
    struct Case {
        const char*      what;
        u8               mode;
        s16              stackObject;
        s16              argument0;    // the other id in modes 2 and 3
        WorldObjectImpl* holder;
        u32              key;
    } cases[] = {
        {"mode 0: me about the chair", 0, kChair, 0, me, kChair},
        {"mode 1: the chair about me", 1, kChair, 0, chair, kMe},
        {"mode 2: the chair about Alice", 2, kChair, kAlice, chair, kAlice},
        {"mode 3: Alice about the chair", 3, kChair, kAlice, alice, kChair},
        {"mode 0: me about Alice", 0, kAlice, 0, me, kAlice},
    };
    s16 value = 100;
    for (const Case& c : cases) {
        PushFrame(me, c.stackObject, {c.argument0, ++value});
        EXPECT_EQ(Relationship(me, true, 4, 1, c.mode), 1) << c.what;
        EXPECT_EQ(TableOf(c.holder).Count(c.key), 5) << c.what << ": grown to the index";
        EXPECT_EQ(s32(TableOf(c.holder).Get(c.key, 4)), value) << c.what;
        me->GetStack().Pop();
    }
    for (s16 record : {kAway, kAliceRecord, kBobRecord})
        EXPECT_EQ(RecordTable(record).GroupCount(), 0) << "no neighbour record is touched";

    // Reading back goes to the same place.
    PushFrame(me, kChair, {kAlice, 0});
    EXPECT_EQ(Relationship(me, false, 4, 1, 3), 1);
    EXPECT_EQ(Argument(me, 1), 104);
}

TEST_F(RelationshipTest, BetweenTwoPeopleTheFirstOnesNeighbourRecordHoldsTheValueUnderTheOthersNeighbourId)
{
    PushFrame(me, kAlice, {kBob, -5});
    EXPECT_EQ(Relationship(me, true, 1, 1, 2), 1);
    EXPECT_EQ(RecordTable(kAliceRecord).Count(kBobRecord), 2);
    EXPECT_EQ(s32(RecordTable(kAliceRecord).Get(kBobRecord, 1)), -5) << "the argument widened with its sign";
    EXPECT_EQ(TableOf(alice).GroupCount(), 0) << "not the person's own object table";
    EXPECT_EQ(RecordTable(kAliceRecord).Count(kBob), 0) << "not keyed by object id";

    // Mode 3 from Bob's side, and mode 0 run by Alice herself.
    RecordTable(kBobRecord).Set(kAliceRecord, 0, 77);
    EXPECT_EQ(Relationship(me, false, 0, 1, 3), 1);
    EXPECT_EQ(Argument(me, 1), 77);
    PushFrame(alice, kBob, {0, 0});
    EXPECT_EQ(Relationship(alice, false, 1, 1, 0), 1);
    EXPECT_EQ(Argument(alice, 1), -5);
}

TEST_F(RelationshipTest, AWriteBetweenPeopleMarksBothRecordsChangedAndAReadDoesNot)
{
    Neighbor* first = neighborhood.GetNeighborById(kAliceRecord);
    Neighbor* second = neighborhood.GetNeighborById(kBobRecord);
    Neighbor* away = neighborhood.GetNeighborById(kAway);
    PushFrame(me, kAlice, {kBob, 9});
    EXPECT_EQ(Relationship(me, false, 1, 1, 2), 1);
    EXPECT_FALSE(first->IsStale());
    EXPECT_FALSE(second->IsStale());
    EXPECT_EQ(Relationship(me, true, 1, 1, 2), 1);
    EXPECT_TRUE(first->IsStale());
    EXPECT_TRUE(second->IsStale());
    EXPECT_FALSE(away->IsStale());
}

TEST_F(RelationshipTest, NeighbourModeTakesTheIdsAsNeighbourIdsAndTheRunningPersonAsItsRecord)
{
    // Modes 2 and 3 from a plain object: the stack object's id and argument 0 are neighbour ids.
    PushFrame(me, kAway, {kBobRecord, 31});
    EXPECT_EQ(Relationship(me, true, 0, 1, 2, kNeighborMode), 1);
    EXPECT_EQ(s32(RecordTable(kAway).Get(kBobRecord, 0)), 31);
    EXPECT_EQ(Relationship(me, true, 0, 1, 3, kNeighborMode), 1);
    EXPECT_EQ(s32(RecordTable(kBobRecord).Get(kAway, 0)), 31);
    EXPECT_EQ(TableOf(me).GroupCount(), 0);

    // Modes 0 and 1 stand the running person for its own record.
    PushFrame(alice, kAway, {0, 12});
    EXPECT_EQ(Relationship(alice, true, 2, 1, 0, kNeighborMode), 1);
    EXPECT_EQ(s32(RecordTable(kAliceRecord).Get(kAway, 2)), 12);
    EXPECT_EQ(Relationship(alice, true, 0, 1, 1, kNeighborMode), 1);
    EXPECT_EQ(s32(RecordTable(kAway).Get(kAliceRecord, 0)), 12);
}

// ---- Growing a key and the 16-bit view ---------------------------------------------------------------------

TEST_F(RelationshipTest, AKeyWithTooFewValuesGrowsToTheIndexUnlessTheNodeFailsOnAMissingValue)
{
    TableOf(me).Resize(kChair, 2);
    TableOf(me).Set(kChair, 1, 8);
    PushFrame(me, kChair, {0, 55});

    EXPECT_EQ(Relationship(me, false, 3, 1, 0, kFailWhenMissing), 0);
    EXPECT_EQ(Argument(me, 1), 55) << "nothing stored";
    EXPECT_EQ(TableOf(me).Count(kChair), 2) << "nothing grown";
    EXPECT_EQ(Relationship(me, true, 3, 1, 0, kFailWhenMissing), 0);
    EXPECT_EQ(TableOf(me).Count(kChair), 2);

    EXPECT_EQ(Relationship(me, false, 3, 1, 0), 1);
    EXPECT_EQ(Argument(me, 1), 0) << "the new value";
    EXPECT_EQ(TableOf(me).Count(kChair), 4);
    EXPECT_EQ(TableOf(me).Get(kChair, 1), 8u) << "the old values stay";

    // A value that is there is read with or without the flag.
    EXPECT_EQ(Relationship(me, false, 1, 1, 0, kFailWhenMissing), 1);
    EXPECT_EQ(Argument(me, 1), 8);
    // An absent key counts as holding nothing.
    EXPECT_EQ(Relationship(me, false, 0, 1, 1, kFailWhenMissing), 0);
    EXPECT_EQ(TableOf(chair).GroupCount(), 0);
}

TEST_F(RelationshipTest, ATreeVariableGetsTheLowSixteenBitsOfAValue)
{
    struct Case {
        u32 stored;
        s16 read;
    } cases[] = {{70000, 4464}, {0xFFFFFFFBu, -5}, {0x8000, -32768}, {0x12345678, 0x5678}};
    PushFrame(me, kChair, {0, 0}, 1);
    for (const Case& c : cases) {
        TableOf(me).Set(kChair, 0, c.stored);
        EXPECT_EQ(Relationship(me, false, 0, 1, 0), 1) << c.stored;
        EXPECT_EQ(Argument(me, 1), c.read) << c.stored;
        EXPECT_EQ(Relationship2(me, 0, 0, 0, 0, Scope::kScopeLocal, 0), 1) << c.stored;
        EXPECT_EQ(Local(me, 0), c.read) << c.stored;
    }
}

// ---- kRelationship2 --------------------------------------------------------------------------------------

TEST_F(RelationshipTest, SecondFormReadsIntoAndWritesFromAnyOperandAndTakesTheOtherIdFromALocal)
{
    PushFrame(me, kChair, {}, 3);
    Local(me, 2) = kAlice;
    // Write from a literal, mode 2: the chair about Alice.
    EXPECT_EQ(Relationship2(me, 1, 2, kWrite2, 2, Scope::kScopeLiteral, 1234), 1);
    EXPECT_EQ(TableOf(chair).Get(kAlice, 1), 1234u);
    // Read it back into a temp and into a data field (through the field store), mode 3 reversed.
    TableOf(alice).Set(kChair, 0, u32(-9));
    EXPECT_EQ(Relationship2(me, 0, 3, 0, 2, Scope::kScopeTemp, 6), 1);
    EXPECT_EQ(me->GetDefaultArgument(6), -9);
    EXPECT_EQ(Relationship2(me, 1, 2, 0, 2, Scope::kScopeMyField, 3), 1);
    EXPECT_EQ(me->GetObjectData(3), 1234);
    // Write from a temp.
    EXPECT_EQ(Relationship2(me, 3, 0, kWrite2, 0, Scope::kScopeTemp, 6), 1);
    EXPECT_EQ(s32(TableOf(me).Get(kChair, 3)), -9);
}

TEST_F(RelationshipTest, SecondFormRefusesValueTwoBetweenPeopleBeforeTouchingAnything)
{
    PushFrame(me, kAlice, {}, 1);
    Local(me, 0) = kBob;
    struct Case {
        const char* what;
        u8          mode;
        u8          flags;
        s16         stackObject;
    } cases[] = {
        {"two people, read", 2, 0, kAlice},
        {"two people, write", 2, kWrite2, kAlice},
        {"neighbour mode", 2, kNeighborMode, kAliceRecord},
        {"neighbour mode, write", 2, kNeighborMode | kWrite2, kAliceRecord},
    };
    for (const Case& c : cases) {
        me->GetTopFrame()->SetStackObject(c.stackObject);
        Local(me, 0) = c.flags & kNeighborMode ? kBobRecord : kBob;
        EXPECT_EQ(Relationship2(me, 2, c.mode, c.flags, 0, Scope::kScopeLiteral, 3), Error(87)) << c.what;
    }
    EXPECT_EQ(RecordTable(kAliceRecord).GroupCount(), 0) << "nothing grown";
    EXPECT_FALSE(neighborhood.GetNeighborById(kAliceRecord)->IsStale()) << "the write was never made";

    // Between a person and a chair value 2 is an ordinary value; kRelationship takes it between people.
    me->GetTopFrame()->SetStackObject(kAlice);
    Local(me, 0) = kChair;
    EXPECT_EQ(Relationship2(me, 2, 2, kWrite2, 0, Scope::kScopeLiteral, 3), 1);
    EXPECT_EQ(TableOf(alice).Get(kChair, 2), 3u);
    PushFrame(me, kAlice, {kBob, 0});
    EXPECT_EQ(Relationship(me, false, 2, 1, 2), 1);
}

// ---- Errors ----------------------------------------------------------------------------------------------

TEST_F(RelationshipTest, FirstFormErrors)
{
    struct Case {
        const char*      what;
        s16              stackObject;
        std::vector<s16> arguments;
        u8               argument, mode, flags;
        s32              result;
    } cases[] = {
        {"a mode above 3", kChair, {0, 0}, 1, 4, 0, Error(21)},
        {"mode 255", kChair, {0, 0}, 1, 255, 0, Error(21)},
        {"no stack object", 42, {0, 0}, 1, 0, 0, Error(21)},
        {"stack object 0", 0, {0, 0}, 1, 1, 0, Error(21)},
        {"no object in argument 0", kChair, {99, 0}, 1, 3, 0, Error(21)},
        {"value argument beyond the count", kChair, {0, 0}, 2, 0, 0, Error(8)},
        {"negative value argument", kChair, {0, 0}, 0x80, 0, 0, Error(8)},
        {"mode 2 without arguments", kChair, {}, 0, 2, 0, Error(8)},
        {"mode 3 without arguments", kChair, {}, 0, 3, 0, Error(8)},
        {"neighbour mode 0 from a plain object", kAway, {0, 0}, 1, 0, kNeighborMode, Error(28)},
        {"neighbour mode 1 from a plain object", kAway, {0, 0}, 1, 1, kNeighborMode, Error(28)},
        {"no such neighbour", 9, {kAway, 0}, 1, 2, kNeighborMode, Error(21)},
        {"neighbour 0", kAway, {0, 0}, 1, 3, kNeighborMode, Error(21)},
        {"a missing value with the flag answers before the argument is checked", kAlice, {0, 0}, 9, 0,
         kFailWhenMissing, 0},
    };
    for (const Case& c : cases) {
        PushFrame(me, c.stackObject, c.arguments);
        EXPECT_EQ(Relationship(me, false, 0, c.argument, c.mode, c.flags), c.result) << c.what;
        me->GetStack().Pop();
    }
    // The key is made ready before the value argument is looked at: only that error leaves one behind.
    EXPECT_EQ(TableOf(me).GroupCount(), 1);
    EXPECT_EQ(TableOf(me).Count(kChair), 1);
}

TEST_F(RelationshipTest, PeopleWithoutTheirNeighbourRecordsAreMissingParties)
{
    bob->SetPersonNeighborId(9);
    PushFrame(me, kAlice, {kBob, 0});
    EXPECT_EQ(Relationship(me, false, 0, 1, 2), Error(21)) << "the second record is missing";
    EXPECT_EQ(Relationship(me, false, 0, 1, 3), Error(21)) << "the first record is missing";
    gNeighborhood = nullptr;
    bob->SetPersonNeighborId(kBobRecord);
    EXPECT_EQ(Relationship(me, false, 0, 1, 2), Error(21)) << "no neighbourhood";
    EXPECT_EQ(Relationship(me, false, 0, 1, 2, kNeighborMode), Error(21));
    EXPECT_EQ(TableOf(alice).GroupCount(), 0) << "never the person's own object table instead";
}

TEST_F(RelationshipTest, SecondFormErrors)
{
    PushFrame(me, kChair, {}, 2);
    Local(me, 1) = kAlice;
    struct Case {
        const char* what;
        u8          mode, flags, local, scope;
        s16         value;
        s32         result;
    } cases[] = {
        {"missing value with the flag: false before the operand", 0, kFailWhenMissing, 0, Scope::kScopeLiteral, 5, 0},
        {"local beyond the count", 2, 0, 2, Scope::kScopeTemp, 0, Error(52)},
        {"local 255", 3, 0, 255, Scope::kScopeTemp, 0, Error(52)},
        {"read into a literal", 0, 0, 0, Scope::kScopeLiteral, 5, Error(19)},
        {"the operand's own error", 0, 0, 0, Scope::kScopeTemp, 9, Error(2)},
        {"a mode above 3", 4, 0, 1, Scope::kScopeTemp, 0, Error(21)},
        {"neighbour mode 1 from a plain object", 1, kNeighborMode, 1, Scope::kScopeTemp, 0, Error(28)},
        {"the local names no object", 3, 0, 0, Scope::kScopeTemp, 0, Error(21)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Relationship2(me, 1, c.mode, c.flags, c.local, c.scope, c.value), c.result) << c.what;
    // The same node with a local that names an object reads.
    EXPECT_EQ(Relationship2(me, 1, 2, 0, 1, Scope::kScopeTemp, 0), 1);
    // A person's motive is an operand without a 16-bit cell.
    PushFrame(alice, kChair);
    EXPECT_EQ(Relationship2(alice, 1, 0, 0, 0, Scope::kScopeMyMotive, 5), Error(19));
}

} // namespace relationships_test
