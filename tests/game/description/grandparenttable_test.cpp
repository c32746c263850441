// The grandparent table: its defaults, the 'CGGP' blob both ways, loading once, the portraits' names and
// the edits of the developer's editor.
#include "description/grandparenttable.h"

#include <gtest/gtest.h>

#include <string>

#include "base/e_endian.h"
#include "data/e_rbinary.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/resourceblob.h"

namespace grandparenttable_test {

using Bytes = std::vector<u8>;

// NarrowName fills a buffer of kNameUnits chars, one for each unit the name field can hold, and
// the result is read up to its terminator.
std::string Narrow(const char16_t* name)
{
    char out[KinDescription::kNameUnits];
    DescriptionTable::NarrowName(name, out);
    return out;
}

// Takes over a blob returned by MakeBlob: the bytes are copied out first, then the blob is freed,
// so a test never holds the pointer afterwards. A null blob records a failure and gives an empty
// vector instead of being dereferenced.
Bytes Taken(ResourceBlob* blob)
{
    EXPECT_NE(blob, nullptr);
    if (!blob)
        return {};
    Bytes bytes(blob->data, blob->data + blob->size);
    FreeResourceBlob(blob);
    return bytes;
}

class GrandparentTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The heaps come first, before the reader is installed and the two resource sets are
        // initialised. TearDown shuts the sets down in the reverse order.
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERBinary::InstallReader();
        gBinarySet.Init("binaries");
        gTextureSet.Init("textures");
    }
    void TearDown() override
    {
        gTextureSet.Shutdown();
        gBinarySet.Shutdown();
    }
};

TEST_F(GrandparentTableTest, TheDefaultsAre26GrandmothersAnd26GrandfathersNumbered)
{
    EXPECT_EQ(EResourceNameToId("grandparents.bin"), GrandparentTable::kResourceId);
    GrandparentTable table;
    // Load still reports success when it has fallen back to the defaults, so its result does not
    // tell a caller whether a stored table was found.
    EXPECT_TRUE(table.Load(false));   // no "grandparents.bin": the defaults
    for (u32 isMale : {0u, 1u}) {
        // This has to stop the test on failure, because the loop below dereferences Get without a
        // null check. Get answers null from the count onwards, as index 26 shows.
        ASSERT_EQ(table.Count(isMale), 26u);
        for (u32 i = 0; i < 26; ++i) {
            const KinDescription& d = *table.Get(isMale, i)->description;
            EXPECT_EQ(Narrow(d.firstName), isMale ? "grandpa" : "grandma");
            EXPECT_EQ(Narrow(d.lastName), std::to_string(i));
            EXPECT_EQ(d.isMale, isMale);
            EXPECT_EQ(table.Get(isMale, i)->portrait, nullptr);
        }
        EXPECT_EQ(table.Get(isMale, 26), nullptr);
    }
    char name[32];
    GrandparentTable::GetPortraitName(0, 3, name, sizeof name);
    EXPECT_STREQ(name, "af_grandparent_3");
    GrandparentTable::GetPortraitName(1, 25, name, sizeof name);
    EXPECT_STREQ(name, "am_grandparent_25");
}

TEST_F(GrandparentTableTest, TheBlobPutsGrandfathersFirstAndReadsBackTheSame)
{
    GrandparentTable table;
    table.BuildDefaults();
    // Get gives access to the stored entry, so the test edits a copy and hands it back through
    // SetDescription. Skin colour 3 differs from the default, which lets the check after reading
    // tell a carried value from a rebuilt one.
    KinDescription edited = *table.Get(1, 2)->description;
    edited.skinColor = 3;
    ASSERT_TRUE(table.SetDescription(1, 2, edited));
    const Bytes blob = Taken(table.MakeBlob());
    // The first description starts at byte 20: 12 header bytes, a word at 12, then two 16-bit
    // counts, grandfathers at 16 and grandmothers at 18. The 52 records follow without padding.
    ASSERT_EQ(blob.size(), 12u + 8u + 52u * KinDescription::kStoredBytes);
    EXPECT_EQ(ELE::Read32(blob.data() + 4), 1u);
    EXPECT_EQ(ELE::Read32(blob.data() + 8), GrandparentTable::kChunkId);
    EXPECT_EQ(ELE::Read32(blob.data() + 12), 1u);
    // The first description after the counts is grandfather 0's: its gender word (after the magic, the
    // version byte and two names of 32 units) reads 1.
    EXPECT_EQ(blob[20 + 2 + 1 + 128], 1u);

    GrandparentTable back;
    ASSERT_TRUE(back.ReadBlob(blob.data(), u32(blob.size())));
    EXPECT_EQ(back.Get(1, 2)->description->skinColor, 3);
    EXPECT_EQ(Narrow(back.Get(0, 25)->description->firstName), "grandma");
    EXPECT_EQ(Taken(back.MakeBlob()), blob);

    Bytes other = blob;
    // Only the chunk id changes, so the refusal can come from nothing else. A refused read does
    // not leave the table empty: it holds the 26 defaults, while a table that was never filled has
    // empty lists.
    ELE::Write32(other.data() + 8, MakeResType("CCST"));
    GrandparentTable refused;
    EXPECT_FALSE(refused.ReadBlob(other.data(), u32(other.size())));
    EXPECT_EQ(refused.Count(1), 26u);
    EXPECT_EQ(refused.Get(1, 2)->description->skinColor, KinDescription().skinColor);
}

TEST_F(GrandparentTableTest, LoadKeepsATableAlreadyReadUnlessForced)
{
    GrandparentTable table;
    table.Load(false);
    KinDescription edited = *table.Get(0, 0)->description;
    edited.hat = 1;
    ASSERT_TRUE(table.SetDescription(0, 0, edited));
    // The second unforced Load returns with the edit intact. The forced one discards it and, with
    // no stored table to read, rebuilds the defaults, so hat goes from 1 back to 0.
    table.Load(false);
    EXPECT_EQ(table.Get(0, 0)->description->hat, 1);
    table.Load(true);
    EXPECT_EQ(table.Get(0, 0)->description->hat, 0);
}

TEST_F(GrandparentTableTest, SetDescriptionTakesOnlyTheFirst26Entries)
{
    // A stored table may hold more than 26 a gender; the editor edits only the first 26.
    GrandparentTable table;
    table.BuildDefaults();
    Bytes blob = Taken(table.MakeBlob());
    // Grandmothers are stored last, so the final record is grandmother 25. Appending a copy of it
    // keeps the layout valid, and just the count at byte 18 has to grow.
    const Bytes extra(blob.end() - KinDescription::kStoredBytes, blob.end());
    blob.insert(blob.end(), extra.begin(), extra.end());
    ELE::Write16(blob.data() + 18, 27);   // the grandmother count
    ASSERT_TRUE(table.ReadBlob(blob.data(), u32(blob.size())));
    ASSERT_EQ(table.Count(0), 27u);
    KinDescription d;
    // Index 26 exists in this list of 27 and is still refused, so the limit is the fixed 26 and
    // not the count.
    EXPECT_FALSE(table.SetDescription(0, 26, d));
    EXPECT_TRUE(table.SetDescription(0, 25, d));
    EXPECT_FALSE(table.SetDescription(1, 26, d));
}

TEST_F(GrandparentTableTest, PortraitsAreAskedOnlyForTheEntriesTheListsHold)
{
    GrandparentTable table;
    EXPECT_FALSE(table.LoadPortraits()) << "empty lists";
    GrandparentTable shortTable;
    shortTable.BuildDefaults();
    Bytes blob = Taken(shortTable.MakeBlob());
    // Two grandfathers and one grandmother.
    Bytes cut(blob.begin(), blob.begin() + 20 + 3 * KinDescription::kStoredBytes);
    // The counts must match the three records kept in the cut blob. Its third slot still holds
    // grandfather 2 until the copy below replaces it with grandmother 0, record 26 of the full
    // blob.
    ELE::Write16(cut.data() + 16, 2);
    ELE::Write16(cut.data() + 18, 1);
    // The grandmother is the third description: move the first grandmother's bytes there.
    std::copy(blob.begin() + 20 + 26 * KinDescription::kStoredBytes,
              blob.begin() + 20 + 27 * KinDescription::kStoredBytes, cut.begin() + 20 + 2 * KinDescription::kStoredBytes);
    ASSERT_TRUE(shortTable.ReadBlob(cut.data(), u32(cut.size())));
    // True here does not mean that a texture was found: the portrait checked next is null. Callers
    // must test each portrait before using it.
    EXPECT_TRUE(shortTable.LoadPortraits());
    EXPECT_EQ(shortTable.Get(0, 0)->portrait, nullptr) << "no such texture: a null portrait";
}

} // namespace grandparenttable_test
