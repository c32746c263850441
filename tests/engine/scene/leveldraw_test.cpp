// The level's draw walk through the render device's recorded list, the per-view fades, and the order table:
// its sort, the sorted list, the alpha-0 rule, the pool's overflow into the resource heap and a failed
// allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../graphics/renderlist_reading.h"
#include "base/e_endian.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "heap_test_support.h"
#include "math/e_cullvolume.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "scene_probes.h"
#include "threads/e_frameclock.h"

namespace leveldraw_test {

using scenetest::Probe;
using scenetest::TagRecord;

class LevelDrawTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        mFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        mCull = gCullVolume.fadeHeight;
        gCullVolume.fadeHeight = 1000.0f;     // no instance tops the cutaway's height unless a case says so
        EInstance::SetActiveView(0);
    }
    void TearDown() override
    {
        EFrameClock::sFrameTime = mFrameTime;
        gCullVolume.fadeHeight = mCull;
        EInstance::SetActiveView(0);
    }

    // What the walk sent: "D<enable><compare><write>" for each depth state, the tag of each word option.
    static std::vector<std::string> Trace(ERenderDevice& device)
    {
        device.EndList();
        ERenderList* list = device.TakeList();
        std::vector<std::string> out;
        listread::ForEachCommand(list, [&](const u8* c) {
            if (c[0] == ERenderCmd::kSetDepthState)
                out.push_back("D" + std::to_string(c[1]) + std::to_string(c[2]) + std::to_string(c[3]));
            else if (c[0] == ERenderCmd::kSetWordOption)
                out.push_back(std::to_string(EBE::Read32(c + 4)));
        });
        gRenderer->DeleteList(list);
        return out;
    }

    f32 mFrameTime = 0.0f;
    f32 mCull = 0.0f;
};

void WallHook(EList*, const f32*, ERenderContext* context) { context->device->SetWordOption(99); }

// The game's director effect is stepped once per draw, after the order table, with the draw's device and the
// frame time; without the hook nothing is asked.
TEST_F(LevelDrawTest, TheDirectorEffectIsSteppedOncePerDrawWithTheDeviceAndTheFrameTime)
{
    static ERenderDevice* seen = nullptr;
    static f32 time = 0.0f;
    static u32 calls = 0, finished = 0;
    static ERLevel* drawn = nullptr;
    seen = nullptr;
    calls = 0;
    ERLevel level;
    drawn = &level;
    ERLevel::sUpdateDirectorEffect = [](ERenderDevice* device, f32 frameTime) {
        seen = device;
        time = frameTime;
        finished = drawn->renderContext.renderFinished;
        ++calls;
    };
    EFrameClock::sFrameTime = 0.025f;
    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(seen, &device);
    EXPECT_EQ(time, 0.025f);
    EXPECT_EQ(finished, 1u) << "after the order table";
    ERLevel::sUpdateDirectorEffect = nullptr;
    level.Render(&device);
    EXPECT_EQ(calls, 1u);
    Trace(device);
}

TEST_F(LevelDrawTest, TheDeviceTraceShowsTheDrawWalksOrder)
{
    ERLevel level;
    level.SetRoomCount(2);
    level.wallHook = WallHook;
    level.overlayAlpha = 0.5f;

    // Pre-pass part: A, B, C and one more entry after region C.
    Probe a(1), b(2), c(3), rest(4);
    a.QueueWhenDrawn(101);
    b.QueueWhenDrawn(102);
    for (Probe* p : {&a, &b, &c, &rest})
        ASSERT_TRUE(level.AddPrePass(p));
    level.SetPrePassCounts(1, 1, 1, 4);
    // The overlay and fade sets (owned).
    Probe* overlay = new Probe(5);
    Probe* fade = new Probe(30);
    ASSERT_TRUE(level.AddToOverlaySet(overlay));
    ASSERT_TRUE(level.AddToFadeSet(fade));
    // Room instances of rooms 0 and 1.
    Probe room0(10), room1(20);
    room0.roomPassTag = 11;
    room1.roomPassTag = 21;
    room0.flags |= EInstance::kRoomInstance;
    room1.flags |= EInstance::kRoomInstance;
    room0.InRoom(0);
    room1.InRoom(1);
    ASSERT_TRUE(level.AddInstance(&room0));
    ASSERT_TRUE(level.AddInstance(&room1));
    // A visible entry, and a culled one in the out-of-range room that keeps a room record.
    Probe visible(40);
    visible.InRoom(0);
    ASSERT_TRUE(level.AddInstance(&visible));
    Probe lost(0);
    lost.culled = 1;
    lost.flags |= EInstance::kRoomNotify;
    lost.InRoom(7);
    ASSERT_TRUE(level.AddInstance(&lost));
    EOrderRecord roomRecord;
    roomRecord.callback = TagRecord;
    roomRecord.words[0] = 60;
    roomRecord.instance = &lost;
    level.QueueRoomRecord(roomRecord);
    // A deferred record and one of the sorted list.
    EOrderRecord deferred;
    deferred.callback = TagRecord;
    deferred.words[0] = 50;
    level.DeferRecord(&deferred);
    EOrderRecord sorted;
    sorted.callback = TagRecord;
    sorted.words[0] = 70;
    level.InsertOrderTableEntry(sorted);

    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    const std::vector<std::string> expected = {
        "D100", "1", "101", "2", "102",                         // regions A and B, each flushed
        "D001", "5",                                            // the overlay set
        "3",                                                    // region C
        "D001", "10", "D020", "99", "D000", "11",               // room 0: wall hook, room pass
        "D001", "20", "D020", "D121", "D020", "D000", "21",     // room 1
        "4",                                                    // the rest of the pre-pass part
        "30",                                                   // the fade set
        "40",                                                   // visible
        "60",                                                   // the out-of-range room's records
        "50",                                                   // the order table: the deferred record
        "70",                                                   // the sorted list
    };
    EXPECT_EQ(Trace(device), expected);
    EXPECT_EQ(overlay->GetViewAlpha(), 0.5f);
    EXPECT_EQ(level.renderContext.renderFinished, 1u);
    EXPECT_EQ(level.GetSortedList(), nullptr) << "the sorted list is given back after drawing";
    EXPECT_EQ(level.GetQueuedCount(), 0u);
    EXPECT_EQ(lost.draws, 0u);

    // The room record stays for the next frame; the deferred and sorted ones were used once.
    ERenderDevice again;
    again.BeginList(1);
    level.Render(&again);
    const std::vector<std::string> trace = Trace(again);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "60"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "50"), 0);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "70"), 0);
    level.RemoveAll();
}

// The wall hook of a lot applies the walls' shaders in their shadow form, which turns the shadow state on;
// the room pass and every room after it draw with that state off again.
void ShadowWallHook(EList*, const f32*, ERenderContext* context)
{
    context->device->EnableStates(ERenderDevice::kShadowState);
}

TEST_F(LevelDrawTest, TheShadowStateOfARoomsShadowsIsOffAgainBeforeItsRoomPass)
{
    ERLevel level;
    level.SetRoomCount(2);
    level.wallHook = ShadowWallHook;
    Probe room0(10), room1(20);
    room0.roomPassTag = 11;
    room1.roomPassTag = 21;
    for (Probe* room : {&room0, &room1})
        room->flags |= EInstance::kRoomInstance;
    room0.InRoom(0);
    room1.InRoom(1);
    ASSERT_TRUE(level.AddInstance(&room0));
    ASSERT_TRUE(level.AddInstance(&room1));

    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    device.EndList();
    ERenderList* list = device.TakeList();
    // The shadow flag as the list leaves it after each command, and the flag when each room pass is drawn.
    u32 states = 0;
    std::vector<std::string> roomPasses;
    listread::ForEachCommand(list, [&](const u8* c) {
        if (c[0] == ERenderCmd::kEnableStates)
            states |= EBE::Read32(c + 4);
        else if (c[0] == ERenderCmd::kDisableStates)
            states &= EBE::Read32(c + 4);   // the list keeps the complement of the mask
        else if (c[0] == ERenderCmd::kSetWordOption && (EBE::Read32(c + 4) == 11 || EBE::Read32(c + 4) == 21))
            roomPasses.push_back(std::to_string(EBE::Read32(c + 4)) +
                                 ((states & ERenderDevice::kShadowState) ? " shadow" : " plain"));
    });
    gRenderer->DeleteList(list);
    EXPECT_EQ(roomPasses, (std::vector<std::string>{"11 plain", "21 plain"}));
    EXPECT_EQ(states & ERenderDevice::kShadowState, 0u) << "the next frame starts without the shadow state";
    level.RemoveAll();
}

// The room passes hold the projected shadows' shader ("POLYSHADOW") from region C to their end, so that a
// purge in between cannot take it from them, and give it back after.
const ERShader* gPolyShadow = nullptr;
s32             gPolyShadowRefs = -1;
void PolyShadowWallHook(EList*, const f32*, ERenderContext*) { gPolyShadowRefs = gPolyShadow->GetRefCount(); }

TEST_F(LevelDrawTest, TheRoomPassesHoldTheShadowShaderWhileTheyDraw)
{
    const bool setUp = gShaderSet.IsInitialised();
    if (!setUp)
        gShaderSet.Init("shaders");
    const u32 id = EResourceNameToId("POLYSHADOW");
    ERShader* poly = new ERShader();
    gShaderSet.AddResource(poly, id);
    gPolyShadow = poly;
    const s32 unheld = poly->GetRefCount();

    ERLevel level;
    level.SetRoomCount(1);
    level.wallHook = PolyShadowWallHook;
    Probe room0(10);
    room0.flags |= EInstance::kRoomInstance;
    room0.InRoom(0);
    ASSERT_TRUE(level.AddInstance(&room0));
    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    device.EndList();
    gRenderer->DeleteList(device.TakeList());
    EXPECT_EQ(gPolyShadowRefs, unheld + 1) << "held while the room passes draw";
    EXPECT_EQ(poly->GetRefCount(), unheld) << "given back after them";

    level.RemoveAll();
    gShaderSet.GetTable().Remove(id);
    poly->Destroy();
    gPolyShadow = nullptr;
    if (!setUp)
        gShaderSet.Shutdown();
}

TEST_F(LevelDrawTest, AnInstanceThatKeepsTheBaseCullingIsNeverDrawn)
{
    // Draws are counted, but IsCulled is the base one.
    class DrawOnly : public EIGameInstance {
    public:
        void Draw(ERenderContext*) override { ++draws; }
        u32 draws = 0;
    };
    ERLevel level;
    DrawOnly hidden;
    DrawOnly always;
    always.cullTest = 0;
    ASSERT_TRUE(level.AddInstance(&hidden));
    ASSERT_TRUE(level.AddInstance(&always));
    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    level.Render(&device);
    Trace(device);
    EXPECT_EQ(hidden.draws, 0u);
    EXPECT_EQ(always.draws, 2u) << "cullTest 0 is always drawn";
    level.RemoveAll();
}

TEST_F(LevelDrawTest, FadesFollowTheCullingBitsAtFrameTimeSpeed)
{
    const f32 rate = 1.0f / 60.0f;
    struct Case {
        s32 culled;
        f32 top;
        f32 alpha;
        f32 expected;
    } cases[] = {
        {4, 2.0f, 0.5f, 0.5f - 4 * rate},
        {2, 2.0f, 0.5f, 0.5f - 2 * rate},
        {2, 2.0f, 0.01f, 0.0f},                    // not below the floor (0)
        {0, 2.0f, 0.5f, 0.5f + 3 * rate},
        {0, 2.0f, 1.0f, 1.0f},                     // at 1 it stays
        {4, 0.5f, 0.5f, 0.5f + 3 * rate},          // a top below 1.0 ignores bits 2 and 4
        {2, 0.5f, 0.5f, 0.5f + 3 * rate},
        {6, 2.0f, 0.5f, 0.5f - 4 * rate},
    };
    for (const Case& c : cases) {
        ERLevel level;
        Probe instance;
        instance.culled = c.culled;
        instance.SetTop(c.top);
        instance.viewAlpha[0] = c.alpha;
        instance.viewAlpha[1] = 0.75f;
        ASSERT_TRUE(level.AddInstance(&instance));
        ERenderDevice device;
        device.BeginList(1);
        level.Render(&device);
        Trace(device);
        EXPECT_NEAR(instance.viewAlpha[0], c.expected, 1e-6f) << c.culled << " top " << c.top;
        EXPECT_EQ(instance.viewAlpha[1], 0.75f) << "view 1 is not the active view";
        EXPECT_EQ(instance.draws, 1u);
    }
}

TEST_F(LevelDrawTest, TheCutawayFadesTallInstancesInsideItsVolumeDownToItsFloor)
{
    const ECullVolume saved = gCullVolume;
    gCullVolume = ECullVolume();              // no planes: every box may block the view
    gCullVolume.footprintMode = 0;            // (the footprint mode exempts a box holding the focus point)
    gCullVolume.fadeHeight = 1.5f;
    gCullVolume.minimumAlpha = 0.3f;
    const f32 rate = 1.0f / 60.0f;
    struct Case {
        u32 cutaway;
        s32 instant;
        f32 top;
        f32 alpha;
        f32 expected;
    } cases[] = {
        {1, 0, 2.0f, 0.32f, 0.3f},                   // down by 2 x rate, not below the floor
        {1, 0, 2.0f, 0.9f, 0.9f - 2 * rate},
        {1, 1, 2.0f, 1.0f, 0.3f},                    // widened: at once
        {1, 0, 1.2f, 0.5f, 0.5f + 3 * rate},         // below the cutaway height
        {0, 0, 2.0f, 0.5f, 0.5f + 3 * rate},         // not taking part
    };
    for (const Case& c : cases) {
        gCullVolume.instant = c.instant;
        ERLevel level;
        Probe instance;
        instance.cutaway = c.cutaway;
        instance.SetTop(c.top);
        instance.viewAlpha[0] = c.alpha;
        ASSERT_TRUE(level.AddInstance(&instance));
        ERenderDevice device;
        device.BeginList(1);
        level.Render(&device);
        Trace(device);
        EXPECT_NEAR(instance.viewAlpha[0], c.expected, 1e-6f) << c.cutaway << " " << c.instant << " " << c.top;
    }
    gCullVolume = saved;
}

TEST_F(LevelDrawTest, FadeModeZeroNeverFadesAndOtherModesFadeFast)
{
    ERLevel level;
    Probe still, fast;
    still.fadeMode = 0;
    still.culled = 4;
    fast.fadeMode = 2;
    fast.culled = 0;
    still.SetTop(2.0f);
    fast.SetTop(2.0f);
    still.viewAlpha[0] = fast.viewAlpha[0] = 0.5f;
    ASSERT_TRUE(level.AddInstance(&still));
    ASSERT_TRUE(level.AddInstance(&fast));
    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    Trace(device);
    EXPECT_EQ(still.viewAlpha[0], 0.5f);
    EXPECT_EQ(fast.viewAlpha[0], 1.0f) << "rate 10: 0.5 + 30, clamped";
    level.RemoveAll();
}

TEST_F(LevelDrawTest, AnInstanceBelowItsRoomsCutHeightIsNotDrawn)
{
    ERLevel level;
    level.SetRoomCount(2);
    // A camera-less walk measures from the origin looking along y: room 1's box gives a cut height of
    // 40 / 30 x 3 = 4.
    Probe room(0);
    room.flags |= EInstance::kRoomInstance;
    room.InRoom(1);
    const f32 box[6] = {3.0f, 30.0f, 0.0f, 5.0f, 40.0f, 3.0f};
    room.SetBounds(box);
    ASSERT_TRUE(level.AddInstance(&room));
    Probe low(1), high(2), door(3);
    for (Probe* p : {&low, &high, &door})
        p->InRoom(1);
    low.SetTop(3.0f);
    high.SetTop(5.0f);
    door.SetTop(3.0f);
    door.twoRooms = 1;
    for (Probe* p : {&low, &high, &door})
        ASSERT_TRUE(level.AddInstance(p));
    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    Trace(device);
    EXPECT_NEAR(level.GetRoomCut(1), 4.0f, 1e-5f);
    EXPECT_EQ(low.draws, 0u);
    EXPECT_EQ(high.draws, 1u);
    EXPECT_EQ(door.draws, 1u) << "pieces joining two rooms are not hidden by a cut";
    level.RemoveAll();
}

// ---- Order table --------------------------------------------------------------------------------------

EOrderRecord Record(u32 tag, const f32* point, s32 priority, const void* object, EInstance* instance = nullptr)
{
    EOrderRecord r;
    r.callback = TagRecord;
    r.words[0] = tag;
    r.point = point;
    r.priority = priority;
    r.object = object;
    r.instance = instance;
    return r;
}

TEST_F(LevelDrawTest, ARecordDeferredTwiceDrawsOnceAndAForgottenRecordNotAtAll)
{
    ERLevel level;
    level.SetRoomCount(1);
    EOrderRecord kept, twice, forgotten;
    kept.callback = twice.callback = forgotten.callback = TagRecord;
    kept.words[0] = 1;
    twice.words[0] = 2;
    forgotten.words[0] = 3;
    level.DeferRecord(&kept);
    level.DeferRecord(&twice);
    level.DeferRecord(&forgotten);
    level.DeferRecord(&twice);   // linked to itself, the draw would never end
    level.ForgetDeferred(&forgotten);
    level.ForgetDeferred(&forgotten);   // not there any more: nothing
    ERenderDevice device;
    device.BeginList(1);
    level.Render(&device);
    std::vector<std::string> tags;
    for (const std::string& t : Trace(device))
        if (t == "1" || t == "2" || t == "3")
            tags.push_back(t);
    EXPECT_EQ(tags.size(), 2u);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "2"), 1);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "3"), 0);
}

TEST_F(LevelDrawTest, TheOrderTableDrawsFartherFirstThenHigherPriorityThenTheLowerObject)
{
    ERLevel level;
    const f32 near[3] = {0.0f, 3.0f, 50.0f};     // height does not count: distance 3
    const f32 far[3] = {4.0f, 3.0f, 0.0f};       // distance 5
    static const char objects[2] = {0, 0};
    level.QueueOrderTableInstance(Record(1, near, 0, &objects[1]));
    level.QueueOrderTableInstance(Record(2, far, 0, &objects[1]));
    level.QueueOrderTableInstance(Record(3, near, 5, &objects[1]));
    level.QueueOrderTableInstance(Record(4, near, 0, &objects[0]));
    EXPECT_EQ(level.GetQueuedCount(), 4u);
    EXPECT_FLOAT_EQ(level.GetQueue()->distance, 3.0f);
    ERenderDevice device;
    device.BeginList(1);
    level.renderContext.device = &device;
    level.FlushOrderTable();
    EXPECT_EQ(Trace(device), (std::vector<std::string>{"2", "3", "4", "1"}));
    EXPECT_EQ(level.GetQueuedCount(), 0u);
    EXPECT_EQ(level.GetQueue(), nullptr);
}

TEST_F(LevelDrawTest, AtAlphaZeroOnlyAnInstanceThatDoesNotFadeIsDrawn)
{
    ERLevel level;
    Probe fading, still;
    fading.viewAlpha[0] = still.viewAlpha[0] = 0.0f;
    still.fadeMode = 0;
    const f32 at[3] = {1.0f, 0.0f, 0.0f};
    level.QueueOrderTableInstance(Record(1, at, 0, nullptr, &fading));
    level.QueueOrderTableInstance(Record(2, at, 0, nullptr, &still));
    ERenderDevice device;
    device.BeginList(1);
    level.renderContext.device = &device;
    level.FlushOrderTable();
    EXPECT_EQ(Trace(device), (std::vector<std::string>{"2"}));
}

TEST_F(LevelDrawTest, ARecordWithTheHeadsKeyBecomesTheHeadOfTheSortedList)
{
    ERLevel level;
    struct Case {
        u32 key;
        u32 tag;
    } inserts[] = {{16384, 1}, {0, 2}, {16384, 3}, {0, 4}, {20000, 5}, {16384, 6}};
    for (const Case& c : inserts) {
        EOrderRecord r = Record(c.tag, nullptr, 0, nullptr);
        r.sortKey = c.key;
        level.InsertOrderTableEntry(r);
    }
    std::vector<u32> order;
    for (EOrderRecord* e = level.GetSortedList(); e; e = e->next)
        order.push_back(e->words[0]);
    // 4 (key 0, equal to the head's) went first; 6 before the first entry of key >= 16384.
    EXPECT_EQ(order, (std::vector<u32>{4, 2, 6, 3, 1, 5}));
}

TEST_F(LevelDrawTest, The513thRecordOfAFrameComesFromTheResourceHeapAndGoesBack)
{
    heaptest::GiveHeap(EHeap::GetResourceHeap(), 1u << 20);
    // Blocks freed by earlier cases may wait on the heap's fast lists, which a census counts as in use until
    // the heap is consolidated.
    const auto inUse = [] {
        EHeap::GetResourceHeap()->Consolidate();
        return heaptest::TakeCensus(EHeap::GetResourceHeap()).inUse;
    };
    ERLevel level;
    const f32 at[3] = {1.0f, 0.0f, 0.0f};
    const u32 before = inUse();
    for (u32 i = 0; i < EOrderTable::kPoolEntries; ++i) {
        level.QueueOrderTableInstance(Record(i, at, 0, nullptr));
        ASSERT_TRUE(EOrderTable::IsPoolEntry(level.GetQueue())) << i;
    }
    level.QueueOrderTableInstance(Record(512, at, 0, nullptr));
    EXPECT_EQ(level.GetQueuedCount(), 513u);
    EXPECT_FALSE(EOrderTable::IsPoolEntry(level.GetQueue()));
    EXPECT_EQ(EHeap::FindAnyOwner(level.GetQueue()), EHeap::GetResourceHeap());
    EXPECT_EQ(inUse(), before + 1);
    level.FlushOrderTable();
    EXPECT_EQ(inUse(), before);
    // Every pool entry is free again: 512 more fit.
    for (u32 i = 0; i < EOrderTable::kPoolEntries; ++i) {
        level.QueueOrderTableInstance(Record(i, at, 0, nullptr));
        ASSERT_TRUE(EOrderTable::IsPoolEntry(level.GetQueue())) << i;
    }
    level.FlushOrderTable();
}

TEST_F(LevelDrawTest, AFailedAllocationDropsTheRecordWithoutTouchingIt)
{
    void* (*saved)(u32) = EOrderTable::sOverflowAlloc;
    EOrderTable::sOverflowAlloc = [](u32) -> void* { return nullptr; };
    ERLevel level;
    const f32 at[3] = {1.0f, 0.0f, 0.0f};
    for (u32 i = 0; i < EOrderTable::kPoolEntries; ++i)
        level.QueueOrderTableInstance(Record(i, at, 0, nullptr));
    EOrderRecord dropped = Record(999, at, 3, &at);
    dropped.next = &dropped;
    dropped.distance = -7.0f;
    EOrderRecord copy = dropped;
    level.QueueOrderTableInstance(dropped);
    level.InsertOrderTableEntry(dropped);
    EXPECT_EQ(level.GetQueuedCount(), EOrderTable::kPoolEntries);
    EXPECT_EQ(level.GetSortedList(), nullptr);
    EXPECT_EQ(std::memcmp(&dropped, &copy, sizeof copy), 0);
    EOrderTable::sOverflowAlloc = saved;
    level.FlushOrderTable();
}

} // namespace leveldraw_test
