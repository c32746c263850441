// The neighbourhood file: its chunk lists, the part, thumbnail and house blocks in both byte orders, the
// checks on stored blocks, the disc file and the whole-file operations.
#include <gtest/gtest.h>

#include "../../support/ngh_test_support.h"
#include "simulator/core/nghresfile.h"
#include "foundation/refstring.h"
#include "simulator/core/newarray2d.h"
#include "lot/arrayhooks.h"
#include "sdk_dvd.h"

namespace nghresfile_test {

using namespace nghtest;

// Listed together so that ChunksOf can compare the whole of part 1 in one call.
const std::vector<u32> kPart1Types = {Tag("NGBH"), Tag("NBRS"), Tag("FAMI"), Tag("User")};

class NghResFileTest : public NghFixture {
protected:
    // A file object holding part 1 and, through the cache, a block to load back.
    static Bytes Entry(const Bytes& block, u32 size)
    {
        // Brings a block to the full size of its place in the file: a shorter one is followed by
        // zeros, a longer one is cut off.
        Bytes entry(size, 0);
        std::memcpy(entry.data(), block.data(), std::min<size_t>(block.size(), size));
        return entry;
    }
};

TEST_F(NghResFileTest, AddingReplacesDeletesAndDiscards)
{
    NghResFile file;
    Add(file, {{Tag("NBRS"), 5, Pattern(8, 1)}, {Tag("NBRS"), 2, Pattern(4, 2)}});
    Add(file, {{Tag("NBRS"), 5, Pattern(6, 3)}});
    EXPECT_EQ(ChunksOf(file, Tag("NBRS")),
              (std::vector<Chunk>{{Tag("NBRS"), 5, Pattern(6, 3)}, {Tag("NBRS"), 2, Pattern(4, 2)}}))
        << "an existing id keeps its place and takes the new data";

    // An empty block is how a chunk is deleted; the file keeps no chunk of zero length here. The
    // other ids of the type stay as they were.
    Add(file, {{Tag("NBRS"), 5, {}}});
    EXPECT_EQ(ChunksOf(file, Tag("NBRS")), (std::vector<Chunk>{{Tag("NBRS"), 2, Pattern(4, 2)}}));
    char none[1];
    FixedString name(none, 1);
    file.AddResource(nullptr, Tag("NBRS"), 2, name, 0);
    EXPECT_EQ(file.CountResources(Tag("NBRS")), 0) << "a null block deletes too";

    Add(file, {{Tag("NBRS"), 9, {}}});
    EXPECT_EQ(file.CountResources(Tag("NBRS")), 0) << "an absent id with an empty block adds nothing";
    // The file takes over even a block whose type it does not keep, and answers kResFileOk. The
    // test must therefore not free it afterwards.
    ResourceBlob* unknown = NewResourceBlob(4);
    EXPECT_EQ(file.AddResource(unknown, Tag("XXXX"), 1, name, 0), kResFileOk);
    EXPECT_EQ(file.GetLastError(), kResFileOk) << "a discarded block is not an error the caller must free";
    EXPECT_EQ(file.FindResource(Tag("XXXX"), 1, nullptr), nullptr);
}

TEST_F(NghResFileTest, HouseTypesLiveInTheCurrentHouse)
{
    NghResFile file;
    // Chunks of the house types go to whichever house is current at the time of the call, so the
    // house has to be chosen before adding, finding or counting them.
    file.SetCurrentHouse(3);
    Add(file, {{Tag("SIMI"), 1, Pattern(4, 3)}, {Tag("Arry"), 8, Pattern(4, 8)}});
    file.SetCurrentHouse(17);
    file.SetCurrentHouse(0);
    EXPECT_EQ(file.GetCurrentHouse(), 3u) << "houses outside 1..16 are not selected";
    // House 3 counts as loaded because it now holds an 'Arry' chunk; a 'SIMI' chunk alone would
    // not do it.
    EXPECT_TRUE(file.IsHouseLoaded(3));
    EXPECT_FALSE(file.IsHouseLoaded(4));
    EXPECT_FALSE(file.IsHouseLoaded(17));
    file.SetCurrentHouse(4);
    EXPECT_EQ(file.FindResource(Tag("SIMI"), 1, nullptr), nullptr);
    file.SetCurrentHouse(3);
    ASSERT_NE(file.FindResource(Tag("SIMI"), 1, nullptr), nullptr);
    // This removes the 'Arry' chunk but leaves 'SIMI', which is stored with part 0 and not in the
    // house's own block. ClearHouse further down removes that as well.
    file.ClearHouseContents(3);
    EXPECT_EQ(file.CountResources(Tag("Arry")), 0);
    EXPECT_EQ(file.CountResources(Tag("SIMI")), 1) << "the contents are 'Arry', 'objt', 'ObjM' and 'DUMP' only";
    file.ClearHouse(3);
    EXPECT_EQ(file.CountResources(Tag("SIMI")), 0);
}

// Releasing a chunk hands the block to the caller and keeps a copy, so freeing what was released (as the
// two-dimensional arrays do after loading) leaves the chunk listed and readable.
TEST_F(NghResFileTest, ReleasedChunksSurviveTheCallerFreeingThem)
{
    NghResFile file;
    Add(file, {{Tag("Arry"), 8, Pattern(40, 5)}});
    ResourceBlob* blob = file.FindResource(Tag("Arry"), 8, nullptr);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(file.ReleaseAndFree(blob), kResFileOk);
    EXPECT_EQ(ChunksOf(file, Tag("Arry")), (std::vector<Chunk>{{Tag("Arry"), 8, Pattern(40, 5)}}));

    // A blob that the file never handed out is refused with a code of its own, so the caller still
    // owns it.
    ResourceBlob stranger{0, nullptr, 0};
    EXPECT_EQ(file.ReleaseResource(&stranger), kResFileUnknownBlob);

    InstallArrayAllocator();
    NewArray2D saved(1, 3, 4, RefString("ngh rooms"));
    *saved.Element(1, 2) = 0x5A;
    ASSERT_EQ(saved.SaveAsResource(file, Tag("Arry"), 11, 0), kResFileOk);
    // Made as 1 x 1 so that element (1, 2) exists only if the load took the stored shape of 3 x 4.
    NewArray2D loaded(1, 1, 1, RefString("ngh rooms loaded"));
    EXPECT_EQ(loaded.LoadFromResource(file, Tag("Arry"), 11), kResFileOk);
    ASSERT_NE(loaded.Element(1, 2), nullptr);
    EXPECT_EQ(*loaded.Element(1, 2), 0x5A);
    // A second load works because releasing left a copy in the file. The simple memory file used
    // by the array tests drops an entry once it is released.
    EXPECT_EQ(loaded.LoadFromResource(file, Tag("Arry"), 11), kResFileOk) << "the chunk is still there";
}

TEST_F(NghResFileTest, GetResourceIdNamesTheNodeLastFetchedByPosition)
{
    NghResFile file;
    Add(file, {{Tag("FAMI"), 7, Pattern(4, 1)}, {Tag("FAMI"), 3, Pattern(4, 2)}});
    s16 id = -1;
    EXPECT_EQ(file.GetResourceId(nullptr, id), kResFileNoSuchResource) << "nothing fetched yet";
    // Positions count from 1 in list order, not by id: position 2 is the chunk added second, id 3,
    // and position 3 is past the end.
    ResourceBlob* second = file.GetResourceAt(Tag("FAMI"), 2, nullptr);
    ASSERT_NE(second, nullptr);
    file.GetResourceId(nullptr, id);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(file.GetResourceAt(Tag("FAMI"), 3, nullptr), nullptr);
    // Deleting the chunk that was fetched last also clears the remembered node. Otherwise
    // GetResourceId would go on to read a node that has been freed.
    Add(file, {{Tag("FAMI"), 3, {}}});
    EXPECT_EQ(file.GetResourceId(nullptr, id), kResFileNoSuchResource) << "a deleted node is forgotten";
}

TEST_F(NghResFileTest, Part0HoldsThirtyThreeEntriesAssignedByPosition)
{
    std::vector<Chunk> chunks = Part0Chunks(9);
    // The entries are one for the neighbourhood and then a 'SIMI' and 'HOUS' pair for each house,
    // 1 + 16 * 2 = 33. House h starts at index 1 + 2 * (h - 1), which is 5 for house 3.
    chunks[5] = {Tag("SIMI"), 4, Pattern(12, 77)};   // house 3's first entry
    NghResFile file;
    Bytes entry = Entry(Block(0, chunks, Order::Little), 8192);
    ASSERT_EQ(file.LoadPart0(entry.data()), 1);
    EXPECT_EQ(Part0Of(file), chunks);
    file.SetCurrentHouse(3);
    EXPECT_EQ(ChunksOf(file, Tag("SIMI")), (std::vector<Chunk>{{Tag("SIMI"), 4, Pattern(12, 77)}}));

    // The block stores no house number, so with one entry missing or added, later entries could
    // fall to the wrong house. A count other than 33 therefore refuses the whole block and leaves
    // every list empty.
    for (size_t count : {size_t(32), size_t(34), size_t(0)}) {
        std::vector<Chunk> other = Part0Chunks();
        other.resize(count, Chunk{Tag("HOUS"), 9, Pattern(3, 3)});
        NghResFile refused;
        Bytes bad = Entry(Block(0, other, Order::Little), 8192);
        EXPECT_EQ(refused.LoadPart0(bad.data()), 0) << count << " entries";
        EXPECT_FALSE(refused.IsPartLoaded(0));
        EXPECT_TRUE(Part0Of(refused).empty());
    }
}

TEST_F(NghResFileTest, SavedBlocksReadBackWithTheSameChunksOrderAndIds)
{
    NghResFile file;
    AddPart0(file, Part0Chunks(4));
    Add(file, Part1Chunks(6));
    file.SetCurrentHouse(5);
    Add(file, HouseChunks(5, 2));
    // Another house is made current before house 5 is saved. SaveHouseContents works on the house
    // it is given and has to put the current one back.
    file.SetCurrentHouse(1);
    ASSERT_EQ(file.SavePart0(), 1);
    ASSERT_EQ(file.SavePart1(), 1);
    ASSERT_EQ(file.SaveHouseContents(5), 1);
    EXPECT_EQ(file.GetCurrentHouse(), 1u);

    // The cached blocks: native (big-endian) headers, version 8, the house in 1024-byte steps.
    const Bytes part0 = CacheEntry(file, 24576);
    ASSERT_GE(part0.size(), 28u);
    // The header is seven 32-bit words: kind of block at 0, header size at 4, unpacked size at 8,
    // packed size at 12, checksum at 16, version at 20, and at 24 the number of entries. A
    // thumbnail keeps its type id in that last word instead.
    EXPECT_EQ(Get32(part0, 0, Order::Big), 0u);
    EXPECT_EQ(Get32(part0, 4, Order::Big), 28u);
    EXPECT_EQ(Get32(part0, 20, Order::Big), 8u);
    EXPECT_EQ(Get32(part0, 24, Order::Big), 33u);
    EXPECT_EQ(part0.size(), 28u + Get32(part0, 12, Order::Big));
    EXPECT_EQ(CacheEntry(file, 147456 + 4 * 65536).size() % 1024, 0u);

    NghResFile reader;
    reader.GetSaveCache();
    // Part 0 lies at 24576 and part 1 at 32768. House h lies at 147456 + (h - 1) * 65536, so house
    // 5 is at 409600.
    for (u32 offset : {24576u, 32768u, 147456u + 4 * 65536u}) {
        const Bytes block = CacheEntry(file, offset);
        ASSERT_EQ(reader.GetSaveCache().StoreEntry(block.data(), offset, u32(block.size())), kCacheOk);
    }
    reader.SetName(kNghCardFileName);
    ASSERT_EQ(reader.LoadPart0(), 1);
    ASSERT_EQ(reader.LoadPart1(), 1);
    ASSERT_EQ(reader.LoadHouseContents(5), 1);
    EXPECT_EQ(Part0Of(reader), Part0Chunks(4));
    EXPECT_EQ(ChunksOf(reader, kPart1Types), Part1Chunks(6));
    EXPECT_EQ(HouseOf(reader, 5), HouseChunks(5, 2));
    // The three answers differ: 1 for loaded, 0 for a house that is not there, and -4 for a block
    // that is there but refused.
    EXPECT_EQ(reader.LoadHouseContents(6), 0) << "a house the cache does not hold";
}

TEST_F(NghResFileTest, BothByteOrdersOfABlockLoadAlike)
{
    for (Order order : {Order::Little, Order::Big}) {
        NghResFile file;
        file.SetName(kNghCardFileName);
        Bytes block = Block(3, HouseChunks(2), order);
        // Little-endian blocks come in through a buffer, as from the disc, and big-endian ones
        // through the cache. The source decides the byte order the block is read in, so each order
        // is tested along its own way in.
        if (order == Order::Little) {
            Bytes entry = Entry(block, 65536);
            ASSERT_EQ(file.LoadHouseContents(2, entry.data()), 1);
        } else {
            ASSERT_EQ(file.GetSaveCache().StoreEntry(block.data(), 147456 + 65536, u32(block.size())), kCacheOk);
            ASSERT_EQ(file.LoadHouseContents(2), 1);
        }
        EXPECT_EQ(HouseOf(file, 2), HouseChunks(2)) << (order == Order::Little ? "disc" : "cache");
        // Nothing was put in the cache in the little-endian round, so the 1 can only mean that the
        // house was found loaded and no read was tried.
        EXPECT_EQ(file.LoadHouseContents(2), 1) << "a loaded house is not read again";
    }
}

TEST_F(NghResFileTest, VersionSevenIsAcceptedAndVersionEightWritten)
{
    for (u32 version : {6u, 7u, 8u, 9u}) {
        NghResFile file;
        Bytes entry = Entry(Block(3, HouseChunks(1), Order::Little, version), 65536);
        const s32 expected = version == 7 || version == 8 ? 1 : -4;
        EXPECT_EQ(file.LoadHouseContents(1, entry.data()), expected) << "version " << version;
        if (expected != 1)
            continue;
        // Filled with a nonzero byte so that the zeros expected after the block must have been
        // written by the save.
        Bytes saved(65536, 0xEE);
        ASSERT_EQ(file.SaveHouseContents(1, saved.data()), 1);
        EXPECT_EQ(Get32(saved, 20, Order::Big), 8u);
        EXPECT_EQ(Get32(saved, 0, Order::Big), 3u);
        EXPECT_EQ(saved.back(), 0) << "the whole entry is handed over, zero beyond the block";
    }
}

// Every size, count and offset of a stored block is checked before use; a refused block adds nothing.
TEST_F(NghResFileTest, CorruptBlocksAreRefused)
{
    const Order le = Order::Little;
    struct Case {
        const char* what;
        Bytes       block;
    };
    // Byte 40 lies in the payload, behind the 28-byte header, so the header still looks right and
    // only the checksum can tell.
    Bytes badChecksum = Block(3, HouseChunks(1), le);
    badChecksum[40] ^= 1;
    Bytes headerSize = Block(3, HouseChunks(1), le);
    Put32(headerSize, 4, 24, le);
    Put32(headerSize, 16, 0, le);
    // The checksum is worked out with its own field set to zero, so the field has to be cleared
    // first. With a matching checksum over 24 bytes and the payload, the wrong header size is the
    // only thing left to refuse.
    Put32(headerSize, 16, ECrc32::OfBuffer(headerSize.data(), 24 + Get32(headerSize, 12, le)), le);
    const Bytes area = Area(HouseChunks(1), le);
    Bytes wideDirectory = area;
    Bytes pastTheArea = area;
    // The area starts with the types of the 5 chunks, 5 * 4 bytes, and then their offsets, so this
    // is the second chunk's offset. Offsets count from the start of the block, which is why the 28
    // header bytes are added; this one leaves only 10 bytes before the end.
    Put32(pastTheArea, 5 * 4 + 4, u32(28 + area.size() - 10), le);   // the second chunk runs off the end
    Bytes intoTheHeader = area;
    // The first chunk's offset is set to 20. The smallest one that makes sense is 28, since
    // anything lower points back into the header.
    Put32(intoTheHeader, 5 * 4, 20, le);
    Bytes shortPayload = Compress(area);
    shortPayload.resize(shortPayload.size() / 2);
    // A directory entry takes 14 bytes, so area / 14 + 1 entries cannot fit: for 200 bytes that
    // would be 15 entries, or 210 bytes. The last case is over by a single byte, since 28 + 65536
    // - 27 = 65537.
    const Case cases[] = {
        {"checksum", badChecksum},
        {"header size", headerSize},
        {"directory wider than the area", BlockOverArea(3, wideDirectory, u32(area.size() / 14 + 1), le)},
        {"chunk past the area", BlockOverArea(3, pastTheArea, 5, le)},
        {"chunk in the header", BlockOverArea(3, intoTheHeader, 5, le)},
        {"unpacked size larger than the payload gives", FinishBlock(3, u32(area.size() + 1), Compress(area), 8, 5, le)},
        {"unpacked size smaller", FinishBlock(3, u32(area.size() - 1), Compress(area), 8, 5, le)},
        {"unpacked size beyond any entry", FinishBlock(3, 0x7FFFFFF0u, Compress(area), 8, 5, le)},
        {"truncated payload", FinishBlock(3, u32(area.size()), shortPayload, 8, 5, le)},
        {"packed size beyond the entry", FinishBlock(3, 100, Bytes(65536 - 27, 1), 8, 0, le)},
    };
    for (const Case& c : cases) {
        NghResFile file;
        Bytes entry(65536, 0);
        std::memcpy(entry.data(), c.block.data(), std::min<size_t>(c.block.size(), entry.size()));
        EXPECT_EQ(file.LoadHouseContents(1, entry.data()), -4) << c.what;
        EXPECT_FALSE(file.IsHouseLoaded(1)) << c.what;
        Add(file, {{Tag("NGBH"), 1, Pattern(4, 1)}});
        Bytes part = Entry(c.block, 40960);
        file.ClearNeighborhoodLists();
        // Part 1 answers 0 for a refused block where a house answers -4, so callers cannot test
        // both loads against the same failure value.
        EXPECT_EQ(file.LoadPart1(part.data()), 0) << c.what;
        EXPECT_FALSE(file.IsPartLoaded(1)) << c.what;
    }
}

// A house counts as loaded by its arrays: a block with other house chunks but none of them is refused and
// leaves nothing behind, so loading it again cannot double its chunks; a block with no chunks at all loads
// nothing, as before.
TEST_F(NghResFileTest, AHouseBlockWithoutArraysIsRefusedAndLeavesNothing)
{
    std::vector<Chunk> noArrays;
    for (const Chunk& c : HouseChunks(1))
        if (c.type != Tag("Arry"))
            noArrays.push_back(c);
    // Makes sure that chunks were really left over; with an empty list the block would be accepted
    // and this test would check something else.
    ASSERT_EQ(noArrays.size(), 3u);
    NghResFile file;
    // The second attempt would find the chunks of the first if the refusal had left any, since a
    // house without arrays never counts as loaded and is read again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Bytes entry = Entry(Block(3, noArrays, Order::Little), 65536);
        EXPECT_EQ(file.LoadHouseContents(1, entry.data()), -4) << "attempt " << attempt;
        EXPECT_FALSE(file.IsHouseLoaded(1));
        EXPECT_TRUE(HouseOf(file, 1).empty()) << "attempt " << attempt;
    }
    Bytes whole = Entry(Block(3, HouseChunks(1), Order::Little), 65536);
    ASSERT_EQ(file.LoadHouseContents(1, whole.data()), 1);
    EXPECT_EQ(HouseOf(file, 1), HouseChunks(1)) << "the refused block left nothing behind";
    Bytes empty = Entry(Block(3, {}, Order::Little), 65536);
    NghResFile other;
    // An empty block is a valid one, for a lot without a house: the load answers 1, yet the house
    // does not count as loaded.
    EXPECT_EQ(other.LoadHouseContents(2, empty.data()), 1);
    EXPECT_FALSE(other.IsHouseLoaded(2));
}

// A house is fetched from the cache in two steps; a header that is not sound ends it after the first.
TEST_F(NghResFileTest, ACachedHouseWithAnUnsoundHeaderIsRefusedBeforeTheSecondRead)
{
    struct Case {
        const char* what;
        u32         headerSize;
        u32         packedSize;
    };
    // A packed size of 0 marks the case whose header is left as it was. In the second case 28 +
    // 65536 - 27 is one byte more than a house's entry holds.
    const Case cases[] = {{"header size 29", 29, 100}, {"packed beyond the entry", 28, 65536 - 27}, {"sound", 28, 0}};
    for (const Case& c : cases) {
        NghResFile file;
        file.SetName(kNghCardFileName);
        Bytes block = Block(3, HouseChunks(1), Order::Big);
        if (c.packedSize) {
            Put32(block, 4, c.headerSize, Order::Big);
            Put32(block, 12, c.packedSize, Order::Big);
        }
        ASSERT_EQ(file.GetSaveCache().StoreEntry(block.data(), 147456, u32(block.size())), kCacheOk);
        EXPECT_EQ(file.LoadHouseContents(1), c.packedSize ? -4 : 1) << c.what;
    }
}

TEST_F(NghResFileTest, ThumbnailSlotsWithoutATypeIdSaveOnlyAHeader)
{
    NghResFile file;
    // Thumbnails load only when part 1 is there, so one of its chunks is needed for the LoadPart2
    // further down.
    Add(file, {{Tag("NGBH"), 1, Pattern(4, 1)}});
    const Picture picture = SamplePicture(3);
    Add(file, {{Tag("thmb"), 1, MemoryForm(picture)}, {Tag("thmb"), 2, MemoryForm(picture)},
               {Tag("thmb"), 4, Pattern(100, 4)}});
    // The four slots cover the combinations: slot 1 has a picture and an id, slot 2 a picture
    // without an id, slot 3 an id without a picture, and slot 4 an id with 100 bytes stored as
    // they are.
    file.SetThumbnailTypeId(1, 0x7001);   // palette form
    file.SetThumbnailTypeId(3, 0x7003);   // no picture
    file.SetThumbnailTypeId(4, 0x7004);   // stored form
    ASSERT_EQ(file.SavePart2(), 1);
    for (u32 slot : {2u, 3u, 5u, 36u}) {
        // Slots count from 1 and take 2048 bytes each. Slot 36, the last, starts at 73728 + 35 *
        // 2048 = 145408 and ends at 147456, where house 1 begins.
        const Bytes entry = CacheEntry(file, 73728 + (slot - 1) * 2048);
        ASSERT_EQ(entry.size(), 28u) << "slot " << slot;
        EXPECT_EQ(Get32(entry, 0, Order::Big), 2u);
        EXPECT_EQ(Get32(entry, 12, Order::Big), 0u) << "packed size";
        EXPECT_EQ(Get32(entry, 24, Order::Big), 0u) << "type id";
        EXPECT_EQ(Get32(entry, 20, Order::Big), 8u);
    }
    const Bytes first = CacheEntry(file, 73728);
    EXPECT_EQ(first.size(), 28u + 1837u);
    // The unpacked size in the header is that of the picture in memory, 2060, although only 1837
    // bytes follow in palette form. Stored as it is in memory, the picture would not fit its
    // 2048-byte entry.
    EXPECT_EQ(Get32(first, 8, Order::Big), 2060u);
    EXPECT_EQ(Bytes(first.begin() + 28, first.end()), PaletteForm(MemoryForm(picture)));

    // Drops the pictures and the type ids from memory, so that what is checked after the load can
    // only have come from the cache.
    file.ClearUserLists(true);
    EXPECT_EQ(file.GetThumbnailTypeId(1), 0u);
    file.SetName(kNghCardFileName);
    ASSERT_EQ(file.LoadPart2(), 1);
    EXPECT_EQ(ChunksOf(file, Tag("thmb")),
              (std::vector<Chunk>{{Tag("thmb"), 1, MemoryFormAfterPalette(picture)}, {Tag("thmb"), 4, Pattern(100, 4)}}));
    EXPECT_EQ(file.GetThumbnailTypeId(1), 0x7001u);
    EXPECT_EQ(file.GetThumbnailTypeId(2), 0u);
    EXPECT_EQ(file.GetThumbnailTypeId(3), 0u) << "a header-only entry loads no chunk and no type id";
    EXPECT_EQ(file.GetThumbnailTypeId(4), 0x7004u);
}

TEST_F(NghResFileTest, ThumbnailsThatDoNotFitTheirEntryFailThePart)
{
    struct Case {
        u32 size;
        s32 expected;
    };
    // An entry has 2048 - 28 = 2020 bytes after its header, and the data must stay below that:
    // 2019 passes, 2020 does not. From 2060 bytes on the save succeeds again, as those are packed
    // into the smaller palette form.
    const Case cases[] = {{1, 1}, {2019, 1}, {2020, -4}, {2047, -4}, {2048, -4}, {2059, -4}, {2060, 1}, {3000, 1}};
    for (const Case& c : cases) {
        NghResFile file;
        Add(file, {{Tag("thmb"), 2, Pattern(c.size, 9)}});
        file.SetThumbnailTypeId(2, 0x42);
        EXPECT_EQ(file.SavePart2(), c.expected) << c.size << " bytes";
    }
}

TEST_F(NghResFileTest, LoadingThumbnailsNeedsPart1)
{
    NghResFile file;
    // One entry for each slot: 36 * 2048 = 73728 bytes.
    Bytes row(73728, 0);
    EXPECT_EQ(file.LoadPart2(row.data()), 0);
}

TEST_F(NghResFileTest, ThumbnailSlotsOutsideTheirRangeChangeNothing)
{
    NghResFile file;
    file.SetThumbnailTypeId(0, 5);
    file.SetThumbnailTypeId(37, 5);
    EXPECT_EQ(file.FindThumbnailSlot(5), 0u);
    EXPECT_EQ(file.GetThumbnailTypeId(0), 0u);
    EXPECT_EQ(file.GetThumbnailTypeId(37), 0u);

    struct Pair {
        u32 a, b, slot;
    };
    const Pair pairs[] = {{1, 1, 3}, {1, 2, 1}, {4, 9, 4}, {20, 1, 6}, {28, 3, 40}, {19, 0, 1}, {5, 0, 0}};
    for (const Pair& p : pairs) {
        NghResFile f;
        f.SetThumbnailTypeIdByPair(p.a, p.b, 0x99);
        // The slot is worked out from the pair and may fall outside 1..36, as 40 does for {28, 3}
        // and 0 for {5, 0}. Nothing is stored then, and the search answers 0.
        const u32 expected = p.slot >= 1 && p.slot <= 36 ? p.slot : 0;
        EXPECT_EQ(f.FindThumbnailSlot(0x99), expected) << p.a << ", " << p.b;
    }

    // The higher slot is set first, so that the answer 2 shows a search in slot order and not in
    // the order the ids were given.
    file.SetThumbnailTypeId(7, 0x55);
    file.SetThumbnailTypeId(2, 0x55);
    file.SetThumbnailTypeId(9, 0x66);
    EXPECT_EQ(file.FindThumbnailSlot(0x55), 2u) << "the first slot holding the id";
    EXPECT_EQ(file.FindThumbnailSlot(0x66), 9u);
    EXPECT_EQ(file.FindThumbnailSlot(0x77), 0u);
}

TEST_F(NghResFileTest, DiscFileNamesMustNameANeighbourhoodFile)
{
    struct Case {
        const char* name;
        bool        accepted;
    };
    // The extension is compared without regard to case and needs at least one character before it,
    // which is why ".ngh" alone is refused. Null is allowed as an argument and simply refused.
    const Case cases[] = {{"DEFAULT.NGH", true}, {"default.ngh", true}, {"a.Ngh", true}, {".ngh", false},
                          {"DEFAULT.DAT", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(NghResFile::IsDiscFileName(c.name), c.accepted) << (c.name ? c.name : "null");
    NghResFile file;
    EXPECT_EQ(file.ReadFromFile("DEFAULT.DAT"), -1);
    EXPECT_EQ(CopyDefaultNghToCache(file, "NGH"), 0);
}

TEST_F(NghResFileTest, ReadFromFileLoadsThePartsAndLeavesTheHousesOnTheDisc)
{
    const Image image = DefaultImage(Order::Little);
    PutDisc("DEFAULT.NGH", image.Write());
    NghResFile file;
    EXPECT_EQ(file.ReadFromFile("MISSING.NGH"), -1);
    EXPECT_STREQ(file.GetName(), "");
    ASSERT_EQ(file.ReadFromFile("DEFAULT.NGH"), 0);
    EXPECT_TRUE(file.IsFromDisc());
    EXPECT_TRUE(file.NameIsDiscFile());
    EXPECT_EQ(Part0Of(file), Part0Chunks());
    EXPECT_EQ(ChunksOf(file, kPart1Types), Part1Chunks());
    EXPECT_EQ(ChunksOf(file, Tag("thmb")),
              (std::vector<Chunk>{{Tag("thmb"), 1, MemoryFormAfterPalette(SamplePicture(1))},
                                  {Tag("thmb"), 2, MemoryFormAfterPalette(SamplePicture(2))}}))
        << "disc pictures are rearranged into tiles with red and blue exchanged";
    EXPECT_EQ(file.GetThumbnailTypeId(2), 0x1002u);
    // Only the parts are unpacked by the read. A house is fetched when LoadHouseContents asks for
    // it, so the file has to remember which disc file it came from.
    for (u32 h = 1; h <= 16; ++h)
        EXPECT_FALSE(file.IsHouseLoaded(h));
    ASSERT_EQ(file.LoadHouseContents(16), 1);
    EXPECT_EQ(HouseOf(file, 16), HouseChunks(16));
}

TEST_F(NghResFileTest, AnOldDefaultFileIsReadWithItsOwnLayout)
{
    const Image image = DefaultImage(Order::Little, 7, 4);
    PutDisc("OLD.NGH", image.Write());
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile("OLD.NGH"), 0);
    EXPECT_EQ(file.CountResources(Tag("thmb")), 4);
    // The first and the last house are both checked: a wrong start of the houses would show in
    // house 1, and a wrong distance between them in house 16.
    ASSERT_EQ(file.LoadHouseContents(1), 1);
    ASSERT_EQ(file.LoadHouseContents(16), 1);
    EXPECT_EQ(HouseOf(file, 1), HouseChunks(1));
    EXPECT_EQ(HouseOf(file, 16), HouseChunks(16));
}

// A file that cannot be read whole or whose blocks fail their checks is refused, and the file says why (the
// developer entry's message names it).
TEST_F(NghResFileTest, AShortOrDamagedDiscFileIsRefusedSayingWhy)
{
    Image image = DefaultImage(Order::Little);
    const Bytes whole = image.Write();
    Bytes shortFile = whole, tiny = whole, badFirst = whole, badSecond = whole;
    // Part 0 ends at 32768 and part 1 at 73728, so a cut at 60000 falls inside part 1. The 1000
    // bytes of the other file end before part 0 even starts at 24576.
    shortFile.resize(60000);   // the first part whole, the second cut
    tiny.resize(1000);
    // 50 bytes into the block is past its 28-byte header, so the sizes and the version still read
    // correctly and the checksum is what fails.
    badFirst[24576 + 50] ^= 0xFF;
    badSecond[32768 + 50] ^= 0xFF;
    disc.Put("SHORT.NGH", shortFile);
    disc.Put("TINY.NGH", tiny);
    disc.Put("BAD0.NGH", badFirst);
    disc.Put("BAD.NGH", badSecond);
    disc.Put("GOOD.NGH", whole);
    ASSERT_TRUE(gResourceLoader->Start());
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"SHORT.NGH", "it is shorter than a neighbourhood file"},
        {"TINY.NGH", "it is shorter than a neighbourhood file"},
        {"BAD0.NGH", "its first part is refused (a block's checksum, version or size is wrong)"},
        {"BAD.NGH", "its second part is refused (a block's checksum, version or size is wrong)"},
        {"MISSING.NGH", "it cannot be opened"},
        {"DEFAULT.DAT", "its name is not a file name on the disc"},
    };
    for (const auto& c : cases) {
        NghResFile file;
        EXPECT_EQ(file.ReadFromFile(c.name), -1) << c.name;
        EXPECT_STREQ(file.GetName(), "") << c.name;
        // The reason stays available after the failed read, while the name stays empty. A read
        // that succeeds leaves no reason: GetReadProblem answers null.
        EXPECT_STREQ(file.GetReadProblem(), c.why) << c.name;
    }
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile("GOOD.NGH"), 0);
    EXPECT_EQ(file.GetReadProblem(), nullptr);
}

TEST_F(NghResFileTest, AFileRefusedPartWayLeavesTheFileAsItWasBeforeTheRead)
{
    // The first file read well; the second is refused at its part 1 or at its first thumbnail, after the
    // parts before had loaded.
    PutDisc("DEFAULT.NGH", DefaultImage(Order::Little).Write());
    const Bytes other = DefaultImage(Order::Little, 8, 1).Write();   // one thumbnail where the first has two
    struct Case {
        const char* name;
        // 32768 + 50 is in part 1, so part 0 has already been read by then. 73728 + 40 is in the
        // first thumbnail, after both parts. Each case thus needs a different amount undone.
        u32         damagedAt;
    } cases[] = {{"PART1.NGH", 32768 + 50}, {"THUMB.NGH", 73728 + 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = other;
        damaged[c.damagedAt] ^= 0xFF;
        PutDisc(c.name, damaged);

        // A fresh file object keeps none of the refused file's parts.
        NghResFile fresh;
        EXPECT_EQ(fresh.ReadFromFile(c.name), -1);
        for (u32 part = 0; part <= 2; ++part)
            EXPECT_FALSE(fresh.IsPartLoaded(part)) << "part " << part;
        EXPECT_STREQ(fresh.GetName(), "");

        // One that held the first file holds it still, name and all.
        NghResFile file;
        ASSERT_EQ(file.ReadFromFile("DEFAULT.NGH"), 0);
        // A copy is taken, since GetName gives a pointer and the text behind it could change
        // during the read that follows.
        const std::string name = file.GetName();
        const auto part0 = Part0Of(file);
        const auto part1 = ChunksOf(file, kPart1Types);
        const auto pictures = ChunksOf(file, Tag("thmb"));
        const u32 typeId = file.GetThumbnailTypeId(2);
        EXPECT_EQ(file.ReadFromFile(c.name), -1);
        EXPECT_EQ(file.GetName(), name);
        EXPECT_TRUE(file.IsFromDisc());
        EXPECT_EQ(Part0Of(file), part0);
        EXPECT_EQ(ChunksOf(file, kPart1Types), part1);
        EXPECT_EQ(ChunksOf(file, Tag("thmb")), pictures);
        // The refused file has no second thumbnail, so this id would be lost if its thumbnails had
        // replaced the first file's even in part.
        EXPECT_EQ(file.GetThumbnailTypeId(2), typeId);
        ASSERT_EQ(file.LoadHouseContents(3), 1) << "the houses are still read from the first file";
        EXPECT_EQ(HouseOf(file, 3), HouseChunks(3));
    }
}

// The whole file written in the disc's order is the file it was read from, byte for byte, and reads back
// chunk for chunk; the houses it brought in for the write are dropped again.
TEST_F(NghResFileTest, TheWholeFileIsWrittenAsTheDiscHoldsItAndReadsBack)
{
    const Bytes original = DefaultImage(Order::Little).Write();
    PutDisc("DEFAULT.NGH", original);
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile("DEFAULT.NGH"), 0);
    // Loaded ahead of the write so that there is one house to keep. The write brings in the others
    // and has to remember which of them were there before.
    ASSERT_EQ(file.LoadHouseContents(7), 1);
    // Filled with 0xAA so that the comparison with the original also covers the gaps: bytes
    // between the blocks that the write does not set would differ.
    Bytes written(NghResFile::GetSaveSize(), 0xAA);
    ASSERT_EQ(written.size(), original.size());
    ASSERT_EQ(file.WriteDiscImage(written.data()), kNghOk);
    EXPECT_TRUE(written == original) << "the same bytes as the disc's file";
    for (u32 h = 1; h <= 16; ++h)
        EXPECT_EQ(file.IsHouseLoaded(h), h == 7) << "only the house loaded before stays loaded";

    // A changed record reads back from the written file, with everything else.
    Add(file, {{Tag("User"), 9, Pattern(77, 5)}});
    file.SetCurrentHouse(2);
    // The house has to be loaded before the chunk is added. The new chunk is then part of a loaded
    // house, which the write takes from memory and not from the disc.
    ASSERT_EQ(file.LoadHouseContents(2), 1);
    Add(file, {{Tag("objt"), 4, Pattern(12, 9)}});
    ASSERT_EQ(file.WriteDiscImage(written.data()), kNghOk);
    PutDisc("WRITTEN.NGH", written);
    DVDInit();   // the drive indexes the disc again, finding the file put on it after the first read
    NghResFile reader;
    ASSERT_EQ(reader.ReadFromFile("WRITTEN.NGH"), 0) << reader.GetReadProblem();
    EXPECT_EQ(Part0Of(reader), Part0Of(file));
    EXPECT_EQ(ChunksOf(reader, kPart1Types), ChunksOf(file, kPart1Types));
    // Comparing the two files would also succeed if both lacked the new chunk; the count of 2
    // shows that it was really written.
    EXPECT_EQ(reader.CountResources(Tag("User")), 2);
    EXPECT_EQ(ChunksOf(reader, Tag("thmb")), ChunksOf(file, Tag("thmb")));
    for (u32 slot = 1; slot <= NghResFile::kThumbnailSlots; ++slot)
        EXPECT_EQ(reader.GetThumbnailTypeId(slot), file.GetThumbnailTypeId(slot)) << slot;
    for (u32 h = 1; h <= 16; ++h) {
        ASSERT_EQ(reader.LoadHouseContents(h), 1) << h;
        // The write dropped the houses it had brought in, so they are read again for the
        // comparison. House 2 was loaded before, so it stays in memory with its added chunk.
        ASSERT_EQ(file.LoadHouseContents(h), 1) << h;
        EXPECT_EQ(HouseOf(reader, h), HouseOf(file, h)) << h;
    }
    reader.SetCurrentHouse(2);
    EXPECT_EQ(ChunksOf(reader, Tag("objt")).back(), (Chunk{Tag("objt"), 4, Pattern(12, 9)}));
}

// Part 0's entries count by position: lists without a chunk keep their places, in the disc file and in the
// cache, so that such a neighbourhood reads back. A house that cannot be read fails the write.
TEST_F(NghResFileTest, EmptyPartZeroListsKeepTheirPlacesAndAnUnreadableHouseFailsTheWrite)
{
    Image image = DefaultImage(Order::Little);
    // The full 33 entries, all empty but the 'HOUS' of house 3. If empty lists were left out of
    // the block, the count would be wrong and that one chunk would lose its place.
    std::vector<Chunk> part0{{Tag("TATT"), 1, {}}};
    for (u16 h = 1; h <= 16; ++h) {
        part0.push_back({Tag("SIMI"), 1, {}});
        part0.push_back({Tag("HOUS"), 1, h == 3 ? Pattern(20, 3) : Bytes{}});
    }
    image.part0 = Block(0, part0, Order::Little);
    image.houses[4] = Block(3, {}, Order::Little);   // a lot without a house
    const Bytes original = image.Write();
    PutDisc("SPARSE.NGH", original);
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile("SPARSE.NGH"), 0);
    Bytes written(NghResFile::GetSaveSize(), 0);
    ASSERT_EQ(file.WriteDiscImage(written.data()), kNghOk);
    EXPECT_TRUE(written == original);

    // The cache keeps the places too.
    ASSERT_EQ(file.SaveAll(kNghCardFileName, 0), kNghOk);
    NghResFile reader;
    ASSERT_EQ(reader.GetSaveCache().StoreEntry(CacheEntry(file, 24576).data(), 24576,
                                               u32(CacheEntry(file, 24576).size())), kCacheOk);
    ASSERT_EQ(reader.GetSaveCache().StoreEntry(CacheEntry(file, 32768).data(), 32768,
                                               u32(CacheEntry(file, 32768).size())), kCacheOk);
    ASSERT_EQ(reader.LoadPart0(), kNghOk);
    EXPECT_EQ(Part0Of(reader), Part0Of(file));

    Bytes damaged = original;
    damaged[NghHouseOffset(6) + 40] ^= 0xFF;
    PutDisc("DAMAGED.NGH", damaged);
    DVDInit();
    NghResFile other;
    // Reading succeeds because the houses are not looked at yet. The damage in house 6 comes to
    // light only when the write has to fetch every house.
    ASSERT_EQ(other.ReadFromFile("DAMAGED.NGH"), 0) << other.GetReadProblem();
    EXPECT_EQ(other.WriteDiscImage(written.data()), kNghFailed);
}

TEST_F(NghResFileTest, SaveAllBringsTheDiscHousesIntoTheCache)
{
    PutDisc("DEFAULT.NGH", DefaultImage(Order::Little).Write());
    // Static, so that the two hooks can reach it without capturing anything.
    static std::vector<std::string> geometry;
    geometry.clear();   // a repeated run starts from none
    SetNghLotGeometryHooks({[] { geometry.push_back("release"); }, [] { geometry.push_back("rebuild"); }});
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile("DEFAULT.NGH"), 0);
    file.SetCurrentHouse(4);
    ASSERT_EQ(file.SaveAll(kNghCardFileName, 1), 1);
    EXPECT_FALSE(file.IsFromDisc());
    EXPECT_STREQ(file.GetName(), kNghCardFileName);
    EXPECT_EQ(file.GetCardSlot(), 1);
    for (u32 h = 1; h <= 16; ++h)
        EXPECT_EQ(file.IsHouseLoaded(h), h == 4) << "only the current house stays unpacked";

    NghResFile reader;
    // Walks over every place in the cache: part 0 takes 8192 bytes, part 1 40960, then come 36
    // thumbnails of 2048 and 16 houses of 65536. The steps land exactly on 32768, 73728 and
    // 147456, where the size changes. Places without an entry are passed over.
    for (u32 offset = 24576; offset < 147456 + 16 * 65536;) {
        const Bytes entry = CacheEntry(file, offset);
        if (!entry.empty()) {
            ASSERT_EQ(reader.GetSaveCache().StoreEntry(entry.data(), offset, u32(entry.size())), kCacheOk);
        }
        offset += offset < 32768 ? 8192 : offset < 73728 ? 40960 : offset < 147456 ? 2048 : 65536;
    }
    ASSERT_EQ(reader.OpenNamed(kNghCardFileName, 1), 1);
    EXPECT_EQ(Part0Of(reader), Part0Chunks());
    EXPECT_EQ(ChunksOf(reader, kPart1Types), Part1Chunks());
    EXPECT_EQ(reader.CountResources(Tag("thmb")), 2);
    for (u32 h = 1; h <= 16; ++h) {
        ASSERT_EQ(reader.LoadHouseContents(h), 1) << h;
        EXPECT_EQ(HouseOf(reader, h), HouseChunks(h));
    }
    // The hooks come in pairs: each release is followed by its rebuild before the next release, so
    // the geometry is never left released.
    EXPECT_EQ(geometry, (std::vector<std::string>{"release", "rebuild", "release", "rebuild", "release", "rebuild"}));
    // The hooks are not tied to the file object and would otherwise stay set for the tests that
    // follow.
    SetNghLotGeometryHooks({nullptr, nullptr});
}

TEST_F(NghResFileTest, AFailedSaveAllKeepsTheOldName)
{
    NghResFile file;
    file.SetName("Old Name");
    file.SetCardSlot(1);
    // Both the name and the slot asked for here differ from those set above, so the checks below
    // would notice if either were taken over before the save had succeeded.
    EXPECT_EQ(file.SaveAll(kNghCardFileName, 0), -4) << "an empty part 1 packs to nothing";
    EXPECT_STREQ(file.GetName(), "Old Name");
    EXPECT_EQ(file.GetCardSlot(), 1);
}

TEST_F(NghResFileTest, Part1ChecksumsAreTrackedOnSaveAndLoad)
{
    NghResFile file;
    Add(file, Part1Chunks(1));
    ASSERT_EQ(file.SavePart1(), 1);
    // The word at 16 is the block's checksum. A save records it both as the current and as the
    // saved value.
    const u32 first = Get32(CacheEntry(file, 32768), 16, Order::Big);
    EXPECT_EQ(gNghCurrentPart1Checksum, first);
    EXPECT_EQ(gNghSavedPart1Checksum, first);
    Add(file, {{Tag("NGBH"), 1, Pattern(5, 5)}});
    ASSERT_EQ(file.SavePart1(), 1);
    const u32 second = Get32(CacheEntry(file, 32768), 16, Order::Big);
    EXPECT_NE(second, first);
    EXPECT_EQ(gNghCurrentPart1Checksum, second);

    NghResFile::ResetPart1Checksums();
    file.ClearPart(1);
    file.SetName(kNghCardFileName);
    // With tracking off, the load still succeeds but leaves the value at the 0 that the reset gave
    // it. The part is cleared before each of the two loads so that both have to read it from the
    // cache.
    file.SetTrackPart1Checksum(false);
    ASSERT_EQ(file.LoadPart1(), 1);
    EXPECT_EQ(gNghCurrentPart1Checksum, 0u);
    file.ClearPart(1);
    file.SetTrackPart1Checksum(true);
    ASSERT_EQ(file.LoadPart1(), 1);
    EXPECT_EQ(gNghCurrentPart1Checksum, second);
}

TEST_F(NghResFileTest, ClearAllEmptiesTheListsAndTheCache)
{
    NghResFile file;
    AddPart0(file, Part0Chunks());
    Add(file, Part1Chunks());
    file.SetCurrentHouse(2);
    Add(file, HouseChunks(2));
    file.SetThumbnailTypeId(3, 9);
    // Puts an entry in the cache, so that the empty one found at the end shows that ClearAll
    // removed it and not that it was never there.
    ASSERT_EQ(file.SavePart1(), 1);
    file.ClearAll();
    EXPECT_TRUE(Part0Of(file).empty());
    EXPECT_TRUE(ChunksOf(file, kPart1Types).empty());
    EXPECT_FALSE(file.IsHouseLoaded(2));
    EXPECT_EQ(file.GetThumbnailTypeId(3), 0u);
    EXPECT_EQ(CacheEntry(file, 32768).size(), 0u);
}

} // namespace nghresfile_test
