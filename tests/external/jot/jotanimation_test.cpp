// The player object: what it holds survives a collection because it marks it, and a reset gives the
// per-run state its start values and drops what the sets, the queue and the focus held.
#include "JotAnimation.h"

#include <gtest/gtest.h>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotObject/JotObject.h"
#include "jot_test_host.h"

namespace jotanimation_test {

using PlayerObject = jottest::PlayerTest;

// Counts across the whole process, so each test that reads it sets it to 0 first.
u32 gDestroyed = 0;

// The destructor makes a reclaimed object visible to the tests. The collected form puts its
// lifetime under the collector.
class CountedObject final : public JotObjectBase {
public:
    static CountedObject* Create() { return new CountedObject(); }
    ~CountedObject() override { ++gDestroyed; }

private:
    CountedObject() : JotObjectBase(kJotTypeObject, 8, JotValueForm::kCollected) {}
};

// Each made object held once by the test, as a script variable would hold it.
CountedObject* Held()
{
    CountedObject* object = CountedObject::Create();
    object->AddRef(JOT_HERE);
    return object;
}

// None of the objects given to the player gets a reference from the test, so only the player can
// keep them through the collection.
TEST_F(PlayerObject, WhatItHoldsSurvivesACollection)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    ASSERT_NE(player, nullptr);
    gDestroyed = 0;
    CountedObject* button = CountedObject::Create();
    CountedObject* listener = CountedObject::Create();
    CountedObject* input = CountedObject::Create();
    CountedObject* queued = CountedObject::Create();
    CountedObject* called = CountedObject::Create();
    JotCIH* focus = JotCIH::Create(kJotTypeSprite, nullptr);
    JotCIH* mask = JotCIH::Create(kJotTypeSprite, nullptr);
    ASSERT_TRUE(player->ButtonSet().Add(button));
    ASSERT_TRUE(player->ListenerSet().Add(listener));
    ASSERT_TRUE(player->InputSet().Add(input));
    ASSERT_TRUE(player->ActionQueue().AddActionBack(nullptr, queued));
    ASSERT_TRUE(player->ActionQueue().AddFunctionBack(nullptr, called, 0));
    player->SetFocus(focus);
    player->SetInputMask(mask);
    // A control the player does not hold: held by a count alone, the collection reclaims it.
    Held();
    // Taken after the unheld control is made, so the collection should bring the number of live
    // cells down by exactly one.
    const u32 cells = gJotValuePool->LiveBlocks();

    JotCollectGarbage();
    EXPECT_EQ(gDestroyed, 1u);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells - 1);
    EXPECT_EQ(player->Focus(), focus);
    EXPECT_EQ(player->InputMask(), mask);
    EXPECT_TRUE(player->ButtonSet().Contains(button));
    // The action was queued first at index 0, so the function entry is at index 1.
    EXPECT_EQ(player->ActionQueue().At(1)->function, called);

    // Once the player lets go, the next collection takes them.
    player->ButtonSet().Remove(button);
    player->ListenerSet().Remove(listener);
    player->InputSet().Remove(input);
    // Drops both queued entries at once, the action's object and the function.
    player->ActionQueue().ClearActions();
    JotCollectGarbage();
    // The control makes 1 and the five released objects bring it to 6. The focus and the mask are
    // not CountedObjects and do not show in this number.
    EXPECT_EQ(gDestroyed, 6u);
}

TEST_F(PlayerObject, AResetZeroesThePerRunWordsAndDropsWhatItHeld)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    gDestroyed = 0;
    CountedObject* member = Held();
    player->ListenerSet().Add(member);
    player->ActionQueue().AddActionBack(nullptr, member);
    JotCIH* focus = JotCIH::Create(kJotTypeSprite, nullptr);
    focus->AddRef(JOT_HERE);
    player->SetFocus(focus);
    // One reference is the test's own and the other was taken by SetFocus.
    EXPECT_EQ(focus->GetRefCount(), 2u);
    // Held, the listener set and the action queue account for one reference each.
    EXPECT_EQ(member->GetRefCount(), 3u);
    // The test gives up its own references here, so the player is the only holder left and the
    // reset alone decides whether the objects go.
    focus->Release(JOT_HERE);
    member->Release(JOT_HERE);
    player->SetInputMask(focus);
    player->SetAutoNavigationHold(3);
    player->SetPointer(40, 50);

    JotReset();
    // The player object is fetched again after the reset, and the old pointer is not relied on.
    player = JotGetPlayerObject();
    EXPECT_EQ(player->Focus(), nullptr);
    EXPECT_EQ(player->InputMask(), nullptr);
    EXPECT_EQ(player->AutoNavigationHold(), 0);
    EXPECT_EQ(player->PointerX(), 0);
    EXPECT_EQ(player->PointerY(), 0);
    EXPECT_EQ(player->ListenerSet().Count(), 0u);
    EXPECT_TRUE(player->ActionQueue().IsEmpty());
    // Without this check the comparisons below could pass with null on both sides.
    ASSERT_NE(JotUndefined(), nullptr);
    EXPECT_EQ(player->DragTarget(), JotUndefined());
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(player->ValueSlot(i), JotUndefined()) << i;
    // Losing both the set's and the queue's reference destroys the member, and it must happen once
    // only.
    EXPECT_EQ(gDestroyed, 1u);
}

TEST_F(PlayerObject, TheSetsAndTheQueueTakeTheirSizesFromTheParameterBlock)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    // These are the sizes that the default parameters give, read before Jot is started again with
    // others.
    EXPECT_EQ(player->ButtonSet().Capacity(), 512u);
    EXPECT_EQ(player->InputSet().Capacity(), 512u);
    EXPECT_EQ(player->ListenerSet().Capacity(), 64u);
    EXPECT_EQ(player->ActionQueue().Capacity(), 256u);
    // The sizes are taken at start-up, so the running player is shut down before JotInit reads the
    // changed block.
    JotShutdown(0);
    // Starting from a copy of the defaults leaves every word that is not set below as it was.
    JotInitParams params = kJotDefaultParams;
    params.word[kJotParamButtonSet] = 3;
    // A size of 0 is accepted and gives a set with no room at all.
    params.word[kJotParamListenerSet] = 0;
    params.word[kJotParamActionQueue] = 8;
    JotInit(&params);
    player = JotGetPlayerObject();
    EXPECT_EQ(player->ButtonSet().Capacity(), 3u);
    EXPECT_EQ(player->ListenerSet().Capacity(), 0u);
    EXPECT_EQ(player->ActionQueue().Capacity(), 8u);
}

}   // namespace jotanimation_test
