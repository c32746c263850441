// The disc file system: opener choice, disc stream block reads, path splitting and the stdio-style layer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "heap_test_support.h"
#include "io/e_discstream.h"
#include "io/e_filesystem.h"
#include "sdk_dvd.h"
#include "sdk_hostfile.h"
#include "sdk_test.h"
#include "stream_test_support.h"
#include "text/e_string.h"

using namespace streamtest;

namespace filesystem_test {

// Runs the global file system against a scratch disc and checks what callers get back, from the
// mode string down to the disc request it causes. The fixture fills the disc and initialises
// gFileSystem before a case runs. An open then turns its mode into an access key, picks the best
// registered opener and asks that opener's factory for a stream. Cases that write must first give
// the host service a folder and take it away at the end, because other cases count on its absence.
// The path and text cases at the end use no fixture and work on plain buffers or memory streams.
class FileSystemTest : public testing::Test {
protected:
    // The files are put on the disc and the main heap is given before Init. Init must answer 1,
    // which it does only when the file system is not already initialised, so a case cannot start
    // on openers left by another.
    void SetUp() override
    {
        disc.Put("data/counting.bin", CountingBytes(10000));
        disc.Put("data/small.bin", CountingBytes(100));
        disc.Put("data/lines.txt", {'a', 'b', '\n', 'c', 'd'});
        heaptest::GiveMainHeap();
        ASSERT_EQ(gFileSystem.Init(kStreamKeyUnset), 1);
    }

    // Reads the stream's handle as a DVDFileInfo, whose cb.offset and cb.length show the last disc
    // request. Use it only on streams made by EDiscStream, since the cast is unchecked.
    static const DVDFileInfo& File(EStream* stream) { return *static_cast<DVDFileInfo*>(stream->GetHandle()); }

    ScratchDisc disc;
};

// These three factories are only compared by address to tell which entry was chosen. No case opens
// a stream through them, so their null result does not matter.
EStream* DeviceFactory(u32, const char*, const char*, u32, u32, u32) { return nullptr; }
EStream* ExtensionFactory(u32, const char*, const char*, u32, u32, u32) { return nullptr; }
EStream* VariantFactory(u32, const char*, const char*, u32, u32, u32) { return nullptr; }

// The access key is 1 for reading, 2 for writing and 3 for both. The host opener is registered for
// exactly 2, and keys are compared whole rather than as bits, so "r+" and "w+" with key 3 fall to
// the disc opener although they ask for writing.
TEST_F(FileSystemTest, ModesChooseTheDiscOpenerForReadsAndTheHostOpenerForWrites)
{
    struct Case {
        const char*    mode;
        u32            access;
        EStreamFactory opener;
    } cases[] = {
        {"rb", 1, &EDiscStream::Open}, {"r", 1, &EDiscStream::Open},   {"r+", 3, &EDiscStream::Open},
        {"w+", 3, &EDiscStream::Open}, {"wb", 2, &EHostStream::Open},  {"w", 2, &EHostStream::Open},
        {"a", 2, &EHostStream::Open},  {"ab", 2, &EHostStream::Open},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EModeAccessKey(c.mode), c.access) << c.mode;
        const EStreamOpener* o = gFileSystem.ChooseOpener(gFileSystem.GetDefaultDevice(), EModeAccessKey(c.mode),
                                                          kStreamKeyUnset, "");
        ASSERT_NE(o, nullptr) << c.mode;
        EXPECT_EQ(o->factory, c.opener) << c.mode;
    }
    // The mode flags are a different value from the access key: "w" has key 2 but flags 0x10002,
    // so one cannot stand in for the other.
    EXPECT_EQ(EModeFlags("w"), 0x10002u);
    EXPECT_EQ(EModeFlags("a+"), 0x7u);
    EXPECT_EQ(gFileSystem.GetDefaultDevice(), 3u) << "an unset default device becomes 3";
}

TEST_F(FileSystemTest, WriteOpensFailBecauseTheHostServiceIsAbsent)
{
    EXPECT_EQ(EFileOpen("data/out.bin", "wb"), nullptr);
    // A non-null junk pointer goes in, so the null found afterwards proves that a failed Open
    // clears the caller's pointer.
    EStream* stream = reinterpret_cast<EStream*>(1);
    EXPECT_EQ(gFileSystem.Open(&stream, "data/counting.bin", "w", kStreamKeyUnset, kStreamKeyUnset, 0), 0);
    EXPECT_EQ(stream, nullptr);

    EStream* read = EFileOpen("data/counting.bin", "r+");
    ASSERT_NE(read, nullptr) << "r+ reads from the disc";
    EXPECT_EQ(read->GetSize(), 10000u);
    // The stream was opened with "r+", yet a disc stream takes no bytes, so Write reports 0
    // written.
    EXPECT_EQ(read->Write("x", 1), 0u);
    EFileClose(read);
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);
}

// With the host's file service given a folder, write opens through the file system reach files there: 'w'
// empties the file, 'a' keeps it and writes at its end, a seek stays inside what was written, and no name
// reaches a file outside the folder.
TEST_F(FileSystemTest, WriteOpensGoToTheHostFolderAndNoNameLeavesIt)
{
    // The host folder lies one level below the scratch disc's root, so a name that climbs out with
    // ".." would land in that root, where the case can look for it.
    const std::string folder = disc.Root() + "/host";
    std::filesystem::create_directories(folder);
    SubSetHostFileFolder(folder);
    // Reads the file with the standard library instead of the engine's streams, so the check does
    // not depend on the code under test. Call it after the stream is closed.
    auto hostBytes = [&folder](const char* name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    EStream* out = EFileOpen("dump.txt", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(EFileWrite("abc", 1, 3, out), 3u);
    EXPECT_EQ(EFileTell(out), 3u);
    EXPECT_EQ(out->GetSize(), 3u);
    // After "abc" the position goes back to 1 and "X" replaces the "b", giving "aXc". The size
    // stays 3, which is why the seek to 10 below stops at 3.
    EXPECT_EQ(out->Seek(1, 0), 1u);
    EXPECT_EQ(EFileWrite("X", 1, 1, out), 1u);
    EXPECT_EQ(out->Seek(10, 0), 3u) << "a seek past what was written stops at its end";
    EFileClose(out);
    EXPECT_EQ(hostBytes("dump.txt"), "aXc");

    EStream* append = EFileOpen("dump.txt", "a");
    ASSERT_NE(append, nullptr);
    // An append open starts at the end of the existing three bytes, so "de" lands behind "aXc".
    EXPECT_EQ(EFileTell(append), 3u);
    EXPECT_EQ(EFileWrite("de", 1, 2, append), 2u);
    EFileClose(append);
    EXPECT_EQ(hostBytes("dump.txt"), "aXcde");

    // Nothing is written between open and close, so the emptying must come from the open itself.
    EFileClose(EFileOpen("dump.txt", "w"));
    EXPECT_EQ(hostBytes("dump.txt"), "") << "a 'w' open empties the file";

    // The first three names point outside the folder, by climbing or by an absolute path. The last
    // two do not, and are refused as well.
    for (const char* name : {"../escape.txt", "/tmp/escape.txt", "sub/../../escape.txt", "slot0.card", ""})
        EXPECT_EQ(EFileOpen(name, "wb"), nullptr) << name;
    EXPECT_FALSE(std::filesystem::exists(disc.Root() + "/escape.txt"));
    // Takes the service away again, both for the check below and for later cases that expect write
    // opens to fail.
    SubSetHostFileFolder("");
    EXPECT_EQ(EFileOpen("dump.txt", "a"), nullptr) << "without the service no write open succeeds";
}

// A written file is read back through the opener that wrote it (a read open of its name goes to the disc),
// and renamed on the host in one step.
TEST_F(FileSystemTest, AWrittenFileReadsBackAndIsRenamedOnTheHost)
{
    const std::string folder = disc.Root() + "/host";
    std::filesystem::create_directories(folder);
    SubSetHostFileFolder(folder);
    EStream* out = EFileOpen("new.ngh", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(EFileWrite("abcd", 1, 4, out), 4u);
    EFileClose(out);
    EXPECT_EQ(EFileOpen("new.ngh", "rb"), nullptr) << "the disc has no such file";

    EStream* back = nullptr;
    // OpenWritten goes to the host side directly. A normal "rb" open has access key 1, which the
    // host opener does not qualify for.
    ASSERT_EQ(gFileSystem.OpenWritten(&back, "new.ngh"), 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSize(), 4u);
    // The fifth byte stays zero and ends the string, since Read stores only the four bytes of the
    // file.
    char text[5] = {};
    EXPECT_EQ(back->Read(text, 4), 4u);
    EXPECT_STREQ(text, "abcd");
    EFileClose(back);
    EXPECT_EQ(gFileSystem.OpenWritten(nullptr, "missing.ngh"), 0);

    EXPECT_EQ(gFileSystem.Rename("new.ngh", "live.ngh"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder + "/live.ngh"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.ngh"));
    EXPECT_EQ(gFileSystem.Rename("new.ngh", "live.ngh"), 0) << "nothing under the old name any more";
    // The new name is held to the folder just like the name of an open. The refused renames must
    // leave live.ngh where it is, which is checked after them.
    EXPECT_EQ(gFileSystem.Rename("live.ngh", "../escape.ngh"), 0);
    EXPECT_EQ(gFileSystem.Rename(nullptr, "x.ngh"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/live.ngh"));
    SubSetHostFileFolder("");
    EXPECT_EQ(gFileSystem.Rename("live.ngh", "other.ngh"), 0) << "without the service";
}

TEST_F(FileSystemTest, EachOpenerIsRegisteredOnce)
{
    EXPECT_EQ(gFileSystem.GetOpenerCount(), 2u);
    // A second Init answers 0 and adds no openers, so the count stays at 2.
    EXPECT_EQ(gFileSystem.Init(kStreamKeyUnset), 0) << "already initialised";
    EXPECT_EQ(gFileSystem.GetOpenerCount(), 2u);
    // This entry equals the one Init made, so it is accepted with 1 but not stored twice. Of the
    // three calls only ".arc" adds an entry; "arc" then matches it once the dot is dropped, and
    // the count goes from 2 to 3.
    EXPECT_EQ(gFileSystem.RegisterOpener(&EHostStream::Open, kStreamKeyUnset, 2, kStreamKeyUnset, ""), 1);
    EXPECT_EQ(gFileSystem.RegisterOpener(&EHostStream::Open, kStreamKeyUnset, 2, kStreamKeyUnset, ".arc"), 1);
    EXPECT_EQ(gFileSystem.RegisterOpener(&EHostStream::Open, kStreamKeyUnset, 2, kStreamKeyUnset, "arc"), 1);
    EXPECT_EQ(gFileSystem.GetOpenerCount(), 3u) << "a leading dot of the extension is skipped";
}

TEST_F(FileSystemTest, ShutdownUndoesInitSoThatTheNextInitStartsAfresh)
{
    // An extra opener is added so that one surviving the shutdown would show up as a count of 3
    // instead of 2 after the next Init.
    EXPECT_EQ(gFileSystem.RegisterOpener(&DeviceFactory, 9, 1, kStreamKeyUnset, ""), 1);
    EXPECT_EQ(gFileSystem.GetOpenerCount(), 3u);
    gFileSystem.Shutdown();
    EXPECT_FALSE(gFileSystem.IsInitialised());
    EXPECT_EQ(gFileSystem.GetOpenerCount(), 0u);
    EXPECT_EQ(gFileSystem.GetDefaultDevice(), kStreamKeyUnset);

    ASSERT_EQ(gFileSystem.Init(kStreamKeyUnset), 1) << "a second start after a shutdown";
    EXPECT_EQ(gFileSystem.GetOpenerCount(), 2u) << "the disc and host openers again, nothing left over";
    EXPECT_EQ(gFileSystem.GetDefaultDevice(), 3u);
    EStream* stream = EFileOpen("data/small.bin", "rb");
    ASSERT_NE(stream, nullptr) << "the disc opener serves reads again";
    EFileClose(stream);
}

TEST_F(FileSystemTest, TheBestScoringOpenerWinsAndTheFirstOfEqualScores)
{
    // Scores: device equal 8, access equal 4, variant equal 2 (an unset request equals an "any" entry),
    // extension equal 1; an entry whose device or access is neither equal nor "any" does not qualify.
    gFileSystem.RegisterOpener(&DeviceFactory, 7, kStreamKeyUnset, kStreamKeyUnset, "");
    // Init has already registered the disc and host openers, so these entries come later in the
    // order and lose a tie against them.
    gFileSystem.RegisterOpener(&ExtensionFactory, kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset, "arc");
    gFileSystem.RegisterOpener(&VariantFactory, kStreamKeyUnset, kStreamKeyUnset, 9, "");

    // Two rows traced: for {3, 2, unset, "arc"} the host opener gets 4 for access and 2 for
    // variant, beating the extension opener's 2 + 1. For {7, 2, 9, ""} the device opener's 8 beats
    // the host opener's 4 and the variant opener's 2, so one match of a higher rank outweighs the
    // lower ones.
    struct Case {
        u32            device;
        u32            access;
        u32            variant;
        const char*    extension;
        EStreamFactory expected;
    } cases[] = {
        {3, 1, kStreamKeyUnset, "", &EDiscStream::Open},       // ties with the extension opener: first wins
        {7, 1, kStreamKeyUnset, "", &DeviceFactory},
        {3, 1, kStreamKeyUnset, "arc", &ExtensionFactory},
        {3, 1, kStreamKeyUnset, ".arc", &ExtensionFactory},
        {3, 1, kStreamKeyUnset, "ARC", &EDiscStream::Open},     // extensions compare with case
        {3, 2, kStreamKeyUnset, "arc", &EHostStream::Open},
        {3, 1, 9, "", &VariantFactory},
        {7, 2, 9, "", &DeviceFactory},
    };
    for (const Case& c : cases) {
        const EStreamOpener* o = gFileSystem.ChooseOpener(c.device, c.access, c.variant, c.extension);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->factory, c.expected) << c.device << " " << c.access << " " << c.variant << " " << c.extension;
    }
}

TEST_F(FileSystemTest, OpeningAMissingFileAnswersNoStream)
{
    EStream* stream = reinterpret_cast<EStream*>(1);
    EXPECT_EQ(gFileSystem.Open(&stream, "data/missing.bin", "rb", kStreamKeyUnset, kStreamKeyUnset, 0), 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(EFileOpen("data/missing.bin", "rb"), nullptr);
    EXPECT_EQ(gFileSystem.Exists("data/missing.bin", "rb", kStreamKeyUnset), 0);
    // The file was put on the disc in lower case, so disc names are found without regard to case,
    // unlike the extensions that choose an opener.
    EXPECT_EQ(gFileSystem.Exists("DATA/COUNTING.BIN", "rb", kStreamKeyUnset), 1);
    EXPECT_EQ(SubDvdOpenFileCount(), 0u) << "Exists closes what it opened";
}

TEST_F(FileSystemTest, ReadsAreWholeAlignedBlocksAndSmallReadsComeFromTheBuffer)
{
    EStream* stream = EFileOpen("data/counting.bin", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetVariant(), kStreamKeyUnset);
    EXPECT_EQ(stream->GetDevice(), 3u);
    Bytes expected = CountingBytes(10000);
    Bytes got(4090);

    // The baseline is taken after the open, so only the reads made by this case are counted.
    u32 reads = SubGetCallCount("DVDRead");
    ASSERT_EQ(EFileRead(got.data(), 1, 4090, stream), 4090u);
    EXPECT_EQ(SubGetCallCount("DVDRead"), reads + 1);
    EXPECT_EQ(File(stream).cb.offset, 0u);
    // 4090 bytes were asked for but a whole 4096-byte block is fetched, which leaves 6 bytes in
    // the buffer for the next read.
    EXPECT_EQ(File(stream).cb.length, 4096u);

    u8 ten[10];
    ASSERT_EQ(stream->Read(ten, 10), 10u);
    EXPECT_EQ(SubGetCallCount("DVDRead"), reads + 2) << "6 bytes from the buffer, then one block";
    EXPECT_EQ(File(stream).cb.offset, 4096u);
    EXPECT_EQ(File(stream).cb.length, 4096u);
    EXPECT_EQ(0, std::memcmp(ten, expected.data() + 4090, 10));
    // The last 4 of the ten bytes came from the block at 4096, so the position is 4100. The
    // relative seek of 100 below then gives 4200, still inside that block.
    EXPECT_EQ(stream->Tell(), 4100u);

    // A seek inside the buffer costs no read; one outside it does, from the 2048-aligned block.
    stream->Seek(100, 1);
    ASSERT_EQ(stream->Read(ten, 10), 10u);
    EXPECT_EQ(SubGetCallCount("DVDRead"), reads + 2);
    EXPECT_EQ(0, std::memcmp(ten, expected.data() + 4200, 10));
    // The position is 4210 after the last read, so this goes to 4060. That lies before the
    // buffered block at 4096, and rounding down to 2048 gives the new block's start.
    stream->Seek(-150, 1);
    ASSERT_EQ(stream->Read(ten, 10), 10u);
    EXPECT_EQ(SubGetCallCount("DVDRead"), reads + 3) << "before the buffer";
    EXPECT_EQ(File(stream).cb.offset, 2048u);
    EXPECT_EQ(0, std::memcmp(ten, expected.data() + 4060, 10));
    stream->Seek(9000, 0);
    ASSERT_EQ(stream->Read(ten, 10), 10u);
    EXPECT_EQ(File(stream).cb.offset, 8192u);
    // From 8192 to the end at 10000 there are 1808 bytes, and the next multiple of 32 is 1824. The
    // request may run past the file's size, but the stream does not hand out the padding.
    EXPECT_EQ(File(stream).cb.length, 1824u) << "the rest of the file, rounded up to 32";
    EXPECT_EQ(0, std::memcmp(ten, expected.data() + 9000, 10));
    EFileClose(stream);
}

TEST_F(FileSystemTest, ASmallFileIsReadAsOneBlockRoundedTo32AndNothingPastItsEnd)
{
    EStream* stream = EFileOpen("data/small.bin", "rb");
    ASSERT_NE(stream, nullptr);
    u8 bytes[200];
    EXPECT_EQ(stream->Read(bytes, 200), 100u) << "a read stops at the file's size";
    EXPECT_EQ(File(stream).cb.length, 128u);
    EXPECT_EQ(File(stream).cb.offset, 0u);
    EXPECT_EQ(stream->Read(bytes, 1), 0u);

    // The rows build on one another: 5, then 7 further is 12, then 2 back is 10. With whence 2 the
    // offset counts backwards from the end, so 10 gives 90 and not 110.
    struct Case {
        s32 offset;
        s32 whence;
        u32 position;
    } seeks[] = {{0, 2, 100}, {10, 2, 90}, {5, 0, 5}, {7, 1, 12}, {-2, 1, 10}};
    for (const Case& c : seeks)
        EXPECT_EQ(stream->Seek(c.offset, c.whence), c.position) << c.offset << "," << c.whence;
    // EFileSeek answers 0 for success, as stdio does, while the stream's own Seek answers the new
    // position.
    EXPECT_EQ(EFileSeek(stream, 10, 2), 0u);
    EXPECT_EQ(EFileTell(stream), 90u);
    ASSERT_EQ(stream->Read(bytes, 20), 10u);
    EXPECT_EQ(bytes[0], 90);
    EFileClose(stream);
}

// A seek before the start stops at 0 and one past the end at the size, from every whence; the next read
// then starts there, with its block, as after any other seek.
TEST_F(FileSystemTest, ASeekOutsideTheFileStopsAtItsStartOrEnd)
{
    EStream* stream = EFileOpen("data/small.bin", "rb");
    ASSERT_NE(stream, nullptr);
    // The sums are clamped as signed values. From 50, an offset of -51 gives -1 and stops at 0;
    // with whence 2, an offset of -1 means 101 and stops at 100. The largest and smallest s32
    // check that extreme offsets do not wrap back into the file.
    struct Case {
        s32 from;     // an absolute position to start from
        s32 offset;
        s32 whence;
        u32 position;
    } seeks[] = {
        {50, -1, 0, 0},           {50, 101, 0, 100},        {50, 0x7FFFFFFF, 0, 100},
        {50, -51, 1, 0},          {50, 51, 1, 100},         {50, -0x7FFFFFFF - 1, 1, 0},
        {50, -1, 2, 100},         {50, 101, 2, 0},          {50, 0x7FFFFFFF, 2, 0},
        {0, 100, 1, 100},         {100, -100, 1, 0},        {0, 100, 2, 0},
    };
    for (const Case& c : seeks) {
        // Each row first returns to its own starting position, so the rows do not depend on their
        // order.
        ASSERT_EQ(stream->Seek(c.from, 0), u32(c.from));
        EXPECT_EQ(stream->Seek(c.offset, c.whence), c.position) << c.offset << "," << c.whence;
        EXPECT_EQ(stream->Tell(), c.position) << c.offset << "," << c.whence;
        // The file's bytes run from 0 to 99, so 0xEE cannot be mistaken for one of them if Read
        // stores nothing.
        u8 byte = 0xEE;
        if (c.position < 100) {
            ASSERT_EQ(stream->Read(&byte, 1), 1u) << c.offset << "," << c.whence;
            EXPECT_EQ(byte, u8(c.position)) << c.offset << "," << c.whence;
            EXPECT_EQ(File(stream).cb.offset, 0u);
        } else {
            EXPECT_EQ(stream->Read(&byte, 1), 0u) << "nothing lies past the end";
        }
    }
    EFileClose(stream);
}

// The capacity includes the terminator. On "ab\ncd" a capacity of 2 gives "a", and the next call
// carries on with "b\n", keeping the line feed. Null comes back for capacity 0 or when no
// characters are left.
TEST_F(FileSystemTest, LinesAreReadUpToTheLineFeedAndTheEndOfTheFile)
{
    EStream* stream = EFileOpen("data/lines.txt", "rb");
    ASSERT_NE(stream, nullptr);
    char line[16];
    EXPECT_EQ(EFileGets(line, 0, stream), nullptr);
    ASSERT_EQ(EFileGets(line, 1, stream), line);
    EXPECT_STREQ(line, "") << "capacity 1 reads nothing";
    ASSERT_EQ(EFileGets(line, 2, stream), line);
    EXPECT_STREQ(line, "a");
    ASSERT_EQ(EFileGets(line, 16, stream), line);
    EXPECT_STREQ(line, "b\n");
    ASSERT_EQ(EFileGets(line, 16, stream), line);
    EXPECT_STREQ(line, "cd") << "the end of the file ends the last line";
    EXPECT_EQ(EFileGets(line, 16, stream), nullptr);
    EXPECT_EQ(EFileClose(stream), 0);
}

// Only the last dot of the name starts the extension, and a dot in a directory does not count.
// Separators, colon and dot stay with their parts, so in these rows the four parts joined again
// give the path.
TEST(SplitPath, DriveDirectoryNameAndExtension)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"c:/dir/sub/file.tar.gz", "c:", "/dir/sub/", "file.tar", ".gz"},
        {"a.b/c", "", "a.b/", "c", ""},
        {"file", "", "", "file", ""},
        {"d:\\x\\y.z", "d:", "\\x\\", "y", ".z"},
        {"c:", "c:", "", "", ""},
        {"", "", "", "", ""},
        {".hidden", "", "", "", ".hidden"},
    };
    for (const Case& c : cases) {
        char drive[kPathPartBytes], directory[kPathPartBytes], name[kPathPartBytes], extension[kPathPartBytes];
        ESplitPath(c.path, drive, directory, name, extension);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;
    }

    std::string longName(400, 'n');
    char name[kPathPartBytes];
    // Parts the caller does not want may be null. The output buffers carry no size, so each one
    // passed must have kPathPartBytes.
    ESplitPath(longName.c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::strlen(name), 255u) << "parts are cut at 255 characters";
}

TEST(SplitPath, AStreamKeepsTheExtensionWithoutItsDotCutToThreeCharacters)
{
    heaptest::GiveMainHeap();
    ByteStream stream;
    stream.SetPath("c:/dir/sub/file.tar.gz");
    EXPECT_STREQ(stream.GetDrive(), "c:");
    EXPECT_STREQ(stream.GetDirectory(), "/dir/sub/");
    EXPECT_STREQ(stream.GetBaseName(), "file.tar");
    EXPECT_STREQ(stream.GetExtension(), "gz");
    // The second path has no drive, so the empty result shows that SetPath replaces the earlier
    // "c:" too.
    stream.SetPath("pictures/photo.jpeg");
    EXPECT_STREQ(stream.GetDrive(), "");
    EXPECT_STREQ(stream.GetDirectory(), "pictures/");
    EXPECT_STREQ(stream.GetExtension(), "jpe");
}

TEST(StreamText, PrintfIsBoundedAndReadStringReadsAnyLength)
{
    heaptest::GiveMainHeap();
    ByteStream out;
    out.Printf("%s", "");
    EXPECT_TRUE(out.Data().empty()) << "an empty text writes nothing";
    std::string big(2000, 'x');
    // The full text would be 2002 characters. One byte of the buffer goes to the terminator, so
    // 1023 reach the stream, beginning with the "7".
    out.Printf("%d:%s", 7, big.c_str());
    ASSERT_EQ(out.Data().size(), 1023u) << "the formatted text is cut to the 1024-byte buffer";
    EXPECT_EQ(out.Data()[0], '7');

    std::string text(200, 'q');
    // The two odd letters make a character lost, doubled or moved around these positions visible,
    // which a run of equal letters would hide.
    text[63] = 'A';
    text[126] = 'B';
    ByteStream in(BE().text(text.c_str()).text("next").bytes);
    EString s("old");
    in.ReadString(s);
    EXPECT_STREQ(s.CStr(), text.c_str());
    in.ReadString(s);
    EXPECT_STREQ(s.CStr(), "next");
    // With nothing left to read the string is emptied and does not keep "next".
    in.ReadString(s);
    EXPECT_STREQ(s.CStr(), "") << "at the end of the stream";
}

} // namespace filesystem_test
