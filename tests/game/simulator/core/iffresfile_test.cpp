// IFF resource files: opening by map or scan, lookups, writing with free-space reuse, closing with a fresh
// map and compaction, and files whose bytes cannot be trusted. Files live on the in-memory IFF device, so
// what a file writes back is read again byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/iff_device.h"
#include "../../support/recon_bytes.h"
#include "../../support/scratch_disc.h"
#include "base/e_endian.h"
#include "foundation/fixedstring.h"
#include "simulator/core/iffresfile.h"

namespace iffresfile_test {

using ifftest::Bytes;
using ifftest::Chunks;
using ifftest::ChunkView;
using ifftest::IffBytes;
using ifftest::IffDevice;

constexpr u32 kData = MakeResType("DATA");
constexpr u32 kObjd = MakeResType("OBJD");

// The capacity can be lowered to test names that must fit a small buffer. It must not exceed
// kPathCapacity, the size of the storage.
struct Text {
    explicit Text(const char* text, s32 capacity = kPathCapacity) : value(buffer, capacity) { value.Assign(text); }
    char        buffer[kPathCapacity];
    FixedString value;
};

// Makes n bytes counting up from first and wrapping after 255, so Fill(4, 20) is 20, 21, 22, 23.
// Different start values keep the contents of resources apart.
Bytes Fill(size_t n, u8 first)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = u8(first + i);
    return b;
}

// A null blob gives no bytes, so a failed lookup shows up as a failed comparison and not as a
// crash.
Bytes BlobBytes(const ResourceBlob* blob)
{
    return blob ? Bytes(blob->data, blob->data + blob->size) : Bytes();
}

// The file takes the blob over once AddResource returns kResFileOk. The tests free one themselves
// only after ReleaseResource has handed it back.
ResourceBlob* MakeBlob(const Bytes& data)
{
    ResourceBlob* blob = NewResourceBlob(u32(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        blob->data[i] = data[i];
    return blob;
}

// The map's Recon blob: 12-byte header, free bytes, groups of {type, entries {offset, id, flags, name}}.
struct MapEntry {
    u32         offset;
    s16         id;
    u16         flags;
    const char* name;
};
struct MapGroup {
    u32                   type;
    std::vector<MapEntry> entries;
};
// The counts are taken from the vectors, so a blob built here always agrees with itself. Tests
// that need wrong counts write the words by hand.
Bytes MapBlob(u32 freeBytes, const std::vector<MapGroup>& groups)
{
    recontest::LE le;
    le.u32v(0).u32v(0).u32v(kIffMapType).u32v(freeBytes).u32v(u32(groups.size()));
    for (const MapGroup& g : groups) {
        le.u32v(g.type).u32v(u32(g.entries.size()));
        for (const MapEntry& e : g.entries)
            le.u32v(e.offset).u16v(u16(e.id)).u16v(e.flags).text(e.name);
    }
    return le.bytes;
}

// The conversion callback is a plain function with no context argument, so its calls are counted
// in a global. A test that reads the count sets it to 0 first.
int gSwapCalls = 0;
// Swaps the ends towards the middle. Running it twice gives back the original bytes, so a double
// conversion would be seen in the data as well as in the count.
void ReverseBytes(u8* data, u32 size)
{
    ++gSwapCalls;
    for (u32 i = 0; i < size / 2; ++i)
        std::swap(data[i], data[size - 1 - i]);
}

class IffResFileTest : public gametest::ScratchDisc {
protected:
    void SetUp() override
    {
        ScratchDisc::SetUp();
        // The device's file table is static, so what an earlier test stored is dropped here.
        IffDevice::Files().clear();
    }
    // The drive lists the disc when it is first used: disc files are put before this.
    void Start()
    {
        InsertDisc();
        IffDevice::Attach();
    }
    static void Put(const std::string& path, const Bytes& bytes) { IffDevice::Files()[path] = bytes; }
    // Returns a reference to the device's own entry, not a copy. A later Put to the same path
    // changes what the reference shows.
    static const Bytes& Stored(const std::string& path) { return IffDevice::Files()[path]; }
    // The path text is gone when this returns, yet GetPath and Resume use the path later, so the
    // file has to keep a copy of its own.
    s32 OpenFile(IffResFile& file, const char* path)
    {
        Text p(path);
        return file.Open(p.value);
    }
};

TEST_F(IffResFileTest, HeadersOtherThanTheTemplateWithVersion20Or25AreRefused)
{
    Start();
    struct Case {
        const char* what;
        Bytes       bytes;
        s32         expected;
    };
    Bytes badText = IffBytes().Header().Get();
    badText[0] = 'J';
    Bytes badZero = IffBytes().Header().Get();
    // The header text takes bytes 0 to 33, and byte 34 is the zero after it.
    badZero[34] = ' ';
    Bytes shortHeader = IffBytes().Header().Get();
    // 40 bytes hold the whole text but not the full 64-byte header, so the error is a short read
    // and not a wrong format.
    shortHeader.resize(40);
    // In a 2.0 header the last word is not used as a map offset. If it were, 0xDEADBEEF would
    // point far past the end and Open would fail, as the test of bad map offsets shows for version
    // 2.5.
    const Case cases[] = {
        {"version 3.5", IffBytes().Header('3', '5').Get(), kResFileNotIff},
        {"version 2.4", IffBytes().Header('2', '4').Get(), kResFileNotIff},
        {"first byte", badText, kResFileNotIff},
        {"zero byte at 34", badZero, kResFileNotIff},
        {"short header", shortHeader, kResFileShortRead},
        {"2.0 with any map word", IffBytes().Header('2', '0', 0xDEADBEEF).Chunk("OBJD", 1, 0, "a", Fill(4, 1)).Get(),
         kResFileOk},
    };
    for (const Case& c : cases) {
        Put("h.iff", c.bytes);
        IffResFile file;
        EXPECT_EQ(OpenFile(file, "h.iff"), c.expected) << c.what;
        EXPECT_EQ(file.GetLastError(), c.expected) << c.what;
        EXPECT_EQ(file.IsOpen(), c.expected == kResFileOk) << c.what;
        if (c.expected == kResFileOk) {
            EXPECT_EQ(file.CountResources(kObjd), 1) << c.what;
        }
    }
}

TEST_F(IffResFileTest, PathsLeavingTheDiscOrMissingFilesDoNotOpen)
{
    Start();
    // The file exists, so "obj/../obj/a.iff" is refused for the form of its path and not because
    // nothing is there.
    Put("obj/a.iff", IffBytes().Header().Get());
    for (const char* path : {"/obj/a.iff", "../obj/a.iff", "obj/../obj/a.iff", "c:obj/a.iff", "obj/missing.iff"}) {
        IffResFile file;
        EXPECT_EQ(OpenFile(file, path), kResFileBadPosition) << path;
        EXPECT_FALSE(file.IsOpen()) << path;
    }
    IffResFile file;
    EXPECT_EQ(OpenFile(file, "obj/a.iff"), kResFileOk);
    // A single file must be closed before it is opened again, even with the same path.
    EXPECT_EQ(OpenFile(file, "obj/a.iff"), kResFileAlreadyOpen);
}

TEST_F(IffResFileTest, ScanHidesTreeTypesAndTheMapAndStopsAtAnImpossibleChunk)
{
    Start();
    Put("s.iff", IffBytes()
                     .Header()
                     .Chunk("BHAV", 4096, 0, "tree", Fill(8, 0))
                     .Chunk("OBJD", 128, 0, "chair", Fill(8, 10))
                     .Chunk("TREE", 1, 0, "", Fill(4, 0))
                     .Chunk("POSI", 1, 0, "", Fill(4, 0))
                     .Chunk("TPRP", 1, 0, "", Fill(4, 0))
                     .Chunk("rsmp", 0, 0x10, "", Fill(4, 0))
                     .Chunk("XXXX", 0, kIffFlagFree, "", Fill(20, 0))
                     .Chunk("DATA", 7, 0, "seven", Fill(4, 1))
                     .ChunkSized("STR#", 75, 1, 0, "", Fill(20, 0))
                     .Chunk("GLOB", 1, 0, "after", Fill(4, 0))
                     .Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "s.iff"), kResFileOk);
    // Of the ten chunks only OBJD and DATA are listed. The four tree types, the map and the free
    // chunk are passed over, and STR# claims 75 bytes, one less than a chunk header, so the scan
    // ends there and GLOB behind it is not reached.
    EXPECT_EQ(file.CountTypes(), 2);
    EXPECT_EQ(file.GetTypeAt(1), kObjd);
    EXPECT_EQ(file.GetTypeAt(2), kData);
    // Type positions start at 1, so both 0 and 3 are out of range for two types.
    EXPECT_EQ(file.GetTypeAt(3), 0u);
    EXPECT_EQ(file.GetLastError(), kResFileBadTypePosition);
    EXPECT_EQ(file.GetTypeAt(0), 0u);
    EXPECT_EQ(file.GetLastError(), kResFileBadTypePosition);
    EXPECT_EQ(file.CountResources(MakeResType("BHAV")), 0);
    EXPECT_EQ(file.CountResources(MakeResType("GLOB")), 0);
    // One free chunk: a 76-byte header and 20 bytes of data.
    EXPECT_EQ(file.GetFreeBytes(), 96u);
    EXPECT_EQ(BlobBytes(file.FindResource(kData, 7, nullptr)), Fill(4, 1));
}

TEST_F(IffResFileTest, LookupsByIdVariantNameAndPosition)
{
    Start();
    // The variant is the high byte of the flags: 0x0200 is variant 2 and 0x0300 is variant 3. The
    // first two chunks share id 5 and differ only in that byte.
    Put("v.iff", IffBytes()
                     .Header()
                     .Chunk("DATA", 5, 0x0000, "Plain", Fill(4, 0))
                     .Chunk("DATA", 5, 0x0200, "Second", Fill(4, 20))
                     .Chunk("DATA", 6, 0x0300, "Third", Fill(4, 30))
                     .Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "v.iff"), kResFileOk);
    EXPECT_EQ(BlobBytes(file.FindResourceEx(kData, 5, 2, nullptr)), Fill(4, 20));
    // Id 5 has no variant 9, so the lookup falls back to variant 0.
    EXPECT_EQ(BlobBytes(file.FindResourceEx(kData, 5, 9, nullptr)), Fill(4, 0));
    EXPECT_EQ(BlobBytes(file.FindResource(kData, 5, nullptr)), Fill(4, 0));
    // Id 6 exists only as variant 3: no variant-0 fallback.
    EXPECT_EQ(file.FindResource(kData, 6, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), kResFileNoSuchResource);

    // Names are compared without regard to case.
    ResourceBlob* plain = file.FindResourceByName(kData, Text("pLAIN").value, nullptr);
    EXPECT_EQ(BlobBytes(plain), Fill(4, 0));
    EXPECT_EQ(file.GetLastError(), kResFileOk);
    // "Second" is in the file, but on a variant 2 entry, and the lookup by name does not return
    // it.
    EXPECT_EQ(file.FindResourceByName(kData, Text("second").value, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), kResFileUnknownBlob);
    EXPECT_EQ(file.FindResourceByName(kData, Text("").value, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), kResFileUnknownBlob);

    // Positions start at 1 and count the variants separately, so id 5 takes positions 1 and 2 and
    // the third entry is id 6.
    ResourceBlob* third = file.GetResourceAt(kData, 3, nullptr);
    EXPECT_EQ(BlobBytes(third), Fill(4, 30));
    EXPECT_EQ(file.GetResourceAt(kData, 4, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), kResFileNoSuchResource);

    Text name("");
    EXPECT_EQ(file.GetResourceName(third, name.value), kResFileOk);
    EXPECT_STREQ(name.value.CStr(), "Third");
    s16 id = 0;
    EXPECT_EQ(file.GetResourceId(third, id), kResFileOk);
    EXPECT_EQ(id, 6);
    EXPECT_EQ(file.GetResourceType(third), kData);
    EXPECT_EQ(file.GetResourceFlagsHigh(third), 3u);
    // Starts at 7 to show that the output is set to 0 although the call is unsupported.
    s16 aux = 7;
    EXPECT_EQ(file.GetResourceAux(third, aux), kResFileUnsupported);
    EXPECT_EQ(aux, 0);

    // A blob this file did not load. Queries must give neutral answers with an error code: the
    // name is emptied and type and flags are 0. IsByteSwapped answers true, so only the error code
    // tells an unknown blob from data still in the other byte order.
    ResourceBlob stranger = {0, nullptr, 0};
    EXPECT_EQ(file.GetResourceName(&stranger, name.value), kResFileNoSuchResource);
    EXPECT_STREQ(name.value.CStr(), "");
    EXPECT_EQ(file.GetResourceType(&stranger), 0u);
    EXPECT_EQ(file.GetLastError(), kResFileNoSuchResource);
    EXPECT_EQ(file.GetResourceFlagsHigh(&stranger), 0u);
    EXPECT_EQ(file.GetLastError(), kResFileNoSuchResource);
    EXPECT_TRUE(file.IsByteSwapped(&stranger));
    EXPECT_EQ(file.GetLastError(), kResFileUnknownBlob);
}

TEST_F(IffResFileTest, UnusedIdsStartAt129AndFollowTheLargestId)
{
    Start();
    // The larger id is stored first, so taking the last entry's id plus one would give 3 instead
    // of 301.
    Put("u.iff", IffBytes().Header().Chunk("DATA", 300, 0, "", {}).Chunk("DATA", 2, 0, "", {}).Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "u.iff"), kResFileOk);
    EXPECT_EQ(file.GetUnusedId(kObjd), 129);
    EXPECT_EQ(file.GetUnusedId(kData), 301);
}

TEST_F(IffResFileTest, UniqueNamesNumberTheBaseAndShortenItToFitTheDigits)
{
    Start();
    const std::string long63(63, 'x');
    const std::string long62(62, 'x');
    struct Case {
        std::vector<std::string> held;
        std::string              asked;
        s32                      capacity;
        std::string              expected;
    };
    // A free name comes back unchanged. Otherwise the first free number from 0 is added to the
    // name as asked, so "CHAIR" keeps its capitals. When the digits don't fit, the base is cut:
    // capacity 5 holds four characters and the end mark, so "abcd" becomes "abc" plus a digit, and
    // with "abc0" held the answer is "abc1". The 63-character names fill kIffNameCapacity in the
    // same way.
    const Case cases[] = {
        {{"table"}, "chair", kIffNameCapacity, "chair"},
        {{"chair"}, "CHAIR", kIffNameCapacity, "CHAIR0"},
        {{"chair", "chair0", "chair1"}, "chair", kIffNameCapacity, "chair2"},
        {{long63}, long63, kIffNameCapacity, long62 + "0"},
        {{long63, long62 + "0"}, long63, kIffNameCapacity, long62 + "1"},
        {{"abcd", "abc0"}, "abcd", 5, "abc1"},
    };
    for (const Case& c : cases) {
        IffBytes bytes;
        bytes.Header();
        // Each held name gets its own id, so no entry shadows another.
        s16 id = 1;
        for (const std::string& name : c.held)
            bytes.Chunk("DATA", id++, 0, name.c_str(), {});
        Put("n.iff", bytes.Get());
        IffResFile file;
        ASSERT_EQ(OpenFile(file, "n.iff"), kResFileOk);
        Text name(c.asked.c_str(), c.capacity);
        EXPECT_EQ(file.MakeUniqueName(kData, name.value), kResFileOk);
        EXPECT_EQ(std::string(name.value.CStr()), c.expected) << c.asked;
    }
}

TEST_F(IffResFileTest, SwappedChunkIsConvertedOncePerLoad)
{
    Start();
    Put("w.iff", IffBytes().Header().Chunk("DATA", 1, kIffFlagOtherOrder, "", {1, 2, 3, 4}).Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "w.iff"), kResFileOk);
    // The counter is global and may hold calls from another test.
    gSwapCalls = 0;
    ResourceBlob* blob = file.FindResource(kData, 1, ReverseBytes);
    EXPECT_EQ(BlobBytes(blob), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(gSwapCalls, 1);
    // The flag describes the loaded data, not the stored chunk, which keeps its other-order flag.
    EXPECT_FALSE(file.IsByteSwapped(blob));
    // The blob is already loaded, so the same pointer comes back. Converting it again would undo
    // the first conversion.
    EXPECT_EQ(file.FindResource(kData, 1, ReverseBytes), blob);
    EXPECT_EQ(gSwapCalls, 1);

    // Freeing the blob forces the next lookup to read the file again. The stored bytes are still
    // 1, 2, 3, 4, so they need a second conversion.
    EXPECT_EQ(file.ReleaseAndFree(blob), kResFileOk);
    ResourceBlob* again = file.FindResource(kData, 1, ReverseBytes);
    EXPECT_EQ(BlobBytes(again), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(gSwapCalls, 2);

    // Loaded without a callback the data stays as stored and says so.
    EXPECT_EQ(file.ReleaseAndFree(again), kResFileOk);
    ResourceBlob* raw = file.FindResource(kData, 1, nullptr);
    EXPECT_EQ(BlobBytes(raw), (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(file.IsByteSwapped(raw));
}

TEST_F(IffResFileTest, RewriteKeepsTheSizeInPlaceAndMovesOtherSizesNextFitFromTheHint)
{
    Start();
    // A at 64 (84 bytes), free 80 at 148, B at 228 (80), free 92 at 308, end at 400.
    Put("r.iff", IffBytes()
                     .Header()
                     .Chunk("DATA", 1, 0, "a", Fill(8, 0))
                     .Chunk("XXXX", 0, kIffFlagFree, "", Fill(4, 0))
                     .Chunk("DATA", 2, 0, "b", Fill(4, 50))
                     .Chunk("XXXX", 0, kIffFlagFree, "", Fill(16, 0))
                     .Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "r.iff"), kResFileOk);
    // 80 + 92: free chunks count with their headers.
    EXPECT_EQ(file.GetFreeBytes(), 172u);

    // The size is unchanged, so the chunk stays at 64 and its first data byte is at 64 plus the
    // 76-byte header.
    ResourceBlob* a = file.FindResource(kData, 1, nullptr);
    a->data[0] = 0xEE;
    ASSERT_EQ(file.WriteResource(a), kResFileOk);
    EXPECT_EQ(Stored("r.iff").at(64 + 76), 0xEE);

    // 16 bytes need 92: the freed 84 merges with the free 80 behind it (164 fits neither exactly nor with a
    // whole header to spare), so the exact free chunk at 308 takes it.
    ResourceBlob* bigA = MakeBlob(Fill(16, 100));
    // Of the merged 164 bytes, 92 would be used and 72 left over, four too few for the header of a
    // free chunk.
    ASSERT_EQ(file.AddResource(bigA, kData, 1, Text("a").value, 0), kResFileOk);
    ASSERT_EQ(file.WriteResource(bigA), kResFileOk);
    // B grows too: the search goes on from 308, past A, to the end, not back to the free space at 64.
    ASSERT_NE(file.FindResource(kData, 2, nullptr), nullptr);
    ResourceBlob* bigB = MakeBlob(Fill(16, 200));
    ASSERT_EQ(file.AddResource(bigB, kData, 2, Text("b").value, 0), kResFileOk);
    ASSERT_EQ(file.WriteResource(bigB), kResFileOk);
    // 164 at offset 64 plus B's old 80 at 228. The two lie side by side but stay separate: freeing
    // a chunk merged it with the free space behind it, and B has the live chunk at 308 behind it.
    EXPECT_EQ(file.GetFreeBytes(), 244u);

    // The walk is limited to 492, the end of B's new 92-byte chunk at 400.
    const std::vector<ChunkView> chunks = Chunks(Stored("r.iff"), 492);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].offset, 64u);
    EXPECT_EQ(chunks[0].type, "XXXX");
    EXPECT_EQ(chunks[0].size, 164u);
    EXPECT_EQ(chunks[0].flags & kIffFlagFree, kIffFlagFree);
    EXPECT_EQ(chunks[1].offset, 228u);
    EXPECT_EQ(chunks[1].type, "XXXX");
    EXPECT_EQ(chunks[2].offset, 308u);
    EXPECT_EQ(chunks[2].type, "DATA");
    EXPECT_EQ(chunks[2].id, 1);
    EXPECT_EQ(chunks[2].name, "a");
    EXPECT_EQ(chunks[3].offset, 400u);
    EXPECT_EQ(chunks[3].id, 2);
    EXPECT_EQ(chunks[3].size, 92u);

    ASSERT_EQ(file.Close(), kResFileOk);
    IffResFile again;
    // Reading through a second file object shows that the moved chunks are found from the stored
    // bytes and not from blobs left in memory.
    ASSERT_EQ(OpenFile(again, "r.iff"), kResFileOk);
    EXPECT_EQ(BlobBytes(again.FindResource(kData, 1, nullptr)), Fill(16, 100));
    EXPECT_EQ(BlobBytes(again.FindResource(kData, 2, nullptr)), Fill(16, 200));
}

TEST_F(IffResFileTest, FreeChunkLargerByAWholeHeaderIsSplit)
{
    Start();
    // One free chunk of 76 + 200 = 276 bytes.
    Put("p.iff", IffBytes().Header().Chunk("XXXX", 0, kIffFlagFree, "", Fill(200, 0)).Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "p.iff"), kResFileOk);
    ResourceBlob* blob = MakeBlob(Fill(10, 1));
    ASSERT_EQ(file.AddResource(blob, kData, 3, Text("c").value, 0), kResFileOk);
    ASSERT_EQ(file.WriteResource(blob), kResFileOk);
    const std::vector<ChunkView> chunks = Chunks(Stored("p.iff"));
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].type, "DATA");
    // The new chunk takes 76 + 10 = 86 bytes at offset 64. The remaining 190 can hold a header, so
    // they become a free chunk of their own at 64 + 86 = 150.
    EXPECT_EQ(chunks[0].size, 86u);
    EXPECT_EQ(chunks[1].type, "XXXX");
    EXPECT_EQ(chunks[1].offset, 150u);
    EXPECT_EQ(chunks[1].size, 276u - 86u);
    EXPECT_EQ(file.GetFreeBytes(), 276u - 86u);
}

TEST_F(IffResFileTest, ResizedBlobCanReuseItsOwnFreedChunk)
{
    Start();
    // The chunk to be resized takes 84 bytes and the free one behind it 176.
    Put("g.iff", IffBytes().Header().Chunk("DATA", 1, 0, "a", Fill(8, 1)).Chunk("XXXX", 0, kIffFlagFree, "", Fill(100, 0)).Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "g.iff"), kResFileOk);
    ResourceBlob* blob = file.FindResource(kData, 1, nullptr);
    blob->size = 6;   // the data block stays; only fewer of its bytes are the resource
    ASSERT_EQ(file.WriteResource(blob), kResFileOk);
    const std::vector<ChunkView> chunks = Chunks(Stored("g.iff"));
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].type, "DATA");
    // 76 + 6 = 82. The old chunk is freed first and merges with its neighbour into 260 bytes at
    // offset 64, which is then split: 82 for the resource and 178 free from offset 146.
    EXPECT_EQ(chunks[0].size, 82u);
    EXPECT_EQ(chunks[1].type, "XXXX");
    EXPECT_EQ(chunks[1].offset, 146u);
    EXPECT_EQ(chunks[1].size, 84u + 176u - 82u);
}

TEST_F(IffResFileTest, CloseAfterAChangeWritesAMapThatTheNextOpenReads)
{
    Start();
    Put("m.iff", IffBytes().Header().Chunk("OBJD", 1, 0, "one", Fill(6, 1)).Get());
    {
        IffResFile file;
        ASSERT_EQ(OpenFile(file, "m.iff"), kResFileOk);
        ResourceBlob* blob = MakeBlob(Fill(5, 9));
        // Variant 4 is stored in the high byte of the chunk's flags, so they read 0x0400 below.
        ASSERT_EQ(file.AddResourceEx(blob, kData, 200, Text("two").value, 4, 0), kResFileOk);
        ASSERT_EQ(file.Close(), kResFileOk);
    }
    // This refers to the stored file itself, which the Put below replaces. What is needed
    // afterwards is copied first, into mapAt and extended.
    const Bytes& bytes = Stored("m.iff");
    ASSERT_GE(bytes.size(), 64u);
    // Bytes 9 and 11 are the two digits of the version in the header text.
    EXPECT_EQ(bytes[9], '2');
    EXPECT_EQ(bytes[11], '5');
    // The last word of the 64-byte header holds the offset of the map chunk; 0 means there is
    // none.
    const u32 mapAt = EBE::Read32(&bytes[60]);
    ASSERT_NE(mapAt, 0u);
    const std::vector<ChunkView> chunks = Chunks(bytes);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].offset, mapAt);
    EXPECT_EQ(chunks[2].type, "rsmp");
    EXPECT_EQ(chunks[2].flags, kIffFlagOtherOrder);
    EXPECT_EQ(chunks[2].id, 0);
    EXPECT_EQ(chunks[1].flags, 0x0400);

    // The map holds the index: a chunk appended behind the file's back stays unseen.
    Bytes extended = bytes;
    const Bytes extra = IffBytes().Chunk("GLOB", 1, 0, "", {}).Get();
    extended.insert(extended.end(), extra.begin(), extra.end());
    Put("m.iff", extended);
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "m.iff"), kResFileOk);
    EXPECT_EQ(file.GetMapOffset(), mapAt);
    // A scan would have found GLOB as a third type, so two types prove that the index came from
    // the map.
    EXPECT_EQ(file.CountTypes(), 2);
    EXPECT_EQ(file.CountResources(MakeResType("GLOB")), 0);
    EXPECT_EQ(BlobBytes(file.FindResourceEx(kData, 200, 4, nullptr)), Fill(5, 9));
    EXPECT_EQ(BlobBytes(file.FindResource(kObjd, 1, nullptr)), Fill(6, 1));

    // The first change drops the map from the header and frees its chunk.
    ASSERT_EQ(file.SetResourceInfo(file.FindResource(kObjd, 1, nullptr), 2, Text("uno").value, 0), kResFileOk);
    // Both the open file and the stored header must lose the offset. The old map no longer matches
    // the chunks, and a header still pointing at it would lead the next open to a freed chunk.
    EXPECT_EQ(file.GetMapOffset(), 0u);
    EXPECT_EQ(EBE::Read32(&Stored("m.iff")[60]), 0u);
    const std::vector<ChunkView> after = Chunks(Stored("m.iff"));
    // A new id and name don't change the chunk's size, so it is rewritten where it was.
    EXPECT_EQ(after[0].id, 2);
    EXPECT_EQ(after[0].name, "uno");
    EXPECT_EQ(after[2].type, "XXXX");
}

TEST_F(IffResFileTest, UntrustworthyMapsAreIgnoredAndTheFileScanned)
{
    Start();
    // Two chunks; every map below lists only the first, so a scan is told apart by its second resource.
    IffBytes base;
    base.Header('2', '5', 0);
    base.Chunk("DATA", 1, 0, "a", Fill(4, 1));
    base.Chunk("DATA", 2, 0, "b", Fill(4, 2));
    // Where the map chunk will start once it is appended: 64 + 80 + 80 = 224.
    const u32 mapAt = base.At();
    struct Case {
        const char* what;
        Bytes       map;
        u16         expectedCount;
    };
    // One group that claims 0x10000000 entries but holds only the start of one. The count must be
    // checked against the bytes left before it is used to reserve memory or to loop.
    recontest::LE hugeCount;
    hugeCount.u32v(0).u32v(0).u32v(kIffMapType).u32v(0).u32v(1).u32v(kData).u32v(0x10000000).u32v(64).u16v(1).u16v(0);
    // The same for the number of groups, with no group following at all.
    recontest::LE hugeGroups;
    hugeGroups.u32v(0).u32v(0).u32v(kIffMapType).u32v(0).u32v(0xFFFFFFFF);
    Bytes cut = MapBlob(0, {{kData, {{64, 1, 0, "a"}}}});
    // The words before the first group take 20 bytes, so the cut falls in the middle of that
    // group's type.
    cut.resize(22);
    // A count of 1 means the map was used and 2 means it was dropped for a scan. Only the first
    // map may be used; each of the others breaks one rule. One wrong entry is enough to reject the
    // whole map: the entry for the chunk at 64 is right in several of them, yet it isn't kept on
    // its own.
    const Case cases[] = {
        {"trusted", MapBlob(0, {{kData, {{64, 1, 0, "a"}}}}), 1},
        {"lists a map of id 0", MapBlob(0, {{kData, {{64, 1, 0, "a"}}}, {kIffMapType, {{mapAt, 0, 0x10, ""}}}}), 2},
        {"offset past the file", MapBlob(0, {{kData, {{64, 1, 0, "a"}, {0x7FFFFF00, 2, 0, "b"}}}}), 2},
        {"offset inside the header", MapBlob(0, {{kData, {{8, 1, 0, "a"}}}}), 2},
        {"offset inside a chunk's data", MapBlob(0, {{kData, {{64, 1, 0, "a"}, {100, 2, 0, "b"}}}}), 2},
        {"offset of a chunk of another type", MapBlob(0, {{kObjd, {{64, 1, 0, "a"}}}}), 2},
        {"entry count beyond the stream", hugeCount.bytes, 2},
        {"group count beyond the stream", hugeGroups.bytes, 2},
        {"cut short", cut, 2},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that maps don't pile up behind one another and mapAt
        // stays right.
        IffBytes bytes = base;
        bytes.Chunk("rsmp", 0, 0x10, "", c.map);
        Bytes image = bytes.Get();
        // Points the header at the map just appended; base was built with 0 in this word.
        EBE::Write32(&image[60], mapAt);
        Put("bad.iff", image);
        IffResFile file;
        ASSERT_EQ(OpenFile(file, "bad.iff"), kResFileOk) << c.what;
        EXPECT_EQ(file.CountResources(kData), c.expectedCount) << c.what;
        // The map chunk itself must not appear as a type, whichever way the index was made.
        EXPECT_EQ(file.CountTypes(), 1) << c.what;
        EXPECT_EQ(BlobBytes(file.FindResource(kData, 1, nullptr)), Fill(4, 1)) << c.what;
    }
}

TEST_F(IffResFileTest, MapOffsetThatLeadsToNoLiveMapFailsAndLeavesTheFileClosed)
{
    Start();
    // The header points at 64 in both rounds: first at a live chunk that is not a map, then at a
    // map chunk marked free. Unlike a live map with bad contents, neither falls back to a scan;
    // Open fails.
    for (u16 flags : {u16(0), kIffFlagFree}) {
        IffBytes bytes;
        bytes.Header('2', '5', 0);
        bytes.Chunk(flags ? "rsmp" : "DATA", 1, flags, "", Fill(4, 1));
        Bytes image = bytes.Get();
        EBE::Write32(&image[60], 64);
        Put("x.iff", image);
        IffResFile file;
        EXPECT_EQ(OpenFile(file, "x.iff"), kResFileAlreadyOpen);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.CountTypes(), 0);
        // The error comes from CountTypes just above, which found the file closed and replaced the
        // code left by Open.
        EXPECT_EQ(file.GetLastError(), kResFileNotOpen);
    }
    // Offset 5000 lies far past the end of a file that is only a 64-byte header.
    Bytes past = IffBytes().Header('2', '5', 5000).Get();
    Put("x.iff", past);
    IffResFile file;
    EXPECT_EQ(OpenFile(file, "x.iff"), kResFileAlreadyOpen);
}

TEST_F(IffResFileTest, ClosingWithTenKilobytesFreeCompactsAndPutsTheMapLast)
{
    Start();
    // The free chunks take 10376 and 176 bytes, headers included. BHAV is in the file to show what
    // happens to a chunk that the index doesn't list.
    Put("c.iff", IffBytes()
                     .Header()
                     .Chunk("DATA", 1, 0, "a", Fill(40, 1))
                     .Chunk("XXXX", 0, kIffFlagFree, "", Bytes(10300, 0))
                     .Chunk("BHAV", 4096, 0, "hidden", Fill(12, 7))
                     .Chunk("XXXX", 0, kIffFlagFree, "", Bytes(100, 0))
                     .Chunk("OBJD", 2, 0, "b", Fill(30, 2))
                     .Get());
    const u32 before = u32(Stored("c.iff").size());
    {
        IffResFile file;
        ASSERT_EQ(OpenFile(file, "c.iff"), kResFileOk);
        ResourceBlob* blob = MakeBlob(Fill(8, 3));
        ASSERT_EQ(file.AddResource(blob, kData, 3, Text("c").value, 0), kResFileOk);
        // Writes the added blob now, so that the free bytes are checked as Close will find them.
        // The new chunk takes 76 + 8 = 84 bytes of the large free one, which leaves 10468 free in
        // all.
        ASSERT_EQ(file.Flush(), kResFileOk);
        EXPECT_GE(file.GetFreeBytes(), kIffCompactFreeBytes);
        ASSERT_EQ(file.Close(), kResFileOk);
    }
    const Bytes& bytes = Stored("c.iff");
    const u32 mapAt = EBE::Read32(&bytes[60]);
    ASSERT_GE(mapAt, 64u);
    // The chunk's size is the word after its type and includes the header, so offset plus size is
    // the end of the map.
    const u32 mapEnd = mapAt + EBE::Read32(&bytes[mapAt + 4]);
    EXPECT_LT(mapEnd, before);
    // The device keeps the old tail past the new end (streams cannot be cut); the file proper ends at the
    // map, which follows the live chunks with no free space between them.
    const std::vector<ChunkView> chunks = Chunks(bytes, mapEnd);
    ASSERT_EQ(chunks.size(), 5u);
    std::vector<std::string> types;
    for (const ChunkView& c : chunks)
        types.push_back(c.type);
    // The live chunks keep their order, with the new DATA where it was written into the first free
    // chunk. BHAV must be carried over although lookups hide it, or compaction would lose data.
    EXPECT_EQ(types, (std::vector<std::string>{"DATA", "DATA", "BHAV", "OBJD", "rsmp"}));
    EXPECT_EQ(chunks.back().offset, mapAt);
    EXPECT_EQ(chunks.back().offset + chunks.back().size, mapEnd);

    IffResFile file;
    ASSERT_EQ(OpenFile(file, "c.iff"), kResFileOk);
    EXPECT_EQ(file.GetMapOffset(), mapAt);
    EXPECT_EQ(file.GetFreeBytes(), 0u);
    EXPECT_EQ(BlobBytes(file.FindResource(kData, 1, nullptr)), Fill(40, 1));
    EXPECT_EQ(BlobBytes(file.FindResource(kData, 3, nullptr)), Fill(8, 3));
    EXPECT_EQ(BlobBytes(file.FindResource(kObjd, 2, nullptr)), Fill(30, 2));
}

TEST_F(IffResFileTest, FreeSpaceWalkStopsAtAChunkBelowAHeaderOrACutHeaderAndAppendsAfterTheImage)
{
    Start();
    for (bool cutHeader : {false, true}) {
        IffBytes bytes;
        bytes.Header().Chunk("DATA", 1, 0, "a", Fill(8, 1));
        // The bad part starts at 64 + 84 = 148.
        const u32 junkAt = bytes.At();
        // Either only 40 bytes are left, too few for a 76-byte header, or a full header is there
        // that claims a size of 40. In both cases the walk can't tell where a next chunk would
        // begin, so it must not step over this part or write into it.
        if (cutHeader)
            bytes.out.text("JUNK", false).raw(Fill(36, 0));
        else
            bytes.ChunkSized("JUNK", 40, 0, 0, "", Fill(30, 0));
        const u32 end = bytes.At();
        Put("j.iff", bytes.Get());
        IffResFile file;
        ASSERT_EQ(OpenFile(file, "j.iff"), kResFileOk);
        ResourceBlob* blob = MakeBlob(Fill(4, 9));
        ASSERT_EQ(file.AddResource(blob, kData, 2, Text("b").value, 0), kResFileOk);
        ASSERT_EQ(file.WriteResource(blob), kResFileOk);
        const Bytes& stored = Stored("j.iff");
        EXPECT_EQ(Bytes(stored.begin() + junkAt, stored.begin() + end), Bytes(bytes.Get().begin() + junkAt, bytes.Get().end()));
        // The new chunk starts right at the end of the image, behind the bytes that could not be
        // read as a chunk.
        EXPECT_EQ(std::string(stored.begin() + end, stored.begin() + end + 4), "DATA");
        ASSERT_EQ(file.Close(), kResFileOk);

        // A scan would stop at the bad part and miss id 2, so this lookup depends on the map that
        // Close wrote.
        IffResFile again;
        ASSERT_EQ(OpenFile(again, "j.iff"), kResFileOk);
        EXPECT_EQ(BlobBytes(again.FindResource(kData, 2, nullptr)), Fill(4, 9));
        EXPECT_EQ(BlobBytes(again.FindResource(kData, 1, nullptr)), Fill(8, 1));
    }
}

TEST_F(IffResFileTest, RemovingReleasingAndReplacingResources)
{
    Start();
    Put("e.iff", IffBytes().Header().Chunk("DATA", 1, 0, "a", Fill(8, 1)).Chunk("OBJD", 1, 0, "o", Fill(4, 2)).Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "e.iff"), kResFileOk);

    // Removing the only resource of a type frees its chunk and the type.
    ASSERT_EQ(file.RemoveResource(file.FindResource(kObjd, 1, nullptr)), kResFileOk);
    EXPECT_EQ(file.CountTypes(), 1);
    EXPECT_EQ(Chunks(Stored("e.iff"))[1].type, "XXXX");
    // 76 + 4: the whole chunk of the removed resource is now free.
    EXPECT_EQ(file.GetFreeBytes(), 80u);

    // Adding under an existing type and id replaces the old chunk.
    ResourceBlob* fresh = MakeBlob(Fill(8, 50));
    ASSERT_EQ(file.AddResource(fresh, kData, 1, Text("a2").value, 0), kResFileOk);
    EXPECT_EQ(file.CountResources(kData), 1);
    // The old chunk is given up as soon as the new blob is added, before the new data is written.
    // Until the blob is written its data is only in memory.
    EXPECT_EQ(Chunks(Stored("e.iff"))[0].type, "XXXX");

    // Releasing an added blob writes it first; the caller then owns it.
    ASSERT_EQ(file.ReleaseResource(fresh), kResFileOk);
    FreeResourceBlob(fresh);
    // The released blob is gone, so this loads the data from the file and shows that the release
    // wrote it.
    EXPECT_EQ(BlobBytes(file.FindResource(kData, 1, nullptr)), Fill(8, 50));
    // A blob the file doesn't hold must be refused by calls that would write or drop something.
    ResourceBlob stranger = {0, nullptr, 0};
    EXPECT_EQ(file.ReleaseResource(&stranger), kResFileUnknownBlob);
    EXPECT_EQ(file.RemoveResource(&stranger), kResFileUnknownBlob);
    EXPECT_EQ(file.WriteResource(&stranger), kResFileUnknownBlob);

    ResourceBlob* blob = file.FindResource(kData, 1, nullptr);
    // Only the id changes: the loaded blob stays the same object and keeps its name.
    ASSERT_EQ(file.ChangeResourceId(blob, 77), kResFileOk);
    EXPECT_EQ(file.FindResource(kData, 77, nullptr), blob);
    Text name("");
    file.GetResourceName(blob, name.value);
    EXPECT_STREQ(name.value.CStr(), "a2");
}

TEST_F(IffResFileTest, CreateWritesAnEmptyHeaderAndDeleteNeedsAFile)
{
    Start();
    IffResFile file;
    EXPECT_EQ(file.Create(Text("new.iff").value), kResFileOk);
    // Has() is asked before the bytes are fetched, as looking up a path that is not there could
    // itself add an empty entry.
    ASSERT_TRUE(IffDevice::Has("new.iff"));
    const Bytes& header = Stored("new.iff");
    ASSERT_EQ(header.size(), 64u);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 34), "IFF FILE 2.5:TYPE FOLLOWED BY SIZE");
    EXPECT_EQ(EBE::Read32(&header[60]), 0u);
    // The answer is kResFileExists and not kResFileAlreadyOpen, so Create left the file closed.
    EXPECT_EQ(file.Create(Text("new.iff").value), kResFileExists);
    EXPECT_EQ(file.Create(Text("../new.iff").value), kResFileCannotCreate);
    // The disc itself takes no writes.
    EXPECT_EQ(file.Create(Text("plain.dat").value), kResFileBadPosition);

    ASSERT_EQ(OpenFile(file, "new.iff"), kResFileOk);
    EXPECT_EQ(file.CountTypes(), 0);
    // While a file is open, Create and Delete are refused for any path, its own or another.
    EXPECT_EQ(file.Create(Text("other.iff").value), kResFileAlreadyOpen);
    EXPECT_EQ(file.Delete(Text("new.iff").value), kResFileAlreadyOpen);
    ResourceBlob* blob = MakeBlob(Fill(3, 1));
    ASSERT_EQ(file.AddResource(blob, kObjd, 129, Text("x").value, 0), kResFileOk);
    ASSERT_EQ(file.Close(), kResFileOk);

    EXPECT_EQ(file.Delete(Text("new.iff").value), kResFileOk);
    EXPECT_EQ(file.Delete(Text("gone.iff").value), kResFileNoSuchFile);
}

TEST_F(IffResFileTest, SuspendKeepsThePathForResume)
{
    Start();
    Put("s.iff", IffBytes().Header().Chunk("OBJD", 1, 0, "", Fill(4, 1)).Get());
    IffResFile file;
    // No path has been given yet, so there is nothing to open again.
    EXPECT_EQ(file.Resume(), kResFileBadPosition);
    ASSERT_EQ(OpenFile(file, "s.iff"), kResFileOk);
    // Suspend closes the file but keeps its path, and Resume opens that path again and rebuilds
    // the index, so the count below is the one from before.
    EXPECT_EQ(file.Suspend(), kResFileOk);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Resume(), kResFileOk);
    EXPECT_TRUE(file.IsOpen());
    Text path("");
    EXPECT_EQ(file.GetPath(path.value), kResFileOk);
    EXPECT_STREQ(path.value.CStr(), "s.iff");
    EXPECT_EQ(file.CountResources(kObjd), 1);
}

TEST_F(IffResFileTest, ClosedFileAnswersNotOpen)
{
    Start();
    IffResFile file;
    // On the stack, so a closed file must not take it over in AddResource: freeing it later would
    // be an error.
    ResourceBlob stranger = {0, nullptr, 0};
    EXPECT_EQ(file.Close(), kResFileNotOpen);
    EXPECT_EQ(file.Flush(), kResFileNotOpen);
    EXPECT_EQ(file.CountTypes(), 0);
    // Calls that return a count or a pointer have no room for an error code, so they report it
    // through GetLastError.
    EXPECT_EQ(file.GetLastError(), kResFileNotOpen);
    EXPECT_EQ(file.FindResource(kData, 1, nullptr), nullptr);
    EXPECT_EQ(file.GetLastError(), kResFileNotOpen);
    EXPECT_EQ(file.AddResource(&stranger, kData, 1, Text("").value, 0), kResFileNotOpen);
    EXPECT_TRUE(file.IsByteSwapped(&stranger));
    EXPECT_FALSE(file.IsWritable());
    Text path("kept");
    EXPECT_EQ(file.GetPath(path.value), kResFileNotOpen);
}

TEST_F(IffResFileTest, TheReadOnlyDiscKeepsItsBytes)
{
    const Bytes image = IffBytes().Header().Chunk("OBJD", 1, 0, "", Fill(4, 1)).Get();
    // Must come before Start, which inserts the disc and so fixes its list of files.
    PutFile("disc.dat", image);
    Start();
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "disc.dat"), kResFileOk);
    ResourceBlob* blob = file.FindResource(kObjd, 1, nullptr);
    blob->data[0] = 0x55;
    // The blob in memory can be changed, but writing it back fails. Close must report the failure
    // too and not return kResFileOk, or the caller would take the change as saved.
    EXPECT_EQ(file.WriteResource(blob), kResFileBadPosition);
    EXPECT_EQ(file.Close(), kResFileBadPosition);
    EXPECT_EQ(HostFile("disc.dat"), image);
}

} // namespace iffresfile_test

namespace iffresfile_test {

TEST_F(IffResFileTest, ChunkCutShortGetsTheNewChunkRightAfterTheImage)
{
    Start();
    IffBytes bytes;
    // The chunk claims 0x100000 bytes, but only 76 + 10 = 86 are there, so the image ends at 150.
    bytes.Header().ChunkSized("DATA", 0x100000, 1, 0, "cut", Fill(10, 0));
    const u32 end = bytes.At();
    Put("t.iff", bytes.Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "t.iff"), kResFileOk);
    ResourceBlob* blob = MakeBlob(Fill(4, 5));
    ASSERT_EQ(file.AddResource(blob, kObjd, 2, Text("new").value, 0), kResFileOk);
    ASSERT_EQ(file.Close(), kResFileOk);
    const Bytes& stored = Stored("t.iff");
    // Placing the new chunk at the claimed end would have made the file more than a megabyte long.
    EXPECT_LT(stored.size(), 1024u);
    EXPECT_EQ(std::string(stored.begin() + end, stored.begin() + end + 4), "OBJD");

    IffResFile again;
    ASSERT_EQ(OpenFile(again, "t.iff"), kResFileOk);
    EXPECT_EQ(BlobBytes(again.FindResource(kObjd, 2, nullptr)), Fill(4, 5));
}

TEST_F(IffResFileTest, CloseReportsAResourceThatCouldNotBeWritten)
{
    Start();
    Put("f.iff", IffBytes().Header().Get());
    IffResFile file;
    ASSERT_EQ(OpenFile(file, "f.iff"), kResFileOk);
    // A blob larger than any chunk can hold: the file owns it and frees it at Close.
    ResourceBlob* blob = MakeBlob(Fill(4, 1));
    // Only the size field is raised; the data block still has 4 bytes. The write must refuse the
    // size before it touches the data, or it would read far past the block.
    blob->size = kIffMaxChunkBytes;
    ASSERT_EQ(file.AddResource(blob, kObjd, 1, Text("").value, 0), kResFileOk);
    EXPECT_EQ(file.Close(), kResFileBadChunk);
    EXPECT_EQ(file.GetLastError(), kResFileBadChunk);
    // A failed write is reported, but it doesn't keep the file open.
    EXPECT_FALSE(file.IsOpen());
}

} // namespace iffresfile_test
