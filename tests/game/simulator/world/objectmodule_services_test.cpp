// The object module's services: focus, registered objects, persons, relationship memories, messages, the
// tick, pushed interactions, trees, rooms, footprints and lot totals.
#include "../../support/recording_footprints.h"
#include "objectmodule_fixture.h"
#include "simulator/world/neighbor.h"

namespace objectmodule_services_test {

using objmtest::ObjectModuleTest;
using objmtest::TypeSpec;

using ServicesTest = ObjectModuleTest;

TEST_F(ServicesTest, TheFocusChangesOnlyFromNoneAndEachChangeIsAnnounced)
{
    // Of the calls below three change the focus: none to a, a to none, and none to b. Moving
    // straight from a to b is refused, so a caller has to clear the focus first.
    RecordingObject* a = PlaceGeneric(1);
    RecordingObject* b = PlaceGeneric(2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(module.SetFocusObject(nullptr), 1u);   // no focus: accepted, nothing changes
    EXPECT_EQ(recorder.Count(kMsgFocusObject), 0u);
    EXPECT_EQ(module.SetFocusObject(a), 1u);
    EXPECT_EQ(module.SetFocusObject(b), 0u);
    EXPECT_EQ(module.GetFocusObject(), a);
    EXPECT_EQ(module.SetFocusObject(a), 0u);          // even the same object
    EXPECT_EQ(module.SetFocusObject(nullptr), 1u);
    EXPECT_EQ(module.SetFocusObject(b), 1u);
    EXPECT_EQ(module.GetFocusObject(), b);
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<u32, u32>>{
                                  {kMsgFocusObject, 0}, {kMsgFocusObject, 0}, {kMsgFocusObject, 0}}));
}

TEST_F(ServicesTest, RegisteredObjectsAnnounceOnlyTurningEmptyOrNonEmpty)
{
    RecordingObject* a = PlaceGeneric(1);
    RecordingObject* b = PlaceGeneric(2);
    // Registrations are kept as a list with repeats: a, a, b. The message goes out on the first
    // entry and again when the last one leaves, so the two calls after the first are silent.
    module.RegisterObject(a);
    module.RegisterObject(a);
    module.RegisterObject(b);
    EXPECT_EQ(recorder.Count(kMsgObjectRegistration), 1u);
    // Takes out one of a's two entries, which leaves a, b. It needs a second call to be gone.
    module.UnregisterObject(a);
    EXPECT_EQ(module.RegisteredCount(), 2);
    EXPECT_EQ(module.GetRegistered(0), a);
    EXPECT_EQ(module.GetRegistered(1), b);
    module.UnregisterObject(b);
    EXPECT_EQ(recorder.Count(kMsgObjectRegistration), 1u);
    module.UnregisterObject(a);
    EXPECT_FALSE(module.HasRegisteredObjects());
    EXPECT_EQ(recorder.Count(kMsgObjectRegistration), 2u);
    module.UnregisterObject(a);   // not there: nothing
    EXPECT_EQ(recorder.Count(kMsgObjectRegistration), 2u);
}

TEST_F(ServicesTest, NextPersonWalksThePersonsList)
{
    // 0 asks for the first person; any other id asks for the person after that one. The generic
    // object 4 between the two persons is passed over, but as a starting point it gives null.
    EXPECT_EQ(module.NextPerson(0), nullptr);
    RecordingPerson* p1 = PlacePerson(3);
    ASSERT_TRUE(PlaceGeneric(4));
    RecordingPerson* p2 = PlacePerson(5);
    EXPECT_EQ(module.NextPerson(0), p1);
    EXPECT_EQ(module.NextPerson(3), p2);
    EXPECT_EQ(module.NextPerson(5), nullptr);
    EXPECT_EQ(module.NextPerson(4), nullptr);   // not a person
}

TEST_F(ServicesTest, RelationshipMemoriesAreThreeBitFieldsOfTheThirdValue)
{
    Neighborhood neighborhood;
    // Neighbours 1 and 2 go into the slots of the same number, and the memory calls below name
    // them by those numbers.
    Neighbor& x = *new Neighbor(1, nullptr);
    Neighbor& y = *new Neighbor(2, nullptr);
    neighborhood.SetNeighborSlot(1, &x);
    neighborhood.SetNeighborSlot(2, &y);
    gNeighborhood = &neighborhood;
    // Just two values exist for neighbour 2, so writing a memory has to add the third without
    // disturbing 40 and 50.
    x.GetRelationshipTable().Set(2, 0, 40);   // two values: grown to three
    x.GetRelationshipTable().Set(2, 1, 50);

    module.SetRelationshipMemory(1, 2, 2, 5);
    EXPECT_EQ(module.GetRelationshipMemory(1, 2, 2), 5);
    EXPECT_EQ(module.FindRelationshipMemory(1, 2, 5), 2);
    EXPECT_EQ(x.GetRelationshipTable().Count(2), 3);
    EXPECT_EQ(x.GetRelationshipTable().Get(2, 0), 40u);
    EXPECT_EQ(x.GetRelationshipTable().Get(2, 1), 50u);
    // Memory i takes three bits from bit 3 * i, so index 2 starts at bit 6: 5 << 6 = 320.
    EXPECT_EQ(x.GetRelationshipTable().Get(2, 2), 5u << 6);
    EXPECT_EQ(x.IsStale(), 1u);   // a record for a type starts fresh: both were marked changed
    EXPECT_EQ(y.IsStale(), 1u);

    // 15 is cut to its low three bits, 7, and stored from bit 9. A value let through whole would
    // spill into memory 4.
    module.SetRelationshipMemory(1, 2, 3, 15);   // low three bits: 7, the neighbours untouched
    EXPECT_EQ(module.GetRelationshipMemory(1, 2, 3), 7);
    EXPECT_EQ(module.GetRelationshipMemory(1, 2, 2), 5);
    // Looking for 6 passes the 5 at index 2 and stops at the 7 at index 3, so a match need not be
    // equal. Nothing in three bits can match 8, which gives -1.
    EXPECT_EQ(module.FindRelationshipMemory(1, 2, 6), 3);
    EXPECT_EQ(module.FindRelationshipMemory(1, 2, 8), -1);

    // An index outside 0..7 reads 0 and writes nothing.
    const u32 word = x.GetRelationshipTable().Get(2, 2);
    // Index 8 would still fit the 32-bit word, at bits 24 to 26, so the limit has to be checked
    // and not left to the width. Index 11 would start at bit 33 and -1 below bit 0.
    for (s32 index : {-1, 8, 11}) {
        module.SetRelationshipMemory(1, 2, index, 7);
        EXPECT_EQ(module.GetRelationshipMemory(1, 2, index), 0);
    }
    EXPECT_EQ(x.GetRelationshipTable().Get(2, 2), word);
    // An unknown neighbour: nothing.
    EXPECT_EQ(module.GetRelationshipMemory(9, 2, 0), 0);
    EXPECT_EQ(module.FindRelationshipMemory(9, 2, 0), -1);
}

TEST_F(ServicesTest, MessageTwoThirtyEightReportsTheRoomUnlessOutside)
{
    RecordingObject* inside = PlaceGeneric(1);
    RecordingObject* outside = PlaceGeneric(2);
    // Data field 29 holds the object's room; the handler reads it from the object whose id comes
    // with the message.
    inside->SetObjectData(29, 4);
    outside->SetObjectData(29, ObjectModuleImpl::kRoomOutside);
    EXPECT_EQ(module.HandleMessage(kMsgObjectRoomChanged, 2), 1u);
    // The return value says that the message was handled, not that anything was broadcast.
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(module.HandleMessage(kMsgObjectRoomChanged, 1), 1u);
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<u32, u32>>{{kMsgRoomChanged, 4}}));
    EXPECT_EQ(module.HandleMessage(kMsgObjectRoomChanged, 77), 1u);   // unknown id: handled, nothing said

    // Attribute bit 6 marks the objects this message refreshes. The other object lacks it, so its
    // log stays empty.
    inside->typeAttributeBits = 1u << 6;
    EXPECT_EQ(module.HandleMessage(kMsgRefreshFlagged, 0), 1u);
    EXPECT_EQ(inside->log, (std::vector<std::string>{"RefreshAgainstRooms"}));
    EXPECT_TRUE(outside->log.empty());
    // A message the module does not act on answers 0.
    EXPECT_EQ(module.HandleMessage(kMsgObjectCreated, 1), 0u);
}

TEST_F(ServicesTest, TickOneLeavesTheKillQueueAndTickZeroWorksItOff)
{
    ASSERT_TRUE(PlaceGeneric(1));
    // Queuing does not remove the object. It stays reachable by id until the queue is worked off,
    // which Tick(0) does and Tick(1) does not.
    module.QueueKill(1, 0);
    EXPECT_EQ(module.Tick(1), 0);
    EXPECT_EQ(module.GetKillQueue().size(), 1u);
    EXPECT_NE(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.Tick(0), 0);
    EXPECT_TRUE(module.GetKillQueue().empty());
    EXPECT_EQ(module.GetObjectById(1), nullptr);
}

TEST_F(ServicesTest, TheModuleIsBusyWhileFourOrMoreKillsWait)
{
    for (s32 id = 1; id <= 4; ++id)
        ASSERT_TRUE(PlaceGeneric(id));
    for (s32 id = 1; id <= 3; ++id)
        module.QueueKill(id, 0);
    // Three and four are tested on either side of the limit, so a change from "four or more" to
    // "more than four" fails here.
    EXPECT_FALSE(module.IsBusy()) << "three waiting";
    module.QueueKill(4, 0);
    EXPECT_TRUE(module.IsBusy()) << "four waiting";
    module.Tick(0);
    EXPECT_FALSE(module.IsBusy()) << "the tick worked them off";
}

TEST_F(ServicesTest, TheTickSelectsAPersonForPlayerZeroWhenNoneIsSelected)
{
    // The person has no neighbour record, so without this switch it could not be directed and the
    // tick would have nobody to select.
    LetPlayerMasksDecide();
    RecordingPerson* person = PlacePerson(1);
    module.Tick(1);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), person);
    module.Tick(1);
    // The second tick finds player 0 already provided for and does not ask again, so the call
    // count stays at 1.
    EXPECT_EQ(RegistrySelectionDouble::selectNextCalls, 1u);
}

TEST_F(ServicesTest, PushInteractionNeedsAPersonATargetAValidIndexAndTheController)
{
    RecordingPerson* person = PlacePerson(1);
    RecordingObject* sofa = PlaceGeneric(2);
    RecordingObject* controller = PlaceGeneric(3);
    ASSERT_TRUE(person && sofa && controller);
    // Four entries, of which index 0 cannot be pushed: 1 to 3 are valid, while 0, 4 and -1 are
    // refused.
    recording::CountedInteractions entries(4);
    sofa->interactionTable = &entries;
    // These arguments are valid in themselves; the push fails because no controller id has been
    // set.
    EXPECT_EQ(module.PushInteraction(1, 2, 1, 1), 0u);   // no controller yet
    module.SetInteractionControllerId(3);
    struct Case {
        s32 person, target, index;
        u32 want;
    };
    // Each refused row breaks one condition: a bad index three times, an actor that is no person,
    // target id 0, and a target without a table. Just the last row succeeds, so the queue must end
    // with one action.
    const Case cases[] = {{1, 2, 0, 0}, {1, 2, 4, 0}, {1, 2, -1, 0}, {2, 2, 1, 0}, {1, 0, 1, 0},
                          {1, 3, 1, 0},   // the controller has no interaction table
                          {1, 2, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.person << " " << c.target << " " << c.index);
        EXPECT_EQ(module.PushInteraction(c.person, c.target, c.index, 7), c.want);
    }
    ASSERT_EQ(person->GetActionQueue().Count(), 1);
    const Action& pushed = *person->GetActionQueue().GetEntry(0);
    EXPECT_EQ(pushed.actor, static_cast<WorldObject*>(person));
    // The action is aimed at the controller, not at the sofa. The sofa travels as the first
    // argument, its id 2.
    EXPECT_EQ(pushed.target, static_cast<WorldObject*>(controller));
    EXPECT_EQ(pushed.iconObject, nullptr);
    EXPECT_EQ(pushed.priority, 100);
    EXPECT_EQ(std::vector<s16>(pushed.arguments, pushed.arguments + 4), (std::vector<s16>{2, 3, 1, 0}));
}

TEST_F(ServicesTest, TreesRunOnObjectsThatHaveThemWithTheArgumentFirst)
{
    RecordingObject* a = PlaceGeneric(1);
    RecordingObject* b = PlaceGeneric(2);
    // A tree is looked up by name on each object and run by the number found there. The recorded
    // pair is that number, 40, followed by the argument 9.
    a->trees["evict lot"] = 40;
    module.RunTreeOnAllObjects("evict lot", 9);
    EXPECT_EQ(a->treeRuns, (std::vector<std::pair<s16, s16>>{{40, 9}}));
    EXPECT_TRUE(b->treeRuns.empty());
    // A null object is accepted and nothing runs.
    module.RunTreeOnObject(nullptr, "evict lot", 1);
}

TEST_F(ServicesTest, DailyUpdateRoomsRoutingAndFootprintsReachEveryObject)
{
    RecordingPerson* person = PlacePerson(1);
    RecordingObject* lamp = PlaceGeneric(2);
    RecordingObject* upstairs = PlaceGeneric(3);
    // The lamp at level 0 and the other object at level 2 show which levels a refresh reaches:
    // with 1 the lamp is moved up to level 1 and refreshed, while level 2 is left alone.
    lamp->SetLevel(0);
    upstairs->SetLevel(2);
    lamp->placeRoom = 6;
    upstairs->placeRoom = 8;

    module.DailyUpdate();
    EXPECT_EQ(person->dailyUpdates, 1u);
    EXPECT_EQ(lamp->dailyUpdates, 1u);

    module.RefreshObjectRooms(1);
    EXPECT_EQ(lamp->GetLevel(), 1);   // level 0 is forced to 1
    EXPECT_EQ(lamp->GetObjectData(29), 6);
    EXPECT_EQ(upstairs->GetObjectData(29), 0);
    EXPECT_EQ(person->GetRoom(), 1) << "the person takes its recomputed room";
    EXPECT_EQ(lamp->log.back(), "RunEventTree 7");
    EXPECT_TRUE(upstairs->log.empty());
    // 0 does not mean level 0: the object on level 2 now gets its room 8 as well.
    module.RefreshObjectRooms(0);
    EXPECT_EQ(upstairs->GetObjectData(29), 8);

    RecordingDoor* door = new RecordingDoor(AddType({.typeId = 0x300, .kind = 8, .group = 4}), nullptr, &module);
    // Set before the object is added, so that the door is listed when the module takes it in.
    door->typeAttributeBits = 1u << 15;   // a door part: on the module's door list
    ASSERT_EQ(module.AddObject(door, 4, 1), 4);
    // A score of 7 is planted so that the wipe can be seen; afterwards both scores read 10001.
    door->SetScore(2, 7.0f);
    person->GetRouteStack().assign(2, RouteRequest{1});
    module.RefreshRouting();
    for (const RouteRequest& request : person->GetRouteStack())
        EXPECT_EQ(request.started, 0u) << "the person's route requests start again";
    EXPECT_EQ(door->GetScore(1), 10001.0f) << "every door's scores are wiped";
    EXPECT_EQ(door->GetScore(2), 10001.0f);

    RecordingFootprints::Install();
    RoomManager rooms;
    // The global points at a local object, so it is cleared again before the test returns.
    gRoomManager = &rooms;
    module.RebuildFootprints();
    EXPECT_EQ(RecordingFootprints::clears, 1u) << "the lists are emptied first";
    EXPECT_EQ(RecordingFootprints::updated, (std::vector<WorldObjectImpl*>{lamp, upstairs, door}));   // not the person
    gRoomManager = nullptr;
    RecordingFootprints::Uninstall();
}

TEST_F(ServicesTest, LotTotalsCountStructureAndFurnitureOnce)
{
    RecordingObject* wall = PlaceGeneric(1);
    RecordingObject* sofa = PlaceGeneric(2);
    RecordingObject* tray = PlaceGeneric(3);
    // NewObject answers an id, so the object is fetched by it. Its kind is 7, and its large
    // values, 999 and 9, would show in the totals if it were counted.
    WorldObjectImpl* controller = module.GetObjectById(module.NewObject(AddType({.typeId = 0x170, .kind = 7}), nullptr));
    ASSERT_TRUE(wall && sofa && tray && controller);
    wall->SetObjectData(41, 100);
    sofa->catalogCategory = 2;
    sofa->SetObjectData(41, 80);
    // Field 15 halves the value in field 41, so the sofa adds 80 / 2 = 40 to the second total.
    sofa->SetObjectData(15, 1);   // halved
    // Category 4 keeps the tray's 30 out of both values: the first total stays at the wall's 100
    // and the second at the sofa's 40.
    tray->catalogCategory = 4;   // neither
    tray->SetObjectData(41, 30);
    tray->SetObjectData(59, 1);
    controller->SetObjectData(59, 9);
    controller->SetObjectData(41, 999);
    s32 a = -1, b = -1, c = -1, d = -1;
    module.ComputeLotTotals(a, b, c, d);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 40);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 1);
}

TEST_F(ServicesTest, PersonsAvailabilityAndTheLotsSettledState)
{
    LetPlayerMasksDecide();
    RecordingPerson* person = PlacePerson(1);
    EXPECT_TRUE(module.AnyPersonAvailable());
    // The limit lies at -30 and is itself still available: -30.5 rules the person out and -30.0
    // does not.
    person->SetMotive(11, -30.5f);   // deeply asleep
    EXPECT_FALSE(module.AnyPersonAvailable());
    person->SetMotive(11, -30.0f);
    EXPECT_TRUE(module.AnyPersonAvailable());
    person->SetPersonData(Person::kFieldPlayerMask, 0);   // neither player may direct it
    EXPECT_FALSE(module.AnyPersonAvailable());
    // The mask is set back first, so that field 34 is what makes the person unavailable in the
    // next check.
    person->SetPersonData(Person::kFieldPlayerMask, 2);
    person->SetObjectData(34, 1);
    EXPECT_FALSE(module.AnyPersonAvailable());

    EXPECT_FALSE(module.IsLotSettled());   // no neighbourhood
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    EXPECT_FALSE(module.IsLotSettled());
    // A neighbourhood alone is not enough; the lot counts as settled once this transition entry is
    // set too.
    gLotFlowState.lotTransition[1] = 1;
    EXPECT_TRUE(module.IsLotSettled());
    gNeighborhood = nullptr;   // the persons the module removes at its end must not reach a neighbourhood gone
}

TEST_F(ServicesTest, SelectionsAreRestoredFromTheRememberedNeighbours)
{
    // The type id 0x777 is the link: remembered neighbour 2 has person id 0x777, and the person on
    // the lot is found by that type.
    RecordingPerson* person = PlacePerson(1, 0x777);
    Neighborhood neighborhood;
    Neighbor* neighbor = new Neighbor(2, nullptr);
    neighbor->SetPersonId(0x777);
    neighborhood.SetNeighborSlot(2, neighbor);
    gNeighborhood = &neighborhood;
    gLotFlowState.rememberedNeighbor[0] = 2;
    gLotFlowState.rememberedNeighbor[1] = 1;   // an empty slot
    // Player 1 starts with a selection, to show that a remembered neighbour whose slot is empty
    // clears it and does not leave the old one.
    RegistrySelection::SetPlayerSelection(1, person);
    module.RestorePlayerSelections();
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), person);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), nullptr);
    // The new person takes the next free id, 2, since 1 is in use. A null type makes no person.
    EXPECT_EQ(module.CreatePerson(AddType({.typeId = 0x778, .kind = 2}))->GetObjectId(), 2);
    EXPECT_EQ(module.CreatePerson(nullptr), nullptr);
    gNeighborhood = nullptr;   // the persons the module removes at its end must not reach a neighbourhood gone
}

} // namespace objectmodule_services_test

namespace objectmodule_services_test {

TEST_F(ServicesTest, ResettingTheObjectListLeavesNoObjectOrLotListBehind)
{
    RecordingObject* a = PlaceGeneric(1);
    RecordingObject* b = PlaceGeneric(2);
    ASSERT_TRUE(a && b);
    // One entry is put into each list the reset must empty: a registered object, the focus, a
    // queued kill and a global routing slot.
    module.RegisterObject(a);
    module.SetFocusObject(b);
    module.QueueKill(2, 0);
    module.AddGlobalRoutingSlot(RoutingSlot());
    // Registering already announced itself once. Clearing the record makes the single message
    // counted below the one for the list turning empty.
    recorder.heard.clear();

    module.ResetObjectList();
    EXPECT_EQ(module.GetFirstObject(), nullptr);
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.GetObjectById(2), nullptr);
    EXPECT_FALSE(module.HasRegisteredObjects());
    EXPECT_TRUE(module.GetKillQueue().empty());
    EXPECT_EQ(module.GetFocusObject(), nullptr);
    EXPECT_EQ(module.GlobalRoutingSlotCount(), 0);
    EXPECT_EQ(recorder.Count(kMsgObjectRegistration), 1u);

    // An empty module stays empty and announces nothing.
    recorder.heard.clear();
    module.ResetObjectList();
    EXPECT_EQ(module.GetFirstObject(), nullptr);
    EXPECT_EQ(recorder.Count(kMsgObjectRegistration), 0u);
}

} // namespace objectmodule_services_test
