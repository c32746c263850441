// The neighbourhood save cache: writing the image to the card and reading it back, the marker, the
// settings, the user-data rows, copying the disc's default file, and every card fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "../../support/ngh_test_support.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/nghsavecache.h"

namespace nghsavecache_test {

using namespace nghtest;

// ChunksOf gathers chunks of these four types from a file object, so the result can be compared
// with Part1Chunks as a whole.
const std::vector<u32> kPart1Types = {Tag("NGBH"), Tag("NBRS"), Tag("FAMI"), Tag("User")};

// The 'Uixx' handler of the tests: supplies `uiSize` bytes of its tag's pattern, records what it loads.
struct UiRecords {
    // All four members are static because the handler is made of plain functions with no object to
    // carry state. Every file object in a test therefore shares one record, and it outlives the
    // test unless TearDown resets it.
    static inline u32                         uiSize = 1024;
    static inline std::vector<u8>             supplied;
    static inline std::vector<std::string>    events;
    static inline std::map<u32, std::vector<u8>> loaded;

    // Hands out a pointer into `supplied`, which is static so that the bytes are still there after
    // this returns. The next Save replaces them, so a caller has to finish with one entry's data
    // before asking for the next. The low byte of the tag seeds the pattern.
    static void Save(u32 tag, NghUserDataInfo& info)
    {
        supplied = Pattern(uiSize, u8(tag));
        info.size = uiSize;
        info.data = supplied.data();
        events.push_back("save");
    }
    // Copies the bytes at once, so the record does not depend on how long the caller keeps its
    // buffer. A second load of the same tag replaces the first.
    static void Load(u32 tag, NghUserDataInfo& info)
    {
        loaded[tag] = std::vector<u8>(info.data, info.data + info.size);
        events.push_back("load");
    }
    static void Release(u32, NghUserDataInfo&) { events.push_back("release"); }
    static NghUserDataHandler Handler() { return {Tag("Uixx"), Save, Load, Release}; }
};

class NghSaveCacheTest : public NghFixture {
protected:
    // The records are static, so events or an enlarged `uiSize` left by one test would otherwise
    // show up in the next one, for example in the count of releases.
    void TearDown() override
    {
        UiRecords::events.clear();
        UiRecords::loaded.clear();
        UiRecords::uiSize = 1024;
        NghFixture::TearDown();
    }

    // A file object started from the default file on the disc, copied into its cache and saved, with
    // settings: what a new game holds before its first card write.
    void NewGame(NghResFile& file, const Image& image)
    {
        // The steps build on each other: the disc file has to be there to be read, the copy fills
        // the cache from it, SaveAll saves the parts under the card name, and the settings come
        // last because a card write is refused without them. ReadFromFile answers 0 for success,
        // while the other three answer 1.
        PutDisc("DEFAULT.NGH", image.Write());
        ASSERT_EQ(file.ReadFromFile("DEFAULT.NGH"), 0);
        ASSERT_EQ(CopyDefaultNghToCache(file, "DEFAULT.NGH"), 1);
        ASSERT_EQ(file.SaveAll(kNghCardFileName, 0), 1);
        ASSERT_EQ(file.PutSettings(Pattern(8192, 0x51).data(), 8192), 1);
    }
    Bytes CardBytes(s32 slot, u32 offset, u32 size) const
    {
        // `at` throws when the slot holds no file. The range itself is not checked, so offset +
        // size must stay within the stored file.
        const std::vector<u8>& f = card.files.at(slot);
        return Bytes(f.begin() + offset, f.begin() + offset + size);
    }
};

TEST_F(NghSaveCacheTest, TheLayoutsHaveTheirStoredSizes)
{
    const SaveLayout& v8 = SaveLayout::Version8();
    EXPECT_EQ(v8.totalSize, 1204224u);
    EXPECT_EQ(v8.entryCount, 64u);
    // Each row ends where the next begins. The thumbnails, for instance, take 36 * 2048 = 73728
    // bytes from 73728 and end at 147456, where sixteen houses of 65536 bytes follow up to
    // 1196032.
    const u32 rows[] = {0, 16384, 24576, 32768, 73728, 147456, 1196032, 1200128};
    for (u32 r = 0; r < 8; ++r)
        EXPECT_EQ(v8.rows[r].offset, rows[r]) << "row " << r;
    // The version 7 layout has 4 thumbnail entries instead of 36. Its houses therefore start at
    // 73728 + 4 * 2048 = 81920, and the whole is 32 * 2048 = 65536 bytes shorter than version 8.
    EXPECT_EQ(SaveLayout::Version7().totalSize, 1138688u);
    EXPECT_EQ(SaveLayout::Version7().rows[5].offset, 81920u);
    SaveLayoutEntry e;
    // Entries are numbered through all the rows: 4 single ones (0 to 3), 36 thumbnails (4 to 39),
    // 16 houses (40 to 55), 4 of 'UidR' (56 to 59) and 4 of 'Uixx' (60 to 63). Entry 61 is thus
    // the second of the last row, and its tag ends in the one-based number 2.
    ASSERT_TRUE(v8.EntryAt(61, e));
    EXPECT_EQ(e.offset, 1200128u + 1024u);
    EXPECT_EQ(e.entryTag, Tag("Uix2"));
    EXPECT_FALSE(v8.EntryAtOffset(147456 + 100, e)) << "no entry starts inside another";
    EXPECT_FALSE(v8.EntryAt(64, e));
}

TEST_F(NghSaveCacheTest, WritingTheImageWritesMarkerEntriesSettingsMarkerInThatOrder)
{
    NghResFile file;
    ASSERT_EQ(file.AddUserDataHandler(UiRecords::Handler()), 1);
    EXPECT_EQ(file.AddUserDataHandler(UiRecords::Handler()), 0) << "one handler a tag";
    NewGame(file, DefaultImage(Order::Little));
    // The cached marker says complete, as one read from a finished save would.
    Bytes marker(8192, 0);
    Put32(marker, 0, 0xDEADBEEF, Order::Big);
    ASSERT_EQ(file.GetSaveCache().StoreEntry(marker.data(), 16384, 8192), kCacheOk);
    // Drops whatever was recorded during the setup, so that index 0 below is the first call of the
    // card write itself.
    card.calls.clear();
    ASSERT_EQ(file.WriteCacheToCard(0), 1);

    ASSERT_FALSE(card.calls.empty());
    EXPECT_EQ(card.calls[0].op, "create");
    EXPECT_EQ(card.calls[0].length, 1204224u);
    const std::vector<RecordingCard::Call> writes = card.Writes();
    ASSERT_GE(writes.size(), 3u);
    // The marker on the card is cleared before anything else is touched, so an interrupted write
    // can't pass for a finished save.
    EXPECT_EQ(writes[0].offset, 16384u);
    EXPECT_EQ(writes[0].firstWord, 0u);
    EXPECT_EQ(writes[1].offset, 16384u) << "the cached marker entry in its turn";
    EXPECT_EQ(writes[1].firstWord, 0u) << "still saying unfinished";
    std::vector<u32> entryOffsets;
    // Skips the opening marker write and stops before the last two writes, the settings and the
    // closing marker. Writing the bound as i + 2 avoids subtracting from an unsigned size.
    for (size_t i = 1; i + 2 < writes.size(); ++i)
        entryOffsets.push_back(writes[i].offset);
    std::vector<u32> expected = {16384, 24576, 32768};
    // The expected list comes to 3 + 36 + 16 + 4 = 59 entry writes. With the opening marker, the
    // settings and the closing marker the whole save makes 62 writes.
    for (u32 k = 0; k < 36; ++k)
        expected.push_back(73728 + k * 2048);
    for (u32 h = 0; h < 16; ++h)
        expected.push_back(147456 + h * 65536);
    for (u32 k = 0; k < 4; ++k)
        expected.push_back(1200128 + k * 1024);
    EXPECT_EQ(entryOffsets, expected) << "entry 0 and the 'UidR' row are not written";
    // The settings lie in the second half of entry 0, which spans 0 to 16384. They have a write of
    // their own, which is why entry 0 is missing from the list above.
    EXPECT_EQ(writes[writes.size() - 2].offset, 8192u);
    EXPECT_EQ(writes[writes.size() - 2].length, 8192u);
    EXPECT_EQ(writes.back().offset, 16384u);
    EXPECT_EQ(writes.back().firstWord, 0xDEADBEEFu);
    EXPECT_EQ(CardBytes(0, 8192, 8192), Pattern(8192, 0x51));
    // Write 5 is the second thumbnail, at 73728 + 2048. Its length must be the 28-byte header plus
    // the packed size, which the header holds at byte 12 in big-endian order.
    EXPECT_EQ(writes[5].length, 28u + Get32(CardBytes(0, writes[5].offset, 28), 12, Order::Big))
        << "blocks are written at their used size";
    // One release for each of the four 'Uixx' entries: the handler gets its data back every time
    // it was asked to save.
    EXPECT_EQ(std::count(UiRecords::events.begin(), UiRecords::events.end(), "release"), 4);

    u32 complete = 0;
    EXPECT_EQ(file.GetSaveCache().ReadMarker(0, &complete), kCardOk);
    EXPECT_EQ(complete, 1u);
}

TEST_F(NghSaveCacheTest, WritingNeedsDataAndSettings)
{
    NghResFile file;
    // A file object with nothing saved into its cache is refused first; once SavePart1 has given
    // it data, the lack of settings alone is still enough to refuse. Both refusals come before the
    // card is touched, so not even a file is created.
    EXPECT_EQ(file.GetSaveCache().WriteToCard(0, file), kCacheNoData);
    Add(file, Part1Chunks());
    ASSERT_EQ(file.SavePart1(), 1);
    EXPECT_EQ(file.GetSaveCache().WriteToCard(0, file), kCacheNoData) << "no settings";
    EXPECT_TRUE(card.calls.empty());
}

TEST_F(NghSaveCacheTest, MissingEntriesAreWrittenAsZerosAndUserDataIsCapped)
{
    NghResFile file;
    // Larger than the 1024 bytes of a 'Uixx' entry. Written uncut, the first entry would run over
    // the three after it and past the end of the file.
    UiRecords::uiSize = 5000;
    ASSERT_EQ(file.AddUserDataHandler(UiRecords::Handler()), 1);
    Add(file, Part1Chunks());
    ASSERT_EQ(file.SavePart1(), 1);
    ASSERT_EQ(file.PutSettings(Pattern(8192, 3).data(), 8192), 1);
    ASSERT_EQ(file.GetSaveCache().WriteToCard(1, file), kCacheOk);
    for (const RecordingCard::Call& w : card.Writes()) {
        // Part 0, the first thumbnail and the first house were never stored, since only SavePart1
        // has run. Each is written as a 512-byte run of zeros, not skipped and not filled to its
        // full entry size.
        if (w.offset == 24576 || w.offset == 73728 || w.offset == 147456) {
            EXPECT_EQ(w.length, 512u) << w.offset;
        }
        if (w.offset >= 1200128) {
            EXPECT_EQ(w.length, 1024u) << "a handler's size is cut to its entry";
        }
    }
    EXPECT_EQ(CardBytes(1, 24576, 512), Bytes(512, 0));
}

// A write that stops anywhere between the two marker writes leaves the marker at 0, even when the cache's
// own marker entry said complete.
TEST_F(NghSaveCacheTest, ACardWriteFailureLeavesTheSaveMarkedUnfinished)
{
    NghResFile file;
    NewGame(file, DefaultImage(Order::Little));
    Bytes marker(8192, 0);
    Put32(marker, 0, 0xDEADBEEF, Order::Big);
    ASSERT_EQ(file.GetSaveCache().StoreEntry(marker.data(), 16384, 8192), kCacheOk);
    card.calls.clear();
    ASSERT_EQ(file.GetSaveCache().WriteToCard(0, file), kCacheOk);
    // A run without faults counts the writes, so the loop can aim at the last two by number: total
    // - 1 is the settings and total the closing marker.
    const u32 total = u32(card.Writes().size());

    for (u32 k : {1u, 2u, 3u, 20u, total - 1, total}) {
        RecordingCard faulty;
        // Each round starts from the finished save, whose marker says complete. A 0 read back
        // afterwards must therefore come from the write that failed. The new card also takes over
        // the calls made below, although it is never passed to the file object.
        faulty.files[0] = card.files[0];
        faulty.failWriteAt = k;
        EXPECT_EQ(file.GetSaveCache().WriteToCard(0, file), kCacheRefused) << "write " << k;
        EXPECT_EQ(faulty.Writes().size(), k) << "nothing is written after the failure";
        // The starting value 2 is neither possible answer, so a ReadMarker that left the output
        // alone would be noticed.
        u32 complete = 2;
        EXPECT_EQ(file.GetSaveCache().ReadMarker(0, &complete), kCardOk);
        // A failed first marker write changed nothing on the card: the finished save there stays whole.
        EXPECT_EQ(complete, k == 1 ? 1u : 0u) << "write " << k;
        if (k == 1) {
            EXPECT_EQ(faulty.files[0], card.files[0]);
        }
    }
}

TEST_F(NghSaveCacheTest, AMarkerOfZeroOrAFailedReadIsNotComplete)
{
    // This cache is never initialised: reading and writing the marker goes straight to the card
    // and needs no layout or cached data.
    NghSaveCache cache;
    card.files[0].assign(1204224, 0);
    u32 complete = 1;
    EXPECT_EQ(cache.ReadMarker(0, &complete), kCardOk);
    EXPECT_EQ(complete, 0u);
    ASSERT_EQ(cache.WriteMarker(0, true), kCardOk);
    EXPECT_EQ(cache.ReadMarker(0, &complete), kCardOk);
    EXPECT_EQ(complete, 1u);
    // A failed read answers the card's own code (never success), with complete 0, even over a complete
    // marker.
    const struct {
        // The last case fails because slot 1 has no file, not through a read fault. Its failCode
        // differs from the expected code, so the two sources can't be confused.
        s32         slot;
        bool        failRead;
        s32         failCode;
        s32         expected;
        const char* what;
    } cases[] = {
        {0, true, kCardIoError, kCardIoError, "read error"},
        {0, true, kCardNoCard, kCardNoCard, "card pulled"},
        {0, true, kCardFailed, kCardFailed, "busy"},
        {1, false, kCardIoError, kCardNoFile, "no file"},
    };
    for (const auto& c : cases) {
        card.failCode = c.failCode;
        // Counts from the reads made so far, so it is the very next read that fails; 0 turns the
        // fault off.
        card.failReadAt = c.failRead ? card.reads + 1 : 0;
        // Starts from 1 so that the 0 expected below has to be written by the failing call.
        complete = 1;
        EXPECT_EQ(cache.ReadMarker(c.slot, &complete), c.expected) << c.what;
        EXPECT_EQ(complete, 0u) << c.what;
        EXPECT_EQ(cache.LastCardResult(), c.expected) << c.what;
    }
    card.failReadAt = 0;
    EXPECT_EQ(cache.ReadMarker(0, &complete), kCardOk) << "the marker is still there";
    EXPECT_EQ(complete, 1u);
}

TEST_F(NghSaveCacheTest, ASavedImageLoadsBackIntoAnotherFileObject)
{
    NghResFile file;
    ASSERT_EQ(file.AddUserDataHandler(UiRecords::Handler()), 1);
    NewGame(file, DefaultImage(Order::Little));
    ASSERT_EQ(file.WriteCacheToCard(1), 1);

    NghResFile loaded;
    ASSERT_EQ(loaded.AddUserDataHandler(UiRecords::Handler()), 1);
    // Settings with a different pattern are put in first. If the load kept them, GetSettings below
    // would answer with these instead of the ones on the card.
    ASSERT_EQ(loaded.PutSettings(Pattern(8192, 9).data(), 8192), 1);
    ASSERT_EQ(loaded.LoadCacheFromCard(1), 1);
    EXPECT_STREQ(loaded.GetName(), kNghCardFileName);
    EXPECT_EQ(loaded.GetCardSlot(), 1);
    EXPECT_FALSE(loaded.IsFromDisc());
    EXPECT_FALSE(loaded.GetSaveCache().SettingsLoaded()) << "the settings of the card read before are dropped";
    // Both file objects record into the same map. The value expected is the pattern that Save
    // supplied for this tag, so it has gone to the card and back.
    EXPECT_EQ(UiRecords::loaded[Tag("Uix3")], Pattern(1024, u8(Tag("Uix3"))));

    Bytes settings(8192);
    ASSERT_EQ(loaded.GetSettings(settings.data(), 8192, 1), 1);
    EXPECT_EQ(settings, Pattern(8192, 0x51)) << "the loaded card's settings";
    ASSERT_EQ(loaded.OpenNamed(kNghCardFileName, 1), 1);
    EXPECT_EQ(Part0Of(loaded), Part0Chunks());
    EXPECT_EQ(ChunksOf(loaded, kPart1Types), Part1Chunks());
    // The first, a middle and the last house, which would show a wrong house offset at either end
    // of the row.
    for (u32 h : {1u, 9u, 16u}) {
        ASSERT_EQ(loaded.LoadHouseContents(h), 1);
        EXPECT_EQ(HouseOf(loaded, h), HouseChunks(h));
    }
}

// A load that fails part-way leaves the cache exactly as it was.
TEST_F(NghSaveCacheTest, AFailedCardLoadLeavesTheCacheAsItWas)
{
    NghResFile writer;
    NewGame(writer, DefaultImage(Order::Little));
    ASSERT_EQ(writer.WriteCacheToCard(0), 1);
    const std::vector<u8> good = card.files[0];

    NghResFile file;
    // Chunks made with another argument than the writer's, so that part 1 in this cache can be
    // told from part 1 on the card.
    Add(file, Part1Chunks(40));
    ASSERT_EQ(file.SavePart1(), 1);
    file.SetName("Before");
    const Bytes before = CacheEntry(file, 32768);

    struct Case {
        const char* what;
        u32         failRead;    // 0: none
        u32         corruptAt;   // 0: none
    };
    // Byte 73728 + 40 lies 12 bytes past the first thumbnail's 28-byte header, so it damages the
    // packed data. Byte 7 of the fourth house is the low byte of its big-endian header size:
    // flipping 0x40 turns 28 (0x1C) into 92 (0x5C).
    const Case cases[] = {{"first read", 1, 0}, {"a house read", 45, 0}, {"a thumbnail's checksum", 0, 73728 + 40},
                          {"a house's header size", 0, 147456 + 65536 * 3 + 7}, {"no file", 0, 0}};
    for (const Case& c : cases) {
        RecordingCard faulty;
        if (std::string(c.what) != "no file")
            faulty.files[0] = good;
        if (c.corruptAt)
            faulty.files[0][c.corruptAt] ^= 0x40;
        faulty.failReadAt = c.failRead;
        // Whatever the cause, the answer is the same code. The entries read successfully before
        // the fault must be thrown away too, which the empty part 0 entry below shows.
        EXPECT_EQ(file.GetSaveCache().LoadFromCard(0, file), kCacheAbsent) << c.what;
        EXPECT_EQ(CacheEntry(file, 32768), before) << c.what;
        EXPECT_EQ(CacheEntry(file, 24576).size(), 0u) << c.what << ": nothing new is kept";
        EXPECT_STREQ(file.GetName(), "Before") << c.what;
    }
}

TEST_F(NghSaveCacheTest, StoringLoadedEntriesChecksTheirHeaders)
{
    NghSaveCache cache;
    ASSERT_EQ(cache.Init(SaveLayout::Version8()), kCacheOk);
    const Bytes good = Block(3, HouseChunks(1), Order::Little);
    struct Case {
        const char* what;
        u32         headerSize;
        u32         packedSize;
        bool        discOrder;
        s32         expected;
    };
    // A packedSize of 0 means the block keeps its real one. The used size is header plus packed
    // size, so 28 + (65536 - 27) = 65537 is just one byte more than a house entry can hold.
    const Case cases[] = {
        {"disc data", 28, 0, true, kCacheOk},
        {"disc data, used size 0", 0, 0, true, kCacheRefused},
        {"disc data, used size above the entry", 28, 65536 - 27, true, kCacheRefused},
        {"disc data, header size 12", 12, 0, true, kCacheRefused},
        {"card data with a disc checksum", 28, 0, false, kCacheRefused},
    };
    for (const Case& c : cases) {
        Bytes entry(65536, 0);
        std::memcpy(entry.data(), good.data(), good.size());
        if (c.packedSize || c.headerSize != 28) {
            Put32(entry, 4, c.headerSize, Order::Little);
            if (c.packedSize)
                Put32(entry, 12, c.packedSize, Order::Little);
        }
        // The same block is accepted or refused by this setting alone: the first and last cases
        // store identical bytes, and only the one declared as disc data passes.
        cache.SetDiscOrder(c.discOrder);
        EXPECT_EQ(cache.StoreLoadedEntry(entry.data(), 147456, 65536), c.expected) << c.what;
    }
    // Only the first case was stored. The four refusals after it aimed at the same entry and must
    // have left it untouched.
    EXPECT_EQ(cache.UsedSize(147456), good.size()) << "the disc block's used size, its header now native";
    Bytes kept(good.size());
    ASSERT_EQ(cache.ReadEntry(kept.data(), 147456, u32(kept.size())), kCacheOk);
    EXPECT_EQ(Get32(kept, 12, Order::Big), good.size() - 28);

    // Filled with 0xCC so that a zero at the end proves that ReadEntry cleared the tail and did
    // not merely stop copying.
    Bytes bigger(4096, 0xCC);
    ASSERT_EQ(cache.ReadEntry(bigger.data(), 147456, 4096), kCacheOk);
    EXPECT_EQ(bigger.back(), 0) << "beyond the used size the destination is zeroed";
    EXPECT_EQ(cache.ReadEntry(bigger.data(), 147456 + 65536, 10), kCacheAbsent);
    EXPECT_EQ(cache.StoreEntry(good.data(), 147456 + 12, 10), kCacheRefused) << "no entry starts there";
    EXPECT_EQ(cache.StoreEntry(good.data(), 73728, 2049), kCacheRefused) << "larger than the entry";
    NghSaveCache empty;
    // A cache without Init answers "no data", which is distinct from the "absent" given above for
    // an empty entry in an initialised cache.
    EXPECT_EQ(empty.ReadEntry(bigger.data(), 147456, 10), kCacheNoData);
    EXPECT_EQ(empty.StoreEntry(good.data(), 147456, 10), kCacheNoData);
}

TEST_F(NghSaveCacheTest, AFailedSettingsReadLeavesTheSettingsUnloaded)
{
    NghSaveCache cache;
    Bytes settings(8192);
    EXPECT_EQ(cache.GetSettings(settings.data(), 8192, 0), kCacheNoData) << "no file on the card";
    EXPECT_FALSE(cache.SettingsLoaded());
    // The failed attempt must not be remembered: the file appears only now, and the same cache
    // object has to find it.
    card.files[0].assign(1204224, 0);
    std::memcpy(card.files[0].data() + 8192, Pattern(8192, 0x21).data(), 8192);
    EXPECT_EQ(cache.GetSettings(settings.data(), 8192, 0), kCacheOk) << "the next request tries the card again";
    EXPECT_EQ(settings, Pattern(8192, 0x21));
    EXPECT_TRUE(cache.SettingsLoaded());
    // One byte more than the settings hold is refused, even though they are loaded by now.
    EXPECT_EQ(cache.GetSettings(settings.data(), 8193, 0), kCacheNoData);

    // GetSettings above worked from the card without Init, but PutSettings needs an initialised
    // cache to store into.
    EXPECT_EQ(cache.PutSettings(settings.data(), 8192), kCacheNoData) << "not initialised";
    ASSERT_EQ(cache.Init(SaveLayout::Version8()), kCacheOk);
    EXPECT_EQ(cache.PutSettings(Pattern(8192, 5).data(), 8192), kCacheOk);
    // Remembers the read count so that the next GetSettings can be shown to come from memory. The
    // card still holds the older pattern 0x21, so a fresh read would also give the wrong bytes.
    const u32 reads = card.reads;
    EXPECT_EQ(cache.GetSettings(settings.data(), 8192, 0), kCacheOk);
    EXPECT_EQ(settings, Pattern(8192, 5));
    EXPECT_EQ(card.reads, reads) << "settings held are not read again";
}

TEST_F(NghSaveCacheTest, ForeignSavesAreRecognisedByThePart1Checksum)
{
    NghResFile file;
    // Data from the disc counts as different without any comparison. The same holds further down
    // when the card has no file or the read fails: `differs` is 1 and the card's code is returned
    // beside it.
    file.SetFromDisc(true);
    u32 differs = 0;
    EXPECT_EQ(file.CheckForeignSave(0, &differs), kCardOk);
    EXPECT_EQ(differs, 1u);
    EXPECT_TRUE(card.calls.empty()) << "disc data needs no card call";

    file.SetFromDisc(false);
    EXPECT_EQ(file.CheckForeignSave(0, &differs), kCardNoFile);
    EXPECT_EQ(differs, 1u);

    NewGame(file, DefaultImage(Order::Little));
    ASSERT_EQ(file.WriteCacheToCard(0), 1);
    differs = 1;
    EXPECT_EQ(file.CheckForeignSave(0, &differs), kCardOk);
    EXPECT_EQ(differs, 0u) << "our own save";
    // Flips one bit in part 1's 28-byte header on the card. The cache still has the value that was
    // written, so the two no longer agree.
    card.files[0][32768 + 16] ^= 1;
    EXPECT_EQ(file.CheckForeignSave(0, &differs), kCardOk);
    EXPECT_EQ(differs, 1u);
    card.failReadAt = card.reads + 1;
    EXPECT_EQ(file.CheckForeignSave(0, &differs), kCardIoError);
    EXPECT_EQ(differs, 1u);
}

TEST_F(NghSaveCacheTest, AnOldDefaultFileFillsAllThirtySixThumbnails)
{
    Image image = DefaultImage(Order::Little, 7, 4);
    // Row 0 goes to the 'UidR' entries and row 1 to 'Uixx'. The handler for 'Uix2' must therefore
    // get the second block of row 1, pattern 6, and not pattern 2.
    image.userRows[0] = {Pattern(1024, 1), Pattern(1024, 2), Pattern(1024, 3), Pattern(1024, 4)};
    image.userRows[1] = {Pattern(1024, 5), Pattern(1024, 6), Pattern(1024, 7), Pattern(1024, 8)};
    PutDisc("OLD.NGH", image.Write());
    NghResFile file;
    ASSERT_EQ(file.AddUserDataHandler(UiRecords::Handler()), 1);
    ASSERT_EQ(file.ReadFromFile("OLD.NGH"), 0);
    ASSERT_EQ(CopyDefaultNghToCache(file, "OLD.NGH"), 1);
    EXPECT_STREQ(file.GetName(), kNghCardFileName);
    EXPECT_FALSE(file.IsFromDisc());

    const Bytes fourth = CacheEntry(file, 73728 + 3 * 2048);
    ASSERT_GT(fourth.size(), 28u);
    EXPECT_EQ(Get32(fourth, 24, Order::Big), 0x1004u) << "its header in native order";
    // Slot 5 lands at 73728 + 4 * 2048 = 81920, exactly where the old file's first house began.
    // The houses have to move up by 65536 bytes, and loading all sixteen below shows that they
    // did.
    for (u32 slot = 5; slot <= 36; ++slot)
        EXPECT_EQ(CacheEntry(file, 73728 + (slot - 1) * 2048), fourth) << "slot " << slot;
    EXPECT_EQ(UiRecords::loaded[Tag("Uix2")], Pattern(1024, 6));
    EXPECT_EQ(UiRecords::loaded.size(), 4u) << "the 'UidR' row has no handler";

    for (u32 h = 1; h <= 16; ++h) {
        ASSERT_EQ(file.LoadHouseContents(h), 1) << h;
        EXPECT_EQ(HouseOf(file, h), HouseChunks(h));
    }
}

// A default file whose lots mostly have no house (a house block with no chunks at all, so no lot arrays):
// the copy succeeds, the house that has contents is packed into the cache, and each empty one becomes an
// empty block in native order that loads from the cache as the empty house it was, before and after a save.
TEST_F(NghSaveCacheTest, HousesWithoutLotArraysAreCopiedAsEmptyHouses)
{
    Image image = DefaultImage(Order::Little);
    for (u32 h = 2; h <= 16; ++h)
        image.houses[h - 1] = Block(3, {}, Order::Little);
    PutDisc("DEFAULT.NGH", image.Write());
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile("DEFAULT.NGH"), 0);
    ASSERT_EQ(CopyDefaultNghToCache(file, "DEFAULT.NGH"), 1);
    EXPECT_STREQ(file.GetName(), kNghCardFileName);

    for (u32 h = 2; h <= 16; ++h) {
        const Bytes entry = CacheEntry(file, 147456 + (h - 1) * 65536);
        // An empty house takes up 1024 bytes of its entry although its header reports nothing
        // packed.
        ASSERT_EQ(entry.size(), 1024u) << h;
        EXPECT_EQ(Get32(entry, 0, Order::Big), 3u) << "a house block, its header in native order";
        EXPECT_EQ(Get32(entry, 12, Order::Big), 0u) << "nothing packed";
        EXPECT_EQ(Get32(entry, 24, Order::Big), 0u) << "no chunks";
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as copied" : "saved and opened again");
        ASSERT_EQ(file.LoadHouseContents(1), 1);
        EXPECT_EQ(HouseOf(file, 1), HouseChunks(1));
        for (u32 h = 2; h <= 16; ++h) {
            // Loading an empty house succeeds, yet the house does not count as loaded afterwards.
            // Callers can't take the return value as a sign that there is anything in it.
            EXPECT_EQ(file.LoadHouseContents(h), 1) << h;
            EXPECT_FALSE(file.IsHouseLoaded(h)) << h;
            EXPECT_TRUE(HouseOf(file, h).empty()) << h;
        }
        // Drops the houses from memory before saving and reopening, so the second pass has to take
        // them from the cache again.
        file.ClearAllHouses();
        ASSERT_EQ(file.SaveAll(kNghCardFileName, 0), 1);
        ASSERT_EQ(file.OpenNamed(kNghCardFileName, 0), 1);
    }

    // Only the sixteen houses have entries.
    EXPECT_EQ(file.SaveEmptyHouse(0), 0);
    EXPECT_EQ(file.SaveEmptyHouse(17), 0);
}

// The copy stores the parts and thumbnails in the cache's own order: read back from the cache at once (as a
// card save made before the first SaveAll would be), they are the disc file's, and so are the houses.
TEST_F(NghSaveCacheTest, TheCopyReadsBackFromTheCacheAsTheDiscFile)
{
    for (const u32 version : {8u, 7u}) {
        SCOPED_TRACE(version);
        const Image image = version == 8 ? DefaultImage(Order::Little) : DefaultImage(Order::Little, 7, 4);
        PutDisc("DEFAULT.NGH", image.Write());
        NghResFile file;
        ASSERT_EQ(file.ReadFromFile("DEFAULT.NGH"), 0);
        ASSERT_EQ(CopyDefaultNghToCache(file, "DEFAULT.NGH"), 1);
        for (u32 h = 1; h <= 16; ++h)
            EXPECT_FALSE(file.IsHouseLoaded(h));

        // Gets nothing but the raw cache entries of the first object, so whatever it reads was
        // really stored there and is not left over in memory.
        NghResFile reader;
        for (u32 offset = 24576; offset < 147456 + 16 * 65536;) {
            const Bytes entry = CacheEntry(file, offset);
            if (!entry.empty()) {
                ASSERT_EQ(reader.GetSaveCache().StoreEntry(entry.data(), offset, u32(entry.size())), kCacheOk);
            }
            // Steps by the size of the entry just handled: part 0 at 24576 takes 8192, part 1 at
            // 32768 takes 40960, then come 36 thumbnails of 2048 and 16 houses of 65536. The
            // marker and the user-data rows are left out.
            offset += offset < 32768 ? 8192 : offset < 73728 ? 40960 : offset < 147456 ? 2048 : 65536;
        }
        ASSERT_EQ(reader.OpenNamed(kNghCardFileName, 0), 1);
        EXPECT_EQ(Part0Of(reader), Part0Of(file));
        EXPECT_EQ(Part0Of(reader), Part0Chunks());
        EXPECT_EQ(ChunksOf(reader, kPart1Types), ChunksOf(file, kPart1Types));
        // An old file's fourth thumbnail also stands in the 32 slots after it.
        auto bySlot = [](std::vector<Chunk> chunks) {
            // Sorted by id so that index i means the same slot in both lists, whatever order the
            // chunks are held in.
            std::sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) { return a.id < b.id; });
            return chunks;
        };
        const std::vector<Chunk> pictures = bySlot(ChunksOf(file, Tag("thmb")));
        const std::vector<Chunk> readBack = bySlot(ChunksOf(reader, Tag("thmb")));
        ASSERT_FALSE(pictures.empty());
        ASSERT_EQ(readBack.size(), version == 8 ? pictures.size() : pictures.size() + 32);
        for (size_t i = 0; i < readBack.size(); ++i) {
            // For an old file with four pictures, every index past 3 is held at 3: slot 20 is
            // compared with the fourth picture.
            const Chunk& expected = pictures[std::min(i, pictures.size() - 1)];
            EXPECT_EQ(readBack[i].data, expected.data) << "slot " << readBack[i].id;
        }
        for (u32 slot = 1; slot <= 36; ++slot)
            EXPECT_EQ(reader.GetThumbnailTypeId(slot), file.GetThumbnailTypeId(version == 8 || slot <= 4 ? slot : 4))
                << slot;
        for (u32 h = 1; h <= 16; ++h) {
            ASSERT_EQ(reader.LoadHouseContents(h), 1) << h;
            EXPECT_EQ(HouseOf(reader, h), HouseChunks(h));
        }
    }
}

TEST_F(NghSaveCacheTest, CopyingAFileThatIsNotWholeFails)
{
    Bytes bytes = DefaultImage(Order::Little).Write();
    // Cuts the file 100 bytes into the fourth house. ReadFromFile still accepts it, so it is the
    // copy, which needs all sixteen houses, that has to notice.
    bytes.resize(147456 + 3 * 65536 + 100);
    PutDisc("CUT.NGH", bytes);
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile("CUT.NGH"), 0);
    EXPECT_EQ(CopyDefaultNghToCache(file, "CUT.NGH"), 0);
    EXPECT_EQ(CopyDefaultNghToCache(file, "NONE.NGH"), 0);
}

} // namespace nghsavecache_test
