// The person's tree control: trees of other objects pushed on the person's stack and noted with their depth
// and the objects' user counts, the pops that end them and the running action, the running action's
// bookkeeping, and the restart with no object or with an object.
#include "kin_double.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kinanim_double.h"
#include "../../support/recording_object.h"
#include "../objects/operand_fixture.h"
#include "anim_player_builders.h"
#include "foundation/debugstream.h"
#include "simulator/action.h"
#include "simulator/people/person.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../../support/registry_selection_double.h"
#include "simulator/people/personkin.h"
#include "interactor_tools.h"
#include "stubs/unlk_interactors_stub.h"

namespace persontreecontrol_test {

using namespace optest;

constexpr s32 kUsers = Person::kObjectFieldUsers;
constexpr u32 kPassOn = Action::kFlagAtHead;   // a finished head with it keeps the person running

// The person's drawn character plays a main animation and a layered one; the caller frees the player
// before `made` goes.
EAnimPlayer* PlayOnKin(Person* person, animtest::Resources& made)
{
    made.Character(0xC1, {{-1, {0, 0, 0}}});
    made.Anim(0xA1, 10, 1);
    made.Anim(0xA2, 10, 1);
    EAnimPlayer* player = person->GetKin()->GetAnimPlayer();
    player->SetCharacter(0xC1, 0, 0);
    player->StartTrack(1, 0xA1);
    // Tracks 1 and 0x100 run side by side, so a test can tell whether a restart stops the whole
    // character or just its main animation.
    player->SetTrackWeight(player->StartTrack(0x100, 0xA2), true, 1.0f);
    return player;
}

// The person starts with one frame of its own, so a stack count of 1 means that no foreign tree
// runs, and the first PushTreeOn lands at depth 2. The sofa and the lamp record their restarts and
// event trees, which the tests read to see what a restart did to them.
class TreeControlTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        // The tool doubles and the selection outlive a test, so they are reset here and again in
        // TearDown. A selection or pending request left behind would steer a restart in the next
        // test.
        interactor_tools::ResetTools();
        RegistrySelectionDouble::Install();
        person = PlacePerson(1);
        sofa = Place<RecordingObject>(2);
        lamp = Place<RecordingObject>(3);
        ASSERT_TRUE(person && sofa && lamp);
        PushFrame(person, 0);   // the person's own tree
    }
    void TearDown() override
    {
        interactor_tools::ResetTools();
        RegistrySelectionDouble::Install();
        DebugStream::SetSink(nullptr, nullptr);
        // Tests point this at a RoomManager local to the test body, which is gone by the time
        // TearDown runs, so it is cleared before the base class takes the rest down.
        gRoomManager = nullptr;
        OperandFixture::TearDown();
    }

    // What the runner does when the top frame returns.
    static void PopFrame(Person* p)
    {
        // The frame goes first and the person hears of it afterwards, since OnFramePopped judges
        // its entries by how deep the stack still is, not by which frame went.
        p->GetStack().Pop();
        p->OnFramePopped();
    }

    // Without an icon argument the action shows its target. Passing another object, such as the
    // person, separates the two, so a test can name an object by target alone or by icon alone. A
    // null icon means the target, not an empty icon.
    Action MakeAction(WorldObject* target, s32 priority = 30, u32 flags = 0, WorldObject* icon = nullptr)
    {
        Action action;
        action.actor = person;
        action.target = target;
        action.iconObject = icon ? icon : target;
        action.priority = priority;
        action.flags = flags;
        return action;
    }
    // Queues the actions as they stand, the first one running.
    void Run(std::vector<Action> actions)
    {
        for (const Action& action : actions)
            ASSERT_TRUE(person->PushAction(action));
        person->SetRunningFlag(1);
    }
    std::vector<WorldObject*> Targets()
    {
        std::vector<WorldObject*> out;
        for (s32 i = 0; i < person->GetActionQueue().Count(); ++i)
            out.push_back(person->GetActionQueue().GetEntry(i)->target);
        return out;
    }

    Person* person = nullptr;
    RecordingObject* sofa = nullptr;
    RecordingObject* lamp = nullptr;
};

// ---- Pushing and popping trees of other objects ----------------------------------------------------------

TEST_F(TreeControlTest, APushedTreeIsNotedWithItsDepthAndCountsAUserUntilItsFramePops)
{
    // Starting at 4 shows that pushes add to the count and do not set it: two pushes make it 6,
    // and the two pops at the end bring it back to 4.
    sofa->SetObjectData(kUsers, 4);
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    EXPECT_EQ(person->GetStack().Count(), 3);
    EXPECT_EQ(person->GetTopFrame()->GetStackObject(), sofa->GetObjectId());
    ASSERT_EQ(person->GetInteractingWith().size(), 2u);
    // The noted depth is the stack count right after the push. The person's own frame is 1, so the
    // two trees sit at 2 and 3.
    EXPECT_EQ(person->GetInteractingWith()[0].depth, 2u);
    EXPECT_EQ(person->GetInteractingWith()[1].depth, 3u);
    EXPECT_EQ(sofa->GetObjectData(kUsers), 6);
    EXPECT_EQ(person->GetInteractingWithObject(), static_cast<WorldObject*>(sofa));

    // A frame pushed above them that is not another object's tree changes nothing when it pops.
    PushFrame(person, 0);
    // The popped frame sat at depth 4. Three frames are left, enough to reach both entries, so
    // neither one ends.
    PopFrame(person);
    EXPECT_EQ(person->GetInteractingWith().size(), 2u);
    EXPECT_EQ(sofa->GetObjectData(kUsers), 6);

    PopFrame(person);
    PopFrame(person);
    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_EQ(sofa->GetObjectData(kUsers), 4) << "both users gone: the count is as before";
}

TEST_F(TreeControlTest, AFailedPushLeavesTheListAndTheCountAlone)
{
    // Both failures, a missing tree and a missing object, must come before the entry is noted and
    // the user counted, or a later pop would take away a user that was never added.
    EXPECT_FALSE(person->PushTreeOn(sofa, nullptr, 999, true)) << "no such tree";
    EXPECT_FALSE(person->PushTreeOn(nullptr, nullptr, kLoopTree, true));
    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_EQ(sofa->GetObjectData(kUsers), 0);
    EXPECT_EQ(person->GetStack().Count(), 1);
}

TEST_F(TreeControlTest, AFramePoppedTogetherWithOthersStillEndsItsEntry)
{
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    PushFrame(person, 0);
    // The stack loses two frames before the person hears of it (as when a run is cut short).
    person->GetStack().Pop();
    // The stack falls from 3 frames to 1 with a single notice. The sofa's entry has depth 2, which
    // the stack no longer reaches, so it ends.
    person->GetStack().Pop();
    person->OnFramePopped();
    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_EQ(sofa->GetObjectData(kUsers), 0);
}

TEST_F(TreeControlTest, TheIconGoesToTheLastFlaggedEntryWhenAnEntryPops)
{
    Run({MakeAction(lamp)});
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, true));
    EXPECT_EQ(person->GetRunningIcon(), static_cast<WorldObject*>(sofa)) << "a flagged push shows its object";
    ASSERT_TRUE(person->PushTreeOn(lamp, nullptr, kLoopTree, false));
    EXPECT_EQ(person->GetRunningIcon(), static_cast<WorldObject*>(sofa)) << "an unflagged one does not";
    // The icon is pointed elsewhere first; otherwise the check after the pop would also hold if
    // the pop had left the icon untouched.
    person->GetActionQueue().SetEntryIcon(0, person);
    PopFrame(person);   // the lamp's frame: the sofa's flagged entry shows again
    EXPECT_EQ(person->GetRunningIcon(), static_cast<WorldObject*>(sofa));
    EXPECT_EQ(person->GetRunningFlag(), 1u) << "an entry is left: the action goes on";
}

TEST_F(TreeControlTest, TheLastEntryPoppedEndsTheRunningAction)
{
    struct Case {
        const char* what;
        u32 headFlags;
        u32 runningAfter;
        size_t left;
    } cases[] = {
        {"plain head: the next one waits", 0, 0, 1},
        {"a head that passes the turn on: the next one runs", kPassOn, 1, 1},
    };
    for (const Case& c : cases) {
        person->GetActionQueue().Init();
        Run({MakeAction(sofa, 30, c.headFlags), MakeAction(lamp, 20)});
        ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
        PopFrame(person);
        EXPECT_EQ(Targets(), std::vector<WorldObject*>{lamp}) << c.what;
        EXPECT_EQ(person->GetRunningFlag(), c.runningAfter) << c.what;
        // 20 is the priority of the lamp's action once it runs; 100 is what the field holds while
        // no action is running.
        EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), c.runningAfter ? 20 : 100) << c.what;
    }
}

TEST_F(TreeControlTest, AnEntryPoppedUnderAPassingHeadEndsTheActionEvenWithEntriesLeft)
{
    // The sofa's tree will sit at depth 2, the lamp's at 3 and an own frame at 4. Popping 4
    // removes no entry. Popping 3 removes the lamp's, and the head's flag is then enough to end
    // the action although the sofa's entry remains.
    Run({MakeAction(sofa, 30, kPassOn), MakeAction(lamp, 20)});
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    ASSERT_TRUE(person->PushTreeOn(lamp, nullptr, kLoopTree, false));
    PushFrame(person, 0);
    PopFrame(person);   // no entry removed: nothing ends
    EXPECT_EQ(person->GetActionQueue().Count(), 2);
    PopFrame(person);   // the lamp's entry
    EXPECT_EQ(Targets(), std::vector<WorldObject*>{lamp});
    EXPECT_EQ(person->GetRunningFlag(), 1u);
    EXPECT_EQ(person->GetInteractingWith().size(), 1u);
}

// ---- The running action's bookkeeping --------------------------------------------------------------------

TEST_F(TreeControlTest, AFoundActionRunsAtTheHeadAndSetsTheRunningFields)
{
    Run({MakeAction(lamp, 10)});
    person->SetRunningFlag(0);
    // The nines and the motive change stand for what an earlier action left behind; starting an
    // action that has a target must clear them.
    for (u32 field : {38u, 39u, 71u, 72u, 73u})
        person->SetPersonData(field, 9);
    person->GetMotiveChanges() = {{7, 0.5f, 50.0f}};
    ASSERT_TRUE(person->RunFoundAction(MakeAction(sofa, 40)));
    EXPECT_EQ(Targets(), (std::vector<WorldObject*>{sofa, lamp}));
    EXPECT_EQ(person->GetRunningFlag(), 1u);
    EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 40);
    for (u32 field : {38u, 39u, 71u, 72u, 73u})
        EXPECT_EQ(person->GetPersonData(field), 0) << field;
    EXPECT_TRUE(person->GetMotiveChanges().empty());

    // Without a target the route fields stay; nothing running gives the empty action's priority.
    person->SetPersonData(38, 9);
    person->GetActionQueue().GetEntry(0)->target = nullptr;
    person->RefreshRunningAction();
    EXPECT_EQ(person->GetPersonData(38), 9);
    // The sofa's action is still at the head with priority 40, but with the flag down it does not
    // count as running, so the field goes to 100.
    person->SetRunningFlag(0);
    person->RefreshRunningAction();
    EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 100);
}

TEST_F(TreeControlTest, AFoundActionForAFullQueueChangesNothing)
{
    for (u32 i = 0; i < ActionQueue::kCapacity; ++i)
        ASSERT_TRUE(person->PushAction(MakeAction(lamp, 10)));
    // 5 is neither the waiting head's 10 nor the 100 of an idle person, so it shows that a refused
    // action does not refresh the field at all.
    person->SetPersonData(Person::kFieldRunningPriority, 5);
    EXPECT_FALSE(person->RunFoundAction(MakeAction(sofa, 40)));
    EXPECT_EQ(person->GetRunningFlag(), 0u) << "the waiting head is not taken for the running one";
    EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 5);
}

TEST_F(TreeControlTest, RemovingAnActionTellsItsTarget)
{
    sofa->typeAttributeBits = 1u << 4;
    Run({MakeAction(lamp), MakeAction(sofa)});
    // This action names the same target as the queued one but lies outside the queue, so the
    // refusal shows that RemoveAction goes by the entry itself and not by its contents.
    Action elsewhere = MakeAction(sofa);
    EXPECT_FALSE(person->RemoveAction(&elsewhere)) << "not an entry of the queue";
    EXPECT_TRUE(person->RemoveAction(person->GetActionQueue().GetEntry(1)));
    EXPECT_EQ(Targets(), std::vector<WorldObject*>{lamp});
    EXPECT_EQ(sofa->log.back(), "RunEventTree 4");
}

// ---- Restart with no object ------------------------------------------------------------------------------

TEST_F(TreeControlTest, ARestartUnwindsTheForeignTreesRestartsTheirObjectsAndStartsAgain)
{
    animtest::Resources made;
    EAnimPlayer* player = PlayOnKin(person, made);
    ASSERT_TRUE(player->IsTrackActive(1) && player->IsTrackActive(0x100));
    RecordingPerson* other = Place<RecordingPerson>(4, kPersonType);
    ASSERT_NE(other, nullptr);
    // The stack grows to four frames: own tree, sofa, another own frame, lamp. To reach the sofa's
    // frame the restart has to unwind through the one in the middle, which has no entry.
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    PushFrame(person, 0);
    ASSERT_TRUE(person->PushTreeOn(lamp, nullptr, kLoopTree, false));
    person->SetErrorCode(7);
    person->SetPersonData(0, 1);
    person->SetPersonData(59, 3);
    person->SetObjectData(34, 1);
    person->SetObjectData(9, 2);
    person->Restart(0);

    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_EQ(sofa->GetObjectData(kUsers), 0);
    EXPECT_EQ(lamp->GetObjectData(kUsers), 0);
    // Nothing but the type's main tree (when it has one that loads) is left on the stack.
    ASSERT_LE(person->GetStack().Count(), 1);
    if (person->GetTopFrame()) {
        EXPECT_EQ(person->GetTopFrame()->GetTreeId(), person->GetTypeAttribute(1));
    }
    EXPECT_EQ(person->GetErrorCode(), 0);
    // The objects restart, the last pushed first, and every other person lets go of each before.
    EXPECT_EQ(lamp->restarts, std::vector<s32>{0});
    EXPECT_EQ(sofa->restarts, std::vector<s32>{0});
    EXPECT_EQ(other->restartedFor, (std::vector<WorldObjectImpl*>{lamp, sofa}));
    for (s32 field : {0, 59})
        EXPECT_EQ(person->GetPersonData(u32(field)), 0) << field;
    EXPECT_EQ(person->GetObjectData(34), 0);
    EXPECT_EQ(person->GetObjectData(9), 0);
    EXPECT_FALSE(person->TestFlags(Person::kFlagRestarting));
    const KinAnimDouble* controller = AnimDouble(person);
    EXPECT_EQ(controller->CountCalls(21), 1u);
    EXPECT_EQ(controller->CountCalls(5), 1u);
    EXPECT_EQ(controller->CountCalls(6), 1u);
    EXPECT_FALSE(player->IsTrackActive(1)) << "every track of the drawn character stopped";
    EXPECT_FALSE(player->IsTrackActive(0x100));
    player->FreeAll();
}

TEST_F(TreeControlTest, APersonThatKeepsItsObjectsRunningStillUnwindsTheirTrees)
{
    // With this flag the sofa is let go of without being restarted: its entry goes and its user
    // count falls from 1 to 0, but its restart list stays empty.
    person->SetFlags(Person::kFlagKeepInteracting, true);
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    person->Restart(0);
    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_EQ(sofa->GetObjectData(kUsers), 0);
    EXPECT_TRUE(sofa->restarts.empty());
}

TEST_F(TreeControlTest, AnEntryTheStackNoLongerReachesIsDroppedWithoutPopping)
{
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    person->GetInteractingWith().back().depth = 40;   // deeper than the stack has ever been
    sofa->SetObjectData(kUsers, 1);
    person->GetInteractingWith().push_back({lamp, 0, false});   // a record that names no depth at all
    // The lamp's entry was added by hand and not through PushTreeOn, so its user is counted by
    // hand too. Neither entry matches a frame, since 40 is beyond the stack and 0 lies below the
    // person's own frame at 1, yet the restart takes both counts from 1 to 0.
    lamp->SetObjectData(kUsers, 1);
    person->Restart(0);
    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_EQ(sofa->GetObjectData(kUsers), 0);
    EXPECT_EQ(lamp->GetObjectData(kUsers), 0);
}

TEST_F(TreeControlTest, TheRestartSetsTheAnimationStateBySuit)
{
    struct Case {
        s16 suit;
        s16 before;
        s16 after;
    } cases[] = {
        {0, 0x85, 0x05},   // only 0x80 goes
        {1, 0x80, 0x01},   // suit 1: 0x1, and 0x2 for a type without the person record flag
    };
    for (const Case& c : cases) {
        person->SetPersonData(Person::kFieldSuit, c.suit);
        person->SetPersonData(Person::kFieldAnimationState, c.before);
        person->Restart(0);
        // For suit 1 a type that lacks the record flag gives 0x01 | 0x02 = 0x03, and one that has
        // it gives 0x01. For suit 0 the extra bit stays 0, so 0x85 just loses 0x80 and becomes
        // 0x05.
        const s16 noRecord = c.suit == 1 && person->LacksTypeRecordFlag() ? 0x2 : 0;
        EXPECT_EQ(person->GetPersonData(Person::kFieldAnimationState), c.after | noRecord) << c.suit;
    }
}

TEST_F(TreeControlTest, ARestartEmptiesTheQueueEvenPastAHeadThatPassesTheTurnOn)
{
    sofa->typeAttributeBits = 1u << 4;
    lamp->typeAttributeBits = 1u << 4;
    // Ending a head that has kPassOn makes the next action the running one, so the first head
    // would hand the turn to the sofa's action. The restart must carry on until the queue is empty
    // and the flag is down.
    Run({MakeAction(person, 30, kPassOn), MakeAction(sofa, 20, kPassOn), MakeAction(lamp, 10)});
    person->Restart(0);
    EXPECT_EQ(person->GetActionQueue().Count(), 0);
    EXPECT_EQ(person->GetRunningFlag(), 0u);
    // The field ends at 0, not at the 100 that a refresh with nothing running writes, so no such
    // refresh may follow the clearing of the person data.
    EXPECT_EQ(person->GetPersonData(Person::kFieldRunningPriority), 0);
    // The finished head goes as finished; the others as removed, each telling its target.
    EXPECT_EQ(sofa->log.back(), "RunEventTree 4");
    EXPECT_EQ(lamp->log.back(), "RunEventTree 4");
}

TEST_F(TreeControlTest, ARestartClearsTheBalloonTheRoutesAndTheRouteFields)
{
    person->GetBalloons()->SetDuration(20);
    person->GetRouteStack().resize(2);
    person->SetPersonData(71, 1);
    person->SetPersonData(72, 1);
    person->Restart(0);
    EXPECT_EQ(person->GetBalloons()->remaining, 0);
    EXPECT_TRUE(person->GetRouteStack().empty());
    EXPECT_EQ(person->GetPersonData(71), 0);
    EXPECT_EQ(person->GetPersonData(72), 0);
}

TEST_F(TreeControlTest, APersonBeingRemovedIsNeitherStoppedNorPlacedAgain)
{
    animtest::Resources made;
    EAnimPlayer* player = PlayOnKin(person, made);
    RoomManager rooms;
    gRoomManager = &rooms;
    person->SetFlags(WorldObjectImpl::kFlagRemoving, true);
    *person->GetPosition() = {5 * 16 + 8, 6 * 16 + 8};
    person->Restart(0);
    // The position goes from tile 5, 6 to -16, -16, which is off the lot. A restart takes the
    // person off first and places it again later; with the removing flag set the second half is
    // left out.
    EXPECT_EQ(person->GetPosition()->first, -16);
    EXPECT_EQ(person->GetPosition()->second, -16);
    EXPECT_TRUE(player->IsTrackActive(1)) << "the drawn character keeps playing";
    EXPECT_TRUE(player->IsTrackActive(0x100));
    player->FreeAll();
}

TEST_F(TreeControlTest, ARestartPlacesThePersonOnTheLot)
{
    RoomManager rooms;
    gRoomManager = &rooms;
    // Placeable on the ground floor, indoors and out; so is the table below.
    person->SetObjectData(4, 1);
    person->SetObjectData(42, 0x3);
    // A tile is 16 units wide with its centre 8 units in, so the middle tile 39 / 2 = 19 gives 19
    // * 16 + 8 = 312.
    const s32 middle = (39 / 2) * 16 + 8;
    struct Case {
        const char* what;
        FinePoint at;
        s16 posture;
        FinePoint expected;
    } cases[] = {
        {"a free spot on the lot stays", {5 * 16 + 8, 6 * 16 + 8}, 0, {5 * 16 + 8, 6 * 16 + 8}},
        {"off the lot: the middle tile", {-16, -16}, 0, {middle, middle}},
        {"on the edge ring: the middle tile", {16 + 8, 0 * 16 + 8}, 0, {middle, middle}},
        {"held in a slot: the nearest free tile's centre", {5 * 16 + 3, 6 * 16 + 2}, 1, {5 * 16 + 8, 6 * 16 + 8}},
    };
    for (const Case& c : cases) {
        *person->GetPosition() = c.at;
        // The posture decides the last case. The point 83, 98 lies on the free tile 5, 6, but a
        // person held in a slot is placed again all the same, at that tile's centre 88, 104.
        person->SetPersonData(Person::kFieldPosture, c.posture);
        person->Restart(0);
        EXPECT_EQ(person->GetPosition()->first, c.expected.first) << c.what;
        EXPECT_EQ(person->GetPosition()->second, c.expected.second) << c.what;
    }

    // A middle tile that is taken: the nearest free one.
    Scripted* table = Place(5);
    table->SetObjectData(4, 1);
    table->SetObjectData(42, 0x3);
    table->PlaceAt({middle, middle}, 1, nullptr, 0);
    // The middle has to be refused here, or the restart would put the person there and the search
    // for another tile would not be tested.
    ASSERT_FALSE(person->CanPlaceAt({middle, middle}, 1, nullptr, 0));
    *person->GetPosition() = {-16, -16};
    person->Restart(0);
    const FinePoint at = *person->GetPosition();
    EXPECT_FALSE(at.first == middle && at.second == middle);
    EXPECT_LE(std::abs(at.first - middle), 16);
    EXPECT_LE(std::abs(at.second - middle), 16);
    // An x within 16 units of 312 that lies 8 units into its tile can be 296, 312 or 328, so the
    // person stands on the middle column or one next to it.
    EXPECT_EQ(at.first & 15, 8);
}

TEST_F(TreeControlTest, ARestartOfASelectedPersonEndsSocialModeForBothAndAsksForTheOrdinaryTool)
{
    Person* partner = PlacePerson(4);
    interactor_tools::DirectToolDouble* toolAt = interactor_tools::Activate<interactor_tools::DirectToolDouble>(1, kInteractorDirect);
    ASSERT_NE(toolAt, nullptr);
    interactor_tools::DirectToolDouble& tool = *toolAt;
    InteractorManager* manager = InteractorManager::Instance();
    // The selection is what makes this restart touch social mode; the next test leaves it out and
    // the pairing stays.
    RegistrySelection::SetPlayerSelection(1, person);
    person->SetPersonData(Person::kFieldSocialPartner, 4);
    partner->SetPersonData(Person::kFieldSocialPartner, 1);
    for (Person* p : {person, partner}) {
        p->SetSocialWord1(1);
        p->SetSocialWord2(1);
    }
    // Setting the social words above may already have reached the tool, so the count starts afresh
    // and shows just what the restart sends.
    tool.inputNotices = 0;
    person->Restart(0);
    for (Person* p : {person, partner}) {
        EXPECT_EQ(p->GetPersonData(Person::kFieldSocialPartner), 0);
        EXPECT_EQ(p->GetSocialWord1(), 0u);
        EXPECT_EQ(p->GetSocialWord2(), 0u);
    }
    EXPECT_EQ(tool.inputNotices, 1u) << "only the selected person's word 2 reaches the tool, as input";
    ASSERT_EQ(interactor_tools::PendingRequests().size(), 1u);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].player, 1);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].kind, 0);

    // With a switch pending, a second restart in social mode asks for nothing more; a partner that has
    // gone still ends the pairing.
    person->SetPersonData(Person::kFieldSocialPartner, 9);
    person->Restart(0);
    EXPECT_EQ(person->GetPersonData(Person::kFieldSocialPartner), 0);
    EXPECT_EQ(interactor_tools::PendingRequests().size(), 1u);
    manager->Update(0.0f);
    EXPECT_NE(ActiveDirectControlTool(1), nullptr) << "the update made the ordinary tool active";
    EXPECT_TRUE(interactor_tools::PendingRequests().empty());
}

TEST_F(TreeControlTest, APersonNobodySelectedKeepsItsPairing)
{
    person->SetPersonData(Person::kFieldSocialPartner, 4);
    person->SetSocialWord1(1);
    person->Restart(0);
    EXPECT_EQ(person->GetPersonData(Person::kFieldSocialPartner), 4);
    EXPECT_EQ(person->GetSocialWord1(), 1u);
    EXPECT_TRUE(interactor_tools::PendingRequests().empty());
}

std::string gDebugText;
// Text is appended by its length, so a message that arrives in several pieces still comes out
// whole. The string outlives a test, so a test has to clear it before installing this sink.
void Collect(const char* text, u32 length, void*) { gDebugText.append(text, length); }

TEST_F(TreeControlTest, ARestartWithinARestartOfTheSamePersonOnlyReports)
{
    gDebugText.clear();
    DebugStream::SetSink(&Collect, nullptr);
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    // Raising the flag by hand puts the person in the middle of a restart without running one, so
    // the call below meets the guard straight away.
    person->SetFlags(Person::kFlagRestarting, true);
    person->Restart(0);
    const std::string name = person->GetObjectType()->GetName();
    EXPECT_EQ(gDebugText, "already cleaning up 1-" + name + "\n");
    EXPECT_EQ(person->GetInteractingWith().size(), 1u) << "nothing else happens";
    // The refused call must leave the flag up, because it belongs to the outer restart, which
    // takes it down at its own end.
    EXPECT_TRUE(person->TestFlags(Person::kFlagRestarting));
}

TEST_F(TreeControlTest, AnObjectRestartedByARestartCanRestartThePersonAgainWithoutEffect)
{
    // The restarted sofa is another person's partner in the unwinding: its own restart notice reaches the
    // first person again while that one is still restarting.
    Person* friendly = PlacePerson(4);
    // Each person runs a tree of the other. Restarting the first restarts the friend, whose own
    // restart sends a notice back, and the guard turns that notice into a report instead of a
    // second unwinding of the same list.
    ASSERT_TRUE(friendly->PushTreeOn(person, nullptr, kLoopTree, false));
    ASSERT_TRUE(person->PushTreeOn(friendly, nullptr, kLoopTree, false));
    gDebugText.clear();
    DebugStream::SetSink(&Collect, nullptr);
    person->Restart(0);
    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_TRUE(friendly->GetInteractingWith().empty()) << "the friend restarted and let go of the person";
    EXPECT_NE(gDebugText.find("already cleaning up 1-"), std::string::npos);
    EXPECT_FALSE(person->TestFlags(Person::kFlagRestarting));
    EXPECT_FALSE(friendly->TestFlags(Person::kFlagRestarting));
}

// ---- Restart with an object ------------------------------------------------------------------------------

TEST_F(TreeControlTest, ARestartForAnUninvolvedObjectOnlyCleansTheQueue)
{
    // The sofa is the second action's target and the fourth one's icon, but the running head, the
    // entry and the routes do not name it. So those two actions go, while the two lamp actions and
    // both frames stay.
    Run({MakeAction(lamp, 30, 0, person), MakeAction(sofa, 20), MakeAction(lamp, 10), MakeAction(lamp, 5, 0, sofa)});
    ASSERT_TRUE(person->PushTreeOn(lamp, nullptr, kLoopTree, false));
    const s32 frames = person->GetStack().Count();
    person->Restart(sofa);
    EXPECT_EQ(person->GetStack().Count(), frames) << "no restart";
    EXPECT_EQ(person->GetInteractingWith().size(), 1u);
    EXPECT_EQ(Targets(), (std::vector<WorldObject*>{lamp, lamp})) << "what names the sofa goes";
    EXPECT_EQ(person->GetRunningFlag(), 1u);
    EXPECT_EQ(AnimDouble(person)->CountCalls(21), 0u);
}

TEST_F(TreeControlTest, TheQueueCleanUpForAnObjectTreatsTheRunningHeadByWhatItNames)
{
    // What happens to the head depends on the running flag and on how it names the object. While
    // it runs, being the target finishes it; with the flag down, target and icon both get it
    // removed like a waiting action.
    struct Case {
        const char* what;
        bool running;
        std::vector<Action> queue;
        std::vector<WorldObject*> left;
        WorldObject* headIcon;
        u32 runningAfter;
    };
    // (A running head that shows the sofa makes the sofa the person's own: that one restarts the person,
    // whose finished head passes the turn on to the next.)
    const std::vector<Case> cases = {
        {"a running head about the sofa finishes", true,
         {MakeAction(sofa, 30, 0, person), MakeAction(sofa, 20), MakeAction(lamp, 10)}, {lamp}, lamp, 0},
        {"a running head that only shows the sofa stays without its icon", true,
         {MakeAction(lamp, 40, kPassOn, sofa), MakeAction(lamp, 30, 0, sofa), MakeAction(sofa, 20), MakeAction(lamp, 10)},
         {lamp, lamp}, nullptr, 1},
        {"with nothing running the head is checked like the rest", false,
         {MakeAction(lamp, 30, 0, sofa), MakeAction(sofa, 20), MakeAction(lamp, 10)}, {lamp}, lamp, 0},
    };
    for (const Case& c : cases) {
        person->GetActionQueue().Init();
        person->SetRunningFlag(0);
        for (const Action& action : c.queue)
            ASSERT_TRUE(person->PushAction(action));
        person->SetRunningFlag(c.running ? 1 : 0);
        // In the second case the head with priority 40 finishes and passes the turn on. The one
        // with priority 30 becomes the running head and loses its sofa icon, the sofa's own action
        // is dropped and the last lamp action stays: two lamp entries, a null icon and the flag at
        // 1.
        person->Restart(sofa);
        EXPECT_EQ(Targets(), c.left) << c.what;
        EXPECT_EQ(person->GetActionQueue().GetEntry(0)->iconObject, c.headIcon) << c.what;
        EXPECT_EQ(person->GetRunningFlag(), c.runningAfter) << c.what;
    }
}

TEST_F(TreeControlTest, ARestartForAnObjectInUseRestartsThePerson)
{
    struct Case {
        const char* what;
        int involvement;   // 0 interacting with, 1 the running action's icon, 2 a route's target
    } cases[] = {{"interacting with", 0}, {"shown by the running action", 1}, {"routed to", 2}};
    for (const Case& c : cases) {
        person->GetActionQueue().Init();
        person->SetRunningFlag(0);
        person->GetRouteStack().clear();
        if (c.involvement == 0) {
            ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
        } else if (c.involvement == 1) {
            Run({MakeAction(lamp, 30, 0, sofa)});
        } else {
            person->GetRouteStack().resize(1);
            person->GetRouteStack()[0].target = sofa;
        }
        // A full restart sets the error code to 0, so the 5 put here tells a restart from a mere
        // clean-up of the queue.
        person->SetErrorCode(5);
        person->Restart(sofa);
        EXPECT_EQ(person->GetErrorCode(), 0) << c.what;
        EXPECT_TRUE(person->GetInteractingWith().empty()) << c.what;
        EXPECT_TRUE(person->GetRouteStack().empty()) << c.what;
    }
    EXPECT_EQ(sofa->restarts.size(), 1u) << "only the object whose tree ran restarts";
}

TEST_F(TreeControlTest, ARestartForAPersonForgetsItInTheStepAsideRequests)
{
    Person* neighbour = PlacePerson(4);
    person->GetRouteStack().resize(2);
    // The neighbour is the person asked to step aside, while the route's target is null. That does
    // not count as being in use, so the person is not restarted and its requests are still there
    // to be checked.
    person->GetRouteStack()[0] = {1, nullptr, neighbour, 0, 77};
    person->GetRouteStack()[1] = {1, nullptr, sofa, 0, 78};
    person->Restart(neighbour);
    EXPECT_EQ(person->GetRouteStack()[0].askedPerson, nullptr);
    EXPECT_EQ(person->GetRouteStack()[0].askedPersonMoved, 1u);
    EXPECT_EQ(person->GetRouteStack()[0].stepAsideId, 0u);
    EXPECT_EQ(person->GetRouteStack()[1].askedPerson, static_cast<WorldObject*>(sofa)) << "not a person";
    person->Restart(sofa);
    EXPECT_EQ(person->GetRouteStack()[1].stepAsideId, 78u) << "only a person is forgotten there";
}

TEST_F(TreeControlTest, TheModulesRestartNoticeReachesEveryOtherPerson)
{
    Person* other = PlacePerson(4);
    ASSERT_TRUE(other->PushAction(MakeAction(sofa)));
    ASSERT_TRUE(person->PushAction(MakeAction(sofa)));
    module.NotifyPersonsOfRemoval(sofa);
    EXPECT_EQ(other->GetActionQueue().Count(), 0);
    EXPECT_EQ(person->GetActionQueue().Count(), 0);
    // This action targets the person itself and would go if the person were told of its own
    // removal; it stays because the notice skips the object it is about.
    ASSERT_TRUE(person->PushAction(MakeAction(person)));
    module.NotifyPersonsOfRemoval(person);
    EXPECT_EQ(person->GetActionQueue().Count(), 1) << "not the object itself";
}

TEST_F(TreeControlTest, ADeletedObjectLeavesNoReferenceBehindEvenDuringARestart)
{
    Run({MakeAction(lamp, 30, 0, sofa), MakeAction(sofa)});
    ASSERT_TRUE(person->PushTreeOn(sofa, nullptr, kLoopTree, false));
    person->SetPendingWord(sofa);
    person->SetFlags(Person::kFlagRestarting, true);   // the notice is skipped
    // With the notice refused, this call has to clear the pointers by itself. It sets them to null
    // and leaves the entry and both actions in place.
    person->ForgetObjectHistory(sofa);
    EXPECT_EQ(person->GetPendingWord(), nullptr);
    ASSERT_EQ(person->GetInteractingWith().size(), 1u);
    EXPECT_EQ(person->GetInteractingWith()[0].object, nullptr);
    EXPECT_EQ(person->GetInteractingWith()[0].depth, 2u) << "the depth stays for the pop";
    EXPECT_EQ(person->GetActionQueue().GetEntry(0)->iconObject, nullptr);
    EXPECT_EQ(person->GetActionQueue().GetEntry(1)->target, nullptr);
    // The entry has no object left whose user count could be lowered; the pop still has to match
    // it by its depth of 2 and remove it.
    PopFrame(person);
    EXPECT_TRUE(person->GetInteractingWith().empty());
}

} // namespace persontreecontrol_test
