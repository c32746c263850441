// Text through streams: strings through the storable stream, lines from a file stream, and the log file.
#include <gtest/gtest.h>

#include <string>

#include "heap_test_support.h"
#include "io/e_filesystem.h"
#include "io/e_logfile.h"
#include "io/e_storable.h"
#include "stream_test_support.h"
#include "text/e_fixedstring.h"
#include "text/e_log.h"
#include "text/e_string.h"
#include "text/e_wstring.h"

using namespace streamtest;

namespace textio_test {

using StoredStrings = heaptest::WithMainHeap;

// Copies the written bytes into one contiguous buffer. The tests compare it with the expected
// bytes and hand its address to EMemoryReadStream, so the copy has to stay alive while that stream
// reads.
Bytes Contents(const EMemoryStream& stream)
{
    Bytes b;
    for (u32 i = 0; i < stream.GetSize(); ++i)
        b.push_back(stream.ByteAt(i));
    return b;
}

// The stream holds neither type tags nor lengths, just text and terminators, so strings must be
// read back in the order and kinds they were written. Results count characters with the
// terminator, not bytes: the wide string answers 2 although it takes 4 bytes. In all 4 + 4 + 4 + 1
// = 13 bytes are written.
TEST_F(StoredStrings, EachStringKindWritesItsTextAndTerminatorAndReadsBackEqual)
{
    EMemoryStream out;
    EString narrow("abc");
    EXPECT_EQ(out.WriteString(narrow), 4u);
    EXPECT_EQ(Contents(out), (Bytes{'a', 'b', 'c', 0}));

    const EWChar accented[] = {0x00E9, 0};
    EWString wide(accented);
    EXPECT_EQ(out.WriteString(wide), 2u);
    char array[8];
    EFixedString fixed(array, sizeof array);
    fixed.Assign("fix");
    EXPECT_EQ(out.WriteString(fixed), 4u);
    EXPECT_EQ(out.WriteString(EString()), 1u) << "an empty string is its terminator";
    EXPECT_EQ(Contents(out), (Bytes{'a', 'b', 'c', 0, 0x00, 0xE9, 0x00, 0x00, 'f', 'i', 'x', 0, 0}))
        << "UTF-16 units big-endian";

    Bytes bytes = Contents(out);
    EMemoryReadStream in(bytes.data(), u32(bytes.size()));
    // This string and the one named empty start with other text, so equality afterwards shows that
    // reading replaces the contents rather than appending.
    EString narrowBack("old");
    EWString wideBack;
    char backArray[8];
    EFixedString fixedBack(backArray, sizeof backArray);
    EString empty("not empty");
    EXPECT_EQ(in.ReadString(narrowBack), 4u);
    EXPECT_EQ(in.ReadString(wideBack), 2u);
    EXPECT_EQ(in.ReadString(fixedBack), 4u);
    EXPECT_EQ(in.ReadString(empty), 1u);
    EXPECT_STREQ(narrowBack.CStr(), "abc");
    EXPECT_EQ(wideBack.CompareCase(accented), 0);
    EXPECT_STREQ(fixedBack.CStr(), "fix");
    EXPECT_TRUE(empty.IsEmpty());
}

// The result of ReadString is what was consumed, not what was kept: 2000 letters and the
// terminator give 2001, while the string holds 79.
TEST_F(StoredStrings, LongTextsAreCutAsTheStreamReaderCutsThemAndFullyConsumed)
{
    // A text longer than the 1024-byte read buffer is cut where the stream's reader cuts it, and the whole
    // text is consumed so that what follows is read in step.
    EMemoryStream out;
    out.WriteString(EString(std::string(2000, 'n').c_str()));
    out.WriteString(EString("next"));
    char small[4];
    EFixedString fixed(small, sizeof small);
    out.WriteString(EString("toolong"));

    Bytes bytes = Contents(out);
    EMemoryReadStream in(bytes.data(), u32(bytes.size()));
    EString text;
    EXPECT_EQ(in.ReadString(text), 2001u);
    EXPECT_EQ(text.Length(), 79u);
    // Reading "next" whole proves that the cut text left nothing behind in the stream.
    EXPECT_EQ(in.ReadString(text), 5u);
    EXPECT_STREQ(text.CStr(), "next");
    // "toolong" takes 7 + 1 = 8 characters from the stream; the array of 4 keeps three and its
    // terminator.
    EXPECT_EQ(in.ReadString(fixed), 8u);
    EXPECT_STREQ(fixed.CStr(), "too") << "a fixed string keeps what fits its array";
}

// Fixture for reading lines from a file on the scratch disc. The file is put there before the file
// system starts, because the tests open it without indexing the disc again. It has one CR LF and
// no line end after "cd", so both ways of ending a line are met.
class FileLines : public testing::Test {
protected:
    void SetUp() override
    {
        disc.Put("data/crlf.txt", {'a', 'b', '\r', '\n', 'c', 'd'});
        heaptest::GiveMainHeap();
        ASSERT_EQ(gFileSystem.Init(kStreamKeyUnset), 1);
    }
    ScratchDisc disc;
};

// The result is the line's length without its line end: "ab" gives 2 although four bytes were
// read. At the end of the file the result is 0 and the string is emptied, so no stale "cd"
// remains.
TEST_F(FileLines, LinesComeFromADiscStreamUntilItsEnd)
{
    EStream* stream = EFileOpen("data/crlf.txt", "rb");
    ASSERT_NE(stream, nullptr);
    EString line("x");
    EXPECT_EQ(EFileReadLine(line, stream), 2);
    EXPECT_STREQ(line.CStr(), "ab");
    EXPECT_EQ(EFileReadLine(line, stream), 2);
    EXPECT_STREQ(line.CStr(), "cd");
    EXPECT_EQ(EFileReadLine(line, stream), 0);
    EXPECT_TRUE(line.IsEmpty());
    EFileClose(stream);

    // The first stream has been read to its end, so the wide reader gets a new one over the same
    // bytes.
    stream = EFileOpen("data/crlf.txt", "rb");
    ASSERT_NE(stream, nullptr);
    EWString wide;
    EXPECT_EQ(EFileReadLine(wide, stream), 2);
    EXPECT_STREQ(wide.ToNarrow().CStr(), "ab");
    EXPECT_EQ(EFileReadLine(wide, stream), 2);
    EXPECT_STREQ(wide.ToNarrow().CStr(), "cd");
    EXPECT_EQ(EFileReadLine(wide, stream), 0);
    EFileClose(stream);
}

// Fixture that collects the log in a string beside the log file. SetUp passes the fixture itself
// as the sink's context, so TearDown must take the sink away again, or later messages would be
// written into a destroyed object. TearDown also runs after a failed ASSERT, which keeps an open
// log file from reaching the next test.
class LogFile : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        SubSetLogSink(&LogFile::Sink, this);
    }
    void TearDown() override
    {
        // Tests that closed the file themselves come through here too, so closing must be harmless
        // with no file open.
        ELogFileClose();
        SubSetLogSink(nullptr, nullptr);
    }
    // The hook takes a plain function and a context pointer, hence a static method that gets the
    // fixture back from self.
    static void Sink(const char* text, void* self) { static_cast<LogFile*>(self)->sink += text; }

    std::string sink;
};

// The file is an extra destination, not a replacement: "after" comes when the file is closed and
// reaches just the sink.
TEST_F(LogFile, MessagesGoToTheOpenFileUntilItIsClosed)
{
    WriteCapture::Register();
    ASSERT_EQ(ELogFileOpen("logs/run.log"), 1);
    EXPECT_TRUE(ELogFileIsOpen());
    ELog("x=%d\n", 5);
    ELog("%s", "second\n");
    ELogFileClose();
    EXPECT_FALSE(ELogFileIsOpen());
    ELog("after\n");
    EXPECT_EQ(AsText(WriteCapture::Written()["logs/run.log"]), "x=5\nsecond\n");
    EXPECT_EQ(sink, "x=5\nsecond\nafter\n") << "the sink sees every message as before";
}

// The first file is checked before anything closes the log explicitly, so its text can be there
// only through the second open.
TEST_F(LogFile, OpeningAnotherFileClosesTheFirst)
{
    WriteCapture::Register();
    ASSERT_EQ(ELogFileOpen("a.log"), 1);
    ELog("one\n");
    ASSERT_EQ(ELogFileOpen("b.log"), 1);
    EXPECT_EQ(AsText(WriteCapture::Written()["a.log"]), "one\n") << "closed when the second opened";
    ELog("two\n");
    ELogFileClose();
    EXPECT_EQ(AsText(WriteCapture::Written()["b.log"]), "two\n");
}

// This fixture's SetUp does not start the file system, so the test does it and registers no write
// opener. The failed open must leave logging to the sink working.
TEST_F(LogFile, WithoutAWriteOpenerNothingOpensAndLoggingGoesOn)
{
    ASSERT_EQ(gFileSystem.Init(kStreamKeyUnset), 1);
    EXPECT_EQ(ELogFileOpen("logs/run.log"), 0);
    EXPECT_FALSE(ELogFileIsOpen());
    ELog("x=%d\n", 5);
    EXPECT_EQ(sink, "x=5\n");
    ELogFileClose();
}

} // namespace textio_test
