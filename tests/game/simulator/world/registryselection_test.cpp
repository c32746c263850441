// The world's calls to the game registry: each reaches the hook the registry installed, and without one it
// does nothing (no player has a selection). The registry's own hooks are exercised by its tests
// (tests/game/registry/gameregistry_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulator/world/registryselection.h"

namespace regseltest {

// Stands for objects: addresses the calls pass on, never dereferenced.
u32 gSlots[2];
// Two elements of one array have different, non-null addresses, so a call that passed on the wrong
// object would show in the comparison.
WorldObjectImpl* const kFirst = reinterpret_cast<WorldObjectImpl*>(&gSlots[0]);
WorldObjectImpl* const kSecond = reinterpret_cast<WorldObjectImpl*>(&gSlots[1]);

// One logged hook call. Hooks that take no player are logged with -1 and those that take no object
// with null. The defaulted comparison lets a test check the whole log at once, order included.
struct Call {
    std::string      name;
    s32              player;
    WorldObjectImpl* object;
    bool operator==(const Call&) const = default;
};
// The hook lambdas capture nothing, so their log has to live at namespace scope.
std::vector<Call> gCalls;

void Record(const char* name, s32 player, WorldObjectImpl* object) { gCalls.push_back({name, player, object}); }

class RegistrySelectionTest : public testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    // The hooks are set through static calls and outlast the test object, so both tables are
    // emptied here to keep one test's hooks out of the next.
    void TearDown() override
    {
        RegistrySelection::SetHooks({});
        RegistrySelection::SetObjectHooks({});
        gCalls.clear();
    }
};

TEST_F(RegistrySelectionTest, EachCallReachesTheRegistrysHookWithItsArguments)
{
    // The hooks are given by position. Next and previous have the same signature, so swapping them
    // would still compile and only the names in the log would reveal it.
    RegistrySelection::SetHooks({
        [](WorldObjectImpl* object) { Record("attach", -1, object); },
        [](s32 player) {
            Record("get", player, nullptr);
            // The answer depends on the player, which shows that the hook's result is handed back
            // unchanged, null included.
            return player == 1 ? kSecond : nullptr;
        },
        [](s32 player, WorldObjectImpl* object) { Record("set", player, object); },
        [](s32 player) { Record("next", player, nullptr); },
        [](s32 player) { Record("previous", player, nullptr); },
    });
    RegistrySelection::SetObjectHooks({
        [](WorldObjectImpl* object) { Record("forget", -1, object); },
        [](WorldObjectImpl* object) { Record("release", -1, object); },
    });

    RegistrySelection::AttachObjectToLot(kFirst);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), kSecond);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), nullptr);
    RegistrySelection::SetPlayerSelection(0, kFirst);
    RegistrySelection::SelectNextPerson(1);
    RegistrySelection::SelectPreviousPerson(0);
    RegistrySelection::ForgetObject(kSecond);
    RegistrySelection::ReleaseObjectEntries(kFirst);

    // The null beside "get" stands for the missing object argument, not for the result: player 1
    // was answered with kSecond.
    const std::vector<Call> expected = {
        {"attach", -1, kFirst}, {"get", 1, nullptr},      {"get", 0, nullptr},     {"set", 0, kFirst},
        {"next", 1, nullptr},   {"previous", 0, nullptr}, {"forget", -1, kSecond}, {"release", -1, kFirst},
    };
    EXPECT_EQ(gCalls, expected);
}

TEST_F(RegistrySelectionTest, WithoutTheRegistryNoPlayerHasASelectionAndTheCallsDoNothing)
{
    RegistrySelection::SetHooks({});
    RegistrySelection::SetObjectHooks({});
    RegistrySelection::SetPlayerSelection(0, kFirst);
    RegistrySelection::SetPlayerSelection(1, kSecond);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), nullptr) << "the world keeps no selection of its own";
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), nullptr);
    RegistrySelection::SelectNextPerson(0);
    RegistrySelection::SelectPreviousPerson(1);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), nullptr);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), nullptr);
    RegistrySelection::AttachObjectToLot(kFirst);
    RegistrySelection::ForgetObject(kFirst);
    RegistrySelection::ReleaseObjectEntries(kFirst);
    // A hook surviving from another test would have left an entry here.
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(RegistrySelectionTest, AHookLeftOutMakesOnlyThatCallDoNothing)
{
    // The empty braces leave the remaining hooks null. Each is checked on its own, so one
    // installed hook does not make its neighbours callable.
    RegistrySelectionHooks hooks{};
    hooks.getPlayerSelection = [](s32 player) {
        Record("get", player, nullptr);
        return kFirst;
    };
    RegistrySelection::SetHooks(hooks);
    RegistrySelection::RegistryObjectHooks objects{};
    objects.releaseObjectEntries = [](WorldObjectImpl* object) { Record("release", -1, object); };
    RegistrySelection::SetObjectHooks(objects);

    RegistrySelection::SetPlayerSelection(0, kSecond);
    RegistrySelection::SelectNextPerson(0);
    RegistrySelection::ForgetObject(kSecond);
    RegistrySelection::ReleaseObjectEntries(kSecond);
    // The earlier request to select kSecond had no hook to go to, so the answer is still whatever
    // the get hook says.
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), kFirst);

    // Only the two installed hooks appear, in call order, one from each of the two tables.
    const std::vector<Call> expected = {{"release", -1, kSecond}, {"get", 0, nullptr}};
    EXPECT_EQ(gCalls, expected);
}

} // namespace regseltest
