// The per-player marker accessor: one marker a player, made on first use (player 2's only in a two-player
// game), handed only to its owner; the simulation asks through the hooks it installs.
#include "marker/playermarker.h"

#include "marker_fixture.h"
#include "simulator/world/markerhooks.h"

namespace {

using PlayerMarkerTest = MarkerTest;

TEST_F(PlayerMarkerTest, OnlyTheOwnerGetsThePlayersMarker)
{
    EXPECT_EQ(GetPlayerMarker(7, 0), nullptr) << "nobody owns it yet";
    Beacon* made = Beacon::ForPlayer(0);
    ASSERT_NE(made, nullptr) << "the ask made player 1's marker";
    EXPECT_EQ(ClaimPlayerMarker(0, 7), made) << "one marker a player: the claim takes the same one";
    EXPECT_EQ(made->GetOwner(), 7u);
    EXPECT_EQ(GetPlayerMarker(7, 0), made);
    EXPECT_EQ(GetPlayerMarker(8, 0), nullptr) << "another owner";
    EXPECT_EQ(GetPlayerMarker(0, 0), nullptr) << "no owner";
    EXPECT_EQ(GetPlayerMarker(7, 2), nullptr) << "no third player";
    EXPECT_EQ(GetPlayerMarker(7, -1), nullptr);
    EXPECT_EQ(ClaimPlayerMarker(0, 8), made);
    EXPECT_EQ(GetPlayerMarker(7, 0), nullptr) << "the claim moved it on";
    EXPECT_EQ(GetPlayerMarker(8, 0), made);
}

TEST_F(PlayerMarkerTest, PlayerTwoHasAMarkerOnlyInATwoPlayerGame)
{
    EXPECT_EQ(ClaimPlayerMarker(1, 5), nullptr);
    EXPECT_EQ(GetPlayerMarker(5, 1), nullptr);
    EXPECT_EQ(Beacon::ForPlayer(1), nullptr);
    gGameFlowFlags.twoPlayer = 1;
    Beacon* second = ClaimPlayerMarker(1, 5);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPlayer(), 1);
    EXPECT_EQ(GetPlayerMarker(5, 1), second);
    EXPECT_NE(GetPlayerMarker(5, 1), Beacon::ForPlayer(0));
}

TEST_F(PlayerMarkerTest, TheSimulationAsksThroughTheInstalledHooks)
{
    EXPECT_EQ(InteractorUtil::GetPlayerMarker(3, 0), nullptr) << "no hooks";
    InstallPlayerMarkerHooks();
    Beacon* marker = ClaimPlayerMarker(0, 3);
    EXPECT_EQ(InteractorUtil::GetPlayerMarker(3, 0), marker);
    EXPECT_EQ(InteractorUtil::GetPlayerMarker(4, 0), nullptr);
    EXPECT_EQ(InteractorUtil::GetPlayerMarker(3, 1), nullptr);
}

} // namespace
