// The level's lists, rooms, names and update walk, its capacities, the room cut height and the shadow
// direction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "heap_test_support.h"
#include "scene/e_level.h"
#include "scene_probes.h"
#include "text/e_crc.h"

namespace level_test {

using scenetest::Probe;

// The tests put probes, which count the calls they receive, into levels built on the stack, then
// compare the level's lists with the probes' counters. An add is judged by three things together:
// which lists hold the instance, which level and room it reports, and whether it was told. Removal
// and refused adds are checked against the same three. Levels keep plain pointers to the probes,
// so the order in which both are destroyed matters, and some tests empty the level by hand first.
// The cut height and shadow direction tests call static functions and need no level.
class LevelTest : public heaptest::WithMainHeap {};

// Counts entries rather than asking whether there is one, because an instance can stand in the
// draw array twice.
u32 Occurrences(const ERLevel& level, const EInstance* instance)
{
    u32 n = 0;
    for (u32 i = 0; i < level.GetInstanceCount(); ++i)
        n += level.GetDrawArray()[i] == instance;
    return n;
}

TEST_F(LevelTest, AddInstanceRoutesByFlags)
{
    // Each row gives the flags and the lists they must lead to. 0x40100 shows that the update list
    // is independent of the others: the instance is a shadow caster, is not drawn, and is still
    // updated.
    struct Case {
        u32 flags;
        bool drawn;
        bool shadow;
        bool roomInstance;
        bool updated;
    } cases[] = {
        {0xF, true, false, false, false},
        {0x40000, false, true, false, false},
        {0x10000, false, false, true, false},
        {0x100, true, false, false, true},
        {0x40100, false, true, false, true},
    };
    for (const Case& c : cases) {
        ERLevel level;
        // Three rooms make index 2 the last valid one, so the probe's room is kept as it is and
        // not replaced by the extra room.
        level.SetRoomCount(3);
        Probe instance;
        instance.flags = c.flags;
        instance.nameId = ECrc32::OfIdentifier("chair");
        instance.InRoom(2);
        ASSERT_TRUE(level.AddInstance(&instance)) << std::hex << c.flags;
        EXPECT_EQ(instance.GetLevel(), &level);
        EXPECT_EQ(instance.room, 2);
        EXPECT_EQ(Occurrences(level, &instance), c.drawn ? 1u : 0u) << std::hex << c.flags;
        EXPECT_EQ(level.shadowCasters.Find(uintptr_t(&instance)) != nullptr, c.shadow) << std::hex << c.flags;
        EXPECT_EQ(level.GetRoomInstance(2) == &instance, c.roomInstance) << std::hex << c.flags;
        // This must stop the test on a mismatch, since the checks below read through First(),
        // which is null when nothing is updated.
        ASSERT_EQ(instance.updateNode != nullptr, c.updated) << std::hex << c.flags;
        if (c.updated) {
            EXPECT_EQ(level.updateMap.First()->value, uintptr_t(&instance));
            // The map key is the priority offset by 0x80000000, so priority 50 is stored as
            // 0x80000032.
            EXPECT_EQ(level.updateMap.First()->key, 0x80000000u + 50u) << "at its update priority, 50";
        }
        EXPECT_EQ(level.FindByName("chair"), &instance);
        EXPECT_EQ(instance.added, 1u) << "told last";

        // Removal has to undo every registration, so all the lists are checked in each case,
        // including those the flags never put the instance in.
        level.RemoveInstance(&instance);
        EXPECT_EQ(instance.GetLevel(), nullptr);
        EXPECT_EQ(instance.room, -1);
        EXPECT_EQ(Occurrences(level, &instance), 0u);
        EXPECT_EQ(level.shadowCasters.Find(uintptr_t(&instance)), nullptr);
        EXPECT_EQ(level.GetRoomInstance(2), nullptr);
        EXPECT_EQ(instance.updateNode, nullptr);
        EXPECT_EQ(level.updateMap.First(), nullptr);
        EXPECT_EQ(level.FindByName("chair"), nullptr);
        // Two separate calls are counted, one for the removal under way and one for its
        // completion, and each must come exactly once.
        EXPECT_EQ(instance.removing, 1u);
        EXPECT_EQ(instance.removed, 1u);
    }
}

TEST_F(LevelTest, RoomsOutOfRangeGoToTheExtraRoomAndRoomFlagsFillTheRoomLists)
{
    // With two rooms the valid indices are 0 and 1, and the extra room is index 2. Both 9 and -1
    // therefore end up as room 2.
    ERLevel level;
    level.SetRoomCount(2);
    Probe listed;
    listed.flags |= EInstance::kRoomListed | EInstance::kRoomNotify;
    listed.InRoom(1);
    Probe lost;
    lost.InRoom(9);
    Probe negative;
    negative.InRoom(-1);
    ASSERT_TRUE(level.AddInstance(&listed));
    ASSERT_TRUE(level.AddInstance(&lost));
    ASSERT_TRUE(level.AddInstance(&negative));
    EXPECT_EQ(listed.room, 1);
    EXPECT_EQ(listed.roomAssigned, 1u);
    EXPECT_NE(level.GetRoomList(1)->Find(uintptr_t(&listed)), nullptr);
    EXPECT_EQ(lost.room, 2);
    EXPECT_EQ(negative.room, 2);

    // The probe's new answer alone does not move it between room lists; ReassignRoom has to take
    // it out of room 1's list and enter it in room 0's.
    listed.InRoom(0);
    level.ReassignRoom(&listed);
    EXPECT_EQ(listed.room, 0);
    EXPECT_EQ(level.GetRoomList(1)->Find(uintptr_t(&listed)), nullptr);
    EXPECT_NE(level.GetRoomList(0)->Find(uintptr_t(&listed)), nullptr);

    // More rooms: the entries are assigned again, and room 9 is still out of range.
    lost.InRoom(3);
    // Valid indices now run from 0 to 4 and the extra room moves from index 2 to 5. The probe
    // asking for room 3 gets it, while the one asking for -1 follows the extra room to 5. The room
    // lists must survive the resize as well.
    level.SetRoomCount(5);
    EXPECT_EQ(lost.room, 3);
    EXPECT_EQ(negative.room, 5);
    EXPECT_NE(level.GetRoomList(0)->Find(uintptr_t(&listed)), nullptr);
}

TEST_F(LevelTest, RemovingAnInstanceListedTwiceRemovesBothAndKeepsTheOthersInOrder)
{
    ERLevel level;
    Probe a, twice, b;
    ASSERT_TRUE(level.AddInstance(&a));
    ASSERT_TRUE(level.AddInstance(&twice));
    ASSERT_TRUE(level.AddInstance(&b));
    // Adding an instance again to the level it is already in succeeds and makes a second entry,
    // giving a, twice, b, twice.
    ASSERT_TRUE(level.AddInstance(&twice));
    EXPECT_EQ(Occurrences(level, &twice), 2u);
    level.RemoveInstance(&twice);
    // One call must take out both entries and close the gaps without swapping; an entry left
    // behind would point at an instance that no longer names this level.
    ASSERT_EQ(level.GetInstanceCount(), 2u);
    EXPECT_EQ(level.GetDrawArray()[0], &a);
    EXPECT_EQ(level.GetDrawArray()[1], &b);
    EXPECT_EQ(twice.GetLevel(), nullptr);
}

TEST_F(LevelTest, AnInstanceMovedToAnotherLevelLeavesTheFirst)
{
    ERLevel first, second;
    Probe instance;
    ASSERT_TRUE(first.AddInstance(&instance));
    // There is no explicit removal from the first level: the second add itself must take the
    // instance out, or two levels would hold it while it can name only one.
    ASSERT_TRUE(second.AddInstance(&instance));
    EXPECT_FALSE(first.Contains(&instance));
    EXPECT_TRUE(second.Contains(&instance));
    EXPECT_EQ(instance.GetLevel(), &second);
}

TEST_F(LevelTest, TheUpdateWalkGoesUpThePrioritiesAndSkipsFlagTen)
{
    std::vector<u32> order;
    ERLevel level;
    Probe high(70, &order), low(10, &order), first(50, &order), second(51, &order), skipped(99, &order);
    high.priority = 70;
    low.priority = 10;
    first.priority = second.priority = skipped.priority = 50;
    // The adding order differs from the priority order, so the walk cannot pass by following
    // insertion. The skipped probe is added between the two others of priority 50, so passing over
    // it must not cut that run short.
    for (Probe* p : {&high, &first, &skipped, &low, &second}) {
        p->flags |= EInstance::kUpdated;
        ASSERT_TRUE(level.AddInstance(p));
    }
    // Set after the add, so the instance is already in the update map and the flag has to be
    // tested during the walk.
    skipped.flags |= EInstance::kNoUpdate;
    level.Update();
    EXPECT_EQ(order, (std::vector<u32>{10, 50, 51, 70})) << "both of priority 50, in the order added";
    EXPECT_EQ(skipped.updates, 0u);
    EXPECT_TRUE(level.Contains(&skipped)) << "still drawn";
}

// The probe is not given kUpdated here; being a room's instance is enough for one pre-draw call
// per update.
TEST_F(LevelTest, UpdatePreparesTheRoomInstances)
{
    ERLevel level;
    level.SetRoomCount(1);
    Probe room;
    room.flags |= EInstance::kRoomInstance;
    room.InRoom(0);
    ASSERT_TRUE(level.AddInstance(&room));
    level.Update();
    EXPECT_EQ(room.preDraws, 1u);
}

TEST_F(LevelTest, AfterLoadingTheNameTableHasTwoToTheKMinusOneBuckets)
{
    // The bucket count is 2^k - 1 for the smallest k with 2^k at least the number of names: 5 and
    // 8 both give k = 3 and 7 buckets, 9 gives k = 4 and 15. A single name would give k = 0 and no
    // buckets, so the table keeps at least one.
    struct Case {
        u32 named;
        u32 buckets;
    } cases[] = {{5, 7}, {9, 15}, {8, 7}, {1, 1}};
    for (const Case& c : cases) {
        ERLevel level;
        std::vector<std::unique_ptr<Probe>> instances;
        for (u32 i = 0; i < c.named; ++i) {
            // Each probe is allocated separately so that its address stays the same when the
            // vector grows; the level holds that address.
            instances.push_back(std::make_unique<Probe>());
            instances.back()->nameId = 100 + i;
            ASSERT_TRUE(level.AddInstanceFront(instances.back().get()));
        }
        EXPECT_EQ(level.nameTable.Count(), 0u) << "the link step names nothing";
        // Entries linked with AddInstanceFront get their names, their kFromLevelFile flag and
        // their loaded call in this second step, once the number of names is known.
        level.OnLoaded();
        EXPECT_EQ(level.nameTable.Count(), c.named);
        EXPECT_EQ(level.nameTable.BucketCount(), c.buckets) << c.named;
        for (const auto& p : instances) {
            EXPECT_EQ(p->added, 1u);
            EXPECT_EQ(p->loaded, 1u);
            EXPECT_TRUE(p->flags & EInstance::kFromLevelFile);
            EXPECT_EQ(level.FindById(p->nameId), p.get());
        }
        // The vector is declared after the level and is destroyed before it, so the level is
        // emptied while the probes still exist.
        level.RemoveAll();
    }
}

TEST_F(LevelTest, AFullDrawArrayRefusesTheAddAndLeavesTheInstanceWithoutLevel)
{
    ERLevel level;
    // Sized once, with one probe too many, and never grown, so the addresses given to the level
    // stay valid.
    std::vector<Probe> instances(ERLevel::kDrawCapacity + 1);
    heaptest::LogCapture log;
    for (u32 i = 0; i < ERLevel::kDrawCapacity; ++i)
        ASSERT_TRUE(level.AddInstance(&instances[i])) << i;
    Probe& extra = instances.back();
    EXPECT_FALSE(level.AddInstance(&extra));
    EXPECT_EQ(extra.GetLevel(), nullptr);
    // A refused add must leave no trace: no level is set and the instance is not told it was
    // added.
    EXPECT_EQ(extra.added, 0u);
    // Pre-pass and front entries live in the same array, so they are refused at the same limit.
    EXPECT_FALSE(level.AddPrePass(&extra));
    EXPECT_FALSE(level.AddInstanceFront(&extra));
    EXPECT_EQ(level.GetInstanceCount(), ERLevel::kDrawCapacity);
    EXPECT_TRUE(log.Contains("draw array is full"));
    // A shadow caster does not need the draw array.
    extra.flags |= EInstance::kShadowCaster;
    EXPECT_TRUE(level.AddInstance(&extra));
    level.RemoveAll();
}

TEST_F(LevelTest, FullOwnedSetsRefuseTheAdd)
{
    struct Case {
        // A member pointer lets one loop run the same check on the three sets, which differ only
        // in capacity and log text.
        bool (ERLevel::*add)(EInstance*);
        u32 capacity;
        const char* text;
    } cases[] = {{&ERLevel::AddToFadeSet, ERLevel::kFadeCapacity, "fade set is full"},
                 {&ERLevel::AddToOverlaySet, ERLevel::kOverlayCapacity, "overlay set is full"},
                 {&ERLevel::AddToSpareSet, ERLevel::kSpareCapacity, "spare set is full"}};
    for (const Case& c : cases) {
        // A new capture for each case keeps the message of one set from satisfying the check of
        // the next.
        heaptest::LogCapture log;
        ERLevel level;
        for (u32 i = 0; i < c.capacity; ++i)
            ASSERT_TRUE((level.*c.add)(new Probe())) << i;
        // This probe is on the stack, so a refused add must leave it with the caller; a set that
        // kept it would later destroy memory that did not come from new.
        Probe extra;
        EXPECT_FALSE((level.*c.add)(&extra));
        EXPECT_EQ(extra.GetLevel(), nullptr);
        EXPECT_TRUE(log.Contains(c.text));
        // The level destroys what it owns (each instance was made with new).
    }
}

TEST_F(LevelTest, AnOwnedInstanceDestroyedByItsOwnerLeavesItsSet)
{
    ERLevel level;
    Probe* owned = new Probe();
    ASSERT_TRUE(level.AddToFadeSet(owned));
    EXPECT_EQ(level.GetFadeCount(), 1u);
    // The set must drop its entry here, or the level's destructor would destroy the same instance
    // a second time.
    owned->Destroy();
    EXPECT_EQ(level.GetFadeCount(), 0u);
}

TEST_F(LevelTest, PrePassEntriesGoToTheEndOfRegionA)
{
    ERLevel level;
    Probe later, a1, a2;
    // Added first but expected last: pre-pass entries are placed ahead of ordinary ones, in the
    // order they were added among themselves.
    ASSERT_TRUE(level.AddInstance(&later));
    ASSERT_TRUE(level.AddPrePass(&a1));
    ASSERT_TRUE(level.AddPrePass(&a2));
    EXPECT_EQ(level.prePassCounts[0], 2);
    EXPECT_EQ(level.prePassTotal, 2);
    EXPECT_EQ(level.GetDrawArray()[0], &a1);
    EXPECT_EQ(level.GetDrawArray()[1], &a2);
    EXPECT_EQ(level.GetDrawArray()[2], &later);
    EXPECT_EQ(a1.added, 0u) << "no OnAddedToLevel for a pre-pass entry";
    level.RemoveInstance(&a1);
    EXPECT_EQ(level.prePassCounts[0], 1) << "region A shrinks with its entry";
    EXPECT_EQ(level.prePassTotal, 1);
}

// Grouped pieces sort by shader, and within a shader keep equal models together.
class GroupedPiece : public Probe {
public:
    // The groupInDrawList flag is what sets these apart from a plain probe; the two ids then
    // decide the place in the draw array.
    GroupedPiece(u32 shaderId, u32 modelId) : shader(shaderId), model(modelId) { groupInDrawList = 1; }
    u32 GetSortShaderId() const override { return shader; }
    u32 GetModelId() const override { return model; }
    u32 shader, model;
};

TEST_F(LevelTest, GroupedPiecesJoinTheirShadersRun)
{
    ERLevel level;
    Probe plain;
    GroupedPiece s1m1(1, 1), s2m1(2, 1), s1m2(1, 2), s1m1b(1, 1), s3(3, 1), none(0, 0);
    ASSERT_TRUE(level.AddInstance(&plain));
    for (GroupedPiece* p : {&s1m1, &s2m1, &s1m2, &s1m1b, &s3, &none})
        ASSERT_TRUE(level.AddInstance(p));
    // Shader 0 sorts ahead of shader 1. The piece s1m2 goes to the end of shader 1's run, before
    // s2m1, and s1m1b goes directly in front of s1m1, whose model it shares.
    const EInstance* expected[] = {&plain, &none, &s1m1b, &s1m1, &s1m2, &s2m1, &s3};
    ASSERT_EQ(level.GetInstanceCount(), 7u);
    for (u32 i = 0; i < 7; ++i)
        EXPECT_EQ(level.GetDrawArray()[i], expected[i]) << i;
    // Both ends are inclusive indices: the six grouped pieces fill 1 to 6, and the plain probe at
    // 0 stays outside the range.
    EXPECT_EQ(level.groupFirst, 1);
    EXPECT_EQ(level.groupLast, 6);
}

TEST_F(LevelTest, TheBoundsAreTheUnionOfTheDrawnBoxes)
{
    ERLevel level;
    f32 box[6];
    // An empty level must give a box of zeros, not the inverted starting values a union might
    // begin with.
    level.GetBounds(box);
    for (f32 v : box)
        EXPECT_EQ(v, 0.0f);
    Probe a, b;
    const f32 boxA[6] = {1, 2, 3, 4, 5, 6};
    const f32 boxB[6] = {-1, 3, 0, 2, 9, 4};
    a.SetBounds(boxA);
    b.SetBounds(boxB);
    ASSERT_TRUE(level.AddInstance(&a));
    ASSERT_TRUE(level.AddInstance(&b));
    level.GetBounds(box);
    // A box is three minima followed by three maxima. In x, the minimum of 1 and -1 is -1 and the
    // maximum of 4 and 2 is 4.
    const f32 expected[6] = {-1, 2, 0, 4, 9, 6};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expected[i]) << i;
}

TEST_F(LevelTest, TheRoomCutHeightComesFromTheNearAndFarOffsetsOnTheViewAxis)
{
    const f32 eye[3] = {0.0f, 0.0f, 10.0f};
    const f32 alongY[3] = {0.0f, 1.0f, 0.0f};
    // The cut is the height of the sight line over the near top edge once it reaches the far face.
    // From an eye at height 10, it drops 7 over 30 units to the top at 3, so over 40 it drops
    // 9.333 and ends at 0.667.
    struct Case {
        f32 box[6];
        f32 cut;
    } cases[] = {
        {{3.0f, 30.0f, 0.0f, 5.0f, 40.0f, 3.0f}, 40.0f / 30.0f * (3.0f - 10.0f) + 10.0f},   // 0.667
        {{3.0f, 20.0f, 0.0f, 5.0f, 40.0f, 3.0f}, ERLevel::kNoCut},                          // nearer than 30
        {{40.0f, 0.0f, 0.0f, 50.0f, 10.0f, 3.0f}, ERLevel::kNoCut},   // near face at the camera: no ratio
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ERLevel::RoomCutHeight(c.box, eye, alongY), c.cut, 1e-4f);
    // The plain number guards against the table's formula and the function sharing the same
    // mistake.
    EXPECT_NEAR(ERLevel::RoomCutHeight(cases[0].box, eye, alongY), 0.667f, 1e-3f);
}

TEST_F(LevelTest, TheShadowDirectionIsBiasedDownAndNeverHorizontal)
{
    // The light's z is lowered by 0.4 before normalising: (0.6, 0, -0.4) becomes (0.6, 0, -0.8),
    // which already has length 1. A biased z of 0 would give a horizontal direction, so straight
    // down is used.
    struct Case {
        f32 light[3];
        f32 direction[3];
    } cases[] = {
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},
        {{0.6f, 0.0f, -0.4f}, {0.6f / std::sqrt(0.6f * 0.6f + 0.8f * 0.8f), 0.0f, -0.8f / 1.0f}},
        {{1.0f, 0.0f, 0.4f}, {0.0f, 0.0f, -1.0f}},   // biased z exactly 0: straight down
        {{0.0f, 0.0f, 0.4f}, {0.0f, 0.0f, -1.0f}},   // the zero vector
    };
    for (const Case& c : cases) {
        f32 d[3];
        ERLevel::ShadowDirection(c.light, d);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_NEAR(d[i], c.direction[i], 1e-5f) << i;
        EMatrix4 m;
        ERLevel::ShadowMatrix(d, m);
        EXPECT_TRUE(std::isfinite(m.At(2, 0)) && std::isfinite(m.At(2, 1)));
    }
    const f32 d[3] = {0.6f, 0.0f, -0.8f};
    EMatrix4 m;
    ERLevel::ShadowMatrix(d, m);
    EXPECT_NEAR(m.At(2, 0), 0.6f / 1.25f, 1e-6f);
    EXPECT_EQ(m.At(2, 1), 0.0f);
    EXPECT_EQ(m.At(0, 0), 1.0f);
}

TEST_F(LevelTest, ListedInstancesAreCalledBackInMode1)
{
    static u32 calls;
    // The static counter outlives the test body, so it is cleared in case the test is run again in
    // the same process.
    calls = 0;
    struct Callback {
        // Each call adds its context in mode 1 and 1000 in any other mode, so 3 + 4 = 7 proves
        // that both callbacks ran once and in the right mode.
        static void Locate(u32 context, s32 mode, s16*, s16*) { calls += mode == 1 ? context : 1000; }
    };
    ERLevel level;
    Probe light;
    light.locate = Callback::Locate;
    light.locateContext = 3;
    light.locate2 = Callback::Locate;
    light.locate2Context = 4;
    level.AddListed(&light);
    level.CallInstanceCallbacks();
    EXPECT_EQ(calls, 7u);
    level.UnlinkInstance(&light);
    EXPECT_EQ(light.listNode, nullptr);
    level.CallInstanceCallbacks();
    EXPECT_EQ(calls, 7u);
}

TEST_F(LevelTest, ResettingTheLightGridRebuildsItAtOnceForTheRoomsGiven)
{
    ERLevel level;
    level.ClearLightGrid();
    EXPECT_EQ(level.lightGrid.GetRoomCount(), 0);
    // The count is compared with its value at this point, since earlier steps may already have
    // rebuilt the grid.
    const u32 rebuilds = level.lightGrid.rebuildCount;
    level.ResetLightGrid(1);
    EXPECT_EQ(level.lightGrid.rebuildCount, rebuilds + 1);
    // A cleared dirty mark shows that the rebuild has been done and is not left for a later
    // update.
    EXPECT_EQ(level.lightGrid.dirty, 0u);
    ASSERT_EQ(level.lightGrid.GetRoomCount(), 1);
    // The addresses are compared, so the grid's room must refer to the level's own lights and not
    // to equal copies.
    EXPECT_EQ(level.lightGrid.Room(0).directionalLight, &level.sun) << "the level's own sun lights the outdoors";
    EXPECT_EQ(level.lightGrid.Room(0).ambientLight, &level.ambient);
}

} // namespace level_test
