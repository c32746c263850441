// The location search (opcode 16) through the generic object's dispatcher, on a lot with real placement: where
// each method starts, which tiles it tries and in what order, how it turns the target, the random draws, the
// removal with its action-menu closing, and the errors of the common start and of the methods.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "../../support/simulation_draws.h"
#include "../objects/placement_fixture.h"
#include "foundation/random.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/primitives/locationsearch.h"
#include "../../support/registry_selection_double.h"

namespace locationsearch_test {

using namespace placementtest;

constexpr s16 kFindGoodLocation = 16;
constexpr s32 kFieldSlotKinds = 4;
constexpr s32 kFieldRotationStep = 23;
constexpr s32 kWordFrameCapacity = 2;
constexpr s32 kWordTileOffset = 11;

constexpr u8 kReference = 0x01;
constexpr u8 kOccupiedTiles = 0x02;
constexpr u8 kUsableOnly = 0x04;

constexpr s32 Error(s32 code) { return -1000 - code; }

using drawtest::Draw;

// A target that writes down every point its placement test is asked about.
class Target : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    bool CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override
    {
        asked.push_back(point);
        return RecordingObject::CanPlaceAt(point, level, container, slot);
    }
    WorldObject* GetGroupLeadOrSelf() override { return leaderless ? nullptr : RecordingObject::GetGroupLeadOrSelf(); }
    std::vector<FinePoint> asked;
    bool leaderless = false;   // a group whose lead is gone
};

std::pair<s32, s32> TileOf(const FinePoint& point) { return {point.second >> 4, point.first >> 4}; }
std::pair<s32, s32> Coordinates(const FinePoint& point) { return {point.first, point.second}; }

std::vector<s32> sClosedMenus;

class LocationSearchTest : public PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        TreeErrorFlag = 0;
        sClosedMenus.clear();
        LocationSearch::SetCloseActionMenuHook([](s32 player) { sClosedMenus.push_back(player); });
        me = Make(1, {{kWordFrameCapacity, 4}});
        me->SetFinePosition(Centre(20, 20).second, Centre(20, 20).first);
        target = Make<Target>(2, {{kWordFrameCapacity, 4}});
    }
    void TearDown() override
    {
        LocationSearch::SetCloseActionMenuHook(nullptr);
        for (s32 player : {0, 1})
            RegistrySelection::SetPlayerSelection(player, nullptr);
        RegistrySelectionDouble::Install();
        TreeErrorFlag = 0;
        PlacementTest::TearDown();
    }

    // My frame working on the stack object, with locals (local 0 first).
    void Frame(s16 stackObject, std::vector<s16> locals = {})
    {
        while (me->GetFrameCount() > 0)
            me->GetStack().Pop();
        StackFrame header;
        header.SetCounts(0, u8(locals.size()));
        header.SetStackObject(stackObject);
        StackFrame* frame = me->GetStack().Push(header, nullptr, 0);
        ASSERT_NE(frame, nullptr);
        for (size_t i = 0; i < locals.size(); ++i)
            frame->GetLocals()[i] = locals[i];
    }
    // Runs the primitive on my top frame: its result, or -1000 - code after an error, which must have set the
    // global tree-error flag and been reported.
    s32 Run(u8 method, u8 flags = 0, u8 local = 0)
    {
        const s16 operands[4] = {s16((method << 8) | local), s16(flags << 8), 0, 0};
        return RunPrimitiveOn(me, kFindGoodLocation, operands);
    }
    // A reference object standing (unregistered) at the centre of a tile, facing a direction.
    RecordingObject* Reference(s16 id, s32 x, s32 y, s16 direction, s32 level = 1, const std::map<s32, s16>& words = {})
    {
        RecordingObject* object = Make(id, words);
        object->SetFinePosition(Centre(x, y).second, Centre(x, y).first);
        object->SetLevel(level);
        object->SetObjectData(ObjectData::kFieldDirection, direction);
        return object;
    }
    // Registers a blocking object at a tile.
    void Block(s16 id, s32 x, s32 y) { Make(id)->PlaceAt(Centre(x, y), 1, nullptr, -1); }
    std::pair<s32, s32> TargetTile() { return TileOf(*target->GetPosition()); }
    bool TargetParked() { return target->GetPosition()->first == kParkedFineCoordinate && target->GetPosition()->second == kParkedFineCoordinate; }

    RecordingObject* me = nullptr;
    Target*          target = nullptr;
};

// ---- The common start and its errors ---------------------------------------------------------------------

TEST_F(LocationSearchTest, WithoutAReferenceTheSearchStartsAtTileOneOneOnLevelOneInItsRoomFirst)
{
    // Tile (1, 1) is taken. Its room (5) has one more tile, (3, 3), two rings out; tile (1, 2), next in the
    // spiral, belongs to no room.
    Block(10, 1, 1);
    rooms.SetRoomId(Tile(1, 1), 5);
    rooms.SetRoomId(Tile(3, 3), 5);
    target->SetLevel(2);
    Frame(2);
    EXPECT_EQ(Run(0), 1);
    EXPECT_EQ(TargetTile(), std::make_pair(3, 3));
    EXPECT_EQ(target->GetLevel(), 1);
    EXPECT_EQ(target->GetPosition()->first, Centre(3, 3).first);

    // With the room full the second pass takes the nearest tile of any room.
    Block(11, 3, 3);
    target->RemoveFromWorld();
    target->asked.clear();
    EXPECT_EQ(Run(0), 1);
    EXPECT_EQ(TargetTile(), std::make_pair(1, 2));
    EXPECT_EQ(Registered(1, 2), 2);
    // Methods 7 and above are the same search.
    target->RemoveFromWorld();
    EXPECT_EQ(Run(7), 1);
    EXPECT_EQ(TargetTile(), std::make_pair(1, 2));
    target->RemoveFromWorld();
    EXPECT_EQ(Run(255), 1);
    EXPECT_EQ(TargetTile(), std::make_pair(1, 2));
}

TEST_F(LocationSearchTest, AReferenceGivesTheStartPointAndLevelAndTheFlagsChooseTheTiles)
{
    Reference(5, 10, 10, 0);
    Block(10, 10, 10);   // the reference's own tile is taken
    Frame(2, {0, 5});

    // Occupied tiles are passed over: the spiral's next tile is (9, 10).
    EXPECT_EQ(Run(0, kReference, 1), 1);
    EXPECT_EQ(TargetTile(), std::make_pair(9, 10));

    // With flag 0x02 the taken tile is asked about first (and refused by its placement test).
    target->RemoveFromWorld();
    target->asked.clear();
    EXPECT_EQ(Run(0, kReference | kOccupiedTiles, 1), 1);
    ASSERT_GE(target->asked.size(), 2u);
    EXPECT_EQ(TileOf(target->asked[0]), std::make_pair(10, 10));
    EXPECT_EQ(TargetTile(), std::make_pair(9, 10));

    // Flag 0x04 passes over tiles that are not usable.
    target->RemoveFromWorld();
    rooms.SetTileFlags(Tile(9, 10), 0x20);
    EXPECT_EQ(Run(0, kReference | kUsableOnly, 1), 1);
    EXPECT_EQ(TargetTile(), std::make_pair(9, 11));
}

TEST_F(LocationSearchTest, TheCommonStartAndTheMethodsThatNeedAReferenceReportTheirErrors)
{
    Reference(5, 10, 10, 0);
    const struct {
        const char* name;
        s16         stackObject;
        u8          method, flags, local;
        s32         expected;
    } cases[] = {
        {"no target", 99, 0, 0, 0, Error(21)},
        {"no target before a bad local", 99, 0, kReference, 7, Error(21)},
        {"local index at the count", 2, 0, kReference, 2, Error(52)},
        {"local index before the remove", 2, 1, kReference, 200, Error(52)},
        {"local names no object", 2, 0, kReference, 0, Error(23)},
        {"local names no object, remove", 2, 1, kReference, 0, Error(23)},
        {"method 3 without a reference", 2, 3, 0, 0, Error(62)},
        {"method 4 without a reference", 2, 4, 0, 0, Error(62)},
        {"method 5 without a reference", 2, 5, 0, 0, Error(62)},
    };
    for (const auto& c : cases) {
        Frame(c.stackObject, {77, 5});
        EXPECT_EQ(Run(c.method, c.flags, c.local), c.expected) << c.name;
        EXPECT_TRUE(TargetParked()) << c.name;
        EXPECT_TRUE(target->asked.empty()) << c.name;
    }
}

// ---- Method 1: remove ------------------------------------------------------------------------------------

TEST_F(LocationSearchTest, RemovingAPersonClosesTheActionMenuOfTheFirstPlayerWhoSelectedIt)
{
    RecordingPerson* person = Make<RecordingPerson>(3, {}, 2);
    RecordingObject* other = Make(4);
    const struct {
        const char*      name;
        WorldObjectImpl* first;
        WorldObjectImpl* second;
        s16              removed;
        std::vector<s32> closed;
    } cases[] = {
        {"player 1's person", person, other, 3, {0}},
        {"player 2's person", other, person, 3, {1}},
        {"both players' person", person, person, 3, {0}},
        {"nobody's person", other, nullptr, 3, {}},
        {"a selected object that is no person", other, nullptr, 4, {}},
    };
    for (const auto& c : cases) {
        sClosedMenus.clear();
        WorldObjectImpl* removed = me->FindObjectById(c.removed);
        removed->PlaceAt(Centre(6, 6), 1, nullptr, -1);
        ASSERT_EQ(Registered(6, 6), c.removed) << c.name;
        RegistrySelection::SetPlayerSelection(0, c.first);
        RegistrySelection::SetPlayerSelection(1, c.second);
        Frame(c.removed);
        EXPECT_EQ(Run(1), 1) << c.name;
        EXPECT_EQ(sClosedMenus, c.closed) << c.name;
        EXPECT_EQ(Registered(6, 6), 0) << c.name;
        EXPECT_EQ(removed->GetPosition()->first, kParkedFineCoordinate) << c.name;
    }
}

TEST_F(LocationSearchTest, RemovingAConnectablePartTakesOnlyThatPartAnyOtherPartTakesItsGroup)
{
    // Two-part objects: the lead at (0, 0) of its object, the second part at (1, 0).
    ObjectType* leadType = TypeWith({{10, 1}});
    ObjectType* secondType = TypeWith({{10, 1}, {kWordTileOffset, 0x0100}});
    s16 id = 20;
    s32 y = 8;
    for (bool connectable : {true, false}) {
        auto* lead = new RecordingPart(leadType, nullptr, &module);
        auto* second = new RecordingPart(secondType, lead, &module);
        for (RecordingPart* part : {lead, second}) {
            ASSERT_EQ(module.AddObject(part, id, 1), id);
            ++id;
            part->InitAfterCreate();
            part->SetObjectData(kFieldSlotKinds, 1);
            part->SetObjectData(42, 0x3);
            part->typeAttributeBits = connectable ? 1u << 8 : 0u;
        }
        lead->UpdatePartOffsets();
        lead->PlaceAt(Centre(8, y), 1, nullptr, -1);
        ASSERT_EQ(Registered(8, y), lead->GetObjectId());
        ASSERT_EQ(Registered(9, y), second->GetObjectId());
        Frame(second->GetObjectId());
        EXPECT_EQ(Run(1), 1);
        EXPECT_EQ(Registered(9, y), 0) << connectable;
        EXPECT_EQ(Registered(8, y), connectable ? lead->GetObjectId() : 0) << connectable;
        EXPECT_EQ(second->GetLeadPart(), connectable ? second : lead) << connectable;
        y += 2;
    }
}

// ---- Method 2: face the anchor ---------------------------------------------------------------------------

TEST_F(LocationSearchTest, FacingTheAnchorTurnsInWholeStepsToFiveEighthsPastItsFacing)
{
    const struct {
        const char* name;
        bool        reference;        // else I am the anchor
        s16         anchorFacing;
        s16         targetFacing;
        s16         step;
        s32         expected;
        s16         finalFacing;
    } cases[] = {
        {"my facing 3: 0", false, 3, 6, 2, 1, 0},
        {"reference facing 1: 6", true, 1, 0, 2, 1, 6},
        {"already facing", true, 7, 4, 2, 1, 4},
        {"an odd difference with step 2", true, 0, 0, 2, Error(83), 4},
        {"an even difference with step 1", true, 3, 6, 1, Error(83), 7},
        {"no rotation step", true, 3, 6, 0, Error(83), 6},
    };
    RecordingObject* anchor = Reference(5, 12, 7, 0, 2);
    for (const auto& c : cases) {
        target->RemoveFromWorld();
        target->SetObjectData(ObjectData::kFieldDirection, c.targetFacing);
        target->SetObjectData(kFieldRotationStep, c.step);
        me->SetObjectData(ObjectData::kFieldDirection, c.reference ? 0 : c.anchorFacing);
        anchor->SetObjectData(ObjectData::kFieldDirection, c.reference ? c.anchorFacing : 0);
        if (c.reference) {
            Frame(2, {5});
            EXPECT_EQ(Run(2, kReference, 0), c.expected) << c.name;
            if (c.expected == 1) {
                EXPECT_EQ(Coordinates(*target->GetPosition()), Coordinates(*anchor->GetPosition())) << c.name;
                EXPECT_EQ(target->GetLevel(), 2) << c.name;
            }
        } else {
            Frame(2);
            EXPECT_EQ(Run(2), c.expected) << c.name;
            if (c.expected == 1) {
                EXPECT_EQ(Coordinates(*target->GetPosition()), Coordinates(Centre(20, 20))) << c.name;
                EXPECT_EQ(target->GetLevel(), 1) << c.name;
            }
        }
        EXPECT_EQ(target->GetObjectData(ObjectData::kFieldDirection), c.finalFacing) << c.name;
        if (c.expected != 1) {
            EXPECT_TRUE(TargetParked()) << c.name;
        }
    }
}

TEST_F(LocationSearchTest, AFacingPlacementThatFailsItsTestKeepsTheTurn)
{
    target->SetObjectData(ObjectData::kFieldDirection, 6);
    target->SetObjectData(kFieldRotationStep, 2);
    target->SetObjectData(kFieldSlotKinds, 0);   // refused everywhere
    me->SetObjectData(ObjectData::kFieldDirection, 3);
    Frame(2);
    EXPECT_EQ(Run(2), 0);
    EXPECT_TRUE(TargetParked());
    EXPECT_EQ(target->GetObjectData(ObjectData::kFieldDirection), 0);
}

// ---- Methods 3 and 4: along or across the reference's facing ---------------------------------------------

TEST_F(LocationSearchTest, AlongAndAcrossTheReferenceFacingTryTheLineThroughTheStartInTheStartRoom)
{
    const struct {
        const char*         name;
        u8                  method;
        s16                 facing;
        bool                blocked;          // the start tile (10, 10) is taken
        bool                rooms;            // (10, 11) is in another room than (10, 10) and (10, 9)
        s32                 expected;
        std::pair<s32, s32> tile;
    } cases[] = {
        {"along facing 0", 3, 0, true, false, 1, {10, 11}},
        {"along facing 4", 3, 4, true, false, 1, {10, 11}},
        {"along facing 2", 3, 2, true, false, 1, {11, 10}},
        {"across facing 0", 4, 0, true, false, 1, {11, 10}},
        {"across facing 2", 4, 2, true, false, 1, {10, 11}},
        {"across facing 6 wraps to 0", 4, 6, true, false, 1, {10, 11}},
        {"along, start room only", 3, 0, true, true, 1, {10, 9}},
        {"odd facing, start taken", 3, 3, true, false, 0, {-1, -1}},
        {"odd facing, start free", 3, 1, false, false, 1, {10, 10}},
        {"odd facing across", 4, 5, false, false, 1, {10, 10}},
    };
    RecordingObject* reference = Reference(5, 10, 10, 0);
    RecordingObject* blocker = Make(10);
    for (const auto& c : cases) {
        rooms.SetRoomId(Tile(10, 10), c.rooms ? 5 : 0);
        rooms.SetRoomId(Tile(10, 9), c.rooms ? 5 : 0);
        rooms.SetRoomId(Tile(10, 11), c.rooms ? 6 : 0);
        target->RemoveFromWorld();
        target->asked.clear();
        reference->SetObjectData(ObjectData::kFieldDirection, c.facing);
        if (c.blocked)
            blocker->PlaceAt(Centre(10, 10), 1, nullptr, -1);
        else
            blocker->RemoveFromWorld();
        Frame(2, {5});
        EXPECT_EQ(Run(c.method, kReference, 0), c.expected) << c.name;
        if (c.expected == 1) {
            EXPECT_EQ(TargetTile(), c.tile) << c.name;
            // Tiles passed over are never asked: the search asks about the tile it finds, the placement again.
            ASSERT_EQ(target->asked.size(), 2u) << c.name;
            EXPECT_EQ(TileOf(target->asked[0]), c.tile) << c.name;
            EXPECT_EQ(TileOf(target->asked[1]), c.tile) << c.name;
        } else {
            EXPECT_TRUE(TargetParked()) << c.name;
            EXPECT_TRUE(target->asked.empty()) << c.name;
        }
    }
}

// ---- Method 5: aligned with the reference's group --------------------------------------------------------

TEST_F(LocationSearchTest, AligningTurnsLikeTheReferenceAndShiftsByTheTurnedLayoutDifference)
{
    // The reference's type lies at (1, 0) in its object, the target's at (3, 1): ex = 2, ey = 1.
    const s16 referenceOffset = s16(0x0100), targetOffset = s16(0x0301);
    const struct {
        s16                 referenceFacing;
        s16                 targetFacing;
        s16                 finalFacing;
        std::pair<s32, s32> shift;   // tiles (x, y) from the reference
    } cases[] = {
        {2, 2, 2, {2, 1}},     // k 0: no turn, the plain difference
        {2, 0, 2, {-1, 2}},    // k 2
        {4, 0, 4, {-2, -1}},   // k 4
        {6, 0, 6, {1, -2}},    // k 6
        {3, 0, 2, {0, 0}},     // k 3: (3 - 1) / 2 steps, no shift
        {1, 0, 0, {0, 0}},     // k 1: no whole step, no shift
        {10, 0, 2, {-1, 2}},   // the reference's facing is taken mod 8
        {0, 6, 0, {-1, 2}},    // k 2 across the wrap
    };
    Target* aligned = Make<Target>(3, {{kWordTileOffset, targetOffset}});
    aligned->SetObjectData(kFieldRotationStep, 2);
    RecordingObject* reference = Reference(5, 10, 10, 0, 1, {{kWordTileOffset, referenceOffset}});
    for (const auto& c : cases) {
        aligned->RemoveFromWorld();
        aligned->SetObjectData(ObjectData::kFieldDirection, c.targetFacing);
        reference->SetObjectData(ObjectData::kFieldDirection, c.referenceFacing);
        Frame(3, {5});
        const std::string name = std::to_string(c.referenceFacing) + " " + std::to_string(c.targetFacing);
        EXPECT_EQ(Run(5, kReference, 0), 1) << name;
        EXPECT_EQ(aligned->GetObjectData(ObjectData::kFieldDirection), c.finalFacing) << name;
        EXPECT_EQ(Coordinates(*aligned->GetPosition()), Coordinates(Centre(10 + c.shift.first, 10 + c.shift.second)))
            << name;
        EXPECT_EQ(aligned->GetLevel(), 1) << name;
    }
}

TEST_F(LocationSearchTest, AnAlignmentThatFailsItsTestKeepsTheTurn)
{
    target->SetObjectData(ObjectData::kFieldDirection, 0);
    target->SetObjectData(kFieldRotationStep, 2);
    target->SetObjectData(kFieldSlotKinds, 0);
    Reference(5, 10, 10, 4);
    Frame(2, {5});
    EXPECT_EQ(Run(5, kReference, 0), 0);
    EXPECT_TRUE(TargetParked());
    EXPECT_EQ(target->GetObjectData(ObjectData::kFieldDirection), 4);
}

TEST_F(LocationSearchTest, AnAlignmentWithoutAGroupLeadIsAnErrorAfterTheTurn)
{
    target->SetObjectData(kFieldRotationStep, 2);
    Target* reference = Make<Target>(5);
    reference->SetFinePosition(Centre(10, 10).second, Centre(10, 10).first);
    reference->SetObjectData(ObjectData::kFieldDirection, 4);
    const struct {
        const char* name;
        bool        referenceLeaderless;
        bool        targetLeaderless;
        s32         expected;
    } cases[] = {
        {"the reference's lead is gone", true, true, Error(62)},
        {"the target's lead is gone", false, true, Error(21)},
    };
    for (const auto& c : cases) {
        target->SetObjectData(ObjectData::kFieldDirection, 0);
        reference->leaderless = c.referenceLeaderless;
        target->leaderless = c.targetLeaderless;
        Frame(2, {5});
        EXPECT_EQ(Run(5, kReference, 0), c.expected) << c.name;
        EXPECT_EQ(target->GetObjectData(ObjectData::kFieldDirection), 4) << c.name;
        EXPECT_TRUE(TargetParked()) << c.name;
    }
}

// ---- Method 6: random tile -------------------------------------------------------------------------------

TEST_F(LocationSearchTest, ARandomTileIsDrawnXFirstAndTakenAtItsCorner)
{
    ASSERT_EQ(rooms.Resize(37, 23, 0), 1);
    for (u32 seed : {1u, 0x1234u, 0xCAFEF00Du}) {
        target->RemoveFromWorld();
        target->asked.clear();
        // The expected tile: the first draw pair that lies on the lot (a tile off the lot is refused).
        u32 expect = seed;
        s32 x = 0, y = 0, pairs = 0;
        do {
            x = s32(Draw(expect) % 37u);
            y = s32(Draw(expect) % 23u);
            ++pairs;
        } while (x < 1 || x > 35 || y < 1 || y > 21);
        ASSERT_LE(pairs, 10);
        Random::SetSeed(seed);
        Frame(2);
        EXPECT_EQ(Run(6), 1) << seed;
        EXPECT_EQ(target->GetPosition()->second, x * 16) << seed;
        EXPECT_EQ(target->GetPosition()->first, y * 16) << seed;
        EXPECT_EQ(target->asked.size(), size_t(pairs)) << seed;
        EXPECT_EQ(Random::GetSeed(), expect) << seed;
    }
}

TEST_F(LocationSearchTest, TenRandomTilesPassedOverOrRefusedGiveFalse)
{
    // Seed 99's ten draws all fall inside the ring of a 9 by 14 lot.
    ASSERT_EQ(rooms.Resize(9, 14, 0), 1);
    const struct {
        const char* name;
        u8          flags;
        bool        unusable;     // every tile has flag 0x20
        bool        occupied;     // every tile has an object registered
        bool        refused;      // the target's placement test fails everywhere
        s32         expected;
        bool        asks;         // its placement test is asked at all
    } cases[] = {
        {"all refused", kOccupiedTiles, false, false, true, 0, true},
        {"all unusable, usable only", kUsableOnly | kOccupiedTiles, true, false, false, 0, false},
        {"all unusable, any tile", kOccupiedTiles, true, false, false, 1, true},
        {"all occupied", 0, false, true, false, 0, false},
    };
    for (const auto& c : cases) {
        for (s32 x = 0; x < 9; ++x)
            for (s32 y = 0; y < 14; ++y)
                rooms.SetTileFlags(Tile(x, y), c.unusable ? 0x20 : 0);
        target->RemoveFromWorld();
        for (s32 x = 0; x < 9; ++x)
            for (s32 y = 0; y < 14; ++y)
                module.SetTileObjectId(Tile(x, y), c.occupied ? 30 : 0);
        target->SetObjectData(kFieldSlotKinds, c.refused ? 0 : 1);
        target->asked.clear();
        Random::SetSeed(99);
        Frame(2);
        EXPECT_EQ(Run(6, c.flags), c.expected) << c.name;
        if (c.expected == 0) {
            u32 expect = 99;
            for (s32 i = 0; i < 20; ++i)
                Draw(expect);
            EXPECT_EQ(Random::GetSeed(), expect) << c.name << ": ten tries, two draws each";
            EXPECT_EQ(target->asked.size(), c.asks ? 10u : 0u) << c.name;
            EXPECT_EQ(target->GetPosition()->first, kParkedFineCoordinate) << c.name;
        } else {
            EXPECT_FALSE(target->asked.empty()) << c.name;
        }
    }
}

TEST_F(LocationSearchTest, ALotWithoutTilesDrawsNothingAndGivesFalse)
{
    for (const auto& size : {std::make_pair(0, 9), std::make_pair(9, 0), std::make_pair(0, 0)}) {
        RoomManager none(size.first, size.second);   // a size it refuses: no tiles at all
        ASSERT_EQ(none.GetWidth() * none.GetHeight(), 0);
        gRoomManager = &none;
        target->RemoveFromWorld();
        target->asked.clear();
        Random::SetSeed(5);
        Frame(2);
        EXPECT_EQ(Run(6, kOccupiedTiles), 0) << size.first << "x" << size.second;
        EXPECT_EQ(Random::GetSeed(), 5u) << "nothing is drawn";
        EXPECT_TRUE(target->asked.empty());
        EXPECT_EQ(target->GetPosition()->first, kParkedFineCoordinate);
        gRoomManager = &rooms;
    }
}

TEST_F(LocationSearchTest, ARandomTileTakesTheReferenceLevel)
{
    // Only tile (1, 1) of the smallest lot is usable.
    ASSERT_EQ(rooms.Resize(8, 8, 0), 1);
    for (s32 x = 0; x < 8; ++x)
        for (s32 y = 0; y < 8; ++y)
            rooms.SetTileFlags(Tile(x, y), x == 1 && y == 1 ? 0 : 0x20);
    Reference(5, 1, 1, 0, 2);
    Random::SetSeed(7);
    Frame(2, {5});
    s32 result = 0;
    for (s32 i = 0; i < 20 && result != 1; ++i)
        result = Run(6, kReference | kOccupiedTiles | kUsableOnly, 0);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(TargetTile(), std::make_pair(1, 1));
    EXPECT_EQ(target->GetLevel(), 2);
}

} // namespace locationsearch_test
