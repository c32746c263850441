// Object iteration and functional search through the generic object's dispatcher: every kind of the step to
// the next item (the object list and its filters, the people list, the parts of a group, objects of a type in
// id order, neighbours, the objects of a tile and beside a centre object, careers and the neighbourhood's id
// list) run as a tree runs them, until false; the target operand and the errors; and the choice of the object
// that best offers a function, with its entries, rating fields, distance, ties, passed-over candidates and
// guard trees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/room_builders.h"
#include "../../support/loaded_careers.h"
#include "../objects/operand_fixture.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/neighbor.h"

namespace objectsearch_test {

using namespace optest;
using treetest::Node;
using treetest::Tree;

constexpr s16 kFindFunctionalObject = 14;
constexpr s16 kSetToNext = 31;
constexpr s16 kExpression = 2;
constexpr s16 kHookOpcode = 201;   // not a primitive of the game: the searcher's test hook

constexpr s32 Error(s32 code) { return -1000 - code; }
s16 Word(u8 high, u8 low) { return s16(u16(high) << 8 | low); }

// kSetToNext kinds and flags.
enum : u8 {
    kObject = 0, kPerson = 1, kNonPerson = 2, kPart = 3, kOfType = 4, kNeighbor = 5, kMatching = 6,
    kNeighborOfType = 7, kOnTile = 8, kBeside = 9, kCareer = 10, kListEntry = 11, kOnLot = 12,
};
constexpr u8 kWhole = 0x40;
constexpr u8 kExplicit = 0x80;

// Types of the scene.
constexpr u32 kExcludedType = 0x7EE50040;   // definition word 69 = 2: never a whole object
constexpr u32 kPartType = 0x7EE50041;       // a multi-tile part with a tree for entry 8
constexpr u32 kRatedType = 0x7EE50042;      // an action tree for every function entry, no guards
constexpr u32 kGuardedType = 0x7EE50043;    // entry 18 guarded by kRatingGuard
constexpr u32 kErringType = 0x7EE50044;     // entry 18 guarded by a tree that stops with error 5
constexpr u32 kHookedType = 0x7EE50045;     // entry 18 guarded by a tree that runs the searcher's hook
constexpr u32 kYieldingType = 0x7EE50046;   // entry 18 guarded by a tree that yields
constexpr u32 kEntryTypeBase = 0x7EE50100;  // + e: an action tree for entry e only (e = 14..29)
constexpr s16 kExcludedResource = 6, kPartResource = 7, kRatedResource = 8, kGuardedResource = 9;
constexpr s16 kErringResource = 10, kHookedResource = 11, kYieldingResource = 12, kEntryResourceBase = 100;

// Guard trees. kRatingGuard: my data field 66 := the stack object's field 40, then true when the stack
// object's field 41 is 0.
constexpr s16 kRatingGuard = 4400;
constexpr s16 kHookGuard = 4401;
constexpr s16 kAssign = 5, kEqual = 2;
constexpr s16 kMyField = WorldObjectImpl::kScopeMyField, kStackField = WorldObjectImpl::kScopeStackField;
constexpr s16 kLiteralScope = WorldObjectImpl::kScopeLiteral;

constexpr s32 kFieldContainer = 26, kFieldRoom = 29, kFieldMatched = 59, kFieldRating = 66;
constexpr s32 kFieldCountdown = 25, kFieldFlags = 8;
constexpr s32 kGuardRating = 40, kGuardRefusal = 41;

// Function number -> entry of the tree table and the candidate's rating field (-1: the fixed rating 50).
struct Function {
    s16 number, entry;
    s32 ratingField;
};
constexpr Function kFunctions[] = {{0, 18, 31}, {1, 19, 32}, {2, 20, 33}, {3, 21, 36}, {6, 24, 37}, {7, 25, 38},
                                   {8, 26, -1}, {10, 14, 61}, {11, 28, 39}, {12, 16, 64}, {13, 17, 65}, {14, 29, 15}};

// An object whose opcode 201 runs a hook the test sets, with the frame it ran in.
class Searcher : public Scripted {
public:
    using Scripted::Scripted;
    s64 ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override
    {
        if (opcode != kHookOpcode)
            return Scripted::ExecutePrimitive(frame, opcode, operands);
        if (hook)
            hook(frame);
        return kResultTrue;
    }
    std::function<void(StackFrame*)> hook;
};

// Function tables: 30 action trees, then 30 guard trees.
std::vector<s16> FunctionTable(const std::vector<std::pair<s16, s16>>& actions, const std::vector<std::pair<s16, s16>>& guards = {})
{
    std::vector<s16> table(60, 0);
    for (const auto& [entry, tree] : actions)
        table[size_t(entry)] = tree;
    for (const auto& [entry, tree] : guards)
        table[size_t(30 + entry)] = tree;
    return table;
}

class ObjectSearchTest : public OperandFixture {
protected:
    std::vector<Tree> ExtraTrees() override
    {
        return {
            Tree(kRatingGuard, {Node(kExpression, 1, 1, s16(kFieldRating), s16(kGuardRating), kAssign, Word(u8(kMyField), u8(kStackField))),
                                Node(kExpression, 254, 255, s16(kGuardRefusal), 0, kEqual, Word(u8(kStackField), u8(kLiteralScope)))}),
            Tree(kHookGuard, {Node(kHookOpcode, 254, 255)}),
        };
    }

    void AdjustKins(objtest::Kins& kins) override
    {
        using objtest::Definition;
        auto& own = kins.sources[treetest::kPrivateFile];
        own.definitions.push_back(Definition{kExcludedType, kExcludedResource, 4, 0, 0, false, 0, {{138, 2}}});
        own.definitions.push_back(Definition{kPartType, kPartResource, 4, 0, 0, false, 0, {{16, 1}, {20, 1}}});
        own.definitions.push_back(Definition{kRatedType, kRatedResource, 4});
        own.definitions.push_back(Definition{kGuardedType, kGuardedResource, 4});
        own.definitions.push_back(Definition{kErringType, kErringResource, 4});
        own.definitions.push_back(Definition{kHookedType, kHookedResource, 4});
        own.definitions.push_back(Definition{kYieldingType, kYieldingResource, 4});
        for (s16 entry = 14; entry < 30; ++entry)
            own.definitions.push_back(Definition{kEntryTypeBase + u32(entry), s16(kEntryResourceBase + entry), 4});

        std::vector<std::pair<s16, s16>> every;
        for (s16 entry = 14; entry < 30; ++entry)
            every.push_back({entry, kLoopTree});
        own.functions.push_back({u32(kPartResource), FunctionTable({{8, kLoopTree}})});
        own.functions.push_back({u32(kRatedResource), FunctionTable(every)});
        own.functions.push_back({u32(kGuardedResource), FunctionTable({{18, kLoopTree}}, {{18, kRatingGuard}})});
        own.functions.push_back({u32(kErringResource), FunctionTable({{18, kLoopTree}}, {{18, kRefusedTree}})});
        own.functions.push_back({u32(kHookedResource), FunctionTable({{18, kLoopTree}}, {{18, kHookGuard}})});
        own.functions.push_back({u32(kYieldingResource), FunctionTable({{18, kLoopTree}}, {{18, kLoopTree}})});
        for (s16 entry = 14; entry < 30; ++entry)
            own.functions.push_back({u32(kEntryResourceBase + entry), FunctionTable({{entry, kLoopTree}})});
    }

    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place<Searcher>(1);
        Put(me, 20, 20);
        PushFrame(me, 0, {7}, 4, source);
        gRoomManager = &rooms;
    }
    void TearDown() override
    {
        gRoomManager = nullptr;
        OperandFixture::TearDown();
    }

    // Stands the object at the centre of a tile of level 1 (without registering it on the tile map).
    static void Put(WorldObjectImpl* object, s32 x, s32 y) { *object->GetPosition() = {y * 16 + 8, x * 16 + 8}; }
    template <class T = Scripted> T* PlaceAt(s16 id, u32 typeId, s32 x, s32 y)
    {
        T* object = Place<T>(id, typeId);
        Put(object, x, y);
        return object;
    }
    // Registers the object as the one standing on its tile.
    void Register(WorldObjectImpl* object)
    {
        TileLocation tile;
        object->GetTileLocation(&tile);
        module.SetTileObjectId(tile, object->GetObjectId());
    }

    s16& Target() { return *me->GetTopFrame()->GetStackObjectCell(); }

    // kSetToNext on my top frame: word 2 high byte = kind | flags, low byte the target's scope; word 3 high
    // byte the centre's local, low byte the target's value.
    s32 Step(u8 kind, u8 flags = 0, u32 typeId = 0, u8 centreLocal = 0, u8 targetScope = 0, u8 targetValue = 0)
    {
        const s16 operands[4] = {s16(typeId >> 16), s16(typeId), Word(u8(kind | flags), targetScope),
                                 Word(centreLocal, targetValue)};
        return RunPrimitive(me, kSetToNext, operands);
    }
    // Runs the step as a loop does, from the target's present value until it answers false (at most 12 times):
    // the ids it stored, then what the target holds after the false.
    std::vector<s16> Loop(u8 kind, u8 flags = 0, u32 typeId = 0)
    {
        std::vector<s16> seen;
        for (s32 i = 0; i < 12; ++i) {
            const s32 result = Step(kind, flags, typeId);
            if (result != 1) {
                EXPECT_EQ(result, 0);
                break;
            }
            seen.push_back(Target());
        }
        seen.push_back(Target());
        return seen;
    }

    s32 Find(s16 function)
    {
        const s16 operands[4] = {function, 0, 0, 0};
        return RunPrimitive(me, kFindFunctionalObject, operands);
    }

    Searcher*   me = nullptr;
    roomtest::GridStorage gridStorage;   // before the room manager, which takes its grids at once
    RoomManager rooms;
};

std::string Ids(const std::vector<s16>& ids)
{
    std::string out;
    for (s16 id : ids)
        out += std::to_string(id) + " ";
    return out;
}

// ---- The object list -----------------------------------------------------------------------------------------

class ObjectListTest : public ObjectSearchTest {
protected:
    void SetUp() override
    {
        ObjectSearchTest::SetUp();
        // List order 1, 2, 3, 5, 4. Argument 0 of my frame is 7.
        me->SetObjectData(kFieldMatched, 7);
        Place(2)->SetObjectData(kFieldMatched, 7);                      // off the lot
        PlaceAt<Person>(3, kPersonType, 4, 4);
        PlaceAt(5, kPlainType, 5, 5)->SetObjectData(kFieldMatched, 3);
        PlaceAt(4, kExcludedType, 6, 6)->SetObjectData(kFieldMatched, 7);
    }
};

TEST_F(ObjectListTest, ListKindsVisitTheirObjectsInListOrderThenAnswerFalseKeepingTheLastId)
{
    const struct {
        u8 kind, flags;
        std::vector<s16> expected;   // the ids stored, then the target after the false
    } cases[] = {
        {kObject, 0, {1, 2, 3, 5, 4, 4}},
        {kObject, kWhole, {1, 3, 5, 5}},
        {kNonPerson, 0, {1, 2, 5, 4, 4}},
        {kNonPerson, kWhole, {1, 5, 5}},
        {kMatching, 0, {1, 2, 4, 4}},
        {kMatching, kWhole, {1, 1}},
        {kOnLot, 0, {1, 3, 5, 4, 4}},
        {kOnLot, kWhole, {1, 3, 5, 4, 4}},   // the filter is not applied
    };
    for (const auto& c : cases) {
        Target() = 0;
        EXPECT_EQ(Ids(Loop(c.kind, c.flags)), Ids(c.expected)) << "kind " << int(c.kind) << " flags " << int(c.flags);
    }
}

TEST_F(ObjectListTest, ListKindsStopAtACurrentIdThatNamesNoObject)
{
    for (u8 kind : {kObject, kNonPerson, kMatching, kOnLot}) {
        Target() = 9;
        EXPECT_EQ(Step(kind), 0) << int(kind);
        EXPECT_EQ(Target(), 9) << int(kind);
    }
    // Walking on from an object in the middle of the list.
    Target() = 3;
    EXPECT_EQ(Ids(Loop(kObject)), Ids({5, 4, 4}));
}

TEST_F(ObjectListTest, MatchingNeedsAnArgumentZero)
{
    me->GetStack().Pop();
    PushFrame(me, 0, {}, 4, source);
    EXPECT_EQ(Step(kMatching), Error(8));
    EXPECT_EQ(Target(), 0);
}

TEST_F(ObjectListTest, PeopleComeInTheOrderTheyWerePlacedAndTheEndClearsTheTarget)
{
    PlacePerson(7);
    PlacePerson(6);
    Target() = 0;
    EXPECT_EQ(Ids(Loop(kPerson)), Ids({3, 7, 6, 0}));
    Target() = 7;
    EXPECT_EQ(Ids(Loop(kPerson, kWhole)), Ids({6, 0})) << "the filter is not applied";
    Target() = 5;
    EXPECT_EQ(Step(kPerson), 0) << "an id that is not a person's";
    EXPECT_EQ(Target(), 0);
}

TEST_F(ObjectListTest, ObjectsOfATypeComeInIdOrderFromTheStartForZeroOrAnIdBeyondTheTable)
{
    Target() = 0;
    EXPECT_EQ(Ids(Loop(kOfType, 0, kPlainType)), Ids({1, 2, 5, 0}));
    Target() = 0;
    EXPECT_EQ(Ids(Loop(kOfType, kWhole, kPlainType)), Ids({1, 5, 0}));
    for (s16 beyond : {6, 40, -3}) {
        Target() = beyond;
        EXPECT_EQ(Step(kOfType, 0, kPlainType), 1) << beyond;
        EXPECT_EQ(Target(), 1) << beyond;
    }
    Target() = 2;
    EXPECT_EQ(Ids(Loop(kOfType, 0, kExcludedType)), Ids({4, 0}));
    Target() = 1;
    EXPECT_EQ(Step(kOfType, 0, 0x7EE5FFFF), 0) << "no type of that id";
    EXPECT_EQ(Target(), 0);
}

// ---- The target and the errors -------------------------------------------------------------------------------

TEST_F(ObjectListTest, AnExplicitTargetIsReadAndWrittenInsteadOfTheStackObject)
{
    me->GetTopFrame()->GetLocals()[2] = 3;
    Target() = 1;
    EXPECT_EQ(Step(kObject, kExplicit, 0, 0, u8(WorldObjectImpl::kScopeLocal), 2), 1);
    EXPECT_EQ(me->GetTopFrame()->GetLocals()[2], 5);
    EXPECT_EQ(Target(), 1) << "the stack object is left alone";

    me->SetObjectData(12, 5);
    EXPECT_EQ(Step(kObject, kExplicit, 0, 0, u8(WorldObjectImpl::kScopeMyField), 12), 1);
    EXPECT_EQ(me->GetObjectData(12), 4);
}

TEST_F(ObjectListTest, ATargetWithoutStorageAndTheUnusedKindsAreErrors)
{
    const struct {
        u8 kind, flags, scope, value;
        s32 expected;
    } cases[] = {
        {kObject, kExplicit, u8(WorldObjectImpl::kScopeLiteral), 3, Error(19)},
        {kObject, kExplicit, u8(WorldObjectImpl::kScopeDiscard), 0, Error(19)},
        {kObject, kExplicit, u8(WorldObjectImpl::kScopeLocal), 9, Error(8)},   // the operand's own error
        {13, 0, 0, 0, Error(30)},
        {14, kWhole, 0, 0, Error(30)},
        {15, 0, 0, 0, Error(30)},
    };
    for (const auto& c : cases) {
        Target() = 0;
        EXPECT_EQ(Step(c.kind, c.flags, 0, 0, c.scope, c.value), c.expected) << int(c.kind) << " " << int(c.scope);
    }
    // The unused kinds answer false, not the error, when the current id names no object.
    Target() = 9;
    EXPECT_EQ(Step(13), 0);
    Target() = 2;
    EXPECT_EQ(Step(13), Error(30));
}

// ---- Parts of a group ------------------------------------------------------------------------------------------

class GroupTest : public ObjectSearchTest {
protected:
    void SetUp() override
    {
        ObjectSearchTest::SetUp();
        for (s16 id = 10; id <= 12; ++id) {
            MultiTileWorldObject* part = new MultiTileWorldObject(TypeOf(kPartType), parts.empty() ? nullptr : parts[0], &module);
            ASSERT_EQ(module.AddObject(part, id, 1), id);
            part->InitAfterCreate();
            Put(part, 8 + id, 3);
            parts.push_back(part);
        }
    }
    std::vector<MultiTileWorldObject*> parts;
};

TEST_F(GroupTest, PartsCycleThroughTheGroupAndNeverEndWithoutTheFilter)
{
    ASSERT_TRUE(parts[0]->IsWholeObjectOnLot());
    Target() = 11;
    std::vector<s16> seen;
    for (s32 i = 0; i < 5; ++i) {
        EXPECT_EQ(Step(kPart), 1);
        seen.push_back(Target());
    }
    EXPECT_EQ(Ids(seen), Ids({12, 10, 11, 12, 10}));
}

TEST_F(GroupTest, TheFilterPassesOverPartsAndEndsBackAtTheCurrentPart)
{
    *parts[1]->GetPosition() = {0, 0};   // part 11 off the lot
    Target() = 10;
    EXPECT_EQ(Step(kPart, kWhole), 1);
    EXPECT_EQ(Target(), 12);
    EXPECT_EQ(Step(kPart, kWhole), 1);
    EXPECT_EQ(Target(), 10);

    *parts[2]->GetPosition() = {0, 0};
    EXPECT_EQ(Step(kPart, kWhole), 0) << "no other part passes";
    EXPECT_EQ(Target(), 0);
}

TEST_F(GroupTest, AMissingOrSingleTileObjectClearsTheTarget)
{
    for (s16 id : {0, 1, 30}) {
        Target() = id;
        EXPECT_EQ(Step(kPart), 0) << id;
        EXPECT_EQ(Target(), 0) << id;
    }
}

// ---- The objects of a tile and beside a centre -------------------------------------------------------------

TEST_F(ObjectSearchTest, TheObjectsOfATileComeInTheWalksOrderAndWrap)
{
    // Tile (6, 6): 20 stands there and holds 21 and 22 (which is never a whole object).
    Scripted* root = PlaceAt(20, kPlainType, 6, 6);
    PlaceAt(21, kPlainType, 6, 6)->SetObjectData(kFieldContainer, 20);
    PlaceAt(22, kExcludedType, 6, 6)->SetObjectData(kFieldContainer, 20);
    root->AddSlot(21);
    root->AddSlot(22);
    Register(root);

    Target() = 21;
    std::vector<s16> seen;
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_EQ(Step(kOnTile), 1);
        seen.push_back(Target());
    }
    EXPECT_EQ(Ids(seen), Ids({22, 20, 21, 22}));
    Target() = 21;
    EXPECT_EQ(Step(kOnTile, kWhole), 1);
    EXPECT_EQ(Target(), 20) << "22 is passed over";

    // A lone object: itself again, or with the filter the end.
    Scripted* lone = PlaceAt(24, kPlainType, 8, 8);
    Register(lone);
    Target() = 24;
    EXPECT_EQ(Step(kOnTile), 1);
    EXPECT_EQ(Target(), 24);
    EXPECT_EQ(Step(kOnTile, kWhole), 0);
    EXPECT_EQ(Target(), 24);

    // No current object, one off the lot, one not found on its own tile: false, the target kept.
    Scripted* away = Place(25);
    Register(away);
    for (s16 id : {0, 25, 1, 30}) {
        Target() = id;
        EXPECT_EQ(Step(kOnTile), 0) << id;
        EXPECT_EQ(Target(), id) << id;
    }
}

class BesideTest : public ObjectSearchTest {
protected:
    void SetUp() override
    {
        ObjectSearchTest::SetUp();
        centre = PlaceAt(30, kPlainType, 10, 10);
        centre->SetObjectData(kFieldRoom, 3);
        me->GetTopFrame()->GetLocals()[1] = 30;
        const struct {
            s16 id;
            s32 x, y;
        } around[] = {{31, 11, 10}, {32, 10, 11}, {33, 9, 10}, {34, 10, 9}};
        for (const auto& a : around) {
            Scripted* object = PlaceAt(a.id, kPlainType, a.x, a.y);
            object->SetObjectData(kFieldRoom, 3);
            Register(object);
        }
    }
    s32 Beside(u8 flags = 0) { return Step(kBeside, flags, 0, 1); }
    std::vector<s16> LoopBeside(u8 flags = 0)
    {
        std::vector<s16> seen;
        while (seen.size() < 8 && Beside(flags) == 1)
            seen.push_back(Target());
        seen.push_back(Target());
        return seen;
    }
    Scripted* centre = nullptr;
};

TEST_F(BesideTest, TheFourTilesAreTriedEastSouthWestNorthThenFalse)
{
    Target() = 0;
    EXPECT_EQ(Ids(LoopBeside()), Ids({31, 32, 33, 34, 34}));
    // From the west tile only the north one is left; from the north tile or the centre's own nothing.
    const struct {
        s16 current;
        s32 result;
        s16 after;
    } cases[] = {{33, 1, 34}, {34, 0, 34}, {30, 0, 30}, {99, 1, 31}};
    for (const auto& c : cases) {
        Target() = c.current;
        EXPECT_EQ(Beside(), c.result) << c.current;
        EXPECT_EQ(Target(), c.after) << c.current;
    }
}

TEST_F(BesideTest, TilesOfAnotherRoomOutsideTheGridOrWithoutAWholeObjectArePassedOver)
{
    module.GetObjectById(31)->SetObjectData(kFieldRoom, 4);
    module.SetTileObjectId(TileLocation(10, 11, 1), 0);           // nothing recorded south
    *module.GetObjectById(33)->GetPosition() = {0, 0};                    // west: off the lot
    Target() = 0;
    EXPECT_EQ(Ids(LoopBeside()), Ids({33, 34, 34}));
    Target() = 0;
    EXPECT_EQ(Ids(LoopBeside(kWhole)), Ids({34, 34}));

    // A centre on the grid's last column: the tile east of it lies outside the grid, whatever is recorded.
    Put(centre, rooms.GetWidth() - 1, 10);
    Scripted* east = PlaceAt(35, kPlainType, rooms.GetWidth(), 10);
    east->SetObjectData(kFieldRoom, 3);
    Register(east);
    Target() = 0;
    EXPECT_EQ(Beside(), 0);
}

TEST_F(BesideTest, TheCentreMustBeAnExistingObjectInALocal)
{
    EXPECT_EQ(Step(kBeside, 0, 0, 4), Error(8)) << "four locals";
    me->GetTopFrame()->GetLocals()[1] = 77;
    EXPECT_EQ(Beside(), Error(10));
}

// ---- Neighbours, careers and the neighbourhood's id list ----------------------------------------------------

TEST_F(ObjectSearchTest, NeighboursComeInIdOrderSkippingEmptySlotsAndTheEndClearsTheTarget)
{
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    for (u32 type : {kPersonType, kPlainType, kPlainType, kPersonType})
        ASSERT_NE(neighborhood.AddNeighborForType(TypeOf(type)), nullptr);
    neighborhood.SetNeighborSlot(3, nullptr);

    Target() = 0;
    EXPECT_EQ(Ids(Loop(kNeighbor)), Ids({1, 2, 4, 0}));
    Target() = 0;
    EXPECT_EQ(Ids(Loop(kNeighborOfType, 0, kPersonType)), Ids({1, 4, 0}));
    Target() = 1;
    EXPECT_EQ(Ids(Loop(kNeighborOfType, 0, kPlainType)), Ids({2, 0}));
    Target() = 0;
    EXPECT_EQ(Ids(Loop(kNeighborOfType, 0, kExcludedType)), Ids({0}));
    gNeighborhood = nullptr;
    Target() = 1;
    EXPECT_EQ(Step(kNeighbor), 0);
    EXPECT_EQ(Target(), 0);
}

TEST_F(ObjectSearchTest, CareersComeInTableOrderFromTheFirstForAnIdThatNamesNone)
{
    Target() = 0;
    EXPECT_EQ(Step(kCareer), 0) << "no career manager";
    careertest::LoadedCareers careers;
    ASSERT_TRUE(careers.Load({{12, {}}, {10, {}}, {11, {}}}));
    EXPECT_EQ(Ids(Loop(kCareer)), Ids({12, 10, 11, 11}));
    Target() = 99;
    EXPECT_EQ(Step(kCareer), 1);
    EXPECT_EQ(Target(), 12);
}

TEST_F(ObjectSearchTest, TheNeighbourhoodsIdListWraps)
{
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    Target() = 0;
    EXPECT_EQ(Step(kListEntry), 0) << "an empty list";
    neighborhood.OtherLots() = {5, 2, 9};
    const struct {
        s16 current, after;
        s32 result;
    } cases[] = {{0, 5, 1}, {5, 2, 1}, {2, 9, 1}, {9, 5, 1}, {7, 7, 0}};
    for (const auto& c : cases) {
        Target() = c.current;
        EXPECT_EQ(Step(kListEntry), c.result) << c.current;
        EXPECT_EQ(Target(), c.after) << c.current;
    }
}

// ---- The functional search ---------------------------------------------------------------------------------

TEST_F(ObjectSearchTest, EachFunctionLooksAtItsOwnEntryAndRatingField)
{
    // One object for each entry 14..29, all beside me, each with a tree for that entry only.
    std::vector<Scripted*> byEntry;
    for (s16 entry = 14; entry < 30; ++entry)
        byEntry.push_back(PlaceAt(s16(40 + entry), kEntryTypeBase + u32(entry), 20, 20));
    auto rateAll = [&](s32 field, s16 value) {
        for (Scripted* object : byEntry)
            object->SetObjectData(field, value);
    };
    for (const Function& f : kFunctions) {
        for (const Function& g : kFunctions)
            if (g.ratingField >= 0)
                rateAll(g.ratingField, 0);
        if (f.ratingField >= 0)
            rateAll(f.ratingField, 10);
        Target() = 0;
        EXPECT_EQ(Find(f.number), 1) << "function " << f.number;
        EXPECT_EQ(Target(), 40 + f.entry) << "function " << f.number;
        EXPECT_EQ(me->GetObjectData(kFieldRating), f.ratingField >= 0 ? 10 : 50) << "function " << f.number;
    }
    // Functions without a rating are not searched, whatever the objects offer.
    for (const Function& g : kFunctions)
        if (g.ratingField >= 0)
            rateAll(g.ratingField, 10);
    for (s16 function : {4, 5, 9, -1, 15, 300}) {
        Target() = 0;
        EXPECT_EQ(Find(function), 0) << function;
        EXPECT_EQ(Target(), 0) << function;
    }
}

TEST_F(ObjectSearchTest, TheBestScoreIsTheRatingLessThreePerTileAtLeastOneAndTheFirstWinsATie)
{
    const struct {
        const char* what;
        s16 ratingA;
        s32 distanceA;
        s16 ratingB;
        s32 distanceB;
        s16 winner;
    } cases[] = {
        {"the nearer of equal ratings (7 against 4)", 10, 1, 10, 2, 50},
        {"the nearer when it comes second", 10, 2, 10, 1, 51},
        {"a better rating further away (5 against 4)", 14, 3, 10, 2, 50},
        {"a better rating further away, second", 10, 2, 14, 3, 51},
        {"a score below 1 counts as 1: a tie", 2, 5, 1, 0, 50},
        {"equal scores: the first in the list", 10, 1, 10, 1, 50},
    };
    for (const auto& c : cases) {
        Scripted* a = PlaceAt(50, kRatedType, 20 + c.distanceA, 20);
        Scripted* b = PlaceAt(51, kRatedType, 20, 20 - c.distanceB);
        a->SetObjectData(31, c.ratingA);
        b->SetObjectData(31, c.ratingB);
        Target() = 0;
        EXPECT_EQ(Find(0), 1) << c.what;
        EXPECT_EQ(Target(), c.winner) << c.what;
        module.KillObject(50);
        module.KillObject(51);
    }
}

TEST_F(ObjectSearchTest, CountingDownFlaggedAndUnratedCandidatesArePassedOver)
{
    const struct {
        const char* what;
        s32 field;
        s16 value;
        s16 winner;
    } cases[] = {
        {"counting down", kFieldCountdown, 1, 51},
        {"a countdown below 0", kFieldCountdown, -1, 50},
        {"flag 0x200", kFieldFlags, 0x0200, 51},
        {"other flags", kFieldFlags, s16(0xFDFF), 50},
        {"rating 0", 31, 0, 51},
    };
    for (const auto& c : cases) {
        Scripted* near = PlaceAt(50, kRatedType, 21, 20);
        Scripted* far = PlaceAt(51, kRatedType, 22, 20);
        near->SetObjectData(31, 10);
        far->SetObjectData(31, 10);
        near->SetObjectData(c.field, c.value);
        Target() = 0;
        EXPECT_EQ(Find(0), 1) << c.what;
        EXPECT_EQ(Target(), c.winner) << c.what;
        module.KillObject(50);
        module.KillObject(51);
    }
    Target() = 5;
    EXPECT_EQ(Find(0), 0) << "no candidate";
    EXPECT_EQ(Target(), 5);
}

TEST_F(ObjectSearchTest, AnObjectUnderASpecialIdIsACandidateToo)
{
    PlaceAt(50, kRatedType, 24, 20)->SetObjectData(31, 10);
    Scripted* special = new Scripted(TypeOf(kRatedType), &module);
    special->InitAfterCreate();
    ASSERT_EQ(module.AddObject(special, ObjectModuleImpl::kSpecialRequest, 1), ObjectModuleImpl::kSpecialIdFirst);
    Put(special, 21, 20);
    special->SetObjectData(31, 10);
    Target() = 0;
    EXPECT_EQ(Find(0), 1);
    EXPECT_EQ(Target(), ObjectModuleImpl::kSpecialIdFirst);
}

TEST_F(ObjectSearchTest, AGuardRunsOnTheCandidateAndMayRefuseOrRerateIt)
{
    const struct {
        const char* what;
        s16 guardRating, refusal;
        s16 winner;
    } cases[] = {
        {"the guard's rating wins over distance", 30, 0, 50},
        {"a guard that answers false", 30, 1, 51},
        {"a guard that leaves the rating at 0", 0, 0, 51},
    };
    for (const auto& c : cases) {
        // The guarded candidate rates 1 three tiles off (score 1); the plain one 10 one tile off (7).
        Scripted* guarded = PlaceAt(50, kGuardedType, 23, 20);
        Scripted* plain = PlaceAt(51, kRatedType, 21, 20);
        guarded->SetObjectData(31, 1);
        guarded->SetObjectData(kGuardRating, c.guardRating);
        guarded->SetObjectData(kGuardRefusal, c.refusal);
        plain->SetObjectData(31, 10);
        Target() = 0;
        EXPECT_EQ(Find(0), 1) << c.what;
        EXPECT_EQ(Target(), c.winner) << c.what;
        EXPECT_EQ(me->GetFrameCount(), 1) << c.what << ": the guard's frames are gone";
        module.KillObject(50);
        module.KillObject(51);
    }
}

TEST_F(ObjectSearchTest, AGuardThatFailsEndsTheSearch)
{
    // A guard that yields: error 1103, its frames left above mine.
    PlaceAt(50, kYieldingType, 21, 20)->SetObjectData(31, 10);
    PlaceAt(51, kRatedType, 22, 20)->SetObjectData(31, 10);
    Target() = 0;
    EXPECT_EQ(Find(0), Error(1103));
    ASSERT_GE(me->GetFrameCount(), 2);
    EXPECT_EQ(me->GetFrameAt(0)->GetStackObject(), 0) << "no object chosen";
    module.KillObject(50);

    // A guard that stops on an error: I am restarted and my frame is gone; the search does not go on to the next
    // candidate nor write into the frames of the restart.
    me->ClearErrorCode();
    while (me->GetFrameCount() > 0)
        me->GetStack().Pop();
    PushFrame(me, 0, {7}, 4, source);
    PlaceAt(52, kErringType, 21, 20)->SetObjectData(31, 10);
    TreeErrorFlag = 0;
    const s16 operands[4] = {0, 0, 0, 0};
    EXPECT_EQ(me->ExecutePrimitive(me->GetTopFrame(), kFindFunctionalObject, operands), -1);
    EXPECT_EQ(TreeErrorFlag, 1u);
    for (s16 i = 0; i < me->GetFrameCount(); ++i) {
        EXPECT_NE(me->GetFrameAt(i)->GetTreeId(), kLoopTree) << "my frame is gone";
        EXPECT_NE(me->GetFrameAt(i)->GetStackObject(), 51);
    }
}

TEST_F(ObjectSearchTest, AGuardLeavesAnEarlierTreeErrorFlagRaised)
{
    PlaceAt(50, kGuardedType, 21, 20)->SetObjectData(31, 10);
    module.GetObjectById(50)->SetObjectData(kGuardRating, 10);
    TreeErrorFlag = 1;
    const s16 operands[4] = {0, 0, 0, 0};
    EXPECT_EQ(me->ExecutePrimitive(me->GetTopFrame(), kFindFunctionalObject, operands), 1);
    EXPECT_EQ(TreeErrorFlag, 1u);
    EXPECT_EQ(Target(), 50);
}

TEST_F(ObjectSearchTest, ACandidateItsGuardKillsIsPassedOverAndTheWalkGoesOn)
{
    PlaceAt(50, kHookedType, 21, 20)->SetObjectData(31, 10);
    PlaceAt(51, kRatedType, 25, 20)->SetObjectData(31, 10);
    s32 kills = 0;
    me->hook = [&](StackFrame* frame) {
        ++kills;
        module.KillObject(frame->GetStackObject());
    };
    Target() = 0;
    EXPECT_EQ(Find(0), 1);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(module.GetObjectById(50), nullptr);
    EXPECT_EQ(Target(), 51);
}

TEST_F(ObjectSearchTest, TheFrameIsFoundAgainWhenAGuardMovedTheStack)
{
    // A frame of 460 bytes on top of a 20-byte one nearly fills the first 512 bytes of the stack: the guard's
    // run has to move the stack to a larger arena.
    me->GetStack().Pop();
    PushFrame(me, 0, {}, 0, source);
    PushFrame(me, 0, {7}, 219, source);
    StackFrame* before = me->GetTopFrame();
    Scripted* guarded = PlaceAt(50, kGuardedType, 21, 20);
    guarded->SetObjectData(31, 1);
    guarded->SetObjectData(kGuardRating, 20);
    Target() = 0;
    EXPECT_EQ(Find(0), 1);
    ASSERT_EQ(me->GetFrameCount(), 2);
    EXPECT_NE(me->GetTopFrame(), before) << "the stack moved";
    EXPECT_EQ(Target(), 50);
}

} // namespace objectsearch_test
