// Container and routing slots: the kind heights, building from a slot record and writing back, the routing
// setters; and the shared record stream by version, read through the balloon loader.
#include <gtest/gtest.h>

#include "balloons/balloonloader.h"
#include "balloons/slotobjects.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/routingslotset.h"
#include "../../support/heap_test_support.h"
#include "../support/memory_resfile.h"
#include "../support/routingslot_builders.h"

namespace slotobjects_test {

using slottest::Slot;

// Kinds 3, 4 and 8 force one height, kind 2 a lower one and kind 1 the floor, whatever was there
// before. Kinds 6 and 7 keep the height they find. Kind 0 is never stored: it turns into 5 if the
// slot already has a height and into 1 if the height is zero.
TEST(ContainerSlotTest, TheKindSetsTheHeightAndKindZeroBecomesFloorOrRaised)
{
    struct Case {
        s32 kind;
        f32 heightBefore;
        s32 kindAfter;
        f32 heightAfter;
    } const cases[] = {
        {0, 1.6329931f, 5, 1.6329931f}, {0, 0.0f, 1, 0.0f},       {8, 0.0f, 8, 1.6329931f},
        {3, 0.4f, 3, 1.6329931f},       {4, 0.4f, 4, 1.6329931f}, {2, 0.0f, 2, 1.0206207f},
        {1, 0.9f, 1, 0.0f},             {6, 0.75f, 6, 0.75f},     {7, 0.25f, 7, 0.25f},
    };
    for (const Case& c : cases) {
        BalloonRecordC slot;
        // The height goes in before the kind because SetKind reads it to resolve kind 0 and may
        // then overwrite it.
        slot.height = c.heightBefore;
        slot.SetKind(c.kind);
        EXPECT_EQ(slot.kind, c.kindAfter) << c.kind;
        EXPECT_FLOAT_EQ(slot.height, c.heightAfter) << c.kind;
    }
}

// A container record carries its details in the extra words: extra1 becomes the value, extra2 the
// flags and extra3 the slot's own kind. The record's kind field, 0, only says that it is a
// container.
TEST(ContainerSlotTest, BuiltFromARecordAndWrittenBack)
{
    SlotRecord record;
    record.kind = 0;
    record.offsetX = 3.0f;
    record.offsetY = -1.5f;
    record.offsetZ = 0.5f;
    record.extra1 = 70;
    record.extra2 = 2;
    record.extra3 = 2;
    const BalloonRecordC slot(record);
    EXPECT_EQ(slot.occupant, 0);
    EXPECT_EQ(slot.value, 70);
    EXPECT_EQ(slot.flags, 2u);
    EXPECT_EQ(slot.kind, 2);
    EXPECT_FLOAT_EQ(slot.height, 1.0206207f) << "kind 2 sets its height over the record's";
    EXPECT_EQ(BalloonRecordC().value, 50) << "a slot's own default";

    SlotRecord back;
    // Set beforehand so the last check can tell an untouched word from one written as zero.
    back.standWeight = 9;
    slot.WriteRecord(back);
    // The slot's kind 2 does not go here but back into extra3; this field returns to the
    // container's 0.
    EXPECT_EQ(back.kind, 0);
    EXPECT_EQ(back.offsetX, 3.0f);
    EXPECT_EQ(back.offsetY, -1.5f);
    // The round trip is not exact for the height. The record came in with 0.5 and leaves with the
    // value that kind 2 imposed.
    EXPECT_FLOAT_EQ(back.offsetZ, 1.0206207f);
    EXPECT_EQ(back.extra1, 70u);
    EXPECT_EQ(back.extra2, 2u);
    EXPECT_EQ(back.extra3, 2u);
    EXPECT_EQ(back.standWeight, 9u) << "a container slot leaves the routing words alone";
}

// Directions are the low eight bits of the flags, one bit for each of 0 to 7. Clearing 0x1FF
// leaves 0x100, and adding direction 3 sets 1 << 3, giving 0x108. A number out of range is ignored
// without changing the slot.
TEST(RoutingSlotTest, SettersIgnoreDirectionsAndFacingsAboveSeven)
{
    RoutingSlot slot;
    slot.flags = 0x1FF;
    slot.ClearDirections();
    EXPECT_EQ(slot.flags, 0x100u);
    slot.AddDirection(3);
    slot.AddDirection(8);
    slot.AddDirection(-1);
    EXPECT_EQ(slot.flags, 0x108u);
    slot.SetFacing(5);
    slot.SetFacing(8);
    EXPECT_EQ(slot.facingMode, 5);
    slot.SetFacingKeep();
    // Facings that are not a direction are stored as negative codes, clear of the range 0 to 7.
    EXPECT_EQ(slot.facingMode, -3);
    slot.SetFacingTarget();
    EXPECT_EQ(slot.facingMode, -2);
    // A tile is 16 fine units and the fraction is cut, not rounded: 1.99 x 16 = 31.84 is stored as
    // 31.
    slot.SetDistancesInTiles(0.5f, 1.99f, 1.0f);
    EXPECT_EQ(slot.minDistance, 8);
    EXPECT_EQ(slot.maxDistance, 31);
    EXPECT_EQ(slot.optimalDistance, 16);
    slot.SetWeight(1, 44);
    // Index 3 matches none of the weights, so the value 55 must appear in none of the three
    // fields.
    slot.SetWeight(3, 55);
    EXPECT_EQ(slot.seatWeight, 44u);
    EXPECT_EQ(slot.standWeight, 0u);
    EXPECT_EQ(slot.standWeight2, 0u);
}

// One record of a version read back through the loader's resource.
SlotRecord LoadOne(const Slot& slot, u32 version)
{
    // The set lives only for this call, so the record is returned as a copy. If the read fails or
    // gives another count, a default record comes back and the caller's checks fail on its values.
    RoutingSlotSet set;
    const slottest::Bytes bytes = slottest::SlotSet({slot}, version);
    ResourceBlob blob{u32(bytes.size()), const_cast<u8*>(bytes.data()), 0};
    // An expectation because the fatal assertions of gtest return without a value and cannot be
    // used in a function that answers a record.
    EXPECT_TRUE(set.ReadBlob(blob));
    return set.GetCount() == 1 ? set.GetRecords()[0] : SlotRecord();
}

// Up to version 8 a facing is held in the flags: 0x400 becomes -1 and 0x200 becomes -3. Version 9
// stores the facing itself, so the same flag bit is left alone. Distances of version 9 are in
// tiles and are multiplied by 16, while the gradient is divided by it: 3 / 16 = 0.1875.
TEST(SlotRecordStreamTest, OldFacingFlagsBecomeFacingsAndOldDistancesAreScaled)
{
    Slot old;
    old.flags = 0x400 | 0x81;
    const SlotRecord v8 = LoadOne(old, 8);
    EXPECT_EQ(v8.facingMode, -1);
    EXPECT_EQ(v8.flags, 0x81u) << "the flag is cleared";
    old.flags = 0x600;
    EXPECT_EQ(LoadOne(old, 8).facingMode, -3) << "0x200 wins over 0x400";
    // Only the flag that decided the facing is cleared, so 0x600 keeps its 0x400.
    EXPECT_EQ(LoadOne(old, 8).flags, 0x400u);

    Slot v9slot;
    v9slot.minDistance = 2;
    v9slot.maxDistance = 3;
    v9slot.optimalDistance = 4;
    v9slot.gradient = 3.0f;
    v9slot.facingMode = 5;
    v9slot.flags = 0x400;
    const SlotRecord v9 = LoadOne(v9slot, 9);
    EXPECT_EQ(v9.facingMode, 5) << "read as stored";
    EXPECT_EQ(v9.flags, 0x400u);
    EXPECT_EQ(v9.minDistance, 32);
    EXPECT_EQ(v9.maxDistance, 48);
    EXPECT_EQ(v9.optimalDistance, 64);
    EXPECT_FLOAT_EQ(v9.gradient, 0.1875f);
    EXPECT_EQ(v9.resolution, 16);

    const SlotRecord v10 = LoadOne(v9slot, 10);
    EXPECT_EQ(v10.minDistance, 2) << "version 10 holds fine units";
    EXPECT_FLOAT_EQ(v10.gradient, 3.0f);
}

// Scaling may touch only what the stream really held. The defaults are already in fine units, so
// scaling them as well would turn a distance of 16 into 256. Version 5 adds the distances and
// version 7 the gradient, hence the three groups of rows.
TEST(SlotRecordStreamTest, RecordsTooOldToHoldDistancesKeepTheDefaults)
{
    struct Case {
        u32 version;
        s32 distance;
        f32 gradient;
    } const cases[] = {
        {3, 16, 0.1875f}, {4, 16, 0.1875f},   // neither stored: the defaults stay (not 256)
        {5, 8 * 16, 0.1875f}, {6, 8 * 16, 0.1875f},   // distances stored, no gradient
        {7, 8 * 16, 0.5f / 16.0f},
    };
    for (const Case& c : cases) {
        const SlotRecord got = LoadOne(Slot{}, c.version);
        EXPECT_EQ(got.minDistance, c.distance) << c.version;
        EXPECT_EQ(got.optimalDistance, c.version >= 5 ? 24 * 16 : 16) << c.version;
        EXPECT_FLOAT_EQ(got.gradient, c.gradient) << c.version;
    }
}

// In this layout the height takes bytes 8 and 9, low byte first, so 2.7 loses its fraction on
// saving and comes back as 2.0.
TEST(SlotRecordStreamTest, AVersionZeroHeightIsSavedWholeAndLoadsAsAWholeNumber)
{
    SlotRecord record;
    record.kind = 1;
    record.offsetZ = 2.7f;
    u8 buffer[64] = {};
    Recon save;
    save.Init(buffer, sizeof buffer, Recon::kSave);
    record.Stream(save, 0);
    ASSERT_EQ(save.GetPosition(), 4u + 4u + 2u + 2u);
    EXPECT_EQ(buffer[8] | buffer[9] << 8, 2) << "the height as the 16-bit whole number 2";

    SlotRecord loaded;
    Recon load;
    // The load is limited to the bytes the save produced, so reading past the twelve would not go
    // unnoticed in the spare buffer.
    load.Init(buffer, save.GetPosition(), Recon::kLoad);
    loaded.Stream(load, 0);
    EXPECT_EQ(loaded.offsetZ, 2.0f);
    EXPECT_EQ(loaded.kind, 1);

    // The limit matters because a plain conversion of such a float to 16 bits is undefined in C++.
    record.offsetZ = 1.0e9f;   // beyond 16 bits: kept at the largest
    save.Init(buffer, sizeof buffer, Recon::kSave);
    record.Stream(save, 0);
    EXPECT_EQ(buffer[8] | buffer[9] << 8, 0x7FFF);
}

// ---- The loader ---------------------------------------------------------------------------------------

constexpr s16 kSlotId = 300;

class BalloonLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { heaptest::GiveMainHeap(); }   // the resource file's blobs
};

// The record's kind picks the list: 0 goes to the containers, 1 to the balloons and 3 to the
// routes. Kind 2 belongs to none of them and is passed over without failing the load.
TEST_F(BalloonLoaderTest, AppendsEachKindToItsListInResourceOrderAndSkipsNullLists)
{
    Slot container;
    container.kind = 0;
    container.extra3 = 8;
    Slot balloon;
    balloon.kind = 1;
    balloon.height = 2.5f;
    Slot routing;
    routing.kind = 3;
    routing.facingMode = 6;
    Slot other;
    other.kind = 2;
    recontest::MemoryResFile file;
    ASSERT_NE(file.Put(RoutingSlotSet::kResourceType, kSlotId,
                       slottest::SlotSet({routing, container, other, balloon, routing})), nullptr);

    // Starts with one entry so that appending can be told from replacing.
    std::vector<BalloonRecordC> containers(1);
    std::vector<RoutingSlot> routes;
    std::vector<Balloon> balloons;
    WorldObjectImpl* const owner = reinterpret_cast<WorldObjectImpl*>(&file);   // only compared
    BalloonLoader loader(&file, kSlotId);
    ASSERT_TRUE(loader.CreateBalloon(&containers, &routes, &balloons, owner));
    ASSERT_EQ(containers.size(), 2u) << "appended after what the list held";
    EXPECT_EQ(containers[1].kind, 8);
    EXPECT_FLOAT_EQ(containers[1].height, 1.6329931f);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].facingMode, 6);
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].owner, owner);
    EXPECT_EQ(balloons[0].offset[2], 2.5f);
    EXPECT_EQ(balloons[0].defaultHeight, 2.5f);
    // The loader reports the resource's id once it has loaded it; after a failure it reports 0.
    EXPECT_EQ(loader.GetResourceNumber(), kSlotId);

    std::vector<RoutingSlot> onlyRoutes;
    // The result is still true although the container and balloon records have nowhere to go.
    ASSERT_TRUE(BalloonLoader(&file, kSlotId).CreateBalloon(nullptr, &onlyRoutes, nullptr, nullptr));
    EXPECT_EQ(onlyRoutes.size(), 2u);
}

// The lists are filled only if the whole resource could be read, so a caller never has to undo a
// partial load.
TEST_F(BalloonLoaderTest, AMissingOrDamagedResourceAnswersFalseAndLeavesTheListsUnchanged)
{
    recontest::MemoryResFile file;
    slottest::Bytes cut = slottest::SlotSet({Slot{}, Slot{}});
    // One missing byte makes the whole set unreadable, although it was built from two slots.
    cut.resize(cut.size() - 1);
    ASSERT_NE(file.Put(RoutingSlotSet::kResourceType, kSlotId, cut), nullptr);
    struct Case {
        const char* what;
        ResFile*    file;
        s16         id;
    } const cases[] = {
        {"no file", nullptr, kSlotId},
        {"no such resource", &file, s16(kSlotId + 1)},
        {"a damaged resource", &file, kSlotId},
    };
    for (const Case& c : cases) {
        std::vector<BalloonRecordC> containers(1);
        std::vector<RoutingSlot> routes(2);
        std::vector<Balloon> balloons(1);
        // A marker that shows the existing entry itself survived, not only the list's size.
        balloons[0].icon = 77;
        BalloonLoader loader(c.file, c.id);
        EXPECT_FALSE(loader.CreateBalloon(&containers, &routes, &balloons, nullptr)) << c.what;
        EXPECT_EQ(containers.size(), 1u) << c.what;
        EXPECT_EQ(routes.size(), 2u) << c.what;
        ASSERT_EQ(balloons.size(), 1u) << c.what;
        EXPECT_EQ(balloons[0].icon, 77) << c.what;
        EXPECT_EQ(loader.GetResourceNumber(), 0) << c.what;
    }
}

} // namespace slotobjects_test
