// The archive copier: the empty table, copies that give up at their write open, copies in pieces through
// an opener of the test's own on the copy device, cancelling, and verification of copies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "io/e_filesystem.h"
#include "resource/e_archivecopier.h"
#include "resource_test_support.h"
#include "sdk_hostfile.h"

using namespace restest;
using disctest::IndexFile;

namespace archivecopier_test {

// Copies archives from a test disc to a copy device and checks the pieces written, the entry's
// progress and the archive sets' state. In most cases the device is a map in memory: OpenCopyFile
// hands out CopyFile streams that log each write and store their bytes when closed. A copy runs
// from SetEntry through CopyEntry, which verifies what is already there before it opens the
// destination for writing. The entry table, the cancel flag and the write log are global, so
// TearDown resets them for the next case.
constexpr u32 kTracksBytes = 70000;    // two whole pieces and 4464 bytes
constexpr u32 kTinyBytes = 700;

// Files of the copy device, kept in memory.
std::map<std::string, Bytes> gCopyFiles;
// One write as the device saw it: where it started and how long it was. Equality lets a whole log
// be compared at once.
struct Write {
    u32 position;
    u32 count;
    bool operator==(const Write& o) const { return position == o.position && count == o.count; }
};
std::vector<Write> gWrites;
// The log's size never equals -1, so that value means no cancelling.
int gCancelAfterWrites = -1;    // sets the cancel flag once this many writes are done

// A stream on the copy device whose bytes become visible to later opens only when it is closed.
class CopyFile : public ByteStream {
public:
    CopyFile(std::string path, Bytes data) : ByteStream(std::move(data)), mPath(std::move(path)) {}
    void Close() override
    {
        // The bytes are stored under the path before the base class closes the stream.
        gCopyFiles[mPath] = Data();
        ByteStream::Close();
    }
    u32 Write(const void* buffer, u32 count) override
    {
        // The position is taken before the base class writes, so it is the start of the piece and
        // not its end.
        gWrites.push_back({Tell(), count});
        // The flag goes up in the middle of a write, which still finishes below, so the copier can
        // notice it only between pieces.
        if (int(gWrites.size()) == gCancelAfterWrites)
            EArchiveCopier::SetCancel();
        return ByteStream::Write(buffer, count);
    }

private:
    std::string mPath;
};

// Opening for writing starts an empty stream whatever the path held before, as truncation would.
// Opening a path that was never stored for reading gives null, which stands for a missing file.
EStream* OpenCopyFile(u32, const char* path, const char* mode, u32, u32, u32)
{
    if (std::strchr(mode, 'w'))
        return new CopyFile(path, {});
    auto it = gCopyFiles.find(path);
    // The stream works on its own copy of the bytes, so reading cannot disturb the stored file.
    return it == gCopyFiles.end() ? nullptr : new CopyFile(path, it->second);
}

// Puts two archives on the disc, a long one that needs several pieces and a short one of less than
// 1 KiB, with a set for each.
class Copier : public LoaderFixture {
protected:
    void SetUp() override
    {
        tracks = streamtest::CountingBytes(kTracksBytes);
        // Taken from offset 5, so that the short archive is not simply the beginning of the long
        // one.
        tiny = Bytes(tracks.begin() + 5, tracks.begin() + 5 + kTinyBytes);
        disctest::Archive whole;
        whole.Add(1, tracks);
        disctest::Archive small;
        small.Add(1, tiny);
        // The index and both archives are in place before StartLoader, and the sets are
        // initialised by name after it.
        disc.Put("DATA/INDEX.IND", IndexFile({{"tracks", whole.Table()}, {"tiny", small.Table()}}));
        disc.Put("DATA/TRACKS.ARC", tracks);
        disc.Put("DATA/TINY.ARC", tiny);
        StartLoader();
        trackSet.Init("tracks");
        tinySet.Init("tiny");
        RunAt(kApplication);
    }
    // The table, the flags and the copy device's files go with the case.
    void TearDown() override
    {
        // The table keeps pointers to the callers' strings, so entries are emptied before a later
        // case could meet strings that are gone.
        for (s32 i = 0; i < EArchiveCopier::kEntryCount; ++i)
            gArchiveCopier.SetEntry(i, nullptr, nullptr);
        gArchiveCopier.ClearRequests();
        EArchiveCopier::ClearCancel();
        gCopyFiles.clear();
        gWrites.clear();
        gCancelAfterWrites = -1;
    }
    // The test's own opener for everything opened on the copy device.
    static void AddCopyDevice()
    {
        gFileSystem.RegisterOpener(&OpenCopyFile, EArchiveCopier::kCopyDevice, kStreamKeyUnset, kStreamKeyUnset,
                                   "");
    }

    Bytes        tracks;
    Bytes        tiny;
    RecordingSet trackSet;
    RecordingSet tinySet;
};

TEST_F(Copier, NoEntryIsConfiguredSoNoArchiveIsCopied)
{
    for (const char* path : {"DATA/TRACKS.ARC", "DATA/TINY.ARC", "", "anything"}) {
        EXPECT_FALSE(gArchiveCopier.IsCopied(path)) << path;
        EXPECT_EQ(gArchiveCopier.FindEntry(path), -1) << path;
    }
    EXPECT_FALSE(gArchiveCopier.IsCopied(nullptr));
    EXPECT_STREQ(gArchiveCopier.GetDestination(0), "");
    EXPECT_STREQ(gArchiveCopier.GetDestination(32), "");
    // An entry without a destination counts as finished, so copying it succeeds without any work.
    EXPECT_TRUE(gArchiveCopier.CopyEntry(0)) << "nothing to do";
    EXPECT_FALSE(EArchiveCopier::UsesCopyStorage());
    EXPECT_NE(trackSet.GetAndWait(1), nullptr) << "sets open their archives on the disc";
    EXPECT_TRUE(gArchiveCopier.IsSetArchiveOpen("TRACKS"));
    EXPECT_FALSE(gArchiveCopier.IsSetArchiveOpen("tiny"));
}

TEST_F(Copier, WithoutAnOpenerForTheCopyDeviceACopyGivesUpAtItsWriteOpen)
{
    gArchiveCopier.SetEntry(3, "CARD/TRACKS.ARC", "tracks");
    // CopyEntry verifies first, which fills in the source's size of 70000, and then fails to open
    // the destination, so the copied count and the done flag stay 0.
    EXPECT_FALSE(gArchiveCopier.CopyEntry(3));
    EXPECT_EQ(gArchiveCopier.IsDone(3), 0u);
    EXPECT_EQ(gArchiveCopier.GetSize(3), kTracksBytes) << "verified against the source first";
    EXPECT_EQ(gArchiveCopier.GetCopied(3), 0u);
    EXPECT_FALSE(gArchiveCopier.IsCopied("CARD/TRACKS.ARC"));
    // Both the disc's folder and the working directory are looked at, as the destination could be
    // taken for a host path relative to either.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(disc.Root()) / "CARD"))
        << "nothing reaches the host's files";
    EXPECT_FALSE(std::filesystem::exists("CARD"));
}

TEST_F(Copier, ACopyRunsInPiecesThroughTheLoaderAndIsVerified)
{
    AddCopyDevice();
    gArchiveCopier.SetEntry(5, "CARD/TRACKS.ARC", "tracks");
    // Paths are compared without regard to case.
    EXPECT_EQ(gArchiveCopier.FindEntry("card/tracks.arc"), 5);
    // Opens the set's archive from the disc on purpose, so that the copy has an open archive to
    // close when it finishes.
    trackSet.GetAndWait(1);
    ASSERT_TRUE(trackSet.IsArchiveOpen());

    EXPECT_TRUE(gArchiveCopier.CopyEntry(5));
    // Pieces are 32768 bytes: two whole ones reach 65536, and 70000 - 65536 leaves 4464 for the
    // last.
    EXPECT_EQ(gWrites, (std::vector<Write>{{0, 32768}, {32768, 32768}, {65536, 4464}}));
    EXPECT_EQ(gCopyFiles["CARD/TRACKS.ARC"], tracks);
    EXPECT_EQ(gArchiveCopier.IsDone(5), 1u);
    EXPECT_EQ(gArchiveCopier.GetCopied(5), kTracksBytes);
    EXPECT_TRUE(gArchiveCopier.IsCopied("Card/Tracks.arc"));
    EXPECT_FALSE(trackSet.IsArchiveOpen()) << "closed, so that the set opens it again from the copy";
    EXPECT_FALSE(gArchiveCopier.IsEntryArchiveOpen(5));

    // With the log empty, any write by the second call would show.
    gWrites.clear();
    EXPECT_TRUE(gArchiveCopier.CopyEntry(5)) << "done: nothing to do";
    EXPECT_TRUE(gWrites.empty());

    // Clearing resets the done flag and the count and also truncates the file on the device, so a
    // later verification cannot find the old copy.
    gArchiveCopier.ClearEntryCopy(5);
    EXPECT_EQ(gArchiveCopier.IsDone(5), 0u);
    EXPECT_EQ(gArchiveCopier.GetCopied(5), 0u);
    EXPECT_TRUE(gCopyFiles["CARD/TRACKS.ARC"].empty()) << "emptied";
    EXPECT_FALSE(gArchiveCopier.IsCopied("CARD/TRACKS.ARC"));
}

TEST_F(Copier, ACancelledCopyStopsAtTheLastFinishedPieceAndStartsOverLater)
{
    AddCopyDevice();
    gArchiveCopier.SetEntry(0, "CARD/TRACKS.ARC", "tracks");
    // The flag goes up during the first write; that piece is finished and counted, and no second
    // one is started.
    gCancelAfterWrites = 1;
    EXPECT_FALSE(gArchiveCopier.CopyEntry(0));
    EXPECT_EQ(gWrites.size(), 1u);
    EXPECT_EQ(gArchiveCopier.IsDone(0), 0u);
    EXPECT_EQ(gArchiveCopier.GetCopied(0), 32768u);

    EXPECT_FALSE(gArchiveCopier.CopyEntry(0)) << "the cancel flag stays set until cleared";
    EXPECT_EQ(gWrites.size(), 1u);
    // The repeated call writes nothing but still verifies, and the 32768 bytes stored earlier
    // match the source, so the count stays.
    EXPECT_EQ(gArchiveCopier.GetCopied(0), 32768u) << "the piece on the device verifies";

    EArchiveCopier::ClearCancel();
    gCancelAfterWrites = -1;
    gWrites.clear();
    // A partial copy is not continued: all three pieces are written again although the first was
    // already good.
    EXPECT_TRUE(gArchiveCopier.CopyEntry(0));
    EXPECT_EQ(gWrites.size(), 3u) << "written again from the start";
    EXPECT_EQ(gCopyFiles["CARD/TRACKS.ARC"], tracks);
}

TEST_F(Copier, VerificationComparesTheFirstAndLastKiBAndTheSizes)
{
    AddCopyDevice();
    // Takes the bytes by value, so the fixture's archives stay whole for the other rows.
    auto with = [](Bytes b, size_t at, u8 value) {
        b[at] = value;
        return b;
    };
    auto head = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
    Bytes tinyLonger = tiny;
    tinyLonger.resize(tiny.size() + 4, 0);
    // A partial copy counts only in whole pieces: 32768 bytes are kept as progress, 1000 bytes
    // count as 0. For the long archive the first 1024 bytes and those from 68976 on are compared,
    // so a change at 40000 passes and one at 69999 does not. The short archive has 700 bytes, so
    // its first KiB is the whole file.
    struct Case {
        const char* label;
        const char* set;
        bool        present;
        Bytes       copy;
        u32         copied;
        bool        done;
    } cases[] = {
        {"small, equal", "tiny", true, tiny, kTinyBytes, true},
        {"small, longer", "tiny", true, tinyLonger, 0, false},
        {"small, first byte differs", "tiny", true, with(tiny, 0, 0xFF), 0, false},
        {"whole pieces so far", "tracks", true, head(tracks, 32768), 32768, false},
        {"cut short inside a piece", "tracks", true, head(tracks, 1000), 0, false},
        {"complete", "tracks", true, tracks, kTracksBytes, true},
        {"last byte differs", "tracks", true, with(tracks, kTracksBytes - 1, 0), 0, false},
        {"a difference in the middle is not looked at", "tracks", true, with(tracks, 40000, 0), kTracksBytes, true},
        {"no copy", "tracks", false, {}, 0, false},
    };
    std::vector<std::string> paths;    // the table keeps the caller's strings
    // Without the reservation the vector could grow and move its strings. A short string keeps its
    // characters inside the object, so the pointers already in the table would dangle.
    paths.reserve(std::size(cases));
    s32 index = 0;
    for (const Case& c : cases) {
        const std::string& path = paths.emplace_back("CARD/" + std::to_string(index));
        // Without a stored file the opener returns null, and verification has to take that as
        // nothing copied.
        if (c.present)
            gCopyFiles[path] = c.copy;
        gArchiveCopier.SetEntry(index, path.c_str(), c.set);
        gArchiveCopier.VerifyEntry(index);
        EXPECT_EQ(gArchiveCopier.GetCopied(index), c.copied) << c.label;
        EXPECT_EQ(gArchiveCopier.IsDone(index), c.done ? 1u : 0u) << c.label;
        EXPECT_EQ(gArchiveCopier.GetSize(index), std::string(c.set) == "tiny" ? kTinyBytes : kTracksBytes);
        ++index;
    }
    // An open for writing followed by a close would not show in this log; only actual writes do.
    EXPECT_TRUE(gWrites.empty()) << "verifying writes nothing";
}

// Keeps the file system's opener table as it was when made and puts it back when it goes, so that an
// opener a case registers does not outlive the case.
class KeepOpeners {
public:
    KeepOpeners()
    {
        // The openers are copied in table order and put back in the same order.
        for (u32 i = 0; i < gFileSystem.GetOpenerCount(); ++i)
            mKept.push_back(gFileSystem.GetOpener(i));
    }
    ~KeepOpeners()
    {
        // The table is emptied first, so that the kept openers are not added beside the ones still
        // registered.
        gFileSystem.Shutdown();
        for (const EStreamOpener& o : mKept)
            gFileSystem.RegisterOpener(o.factory, o.device, o.access, o.variant, o.extension);
    }

private:
    std::vector<EStreamOpener> mKept;
};

// The copy device's opener that start-up registers: the copy is written to the host's file-service folder
// and read back from it to be verified; a destination outside the folder is never written.
TEST_F(Copier, ThroughTheHostOpenerACopyLandsInTheHostFolderAndVerifies)
{
    const std::string folder = disc.Root() + "/cards";
    std::filesystem::create_directories(folder);
    SubSetHostFileFolder(folder);
    // Made before the copy device is registered, so the kept table does not contain its opener.
    KeepOpeners keep;
    EArchiveCopier::RegisterCopyDevice();
    // Opens the file anew at each call, so it sees the bytes as last written. A file that cannot
    // be opened gives an empty result.
    auto hostBytes = [&folder](const char* name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    gArchiveCopier.SetEntry(6, "TRACKS.ARC", "tracks");
    trackSet.GetAndWait(1);
    EXPECT_TRUE(gArchiveCopier.CopyEntry(6));
    EXPECT_EQ(gArchiveCopier.IsDone(6), 1u);
    EXPECT_EQ(gArchiveCopier.GetCopied(6), kTracksBytes);
    EXPECT_EQ(hostBytes("TRACKS.ARC"), tracks);

    // A second entry finds the copy there already; a copy whose last byte differs does not verify.
    gArchiveCopier.SetEntry(7, "TRACKS.ARC", "tracks");
    gArchiveCopier.VerifyEntry(7);
    EXPECT_EQ(gArchiveCopier.IsDone(7), 1u);
    {
        // Opened for both reading and writing, so the file is not truncated and only its last byte
        // changes. The inner scope closes the stream, which flushes the byte before the next
        // verification reads the file.
        std::fstream damage(folder + "/TRACKS.ARC", std::ios::in | std::ios::out | std::ios::binary);
        damage.seekp(kTracksBytes - 1);
        // Flipping all bits makes sure that the new byte differs, whatever the old one was.
        damage.put(char(tracks.back() ^ 0xFF));
    }
    // A fresh entry is used because 6 and 7 are already marked done.
    gArchiveCopier.SetEntry(8, "TRACKS.ARC", "tracks");
    gArchiveCopier.VerifyEntry(8);
    EXPECT_EQ(gArchiveCopier.IsDone(8), 0u);

    gArchiveCopier.ClearEntryCopy(6);
    EXPECT_TRUE(hostBytes("TRACKS.ARC").empty()) << "emptied";

    // One path climbs out of the folder and one is absolute. The last is a plain name inside the
    // folder and has to be refused as well.
    for (const char* outside : {"../TRACKS.ARC", "/tmp/TRACKS.ARC", "slot0.card"}) {
        gArchiveCopier.SetEntry(9, outside, "tracks");
        EXPECT_FALSE(gArchiveCopier.CopyEntry(9)) << outside;
        EXPECT_EQ(gArchiveCopier.GetCopied(9), 0u) << outside;
    }
    EXPECT_FALSE(std::filesystem::exists(disc.Root() + "/TRACKS.ARC"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/slot0.card"));
    SubSetHostFileFolder("");
}

TEST_F(Copier, RequestsSetTheCancelFlagAndClearingResetsAllFour)
{
    {
        // The initial flags can be seen only on a new object, since ClearRequests has already set
        // the global one's flags to 0 after earlier cases.
        const EArchiveCopier fresh;
        EXPECT_EQ(fresh.GetRequestFlag(0), 0u);
        EXPECT_EQ(fresh.GetRequestFlag(1), 1u) << "the second flag starts set";
    }
    EXPECT_FALSE(EArchiveCopier::IsCancelled());
    // A request sets its own flag and also the cancel flag, which belongs to the class and not to
    // one copier.
    gArchiveCopier.Request(2);
    EXPECT_EQ(gArchiveCopier.GetRequestFlag(2), 1u);
    EXPECT_TRUE(EArchiveCopier::IsCancelled());
    // Clears the four flags, including the second that starts as 1, and takes the cancel flag down
    // with them.
    gArchiveCopier.ClearRequests();
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(gArchiveCopier.GetRequestFlag(i), 0u) << i;
    EXPECT_FALSE(EArchiveCopier::IsCancelled());

    gArchiveCopier.SetPriority();
    EXPECT_EQ(gArchiveCopier.GetPriority(), 0) << "no copy storage: the thread is left alone";
}

} // namespace archivecopier_test
