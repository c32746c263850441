// The game file class over a stream in memory (typed fields, texts) and over the scratch disc (opening,
// the read-only disc, paths that would leave the disc).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/scratch_disc.h"
#include "byte_builders.h"
#include "foundation/ctgfile.h"

namespace ctgfile_test {

using streamtest::BE;
using streamtest::ByteStream;
using streamtest::Bytes;

// A file over bytes in memory; the stream belongs to the file.
struct MemoryFile {
    // The stream member is declared before the file and so is built first; the file's constructor
    // needs it. Swapping the two declarations would hand over an unset pointer.
    explicit MemoryFile(Bytes bytes = {}) : stream(new ByteStream(std::move(bytes))), file(stream, "memory.bin") {}
    // Kept to look at the bytes behind the file. It must not be deleted here and is good only
    // while the file lives.
    ByteStream* stream;
    CtgFile     file;
};

class CtgFileMemory : public gametest::ScratchDisc {};

TEST_F(CtgFileMemory, WriteStringTakesOneLengthByteUpTo254AndTheLongFormFrom255)
{
    // The byte 0xFF marks the long form and is followed by the length in four bytes, so 254 is the
    // largest length one byte can hold. 300 is 0x012C and gives FF 00 00 01 2C.
    struct Case { u32 length; Bytes prefix; } cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0x00, 0x00, 0x00, 0xFF}},
        {300, {0xFF, 0x00, 0x00, 0x01, 0x2C}},
    };
    for (const Case& c : cases) {
        MemoryFile m;
        const std::string text(c.length, 'q');
        EXPECT_TRUE(m.file.WriteString(text.c_str())) << c.length;
        Bytes expected = c.prefix;
        // The text follows its length without a terminator.
        expected.insert(expected.end(), text.begin(), text.end());
        EXPECT_EQ(m.stream->Data(), expected) << c.length;
    }
}

TEST_F(CtgFileMemory, TypedFieldsAreMostSignificantByteFirst)
{
    MemoryFile m;
    EXPECT_TRUE(m.file.WriteU8(0xAB));
    EXPECT_TRUE(m.file.WriteU32(0x01020304u));
    EXPECT_TRUE(m.file.WriteFloat(1.0f));
    // 1.0f goes out as its bit pattern 0x3F800000. One byte, one word and one float make nine
    // bytes, and the three written next bring the stream to 12.
    EXPECT_EQ(m.stream->Data(), (Bytes{0xAB, 0x01, 0x02, 0x03, 0x04, 0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(m.file.Write("xyz", 3), 3u);   // the bytes reach the stream and the count comes back
    EXPECT_EQ(m.stream->Data().size(), 12u);

    // 0xC0490FDB is the single-precision pattern of minus pi. Putting it in as a word shows that
    // ReadFloat takes the bits over without converting the number.
    MemoryFile r(BE().u8v(0x7F).u32v(0x12345678u).u32v(0xC0490FDBu).bytes);
    u8 byte = 0;
    u32 word = 0;
    f32 value = 0.0f;
    EXPECT_TRUE(r.file.ReadU8(byte));
    EXPECT_TRUE(r.file.ReadU32(word));
    EXPECT_TRUE(r.file.ReadFloat(value));
    EXPECT_EQ(byte, 0x7F);
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_FLOAT_EQ(value, -3.14159274f);
}

TEST_F(CtgFileMemory, TypedReadsWantEveryByteWhileReadBlockTakesAnyBytes)
{
    {
        MemoryFile m(Bytes{1, 2, 3});
        // Starts at a value other than 0, since a failed typed read must clear its output instead
        // of leaving the old value or the bytes it did get.
        u32 word = 99;
        EXPECT_FALSE(m.file.ReadU32(word));
        EXPECT_EQ(word, 0u);
    }
    {
        MemoryFile m(Bytes{1, 2});
        f32 value = 5.0f;
        EXPECT_FALSE(m.file.ReadFloat(value));
        EXPECT_EQ(value, 0.0f);
    }
    {
        MemoryFile m(Bytes{});
        u8 byte = 9;
        EXPECT_FALSE(m.file.ReadU8(byte));
        EXPECT_EQ(byte, 0);
    }
    {
        MemoryFile m(Bytes{1, 2, 3});
        // ReadBlock does not say how many bytes arrived, so a caller that needs all four cannot
        // tell from its true.
        u8 block[4] = {};
        EXPECT_TRUE(m.file.ReadBlock(block, 4));    // three of four bytes count as a read
        EXPECT_FALSE(m.file.ReadBlock(block, 4));   // nothing left
    }
}

TEST_F(CtgFileMemory, ReadStringRoundTripsEveryLengthForm)
{
    for (u32 length : {0u, 5u, 254u, 255u, 1000u}) {
        MemoryFile m;
        const std::string text(length, 'z');
        ASSERT_TRUE(m.file.WriteString(text.c_str()));
        ASSERT_TRUE(m.file.WriteU8(0x5A));
        // Writing left the position at the end, so it has to go back before the text can be read.
        m.file.Seek(0);
        // One byte more than the text for the terminator. The filler is not zero, so the
        // terminator found below must come from ReadString.
        std::vector<char> buffer(length + 1, '#');
        EXPECT_TRUE(m.file.ReadString(buffer.data(), length + 1)) << length;
        EXPECT_EQ(std::string(buffer.data()), text);
        // The marker byte comes back only if the length bytes, one or five of them, and the whole
        // text were consumed and nothing more.
        u8 after = 0;
        EXPECT_TRUE(m.file.ReadU8(after));   // the position is right after the text
        EXPECT_EQ(after, 0x5A);
    }
}

TEST_F(CtgFileMemory, ReadStringRefusesTextsLongerThanItsCapacityAndCutTexts)
{
    // The capacity includes the terminator: four letters need 5, five letters need 6 and are
    // refused. A refusal leaves an empty text, except with capacity 0, where a null text in the
    // row stands for a buffer that must stay untouched. In the row with the cut length, two of the
    // four length bytes are there.
    struct Case { const char* what; Bytes bytes; u32 capacity; bool ok; const char* text; } cases[] = {
        {"fits with its terminator", BE().u8v(4).text("abcd", false).bytes, 5, true, "abcd"},
        {"one byte too long", BE().u8v(5).text("abcde", false).bytes, 5, false, ""},
        {"long form beyond the buffer", BE().u8v(255).u32v(0xFFFFFFF0u).text("ab", false).bytes, 64, false, ""},
        {"text cut by the end", BE().u8v(10).text("abcd", false).bytes, 64, false, ""},
        {"long length cut", BE().u8v(255).u16v(0).bytes, 64, false, ""},
        {"no length at all", Bytes{}, 64, false, ""},
        {"zero capacity", BE().u8v(0).bytes, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        MemoryFile m(c.bytes);
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(m.file.ReadString(buffer, c.capacity), c.ok) << c.what;
        if (c.text)
            EXPECT_STREQ(buffer, c.text) << c.what;
        else
            EXPECT_EQ(buffer[0], '#') << c.what;   // nothing may be written into an empty buffer
    }
}

TEST_F(CtgFileMemory, SizeKeepsThePositionAndAFileWithoutAStreamIsEmpty)
{
    MemoryFile m(streamtest::CountingBytes(40));
    EXPECT_EQ(m.file.Seek(12), 1);
    // The size must come back without moving the position set above, as the next check confirms.
    EXPECT_EQ(m.file.Size(), 40u);
    EXPECT_EQ(m.file.Tell(), 12u);
    EXPECT_STREQ(m.file.GetName(), "memory.bin");

    CtgFile none(nullptr, "none");
    u8 byte[2];
    EXPECT_EQ(none.Read(byte, 2), 0u);
    EXPECT_EQ(none.Write(byte, 2), 0u);
    // Seek answers 1 even with no stream to move, so its result cannot tell whether a stream is
    // there.
    EXPECT_EQ(none.Seek(3), 1);
    EXPECT_EQ(none.Tell(), 0u);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_FALSE(none.WriteU8(1));
    EXPECT_TRUE(none.WriteBlock(byte, 0));   // nothing asked, nothing missing
}

class CtgFileDisc : public gametest::ScratchDisc {};

TEST_F(CtgFileDisc, OpensFilesOfTheDiscAndNamesThemByPath)
{
    PutFile("data/table.bin", BE().u32v(0xCAFEF00Du).text("hi").bytes);
    InsertDisc();
    CtgFile* file = CtgFileSystem::Open("data/table.bin", false);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetName(), "data/table.bin");
    // Four bytes for the word, two for "hi" and one for its terminator.
    EXPECT_EQ(file->Size(), 7u);
    u32 word = 0;
    EXPECT_TRUE(file->ReadU32(word));
    EXPECT_EQ(word, 0xCAFEF00Du);
    CtgFileSystem::Close(file);
    // Closing null is allowed, and the path test below relies on it for each path that does not
    // open.
    CtgFileSystem::Close(nullptr);
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);   // closing the file closed its stream

    EXPECT_EQ(CtgFileSystem::Open("data/missing.bin", false), nullptr);
    // Names are matched without regard to upper and lower case.
    EXPECT_TRUE(CtgFileSystem::Exists("DATA/TABLE.BIN"));
    EXPECT_FALSE(CtgFileSystem::Exists("data/missing.bin"));
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);
    // On this disc a 1 from Create or Delete says that the path was acceptable, not that a file
    // was made or removed.
    EXPECT_EQ(CtgFileSystem::Create("data/new.bin"), 1);
    EXPECT_EQ(CtgFileSystem::Delete("data/table.bin"), 1);
    EXPECT_TRUE(CtgFileSystem::Exists("data/table.bin"));   // the disc is not changed
}

TEST_F(CtgFileDisc, WritesToTheReadOnlyDiscAnswerNothingWritten)
{
    PutFile("save.bin", Bytes(16, 0x11));
    InsertDisc();
    CtgFile* file = CtgFileSystem::Open("save.bin", true);
    ASSERT_NE(file, nullptr);
    // The file opens, and the refusal shows only in the writes: Write reports a count of 0, the
    // typed writes and WriteBlock report false.
    EXPECT_EQ(file->Write("abcd", 4), 0u);
    EXPECT_FALSE(file->WriteBlock("abcd", 4));
    EXPECT_FALSE(file->WriteU32(7));
    EXPECT_FALSE(file->WriteString("text"));
    CtgFileSystem::Close(file);
    EXPECT_EQ(HostFile("save.bin"), Bytes(16, 0x11));
}

TEST_F(CtgFileDisc, PathsThatWouldLeaveTheDiscRootOpenNothing)
{
    PutFile("top.bin", Bytes{1});
    PutFile("data/a..b.bin", Bytes{2});
    PutFile("..hidden", Bytes{3});
    const std::string folder = "d/" + std::string(120, 'f') + "/";   // host names stay below 255 characters
    // The folder part takes 123 characters and the name fills up to kPathCapacity - 1, the longest
    // path that still leaves room for a terminator.
    const std::string longest = folder + std::string(kPathCapacity - 1 - folder.size(), 'n');   // 259
    const std::string tooLong = longest + "n";
    PutFile(longest, Bytes{4});
    // This file exists too, so failing to open it is due to the length of the path and not to a
    // missing file.
    PutFile(tooLong, Bytes{5});
    InsertDisc();
    struct Case { const char* path; bool opens; } cases[] = {
        {"top.bin", true},
        {"./top.bin", true},
        {"data/a..b.bin", true},          // dots inside a name are a name
        {"..hidden", true},
        {"/top.bin", false},              // absolute
        {"\\top.bin", false},
        {"c:top.bin", false},             // a drive
        {"../top.bin", false},
        {"data/../top.bin", false},       // refused even though it would stay inside
        {"data\\..\\top.bin", false},
        {"data/..", false},
        {longest.c_str(), true},
        {tooLong.c_str(), false},         // the file's name could not hold it
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        // A null char pointer must not be streamed into the failure message, so it is replaced by
        // a readable text.
        const char* shown = c.path ? c.path : "(null)";
        CtgFile* file = CtgFileSystem::Open(c.path, false);
        EXPECT_EQ(file != nullptr, c.opens) << shown;
        CtgFileSystem::Close(file);
        // Exists, Create and Delete must judge a path exactly as Open does; a path rule added to
        // one of them has to hold for all four.
        EXPECT_EQ(CtgFileSystem::Exists(c.path), c.opens) << shown;
        EXPECT_EQ(CtgFileSystem::Create(c.path), c.opens ? 1 : 0) << shown;
        EXPECT_EQ(CtgFileSystem::Delete(c.path), c.opens ? 1 : 0) << shown;
    }
}

} // namespace ctgfile_test
