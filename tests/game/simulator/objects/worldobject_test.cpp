// The simulation-object interface of the generic object: distances, waiting, arranging two objects, flags,
// type queries and the event-tree table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../world/objectmodule_fixture.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objects/typeattributes.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "lot/arrayhooks.h"

namespace worldobject_test {

using objmtest::ObjectModuleTest;
using objmtest::TypeSpec;

constexpr s32 kLiteralZero = 126;   // the short operand code of the literal 0

// Builds on the object module fixture, whose module and type database the helpers below fill.
// Tests place objects by id with Make and then overwrite positions and data fields directly, so
// each case starts from known values.
class WorldObjectTest : public ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        InstallArrayAllocator();   // the room manager's tile arrays
    }
    void TearDown() override
    {
        // A test that needs tiles points gRoomManager at a RoomManager on its own stack. That
        // object is already gone when TearDown runs, so the pointer is cleared before the base
        // class takes the module down.
        gRoomManager = nullptr;
        ObjectModuleTest::TearDown();
    }

    // A generic object of a type of that category, under the id, at a fine point.
    RecordingObject* Make(s32 id, FinePoint at, s16 category = 4)
    {
        // The type id is derived from the category, so each category gets one type: 4 gives
        // 0x1004, and -1 wraps around to 0xFFF, which still collides with none of the others.
        const u32 typeId = 0x1000 + u32(category);
        // A second object of the same category shares the type that the first call added.
        if (!database.FindTypeById(typeId))
            AddType({.typeId = typeId, .kind = category});
        RecordingObject* object = PlaceGeneric(id, typeId);
        *object->GetPosition() = at;
        return object;
    }

    // UpdateWait and StartWait take operand codes, not plain ids. Object 2 is therefore passed as
    // 126 + 2 = 128; a bare 0 would be read as a data field instead of as a number.
    static s32 LiteralCode(s32 value) { return kLiteralZero + value; }
};

// ---- Distances ----------------------------------------------------------------------------------------

TEST_F(WorldObjectTest, DistancesUseTheTwoStepRootInSinglePrecision)
{
    // The expected values are exact single-precision results. For 3 by 4 tiles v is 9 + 16 = 25:
    // the start is 25 x 0.05 + 1 = 2.25, the first refinement (2.25 + 25 / 2.25) / 2 gives about
    // 6.68, the second about 5.211. From v = 0 the same steps would go 1, 0.5, 0.25, so the row
    // with one point pins down that coincident points give a true 0.
    struct Case {
        FinePoint a, b;
        f32 tiles;
        const char* what;
    };
    // The library root would give 1 and 5 exactly; two refinements from v x 0.05 + 1 stop short of them.
    const Case cases[] = {
        {{40, 40}, {40, 40}, 0.0f, "one point"},
        {{40, 40}, {56, 40}, 1.00000072f, "16 fine units on the first axis"},
        {{40, 40}, {40, 24}, 1.00000072f, "16 fine units back on the second axis"},
        {{16, 16}, {64, 80}, 5.21137953f, "three tiles by four"},
    };
    WorldObjectImpl* a = Make(1, {0, 0});
    WorldObjectImpl* b = Make(2, {0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *a->GetPosition() = c.a;
        *b->GetPosition() = c.b;
        // Exact equality is intended: a more precise root or a different order of refinement would
        // change the last digits. Both directions and the variant that takes a point must agree to
        // the bit.
        EXPECT_EQ(a->GetDistanceTo(b), c.tiles);
        EXPECT_EQ(b->GetDistanceTo(a), c.tiles);
        EXPECT_EQ(a->GetDistanceToPoint(c.b), c.tiles);
    }
}

// A person is measured from its own point, any other object from 8 fine units further on both
// axes, the middle of its 16-unit tile.
TEST_F(WorldObjectTest, FineDistanceMeasuresFromTheCentreOfAnyObjectThatIsNoPerson)
{
    // Kind 2 is what makes an object a person, so this type is added by hand under its own id
    // before anything is placed with it.
    AddType({.typeId = 0x2002, .kind = 2});
    RecordingObject* person = PlaceGeneric(1, 0x2002);
    WorldObjectImpl* chair = Make(2, {0, 0});
    WorldObjectImpl* lamp = Make(3, {0, 0});
    *person->GetPosition() = {40, 40};
    *chair->GetPosition() = {32, 32};   // its centre is the person's point
    *lamp->GetPosition() = {32, 32};
    // The chair's point is 32, its centre 32 + 8 = 40, which is exactly where the person stands.
    // Measured from the raw points the distance would not be zero.
    EXPECT_EQ(person->GetFineDistanceTo(chair), 0.0f);
    EXPECT_EQ(chair->GetFineDistanceTo(lamp), 0.0f);
    EXPECT_EQ(chair->GetFineDistanceTo(person), WorldObjectImpl::ApproximateRoot(0.0f));
    *lamp->GetPosition() = {48, 32};
    // The centres are now 40 and 56 on the first axis: 16 apart, 256 squared. The result stays in
    // fine units and is not divided down to tiles.
    EXPECT_EQ(chair->GetFineDistanceTo(lamp), WorldObjectImpl::ApproximateRoot(256.0f));
    // Guards the check before it: the approximate root of 256 is about 16.001, so an exact root in
    // GetFineDistanceTo would be noticed.
    EXPECT_NE(WorldObjectImpl::ApproximateRoot(256.0f), 16.0f);
}

TEST_F(WorldObjectTest, WeightedDistanceAddsCrossingPenaltiesFromFiveTilesOn)
{
    RoomManager rooms;
    gRoomManager = &rooms;
    // A stands at second coordinate 40 (tile 2) of row 2; B 8 tiles along. The distance is the approximate
    // root of 64, about 8.15, so the walk steps 2 x 128 / 8.15 fine units (about 31.4) and looks at tiles 4,
    // 6, 8 and 10 before it passes B.
    WorldObjectImpl* a = Make(1, {40, 40});
    WorldObjectImpl* b = Make(2, {40, 168});
    // Field 29 holds the same number, 3, that the loop below gives every tile of the row as its
    // room, so a walk that meets no other room is charged nothing.
    a->SetObjectData(29, 3);
    auto row = [](s32 x) { return TileLocation(x, 2, 1); };
    struct Case {
        u8  flagsOnTile6;
        u16 roomOfTile8;
        f32 penalty;
    };
    // Flag 0x10 on a visited tile costs 5 and a tile in another room costs 10; the two add up to
    // 15. Flag 0x20 costs nothing. Tile 10 is back in room 3, and this return does not add a
    // second 10.
    const Case cases[] = {{0, 3, 0.0f}, {0x10, 3, 5.0f}, {0, 7, 10.0f}, {0x10, 7, 15.0f}, {0x20, 3, 0.0f}};
    const f32 straight = a->GetDistanceTo(b);
    for (const Case& c : cases) {
        // Tile flags and rooms persist in the room manager, so the whole row is reset before each
        // case; otherwise tile 6 or 8 would keep the values of the previous one.
        for (s32 x = 0; x < rooms.GetWidth(); ++x) {
            rooms.SetTileFlags(row(x), 0);
            rooms.SetRoomId(row(x), 3);
        }
        // The special tiles have to be ones the walk really looks at. Its step is almost two tiles
        // long, so a flag on tile 5 or 7 would go unnoticed.
        rooms.SetTileFlags(row(6), c.flagsOnTile6);
        rooms.SetRoomId(row(8), c.roomOfTile8);
        EXPECT_EQ(a->GetWeightedDistanceTo(b), straight + c.penalty) << u32(c.flagsOnTile6) << " " << c.roomOfTile8;
    }
}

TEST_F(WorldObjectTest, WeightedDistanceBelowFiveTilesAddsNothing)
{
    RoomManager rooms;
    gRoomManager = &rooms;
    // Every tile is closed to people and in no room: any step of a walk would be penalised.
    for (s32 y = 0; y < rooms.GetHeight(); ++y)
        for (s32 x = 0; x < rooms.GetWidth(); ++x)
            rooms.SetTileFlags(TileLocation(x, y, 1), 0x10);
    WorldObjectImpl* a = Make(1, {40, 40});
    WorldObjectImpl* b = Make(2, {40, 104});   // 4 tiles: 4.17 by the approximate root
    // Checks the premise: the limit of five applies to the approximate distance, which runs
    // slightly above the true one, so the pair must be below it by that measure as well.
    ASSERT_LT(a->GetDistanceTo(b), 5.0f);
    EXPECT_EQ(a->GetWeightedDistanceTo(b), a->GetDistanceTo(b));
    *b->GetPosition() = {40, 136};             // 6 tiles: from here on the tiles count
    // Six tiles come out as about 6.21, over the limit. A single closed tile already adds 5, so a
    // margin of 4 is passed as soon as one step is charged, whatever the exact number of steps.
    EXPECT_GT(a->GetWeightedDistanceTo(b), a->GetDistanceTo(b) + 4.0f);
}

// ---- Waiting ------------------------------------------------------------------------------------------

TEST_F(WorldObjectTest, UpdateWaitFindsNothingToWaitForInItselfOrAMissingObject)
{
    WorldObjectImpl* a = Make(1, {40, 40});
    Make(2, {40, 72});
    // Id 1 is the waiting object itself, id 9 was not placed.
    for (s32 id : {1, 9}) {
        SCOPED_TRACE(id);
        // A real wait is started first so that the failing call has a target, a flag and a timer
        // to clear. The answers of UpdateWait are 2 while waiting, 1 when the wait is over and -1
        // when there is nothing to wait for.
        ASSERT_EQ(a->UpdateWait(LiteralCode(2)), 2) << "waiting for object 2 first";
        EXPECT_EQ(a->UpdateWait(LiteralCode(id)), -1);
        EXPECT_EQ(a->GetWaitTarget(), nullptr);
        EXPECT_EQ(a->GetWaitFlag(), 0u);
        EXPECT_EQ(a->GetWaitTimer(), 0.0f);
        EXPECT_FALSE(a->StartWait(LiteralCode(id)));
        EXPECT_EQ(a->GetWaitTarget(), nullptr);
    }
}

// The call that first names an object only sets the timer to 0; each later call adds 1/60. A full
// wait therefore takes 182 calls, one to start and 181 additions, because rounding leaves the sum
// just under 3 after 180.
TEST_F(WorldObjectTest, UpdateWaitEndsOnTheStepThatTakesTheTimerToThree)
{
    WorldObjectImpl* a = Make(1, {40, 40});
    WorldObjectImpl* b = Make(2, {40, 72});
    ASSERT_EQ(a->UpdateWait(LiteralCode(2)), 2) << "a new awaited object starts the timer at 0";
    EXPECT_EQ(a->GetWaitTarget(), static_cast<WorldObject*>(b));
    EXPECT_EQ(a->GetWaitFlag(), 1u);
    // 180 additions of 1/60 in single precision leave the timer at 2.9999979: still waiting.
    for (s32 step = 1; step <= 180; ++step)
        ASSERT_EQ(a->UpdateWait(LiteralCode(2)), 2) << "addition " << step;
    EXPECT_LT(a->GetWaitTimer(), 3.0f);
    EXPECT_EQ(a->UpdateWait(LiteralCode(2)), 1) << "the 181st addition reaches 3.0";
    // The end of the wait clears both flag and timer, so a later wait does not begin with time
    // already counted.
    EXPECT_EQ(a->GetWaitFlag(), 0u);
    EXPECT_EQ(a->GetWaitTimer(), 0.0f);
}

// The order of the calls matters. B ends its wait first but leaves both targets in place because
// A's flag is still set. At A's next call B's flag is already 0 while its target still names A; A
// then stops after one step instead of 181, and as neither waits any more both targets are
// dropped.
TEST_F(WorldObjectTest, TwoObjectsWaitingForEachOtherStopAtOnce)
{
    WorldObjectImpl* a = Make(1, {40, 40});
    WorldObjectImpl* b = Make(2, {40, 72});
    ASSERT_EQ(a->UpdateWait(LiteralCode(2)), 2);
    EXPECT_EQ(b->UpdateWait(LiteralCode(1)), 1) << "B sees that A waits for it";
    EXPECT_EQ(b->GetWaitFlag(), 0u);
    EXPECT_EQ(b->GetWaitTimer(), 0.0f);
    EXPECT_EQ(b->GetWaitTarget(), static_cast<WorldObject*>(a)) << "A still waits, so both keep their targets";
    EXPECT_EQ(a->GetWaitTarget(), static_cast<WorldObject*>(b));

    EXPECT_EQ(a->UpdateWait(LiteralCode(2)), 1) << "then A stops as well";
    EXPECT_EQ(a->GetWaitFlag(), 0u);
    EXPECT_EQ(a->GetWaitTarget(), nullptr) << "B no longer waits: both targets go";
    EXPECT_EQ(b->GetWaitTarget(), nullptr);
}

// StartWait and TickWait split what UpdateWait does in one call: the first sets the target and the
// timer, the second adds a step and answers true when the wait is over.
TEST_F(WorldObjectTest, StartWaitThenTickWaitCountsTheSameSteps)
{
    WorldObjectImpl* a = Make(1, {40, 40});
    WorldObjectImpl* b = Make(2, {40, 72});
    ASSERT_TRUE(a->StartWait(LiteralCode(2)));
    EXPECT_EQ(a->GetWaitTarget(), static_cast<WorldObject*>(b));
    ASSERT_FALSE(a->TickWait());
    // Field 11 now holds 2, so operand code 0 names the object already awaited, by another route
    // than the literal.
    a->SetObjectData(11, 2);
    EXPECT_TRUE(a->StartWait(0)) << "the same object again (code 0 reads my field 11): nothing restarts";
    // Counting goes on from tick 2, since one tick came before the repeated StartWait. Had that
    // call reset the timer, tick 181 would be only the 180th addition and would still answer
    // false.
    for (s32 step = 2; step <= 180; ++step)
        ASSERT_FALSE(a->TickWait()) << "tick " << step;
    EXPECT_TRUE(a->TickWait()) << "tick 181";
    EXPECT_EQ(a->GetWaitFlag(), 0u);

    // A finished wait can be started again for the same object. B then waits for A, and A's first
    // tick ends at once in spite of a timer near 0.
    ASSERT_TRUE(a->StartWait(LiteralCode(2)));
    ASSERT_TRUE(b->StartWait(LiteralCode(1)));
    EXPECT_TRUE(a->TickWait()) << "a mutual wait is over at the first tick";
}

TEST_F(WorldObjectTest, AnAwaitedObjectThatGoesIsForgotten)
{
    WorldObjectImpl* a = Make(1, {40, 40});
    Make(2, {40, 72});
    ASSERT_TRUE(a->StartWait(LiteralCode(2)));
    // Only A is looked at afterwards. Object 2 is gone after the kill, so a target left in A would
    // point at a deleted object.
    module.KillObject(2);
    EXPECT_EQ(a->GetWaitTarget(), nullptr);
    EXPECT_EQ(a->GetWaitFlag(), 0u);
}

// ---- Arranging two objects ----------------------------------------------------------------------------

TEST_F(WorldObjectTest, ArrangeObjectsTurnsAndPlacesAByMode)
{
    // Field 1 holds a direction from 0 to 7. Mode 1 takes B's direction plus 4, wrapped at 8: B at
    // 6 gives 10, so 2. Mode 5 copies B's direction and mode 4 keeps A's. An unknown mode changes
    // neither direction, position nor level.
    struct Case {
        s32 mode;
        s16 directionA, directionB;
        s16 wantDirection;
        bool placed;
    };
    const Case cases[] = {
        {1, 0, 0, 4, true},    // faces away from B
        {1, 2, 6, 2, true},
        {1, 3, 1, 5, true},
        {5, 0, 6, 6, true},    // faces as B does
        {5, 6, 2, 2, true},
        {5, 4, 4, 4, true},
        {4, 3, 0, 3, true},    // placed without turning
        {7, 3, 0, 3, false},   // no such mode
    };
    WorldObjectImpl* a = Make(1, {40, 40});
    WorldObjectImpl* b = Make(2, {40, 72});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " A " << c.directionA << " B " << c.directionB);
        *a->GetPosition() = {40, 40};
        // The previous case may have moved A to level 2, so position and level are put back;
        // otherwise the row that must not place A would see the old result.
        a->SetLevel(1);
        a->SetObjectData(1, c.directionA);
        a->SetObjectData(23, 2);
        b->SetObjectData(1, c.directionB);
        // The arguments are the mode, the id of A, the target point, the level and the id of B.
        a->ArrangeObjects(c.mode, 1, {200, 216}, 2, 2);
        EXPECT_EQ(a->GetObjectData(1), c.wantDirection);
        EXPECT_EQ(a->GetPosition()->first, c.placed ? 200 : 40);
        EXPECT_EQ(a->GetPosition()->second, c.placed ? 216 : 40);
        EXPECT_EQ(a->GetLevel(), c.placed ? 2 : 1);
    }
}

TEST_F(WorldObjectTest, ArrangeObjectsWithAMissingObjectDoesNothing)
{
    WorldObjectImpl* a = Make(1, {40, 40});
    // Modes 1 and 5 need B's direction, and B is missing here. A must not be moved before that is
    // found out, so its position has to be unchanged.
    for (s32 mode : {1, 5}) {
        a->ArrangeObjects(mode, 1, {200, 216}, 1, 9);
        EXPECT_EQ(a->GetPosition()->first, 40) << mode;
    }
    // Now A's id is the missing one, while the call is made through an existing object. That
    // object must not be moved in its place.
    a->ArrangeObjects(4, 9, {200, 216}, 1, 1);
    EXPECT_EQ(a->GetPosition()->first, 40);
}

// ---- Type queries -------------------------------------------------------------------------------------

TEST_F(WorldObjectTest, TheGenericObjectIsTaggedXobj)
{
    WorldObjectImpl* object = Make(1, {40, 40});
    // The tag packs four letters into 32 bits with the first one in the highest byte, so the value
    // does not depend on the byte order of the machine.
    const u32 tag = (u32('X') << 24) | (u32('O') << 16) | (u32('B') << 8) | u32('J');
    EXPECT_EQ(object->GetTypeTag(), tag);
    EXPECT_EQ(static_cast<WorldObject*>(object)->GetTypeTag(), tag);
}

TEST_F(WorldObjectTest, CategoryNamesAreTheTableOrUnknown)
{
    const struct {
        s16 category;
        const char* name;
    } cases[] = {{0, "unknown"}, {1, "food"}, {2, "person"}, {3, "container"}, {4, "furniture"}, {5, "structure"},
                 {6, "animal"}, {7, "simulation"}, {8, "portal"}, {9, "mouse"}, {10, "unknown"}, {15, "unknown"},
                 {-1, "unknown"}};
    s32 id = 1;
    for (const auto& c : cases) {
        WorldObjectImpl* object = Make(id++, {40, 40}, c.category);
        char name[32];
        // The buffer is filled with letters and holds no terminator. The comparison can only
        // succeed if GetCategoryName writes the terminating zero itself.
        std::memset(name, 'x', sizeof name);
        object->GetCategoryName(name);
        EXPECT_STREQ(name, c.name) << c.category;
        EXPECT_EQ(object->GetCategory(), c.category);
        EXPECT_EQ(object->IsPerson(), c.category == 2);
    }
}

TEST_F(WorldObjectTest, AnObjectIsOnTheLotFromFineCoordinate16OnBothAxes)
{
    // Both coordinates must be at least 16, so negative points and everything in tile row or
    // column 0 are off the lot: 15 fails on either axis, 16 passes.
    const struct {
        FinePoint at;
        bool onLot;
    } cases[] = {{{-16, -16}, false}, {{15, 40}, false}, {{40, 15}, false}, {{0, 0}, false},
                 {{16, 16}, true},    {{16, 900}, true}};
    WorldObjectImpl* object = Make(1, {0, 0});
    for (const auto& c : cases) {
        *object->GetPosition() = c.at;
        EXPECT_EQ(object->IsOnLot(), c.onLot) << c.at.first << "," << c.at.second;
    }
}

TEST_F(WorldObjectTest, TheTileOfAPositionShiftsBothCoordinates)
{
    WorldObjectImpl* object = Make(1, {-16, -16});
    TileLocation tile;
    object->GetTileLocation(&tile);
    EXPECT_EQ(tile.GetX(), -1);
    EXPECT_EQ(tile.GetY(), -1);
    *object->GetPosition() = {-1, 40};   // y -1 by an arithmetic shift, not 0 by a division
    object->SetLevel(2);
    object->GetTileLocation(&tile);
    // The second coordinate gives x and the first gives y: 40 >> 4 is 2 and -1 >> 4 is -1. The
    // earlier point, equal on both axes, could not tell the two apart.
    EXPECT_EQ(tile.GetX(), 2);
    EXPECT_EQ(tile.GetY(), -1);
    EXPECT_EQ(tile.GetLevel(), 2);
}

TEST_F(WorldObjectTest, TypesWithoutAnEventTableHaveTheDefaultMainAndAfterLoadTrees)
{
    WorldObjectImpl* object = Make(1, {40, 40});
    // Without a table of its own a type answers 271 for entry 1 and 391 for entry 2. All the
    // others listed give 0, including -1 and 30, so callers need no range check for these.
    const struct {
        s32 entry;
        s16 tree;
    } cases[] = {{0, 0}, {1, 271}, {2, 391}, {3, 0}, {29, 0}, {30, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(object->GetTypeAttribute(c.entry), c.tree) << c.entry;
    EXPECT_EQ(object->GetTypeAttributes()->Get(1), 271);
    EXPECT_FALSE(object->HasTypeAttribute26());
    // The defaults belong to a type that lacks a table. With no type at all even entry 1 is 0, not
    // 271.
    EXPECT_EQ(TypeAttributes(nullptr).Get(1), 0) << "no type, no table";
}

// ---- Flags and data-field queries ---------------------------------------------------------------------

TEST_F(WorldObjectTest, FlagsAndGroupBits)
{
    WorldObjectImpl* object = Make(1, {40, 40});
    EXPECT_TRUE(object->TestFlags(WorldObjectImpl::kFlagConstructed)) << "set at construction";
    // Sets two bits in one call. The next call clears just one of them, which shows that a mask
    // touches no bit outside itself.
    object->SetFlags(0x1040, true);
    EXPECT_TRUE(object->TestFlags(0x40));
    object->SetFlags(0x1000, false);
    EXPECT_FALSE(object->TestFlags(0x1000));
    EXPECT_TRUE(object->TestFlags(0x40 | 0x1000)) << "any bit of the mask";
    // The group has five bits: 0xFFFF is cut to 0x1F, and later 0x25 to 0x05, since 0x20 lies
    // outside. Setting replaces the old group bits instead of adding to them.
    object->SetGroupBits(0xFFFF);
    EXPECT_EQ(object->GetGroupBits(), 0x1Fu);
    EXPECT_TRUE(object->TestFlags(0x40)) << "the group bits leave the other flags";
    object->SetGroupBits(0x25);
    EXPECT_EQ(object->GetGroupBits(), 0x05u);
}

TEST_F(WorldObjectTest, DataField8BitQueries)
{
    WorldObjectImpl* object = Make(1, {40, 40});
    // True when 0x10 or 0x04 is set and 0x02 is not. Bit 0x02 overrides both: 0x14 passes, 0x16
    // fails.
    const struct {
        u16 field8;
        bool testBits;
    } cases[] = {{0x0000, false}, {0x0010, true}, {0x0004, true}, {0x0006, false}, {0x0014, true}, {0x0016, false}};
    for (const auto& c : cases) {
        object->SetObjectData(8, s16(c.field8));
        EXPECT_EQ(object->TestField8Bits(), c.testBits) << std::hex << c.field8;
    }
    // Bits 0 and 9 are set beforehand to show that switching bit 14 (0x4000) on and off leaves the
    // rest of the field alone.
    object->SetObjectData(8, 0x0201);
    EXPECT_TRUE(object->SetDataField8Bit14(true));
    EXPECT_EQ(u16(object->GetObjectData(8)), 0x4201);
    EXPECT_TRUE(object->IsDataField8Bit14Set());
    object->SetDataField8Bit14(false);
    EXPECT_EQ(u16(object->GetObjectData(8)), 0x0201);
    EXPECT_TRUE(object->IsDataField8Bit9Set());
}

TEST_F(WorldObjectTest, RotatedMaskAndWallSideMaskFollowTheDirection)
{
    WorldObjectImpl* object = Make(1, {40, 40});
    // 0x81 turned left by one step is 0x102; the bit that leaves at the top comes back at the
    // bottom, giving 0x03.
    object->SetObjectData(53, 0x81);
    object->SetObjectData(1, 1);
    EXPECT_EQ(object->GetRotatedMask(), 0x03u) << "rotated left within eight bits";
    object->SetObjectData(1, 0);
    EXPECT_EQ(object->GetRotatedMask(), 0x81u);

    // Field 13 picks the starting bit, 1 giving 2 and 4 giving 8; other values give 0. It moves
    // left one place per two direction steps, within four bits: field 4 facing 2 turns 8 into 16,
    // which wraps to 1. An odd direction rounds down, so facing 1 equals facing 0.
    const struct {
        s16 field13, direction;
        s32 mask;
    } cases[] = {{1, 0, 2}, {4, 0, 8}, {5, 0, 0}, {2, 0, 0}, {1, 2, 4}, {1, 4, 8}, {4, 2, 1}, {1, 1, 2}};
    for (const auto& c : cases) {
        object->SetObjectData(13, c.field13);
        object->SetObjectData(1, c.direction);
        EXPECT_EQ(object->GetWallSideMask(), c.mask) << c.field13 << " facing " << c.direction;
    }
}

TEST_F(WorldObjectTest, StoredPairAndChangedFlag)
{
    WorldObjectImpl* object = Make(1, {40, 40});
    f32 a = -1.0f, b = -1.0f;
    EXPECT_FALSE(object->GetStoredPair(&a, &b));
    EXPECT_EQ(a, -1.0f) << "an unset pair leaves the outputs";
    object->SetStoredPair(1.5f, 2.5f);
    EXPECT_TRUE(object->GetStoredPair(&a, &b));
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, 2.5f);
    object->ClearStoredPair();
    EXPECT_FALSE(object->GetStoredPair(&a, &b));
    object->PeekStoredPair(&a, &b);
    EXPECT_EQ(b, 2.5f) << "peeking reads the pair set or not";

    // TakeChanged answers the mark and clears it in the same call, so one change is reported to
    // one caller.
    EXPECT_FALSE(object->TakeChanged());
    object->MarkChanged();
    EXPECT_TRUE(object->TakeChanged());
    EXPECT_FALSE(object->TakeChanged());
}

// ---- Other objects and the module ---------------------------------------------------------------------

TEST_F(WorldObjectTest, KillAsksTheModuleToDeleteTheObject)
{
    WorldObjectImpl* object = Make(3, {40, 40});
    EXPECT_EQ(object->Kill(), 1);
    EXPECT_EQ(module.GetObjectById(3), nullptr);
    // This object knows the module but was not added to it. Kill has to answer 0 and leave it
    // alone, because it lives on the stack.
    WorldObjectImpl loose(nullptr, &module);
    EXPECT_EQ(loose.Kill(), 0) << "an object the module does not hold";
}

TEST_F(WorldObjectTest, QueueKillQueuesTheIdAndMarksAnUncleanKill)
{
    WorldObjectImpl* object = Make(3, {40, 40});
    // Queueing does not delete at once, so the object can still be asked for its flags. The flag
    // is set only for false; a kill queued with true enters the queue without it.
    object->QueueKill(false);
    EXPECT_EQ(module.GetKillQueue(), std::vector<s16>{3});
    EXPECT_TRUE(object->TestFlags(WorldObjectImpl::kFlagQueuedForKill));
    WorldObjectImpl* clean = Make(4, {40, 72});
    clean->QueueKill(true);
    EXPECT_EQ(module.GetKillQueue(), (std::vector<s16>{3, 4}));
    EXPECT_FALSE(clean->TestFlags(WorldObjectImpl::kFlagQueuedForKill));
}

TEST_F(WorldObjectTest, HoldersAndContainersFollowFields14And26)
{
    WorldObjectImpl* table = Make(1, {40, 40});
    WorldObjectImpl* tray = Make(2, {40, 40});
    WorldObjectImpl* cup = Make(3, {40, 40});
    // Field 26 names the object that holds this one. Field 14 tells how: 0 means carried, a higher
    // number is the container slot plus one, so 1 is slot 0.
    tray->SetObjectData(26, 1);   // in slot 0 of the table
    tray->SetObjectData(14, 1);
    cup->SetObjectData(26, 2);    // carried by the tray
    cup->SetObjectData(14, 0);
    EXPECT_EQ(cup->GetHolder(), tray);
    EXPECT_EQ(tray->GetHolder(), nullptr) << "a numbered slot is no carrying";
    // The search goes up through carriers first: the cup is carried by the tray, and the tray sits
    // in a slot of the table.
    EXPECT_EQ(cup->GetContainer(), table) << "the container of the outermost holder";
    EXPECT_EQ(tray->GetContainer(), table);
    EXPECT_EQ(table->GetContainer(), nullptr);
    EXPECT_EQ(static_cast<WorldObject*>(tray)->FindObjectById(3), static_cast<WorldObject*>(cup));
    EXPECT_EQ(tray->FindObjectById(9), nullptr);
}

TEST_F(WorldObjectTest, ContainerSlotsAreNumberedAfterTheCarryRecord)
{
    RecordingObject* table = Make(1, {40, 40});
    WorldObjectImpl* cup = Make(2, {40, 40});
    WorldObjectImpl* plate = Make(3, {40, 40});
    // Creation makes record 0, the one for carrying. Container slot n is record n + 1, hence no
    // slot exists yet although there is a record.
    table->InitAfterCreate();
    EXPECT_EQ(table->GetContainerSlotCount(), 0) << "record 0 alone is no slot";
    EXPECT_EQ(table->GetContainerSlot(0), nullptr);
    table->AddSlot(5, 2);
    table->AddSlot(6, 0);
    ASSERT_EQ(table->GetContainerSlotCount(), 2);
    const struct {
        s32 index;
        s32 kind;
        WorldObjectImpl* occupant;
    } cases[] = {{0, 5, cup}, {1, 6, nullptr}};
    for (const auto& c : cases) {
        ASSERT_NE(table->GetContainerSlot(c.index), nullptr) << c.index;
        EXPECT_EQ(table->GetContainerSlot(c.index)->kind, c.kind);
        EXPECT_EQ(table->GetContainerSlotOccupant(c.index), c.occupant);
    }
    // Index -1 would land on the carry record if one were simply added to it, so it must be
    // refused just like the index past the end.
    for (s32 index : {-1, 2})
        EXPECT_EQ(table->GetContainerSlot(index), nullptr) << index;
    EXPECT_EQ(table->GetRecordZeroOccupant(), nullptr);
    // A slot stores its occupant's id, not a pointer; the object is looked up when asked for.
    // Writing an id is therefore enough to change the occupant.
    table->GetContainerSlot(1)->occupant = 3;
    EXPECT_EQ(table->GetContainerSlotOccupant(1), plate);
}

TEST_F(WorldObjectTest, APersonInASlotRestartsAndOtherOccupantsPassTheCallOn)
{
    AddType({.typeId = 0x2002, .kind = 2});
    RecordingObject* counter = Make(1, {40, 40});
    RecordingObject* tray = Make(2, {40, 40});
    RecordingObject* person = PlaceGeneric(3, 0x2002);
    RecordingObject* seated = PlaceGeneric(4, 0x2002);
    // The counter holds the tray and one person, and the tray holds the other person, so the call
    // must go two levels deep to reach everybody.
    counter->AddSlot(1, 2);
    counter->AddSlot(1, 4);
    tray->AddSlot(1, 3);
    counter->RestartOccupants();
    EXPECT_EQ(person->restarts, std::vector<s32>{0}) << "held by the tray on the counter";
    EXPECT_EQ(seated->restarts, std::vector<s32>{0});
    EXPECT_TRUE(tray->restarts.empty()) << "an object that is no person restarts its own occupants";
    EXPECT_EQ(tray->log, std::vector<std::string>{"RestartOccupants"});
}

TEST_F(WorldObjectTest, TheScheduleFlagsFollowField60AndAFreeInteraction)
{
    RecordingObject* object = Make(5, {40, 40});
    // Both flags are set beforehand, so the update has to clear them actively and not just leave
    // them unset.
    module.SetIdFlags(5, 2 | 8, 1);
    object->UpdateScheduleFlags();
    EXPECT_EQ(module.TestIdFlags(5, 2), 0u) << "field 60 is 0";
    EXPECT_EQ(module.TestIdFlags(5, 8), 0u) << "the type has no interaction table";
    object->SetObjectData(60, 3);
    object->UpdateScheduleFlags();
    // TestIdFlags answers 0 or 1, not the masked bits, which is why flag 2 is compared with 1.
    EXPECT_EQ(module.TestIdFlags(5, 2), 1u);
    EXPECT_TRUE(object->IsDataField60Set());

    object->SetScheduleBit1(true);
    EXPECT_TRUE(object->IsScheduleBit1Set());
    EXPECT_EQ(module.TestIdFlags(5, 1), 1u);
    // The sleep ticks are kept by the module under the object's id. The object only passes them
    // on, so both ways of reading must agree.
    object->SetSleepTicks(12);
    EXPECT_EQ(module.GetSleepTicks(5), 12);
    EXPECT_EQ(object->GetSleepTicks(), 12);
    object->WakeInModule();
    EXPECT_EQ(object->GetSleepTicks(), -2) << "woken";
}

} // namespace worldobject_test
