#include <gtest/gtest.h>

#include "input/e_controllermanager.h"
#include "input/e_playerinputslots.h"
#include "sdk_pad.h"
#include "sdk_test.h"

namespace playerinputslots_test {

PADStatus Answering()
{
    PADStatus s = {};
    s.err = PAD_ERR_NONE;
    return s;
}

// The console's controller manager started, every pad missing until a test scripts one. The manager starts
// once a process (it makes the four controllers, numbered 0 to 3): a later case finds it started.
class PlayerInputSlotsTest : public testing::Test {
protected:
    void SetUp() override
    {
        static bool started = false;
        ASSERT_NE(gControllerManager, nullptr);
        if (!started) {
            ASSERT_EQ(gControllerManager->Init(), 1u);
            started = true;
        }
        for (s32 port = 0; port < kControllerPorts; ++port)
            SubPadDisconnect(port);
    }
    void Step() { gControllerManager->Update(); }
};


TEST_F(PlayerInputSlotsTest, APlayerIsActiveOnlyWhileSetUpBoundAndItsPadAnswers)
{
    PlayerInputSlots slots(2);
    ASSERT_EQ(slots.Init(), 1u);
    EPlayerPorts::Assign(0, 2);
    SubPadSetStatus(2, Answering());
    Step();
    EXPECT_EQ(slots.IsActive(0), 0u);   // not set up yet

    slots.SetUpPlayer(0);
    EXPECT_EQ(slots.IsSetUp(0), 1u);
    EXPECT_EQ(slots.IsActive(0), 1u);

    SubPadDisconnect(2);
    Step();
    EXPECT_EQ(slots.IsActive(0), 0u);   // the pad went away
    SubPadSetStatus(2, Answering());
    Step();
    EXPECT_EQ(slots.IsActive(0), 1u);

    EPlayerPorts::Release(0);
    EXPECT_EQ(slots.IsActive(0), 0u);   // unbound
    EPlayerPorts::Assign(0, 2);
    slots.ReleasePlayer(0);
    EXPECT_EQ(slots.IsSetUp(0), 0u);
    EXPECT_EQ(slots.IsActive(0), 0u);
}

TEST_F(PlayerInputSlotsTest, ASlotFollowsItsPlayerToAnotherPort)
{
    PlayerInputSlots slots(2);
    slots.Init();
    slots.SetUpPlayer(1);
    EPlayerPorts::Assign(1, 0);
    SubPadSetStatus(3, Answering());
    Step();
    EXPECT_EQ(slots.IsActive(1), 0u);   // port 0 has no pad
    EPlayerPorts::Assign(1, 3);
    EXPECT_EQ(slots.IsActive(1), 1u);
}

TEST_F(PlayerInputSlotsTest, PlayersOutsideTheSlotsAreIgnored)
{
    PlayerInputSlots slots(2);
    slots.Init();
    for (s32 port = 0; port < kControllerPorts; ++port) {
        EPlayerPorts::Assign(port, port);
        SubPadSetStatus(port, Answering());
    }
    Step();
    for (s32 player : {-1, 2, 3, 4}) {
        slots.SetUpPlayer(player);
        EXPECT_EQ(slots.IsSetUp(player), 0u) << player;
        EXPECT_EQ(slots.IsActive(player), 0u) << player;
        slots.ReleasePlayer(player);   // nothing to release, and no write outside the slots
    }
    EXPECT_EQ(PlayerInputSlots(9).GetPlayerCount(), PlayerInputSlots::kMaxPlayers);
    EXPECT_EQ(PlayerInputSlots(-1).GetPlayerCount(), 0);
    // Init releases every slot.
    slots.SetUpPlayer(0);
    slots.SetUpPlayer(1);
    slots.Init();
    EXPECT_EQ(slots.IsSetUp(0) + slots.IsSetUp(1), 0u);
}

} // namespace playerinputslots_test
