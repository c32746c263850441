// Instance data and teardown: removing an instance takes its children and its members with it, a tree left
// in a level goes with the player, live trees survive a collection, and the instance counts and the
// drawable query walk the levels' trees.
#include <gtest/gtest.h>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCharacterInst.h"
#include "JotCollector.h"
#include "JotDisplayList.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotObject/JotObject.h"
#include "jot_character_records.h"
#include "jot_test_host.h"

namespace jotcharacterinst_test {

using jottest::CharacterRecords;

// A movie on level `level` of the player's root, as the loader leaves a loaded movie.
JotCIH* MovieLevel(s32 level)
{
    JotCIH* movie = JotCIH::Create(kJotTypeMovie, JotCharacterInst::Create(9));
    movie->SetDepthWord((u32(level) << kJotDepthShift) | kJotDepthFrameBits);
    JotDisplayListState* levels = JotGetPlayerObject()->Root().State();
    levels->insert(levels->FindPredecessor(level, nullptr), movie);
    return movie;
}

JotCIH* PlaceIn(JotCIH* parent, s32 depth, const u8* character, const char* name = nullptr)
{
    JotPlaceArgs args;
    args.depth = depth;
    args.character = character;
    args.parent = parent;
    const JotNativeString text(name);
    args.name = name ? &text : nullptr;
    return JotPlace(*parent->Data()->DisplayList(), nullptr, args);
}

using InstanceData = jottest::PlayerTest;

TEST_F(InstanceData, RemovingASpriteRemovesItsTreeAndItsMembers)
{
    CharacterRecords records;
    JotCIH* movie = MovieLevel(1);
    JotCIH* sprite = PlaceIn(movie, 1, records.Add(5), "outer");
    JotCIH* inner = PlaceIn(sprite, 1, records.Add(5), "inner");
    PlaceIn(inner, 1, records.Add(1));
    JotCIH* button = PlaceIn(inner, 2, records.Add(4));
    PlaceIn(button, 1, records.Add(1));
    JotCIH* heldShape = PlaceIn(sprite, 2, records.Add(1));
    heldShape->AddRef(JOT_HERE);
    JotObject* member = JotObject::Create();
    sprite->GetNativeHash()->Set(JotNativeString("payload"), member);

    const u32 cellsBefore = gJotValuePool->LiveBlocks();
    const u32 blocksBefore = gJotGeneralPool->LiveBlocks();
    movie->Data()->DisplayList()->RemoveInstance(sprite);

    // Gone: the inner sprite, its shape, the button and its shape, the member object, the three
    // display-list heads and the two sprites' own prototype objects. The held shape lives on, dead and
    // unlinked, and holds its dead parent.
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cellsBefore - 9);
    EXPECT_LT(gJotGeneralPool->LiveBlocks(), blocksBefore);
    EXPECT_FALSE(heldShape->IsDefined());
    EXPECT_EQ(heldShape->Data(), nullptr);
    EXPECT_EQ(heldShape->GetRefCount(), 1u);
    EXPECT_EQ(heldShape->Parent(), sprite);
    EXPECT_FALSE(sprite->IsDefined());
    EXPECT_EQ(sprite->Data(), nullptr);
    EXPECT_EQ(movie->GetNativeHash()->Lookup(JotNativeString("outer")), nullptr);
    EXPECT_EQ(JotGetPlayerObject()->NewInstances().Count(), 0u);
    EXPECT_FALSE(JotGetPlayerObject()->ButtonSet().Contains(button));
    EXPECT_EQ(movie->Data()->DisplayList()->State()->First(), nullptr);
    heldShape->Release(JOT_HERE);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cellsBefore - 11);   // the shape, then its parent
}

TEST_F(InstanceData, TeardownEndsTheCollectorLockAndMarksTheDataDestroyed)
{
    CharacterRecords records;
    JotCIH* movie = MovieLevel(1);
    JotCIH* sprite = PlaceIn(movie, 1, records.Add(5));
    sprite->AddRef(JOT_HERE);
    JotCharacterInst* data = sprite->Data();
    data->DestroyGCPointers();
    EXPECT_EQ(data->destroyed, 1u);
    sprite->SetFlags(sprite->Flags() | kJotFlagExtends | kJotFlagScriptTransform);
    sprite->ClearCIH(true);
    EXPECT_EQ(sprite->GetLockCount(), 0u);
    EXPECT_EQ(sprite->Data(), nullptr);
    EXPECT_EQ(sprite->GetNativeHash(), nullptr);
    EXPECT_FALSE(sprite->IsObject());
    EXPECT_EQ(sprite->Flags(), kJotFlagVisible);
    // A second teardown of the instance without data changes nothing.
    sprite->ClearCIH(true);
    EXPECT_EQ(sprite->Data(), nullptr);
    movie->Data()->DisplayList()->RemoveInstance(sprite);
    sprite->Release(JOT_HERE);
}

TEST_F(InstanceData, LiveTreesAndTheirMembersSurviveACollection)
{
    CharacterRecords records;
    JotCIH* movie = MovieLevel(0);
    JotCIH* sprite = PlaceIn(movie, 1, records.Add(5), "a");
    JotCIH* child = PlaceIn(sprite, 1, records.Add(5), "b");
    // A cycle only the child's members reach: object -> child.
    JotObject* object = JotObject::Create();
    object->Hash().Set(JotNativeString("owner"), child);
    child->GetNativeHash()->Set(JotNativeString("data"), object);
    // Placement leaves instances locked (collector roots); without the locks the marks must come through
    // the tree: the level, the sprite's list, the child's members.
    sprite->SetLockCount(0);
    child->SetLockCount(0);
    JotGetPlayerObject()->NewInstances().ReleaseAll();
    const u32 cells = gJotValuePool->LiveBlocks();
    JotCollectGarbage();
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells);
    EXPECT_TRUE(child->IsDefined());
    EXPECT_EQ(child->GetNativeHash()->Lookup(JotNativeString("data")), object);
    EXPECT_EQ(sprite->GetNativeHash()->Lookup(JotNativeString("b")), child);
}

TEST_F(InstanceData, ATreeLeftInALevelGoesWithAResetAndTheShutdown)
{
    CharacterRecords records;
    for (s32 level : {0, 2}) {
        JotCIH* movie = MovieLevel(level);
        JotCIH* sprite = PlaceIn(movie, 1, records.Add(5), "s");
        PlaceIn(sprite, 1, records.Add(4));
        PlaceIn(sprite, 2, records.Add(2));
        JotObject* object = JotObject::Create();
        object->Hash().Set(JotNativeString("back"), sprite);
        sprite->GetNativeHash()->Set(JotNativeString("cycle"), object);
    }
    JotReset();
    EXPECT_EQ(JotGetPlayerObject()->Root().State()->First(), nullptr);
    MovieLevel(0);
    // The shutdown in the fixture's teardown then finds every block back.
}

TEST_F(InstanceData, CountsWalkTheLevelsInKindOrder)
{
    CharacterRecords records;
    JotCIH* movie = MovieLevel(0);
    JotCIH* sprite = PlaceIn(movie, 1, records.Add(5));
    PlaceIn(sprite, 1, records.Add(1));
    PlaceIn(sprite, 2, records.Add(10));
    JotCIH* button = PlaceIn(movie, 2, records.Add(4));
    PlaceIn(button, 1, records.Add(1));
    PlaceIn(button, 2, records.Add(8));
    PlaceIn(movie, 3, records.Add(2));
    PlaceIn(movie, 4, records.Add(2));
    JotGetLevel(3);   // a placeholder counts as nothing

    JotInstanceCounts counts;
    JotClearInstanceCounts(&counts);
    JotCountInstances(&counts);
    const u32 got[8] = {counts.movies, counts.sprites, counts.buttons, counts.staticTexts, counts.textFields,
                        counts.morphs, counts.shapes, counts.spare};
    const u32 want[8] = {1, 1, 1, 1, 2, 1, 2, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
    // The counts add up over calls until cleared.
    JotCountInstances(&counts);
    EXPECT_EQ(counts.shapes, 4u);
    JotResetInstanceCounts(&counts);
    EXPECT_EQ(counts.shapes, 0u);
}

TEST_F(InstanceData, DrawableInstancesAreFoundThroughLiveTimelinesOnly)
{
    CharacterRecords records;
    EXPECT_EQ(JotHasDrawableInstances(), 0);
    JotCIH* movie = MovieLevel(0);
    JotCIH* sprite = PlaceIn(movie, 1, records.Add(5));
    JotCIH* inner = PlaceIn(sprite, 1, records.Add(5));
    PlaceIn(movie, 2, records.Add(8));   // a morph is not drawable here
    EXPECT_EQ(JotHasDrawableInstances(), 0);
    PlaceIn(inner, 1, records.Add(10));
    EXPECT_EQ(JotHasDrawableInstances(), 1);

    struct Case { u32 type; int drawable; };
    const Case cases[] = {{1, 1}, {2, 1}, {10, 1}, {4, 1}, {8, 0}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        JotCIH* level = MovieLevel(5);
        PlaceIn(level, 1, records.Add(c.type));
        JotGetPlayerObject()->Root().RemoveInstance(movie);   // only level 5 is left
        EXPECT_EQ(JotHasDrawableInstances(), c.drawable);
        JotGetPlayerObject()->Root().RemoveInstance(level);
        movie = MovieLevel(0);
    }
}

}   // namespace jotcharacterinst_test

namespace jotcharacterinst_test {

TEST_F(InstanceData, TheNewInstancePassStartsButtonsAndEmptiesTheList)
{
    CharacterRecords records;
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotCIH* movie = MovieLevel(0);
    JotCIH* button = PlaceIn(movie, 1, records.Add(4));
    JotCIH* sprite = PlaceIn(movie, 2, records.Add(5));
    static_cast<JotButtonInst*>(button->Data())->stateMask = 0;   // as a button not yet set up
    ASSERT_EQ(player->NewInstances().Count(), 2u);
    EXPECT_EQ(sprite->GetRefCount(), 2u);
    player->_tickNewInsts();
    EXPECT_EQ(static_cast<JotButtonInst*>(button->Data())->stateMask, 1u);
    EXPECT_EQ(player->NewInstances().Count(), 0u);
    EXPECT_EQ(sprite->GetRefCount(), 1u);
    EXPECT_EQ(button->GetRefCount(), 2u);     // its list and the button set

    // A new instance removed before the pass is no longer listed; one killed while listed is skipped.
    JotCIH* gone = PlaceIn(movie, 3, records.Add(4));
    gone->AddRef(JOT_HERE);
    static_cast<JotButtonInst*>(gone->Data())->stateMask = 0;
    gone->SetDefined(false);
    player->_tickNewInsts();
    EXPECT_EQ(player->NewInstances().Count(), 0u);
    EXPECT_EQ(static_cast<JotButtonInst*>(gone->Data())->stateMask, 0u);
    gone->SetDefined(true);
    movie->Data()->DisplayList()->RemoveInstance(gone);
    gone->Release(JOT_HERE);
}

TEST_F(InstanceData, TheInputQueueDropsRepeatsAndWordsPastItsCapacity)
{
    EXPECT_EQ(JotInputEventWord(500, 1, 0), (500u << 17) | (1u << 10) | 1u);
    // Each field is cut to its width.
    EXPECT_EQ(JotInputEventWord(0x18001, 0x81, 0x103), (1u << 17) | (1u << 10) | (3u << 2) | 1u);

    JotAnimationPoolData* player = JotGetPlayerObject();
    JotInputEvent(10, 1, 0);
    JotInputEvent(10, 1, 0);      // a repeat of the last word
    JotInputEvent(11, 1, 0);
    JotInputEvent(10, 1, 0);      // not a repeat of the last
    ASSERT_EQ(player->InputCount(), 3u);
    EXPECT_EQ(player->InputWord(0), JotInputEventWord(10, 1, 0));
    EXPECT_EQ(player->InputWord(1), JotInputEventWord(11, 1, 0));
    EXPECT_EQ(player->InputWord(2), JotInputEventWord(10, 1, 0));
    JotClearInput();
    EXPECT_EQ(player->InputCount(), 0u);

    const u32 capacity = u32(JotGetParams().word[kJotParamInputQueue]);
    for (u32 i = 0; i < capacity + 5; ++i)
        JotInputEvent(int(i), 0, 0);
    EXPECT_EQ(player->InputCount(), capacity);
    EXPECT_EQ(player->InputWord(capacity - 1), JotInputEventWord(int(capacity - 1), 0, 0));
    JotReset();
    EXPECT_EQ(JotGetPlayerObject()->InputCount(), 0u);
}

}   // namespace jotcharacterinst_test
