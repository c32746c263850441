// Look-ups in id-sorted tables: empty and one-entry ranges, every entry of a longer table, keys between and
// outside the entries.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/core/sortedtable.h"

namespace sortedtable_test {

struct Entry {
    u32 pointer;
    u32 id;
};

u32 IdOf(const Entry& entry) { return entry.id; }

TEST(SortedTable, AnEmptyRangeFindsNothing)
{
    Entry one{7, 5};
    // `one` holds id 5, so a search that read it would report a match; with begin equal to end it
    // must not be read.
    EXPECT_EQ(FindSorted(&one, &one, 5u, IdOf), nullptr);
    EXPECT_EQ(FindSorted<Entry>(nullptr, nullptr, 5u, IdOf), nullptr);
    EXPECT_EQ(FindSortedIndex(0, 5u, [](u64) -> u32 { ADD_FAILURE() << "no entry is read"; return 5; }), -1);
}

TEST(SortedTable, AOneEntryRangeComparesThatEntry)
{
    Entry one{7, 5};
    EXPECT_EQ(FindSorted(&one, &one + 1, 5u, IdOf), &one);
    EXPECT_EQ(FindSorted(&one, &one + 1, 4u, IdOf), nullptr);
    EXPECT_EQ(FindSorted(&one, &one + 1, 6u, IdOf), nullptr);
}

TEST(SortedTable, FindsEveryEntryAndNothingBetweenOrOutside)
{
    for (u32 size = 2; size <= 9; ++size) {
        std::vector<Entry> table;
        for (u32 i = 0; i < size; ++i)
            table.push_back({100 + i, 10 * (i + 1)});
        Entry* begin = table.data();
        Entry* end = begin + size;
        // Entry i has id 10 * (i + 1), so adding 5 lands between two neighbours or, for the last
        // entry, past the end: with two entries the ids are 10 and 20 and the misses 15 and 25.
        for (u32 i = 0; i < size; ++i) {
            EXPECT_EQ(FindSorted(begin, end, 10 * (i + 1), IdOf), begin + i) << size << " entries, entry " << i;
            EXPECT_EQ(FindSorted(begin, end, 10 * (i + 1) + 5, IdOf), nullptr) << "between, " << size;
        }
        EXPECT_EQ(FindSorted(begin, end, 0u, IdOf), nullptr) << "below, " << size;
        EXPECT_EQ(FindSorted(begin, end, 1000u, IdOf), nullptr) << "above, " << size;
    }
}

TEST(SortedTable, SearchesWithOneComparisonAHalving)
{
    // 1024 entries: ten halvings and the last comparison, whichever key is asked.
    std::vector<u32> keys(1024);
    // The keys are the even numbers from 0 to 2046: 0, 1022 and 2046 are present, 1 falls in a gap
    // and 3000 lies past the end. Hits and misses must both cost 11 reads, so the search may not
    // stop early on a match.
    for (u32 i = 0; i < keys.size(); ++i)
        keys[i] = 2 * i;
    for (const u32 key : {0u, 1u, 1022u, 2046u, 3000u}) {
        s32 reads = 0;
        FindSortedIndex(keys.size(), key, [&](u64 index) { ++reads; return keys[index]; });
        EXPECT_EQ(reads, 11) << key;
    }
}

} // namespace sortedtable_test
