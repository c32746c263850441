// The cursor tools' object helpers, on the real object module and room manager: what may be moved and
// deleted, turning in place, the placement tests with their slot search and codes, and putting down.
#include <gtest/gtest.h>

#include <memory>

#include "../../simulator/objects/placement_fixture.h"
#include "kin/kinanimcontroller.h"
#include "rebuild_counting_lot.h"
#include "simulator/objects/multitileworldobject.h"
#include "interactors/world/interactorobjects.h"
#include "interactors/world/interactorworld.h"
#include "interactors/interactormanager.h"

namespace interactorobjects_test {

using placementtest::Centre;
using placementtest::PlacementTest;
using placementtest::Tile;

// Adds to the placement fixture a lot that is loaded only on request and a ready-made container.
// Most of the cases run on the placement fixture's own module and grid; only the wall rebuild case
// needs the loaded lot.
class InteractorObjectsTest : public PlacementTest {
protected:
    using CountingObjects = interactortest::RebuildCountingLot::CountingObjects;
    // Loads the lot when called and hands back the object that counts rebuilds. The caller checks
    // the pointer for null before using it.
    CountingObjects* LoadedLot() { return loaded.Load(); }
    // Runs after every test, including those that never called LoadedLot. The loaded lot goes
    // first, while what the base fixture set up still exists; the base teardown follows.
    void TearDown() override
    {
        loaded.Reset();
        PlacementTest::TearDown();
    }
    interactortest::RebuildCountingLot loaded;

    // A counter on tile (12, 12) with container slots 0 and 1, of kinds 5 and 1.
    RecordingObject* Counter(s32 id = 2)
    {
        // The order of the two AddSlot calls fixes the slot indices: kind 5 becomes slot 0 and
        // kind 1 becomes slot 1. The slot search cases rely on the kind 5 slot being met first.
        RecordingObject* counter = Make(id);
        counter->AddSlot(5, 0);
        counter->AddSlot(1, 0);
        counter->SetObjectData(28, 10);
        counter->PlaceAt(Centre(12, 12), 1, nullptr, -1);
        return counter;
    }
};

// One row: the bits written to the move flags field, whether slot 0 names another object, and the
// one answer expected from the move test, from the deletion and from the lookup afterwards.
struct MoveCase {
    const char* name;
    s16 field43;
    bool holdsInSlotZero;
    bool movable;
};

TEST_F(InteractorObjectsTest, OnlyAnObjectWithTheMoveBitThatHoldsNothingMayBeMovedOrDeleted)
{
    // The move bit is 8 and the pick-up bit is 2, so 10 is both. The last row has the same bits as
    // the third, which leaves the held object as the only cause of its refusal.
    const MoveCase cases[] = {
        {"no bits", 0, false, false},
        {"pick-up bit only", 2, false, false},
        {"move bit", 8, false, true},
        {"move and pick-up bits", 10, false, true},
        {"move bit, holding something", 8, true, false},
    };
    // Each row uses two ids, the object's and the held one's: 1 and 2, then 3 and 4, up to 9 and
    // 10. Refused objects stay on the lot, so each row also gets its own tile, x = 5 + id: 6, 8,
    // 10, 12, 14.
    s32 id = 1;
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingObject* object = Make(id);
        RecordingObject* held = Make(id + 1);
        ASSERT_TRUE(object && held);
        object->SetObjectData(InteractorUtil::kFieldMoveFlags, c.field43);
        object->AddSlot(1, 0);
        if (c.holdsInSlotZero)
            object->GetContainerSlot(0)->occupant = held->GetObjectId();
        object->PlaceAt(Centre(5 + id, 5), 1, nullptr, -1);
        // The move test must come before the deletion, which destroys a movable object. After that
        // the pointer may dangle, so the last check looks the object up by id instead of touching
        // it.
        EXPECT_EQ(InteractorUtil::CanMoveObject(object), c.movable);
        EXPECT_EQ(InteractorUtil::DeleteObject(object), c.movable);
        EXPECT_EQ(module.GetObjectById(id) == nullptr, c.movable) << "deleted exactly when movable";
        id += 2;
    }
    EXPECT_FALSE(InteractorUtil::CanMoveObject(nullptr));
    EXPECT_FALSE(InteractorUtil::DeleteObject(nullptr));
}

// A part of a multi-tile group that may hold an object in a container slot.
class GroupPart : public MultiTileWorldObject {
public:
    // WorldObjectImpl is a virtual base, so this most derived class has to construct it itself;
    // the call inside MultiTileWorldObject's constructor is ignored. A null lead makes the part
    // the lead of its own group.
    GroupPart(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), MultiTileWorldObject(type, lead, module)
    {
    }
    // On an empty vector this first adds a default entry, so the slot with the id lands at index
    // 1; later calls simply append. An id of 0 gives a slot that holds nothing, which the
    // multi-tile container case uses to get a free one.
    void Hold(s16 id)
    {
        if (mContainerSlots.empty())
            mContainerSlots.emplace_back();
        BalloonRecordC slot;
        slot.occupant = id;
        mContainerSlots.push_back(slot);
    }
};

TEST_F(InteractorObjectsTest, AGroupMovesOnlyWhenNoneOfItsPartsHoldsAnything)
{
    ObjectType* type = AddType({.typeId = 0x4400, .group = 1});
    ASSERT_TRUE(type);
    // Makes one part, registers it with the module under the given id and only then initialises
    // it. The check inside is an EXPECT because a gtest ASSERT returns without a value and cannot
    // stand in a lambda that returns one. Every part gets the move bit, so only a held object can
    // make the group immovable.
    auto part = [&](s32 id, GroupPart* lead) {
        auto* made = new GroupPart(type, lead, &module);
        EXPECT_NE(module.AddObject(made, id, 1), 0);
        made->InitAfterCreate();
        made->SetObjectData(InteractorUtil::kFieldMoveFlags, InteractorUtil::kMayMove);
        return made;
    };
    // The lead has to exist first, because the other parts take its pointer in their constructors.
    GroupPart* lead = part(1, nullptr);
    GroupPart* second = part(2, lead);
    GroupPart* third = part(3, lead);
    RecordingObject* cup = Make(4);
    ASSERT_TRUE(cup);
    ASSERT_TRUE(second->IsMultiTile());
    EXPECT_EQ(InteractorUtil::GetLeadObject(third), lead);
    EXPECT_EQ(InteractorUtil::GetLeadObject(lead), lead);
    // Asked while nothing is held, this shows that the refusals below come from the cup alone.
    EXPECT_TRUE(InteractorUtil::CanMoveObject(second));
    // Only the third part holds the cup, yet the lead and the second part are asked. Both must
    // refuse, so the test has to cover the whole group whichever part it starts from.
    third->Hold(4);
    EXPECT_FALSE(InteractorUtil::CanMoveObject(lead)) << "the last part holds the cup";
    EXPECT_FALSE(InteractorUtil::CanMoveObject(second));
    EXPECT_FALSE(InteractorUtil::DeleteObject(second));
    EXPECT_EQ(module.GetObjectById(2), second);
}

// One row: the amount one turn adds to the direction, the starting direction, the direction asked
// for and the one the object must end in.
struct TurnCase {
    const char* name;
    s16 step;
    s16 from;
    s32 to;
    s16 ends;
};

TEST_F(InteractorObjectsTest, TurningStepsUntilTheDirectionOrEightStepsAndPutsTheObjectBack)
{
    // Directions run from 0 to 7 and wrap at 8. Steps of 3 from 0 pass 3, 6, 1, 4, 7, 2 and reach
    // 5 on the seventh. Steps of 2 from 0 pass only 2, 4, 6, 0, so a request for 1 would never end
    // without the limit; the eighth step brings the object back to 0.
    const TurnCase cases[] = {
        {"two steps of 2", 2, 0, 4, 4},
        {"seven steps of 3", 3, 0, 5, 5},
        {"an odd direction a step of 2 never reaches: eight steps, full circle", 2, 0, 1, 0},
        {"already there", 2, 6, 6, 6},
    };
    s32 id = 1;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingObject* chair = Make(id);
        ASSERT_TRUE(chair);
        chair->SetObjectData(InteractorUtil::kFieldTurnStep, c.step);
        chair->SetObjectData(InteractorUtil::kFieldDirection, c.from);
        chair->PlaceAt(Centre(8 + id, 9), 1, nullptr, -1);
        InteractorUtil::TurnObjectTo(c.to, chair);
        EXPECT_EQ(chair->GetObjectData(InteractorUtil::kFieldDirection), c.ends);
        EXPECT_TRUE(chair->IsOnLot());
        EXPECT_EQ(chair->GetPosition()->second, Centre(8 + id, 9).second) << "put back where it stood";
        // Turning lifts the object and places it again, so besides the position the grid must name
        // this id on the tile once more.
        EXPECT_EQ(Registered(8 + id, 9), id);
        EXPECT_EQ(gSuppressWallWrites, 0u) << "the moving flag is down again";
        ++id;
    }
    RecordingObject* held = Make(id);
    ASSERT_TRUE(held);
    held->SetObjectData(InteractorUtil::kFieldTurnStep, 2);
    held->PlaceAt(Centre(20, 9), 1, nullptr, -1);
    gSuppressWallWrites = 1;   // a tool moving a held object keeps the flag up around it
    InteractorUtil::TurnObjectTo(2, held);
    // A turn that simply cleared the flag at the end would pass every row above, where it starts
    // at 0, and fail here. The old value has to be put back.
    EXPECT_EQ(gSuppressWallWrites, 1u) << "the flag stays as the caller left it";
    // The flag is a global, so it is cleared by hand to keep it from reaching later tests.
    gSuppressWallWrites = 0;
    EXPECT_EQ(held->GetObjectData(InteractorUtil::kFieldDirection), 2);
}

TEST_F(InteractorObjectsTest, AHeldObjectPlacesOnAFreeTileCentre)
{
    RecordingObject* vase = Make(1);
    ASSERT_TRUE(vase);
    // The point is moved off the centre but stays within tile (10, 10). CanPlaceAtTile takes point
    // and level as in-out arguments: it snaps the point to the centre and replaces the level 0
    // with 1.
    FinePoint at = Centre(10, 10);
    at.first -= 5;
    at.second += 3;
    s32 level = 0;
    EXPECT_TRUE(InteractorUtil::CanPlaceAtTile(vase, &at, &level));
    EXPECT_EQ(at.first, Centre(10, 10).first) << "moved to the tile's centre";
    EXPECT_EQ(at.second, Centre(10, 10).second);
    EXPECT_EQ(level, 1);
    InteractorUtil::SlotPlacement record;
    FinePoint again = Centre(10, 10);
    EXPECT_TRUE(InteractorUtil::CanPlace(vase, &again, &record));
    // The tile itself was free, so no container slot was needed and the record reports none found
    // even though the placement succeeds.
    EXPECT_EQ(record.found, 0u);

    vase->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    EXPECT_FALSE(InteractorUtil::CanPlace(vase, &again, &record)) << "an object on the lot is not held";
    EXPECT_FALSE(InteractorUtil::CanPlace(nullptr, &again, &record));
}

TEST_F(InteractorObjectsTest, ATakenTileOffersTheFirstFittingSlotOfWhatStandsThere)
{
    RecordingObject* vase = Make(1);
    RecordingObject* counter = Counter();
    ASSERT_TRUE(vase && counter);
    // Bit n - 1 of the mask stands for kind n, so 0x11 is 0x01 for kind 1 plus 0x10 for kind 5.
    // The mask admits both slots of the counter, so slot 0 is turned down for its kind by
    // something other than this mask.
    vase->SetObjectData(InteractorUtil::kFieldSlotKinds, 0x11);   // kinds 1 and 5
    FinePoint at = Centre(12, 12);
    s32 level = 0;
    // The plain tile test must fail first, and with the taken code. Otherwise the success of
    // CanPlaceSingle below would prove nothing about the slot search.
    ASSERT_FALSE(InteractorUtil::CanPlaceAtTile(vase, &at, &level));
    ASSERT_EQ(gPlacementResult.code, InteractorUtil::kPlaceTileTaken);

    InteractorUtil::SlotPlacement record;
    EXPECT_TRUE(InteractorUtil::CanPlaceSingle(vase, &at, &record));
    // The container is given by object id, here the default id of Counter, while the slot is an
    // index that starts at 0.
    EXPECT_EQ(record.container, 2);
    EXPECT_EQ(record.slot, 1) << "slot 0 (kind 5) refuses the vase; slot 1 (kind 1) takes it";
    EXPECT_EQ(record.found, 1u);
    EXPECT_EQ(vase->GetObjectData(InteractorUtil::kFieldDirection), 0) << "no turn asked";
}

// One row: the container's direction, the object's turn step, whether a turn is asked for, and the
// direction the object ends in.
struct SlotTurnCase {
    const char* name;
    s16 containerDirection;
    s16 turnStep;
    u32 turn;
    s16 ends;
};

TEST_F(InteractorObjectsTest, AFoundSlotTurnsTheObjectToTheContainersDirectionWhenAsked)
{
    // The number of steps is the difference of the directions divided by the turn step: (4 - 0) /
    // 2 = 2 steps of 2, ending at 4. A turn step of 0 must not reach that division, and the object
    // then keeps its direction while the placement still succeeds.
    const SlotTurnCase cases[] = {
        {"turned by (4 - 0) / 2 steps", 4, 2, 1, 4},
        {"not asked", 4, 2, 0, 0},
        {"a turn step of 0 turns nothing", 4, 0, 1, 0},
    };
    for (const SlotTurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingObject* vase = Make(1);
        RecordingObject* counter = Counter();
        ASSERT_TRUE(vase && counter);
        counter->SetObjectData(InteractorUtil::kFieldDirection, c.containerDirection);
        vase->SetObjectData(InteractorUtil::kFieldSlotKinds, 0x1);
        vase->SetObjectData(InteractorUtil::kFieldTurnStep, c.turnStep);
        FinePoint at = Centre(12, 12);
        InteractorUtil::SlotPlacement record;
        // In this record turn is an input set by the caller, whereas container, slot and found are
        // results.
        record.turn = c.turn;
        EXPECT_TRUE(InteractorUtil::CanPlaceSingle(vase, &at, &record));
        EXPECT_EQ(vase->GetObjectData(InteractorUtil::kFieldDirection), c.ends);
        // Both objects are removed so that the next row can use ids 1 and 2 and tile (12, 12)
        // again.
        module.KillObject(1);
        module.KillObject(2);
    }
}

TEST_F(InteractorObjectsTest, InAMultiTileContainerTheObjectFacesTheFirstFreeQuarterTurnBesideIt)
{
    // A one-part group standing on (12, 12) facing direction 2, holding slot 0 of kind 1; a step of 1 turns
    // the vase one direction a step.
    struct Case {
        const char* name;
        std::vector<std::pair<s32, s32>> taken;   // tiles beside the container that hold an object
        s16 ends;
    };
    // The tiles are tried from the container's own direction onwards in quarter turns: 2, 4, 6,
    // then 0. The 0 in the last row is the vase's unchanged direction, as the tile at (11, 12) is
    // taken too. Even then the slot is found and the placement succeeds; only the turn is left
    // out.
    const Case cases[] = {
        {"its own direction's tile is free", {}, 2},
        {"direction 2's tile (12, 13) taken: direction 4", {{12, 13}}, 4},
        {"2 and 4 taken: direction 6", {{12, 13}, {13, 12}}, 6},
        {"all four taken: the vase keeps its own", {{12, 13}, {13, 12}, {12, 11}, {11, 12}}, 0},
    };
    ObjectType* type = AddType({.typeId = 0x4500, .group = 1});
    ASSERT_TRUE(type);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A group part with no lead makes a multi-tile container of a single tile. That selects
        // the search for a free side, where a plain container would just pass on its direction.
        auto* counter = new GroupPart(type, nullptr, &module);
        ASSERT_NE(module.AddObject(counter, 1, 1), 0);
        counter->InitAfterCreate();
        counter->Hold(0);
        counter->GetContainerSlot(0)->kind = 1;
        counter->SetObjectData(InteractorUtil::kFieldDirection, 2);
        counter->SetObjectData(4, 1);
        counter->SetObjectData(42, 0x3);
        counter->PlaceAt(Centre(12, 12), 1, nullptr, -1);
        // The slot search works from what stands on the tile, so the container must be on the grid
        // before the vase is tried.
        ASSERT_EQ(Registered(12, 12), 1);
        // Blockers start at 10 to stay clear of the container's id 1 and the vase's id 2.
        s32 id = 10;
        for (const auto& [x, y] : c.taken) {
            RecordingObject* blocker = Make(id++);
            ASSERT_TRUE(blocker);
            blocker->PlaceAt(Centre(x, y), 1, nullptr, -1);
        }
        RecordingObject* vase = Make(2);
        ASSERT_TRUE(vase);
        vase->SetObjectData(InteractorUtil::kFieldSlotKinds, 0x1);
        // With a step of 1 the vase can reach each direction in the table from 0, for example
        // direction 6 in six steps.
        vase->SetObjectData(InteractorUtil::kFieldTurnStep, 1);
        FinePoint at = Centre(12, 12);
        InteractorUtil::SlotPlacement record;
        record.turn = 1;
        EXPECT_TRUE(InteractorUtil::CanPlaceSingle(vase, &at, &record));
        EXPECT_EQ(record.container, 1);
        EXPECT_EQ(record.slot, 0);
        EXPECT_EQ(vase->GetObjectData(InteractorUtil::kFieldDirection), c.ends);
        // Clears ids 1 up to the last blocker: 1 to 9 with no blockers, 1 to 13 with four. Ids 3
        // to 9 have no object of this test, so the call is also made for ids that are not in use.
        for (s32 kill = 1; kill < id; ++kill)
            module.KillObject(kill);
    }
}

struct NoSlotCase {
    const char* name;
    s16 kinds;
    s32 code;
};

TEST_F(InteractorObjectsTest, WithoutAFittingSlotTheCodeIsKeptOrBecomes36ForKindFourOnly)
{
    // By the same mask rule 8 is kind 4 alone, 0xC is kinds 3 and 4, and 0 is none. The counter
    // has only kinds 5 and 1, so no row finds a slot. Having the kind 4 bit is not enough for the
    // changed code: the mask must be exactly 8, and 0xC keeps the code of the tile test.
    const NoSlotCase cases[] = {
        {"fits only kind 4 (field 4 is 8)", 8, InteractorUtil::kPlaceNoSlot},
        {"fits kinds 3 and 4", 0xC, InteractorUtil::kPlaceTileTaken},
        {"fits nothing", 0, InteractorUtil::kPlaceTileTaken},
    };
    for (const NoSlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingObject* vase = Make(1);
        RecordingObject* counter = Counter();
        ASSERT_TRUE(vase && counter);
        vase->SetObjectData(InteractorUtil::kFieldSlotKinds, c.kinds);
        FinePoint at = Centre(12, 12);
        InteractorUtil::SlotPlacement record;
        EXPECT_FALSE(InteractorUtil::CanPlaceSingle(vase, &at, &record));
        // The reason for a refusal is left in a global, not in the record, so it has to be read
        // before another placement test runs.
        EXPECT_EQ(gPlacementResult.code, c.code);
        EXPECT_EQ(record.found, 0u);
        module.KillObject(1);
        module.KillObject(2);
    }
}

TEST_F(InteractorObjectsTest, PuttingDownLiftsAndDropsOnTheTileCentre)
{
    RecordingObject* lamp = Make(1);
    ASSERT_TRUE(lamp);
    // The lamp is first placed properly, so that it is on the grid, and then shifted by 4 within
    // its tile. Putting it down must remove that shift and leave the tile registered to it.
    lamp->PlaceAt(Centre(7, 8), 1, nullptr, -1);
    FinePoint offCentre = Centre(7, 8);
    offCentre.second += 4;
    lamp->SetPosition(offCentre, 1);
    EXPECT_TRUE(InteractorUtil::PutDownInPlace(lamp));
    EXPECT_EQ(lamp->GetPosition()->second, Centre(7, 8).second);
    EXPECT_EQ(lamp->GetPosition()->first, Centre(7, 8).first);
    EXPECT_EQ(Registered(7, 8), 1);
    EXPECT_EQ(gSuppressWallWrites, 0u);

    RecordingObject* parked = Make(2);   // off the grid: not put down
    ASSERT_TRUE(parked);
    // A fresh object has not been placed, so there is no tile to drop it on. The call refuses and
    // leaves it off the lot.
    EXPECT_FALSE(InteractorUtil::PutDownInPlace(parked));
    EXPECT_FALSE(parked->IsOnLot());
    EXPECT_FALSE(InteractorUtil::PutDownInPlace(nullptr));
}

TEST_F(InteractorObjectsTest, TheLeadOfASingleObjectIsItself)
{
    RecordingObject* lamp = Make(1);
    ASSERT_TRUE(lamp);
    EXPECT_EQ(InteractorUtil::GetLeadObject(lamp), lamp);
    EXPECT_EQ(InteractorUtil::GetLeadObject(nullptr), nullptr);
}

TEST_F(InteractorObjectsTest, ObjectsAreMadeByCatalogueTypeThroughTheObjectModule)
{
    ObjectType* type = TypeWith({}, 4, 0x5151);
    ASSERT_TRUE(type);
    WorldObjectImpl* made = InteractorUtil::CreateObjectOfType(0x5151);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(module.GetObjectById(made->GetObjectId()), made);
    EXPECT_EQ(made->GetObjectType(), type);
    // Each call makes a new object, also for a type that already has one; here the type is passed
    // directly instead of being looked up by its id.
    WorldObjectImpl* again = InteractorUtil::CreateObjectFromType(type);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, made);
    EXPECT_EQ(InteractorUtil::GetLeadObject(again), again);
    EXPECT_EQ(InteractorUtil::CreateObjectOfType(0x5152), nullptr) << "no such type";
    EXPECT_EQ(InteractorUtil::CreateObjectFromType(nullptr), nullptr);

    EXPECT_NE(InteractorUtil::GetObjectComponentById(made->GetObjectId()), nullptr);
    EXPECT_EQ(InteractorUtil::GetObjectComponentById(999), nullptr);
}

TEST_F(InteractorObjectsTest, WallsAndFloorsAreRebuiltOnlyForStructuralObjects)
{
    // The counter of rebuilds belongs to the loaded lot, and the lot must be ready before the
    // helpers are called.
    CountingObjects* objects = LoadedLot();
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(loaded.lot->IsReady());
    struct Case {
        const char* name;
        s16 field16;
        u32 afterChange;      // rebuilds after RefreshAfterObjectChange
        u32 afterStructural;  // and after RefreshWallsIfStructural
    };
    // Only the exact value 1 counts as structural. The row with 2 would fail if the helpers merely
    // tested for nonzero.
    const Case cases[] = {
        {"field 16 is 1", 1, 1, 1},
        {"field 16 is 0", 0, 0, 0},
        {"field 16 is 2", 2, 0, 0},
    };
    s32 id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingObject* object = Make(id++);
        ASSERT_TRUE(object);
        object->SetObjectData(InteractorUtil::kFieldStructural, c.field16);
        // The counter runs on through all rows, so each row measures from its own start. For a
        // structural object it reads 1 after the first call and 2 after the second.
        const u32 before = objects->rebuilds;
        InteractorUtil::RefreshAfterObjectChange(object);
        EXPECT_EQ(objects->rebuilds - before, c.afterChange);
        InteractorUtil::RefreshWallsIfStructural(object);
        EXPECT_EQ(objects->rebuilds - before, c.afterChange + c.afterStructural);
    }
    const u32 before = objects->rebuilds;
    // Unlike the helpers that ignore null, this one treats it as a reason to rebuild, so a caller
    // without an object still gets fresh walls.
    InteractorUtil::RefreshWallsIfStructural(nullptr);
    EXPECT_EQ(objects->rebuilds, before + 1) << "null: rebuilt";
}

// ---- Points of objects and people ----------------------------------------------------------------------

TEST_F(InteractorObjectsTest, AnObjectsGroundPointIsItsTileCorner)
{
    RecordingObject* lamp = Make(1);
    ASSERT_TRUE(lamp);
    // The lamp goes on level 2, yet the height expected below is 0: the ground point does not
    // follow the level. The point starts at 5 throughout, so a coordinate left unwritten would
    // show.
    lamp->PlaceAt(Centre(7, 9), 2, nullptr, -1);
    EVector3 point = {5.0f, 5.0f, 5.0f};
    InteractorUtil::GetObjectGroundPoint(&point, lamp);
    EXPECT_FLOAT_EQ(point.x, 7.0f);
    EXPECT_FLOAT_EQ(point.y, 9.0f);
    EXPECT_FLOAT_EQ(point.z, 0.0f);
    InteractorUtil::GetObjectGroundPoint(&point, nullptr);
    EXPECT_FLOAT_EQ(point.x, 7.0f) << "nothing written for null";
}

TEST_F(InteractorObjectsTest, APersonNotYetPlacedByItsControllerStandsOnItsTilesCorner)
{
    RecordingPerson* person = PlacePerson(3);
    ASSERT_TRUE(person);
    // SetFinePosition takes the second coordinate before the first, the reverse of the order in
    // the point. Swapped, the person would stand on tile (11, 6).
    person->SetFinePosition(Centre(6, 11).second, Centre(6, 11).first);
    for (bool flat : {true, false}) {
        EVector3 point = {0.0f, 0.0f, 2.0f};
        InteractorUtil::GetPersonPoint(&point, person, flat, false);
        EXPECT_FLOAT_EQ(point.x, 6.0f);
        EXPECT_FLOAT_EQ(point.y, 11.0f);
        EXPECT_FLOAT_EQ(point.z, 0.0f) << "no controller: no head height";
    }
    // Without a controller the new height is 0, and the greater of 2 and 0 is kept.
    EVector3 kept = {0.0f, 0.0f, 2.0f};
    InteractorUtil::GetPersonPoint(&kept, person, false, true);
    EXPECT_FLOAT_EQ(kept.z, 2.0f) << "keep higher keeps the greater height";
    EVector3 untouched = {1.0f, 2.0f, 3.0f};
    InteractorUtil::GetPersonPoint(&untouched, nullptr, true, false);
    EXPECT_FLOAT_EQ(untouched.x, 1.0f);
}

// A person with the character code's animation controller, its body centre and head where a case puts them.
struct PlacedPersonCase {
    const char* name;
    f32 centre[3];
    f32 headZ;
    bool flat, keepHigher;
    f32 zBefore;
    EVector3 expected;
};

TEST_F(InteractorObjectsTest, APersonStandsWhereItsControllerTracksItsBodyCentre)
{
    // The maker has to be set before InitAfterCreate, which is where it is used. The null check on
    // the person is an if, not an assert, so that a failed PlacePerson cannot leave the test
    // before Install has run.
    KinAnimControllerBase::SetMaker([]() -> KinAnimControllerBase* { return new KinAnimController(); });
    RecordingPerson* person = PlacePerson(3);
    if (person)
        person->InitAfterCreate();   // where a person gets its controller
    KinAnimDouble::Install();
    ASSERT_TRUE(person);
    auto* controller = dynamic_cast<KinAnimController*>(person->GetAnimController());
    ASSERT_NE(controller, nullptr);
    person->SetFinePosition(Centre(6, 11).second, Centre(6, 11).first);
    // Flat gives height 0 and otherwise the head's 1.8 replaces the old 5. Keeping the higher
    // gives 2.5 from 2.5 and 1.8, but 1.8 from 1.0 and 1.8. In the last row a centre of (0.3, 0.2,
    // 0) still counts as not placed, so a test for exact zeros would not be enough.
    const PlacedPersonCase cases[] = {
        {"flat", {3.25f, 4.75f, 0.9f}, 1.8f, true, false, 5.0f, {3.25f, 4.75f, 0.0f}},
        {"the head's height", {3.25f, 4.75f, 0.9f}, 1.8f, false, false, 5.0f, {3.25f, 4.75f, 1.8f}},
        {"keep higher, higher before", {3.25f, 4.75f, 0.9f}, 1.8f, false, true, 2.5f, {3.25f, 4.75f, 2.5f}},
        {"keep higher, lower before", {3.25f, 4.75f, 0.9f}, 1.8f, false, true, 1.0f, {3.25f, 4.75f, 1.8f}},
        {"not placed yet: the tile's corner", {0.0f, 0.0f, 0.0f}, 0.0f, true, false, 0.0f, {6.0f, 11.0f, 0.0f}},
        {"not placed yet, not flat", {0.3f, 0.2f, 0.0f}, 0.0f, false, false, 0.0f, {6.0f, 11.0f, 0.0f}},
    };
    for (const PlacedPersonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One person and controller serve all rows, so each row overwrites the whole centre and
        // the head height. The point starts at -1 in x and y, which no row expects.
        for (int i = 0; i < 3; ++i)
            controller->centrePosition[i] = c.centre[i];
        controller->headPosition[2] = c.headZ;
        EVector3 point = {-1.0f, -1.0f, c.zBefore};
        InteractorUtil::GetPersonPoint(&point, person, c.flat, c.keepHigher);
        EXPECT_FLOAT_EQ(point.x, c.expected.x);
        EXPECT_FLOAT_EQ(point.y, c.expected.y);
        EXPECT_FLOAT_EQ(point.z, c.expected.z);
    }
}

TEST_F(InteractorObjectsTest, TheLotTestOfAnObjectIsTheRoomManagersGrid)
{
    RecordingObject* lamp = Make(1);
    ASSERT_TRUE(lamp);
    EXPECT_FALSE(InteractorUtil::IsTileInLot(lamp)) << "parked off the grid";
    // Tiles are numbered 0 to 38, so 0 and 38 test both edges that are still inside.
    lamp->PlaceAt(Centre(0, 38), 1, nullptr, -1);
    lamp->SetFinePosition(Centre(0, 38).second, Centre(0, 38).first);
    EXPECT_TRUE(InteractorUtil::IsTileInLot(lamp));
    // Only the fine position changes here and the lamp is not placed again, so the answer must
    // come from its current position, not from where it was registered.
    lamp->SetFinePosition(Centre(39, 5).second, Centre(39, 5).first);
    EXPECT_FALSE(InteractorUtil::IsTileInLot(lamp)) << "one past the 39-tile grid";
    EXPECT_FALSE(InteractorUtil::IsTileInLot(nullptr));
}

}  // namespace interactorobjects_test
