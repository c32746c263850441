// Character instances: a new instance's start state and the tree queries the player asks of instances
// (which level they belong to, which is drawn above which, whether a hidden ancestor hides them).
#include "JotCIH.h"

#include <gtest/gtest.h>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotDisplayList.h"
#include "JotMemoryPool.h"
#include "jot_test_host.h"

namespace jotcih_test {

using Instances = jottest::PlayerTest;

// An instance of the type at a stored depth under the parent, held once by the test as a script would.
JotCIH* Held(u32 type, s32 depth, JotCIH* parent)
{
    JotCIH* instance = JotCIH::Create(type, nullptr);
    instance->AddRef(JOT_HERE);
    instance->SetDepthWord((u32(depth) << kJotDepthShift) | kJotDepthFrameBits);
    instance->SetParent(parent);
    return instance;
}

TEST_F(Instances, ANewInstanceIsALiveVisibleCollectorRoot)
{
    JotCIH* instance = JotCIH::Create(kJotTypeSprite, nullptr);
    instance->AddRef(JOT_HERE);
    EXPECT_EQ(instance->GetLockCount(), 1u);
    EXPECT_TRUE(instance->IsDefined());
    EXPECT_TRUE(instance->IsInstance());
    EXPECT_EQ(instance->Flags(), kJotFlagVisible);
    EXPECT_EQ(instance->DepthWord() & 0x7FFEu, 0x7FFEu);
    EXPECT_EQ(instance->Parent(), nullptr);
    EXPECT_EQ(instance->Data(), nullptr);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    const float colour[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(instance->Matrix()[i], identity[i]) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(instance->ColourTransform()[i], colour[i]) << i;
    instance->Release(JOT_HERE);
}

TEST_F(Instances, SiblingsCompareByStoredDepth)
{
    JotCIH* level = static_cast<JotCIH*>(JotGetLevel(0));
    JotCIH* high = Held(kJotTypeSprite, 16390, level);
    JotCIH* low = Held(kJotTypeSprite, 16385, level);
    EXPECT_TRUE(JotCIH::IsAbove(high, low));
    EXPECT_FALSE(JotCIH::IsAbove(low, high));
    EXPECT_FALSE(JotCIH::IsAbove(high, high));
    // A level root has no parent: it is above nothing.
    EXPECT_FALSE(JotCIH::IsAbove(level, low));
    low->Release(JOT_HERE);
    high->Release(JOT_HERE);
}

TEST_F(Instances, AncestorsDecideBeforeTheInstancesOwnDepths)
{
    JotCIH* level = static_cast<JotCIH*>(JotGetLevel(0));
    JotCIH* front = Held(kJotTypeSprite, 16400, level);
    JotCIH* back = Held(kJotTypeSprite, 16390, level);
    JotCIH* inFront = Held(kJotTypeShape, 16384, front);     // shallow, but inside the front clip
    JotCIH* inBack = Held(kJotTypeShape, 20000, back);
    EXPECT_TRUE(JotCIH::IsAbove(inFront, inBack));
    EXPECT_FALSE(JotCIH::IsAbove(inBack, inFront));
    // A child is drawn above its parent: the parent lacks the child's level, which counts as depth -1.
    EXPECT_TRUE(JotCIH::IsAbove(inFront, front));
    EXPECT_FALSE(JotCIH::IsAbove(front, inFront));
    // Levels: anything on a higher level is above everything on a lower one.
    JotCIH* upper = static_cast<JotCIH*>(JotGetLevel(1));
    JotCIH* onUpper = Held(kJotTypeShape, 0, upper);
    EXPECT_TRUE(JotCIH::IsAbove(onUpper, inFront));
    EXPECT_FALSE(JotCIH::IsAbove(inFront, onUpper));
    for (JotCIH* i : {onUpper, inBack, inFront, back, front})
        i->Release(JOT_HERE);
}

TEST_F(Instances, AHiddenAncestorHidesTheTree)
{
    JotCIH* level = static_cast<JotCIH*>(JotGetLevel(0));
    JotCIH* clip = Held(kJotTypeSprite, 16384, level);
    JotCIH* shape = Held(kJotTypeShape, 16384, clip);
    EXPECT_TRUE(JotCIH::IsVisibleInTree(nullptr));
    EXPECT_TRUE(JotCIH::IsVisibleInTree(shape));
    clip->SetFlags(clip->Flags() & ~kJotFlagVisible);
    EXPECT_FALSE(JotCIH::IsVisibleInTree(shape));
    EXPECT_FALSE(JotCIH::IsVisibleInTree(clip));
    EXPECT_TRUE(JotCIH::IsVisibleInTree(level));
    shape->Release(JOT_HERE);
    clip->Release(JOT_HERE);
}

TEST_F(Instances, TheLevelRootIsTheFirstLiveMovieOrLevelUpTheChain)
{
    JotCIH* level = static_cast<JotCIH*>(JotGetLevel(3));
    JotCIH* clip = Held(kJotTypeSprite, 16384, level);
    JotCIH* shape = Held(kJotTypeShape, 16384, clip);
    EXPECT_EQ(JotCIH::GetLevelRoot(shape), level);
    EXPECT_EQ(JotCIH::GetLevelRoot(level), level);
    EXPECT_EQ(JotCIH::GetLevelRoot(nullptr), nullptr);
    // A tree taken out of its level has no root: the answer is null, never a guess.
    clip->SetParent(nullptr);
    EXPECT_EQ(JotCIH::GetLevelRoot(shape), nullptr);
    // A movie inside the chain is its root; a dead one is passed over.
    JotCIH* movie = Held(kJotTypeMovie, 16384, level);
    clip->SetParent(movie);
    EXPECT_EQ(JotCIH::GetLevelRoot(shape), movie);
    movie->SetDefined(false);
    EXPECT_EQ(JotCIH::GetLevelRoot(shape), level);
    movie->SetDefined(true);
    shape->Release(JOT_HERE);
    clip->Release(JOT_HERE);
    movie->Release(JOT_HERE);
}

// A list of three instances at stored depths 3, 5 and 7, each held by the list alone.
struct ThreeInList {
    JotDisplayList list;
    JotCIH*        at[3];
    ThreeInList()
    {
        list.SetState(JotDisplayListState::Create());
        for (int i = 0; i < 3; ++i) {
            at[i] = JotCIH::Create(kJotTypeSprite, nullptr);
            at[i]->SetDepthWord(u32(3 + 2 * i) << kJotDepthShift);
            list.State()->insert(list.State()->FindPredecessor(3 + 2 * i, nullptr), at[i]);
        }
    }
};

TEST_F(Instances, RemovingAnInstanceAScriptHoldsLeavesItDeadAndUnlinked)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    ThreeInList three;
    JotCIH* held = three.at[1];
    held->AddRef(JOT_HERE);
    ASSERT_TRUE(player->ButtonSet().Add(held));
    ASSERT_TRUE(player->NewInstances().Append(held));
    player->SetValueSlot(0, held);
    player->SetValueSlot(2, held);
    held->SetFlags(held->Flags() | kJotFlagScriptTransform | kJotFlagExtends);
    EXPECT_EQ(held->GetRefCount(), 4u);

    three.list.RemoveInstance(held);
    EXPECT_FALSE(held->IsDefined());
    EXPECT_FALSE(held->IsInstance());
    EXPECT_EQ(held->Prev(), nullptr);
    EXPECT_EQ(held->Next(), nullptr);
    EXPECT_EQ(three.at[0]->Next(), three.at[2]);
    EXPECT_EQ(three.at[2]->Prev(), three.at[0]);
    EXPECT_EQ(held->GetRefCount(), 1u);
    EXPECT_FALSE(player->ButtonSet().Contains(held));
    EXPECT_EQ(player->NewInstances().Count(), 0u);
    EXPECT_EQ(player->ValueSlot(0), JotUndefined());
    EXPECT_EQ(player->ValueSlot(2), held);           // only the first two slots let go
    EXPECT_EQ(held->Flags(), kJotFlagVisible);
    // A second removal of the dead instance changes nothing.
    three.list.RemoveInstance(held);
    EXPECT_EQ(held->GetRefCount(), 1u);
    player->SetValueSlot(2, JotUndefined());

    // An instance only the list holds is destroyed by its removal; an empty depth removes nothing.
    const u32 cells = gJotValuePool->LiveBlocks();
    three.list.RemoveAtDepth(3);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells - 1);
    EXPECT_EQ(three.list.State()->First(), three.at[2]);
    three.list.RemoveAtDepth(4);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells - 1);
    held->Release(JOT_HERE);
    three.list.Destroy();
}

TEST_F(Instances, RemovingTheFocusedInstanceLeavesNoFocus)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    ThreeInList three;
    JotCIH* focused = three.at[2];
    focused->AddRef(JOT_HERE);
    player->SetFocus(focused);
    ASSERT_EQ(focused->GetRefCount(), 3u);
    three.list.RemoveInstance(focused);
    EXPECT_EQ(player->Focus(), nullptr);
    EXPECT_EQ(focused->GetRefCount(), 1u);   // the focus's reference and the list's are gone
    EXPECT_FALSE(focused->IsDefined());
    focused->Release(JOT_HERE);
    three.list.Destroy();
}

TEST_F(Instances, ClearingAListLeavesHeldInstancesDeadAndUnlinked)
{
    ThreeInList three;
    JotCIH* held = three.at[0];
    held->AddRef(JOT_HERE);
    const u32 cells = gJotValuePool->LiveBlocks();
    three.list.clear();
    EXPECT_EQ(three.list.State()->First(), nullptr);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells - 2);
    EXPECT_FALSE(held->IsDefined());
    EXPECT_EQ(held->Next(), nullptr);
    EXPECT_EQ(held->GetRefCount(), 1u);
    held->Release(JOT_HERE);
    three.list.Destroy();
}

} // namespace jotcih_test
