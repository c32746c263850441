// The whole-file stream over the scratch disc: sizing the buffer, reads and writes in memory, growth,
// write-back through a writable device and on the read-only disc, and the result codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/scratch_disc.h"
#include "byte_builders.h"
#include "foundation/filestream.h"

namespace filestream_test {

using streamtest::Bytes;
using streamtest::CountingBytes;

// Takes a file through loading, editing in memory and writing back, and checks the bytes on the
// host afterwards. Open copies the file into a buffer, and Read, Write, Seek and SetSize work on
// that buffer alone. A write marks the stream dirty, and Flush or Close then carries the image to
// the stream's path. Read and Write take their count by reference, asked on entry and moved on
// return, so it must be set again before each call. Tests that expect a write-back to succeed
// attach a writable device first.
class FileStreamTest : public gametest::ScratchDisc {
protected:
    // Bytes [from, from + count) of the open stream, read from position `from`.
    Bytes ReadAt(FileStream& stream, s32 from, u32 count)
    {
        Bytes out(count);
        EXPECT_EQ(stream.Seek(from), FileStream::kOk);
        u32 moved = count;
        // The result is ignored on purpose: a short read shows as a shorter vector, which the
        // caller's comparison catches. The stream's position is left behind the bytes read.
        stream.Read(out.data(), moved);
        out.resize(moved);
        return out;
    }
};

TEST_F(FileStreamTest, OpenReadsTheWholeFileIntoABufferOfTheNextMultipleOf4096)
{
    // The capacity is the size divided by 4096, rounded down, plus one block: 9000 gives 2 + 1
    // blocks, 12288. A size of exactly 4096 therefore gets 8192, and a freshly opened buffer has
    // room behind the file.
    struct Case { u32 size; u32 capacity; } cases[] = {{0, 4096}, {1, 4096}, {4095, 4096}, {4096, 8192}, {9000, 12288}};
    for (const Case& c : cases)
        PutFile("f" + std::to_string(c.size), CountingBytes(c.size));
    InsertDisc();
    for (const Case& c : cases) {
        FileStream stream;
        ASSERT_EQ(stream.Open(("f" + std::to_string(c.size)).c_str()), FileStream::kOk) << c.size;
        EXPECT_EQ(stream.IsOpen(), 1);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.size;
        u32 size = 0;
        EXPECT_EQ(stream.GetSize(size), FileStream::kOk);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(stream.GetPosition(), 0);
        EXPECT_EQ(ReadAt(stream, 0, c.size), CountingBytes(c.size));
        EXPECT_EQ(stream.Close(), FileStream::kOk);
        EXPECT_EQ(stream.IsOpen(), 0);
    }
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);   // the file is closed once it is in memory
}

TEST_F(FileStreamTest, OpenRefusesAnOpenStreamAMissingFileAndAPathOffTheDisc)
{
    PutFile("a.bin", CountingBytes(10));
    PutFile("b.bin", CountingBytes(20));
    InsertDisc();
    FileStream stream;
    EXPECT_EQ(stream.Open("missing.bin"), FileStream::kBadRequest);
    EXPECT_EQ(stream.IsOpen(), 0);
    // The file a.bin exists, so this and the next refusal come from the form of the path.
    EXPECT_EQ(stream.Open("../a.bin"), FileStream::kBadRequest);
    EXPECT_EQ(stream.Open("/a.bin"), FileStream::kBadRequest);
    EXPECT_EQ(stream.IsOpen(), 0);

    ASSERT_EQ(stream.Open("a.bin"), FileStream::kOk);
    // Moves off 0 so that a refused second Open which reset the stream would show in the position
    // as well as in the size.
    stream.Seek(3);
    EXPECT_EQ(stream.Open("b.bin"), FileStream::kAlreadyOpen);
    u32 size = 0;
    stream.GetSize(size);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(stream.GetPosition(), 3);
    char pathText[kPathCapacity];
    // The text lives in the caller's array, which has to outlast the FixedString over it.
    FixedString path(pathText, kPathCapacity);
    EXPECT_EQ(stream.GetPath(path), FileStream::kOk);
    EXPECT_STREQ(path.CStr(), "a.bin");
}

TEST_F(FileStreamTest, AClosedStreamAnswersNotOpen)
{
    FileStream stream;
    u8 byte = 0;
    u32 count = 1;
    u32 size = 0;
    char pathText[8] = "kept";
    FixedString path(pathText, 8);
    path.Assign("kept");
    EXPECT_EQ(stream.Close(), FileStream::kNotOpen);
    EXPECT_EQ(stream.Flush(), FileStream::kNotOpen);
    EXPECT_EQ(stream.Read(&byte, count), FileStream::kNotOpen);
    EXPECT_EQ(stream.Write(&byte, count), FileStream::kNotOpen);
    EXPECT_EQ(stream.Seek(0), FileStream::kNotOpen);
    EXPECT_EQ(stream.GetSize(size), FileStream::kNotOpen);
    EXPECT_EQ(stream.SetSize(0), FileStream::kNotOpen);
    // Like the other calls on a closed stream this answers kNotOpen, and it must not clear the
    // caller's path.
    EXPECT_EQ(stream.GetPath(path), FileStream::kNotOpen);
    EXPECT_STREQ(path.CStr(), "kept");
    EXPECT_EQ(stream.IsOpen(), 0);
}

TEST_F(FileStreamTest, ReadPastTheEndDeliversWhatRemainsAndAnswersShortRead)
{
    PutFile("twelve.bin", CountingBytes(12));
    InsertDisc();
    FileStream stream;
    ASSERT_EQ(stream.Open("twelve.bin"), FileStream::kOk);
    u8 buffer[10] = {};
    u32 count = 4;
    EXPECT_EQ(stream.Read(buffer, count), FileStream::kOk);
    EXPECT_EQ(count, 4u);
    // Seven bytes lie between position 5 and the end at 12. They are delivered, and the position
    // stops at the size and not at 15.
    ASSERT_EQ(stream.Seek(5), FileStream::kOk);
    count = 10;
    EXPECT_EQ(stream.Read(buffer, count), FileStream::kShortRead);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(stream.GetPosition(), 12);
    EXPECT_EQ(Bytes(buffer, buffer + 7), Bytes({5, 6, 7, 8, 9, 10, 11}));
    // At the very end the answer is again kShortRead, now with a count of 0; the count is what
    // tells a partial read from the end.
    count = 10;
    EXPECT_EQ(stream.Read(buffer, count), FileStream::kShortRead);
    EXPECT_EQ(count, 0u);
}

TEST_F(FileStreamTest, SeekBeyondTheSizeReadsNothingAndAWriteThereFillsTheGapWithZeros)
{
    PutFile("ten.bin", CountingBytes(10));
    InsertDisc();
    FileStream stream;
    ASSERT_EQ(stream.Open("ten.bin"), FileStream::kOk);
    EXPECT_EQ(stream.Seek(-1), FileStream::kBadRequest);
    EXPECT_EQ(stream.GetPosition(), 0);
    // Seeking past the end is allowed and changes neither size nor data; it is the write below
    // that extends the file.
    ASSERT_EQ(stream.Seek(100), FileStream::kOk);
    u8 byte = 0;
    u32 count = 1;
    EXPECT_EQ(stream.Read(&byte, count), FileStream::kShortRead);
    EXPECT_EQ(count, 0u);
    count = 3;
    EXPECT_EQ(stream.Write("abc", count), FileStream::kOk);
    EXPECT_EQ(count, 3u);
    u32 size = 0;
    stream.GetSize(size);
    // The write starts at 100 and adds 3. Bytes 10 to 99 were never written and must read as
    // zeros.
    EXPECT_EQ(size, 103u);
    EXPECT_TRUE(stream.IsDirty());
    Bytes expected = CountingBytes(10);
    expected.resize(100, 0);
    expected.insert(expected.end(), {'a', 'b', 'c'});
    EXPECT_EQ(ReadAt(stream, 0, 103), expected);
}

TEST_F(FileStreamTest, WritePastTheCapacityGrowsTheBufferIn4096ByteSteps)
{
    PutFile("small.bin", CountingBytes(100));
    InsertDisc();
    FileStream stream;
    ASSERT_EQ(stream.Open("small.bin"), FileStream::kOk);
    ASSERT_EQ(stream.GetCapacity(), 4096u);
    // Ten bytes from 4090 end at 4100, four past the buffer, so a single step to 8192 is enough.
    ASSERT_EQ(stream.Seek(4090), FileStream::kOk);
    u32 count = 10;
    EXPECT_EQ(stream.Write("0123456789", count), FileStream::kOk);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(stream.GetCapacity(), 8192u);
    u32 size = 0;
    stream.GetSize(size);
    EXPECT_EQ(size, 4100u);
    EXPECT_EQ(stream.GetPosition(), 4100);
    EXPECT_EQ(ReadAt(stream, 0, 100), CountingBytes(100));       // the old image moved with the buffer
    // The gap runs from the old size 100 up to 4090, across bytes that belong to the first buffer.
    EXPECT_EQ(ReadAt(stream, 100, 3990), Bytes(3990, 0));
    EXPECT_EQ(ReadAt(stream, 4090, 10), Bytes({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));

    count = 4092;   // ends exactly at the capacity: no growth
    // 4100 + 4092 is 8192. A write grows the buffer only when it ends past the capacity, unlike
    // Open, which keeps space free behind a file that fills its blocks.
    ASSERT_EQ(stream.Seek(4100), FileStream::kOk);
    EXPECT_EQ(stream.Write(Bytes(4092, 7).data(), count), FileStream::kOk);
    EXPECT_EQ(stream.GetCapacity(), 8192u);
}

TEST_F(FileStreamTest, AGrowthThatFailsCutsTheWriteAndWritesWhatFits)
{
    PutFile("ten.bin", CountingBytes(10));
    InsertDisc();
    FileStream stream;
    ASSERT_EQ(stream.Open("ten.bin"), FileStream::kOk);
    // MainHeap has 8 MiB and no fallback with memory: a buffer of more than that cannot be made.
    const u32 asked = (8u << 20) + 1000;
    Bytes source = CountingBytes(asked);
    ASSERT_EQ(stream.Seek(3000), FileStream::kOk);
    u32 count = asked;
    // An error here does not mean that nothing happened: the bytes that fit are stored and the
    // size moves to 4000. The caller has to look at the count.
    EXPECT_EQ(stream.Write(source.data(), count), FileStream::kGrowFailed);
    EXPECT_EQ(count, 1000u);   // cut by the growth that failed: what lies below the old capacity
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    u32 size = 0;
    stream.GetSize(size);
    EXPECT_EQ(size, 4000u);
    EXPECT_EQ(ReadAt(stream, 3000, 1000), Bytes(source.begin(), source.begin() + 1000));

    // Here the missing growth is far larger than the ten bytes asked for, so the count stops at 0
    // and the size stays.
    ASSERT_EQ(stream.Seek(16 << 20), FileStream::kOk);
    count = 10;
    EXPECT_EQ(stream.Write(source.data(), count), FileStream::kGrowFailed);
    EXPECT_EQ(count, 0u);
    stream.GetSize(size);
    EXPECT_EQ(size, 4000u);
}

TEST_F(FileStreamTest, SetSizeMovesSizeAndPositionAndGrowsTheBufferZeroFilled)
{
    PutFile("ten.bin", CountingBytes(10));
    InsertDisc();
    FileStream stream;
    ASSERT_EQ(stream.Open("ten.bin"), FileStream::kOk);
    EXPECT_EQ(stream.SetSize(-1), FileStream::kBadRequest);
    EXPECT_EQ(stream.SetSize(5), FileStream::kOk);
    u32 size = 0;
    stream.GetSize(size);
    EXPECT_EQ(size, 5u);
    // SetSize also moves the position to the new end, so a read right after it finds nothing until
    // a Seek.
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_FALSE(stream.IsDirty());   // a new size alone is not a change to write back

    EXPECT_EQ(stream.SetSize(10000), FileStream::kOk);
    // 10000 needs three blocks of 4096.
    EXPECT_EQ(stream.GetCapacity(), 12288u);
    stream.GetSize(size);
    EXPECT_EQ(size, 10000u);
    Bytes expected = CountingBytes(10);   // the bytes past the old size were the file's and stay
    expected.resize(10000, 0);
    EXPECT_EQ(ReadAt(stream, 0, 10000), expected);
    // Unlike Write, SetSize reports a buffer that cannot be made as kBadRequest, and it keeps the
    // old size.
    EXPECT_EQ(stream.SetSize(s32(16u << 20)), FileStream::kBadRequest);   // more than memory holds
    stream.GetSize(size);
    EXPECT_EQ(size, 10000u);
}

TEST_F(FileStreamTest, CloseWritesTheImageBackThroughAWritableDeviceOnlyWhenAWriteChangedIt)
{
    PutFile("save.bin", CountingBytes(10));
    PutFile("keep.bin", CountingBytes(10));
    InsertDisc();
    AttachWritableDevice();
    {
        FileStream stream;
        ASSERT_EQ(stream.Open("keep.bin"), FileStream::kOk);
        EXPECT_EQ(stream.SetSize(5), FileStream::kOk);
        // With the file gone a write-back would fail, so the kOk from Close proves that none was
        // tried after SetSize alone.
        std::filesystem::remove(sRoot + "/keep.bin");   // a write-back would need the file
        EXPECT_EQ(stream.Close(), FileStream::kOk);
    }
    FileStream stream;
    ASSERT_EQ(stream.Open("save.bin"), FileStream::kOk);
    // Two bytes replace the old tail and two go past it, so the write-back must also lengthen the
    // file from 10 to 12.
    ASSERT_EQ(stream.Seek(8), FileStream::kOk);
    u32 count = 4;
    ASSERT_EQ(stream.Write("WXYZ", count), FileStream::kOk);
    EXPECT_EQ(stream.Flush(), FileStream::kOk);
    EXPECT_FALSE(stream.IsDirty());
    Bytes expected = CountingBytes(8);
    expected.insert(expected.end(), {'W', 'X', 'Y', 'Z'});
    EXPECT_EQ(HostFile("save.bin"), expected);
    // With the stream no longer dirty, Flush succeeds without a change to carry.
    EXPECT_EQ(stream.Flush(), FileStream::kOk);   // nothing to write

    ASSERT_EQ(stream.Seek(0), FileStream::kOk);
    count = 1;
    ASSERT_EQ(stream.Write("!", count), FileStream::kOk);
    // No Flush comes before this, so Close must write the change itself.
    EXPECT_EQ(stream.Close(), FileStream::kOk);
    expected[0] = '!';
    EXPECT_EQ(HostFile("save.bin"), expected);
}

TEST_F(FileStreamTest, AFlushThatCannotWriteAnswersMinus50AndStaysDirty)
{
    PutFile("disc.bin", CountingBytes(10));
    PutFile("gone.bin", CountingBytes(10));
    InsertDisc();
    {
        // The read-only disc: the file opens for update but takes no bytes.
        FileStream stream;
        ASSERT_EQ(stream.Open("disc.bin"), FileStream::kOk);
        u32 count = 2;
        ASSERT_EQ(stream.Write("zz", count), FileStream::kOk);
        EXPECT_EQ(stream.Flush(), FileStream::kBadRequest);
        EXPECT_TRUE(stream.IsDirty());
        EXPECT_EQ(ReadAt(stream, 0, 2), Bytes({'z', 'z'}));   // the data stays in memory
        // Close passes on the failed write-back but closes the stream anyway, and the change is
        // lost. A caller that wants to try again must call Flush while the stream is open.
        EXPECT_EQ(stream.Close(), FileStream::kBadRequest);
        EXPECT_EQ(stream.IsOpen(), 0);
        EXPECT_EQ(HostFile("disc.bin"), CountingBytes(10));
    }
    AttachWritableDevice();
    // A file that went away: creating it changes nothing, so there is still no file to write to.
    FileStream stream;
    ASSERT_EQ(stream.Open("gone.bin"), FileStream::kOk);
    // The image is already in memory, so the stream goes on working after its file is removed; the
    // loss shows only at the flush.
    std::filesystem::remove(sRoot + "/gone.bin");
    u32 count = 1;
    ASSERT_EQ(stream.Write("g", count), FileStream::kOk);
    EXPECT_EQ(stream.Flush(), FileStream::kBadRequest);
    EXPECT_TRUE(stream.IsDirty());
    WriteHostFile(sRoot + "/gone.bin", CountingBytes(3));   // back again: the next flush gets through
    // This second try works because the failed flush kept both the dirty mark and the data.
    EXPECT_EQ(stream.Flush(), FileStream::kOk);
    EXPECT_FALSE(stream.IsDirty());
    Bytes expected = CountingBytes(10);
    expected[0] = 'g';
    // The file came back with 3 bytes and now has 10: a flush writes the whole image, not just the
    // byte that changed.
    EXPECT_EQ(HostFile("gone.bin"), expected);
}

TEST_F(FileStreamTest, TheDestructorClosesAndWritesBack)
{
    PutFile("save.bin", CountingBytes(4));
    InsertDisc();
    AttachWritableDevice();
    {
        // The inner block ends the stream's life before the file is checked. No Close is called,
        // and a destructor has no result through which a failed write-back could be reported.
        FileStream stream;
        ASSERT_EQ(stream.Open("save.bin"), FileStream::kOk);
        u32 count = 2;
        ASSERT_EQ(stream.Write("ok", count), FileStream::kOk);
    }
    EXPECT_EQ(HostFile("save.bin"), Bytes({'o', 'k', 2, 3}));
}

TEST_F(FileStreamTest, CreateAndDeleteCheckWhetherTheFileExists)
{
    PutFile("here.bin", CountingBytes(4));
    InsertDisc();
    FileStream stream;
    EXPECT_EQ(stream.Create("here.bin"), FileStream::kFileExists);
    EXPECT_EQ(stream.Create("new.bin"), FileStream::kOk);
    // A path that is not accepted gets the same kind of answer as an ordinary failure:
    // kCreateFailed here, and kNoSuchFile for Delete below, although here.bin exists.
    EXPECT_EQ(stream.Create("../new.bin"), FileStream::kCreateFailed);
    EXPECT_EQ(stream.Delete("missing.bin"), FileStream::kNoSuchFile);
    EXPECT_EQ(stream.Delete("../here.bin"), FileStream::kNoSuchFile);
    EXPECT_EQ(stream.Delete("here.bin"), FileStream::kOk);

    // The file still opens after the Delete that answered kOk, because the disc itself is not
    // changed.
    ASSERT_EQ(stream.Open("here.bin"), FileStream::kOk);
    // An open stream refuses before it looks at the path, whichever file is named.
    EXPECT_EQ(stream.Create("new.bin"), FileStream::kAlreadyOpen);
    EXPECT_EQ(stream.Delete("here.bin"), FileStream::kAlreadyOpen);
}

TEST_F(FileStreamTest, SetPathNamesTheFileAFlushWritesTo)
{
    PutFile("a.bin", CountingBytes(4));
    PutFile("b.bin", CountingBytes(4));
    InsertDisc();
    AttachWritableDevice();
    FileStream stream;
    ASSERT_EQ(stream.Open("a.bin"), FileStream::kOk);
    // Changes the name alone. The image loaded from a.bin stays in memory and will go to b.bin.
    stream.SetPath("b.bin");
    char pathText[4];
    // Four places hold three characters and the terminator, hence "b.b".
    FixedString path(pathText, 4);   // a short buffer cuts the path it receives
    stream.GetPath(path);
    EXPECT_STREQ(path.CStr(), "b.b");
    u32 count = 1;
    ASSERT_EQ(stream.Write("B", count), FileStream::kOk);
    EXPECT_EQ(stream.Close(), FileStream::kOk);
    EXPECT_EQ(HostFile("a.bin"), CountingBytes(4));
    // The first byte is the one written, and the other three come from the loaded image.
    EXPECT_EQ(HostFile("b.bin"), Bytes({'B', 1, 2, 3}));
}

} // namespace filestream_test
