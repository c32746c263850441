/*
 * Drives the CARD calls against card images stored as host files, with the slot's state (device,
 * busy, broken, encoding, blank size) set through the SubCard functions. The fixture points the
 * cards folder at a scratch directory before CARDInit. MakeFile and ReadAll mount and unmount slot
 * 0 themselves, so a case calls them while that slot is unmounted, and what ReadAll returns has
 * been through the image file. The remaining cases mount directly to check result codes, what
 * reaches the image and when, the call log, and the debug checks on transfers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_reset.h"
#include "scratch_dir.h"
#include "sdk_card.h"
#include "sdk_font.h"
#include "sdk_memory.h"
#include "sdk_test.h"
#include "sub_host.h"
#include "sub_internal.h"

namespace card_test {

constexpr s32 kSector = CARD_SECTOR_SIZE;
// One work area serves both slots, as no case here has two cards mounted at once.
alignas(32) u8 gWorkArea[CARD_WORKAREA_SIZE];

class CardTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = MakeScratchDir("cards");
        SubConfig().cardsDir = dir_;
        CARDInit();
    }

    s32 Mount(s32 chan = 0) { return CARDMount(chan, gWorkArea, nullptr); }

    // Creates `name` with `sectors` sectors holding CountingBytes shifted by `seed`, then unmounts.
    void MakeFile(const char* name, s32 sectors, u8 seed = 0)
    {
        // A failed ASSERT leaves this helper at once, with the card possibly still mounted, and
        // the calling case goes on.
        ASSERT_EQ(Mount(), CARD_RESULT_READY);
        CARDFileInfo info;
        ASSERT_EQ(CARDCreate(0, name, u32(sectors * kSector), &info), CARD_RESULT_READY);
        std::vector<u8> data = Pattern(sectors * kSector, seed);
        ASSERT_EQ(CARDWrite(&info, data.data(), s32(data.size()), 0), CARD_RESULT_READY);
        ASSERT_EQ(CARDClose(&info), CARD_RESULT_READY);
        ASSERT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    }

    static std::vector<u8> Pattern(s32 n, u8 seed)
    {
        std::vector<u8> v(static_cast<size_t>(n));
        // The value changes after seven bytes and the pattern repeats every 1792, which does not
        // divide 8192, so neighbouring sectors of one file differ: with seed 0 the second begins
        // with 146. Swapped or misplaced sectors therefore show up in a comparison.
        for (s32 i = 0; i < n; ++i)
            v[size_t(i)] = u8((i / 7 + seed * 31) & 0xFF);
        return v;
    }

    std::vector<u8> ReadAll(const char* name)
    {
        // A file that cannot be opened gives an empty result without a failure, which is how a
        // deleted file is checked for.
        std::vector<u8> out;
        EXPECT_EQ(Mount(), CARD_RESULT_READY);
        CARDFileInfo info;
        if (CARDOpen(0, name, &info) == CARD_RESULT_READY) {
            out.resize(size_t(info.length));
            EXPECT_EQ(CARDRead(&info, out.data(), info.length, 0), CARD_RESULT_READY);
            CARDClose(&info);
        }
        CARDUnmount(0);
        return out;
    }

    std::string dir_;
};

TEST_F(CardTest, AnEmptySlotImageIsAFreshFormattedCard)
{
    // Starting at -1 shows that the call itself fills in the values.
    s32 mem = -1, sector = -1;
    EXPECT_EQ(CARDProbeEx(0, &mem, &sector), CARD_RESULT_READY);
    EXPECT_EQ(sector, kSector);
    EXPECT_EQ(mem, 16);   // 256 sectors of 8 KiB are 16 megabits
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    EXPECT_EQ(CARDCheck(0), CARD_RESULT_READY);
    s32 bytes = 0, files = 0;
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(bytes, 251 * kSector);
    EXPECT_EQ(files, CARD_MAX_FILE);
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    struct stat st;
    EXPECT_NE(stat(SubCardImagePath(0).c_str(), &st), 0) << "an unchanged card writes no image";
}

TEST_F(CardTest, WrittenFilesSurviveUnmountingAndKeepTheirStatus)
{
    MakeFile("Kins 2 Save", 3, 7);
    struct stat st;
    ASSERT_EQ(stat(SubCardImagePath(0).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 256 * kSector);
    EXPECT_NE(stat((SubCardImagePath(0) + ".tmp").c_str(), &st), 0) << "no temporary file is left behind";

    EXPECT_EQ(ReadAll("Kins 2 Save"), Pattern(3 * kSector, 7));

    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    ASSERT_EQ(CARDOpen(0, "Kins 2 Save", &info), CARD_RESULT_READY);
    // From here the name stat means this record and hides the host's stat function.
    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(0, info.fileNo, &stat), CARD_RESULT_READY);
    EXPECT_STREQ(stat.fileName, "Kins 2 Save");
    EXPECT_EQ(stat.length, u32(3 * kSector));
    // A newly created file has no icon address until a status is set.
    EXPECT_EQ(stat.iconAddr, CARD_ADDR_NONE);
    stat.bannerFormat = CARD_STAT_BANNER_RGB5A3;
    stat.iconAddr = 64;
    CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
    stat.commentAddr = 0;
    std::strcpy(stat.fileName, "renamed");   // the name and length are not the status's to change
    stat.length = 1;
    ASSERT_EQ(CARDSetStatus(0, info.fileNo, &stat), CARD_RESULT_READY);
    ASSERT_EQ(CARDUnmount(0), CARD_RESULT_READY);

    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    // Read into a fresh record after a remount, so the values come from the image and not from
    // memory.
    CARDStat again;
    ASSERT_EQ(CARDGetStatus(0, info.fileNo, &again), CARD_RESULT_READY);
    EXPECT_STREQ(again.fileName, "Kins 2 Save");
    EXPECT_EQ(again.length, u32(3 * kSector));
    EXPECT_EQ(again.bannerFormat, CARD_STAT_BANNER_RGB5A3);
    EXPECT_EQ(again.iconAddr, 64u);
    EXPECT_EQ(CARDGetIconFormat(&again, 0), CARD_STAT_ICON_RGB5A3);
    EXPECT_EQ(CARDGetIconSpeed(&again, 0), CARD_STAT_SPEED_SLOW);
    EXPECT_EQ(again.commentAddr, 0u);
    CARDUnmount(0);
}

TEST_F(CardTest, ChangesReachTheImageOnlyWhenUnmountedOrFlushed)
{
    MakeFile("a", 1, 1);
    std::vector<u8> before = ReadHostFile(SubCardImagePath(0));
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    EXPECT_EQ(CARDDelete(0, "a"), CARD_RESULT_READY);
    // The delete has so far changed the mounted card alone; the flush writes it out without
    // unmounting.
    EXPECT_EQ(ReadHostFile(SubCardImagePath(0)), before);
    SubFlushCards();
    EXPECT_NE(ReadHostFile(SubCardImagePath(0)), before);
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    EXPECT_TRUE(ReadAll("a").empty());
}

TEST_F(CardTest, AFailedImageWriteReportsAnIoErrorAndKeepsTheOldImage)
{
    MakeFile("a", 1, 1);
    std::vector<u8> before = ReadHostFile(SubCardImagePath(0));
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    EXPECT_EQ(CARDDelete(0, "a"), CARD_RESULT_READY);
    // A directory where the temporary file must go makes the write fail.
    std::filesystem::create_directories(SubCardImagePath(0) + ".tmp");
    // A new image is first written under the .tmp name, so failing there leaves the real image
    // whole. The error surfaces at the unmount, since the delete itself touched no file.
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_IOERROR);
    EXPECT_EQ(ReadHostFile(SubCardImagePath(0)), before);
}

TEST_F(CardTest, AStaleTemporaryImageOfACommitCutShortIsRemovedAtMount)
{
    MakeFile("a", 1, 1);
    const std::string stale = SubCardImagePath(0) + ".tmp";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the mount looks at it.
    std::ofstream(stale) << "half a card image";
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    EXPECT_FALSE(std::filesystem::exists(stale));
    ASSERT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    EXPECT_EQ(ReadAll("a"), Pattern(kSector, 1)) << "the image itself is untouched";
}

TEST_F(CardTest, FileCallsAnswerTheLibraryResults)
{
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    const std::string name32(32, 'n');
    const std::string name33(33, 'n');
    EXPECT_EQ(CARDOpen(0, "none", &info), CARD_RESULT_NO_FILE);
    EXPECT_EQ(CARDDelete(0, "none"), CARD_RESULT_NO_FILE);
    EXPECT_EQ(CARDCreate(0, name33.c_str(), kSector, &info), CARD_RESULT_NAME_TOO_LONG);
    EXPECT_EQ(CARDOpen(0, name33.c_str(), &info), CARD_RESULT_NAME_TOO_LONG);
    ASSERT_EQ(CARDCreate(0, name32.c_str(), kSector, &info), CARD_RESULT_READY);
    EXPECT_EQ(CARDCreate(0, name32.c_str(), kSector, &info), CARD_RESULT_EXIST);
    // An empty card has 251 free sectors, so 252 cannot fit whatever else is stored.
    EXPECT_EQ(CARDCreate(0, "huge", 252u * kSector, &info), CARD_RESULT_INSSPACE);
    EXPECT_EQ(CARDCreate(0, "", kSector, &info), CARD_RESULT_FATAL);

    ASSERT_EQ(CARDOpen(0, name32.c_str(), &info), CARD_RESULT_READY);
    std::vector<u8> buf(2 * kSector);
    // The file is one sector long: these run past its end or start on it, and the read after them
    // takes its last CARD_READ_SIZE bytes, which is still allowed.
    EXPECT_EQ(CARDRead(&info, buf.data(), 2 * kSector, 0), CARD_RESULT_LIMIT);
    EXPECT_EQ(CARDRead(&info, buf.data(), CARD_READ_SIZE, kSector), CARD_RESULT_LIMIT);
    EXPECT_EQ(CARDWrite(&info, buf.data(), kSector, kSector), CARD_RESULT_LIMIT);
    EXPECT_EQ(CARDRead(&info, buf.data(), CARD_READ_SIZE, kSector - CARD_READ_SIZE), CARD_RESULT_READY);
    CARDStat stat;
    // Picks an entry other than the one file's, so it is known to be unused.
    EXPECT_EQ(CARDGetStatus(0, info.fileNo == 0 ? 1 : 0, &stat), CARD_RESULT_NO_FILE);
    EXPECT_EQ(CARDGetStatus(0, CARD_MAX_FILE, &stat), CARD_RESULT_FATAL);
    ASSERT_EQ(CARDGetStatus(0, info.fileNo, &stat), CARD_RESULT_READY);
    EXPECT_EQ(std::string(stat.fileName), name32) << "a 32-byte name comes back terminated";
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY);

    EXPECT_EQ(CARDOpen(0, name32.c_str(), &info), CARD_RESULT_NO_CARD) << "not mounted";
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_NO_CARD);
    EXPECT_EQ(CARDProbeEx(2, nullptr, nullptr), CARD_RESULT_FATAL);
}

TEST_F(CardTest, TheDirectoryHoldsAtMostItsEntries)
{
    // One sector more than the directory can use: with a free sector left, the last create fails
    // for want of an entry and not of space.
    SubCardSetBlankSectors(0, 5 + CARD_MAX_FILE + 1);
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    for (s32 i = 0; i < CARD_MAX_FILE; ++i)
        ASSERT_EQ(CARDCreate(0, ("f" + std::to_string(i)).c_str(), kSector, &info), CARD_RESULT_READY) << i;
    s32 bytes = 0, files = -1;
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(bytes, kSector);
    EXPECT_EQ(files, 0);
    EXPECT_EQ(CARDCreate(0, "one more", kSector, &info), CARD_RESULT_NOENT);
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY);
}

TEST_F(CardTest, FreedSectorsAreReusedAcrossGapsWithoutMixingFiles)
{
    SubCardSetBlankSectors(0, 5 + 6);   // room for six data sectors
    MakeFile("a", 2, 1);
    MakeFile("b", 2, 2);
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    ASSERT_EQ(CARDDelete(0, "a"), CARD_RESULT_READY);
    ASSERT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    MakeFile("c", 4, 3);   // two sectors before b and two after it
    EXPECT_EQ(ReadAll("b"), Pattern(2 * kSector, 2));
    EXPECT_EQ(ReadAll("c"), Pattern(4 * kSector, 3));

    // A partial write across the gap lands in the right sectors.
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    ASSERT_EQ(CARDOpen(0, "c", &info), CARD_RESULT_READY);
    std::vector<u8> patch = Pattern(2 * kSector, 9);
    // Covers the second and third sectors of c, the last before b and the first after it.
    ASSERT_EQ(CARDWrite(&info, patch.data(), 2 * kSector, kSector), CARD_RESULT_READY);
    ASSERT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    std::vector<u8> expected = Pattern(4 * kSector, 3);
    std::memcpy(expected.data() + kSector, patch.data(), patch.size());
    EXPECT_EQ(ReadAll("c"), expected);
    EXPECT_EQ(ReadAll("b"), Pattern(2 * kSector, 2));
}

struct SlotCase {
    const char*   what;
    SubCardDevice device;
    s32           answer;
};

TEST_F(CardTest, TheSlotAnswersBeforeTheCard)
{
    const SlotCase cases[] = {
        {"empty slot", SubCardDevice::None, CARD_RESULT_NO_CARD},
        {"another device", SubCardDevice::OtherDevice, CARD_RESULT_WRONG_DEVICE},
        {"memory card", SubCardDevice::MemoryCard, CARD_RESULT_READY},
    };
    for (const SlotCase& c : cases) {
        SubCardSetDevice(1, c.device);
        s32 mem = -1, sector = -1;
        EXPECT_EQ(CARDProbeEx(1, &mem, &sector), c.answer) << c.what;
        // On a failed probe the sector size is set to 0, not left at -1.
        EXPECT_EQ(sector, c.answer == CARD_RESULT_READY ? kSector : 0) << c.what;
        EXPECT_EQ(Mount(1), c.answer) << c.what;
        // Where the mount was refused, the unmount reports the same reason.
        EXPECT_EQ(CARDUnmount(1), c.answer) << c.what;
    }
}

TEST_F(CardTest, ABusyCardAnswersBusyForTheGivenNumberOfCalls)
{
    SubCardSetBusy(0, 3);
    // Five probes against a count of three: the first three are answered busy and use it up.
    std::vector<s32> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(CARDProbeEx(0, nullptr, nullptr));
    EXPECT_EQ(answers, (std::vector<s32>{CARD_RESULT_BUSY, CARD_RESULT_BUSY, CARD_RESULT_BUSY, CARD_RESULT_READY,
                                         CARD_RESULT_READY}));
    SubCardSetBusy(0, 1);
    EXPECT_EQ(Mount(), CARD_RESULT_BUSY);
    EXPECT_EQ(Mount(), CARD_RESULT_READY);
    CARDUnmount(0);
}

TEST_F(CardTest, ABrokenCardStaysMountedUntilFormatted)
{
    MakeFile("a", 1, 1);
    SubCardSetBroken(0, true);
    // The mount reports the damage yet leaves the card mounted, so CARDFormat below needs no
    // second mount.
    ASSERT_EQ(Mount(), CARD_RESULT_BROKEN);
    EXPECT_EQ(CARDCheck(0), CARD_RESULT_BROKEN);
    CARDFileInfo info;
    EXPECT_EQ(CARDOpen(0, "a", &info), CARD_RESULT_BROKEN);
    EXPECT_EQ(CARDFreeBlocks(0, nullptr, nullptr), CARD_RESULT_BROKEN);
    EXPECT_EQ(CARDFormat(0), CARD_RESULT_READY);
    EXPECT_EQ(CARDCheck(0), CARD_RESULT_READY);
    EXPECT_EQ(CARDOpen(0, "a", &info), CARD_RESULT_NO_FILE) << "formatting empties the card";
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    // Ready now, so formatting also cleared the broken state set above.
    EXPECT_EQ(Mount(), CARD_RESULT_READY);
    CARDUnmount(0);
}

TEST_F(CardTest, ADamagedImageMountsAsBrokenAndFormatsToItsOwnSize)
{
    // Two of these cut the image short and two change a single byte; byte 100 lies in the first
    // directory entry, inside the checksummed area.
    struct Damage {
        const char* what;
        void (*apply)(std::vector<u8>&);
    } damages[] = {
        {"truncated", [](std::vector<u8>& b) { b.resize(b.size() - 1); }},
        {"header only", [](std::vector<u8>& b) { b.resize(64); }},
        {"checksum", [](std::vector<u8>& b) { b[100] ^= 0x01; }},
        {"magic", [](std::vector<u8>& b) { b[0] = 'X'; }},
    };
    SubCardSetBlankSectors(0, 64);
    MakeFile("a", 1, 1);
    const std::vector<u8> good = ReadHostFile(SubCardImagePath(0));
    for (const Damage& d : damages) {
        std::vector<u8> bad = good;
        d.apply(bad);
        WriteHostFile(SubCardImagePath(0), bad);
        EXPECT_EQ(Mount(), CARD_RESULT_BROKEN) << d.what;
        EXPECT_EQ(CARDCheck(0), CARD_RESULT_BROKEN) << d.what;
        EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY) << d.what;
        EXPECT_EQ(ReadHostFile(SubCardImagePath(0)), bad) << d.what << ": unmounting leaves it alone";
    }
    // The image on disk is still the last damaged copy, the one with the wrong magic.
    ASSERT_EQ(Mount(), CARD_RESULT_BROKEN);
    ASSERT_EQ(CARDFormat(0), CARD_RESULT_READY);
    s32 bytes = 0;
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, nullptr), CARD_RESULT_READY);
    // 64 sectors less the five of the system area leave 59 free.
    EXPECT_EQ(bytes, (64 - 5) * kSector);
    CARDUnmount(0);
    EXPECT_EQ(ReadHostFile(SubCardImagePath(0)).size(), size_t(64 * kSector));
}

TEST_F(CardTest, ACardOfTheOtherEncodingNeedsFormatting)
{
    MakeFile("a", 1, 1);
    // The console's font encoding stays ANSI, so a card marked SJIS no longer matches it.
    ASSERT_TRUE(SubCardSetEncoding(0, CARD_ENCODE_SJIS));
    EXPECT_EQ(Mount(), CARD_RESULT_ENCODING);
    CARDFileInfo info;
    EXPECT_EQ(CARDOpen(0, "a", &info), CARD_RESULT_ENCODING);
    EXPECT_EQ(CARDFormat(0), CARD_RESULT_READY);
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    // Formatting gave the card the console's encoding, so the next mount is accepted.
    EXPECT_EQ(Mount(), CARD_RESULT_READY);
    CARDUnmount(0);
    EXPECT_EQ(OSGetFontEncode(), OS_FONT_ENCODE_ANSI);
}

TEST_F(CardTest, TakingAMountedCardOutKeepsWhatWasWrittenToIt)
{
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    ASSERT_EQ(CARDCreate(0, "a", kSector, &info), CARD_RESULT_READY);
    // The card leaves with the new file on it. The write that follows is refused, so after the
    // card returns the file exists but its sector still reads as zeros.
    SubCardSetDevice(0, SubCardDevice::None);
    EXPECT_EQ(CARDWrite(&info, Pattern(kSector, 1).data(), kSector, 0), CARD_RESULT_NO_CARD);
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_NO_CARD);
    SubCardSetDevice(0, SubCardDevice::MemoryCard);
    EXPECT_EQ(ReadAll("a"), std::vector<u8>(kSector, 0));
}

TEST_F(CardTest, EveryCallIsLoggedWithItsArgumentsAndResult)
{
    MakeFile("a", 2, 1);
    // Drops the calls MakeFile made, so the five below have fixed places in the log.
    SubCardClearCallLog();
    std::vector<u8> buf(kSector);
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    ASSERT_EQ(CARDOpen(0, "a", &info), CARD_RESULT_READY);
    CARDRead(&info, buf.data(), kSector, kSector);
    // Starts at the end of the two-sector file, so it is refused with CARD_RESULT_LIMIT; the log
    // must hold failed calls too.
    CARDWrite(&info, buf.data(), kSector, 2 * kSector);
    CARDUnmount(0);
    std::vector<SubCardCall> log = SubCardCallLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].function, "CARDMount");
    EXPECT_EQ(log[1].function, "CARDOpen");
    EXPECT_EQ(log[1].name, "a");
    EXPECT_EQ(log[1].fileNo, info.fileNo);
    EXPECT_EQ(log[2].function, "CARDRead");
    EXPECT_EQ(log[2].offset, kSector);
    EXPECT_EQ(log[2].length, kSector);
    EXPECT_EQ(log[2].result, CARD_RESULT_READY);
    EXPECT_EQ(log[3].function, "CARDWrite");
    EXPECT_EQ(log[3].result, CARD_RESULT_LIMIT);
    EXPECT_EQ(log[4].function, "CARDUnmount");
    EXPECT_EQ(log[4].chan, 0);
}

// A plain run records no calls: the cards work as ever, and their log stays empty however often they are asked.
TEST_F(CardTest, NoCallIsLoggedWhileCallsAreNotRecorded)
{
    // Turns recording back on even when an ASSERT leaves the case early; otherwise the cases after
    // it would find their logs empty.
    struct RecordingBackOn {
        ~RecordingBackOn() { SubRecordCalls(true); }
    } backOn;
    MakeFile("a", 2, 1);
    SubCardClearCallLog();
    SubRecordCalls(false);
    s32 memorySize = 0, sectorSize = 0;
    for (int frame = 0; frame < 1000; ++frame)
        ASSERT_EQ(CARDProbeEx(0, &memorySize, &sectorSize), CARD_RESULT_READY);
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    EXPECT_EQ(CARDOpen(0, "a", &info), CARD_RESULT_READY);
    EXPECT_EQ(CARDUnmount(0), CARD_RESULT_READY);
    EXPECT_TRUE(SubCardCallLog().empty());
    // Recording resumes with the next call, and the calls made in between are not added
    // afterwards.
    SubRecordCalls(true);
    ASSERT_EQ(CARDProbeEx(0, &memorySize, &sectorSize), CARD_RESULT_READY);
    ASSERT_EQ(SubCardCallLog().size(), 1u);
    EXPECT_EQ(SubCardCallLog()[0].function, "CARDProbeEx");
}

TEST_F(CardTest, MalformedTransfersStopDebugBuilds)
{
    MakeFile("a", 2, 1);
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    ASSERT_EQ(CARDOpen(0, "a", &info), CARD_RESULT_READY);
    std::vector<u8> buf(2 * kSector);
    // Where assertions are compiled in, the statement runs in a child process and must die with
    // this message, so the parent's card is untouched. With NDEBUG it simply runs here.
    EXPECT_DEBUG_DEATH(CARDWrite(&info, buf.data(), 100, 0), "multiples of 8192");
    EXPECT_DEBUG_DEATH(CARDWrite(&info, buf.data(), kSector, 512), "multiples of 8192");
    // Reads work in units of 512 bytes, writes and creation in whole sectors.
    EXPECT_DEBUG_DEATH(CARDRead(&info, buf.data(), 100, 0), "multiples of 512");
    CARDFileInfo created;
    EXPECT_DEBUG_DEATH(CARDCreate(0, "b", 100, &created), "multiple of 8192");
}

TEST_F(CardTest, AWriteFromTheVirtualMemoryWindowStopsDebugBuilds)
{
    MakeFile("a", 1, 1);
    ASSERT_EQ(Mount(), CARD_RESULT_READY);
    CARDFileInfo info;
    ASSERT_EQ(CARDOpen(0, "a", &info), CARD_RESULT_READY);
    SubConsoleMemoryBase();
    // Just inside the window, and then a sector that ends exactly at 0x7EC40000, so both ends of
    // the range are tested.
    void* window = FromAddr32(0x7E000000u + 0x1000u);
    void* lastPage = FromAddr32(0x7EC40000u - kSector);
    void* arena = FromAddr32(0x80100000u);
    EXPECT_DEBUG_DEATH(CARDWrite(&info, window, kSector, 0), "virtual-memory window");
    EXPECT_DEBUG_DEATH(CARDWrite(&info, lastPage, kSector, 0), "virtual-memory window");
    EXPECT_EQ(CARDWrite(&info, arena, kSector, 0), CARD_RESULT_READY) << "main memory is fine";
    std::vector<u8> out(kSector);
    // The direction matters: as a source the window is refused, as a destination it is accepted.
    EXPECT_EQ(CARDRead(&info, window, kSector, 0), CARD_RESULT_READY) << "reading into the window is fine";
    CARDUnmount(0);
}

} // namespace card_test

namespace card_test {

// -1 is no slot number, so it shows that the callback has not run.
s32 gDetachedChan = -1;
s32 gDetachResult = 0;

void ForgetDetach()
{
    gDetachedChan = -1;
    gDetachResult = 0;
}
// Puts the marks back after a case, so a call recorded by one cannot satisfy another.
const bool kDetachReset = casereset::AfterEachCase(&ForgetDetach);

// Stores the arguments for the case to check, since a plain function pointer carries no state of
// its own.
void OnDetach(s32 chan, s32 result)
{
    gDetachedChan = chan;
    gDetachResult = result;
}

TEST_F(CardTest, TakingAMountedCardOutPostsItsDetachCallback)
{
    ASSERT_EQ(CARDMount(1, gWorkArea, OnDetach), CARD_RESULT_READY);
    SubCardSetDevice(1, SubCardDevice::None);
    // Checked right after the card is taken out, with no time advanced and no other call, so the
    // callback must have run by then.
    EXPECT_EQ(gDetachedChan, 1);
    EXPECT_EQ(gDetachResult, CARD_RESULT_NO_CARD);
}

} // namespace card_test
