// The two-player hand-shake when a player turns to a person: on real persons of the object module, with the
// players' selections in the registry's double and the real interactor manager's tools.
#include <gtest/gtest.h>

#include <string>

#include "../../simulator/world/objectmodule_fixture.h"
#include "interactors/world/interactorworld.h"
#include "interactor_tools.h"
#include "simulator/people/person.h"
#include "../../support/registry_selection_double.h"
#include "simulator/world/gameflowflags.h"

namespace socialready_test {

// The persons belong to the object module of the base fixture, while the selections, the tools and
// the two-player word live outside it. So the base is set up first and torn down last, with the
// rest put back in between.
class SocialReadyTest : public objmtest::ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        savedTwoPlayer = gGameFlowFlags.twoPlayer;
        interactor_tools::ResetTools();
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
    }
    void TearDown() override
    {
        // The selections are plain pointers to persons, so they are dropped before the base
        // fixture takes the persons away.
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        interactor_tools::ShutdownTools();
        gGameFlowFlags.twoPlayer = savedTwoPlayer;
        ObjectModuleTest::TearDown();
    }
    u32 savedTwoPlayer = 0;
};

// Who is selected and paired before the call, and what the call leaves.
struct Case {
    // Persons are numbered from 1 in the rows, the same numbers they are placed under as objects,
    // so that 0 can stand for none. The arrays indexed by person start at 0, so person 2 is found
    // at index 1.
    std::string name;
    u32  twoPlayer;
    s32  player;          // the player who turns to its selection
    s32  selection[2];    // each player's selected person: 0 none, else 1..3
    s32  partner[3];      // each person's social partner: 0 none, else 1..3
    u32  pendingStop[3];
    bool result;
    u32  busy[3];
    u32  pendingRelease[3];
};

// In a two-player game the selected person becomes busy in two ways. If it has a social partner,
// that is enough, whoever the partner is. Otherwise the other player's person must have this one
// as its partner and be waiting to stop; then this person also gets its pending release set. In
// the fourth row person 2 has partner 1 and pending stop 1, so person 1 ends with busy 1 and
// pending release 1. With partner 3 instead, nothing is marked.
TEST_F(SocialReadyTest, ThePersonIsMarkedBusyWhenPairedOrWhenTheOtherPlayersPartnerWaitsToStop)
{
    const Case cases[] = {
        {"one-player game, paired", 0, 0, {1, 2}, {2, 1, 0}, {0, 0, 0}, false, {0, 0, 0}, {0, 0, 0}},
        {"paired", 1, 0, {1, 2}, {2, 0, 0}, {0, 0, 0}, true, {1, 0, 0}, {0, 0, 0}},
        {"paired, player 1", 1, 1, {1, 2}, {0, 3, 0}, {0, 0, 0}, true, {0, 1, 0}, {0, 0, 0}},
        {"the other waits to stop with us", 1, 0, {1, 2}, {0, 1, 0}, {0, 1, 0}, true, {1, 0, 0}, {1, 0, 0}},
        {"the other waits to stop, player 1", 1, 1, {1, 2}, {2, 0, 0}, {1, 0, 0}, true, {0, 1, 0}, {0, 1, 0}},
        {"the other waits to stop with someone else", 1, 0, {1, 2}, {0, 3, 0}, {0, 1, 0}, false, {0, 0, 0}, {0, 0, 0}},
        {"the other is paired with us but does not wait", 1, 0, {1, 2}, {0, 1, 0}, {0, 0, 0}, false, {0, 0, 0},
         {0, 0, 0}},
        {"the other has no selection", 1, 0, {1, 0}, {0, 0, 0}, {0, 0, 0}, false, {0, 0, 0}, {0, 0, 0}},
        {"no selection", 1, 0, {0, 2}, {0, 0, 0}, {0, 1, 0}, false, {0, 0, 0}, {0, 0, 0}},
        {"a player outside 0..1", 1, 4, {1, 2}, {2, 1, 0}, {1, 1, 0}, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPerson* persons[3] = {PlacePerson(1), PlacePerson(2), PlacePerson(3)};
        for (s32 i = 0; i < 3; ++i) {
            ASSERT_NE(persons[i], nullptr);
            // The partner is stored as the object id of the other person, which is why the row's
            // number can be written as it is.
            persons[i]->SetPersonData(Person::kFieldSocialPartner, s16(c.partner[i]));
            persons[i]->SetPendingStop(c.pendingStop[i]);
        }
        for (s32 p = 0; p < 2; ++p)
            RegistrySelection::SetPlayerSelection(p, c.selection[p] ? persons[c.selection[p] - 1] : nullptr);
        gGameFlowFlags.twoPlayer = c.twoPlayer;

        EXPECT_EQ(InteractorUtil::MarkSocialReady(c.player), c.result);
        for (s32 i = 0; i < 3; ++i) {
            EXPECT_EQ(persons[i]->IsBusy(), c.busy[i]) << "person " << i + 1;
            EXPECT_EQ(persons[i]->GetPendingRelease(), c.pendingRelease[i]) << "person " << i + 1;
            // The pending stop is only read by the call: it must come out as it went in, on the
            // other player's person too.
            EXPECT_EQ(persons[i]->GetPendingStop(), c.pendingStop[i]) << "person " << i + 1;
        }
        // The same ids are placed anew for the next row, so the selections are emptied before the
        // persons they point to are removed.
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        for (s32 id = 1; id <= 3; ++id)
            module.RemoveObject(id, 1);
    }
}

// Marking a person busy also sets the idle time to 0 on the active tool of whichever player has
// that person selected, not just of the player who asked. The call is made for player 0 each time;
// only player 1's selection changes from row to row.
TEST_F(SocialReadyTest, MarkingBusyCountsAsInputOnTheActiveToolOfEveryPlayerWhoSelectedThePerson)
{
    gGameFlowFlags.twoPlayer = 1;
    RecordingPerson* paired = PlacePerson(1);
    RecordingPerson* partner = PlacePerson(2);
    ASSERT_NE(paired, nullptr);
    ASSERT_NE(partner, nullptr);
    paired->SetPersonData(Person::kFieldSocialPartner, 2);
    Interactor* first = interactor_tools::Activate<Interactor>(0, kInteractorCursor);
    Interactor* second = interactor_tools::Activate<Interactor>(1, kInteractorDirect);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    struct Selected {
        const char* name;
        WorldObjectImpl* other;   // player 1's selection; player 0 selects the paired person
        bool secondReset;
    };
    const Selected cases[] = {{"both select it", paired, true}, {"player 1 selects the partner", partner, false},
                              {"player 1 selects no one", nullptr, false}};
    for (const Selected& c : cases) {
        SCOPED_TRACE(c.name);
        // The busy word stays set from the row before, so it is cleared to make sure that this
        // row's call sets it.
        paired->SetBusy(0);
        RegistrySelection::SetPlayerSelection(0, paired);
        RegistrySelection::SetPlayerSelection(1, c.other);
        first->AddIdleTime(3.0f);
        second->AddIdleTime(3.0f);
        EXPECT_TRUE(InteractorUtil::MarkSocialReady(0));
        EXPECT_EQ(paired->IsBusy(), 1u);
        EXPECT_EQ(first->idleTime, 0.0f);
        EXPECT_EQ(second->idleTime, c.secondReset ? 0.0f : 3.0f);
        // Where player 1 did not select the person, its tool still holds 3.0. Without this line
        // the next row would add to that, giving 6.0 where 3.0 is expected. The first tool needs
        // no such line, as each call resets it.
        second->idleTime = 0.0f;
    }
    // Without an active tool the busy word is still set.
    interactor_tools::Deactivate(0);
    paired->SetBusy(0);
    EXPECT_TRUE(InteractorUtil::MarkSocialReady(0));
    EXPECT_EQ(paired->IsBusy(), 1u);
}

}  // namespace socialready_test
