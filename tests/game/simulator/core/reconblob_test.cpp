// Recon blobs: the 12-byte header, saving to and loading from a resource file, and refused blobs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../support/memory_resfile.h"
#include "../../support/recon_bytes.h"
#include "foundation/refstring.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "simulator/core/reconblob.h"

namespace reconblob_test {

using recontest::Bytes;
using recontest::LE;
using recontest::MemoryResFile;

// One Stream serves measuring, saving and loading, so the order of its calls is the layout. It
// takes 8 + 2 + 1 = 11 bytes from version 90 on and 10 bytes before. The calls and seen fields
// only record how Stream was called and are not part of the stream.
class Sample : public ReconStreamable {
public:
    void Stream(Recon& recon, u32 version) override
    {
        ++calls;
        seenVersion = version;
        seenSize = recon.GetSize();
        recon.StreamWords(words, 2);
        recon.StreamShorts(&half, 1);
        if (version >= 90)   // a field newer layouts carry
            recon.StreamBytes(&extra, 1);
    }
    u32 GetTypeId() const override { return MakeResType("ABCD"); }

    u32 words[2] = {0, 0};
    u16 half = 0;
    u8  extra = 0;
    int calls = 0;
    u32 seenVersion = 0;
    u32 seenSize = 0;
};

// Returns a copy, so the result stays valid after the blob is freed.
Bytes BlobBytes(const ResourceBlob& blob)
{
    return Bytes(blob.data, blob.data + blob.size);
}

class ReconBlobTest : public heaptest::WithMainHeap {};

TEST_F(ReconBlobTest, AnEmptyStreamGivesTheTwelveByteHeaderLeastSignificantByteFirst)
{
    // The base class can be used as it is: it streams nothing and reports kReconTypeId. What
    // remains is the header of three words, namely a zero, the version and the type.
    ReconStreamable plain;
    ResourceBlob* blob = ReconBlob::FromObject(plain, 0x01020304);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->ownsData, 1u);
    const Bytes expected = LE().u32v(0).u32v(0x01020304).raw({'n', 'o', 'c', 'R'}).bytes;
    EXPECT_EQ(BlobBytes(*blob), expected);
    EXPECT_EQ(kReconTypeId, 0x52636F6Eu);
    // The blob from FromObject belongs to the caller, and ownsData being 1 marks its data as part
    // of what has to be released.
    FreeResourceBlob(blob);
}

TEST_F(ReconBlobTest, FromObjectHoldsTheMeasuredStreamBehindTheHeader)
{
    Sample sample;
    sample.words[0] = 0x11223344;
    sample.words[1] = 5;
    sample.half = 0xBEEF;
    sample.extra = 9;
    ResourceBlob* blob = ReconBlob::FromObject(sample, 97);
    ASSERT_NE(blob, nullptr);
    // The header takes bytes 0 to 11 and Sample's 11 stream bytes follow, 23 in all. The extra
    // byte is there because 97 is at least 90.
    const Bytes expected =
        LE().u32v(0).u32v(97).u32v(MakeResType("ABCD")).u32v(0x11223344).u32v(5).u16v(0xBEEF).u8v(9).bytes;
    EXPECT_EQ(BlobBytes(*blob), expected);
    EXPECT_EQ(sample.calls, 2) << "one measure pass, one save pass";
    FreeResourceBlob(blob);
}

// A stream that skips bytes (the pad before a wide text at an odd position, the pad after an odd-sized
// 8-bit text): the skipped ones are zero even where the heap held other bytes before.
class Skipper : public ReconStreamable {
public:
    void Stream(Recon& recon, u32) override
    {
        u8 byte = 1;
        recon.StreamBytes(&byte, 1);
        RefWString wide(u"x");
        recon.StreamWideString(wide);
        RefString narrow("ab");
        recon.StreamString(narrow);
    }
};

TEST_F(ReconBlobTest, FromObjectZeroFillsWhatTheStreamSkips)
{
    // Leave freed blocks of the data's size full of 0xCC where the blob's data will go.
    void* dirty[64];
    for (void*& block : dirty) {
        // The size is the 12-byte header plus the 12 bytes Skipper streams. It has to match the
        // blob's data size for the heap to be likely to hand one of these blocks out again, so
        // change it along with Skipper.
        block = EHeap::GetMainHeap()->Alloc(12 + 12);
        std::memset(block, 0xCC, 24);
    }
    for (void* block : dirty)
        EHeap::GetMainHeap()->Free(block);

    Skipper skipper;
    ResourceBlob* blob = ReconBlob::FromObject(skipper, 1);
    ASSERT_NE(blob, nullptr);
    const Bytes stream(blob->data + 12, blob->data + blob->size);
    // The byte 1 is followed by one pad byte, so the wide text starts at offset 2. It takes six
    // bytes: the FF FE mark, the x and a two-byte terminator. The narrow text with its terminator
    // takes offsets 8 to 10, and the pad at 11 makes its size even. Only offsets 1 and 11 are
    // skipped bytes.
    const Bytes expected = {1, 0, 0xFF, 0xFE, 0, 'x', 0, 0, 'a', 'b', 0, 0};
    EXPECT_EQ(stream, expected);
    FreeResourceBlob(blob);
}

TEST_F(ReconBlobTest, SaveAsResourceThenLoadFromResourceRoundTripsWithTheStoredVersion)
{
    MemoryResFile file;
    Sample out;
    out.words[0] = 0xCAFEF00D;
    out.words[1] = 0xFFFFFFFF;
    out.half = 7;
    out.extra = 0x42;
    ASSERT_EQ(ReconBlob::SaveAsResource(out, 97, file, 128), 0);
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].type, MakeResType("ABCD"));
    EXPECT_EQ(file.entries[0].id, 128);
    EXPECT_TRUE(file.entries[0].written);
    EXPECT_EQ(file.entries[0].name, "");
    EXPECT_EQ(file.lastAddFlags, 0u);

    Sample in;
    u32 version = 0;
    EXPECT_EQ(ReconBlob::LoadFromResource(in, file, 128, &version), 0);
    EXPECT_EQ(version, 97u);
    // Stream is given the version stored in the blob's header, which is how an object knows the
    // layout it is about to read.
    EXPECT_EQ(in.seenVersion, 97u);
    EXPECT_EQ(in.words[0], 0xCAFEF00Du);
    EXPECT_EQ(in.words[1], 0xFFFFFFFFu);
    EXPECT_EQ(in.half, 7);
    EXPECT_EQ(in.extra, 0x42);
    EXPECT_EQ(file.entries.size(), 1u) << "the blob stays with the file";

    // An older version's layout is read as that version wrote it.
    ASSERT_EQ(ReconBlob::SaveAsResource(out, 80, file, 129), 0);
    Sample old;
    EXPECT_EQ(ReconBlob::LoadFromResource(old, file, 129, nullptr), 0);
    EXPECT_EQ(old.seenVersion, 80u);
    EXPECT_EQ(old.half, 7);
    // The saved object had 0x42 here, but at version 80 neither the save nor the load touches the
    // field, so it keeps its initial 0.
    EXPECT_EQ(old.extra, 0);
}

TEST_F(ReconBlobTest, SaveAsResourceHandsBackTheFilesErrorAndLeavesNothingBehind)
{
    Sample sample;
    MemoryResFile refusesAdd;
    refusesAdd.refuseAdd = kResFileNotWritable;
    EXPECT_EQ(ReconBlob::SaveAsResource(sample, 97, refusesAdd, 1), kResFileNotWritable);
    EXPECT_TRUE(refusesAdd.entries.empty());

    // Here the add succeeds and the write fails, so SaveAsResource has to undo the add. Otherwise
    // the file would keep an entry without valid contents.
    MemoryResFile refusesWrite;
    refusesWrite.refuseWrite = kResFileNotOpen;
    EXPECT_EQ(ReconBlob::SaveAsResource(sample, 97, refusesWrite, 1), kResFileNotOpen);
    EXPECT_TRUE(refusesWrite.entries.empty()) << "the added resource is removed again";
}

TEST_F(ReconBlobTest, LoadFromResourceOfAMissingResourceAnswersTheFilesError)
{
    MemoryResFile file;
    Sample sample;
    u32 version = 55;
    EXPECT_EQ(ReconBlob::LoadFromResource(sample, file, 3, &version), kResFileNoSuchResource);
    // A failed lookup returns before the object is streamed and before the version is stored, so
    // the caller's 55 stays.
    EXPECT_EQ(sample.calls, 0);
    EXPECT_EQ(version, 55u);
}

// The header stored in the other order is turned round once, on the lookup, and loads like the usual form.
TEST_F(ReconBlobTest, BothHeaderOrdersLoadToTheSameVersionAndType)
{
    const Bytes body = LE().u32v(1).u32v(2).u16v(3).u8v(4).bytes;
    const Bytes usual = LE().u32v(0).u32v(97).u32v(MakeResType("ABCD")).raw(body).bytes;
    // The same three header words, most significant byte first: 97 is 0, 0, 0, 97 and the type
    // reads ABCD. Only the header differs between the two forms. The body keeps its least
    // significant byte first order in both.
    Bytes swapped = {0, 0, 0, 0, 0, 0, 0, 97, 'A', 'B', 'C', 'D'};
    swapped.insert(swapped.end(), body.begin(), body.end());

    MemoryResFile file;
    file.Put(MakeResType("ABCD"), 1, usual);
    ResourceBlob* turned = file.Put(MakeResType("ABCD"), 2, swapped, true);
    for (s16 id : {1, 2}) {
        Sample sample;
        u32 version = 0;
        EXPECT_EQ(ReconBlob::LoadFromResource(sample, file, id, &version), 0) << id;
        EXPECT_EQ(version, 97u) << id;
        EXPECT_EQ(sample.words[1], 2u) << id;
        EXPECT_EQ(sample.extra, 4) << id;
    }
    EXPECT_EQ(turned->data[0], 1) << "byte 0 records the turn";
    // After the turn the type at offset 8 reads in the usual order. The change is made in the
    // stored blob itself, so byte 0 is needed to tell a turned header from one still waiting.
    EXPECT_EQ(recontest::ReadLE32At(BlobBytes(*turned), 8), MakeResType("ABCD"));
}

TEST_F(ReconBlobTest, SwapHeaderOnLoadLeavesShortDataAlone)
{
    Bytes data = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    const Bytes before = data;
    // Eleven bytes are one too few for a header, so nothing may be swapped, nor byte 0 set.
    ReconBlob::SwapHeaderOnLoad(data.data(), u32(data.size()));
    EXPECT_EQ(data, before);
}

TEST_F(ReconBlobTest, ReadIntoSizesTheStreamWithoutTheHeaderAndRefusesShortBlobs)
{
    Bytes full = LE().u32v(0).u32v(97).u32v(MakeResType("ABCD")).u32v(1).u32v(2).u16v(3).u8v(4).bytes;
    // The last field is ownsData. It is 0 because the bytes belong to the vector, which must
    // outlive the blob.
    ResourceBlob blob = {u32(full.size()), full.data(), 0};
    Sample sample;
    EXPECT_EQ(ReconBlob::ReadInto(sample, blob, nullptr), 0);
    // The object sees 23 - 12 = 11 as the stream size, so positions inside Stream count from the
    // end of the header.
    EXPECT_EQ(sample.seenSize, u32(full.size()) - 12);

    // One byte short: the stream runs out inside the blob, never past it.
    blob.size = u32(full.size()) - 1;
    Sample cut;
    EXPECT_EQ(ReconBlob::ReadInto(cut, blob, nullptr), kReconErrorShort);
    // With 22 bytes the stream has 10, enough for both words and the short. Only the last byte is
    // missing and comes back as zero, while the fields before it keep what was read.
    EXPECT_EQ(cut.extra, 0);
    EXPECT_EQ(cut.half, 3);

    // Anything under 12 bytes can't hold the header. It is refused before Stream is called and
    // before the version is written, even at 11, where the version word itself would be complete.
    for (u32 size : {0u, 4u, 11u}) {
        ResourceBlob tiny = {size, full.data(), 0};
        Sample none;
        u32 version = 5;
        EXPECT_EQ(ReconBlob::ReadInto(none, tiny, &version), kReconErrorShort) << size;
        EXPECT_EQ(none.calls, 0) << size;
        EXPECT_EQ(version, 5u) << size;
    }
}

TEST_F(ReconBlobTest, LoadFromResourceReportsAStreamThatRanOut)
{
    MemoryResFile file;
    file.Put(MakeResType("ABCD"), 9, LE().u32v(0).u32v(97).u32v(MakeResType("ABCD")).u32v(1).bytes);
    Sample sample;
    // The blob is 16 bytes, a full header and one word. The lookup succeeds, so the error comes
    // from the stream, and the object is left partly filled: callers must check the result before
    // using it.
    EXPECT_EQ(ReconBlob::LoadFromResource(sample, file, 9, nullptr), kReconErrorShort);
    EXPECT_EQ(sample.words[0], 1u);
    EXPECT_EQ(sample.words[1], 0u);
}

} // namespace reconblob_test
