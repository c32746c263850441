// The object module making objects and groups, killing them now, through the kill queue, and all at once.
#include "objectmodule_fixture.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/lotlevelhooks.h"

#include <algorithm>

namespace objectmodule_creation_test {

using objmtest::ObjectModuleTest;
using objmtest::TypeSpec;

// The tests make objects through the module and remove them one at a time, through the kill queue,
// or all together, checking what is left in the id table, the tiles, the selections and the
// messages. A recorder keeps the messages as pairs of message and argument, and the recording
// objects log the calls made on them, so both order and number can be checked. Counters hooked
// into the lot level are static, because plain lambdas set as hooks can reach them without a
// capture. Such counters start at zero in the test that uses them.
class CreationTest : public ObjectModuleTest {
protected:
    // A three-part group of group id 7: the lead definition (position -1) and parts at (0,0) (the anchor),
    // (1,0) and (2,0). Type ids have rising low bytes so that the database visits them in this order.
    ObjectType* AddThreePartGroup()
    {
        // Only the lead definition carries a price; the made group is expected to pass it to its
        // first part.
        ObjectType* lead = AddType({.typeId = 0x1010, .group = 7, .groupPosition = -1, .price = 300});
        AddType({.typeId = 0x1011, .group = 7, .groupPosition = 0, .anchorMark = 1});
        // The first coordinate sits in the high byte of the position, so 0x100 is (1,0) and 0x200
        // is (2,0).
        AddType({.typeId = 0x1012, .group = 7, .groupPosition = 0x100});
        AddType({.typeId = 0x1013, .group = 7, .groupPosition = 0x200});
        return lead;
    }

    u32 Count(u32 message, u32 argument) const
    {
        return u32(std::count(recorder.heard.begin(), recorder.heard.end(), std::make_pair(message, argument)));
    }
};

TEST_F(CreationTest, ANewSingleTileObjectIsPlacedStartedPricedAndAnnounced)
{
    ObjectType* type = AddType({.typeId = 0x120, .price = 450});
    // With no wanted ids the module picks the lowest free one, which is 1 in an empty module.
    const s16 id = module.NewObject(type, nullptr);
    ASSERT_EQ(id, 1);
    RecordingObject* object = dynamic_cast<RecordingObject*>(module.GetObjectById(id));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(module.TestIdFlags(id, 1), 1u);
    EXPECT_TRUE(object->TestFlags(WorldObjectImpl::kFlagStarted));
    // Field 41 receives the price of the type when the object is made.
    EXPECT_EQ(object->GetObjectData(41), 450);
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<u32, u32>>{{kMsgObjectCreated, 1}}));
    // The order is fixed: initialise, stamp the date, then reset the state.
    EXPECT_EQ(object->log, (std::vector<std::string>{"InitAfterCreate", "StampCreationDate", "ResetState 1"}));
    EXPECT_EQ(RegistrySelectionDouble::attached, (std::vector<WorldObjectImpl*>{object}));

    // A list of wanted ids ends with 0. Id 9 is granted although 2 is free, so the request wins
    // over the lowest free id.
    const s16 wanted[] = {9, 0};
    EXPECT_EQ(module.NewObject(type, wanted), 9);
    EXPECT_EQ(module.NewObject(type, wanted), 0);   // taken: the new object is destroyed again
    // The objects with ids 1 and 9 remain; the third was made and then destroyed, because its id
    // was taken.
    EXPECT_EQ(recording::State::sLiveCount, 2);
}

TEST_F(CreationTest, ThePersonCategoryMakesAPersonAndPortalsOrMiceMakeNothing)
{
    EXPECT_NE(PersonFacetOf(module.GetObjectById(module.NewObject(AddType({.typeId = 0x130, .kind = 2}), nullptr))),
              nullptr);
    EXPECT_EQ(module.PersonCount(), 1);
    // Each kind gets its own type id, 0x148 and 0x149, so the second round does not meet the type
    // added by the first.
    for (s16 kind : {s16(8), s16(9)}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(module.NewObject(AddType({.typeId = u32(0x140 + kind), .kind = kind}), nullptr), 0);
    }
    EXPECT_EQ(module.Count(), 1);
    // The one message belongs to the person; the refused kinds announce nothing.
    EXPECT_EQ(recorder.Count(kMsgObjectCreated), 1u);
}

TEST_F(CreationTest, OnlyTheLeadDefinitionOfAGroupMakesIt)
{
    AddThreePartGroup();
    // This is the definition of a part, so the request is refused and leaves no partial group
    // behind.
    EXPECT_EQ(module.NewObject(database.FindTypeById(0x1012), nullptr), 0);
    EXPECT_EQ(module.Count(), 0);
    EXPECT_EQ(module.GetFirstObject(), nullptr);
}

TEST_F(CreationTest, WantedIdsFiveThenZeroPlaceTheFirstPartAtFiveAndTheRestAtTheNextFreeIds)
{
    ObjectType* lead = AddThreePartGroup();
    // The 0 ends the list after one id, so only the first part has a wish. The others take the
    // lowest free ids, 1 and 2, not 6 and 7.
    const s16 wanted[] = {5, 0};
    const s16 id = module.NewObject(lead, wanted);
    // The returned id is that of the first part. The lead definition supplies the type and the
    // price but no object of its own.
    ASSERT_EQ(id, 5);
    WorldObjectImpl* first = module.GetObjectById(5);
    WorldObjectImpl* second = module.GetObjectById(1);
    WorldObjectImpl* third = module.GetObjectById(2);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->GetObjectType()->GetTypeId(), 0x1011u);   // the anchor comes first
    EXPECT_EQ(second->GetObjectType()->GetTypeId(), 0x1012u);
    EXPECT_EQ(third->GetObjectType()->GetTypeId(), 0x1013u);
    // The parts are linked to the first one placed, which leads the group whatever its id is.
    EXPECT_EQ(MultiTileFacetOf(third)->GetLeadPart(), MultiTileFacetOf(first));
    EXPECT_EQ(first->GetObjectData(41), 300);
    for (WorldObjectImpl* part : {first, second, third}) {
        EXPECT_TRUE(part->TestFlags(WorldObjectImpl::kFlagStarted));
        EXPECT_EQ(module.TestIdFlags(part->GetObjectId(), 1), 1u);
        EXPECT_EQ(recording::Recorded(part)->log.front(), "InitAfterCreate");
    }
    // The group is reset once, through its last part, which hands the reset to the lead.
    EXPECT_EQ(recording::Recorded(third)->log.back(), "ResetState 1");
    // The whole group is announced once, under the id of its lead part, not once for each part.
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<u32, u32>>{{kMsgObjectCreated, 5}}));
}

TEST_F(CreationTest, AGroupThatCannotBeCompletedIsRemovedWhole)
{
    ObjectType* lead = AddThreePartGroup();
    ASSERT_TRUE(PlaceGeneric(2));
    const s16 wanted[] = {1, 2, 3, 0};   // the second part's id is taken
    EXPECT_EQ(module.NewObject(lead, wanted), 0);
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.GetObjectById(3), nullptr);
    EXPECT_NE(module.GetObjectById(2), nullptr);   // the object that held the id stays
    // Only the object placed beforehand is alive, so the parts made before the failure were
    // destroyed and not just taken out of the table.
    EXPECT_EQ(recording::State::sLiveCount, 1);
    EXPECT_EQ(recorder.Count(kMsgObjectCreated), 0u);
}

TEST_F(CreationTest, KillingAnyPartOfAThreePartGroupRemovesAllThreeWithTheirMessages)
{
    ObjectType* lead = AddThreePartGroup();
    // Each part is the victim once, the lead last. The same group is made anew every round, and
    // getting id 1 again shows that the ids were freed.
    for (s32 victim : {2, 3, 1}) {
        SCOPED_TRACE(victim);
        ASSERT_EQ(module.NewObject(lead, nullptr), 1);
        // The removal messages of the round before would otherwise add up, and the counts of 1
        // below would fail in the second round.
        recorder.heard.clear();
        module.KillObject(victim);
        EXPECT_EQ(module.GetFirstObject(), nullptr);
        EXPECT_EQ(recording::State::sLiveCount, 0);
        for (u32 id : {1u, 2u, 3u}) {
            EXPECT_EQ(Count(kMsgObjectRemoved, id), 1u);
            EXPECT_EQ(Count(kMsgObjectRemovedAfter, id), 1u);
        }
    }
}

TEST_F(CreationTest, RemovalTellsPersonsAndTheOtherObjectsAndKillsWhatTheObjectHolds)
{
    RecordingPerson* person = PlacePerson(1);
    RecordingObject* shelf = PlaceGeneric(2);
    RecordingObject* book = PlaceGeneric(3);
    RecordingObject* lamp = PlaceGeneric(4);
    ASSERT_TRUE(person && shelf && book && lamp);
    // Containment is recorded on both sides: slot 0 of the shelf names object 3, and field 26 of
    // the book names its container 2.
    shelf->AddSlot(0, 3);
    book->SetObjectData(26, 2);
    shelf->SetFinePosition(5 * 16, 6 * 16);
    // The tile table names the shelf by id, so removal has to clear this entry or the tile would
    // point at an id no longer in use.
    module.SetTileObjectId(TileLocation(5, 6, 1), 2);
    module.RegisterObject(shelf);
    module.RegisterObject(shelf);

    module.KillObject(2);
    EXPECT_EQ(module.GetObjectById(2), nullptr);
    EXPECT_EQ(module.GetObjectById(3), nullptr);   // held: killed with it
    EXPECT_EQ(module.GetTileObjectId(TileLocation(5, 6, 1)), 0);
    EXPECT_FALSE(module.HasRegisteredObjects());   // every occurrence goes
    // Two objects go, the shelf and the book it holds, so the person is told twice.
    EXPECT_EQ(person->restartedFor.size(), 2u);
    EXPECT_EQ(person->forgotHistory.size(), 2u);
    // The contents are removed before their container, hence 3 before 2.
    EXPECT_EQ(lamp->forgotten, (std::vector<s16>{3, 2}));
    EXPECT_EQ(person->forgotten, (std::vector<s16>{3, 2}));
    EXPECT_EQ(module.PersonCount(), 1);
    module.KillObject(1);
    EXPECT_EQ(module.PersonCount(), 0);
    module.KillObject(99);   // unknown: nothing
    // The lamp is the only object left, so the unknown id has removed nothing else.
    EXPECT_EQ(module.GetFirstObject(), lamp);
}

TEST_F(CreationTest, WallAndFloorObjectsRebuildTheLotAndRoomsAreReportedUnlessAllAreKilled)
{
    static u32 rebuilds;
    rebuilds = 0;
    gLotLevelHooks.rebuildWallsAndFloors = [] { ++rebuilds; };
    ObjectType* wall = AddType({.typeId = 0x150, .wallFlags = 4});
    // The first round kills the one object by id and the second kills everything, with the same
    // object set up both times.
    for (s32 round = 0; round < 2; ++round) {
        const s16 id = module.NewObject(wall, nullptr);
        WorldObjectImpl* object = module.GetObjectById(id);
        object->SetObjectData(7, 1);
        // Field 29 holds the room, and 12 is the argument expected in the room message further
        // down.
        object->SetObjectData(29, 12);
        recording::Recorded(object)->placeRoom = 12;   // parking it changes no room: only the module reports
        // Clearing here drops the creation messages and those of the round before, so only the
        // removal that follows is heard.
        recorder.heard.clear();
        if (round == 0)
            module.KillObject(id);
        else
            module.KillAllObjects();
    }
    // Only the single kill asked for a rebuild; killing everything did not, although the wall
    // object was among the killed.
    EXPECT_EQ(rebuilds, 1u);
    EXPECT_EQ(recorder.Count(kMsgRoomDirty), 0u);   // the last round killed all
    // A third object is killed singly to check the room message, which the clearing between the
    // rounds had hidden. It also brings the rebuild count from 1 to 2.
    const s16 id = module.NewObject(wall, nullptr);
    module.GetObjectById(id)->SetObjectData(7, 1);
    module.GetObjectById(id)->SetObjectData(29, 12);
    recording::Recorded(module.GetObjectById(id))->placeRoom = 12;
    module.KillObject(id);
    EXPECT_EQ(Count(kMsgRoomDirty, 12), 1u);
    EXPECT_EQ(rebuilds, 2u);
    // The hooks are global, so they are emptied to keep this counter out of later tests.
    gLotLevelHooks = {};
}

TEST_F(CreationTest, QueueKillQueuesOnceAndNotUnderAQueuedContainer)
{
    RecordingObject* box = PlaceGeneric(1);
    RecordingObject* toy = PlaceGeneric(2);
    ASSERT_TRUE(box && toy);
    box->AddSlot(0, 2);
    // Field 26 names the container, so both the box and the toy know of each other.
    toy->SetObjectData(26, 1);
    toy->SetObjectData(14, 1);
    // The second argument of 1 keeps the toy visible, so it is queued without the queued flag.
    module.QueueKill(2, 1);
    // The repeated call adds no second entry, and its 0 does not hide the toy afterwards either.
    module.QueueKill(2, 0);
    EXPECT_EQ(module.GetKillQueue(), (std::vector<s16>{2}));
    EXPECT_FALSE(toy->TestFlags(WorldObjectImpl::kFlagQueuedForKill));   // kept visible the first time
    module.ClearKillQueue();
    toy->PlaceAt(*box->GetPosition(), 1, box, 0);   // queueing took it out of the box: it goes back
    // Once the box is queued, the toy inside it needs no entry of its own, as contents are killed
    // with their container.
    module.QueueKill(1, 0);
    module.QueueKill(2, 0);
    EXPECT_EQ(module.GetKillQueue(), (std::vector<s16>{1}));
    EXPECT_TRUE(box->TestFlags(WorldObjectImpl::kFlagQueuedForKill));
    EXPECT_NE(std::find(box->log.begin(), box->log.end(), "RemoveFromWorld"), box->log.end());
    EXPECT_EQ(box->GetPosition()->first, kParkedFineCoordinate);   // parked
    EXPECT_EQ(box->GetPosition()->second, kParkedFineCoordinate);
    // An id without an object leaves the queue as it was.
    module.QueueKill(42, 0);
    EXPECT_EQ(module.GetKillQueue().size(), 1u);

    module.ClearKillQueue();
    // With the queue emptied first, the tick kills nothing, even though the box is flagged and
    // parked. Only an entry in the queue leads to removal.
    module.Tick(0);
    EXPECT_NE(module.GetObjectById(1), nullptr);
    EXPECT_NE(module.GetObjectById(2), nullptr);
}

TEST_F(CreationTest, AQueuedPartOfAGroupQueuesItsLeadUnlessDetachable)
{
    ObjectType* lead = AddThreePartGroup();
    ASSERT_EQ(module.NewObject(lead, nullptr), 1);
    // Queueing the third part puts the lead in the queue instead, so the group is handled as a
    // whole.
    module.QueueKill(3, 0);
    EXPECT_EQ(module.GetKillQueue(), (std::vector<s16>{1}));
    // The queue is emptied without being processed, so the group is still complete for the second
    // half.
    module.ClearKillQueue();

    dynamic_cast<RecordingPart*>(module.GetObjectById(3))->typeAttributeBits = 1u << 8;   // detachable: it goes alone
    module.QueueKill(3, 0);
    EXPECT_EQ(module.GetKillQueue(), (std::vector<s16>{3}));
    module.ProcessKillQueue();
    EXPECT_EQ(module.GetObjectById(3), nullptr);
    EXPECT_NE(module.GetObjectById(1), nullptr);
    EXPECT_NE(module.GetObjectById(2), nullptr);
    // The removed part was last in the chain, so the second part must now end it; a link left in
    // place would lead to a destroyed part.
    EXPECT_EQ(MultiTileFacetOf(module.GetObjectById(2))->GetNextPart(), nullptr);
}

TEST_F(CreationTest, KillingTheFocusOrASelectionLeavesNeitherBehind)
{
    LetPlayerMasksDecide();
    RecordingPerson* p1 = PlacePerson(1);
    RecordingPerson* p2 = PlacePerson(2);
    RecordingObject* chair = PlaceGeneric(3);
    ASSERT_TRUE(p1 && p2 && chair);
    ASSERT_EQ(module.SetFocusObject(chair), 1u);
    // Both players select the same person, so one kill has to replace both selections.
    RegistrySelection::SetPlayerSelection(0, p1);
    RegistrySelection::SetPlayerSelection(1, p1);
    p2->SetPersonData(Person::kFieldPlayerMask, 3);   // either player may direct it

    module.KillObject(3);
    EXPECT_EQ(module.GetFocusObject(), nullptr);
    module.KillObject(1);
    // The other person may be directed by either player and is the only one left, so both
    // selections move to him.
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), p2);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), p2);
    // With no other person, the selection is cleared.
    module.KillObject(2);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), nullptr);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), nullptr);
}

TEST_F(CreationTest, AfterKillAllObjectsTheNextIdIsOneAgainAlsoWithASpecialIdObject)
{
    static u32 drops;
    drops = 0;
    // The influence grid stands apart from the module's own tables, so its clearing is checked
    // separately.
    InfluenceMap influence(8, 8);
    InfluenceSources sources;
    // The shared instance must be the one made here, since the module is handed neither the grid
    // nor the sources.
    ASSERT_EQ(InfluenceSources::sInstance, &sources);
    // A source of no object of the module: only clearing the grid takes it out of the cell.
    EmitterSource foreign(nullptr, InfluenceArea{}, 0);
    influence.CellAt(2, 3)->push_back(&foreign);
    gLotLevelHooks.dropStaleObjectModels = [] { ++drops; };
    // Any value other than 0 will do; it has to be 0 again after the kill.
    CameraControlResourceIds[0] = 0x55;
    ASSERT_TRUE(PlaceGeneric(1));
    // Id 4 leaves a gap after 1, so an id search that carried on from the highest or last used id
    // would not give 1 at the end.
    ASSERT_TRUE(PlaceGeneric(4));
    RecordingObject* special = PlaceGeneric(ObjectModuleImpl::kSpecialRequest);
    ASSERT_TRUE(special);
    ASSERT_EQ(module.SetFocusObject(special), 1u);
    // The special object is both the focus and registered, so one kill has to clear each of these
    // references to it.
    module.RegisterObject(special);

    module.KillAllObjects();
    EXPECT_EQ(module.GetFirstObject(), nullptr);
    EXPECT_EQ(module.Count(), 0);
    EXPECT_EQ(module.GetObjectBySlot(16384), nullptr);
    EXPECT_EQ(module.GetFocusObject(), nullptr);
    EXPECT_FALSE(module.HasRegisteredObjects());
    EXPECT_EQ(recording::State::sLiveCount, 0);
    EXPECT_EQ(CameraControlResourceIds[0], 0u);
    EXPECT_EQ(drops, 1u) << "the lot level drops the models of the killed objects";
    gLotLevelHooks = {};
    EXPECT_TRUE(influence.CellAt(2, 3)->empty()) << "clearing the lot empties the grid";
    // Asking for id 0 leaves the choice to the module.
    RecordingObject* next = PlaceGeneric(0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetObjectId(), 1);
}

TEST_F(CreationTest, PlacingAndRemovingRecomputeTheRatingOnlyWhileThePresentationIsIdle)
{
    // The lot level's hook recomputes the play state's rating; here it counts.
    static u32 computes;
    computes = 0;
    gLotLevelHooks.computeRating = [] { ++computes; };
    LotPresentation presentation;
    gLotFlowState.presentation = &presentation;
    ASSERT_TRUE(PlaceGeneric(1));
    module.KillObject(1);
    // Placing counts once and removing counts once.
    EXPECT_EQ(computes, 2u);
    presentation.busy = 1;
    ASSERT_TRUE(PlaceGeneric(1));
    // While the presentation is busy, placing still succeeds but the count stays at 2.
    EXPECT_EQ(computes, 2u);
    // The hook is taken away while the presentation is made idle again, so the kill below has to
    // cope with a null hook.
    gLotLevelHooks.computeRating = nullptr;
    presentation.busy = 0;
    module.KillObject(1);
    EXPECT_EQ(computes, 2u) << "no lot level, no rating";
}

} // namespace objectmodule_creation_test
