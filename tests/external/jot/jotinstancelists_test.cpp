// The player object's new-instance list and drawn-button list: each entry holds a reference, a full list
// refuses with one diagnostic and never writes past its end, removal takes every entry of an instance, and
// what the lists hold survives a collection and is released when the player stops.
#include "JotInstanceLists.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "jot_test_host.h"

namespace jotinstancelists_test {

using InstanceLists = jottest::PlayerTest;

std::vector<std::string> gTraces;

void RecordTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gTraces.push_back(va_arg(args, const char*));
    va_end(args);
}

JotCIH* Held(u32 type)
{
    JotCIH* instance = JotCIH::Create(type, nullptr);
    instance->AddRef(JOT_HERE);
    return instance;
}

TEST_F(InstanceLists, AFullNewInstanceListRefusesWithOneDiagnostic)
{
    gTraces.clear();
    gJotCallbacks.Trace = RecordTrace;
    JotCIH* a = Held(kJotTypeSprite);
    JotCIH* b = Held(kJotTypeButton);
    JotCIH* c = Held(kJotTypeSprite);
    JotNewInstanceList list;
    list.Init(2);
    EXPECT_TRUE(list.Append(a));
    EXPECT_TRUE(list.Append(b));
    EXPECT_FALSE(list.Append(c));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.At(0), a);
    EXPECT_EQ(list.At(1), b);
    EXPECT_EQ(list.At(2), nullptr);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(c->GetRefCount(), 1u);
    ASSERT_EQ(gTraces.size(), 1u);
    EXPECT_NE(gTraces[0].find("new-instance list is full"), std::string::npos);
    list.Free();
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    gJotCallbacks.Trace = nullptr;
    for (JotCIH* i : {a, b, c})
        i->Release(JOT_HERE);
}

TEST_F(InstanceLists, RemovalTakesEveryEntryOfTheInstanceAndKeepsTheOrder)
{
    JotCIH* a = Held(kJotTypeSprite);
    JotCIH* b = Held(kJotTypeSprite);
    JotCIH* c = Held(kJotTypeSprite);
    JotNewInstanceList list;
    list.Init(8);
    for (JotCIH* i : {a, b, a, c, a})
        ASSERT_TRUE(list.Append(i));
    EXPECT_EQ(a->GetRefCount(), 4u);
    list.Remove(a);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.At(0), b);
    EXPECT_EQ(list.At(1), c);
    EXPECT_EQ(a->GetRefCount(), 1u);
    list.Free();
    for (JotCIH* i : {a, b, c})
        i->Release(JOT_HERE);
}

TEST_F(InstanceLists, TheButtonListCopiesTheTransformAndMovesLaterEntriesDown)
{
    gTraces.clear();
    gJotCallbacks.Trace = RecordTrace;
    JotCIH* first = Held(kJotTypeButton);
    JotCIH* second = Held(kJotTypeButton);
    JotButtonInstanceList list;
    list.Init(3);
    float m[6] = {2, 0, 0, 2, 10, 20};
    ASSERT_TRUE(list.Append(first, m));
    m[4] = 30;
    ASSERT_TRUE(list.Append(second, m));
    ASSERT_TRUE(list.Append(first, m));
    EXPECT_FALSE(list.Append(second, m));
    EXPECT_EQ(gTraces.size(), 1u);
    EXPECT_EQ(list.At(0)->matrix[4], 10.0f);
    EXPECT_EQ(list.At(1)->matrix[4], 30.0f);
    EXPECT_EQ(first->GetRefCount(), 3u);
    list.Remove(first);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(0)->button, second);
    EXPECT_EQ(list.At(0)->matrix[4], 30.0f);
    EXPECT_EQ(first->GetRefCount(), 1u);
    list.Clear();
    EXPECT_EQ(second->GetRefCount(), 1u);
    // Without a list (capacity 0) every button is refused quietly: no list is the configured state.
    JotButtonInstanceList none;
    none.Init(0);
    EXPECT_FALSE(none.Append(first, m));
    EXPECT_EQ(gTraces.size(), 1u);
    list.Free();
    none.Free();
    gJotCallbacks.Trace = nullptr;
    first->Release(JOT_HERE);
    second->Release(JOT_HERE);
}

TEST_F(InstanceLists, ThePlayerSizesItsListsAndMarksTheirEntries)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    ASSERT_NE(player, nullptr);
    // Held by the lists alone: a collection must keep them because the player marks them.
    JotCIH* created = JotCIH::Create(kJotTypeSprite, nullptr);
    JotCIH* drawn = JotCIH::Create(kJotTypeButton, nullptr);
    created->SetLockCount(0);
    drawn->SetLockCount(0);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    ASSERT_TRUE(player->NewInstances().Append(created));
    ASSERT_TRUE(player->ButtonInstances().Append(drawn, identity));
    const u32 cells = gJotValuePool->LiveBlocks();
    JotCollectGarbage();
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells);
    EXPECT_EQ(player->NewInstances().At(0), created);
    EXPECT_EQ(player->ButtonInstances().At(0)->button, drawn);
    // The shutdown releases both; the fixture then finds every block returned.
    JotShutdown(0);
    JotInitParams params = kJotDefaultParams;
    params.word[kJotParamNewInstances] = 1;
    params.word[kJotParamButtonList] = 0;
    JotInit(&params);
    player = JotGetPlayerObject();
    JotCIH* a = Held(kJotTypeSprite);
    EXPECT_TRUE(player->NewInstances().Append(a));
    EXPECT_FALSE(player->NewInstances().Append(a));
    EXPECT_FALSE(player->ButtonInstances().Append(a, identity));
    a->Release(JOT_HERE);
}

} // namespace jotinstancelists_test
