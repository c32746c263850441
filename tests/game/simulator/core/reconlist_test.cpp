// Lists through the Recon stream: a save loads back whole, a load resizes the list to the stored count, and a
// count the bytes left cannot hold is refused before anything is resized.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/core/reconlist.h"

namespace reconlist_test {

// Checks StreamList by streaming Pair lists through Recon and comparing sizes, values and errors.
// Save runs the same StreamList call twice, first to measure and then to write into a buffer of
// that size, and the loading tests read those bytes or hand-made ones. StreamPair fixes the field
// order for both directions, so a change to it must keep kPairBytes in step.
struct Pair {
    s32 a = -7;   // the default a load's new element starts with
    s16 b = 0;
};

void StreamPair(Recon& recon, Pair& pair)
{
    recon.StreamLongs(&pair.a, 1);
    recon.StreamShorts(&pair.b, 1);
}

// One long and one short: 4 + 2 bytes. StreamList takes this as the least an element can occupy
// when it judges a stored count.
constexpr u32 kPairBytes = 6;

// Takes the list by value because StreamList needs a list it may change, even when saving.
std::vector<u8> Save(std::vector<Pair> list)
{
    Recon measure;
    measure.InitMeasure();
    StreamList(measure, list, kPairBytes, StreamPair);
    std::vector<u8> bytes(measure.GetPosition());
    Recon save;
    save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    EXPECT_TRUE(StreamList(save, list, kPairBytes, StreamPair));
    EXPECT_EQ(save.GetError(), 0);
    return bytes;
}

TEST(ReconList, ASavedListLoadsBackOverAnyList)
{
    const std::vector<Pair> saved = {{1, 2}, {-3, 4}, {0x12345678, -1}};
    std::vector<u8> bytes = Save(saved);
    EXPECT_EQ(bytes.size(), 4 + 3 * kPairBytes);
    // The starting sizes cover growing from nothing, growing, an equal size and shrinking; the 99s
    // would show any element the load failed to overwrite.
    for (const size_t before : {size_t(0), size_t(2), size_t(3), size_t(9)}) {
        std::vector<Pair> list(before, Pair{99, 99});
        Recon load;
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        ASSERT_TRUE(StreamList(load, list, kPairBytes, StreamPair)) << before;
        EXPECT_EQ(load.GetError(), 0);
        ASSERT_EQ(list.size(), 3u) << before;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(list[i].a, saved[i].a) << before << ", " << i;
            EXPECT_EQ(list[i].b, saved[i].b) << before << ", " << i;
        }
    }
}

TEST(ReconList, NewElementsStartFromTheirDefaultsWhenTheStreamSkipsThem)
{
    std::vector<u8> bytes = Save({{5, 6}, {7, 8}});
    std::vector<Pair> list;
    Recon load;
    load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    // The callback reads nothing, so whatever the two elements hold comes from their construction.
    ASSERT_TRUE(StreamList(load, list, 0, [](Recon&, Pair&) {}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].a, -7);
}

TEST(ReconList, ACountTheBytesLeftCannotHoldIsRefusedAndTheListKept)
{
    // A count is taken when count times minBytes fits in the four bytes: 2 at 2 fits, 3 at 2 needs
    // 6 and fails. A minBytes of 0 is still bounded as if it were 1, so 4 passes and 5 does not.
    struct Case {
        u32 count;
        u32 minBytes;
        bool taken;
    };
    // Four stored bytes after the count.
    const Case cases[] = {{0, 6, true},  {1, 6, false}, {1, 4, true},      {2, 2, true}, {3, 2, false},
                          {4, 0, true},  {5, 0, false}, {0xFFFFFFFF, 1, false}, {0x40000001, 0, false}};
    for (const Case& c : cases) {
        std::vector<u8> bytes = {u8(c.count), u8(c.count >> 8), u8(c.count >> 16), u8(c.count >> 24), 1, 2, 3, 4};
        std::vector<Pair> list(1, Pair{42, 42});
        Recon load;
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        const bool taken = StreamList(load, list, c.minBytes, [](Recon&, Pair&) {});
        EXPECT_EQ(taken, c.taken) << c.count << " at " << c.minBytes;
        if (taken) {
            EXPECT_EQ(list.size(), c.count);
        } else {
            EXPECT_EQ(load.GetError(), kReconErrorShort) << c.count;
            ASSERT_EQ(list.size(), 1u) << c.count;
            EXPECT_EQ(list[0].a, 42);
        }
    }
}

TEST(ReconList, AShortCountWordIsRefused)
{
    // Two bytes cannot hold the four-byte count.
    std::vector<u8> bytes = {1, 0};
    std::vector<Pair> list;
    Recon load;
    load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    EXPECT_FALSE(StreamList(load, list, kPairBytes, StreamPair));
    EXPECT_TRUE(list.empty());
}

} // namespace reconlist_test
