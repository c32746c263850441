// The character cursor's next and previous person with the real two-player hand-shake: real persons of the
// object module, the selections in the registry's double, the real interactor manager and cursor.
#include <gtest/gtest.h>

#include "cursor_module_fixture.h"
#include "simulator/people/person.h"
#include "../support/registry_selection_double.h"
#include "simulator/world/gameflowflags.h"

namespace kinsocialready_test {

// The recording world with the registry's selections and the game's own occupied test and hand-shake; the
// switch selects `next`.
class SelectionWorld : public livetools_test::CursorWorld {
public:
    WorldObjectImpl* Selection(s32 player) override { return RegistrySelection::GetPlayerSelection(player); }
    bool  IsOccupied(WorldObjectImpl* p) override { return KinCursorWorld::IsOccupied(p); }
    void  SelectPerson(s32 player, bool forward) override
    {
        calls.push_back(forward ? "select next" : "select previous");
        RegistrySelection::SetPlayerSelection(player, next);
    }
    WorldObjectImpl* next = nullptr;
};

class KinSocialReadyTest : public livetools_test::ModuleCursorTest<SelectionWorld> {
protected:
    void SetUp() override
    {
        ModuleCursorTest::SetUp();
        savedTwoPlayer = gGameFlowFlags.twoPlayer;
        for (s32 i = 0; i < 3; ++i) {
            persons[i] = PlacePerson(i + 1);
            ASSERT_NE(persons[i], nullptr);
        }
    }
    void TearDown() override
    {
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        gGameFlowFlags.twoPlayer = savedTwoPlayer;
        ModuleCursorTest::TearDown();
    }

    u32 savedTwoPlayer = 0;
    RecordingPerson* persons[3] = {};
};

TEST_F(KinSocialReadyTest, SwitchingToAPairedPersonMarksItBusySoTheNextSwitchIsIgnored)
{
    struct Case {
        const char* name;
        u32  twoPlayer;
        s32  command;
        bool partnered;        // the new person has a social partner
        bool otherWaits;       // player 1's selection waits to stop, paired with the new person
        u32  busy;
        u32  pendingRelease;
    };
    const Case cases[] = {
        {"paired, next", 1, EICMD_SELECT_NEXT, true, false, 1, 0},
        {"paired, previous", 1, EICMD_SELECT_PREVIOUS, true, false, 1, 0},
        {"the other player's person waits to stop with it", 1, EICMD_SELECT_NEXT, false, true, 1, 1},
        {"not paired", 1, EICMD_SELECT_NEXT, false, false, 0, 0},
        {"one-player game", 0, EICMD_SELECT_NEXT, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (RecordingPerson* person : persons) {
            person->SetBusy(0);
            person->SetPendingRelease(0);
            person->SetPendingStop(0);
            person->SetPersonData(Person::kFieldSocialPartner, 0);
        }
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        RegistrySelection::SetPlayerSelection(0, persons[0]);
        RegistrySelection::SetPlayerSelection(1, persons[2]);
        if (c.partnered)
            persons[1]->SetPersonData(Person::kFieldSocialPartner, 3);
        if (c.otherWaits) {
            persons[2]->SetPendingStop(1);
            persons[2]->SetPersonData(Person::kFieldSocialPartner, 2);
        }
        world.next = persons[1];
        world.calls.clear();
        cursor->AddIdleTime(2.0f);

        cursor->OnCommandPressed(c.command, 1.0f);
        ASSERT_EQ(world.calls.size(), 1u);
        EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), persons[1]);
        EXPECT_EQ(persons[1]->IsBusy(), c.busy);
        EXPECT_EQ(persons[1]->GetPendingRelease(), c.pendingRelease);
        EXPECT_EQ(persons[0]->IsBusy(), 0u);
        EXPECT_EQ(cursor->idleTime, c.busy ? 0.0f : 2.0f) << "marking busy counts as input on the cursor";

        // A busy person keeps the cursor from switching again.
        world.next = persons[0];
        cursor->OnCommandPressed(EICMD_SELECT_NEXT, 1.0f);
        EXPECT_EQ(world.calls.size(), c.busy ? 1u : 2u);
        EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), c.busy ? persons[1] : persons[0]);
    }
}

}  // namespace kinsocialready_test
