// Routing-slot sets: the 'SLOT' recon blob of every version from 0 to 10 with the conversions of the older
// ones, a save that loads back, counts the bytes cannot hold, and the record list's edits and bounds.
#include <gtest/gtest.h>

#include <cstring>

#include "../../../support/heap_test_support.h"
#include "../../support/memory_resfile.h"
#include "../../support/routingslot_builders.h"
#include "simulator/core/reconblob.h"
#include "simulator/objectdata/routingslotset.h"

namespace routingslotset_test {

using recontest::MemoryResFile;
using slottest::Slot;
using slottest::SlotSet;

// For the cases that need one fixed resource id; the ones that take ids from nextId do not store
// anything under it.
constexpr s16 kId = 130;

// Members are constructed before SetUp provides the heap, so filling the file and the set is left
// to the cases.
class RoutingSlotSetTest : public testing::Test {
protected:
    void SetUp() override { heaptest::GiveMainHeap(); }

    // The set read from a blob of these slots in the form of version v (each under an id of its own).
    const SlotRecord& LoadOne(const Slot& slot, u32 v)
    {
        const s16 id = nextId++;
        file.Put(RoutingSlotSet::kResourceType, id, SlotSet({slot}, v));
        EXPECT_EQ(set.LoadFrom(&file, id), 1) << "version " << v;
        // The fallback is static so that a reference to it stays valid after the return. On
        // success the reference points into set and is good only until the next load, so a caller
        // finishes with one record before asking for the next.
        static const SlotRecord kNone;
        return set.GetCount() == 1 ? *set.GetRecord(0) : kNone;
    }

    MemoryResFile  file;
    RoutingSlotSet set;
    s16            nextId = 1;
};

// A field is compared with the stored value from the version that brought it in, and with the
// default before that. Version 8 for instance holds extra3 but not facingMode or resolution.
TEST_F(RoutingSlotSetTest, EveryVersionReadsItsFieldsAndLeavesNewerOnesAtTheirDefaults)
{
    const Slot slot{.flags = 0x0181};   // no facing flags, so only the version's own conversions apply
    const SlotRecord defaults;
    for (u32 v = 0; v <= 10; ++v) {
        SCOPED_TRACE(v);
        const SlotRecord& got = LoadOne(slot, v);
        // Before version 10 a stored distance is multiplied by 16 and the gradient divided by it,
        // which leaves their product unchanged.
        const s32 scale = v >= 10 ? 1 : 16;
        EXPECT_EQ(got.kind, slot.kind);
        EXPECT_EQ(got.offsetX, slot.offsetX);
        EXPECT_EQ(got.offsetY, slot.offsetY);
        EXPECT_EQ(got.offsetZ, v == 0 ? 0.0f : slot.height) << "version 0 holds a whole number";
        EXPECT_EQ(got.standWeight, v >= 3 ? slot.standWeight : 0u);
        EXPECT_EQ(got.seatWeight, v >= 3 ? slot.seatWeight : 0u);
        EXPECT_EQ(got.standWeight2, v >= 3 ? slot.standWeight2 : 0u);
        EXPECT_EQ(got.flags, v >= 3 ? slot.flags : 0u);
        EXPECT_EQ(got.slotValue, v >= 4 ? slot.slotValue : defaults.slotValue);
        // Only values the record held are scaled: a default is already in fine units.
        EXPECT_EQ(got.minDistance, v >= 5 ? slot.minDistance * scale : defaults.minDistance);
        EXPECT_EQ(got.maxDistance, v >= 5 ? slot.maxDistance * scale : defaults.maxDistance);
        EXPECT_EQ(got.optimalDistance, v >= 5 ? slot.optimalDistance * scale : defaults.optimalDistance);
        EXPECT_EQ(got.extra1, v >= 5 ? slot.extra1 : 0u);
        EXPECT_EQ(got.extra2, v >= 5 ? slot.extra2 : 0u);
        EXPECT_EQ(got.gradient, v >= 7 ? slot.gradient / f32(scale) : defaults.gradient);
        EXPECT_EQ(got.extra3, v >= 8 ? slot.extra3 : 0u);
        EXPECT_EQ(got.facingMode, v >= 9 ? slot.facingMode : defaults.facingMode);
        EXPECT_EQ(got.resolution, v >= 10 ? slot.resolution : defaults.resolution);
    }
}

TEST_F(RoutingSlotSetTest, OlderRecordsCountDistancesInWholeTiles)
{
    const SlotRecord& nine = LoadOne(Slot{.minDistance = 2, .maxDistance = 3, .optimalDistance = 1, .gradient = 0.5f}, 9);
    EXPECT_EQ(nine.minDistance, 32);
    EXPECT_EQ(nine.maxDistance, 48);
    EXPECT_EQ(nine.optimalDistance, 16);
    EXPECT_EQ(nine.gradient, 0.5f / 16.0f);
    const SlotRecord& ten = LoadOne(Slot{.minDistance = 2, .maxDistance = 3, .optimalDistance = 1, .gradient = 0.5f}, 10);
    EXPECT_EQ(ten.minDistance, 2);
    EXPECT_EQ(ten.maxDistance, 3);
    EXPECT_EQ(ten.optimalDistance, 1);
    EXPECT_EQ(ten.gradient, 0.5f);

    // A stored tile count too large for fine units wraps in 32 bits, as the console's multiply did.
    const SlotRecord& huge = LoadOne(Slot{.minDistance = -2130706432, .maxDistance = 0x10000000, .optimalDistance = -1}, 9);
    EXPECT_EQ(huge.minDistance, 0x10000000) << "0x81000000 x 16 keeps only its low 32 bits";
    // 0x10000000 x 16 is exactly 2 to the power 32, of which the low 32 bits are 0.
    EXPECT_EQ(huge.maxDistance, 0);
    EXPECT_EQ(huge.optimalDistance, -16);
}

TEST_F(RoutingSlotSetTest, RecordsBeforeVersionNineTakeTheirFacingFromTwoFlags)
{
    struct Case {
        u32 version;
        u32 flags;
        s32 facing;
        u32 flagsAfter;
    };
    // 0x200 gives -3, 0x400 gives -1 and neither gives -2. Only the flag that decided is removed:
    // 0x0603 turns into 0x0403, with 0x400 still set. From version 9 on the facing is stored, so 6
    // is read and the flags stay as they were.
    const Case cases[] = {
        {8, 0x0203, -3, 0x0003},   {8, 0x0403, -1, 0x0003},   {8, 0x0603, -3, 0x0403},   // 0x200 first
        {8, 0x0003, -2, 0x0003},   {3, 0x0200, -3, 0x0000},   {9, 0x0603, 6, 0x0603},    // read, kept
    };
    for (const Case& c : cases) {
        const SlotRecord& got = LoadOne(Slot{.flags = c.flags, .facingMode = 6}, c.version);
        EXPECT_EQ(got.facingMode, c.facing) << c.version << " " << std::hex << c.flags;
        EXPECT_EQ(got.flags, c.flagsAfter) << c.version << " " << std::hex << c.flags;
    }
}

TEST_F(RoutingSlotSetTest, AVersionTwoRecordHasNoWeightsAndNoFlags)
{
    // 0x203 contains the 0x200 flag, but a version 2 record has no place for flags, so the facing
    // is the -2 of no flag and not -3.
    const SlotRecord& got = LoadOne(Slot{.standWeight = 9, .seatWeight = 9, .standWeight2 = 9, .flags = 0x203}, 2);
    EXPECT_EQ(got.standWeight, 0u);
    EXPECT_EQ(got.seatWeight, 0u);
    EXPECT_EQ(got.standWeight2, 0u);
    EXPECT_EQ(got.flags, 0u);
    EXPECT_EQ(got.facingMode, -2);
}

TEST_F(RoutingSlotSetTest, ASavedSetLoadsBackWithItsRecordsAndABlobInTheOtherByteOrderLoadsAlike)
{
    SlotRecord a;
    a.kind = 0;
    a.offsetX = 3.0f;
    a.extra3 = 4;
    SlotRecord b;
    b.kind = 3;
    b.flags = 0x2001;
    b.minDistance = 5;
    b.gradient = 0.25f;
    b.facingMode = -1;
    b.resolution = 4;
    RoutingSlotSet out;
    MemoryResFile saved;
    // Needed although it fails: it gives the set the id under which SaveTo stores it, and the
    // later load asks for that id.
    ASSERT_EQ(out.LoadFrom(&saved, kId), 0) << "nothing there yet; the key's id stays";
    out.AddRecord(a);
    out.AddRecord(b);
    ASSERT_EQ(out.SaveTo(saved), 1);

    ASSERT_EQ(set.LoadFrom(&saved, kId), 1);
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(std::memcmp(set.GetRecord(0), &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(set.GetRecord(1), &b, sizeof b), 0);

    // The same blob with its header words in the other byte order.
    slottest::Bytes swapped = SlotSet({Slot{}}, 10);
    // Turns round the words at bytes 4 and 8. The count at byte 12 and the records after it are
    // left as they are.
    for (u32 word = 4; word < 12; word += 4) {
        std::swap(swapped[word], swapped[word + 3]);
        std::swap(swapped[word + 1], swapped[word + 2]);
    }
    file.Put(RoutingSlotSet::kResourceType, kId, swapped, true);
    ASSERT_EQ(set.LoadFrom(&file, kId), 1);
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetRecord(0)->resolution, 12);
}

TEST_F(RoutingSlotSetTest, ACountTheBytesCannotHoldIsRefusedWholeBeforeAnythingIsMade)
{
    struct Case {
        u32 version;
        u32 count;
        u32 records;   // written
        bool taken;
    };
    // The count is checked against the bytes that follow it. 0x40000000 is the overflow case: with
    // records of four bytes or more the total size reaches at least 2 to the power 32, and a
    // 32-bit product could wrap to something small enough to pass.
    const Case cases[] = {{10, 2, 2, true}, {10, 3, 2, false}, {10, 0xFFFFFFFF, 2, false}, {0, 5, 5, true},
                          {0, 6, 5, false}, {2, 0x40000000, 1, false}, {7, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.count);
        slottest::Bytes bytes = SlotSet(std::vector<Slot>(c.records), c.version);
        // Overwrites the builder's count at byte 12, lowest byte first, and leaves the records as
        // written.
        for (u32 i = 0; i < 4; ++i)
            bytes[12 + i] = u8(c.count >> (8 * i));
        const s16 id = nextId++;
        file.Put(RoutingSlotSet::kResourceType, id, bytes);
        // A record is in the set before each load, so a count of 0 after a refusal shows that old
        // contents are dropped and not kept.
        set.AddRecord(SlotRecord());
        EXPECT_EQ(set.LoadFrom(&file, id), c.taken ? 1 : 0);
        EXPECT_EQ(set.GetCount(), c.taken ? s32(c.count) : 0);
    }
    // A blob cut inside its header or its last record.
    slottest::Bytes cut = SlotSet({Slot{}, Slot{}}, 10);
    // No bytes at all, one short of the 12 that come before the count, one short of the end of the
    // count, and one short of the last record's end.
    for (const size_t size : {size_t(0), size_t(11), size_t(15), cut.size() - 1}) {
        const s16 id = nextId++;
        file.Put(RoutingSlotSet::kResourceType, id, slottest::Bytes(cut.begin(), cut.begin() + ptrdiff_t(size)));
        EXPECT_EQ(set.LoadFrom(&file, id), 0) << size;
        EXPECT_EQ(set.GetCount(), 0) << size;
    }
    EXPECT_EQ(set.LoadFrom(nullptr, kId), 0);
    EXPECT_EQ(set.LoadFrom(&file, 999), 0) << "no such resource";
}

TEST_F(RoutingSlotSetTest, RecordsAreReadOnlyInsideTheListAndRemovedOnlyThere)
{
    file.Put(RoutingSlotSet::kResourceType, kId, SlotSet({Slot{.kind = 0}, Slot{.kind = 1}, Slot{.kind = 3}}));
    ASSERT_EQ(set.LoadFrom(&file, kId), 1);
    // Valid positions are 0 to 2, so 3 is the first one outside. The last value is the lowest
    // 32-bit integer, written as a subtraction because its positive counterpart does not fit an
    // int.
    for (const s32 outside : {-1, 3, 1000, -2147483647 - 1})
        EXPECT_EQ(set.GetRecord(outside), nullptr) << outside;
    EXPECT_EQ(set.RemoveRecord(-1), 0);
    EXPECT_EQ(set.RemoveRecord(3), 0);
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.RemoveRecord(1), 1);
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetRecord(0)->kind, 0);
    EXPECT_EQ(set.GetRecord(1)->kind, 3) << "the gap is closed";
    EXPECT_EQ(set.GetRecord(2), nullptr);
}

TEST_F(RoutingSlotSetTest, LoadingByPositionTakesTheResourcesNameAndId)
{
    // Ids 7 and 9 differ from positions 1 and 2, so the id in the key must come from the resource
    // found.
    file.PutNamed(RoutingSlotSet::kResourceType, 7, "first", SlotSet({Slot{}}));
    file.PutNamed(RoutingSlotSet::kResourceType, 9, "second", SlotSet({Slot{}, Slot{}}));
    ASSERT_EQ(set.LoadFromPosition(&file, 2), 1) << "positions count from 1, as the file's";
    EXPECT_STREQ(set.GetName(), "second");
    EXPECT_EQ(set.GetKey().id, 9);
    EXPECT_EQ(set.GetCount(), 2);
    ASSERT_EQ(set.LoadFromPosition(&file, 1), 1);
    EXPECT_STREQ(set.GetName(), "first");
    // Both sides of the valid range fail, and a failed load leaves the set empty rather than with
    // the records of the last good one.
    EXPECT_EQ(set.LoadFromPosition(&file, 3), 0);
    EXPECT_EQ(set.LoadFromPosition(&file, 0), 0);
    EXPECT_EQ(set.GetCount(), 0);
}

TEST_F(RoutingSlotSetTest, TheSetAnswersItsInterfaceAndTheBaseOne)
{
    RoutingSlotSet* made = new RoutingSlotSet();
    made->AddRef();
    ObjectDataObject* out = nullptr;
    EXPECT_EQ(made->QueryInterface(0x6BF17876, &out), 0);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(made->QueryInterface(0x2C030753, &out), 1);
    EXPECT_EQ(out, made);
    ASSERT_EQ(made->QueryInterface(1, &out), 1);
    // The first AddRef and the two answered queries make 3; the refused query added none. Three
    // releases take it back to 0.
    EXPECT_EQ(made->GetRefCount(), 3u);
    made->Release();
    made->Release();
    EXPECT_EQ(made->Release(), 0u);
}

} // namespace routingslotset_test
