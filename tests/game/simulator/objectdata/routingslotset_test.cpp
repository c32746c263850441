// Routing-slot sets: the 'SLOT' resource of an object file read field by field, and refused whole when its
// bytes cannot hold what its count says.
#include <gtest/gtest.h>

#include "../../../support/heap_test_support.h"
#include "../../support/memory_resfile.h"
#include "../../support/routingslot_builders.h"
#include "simulator/objectdata/routingslotset.h"

namespace {

using recontest::MemoryResFile;
using slottest::Slot;
using slottest::SlotSet;

class RoutingSlotSetTest : public testing::Test {
protected:
    void SetUp() override { heaptest::GiveMainHeap(); }
};

TEST_F(RoutingSlotSetTest, EveryFieldOfEveryRecordIsReadMostSignificantByteFirst)
{
    Slot container{.kind = 0, .slotKind = 3, .offset = {1.5f, -2.25f}, .height = 0.75f};
    Slot routing{.kind = 3, .slotKind = 0, .flags = 0x10111, .minimumDistance = -8, .maximumDistance = 40,
                 .optimalDistance = 0x12345, .facing = -3, .selection = {1, 0xFFFE}, .lastWord = 8};
    Slot balloon{.kind = 1, .flags = 0x80000001u, .balloonPriority = 7, .balloonKind = 0x21,
                 .balloonScale = 0.5f, .effectId = 0xCAFE0001u, .secondaryIconId = 0x0102};
    Slot other{.kind = 2};
    RoutingSlotSet set;
    const slottest::Bytes bytes = SlotSet({container, routing, balloon, other});
    ASSERT_TRUE(set.Read(bytes.data(), u32(bytes.size())));
    ASSERT_EQ(set.GetRecords().size(), 4u) << "a record of a kind no one uses is kept all the same";

    const Slot* expected[] = {&container, &routing, &balloon, &other};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Slot& want = *expected[i];
        const RoutingSlotRecord& got = set.GetRecords()[i];
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.slotKind, want.slotKind);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.minimumDistance, want.minimumDistance);
        EXPECT_EQ(got.maximumDistance, want.maximumDistance);
        EXPECT_EQ(got.optimalDistance, want.optimalDistance);
        EXPECT_EQ(got.facing, want.facing);
        EXPECT_EQ(got.selection[0], want.selection[0]);
        EXPECT_EQ(got.selection[1], want.selection[1]);
        EXPECT_EQ(got.lastWord, want.lastWord);
        EXPECT_EQ(got.offset[0], want.offset[0]);
        EXPECT_EQ(got.offset[1], want.offset[1]);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.balloonPriority, want.balloonPriority);
        EXPECT_EQ(got.balloonKind, want.balloonKind);
        EXPECT_EQ(got.balloonScale, want.balloonScale);
        EXPECT_EQ(got.effectId, want.effectId);
        EXPECT_EQ(got.secondaryIconId, want.secondaryIconId);
    }
}

TEST_F(RoutingSlotSetTest, BytesThatCannotHoldTheirCountAreRefusedWholeAndLeaveNoRecords)
{
    const slottest::Bytes two = SlotSet({Slot{.kind = 0}, Slot{.kind = 3}});
    auto withCount = [&two](u32 count) {
        slottest::Bytes b = two;
        b[0] = u8(count >> 24);
        b[1] = u8(count >> 16);
        b[2] = u8(count >> 8);
        b[3] = u8(count);
        return b;
    };
    const struct {
        const char*     what;
        slottest::Bytes bytes;
        bool            read;
        size_t          records;
    } cases[] = {
        {"whole", two, true, 2},
        {"empty set", SlotSet({}), true, 0},
        {"no bytes", {}, false, 0},
        {"part of the count", {0, 0, 0}, false, 0},
        {"last record one byte short", slottest::Bytes(two.begin(), two.end() - 1), false, 0},
        {"count one too many", withCount(3), false, 0},
        // 0x038E38E4 records of 72 bytes wrap round to 0x20 bytes in 32 bits.
        {"count that wraps in 32 bits", withCount(0x038E38E4u), false, 0},
        {"count of all ones", withCount(0xFFFFFFFFu), false, 0},
        {"bytes after the last record", [&two] { slottest::Bytes b = two; b.resize(b.size() + 5, 0xEE); return b; }(),
         true, 2},
        {"fewer records than the bytes hold", withCount(1), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RoutingSlotSet set;
        // A set that already holds records must not keep them after a failed read.
        const slottest::Bytes earlier = SlotSet({Slot{}, Slot{}, Slot{}});
        ASSERT_TRUE(set.Read(earlier.data(), u32(earlier.size())));
        EXPECT_EQ(set.Read(c.bytes.empty() ? nullptr : c.bytes.data(), u32(c.bytes.size())), c.read);
        EXPECT_EQ(set.GetRecords().size(), c.records);
    }
}

TEST_F(RoutingSlotSetTest, LoadingByIdTakesTheFilesSlotResourceWithItsNameAndNothingElse)
{
    MemoryResFile file;
    file.PutNamed(RoutingSlotSet::kResourceType, 500, "table slots", SlotSet({Slot{.kind = 0}, Slot{.kind = 1}}));
    file.Put(MakeResType("OBJD"), 501, SlotSet({Slot{}}));
    file.Put(RoutingSlotSet::kResourceType, 502, {0, 0, 0, 9});

    RoutingSlotSet set;
    ASSERT_EQ(set.LoadFrom(&file, 500), 1);
    EXPECT_EQ(set.GetRecords().size(), 2u);
    EXPECT_STREQ(set.GetName(), "table slots");
    EXPECT_EQ(set.GetKey().id, 500);

    const struct {
        const char* what;
        ResFile*    file;
        s16         id;
    } failures[] = {
        {"no file", nullptr, 500},
        {"no resource of the id", &file, 499},
        {"another type under the id", &file, 501},
        {"damaged resource", &file, 502},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        RoutingSlotSet failed;
        ASSERT_EQ(failed.LoadFrom(&file, 500), 1);
        EXPECT_EQ(failed.LoadFrom(f.file, f.id), 0);
        EXPECT_TRUE(failed.GetRecords().empty());
        EXPECT_STREQ(failed.GetName(), "");
    }
}

} // namespace
