// Whether a player's selected person forbids saving on quit (the registry asks the person's own test).
#include <gtest/gtest.h>

#include "registry/gameregistry.h"
#include "../support/recording_object.h"

namespace selectionblocking_test {

// The installed test is a plain function pointer and cannot carry data along, so the person to
// refuse and the count of questions are kept here.
WorldObjectImpl* gRefusing = nullptr;
u32              gAsked = 0;
bool             RefusesWhenItIsTheOne(WorldObjectImpl* person)
{
    ++gAsked;
    return person == gRefusing;
}

TEST(SelectionBlockingTest, OnlyASelectedPersonWhoseOwnTestSaysSoBlocks)
{
    GameRegistry registry;
    RecordingObject refusing, willing;
    gRefusing = &refusing;
    gAsked = 0;
    // The installed test is static and shared by every registry, which is why this relies on
    // earlier tests having removed theirs.
    EXPECT_FALSE(registry.IsPlayerSelectionBlocking(0)) << "no test installed";
    GameRegistry::SetSelectionBlockingTest(&RefusesWhenItIsTheOne);
    EXPECT_FALSE(registry.IsPlayerSelectionBlocking(0)) << "nobody selected";
    // The count proves that an empty selection is settled without calling the test at all.
    EXPECT_EQ(gAsked, 0u);
    registry.SetPlayerSelection(0, &refusing);
    registry.SetPlayerSelection(1, &willing);
    EXPECT_TRUE(registry.IsPlayerSelectionBlocking(0));
    EXPECT_FALSE(registry.IsPlayerSelectionBlocking(1));
    // Players are 0 and 1; a number on either side of that range answers false.
    EXPECT_FALSE(registry.IsPlayerSelectionBlocking(2)) << "not a player";
    EXPECT_FALSE(registry.IsPlayerSelectionBlocking(-1));
    GameRegistry::SetSelectionBlockingTest(nullptr);
    EXPECT_FALSE(registry.IsPlayerSelectionBlocking(0));
    // The persons are declared after the registry and so are destroyed before it; its pointers to
    // them are dropped first.
    registry.SetPlayerSelection(0, nullptr);
    registry.SetPlayerSelection(1, nullptr);
}

TEST(SelectionBlockingTest, TheSocialTestIsAskedOfTheSelectedPersonOnly)
{
    GameRegistry registry;
    RecordingObject busy, idle;
    gRefusing = &busy;
    gAsked = 0;
    // Blocking and social tests are installed separately, so with this one alone the blocking
    // question still answers false, even for the busy person.
    GameRegistry::SetSocialBusyTest(&RefusesWhenItIsTheOne);
    EXPECT_FALSE(registry.IsPlayerBusySocially(1)) << "nobody selected";
    EXPECT_EQ(gAsked, 0u);
    registry.SetPlayerSelection(0, &idle);
    registry.SetPlayerSelection(1, &busy);
    EXPECT_FALSE(registry.IsPlayerBusySocially(0));
    EXPECT_TRUE(registry.IsPlayerBusySocially(1));
    EXPECT_FALSE(registry.IsPlayerSelectionBlocking(1)) << "the other test is not asked";
    EXPECT_FALSE(registry.IsPlayerBusySocially(2)) << "not a player";
    // Removed again because it outlives this registry.
    GameRegistry::SetSocialBusyTest(nullptr);
    EXPECT_FALSE(registry.IsPlayerBusySocially(1));
    registry.SetPlayerSelection(0, nullptr);
    registry.SetPlayerSelection(1, nullptr);
}

} // namespace selectionblocking_test
