// The ring of latest entries: what it keeps after any number of appends, in order, and how it reads like
// a vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/e_ring.h"

namespace ring_test {

// The entries 0 .. count-1 appended to a ring of four: the last four kept, oldest first.
TEST(Ring, KeepsTheLatestEntriesOldestFirstAfterAnyNumberOfAppends)
{
    // A ring of four keeps the last min(appended, 4) values and counts the rest as dropped: 7
    // appends leave 3, 4, 5, 6 and drop 7 - 4 = 3. The rows sit on both sides of the first
    // overwrite (4 and 5) and of the second full turn (8 and 11).
    struct Case {
        u32              appended;
        std::vector<u32> kept;
        u32              dropped;
    } const cases[] = {
        {0, {}, 0},
        {1, {0}, 0},
        {3, {0, 1, 2}, 0},
        {4, {0, 1, 2, 3}, 0},
        {5, {1, 2, 3, 4}, 1},
        {7, {3, 4, 5, 6}, 3},
        {8, {4, 5, 6, 7}, 4},
        {11, {7, 8, 9, 10}, 7},
    };
    for (const Case& c : cases) {
        ERing<u32, 4> ring;
        for (u32 i = 0; i < c.appended; ++i)
            ring.push_back(i);
        EXPECT_EQ(ring.ToVector(), c.kept) << c.appended;
        EXPECT_TRUE(ring == c.kept) << c.appended;
        EXPECT_EQ(ring.size(), c.kept.size()) << c.appended;
        EXPECT_EQ(ring.empty(), c.kept.empty()) << c.appended;
        EXPECT_EQ(ring.Dropped(), c.dropped) << c.appended;
        // Index 0 is the oldest kept entry, not the first one ever appended: after 7 appends
        // ring[0] is 3.
        for (u32 i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(ring[i], c.kept[i]) << c.appended << " at " << i;
        if (!c.kept.empty()) {
            EXPECT_EQ(ring.front(), c.kept.front()) << c.appended;
            EXPECT_EQ(ring.back(), c.kept.back()) << c.appended;
        }
    }
}

TEST(Ring, IteratesLikeAVectorAndComparesWithOne)
{
    ERing<std::string, 3> ring;
    for (const char* entry : {"new A", "new B", "delete A", "new C", "delete B"})
        ring.emplace_back(entry);
    const std::vector<std::string> kept = {"delete A", "new C", "delete B"};
    EXPECT_EQ(ring, kept);
    // Same length, but the entries from before the two overwrites. The parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_FALSE(ring == (std::vector<std::string>{"new A", "new B", "delete A"}));
    // The kept entries without their last one: equal leading entries are not enough, the lengths
    // must match as well.
    EXPECT_FALSE(ring == (std::vector<std::string>{"delete A", "new C"}));
    EXPECT_EQ(std::count(ring.begin(), ring.end(), std::string("new C")), 1);
    EXPECT_EQ(ring.end() - ring.begin(), 3);
    EXPECT_EQ(*(ring.begin() + 2), "delete B");
    const ERing<std::string, 3>& readOnly = ring;
    std::vector<std::string> walked;
    for (const std::string& entry : readOnly)
        walked.push_back(entry);
    EXPECT_EQ(walked, kept);
    // Compiles only while a changing iterator converts to a const_iterator.
    ERing<std::string, 3>::const_iterator first = ring.begin();   // a changing walk also reads
    EXPECT_EQ(*first, "delete A");
    *ring.begin() = "changed";
    EXPECT_EQ(ring.front(), "changed");
    EXPECT_TRUE(std::find(ring.begin(), ring.end(), "new C") != ring.end());
}

TEST(Ring, ClearingStartsAgainFromEmptyAndReleasingToo)
{
    // The initial values count as appends: three go into two places, so 1 is already dropped.
    ERing<u32, 2> ring{1, 2, 3};
    EXPECT_EQ(ring.Dropped(), 1u);
    ring.clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.Dropped(), 0u);
    // Three appends after the clear overwrite 7. The ring must wrap again as a new one would, with
    // nothing left of 2 and 3.
    ring.push_back(7);
    ring.push_back(8);
    ring.push_back(9);
    EXPECT_EQ(ring.ToVector(), (std::vector<u32>{8, 9}));
    // A released ring must still accept entries, without any call to set it up again.
    ring.Release();
    EXPECT_TRUE(ring.empty());
    ring.push_back(5);
    EXPECT_EQ(ring.ToVector(), std::vector<u32>{5});
    EXPECT_EQ(ring, (ERing<u32, 2>{5}));
}

} // namespace ring_test
