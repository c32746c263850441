/*
 * Checks how a data set resource loads its members: an entry names a resource set, gives an id and
 * carries the member's bytes, which go to that set's reader unless the member is already resident.
 * DatasetBytes builds such payloads in memory, and the fixture supplies a set "words" whose
 * resources are single numbers, so a value tells which bytes a member came from. A case reads a
 * payload into an ERDataset and then looks at its entries, the reference counts and how far the
 * stream moved. The set gDatasetSet outlives the cases and must be emptied after each one, before
 * the fixture's own set goes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/e_rdataset.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"

using namespace restest;

namespace dataset_test {

// Builds a "DTST" payload entry by entry.
struct DatasetBytes {
    // The entries written so far, without the part in front of them; `count` follows along and is
    // stored by Resource(). Each adding method returns the builder, so calls can be chained.
    BE  entries;
    u32 count = 0;

    DatasetBytes& Entry(const char* setName, u32 id, u32 word, u32 skip = 0)
    {
        Bytes name(32, 0);
        std::memcpy(name.data(), setName, std::min<size_t>(32, std::strlen(setName)));
        // The stated size of 4 covers the word and not the skipped bytes. With a skip of 16 an
        // entry takes 32 + 12 + 16 + 4 = 64 bytes, and a reader that ignored the skip would find
        // 0xEEEEEEEE as its value.
        entries.raw(name).u32v(id).u32v(4).u32v(skip).raw(Bytes(skip, 0xEE)).u32v(word);
        ++count;
        return *this;
    }
    // An entry whose bytes are a whole resource of its own (another data set, say).
    DatasetBytes& Embed(const char* setName, u32 id, const Bytes& resource)
    {
        Bytes name(32, 0);
        // Copies at most 32 characters and leaves the rest zero, so a name that fills the field
        // has no NUL behind it.
        std::memcpy(name.data(), setName, std::min<size_t>(32, std::strlen(setName)));
        entries.raw(name).u32v(id).u32v(u32(resource.size())).u32v(0).raw(resource);
        ++count;
        return *this;
    }
    DatasetBytes& EmptyName()
    {
        // Takes 44 bytes and is counted like any other entry, so the stored count does not show
        // that reading ends here.
        entries.raw(Bytes(32, 0)).u32v(0).u32v(0).u32v(0);
        ++count;
        return *this;
    }
    Bytes Resource(u32 version = 10, u32 storedCount = 0xFFFFFFFFu) const
    {
        BE payload;
        // 64 bytes come before the count, filled with 0x11 so that a count read from the wrong
        // place would be a large number. The default `storedCount` stands for the true count.
        payload.raw(Bytes(64, 0x11)).u32v(storedCount == 0xFFFFFFFFu ? count : storedCount).raw(entries.bytes);
        BE out;
        out.u32v(version).text("DTST", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.bytes.size()));
        return out.raw(payload.bytes).bytes;
    }
};

// Gives 0 for null, which is why the cases use nonzero values. The cast is unchecked, so it may be
// used on resources of the "words" set and on no others.
u32 ValueOf(EResource* r) { return r ? static_cast<RecordedResource*>(r)->value : 0; }

// A set "words" whose resources are one big-endian word; id 1 is also in its archive.
class Dataset : public LoaderFixture {
protected:
    void SetUp() override
    {
        // Resource 1 has the value 1001 in the archive. A case that embeds other bytes under id 1
        // can therefore see which copy was kept.
        disctest::Archive archive = WordArchive({{1, 1001}});
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"words", archive.Table()}}));
        disc.Put("DATA/WORDS.ARC", archive.bytes);
        disc.Put("DATA/AUDIOSTR.ARC", Bytes(8, 0));
        disc.Put("DATA/MOVIES.ARC", Bytes(8, 0));
        StartLoader();
        words.Init("words");
        ERDataset::InstallReader();
        RunAt(kApplication);
    }
    // The data sets a case read stay cached in the program's "datasets" set, their entries pointing into this
    // case's "words": they go before it does, or a later case would take them again through a set long gone.
    void TearDown() override
    {
        DestroyTableResources(gDatasetSet);
        words.Drain();
    }

    RecordingSet words;
};

TEST_F(Dataset, EntriesLoadThroughTheirSetsUntilAnEmptyName)
{
    // Starts outside the range 0 to 1, so the checks below also prove that the set's reader ran.
    // The reader notes the progress value in the middle of the load.
    f32 progressSeen = -5.0f;
    words.reader = [&](EStream*, u32, u32) { progressSeen = gDatasetSet.GetReadValue(); };
    DatasetBytes d;
    // The third entry is well formed and lies within the stored count of 3, so the empty name
    // alone keeps it from being read.
    d.Entry("Words", 7, 777).EmptyName().Entry("words", 8, 888);
    const Bytes bytes = d.Resource();
    ByteStream stream(bytes);
    ERDataset set;
    EXPECT_TRUE(set.ReadPayload(&stream, u32(bytes.size())));
    ASSERT_EQ(set.entries.Count(), 1u);
    EXPECT_EQ(set.entries[0].id, 7u);
    EXPECT_EQ(set.entries[0].set, &words);   // "Words" found without regard to case
    EXPECT_EQ(ValueOf(set.entries[0].resource), 777u);
    EXPECT_GT(progressSeen, 0.0f);
    EXPECT_LT(progressSeen, 1.0f);
    // Once the read is over the value returns to -1, which stands for no read in progress.
    EXPECT_EQ(gDatasetSet.GetReadValue(), -1.0f);
}

TEST_F(Dataset, AResidentEntryGainsAReferenceAndASkipIsPassedOver)
{
    // The test holds one reference of its own, so a count of 2 after the read means the data set
    // took exactly one more.
    EResource* resident = words.GetAndWait(1);
    ASSERT_EQ(ValueOf(resident), 1001u);
    DatasetBytes d;
    d.Entry("words", 1, 5555).Entry("words", 9, 999, 16);
    const Bytes bytes = d.Resource();
    ByteStream stream(bytes);
    ERDataset set;
    set.ReadPayload(&stream, u32(bytes.size()));
    ASSERT_EQ(set.entries.Count(), 2u);
    EXPECT_EQ(set.entries[0].resource, resident);
    EXPECT_EQ(resident->GetRefCount(), 2);
    EXPECT_EQ(ValueOf(resident), 1001u) << "the resident copy, not the embedded bytes";
    EXPECT_EQ(ValueOf(set.entries[1].resource), 999u) << "read 16 bytes after the skip field";
    // The stream ends behind the last entry, so the embedded bytes of the resident member were
    // stepped over although they were not used.
    EXPECT_EQ(stream.Tell(), u32(bytes.size()));
    // Gives the data set's reference back, after which the test still owes the release of its own.
    set.Clear();
    EXPECT_EQ(resident->GetRefCount(), 1);
    words.Release(resident, true);
}

TEST_F(Dataset, ACachedDataSetGivesItsResourcesBackAndRetakesThemOnlyWhenAllAreResident)
{
    DatasetBytes d;
    d.Entry("words", 7, 777).Entry("words", 8, 888);
    const Bytes bytes = d.Resource();
    ByteStream stream(bytes);
    ERDataset set;
    set.ReadPayload(&stream, u32(bytes.size()));
    ASSERT_EQ(set.entries.Count(), 2u);
    EResource* seven = set.entries[0].resource;

    set.ReleaseDependencies();   // the data set's last reference went: each member released once
    // The entries keep their ids and sets but lose their pointers, so a released data set cannot
    // reach members that may be purged later.
    EXPECT_EQ(set.entries[0].resource, nullptr);
    EXPECT_EQ(words.GetPurgeCount(), 2u) << "both members cached unused";
    EXPECT_TRUE(set.TryAcquireDependencies());
    // The same pointer as before: the member was taken from the cache and not read a second time.
    EXPECT_EQ(set.entries[0].resource, seven);
    EXPECT_EQ(seven->GetRefCount(), 1);

    set.ReleaseDependencies();
    words.PurgeAll();            // the members go
    // After a failed attempt no entry holds a resource, yet both entries are still there with
    // their ids.
    EXPECT_FALSE(set.TryAcquireDependencies());
    EXPECT_EQ(set.entries[0].resource, nullptr);
    EXPECT_EQ(set.entries[1].resource, nullptr);
    EXPECT_EQ(set.entries.Count(), 2u);
}

TEST_F(Dataset, ADataSetThatHoldsItselfIsReadOnceWithoutItself)
{
    gDatasetSet.Init("datasets");
    // Data set 12 holds word 7 and, again, data set 12, whose bytes hold word 8.
    DatasetBytes inner;
    // Word 8 exists nowhere but in the innermost copy, so whether it is loaded tells whether that
    // copy was read.
    inner.Entry("words", 8, 888);
    DatasetBytes twelve;
    twelve.Entry("words", 7, 777).Embed("datasets", 12, inner.Resource());
    DatasetBytes outer;
    outer.Embed("datasets", 12, twelve.Resource());
    const Bytes bytes = outer.Resource();
    ByteStream stream(bytes);
    ERDataset set;
    EXPECT_TRUE(set.ReadPayload(&stream, u32(bytes.size())));
    // The bytes of the copy that was not read have to be passed over, or the stream would stop
    // short of the payload's end.
    EXPECT_EQ(stream.Tell(), u32(bytes.size()));
    ASSERT_EQ(set.entries.Count(), 1u);
    ERDataset* held = EStorableCast<ERDataset>(set.entries[0].resource);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held, gDatasetSet.FindById(12)) << "the one copy, entered in its set";
    EXPECT_EQ(held->GetRefCount(), 1) << "the outer data set's reference alone";
    ASSERT_EQ(held->entries.Count(), 1u) << "its word, not itself";
    EXPECT_EQ(held->entries[0].id, 7u);
    EXPECT_FALSE(words.IsLoaded(8)) << "the second copy was never read";
}

TEST_F(Dataset, OtherVersionsAndImpossibleCountsReadNoEntry)
{
    DatasetBytes d;
    d.Entry("words", 7, 777);
    // The numbers on both sides of the accepted version 10, so neither older nor newer data is
    // taken.
    for (u32 version : {9u, 11u}) {
        ByteStream stream(d.Resource(version));
        ERDataset set;
        EXPECT_FALSE(set.ReadPayload(&stream, 100));
        EXPECT_EQ(set.entries.Count(), 0u);
    }
    // One real entry is present, but the count could never fit the payload, so not even that entry
    // is read. The call still returns true, unlike a wrong version.
    ByteStream huge(d.Resource(10, 0x10000000u));
    ERDataset set;
    EXPECT_TRUE(set.ReadPayload(&huge, 0));   // size 0: no progress division
    EXPECT_EQ(set.entries.Count(), 0u);
    EXPECT_EQ(gDatasetSet.GetReadValue(), -1.0f);
}

TEST_F(Dataset, ASetNameFillingItsFieldIsComparedWithinIt)
{
    DatasetBytes d;
    // Six times "words" and "wo" make 32 characters, and the id follows at once. The comparison
    // has to stop at the field's end; no set has this name, so the entry is left out and the read
    // still succeeds.
    d.Entry("wordswordswordswordswordswordswo", 7, 777);   // 32 characters, no NUL
    const Bytes bytes = d.Resource();
    ByteStream stream(bytes);
    ERDataset set;
    EXPECT_TRUE(set.ReadPayload(&stream, u32(bytes.size())));
    EXPECT_EQ(set.entries.Count(), 0u);
}

} // namespace dataset_test
