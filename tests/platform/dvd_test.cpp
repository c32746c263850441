#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "case_reset.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "sub_host.h"
#include "sub_internal.h"

namespace dvd_test {

class DiscTest : public testing::Test {
protected:
    void SetUp() override
    {
        outside_ = MakeScratchDir("outside");
        root_ = MakeScratchDir("disc");
        WriteHostFile(root_ + "/data/index.ind", CountingBytes(100));
        WriteHostFile(root_ + "/DATA/SHADERS.ARC", CountingBytes(5000));
        WriteHostFile(root_ + "/ngcicon.tpl", CountingBytes(64));
        WriteHostFile(outside_ + "/secret.bin", CountingBytes(64));
        SubConfig().discRoot = root_;
    }

    std::string root_;
    std::string outside_;
};

struct OpenCase {
    const char* path;
    bool        opens;
};

TEST_F(DiscTest, PathsAreFoundWithoutRegardToCaseAndNeverLeaveTheDisc)
{
    ASSERT_EQ(symlink((outside_ + "/secret.bin").c_str(), (root_ + "/escape.bin").c_str()), 0);
    ASSERT_EQ(symlink(outside_.c_str(), (root_ + "/outdir").c_str()), 0);
    ASSERT_EQ(symlink((root_ + "/ngcicon.tpl").c_str(), (root_ + "/alias.tpl").c_str()), 0);
    DVDInit();

    const OpenCase cases[] = {
        {"data/index.ind", true},
        {"DATA/INDEX.IND", true},
        {"Data/Index.Ind", true},
        {"/data/index.ind", true},
        {"./data//index.ind", true},
        {"data/shaders.arc", true},
        {"alias.tpl", true},                     // a link that stays on the disc
        {"../x", false},
        {"data/../data/index.ind", false},      // ".." is refused even when it would stay inside
        {"..", false},
        {"escape.bin", false},                   // a link to a file outside the disc
        {"outdir/secret.bin", false},            // a directory link that leaves the disc
        {"data", false},                         // a directory is not a file
        {"missing.bin", false},
        {"", false},
        {"/", false},
    };
    for (const OpenCase& c : cases) {
        DVDFileInfo info;
        BOOL opened = DVDOpen(c.path, &info);
        EXPECT_EQ(opened != FALSE, c.opens) << c.path;
        if (opened) {
            EXPECT_TRUE(DVDClose(&info));
        }
    }
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);
    DVDFileInfo info;
    EXPECT_FALSE(DVDOpen(nullptr, &info));
}

TEST_F(DiscTest, AFileReplacedByAnEscapingLinkAfterIndexingDoesNotOpen)
{
    DVDInit();
    ASSERT_EQ(unlink((root_ + "/ngcicon.tpl").c_str()), 0);
    ASSERT_EQ(symlink((outside_ + "/secret.bin").c_str(), (root_ + "/ngcicon.tpl").c_str()), 0);
    DVDFileInfo info;
    EXPECT_FALSE(DVDOpen("ngcicon.tpl", &info));
}

TEST_F(DiscTest, ReadsReturnTheLengthAndZeroFillPastTheEnd)
{
    DVDInit();
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("data/index.ind", &info));
    EXPECT_EQ(info.length, 100u);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);

    struct ReadCase {
        s32 offset;
        s32 length;
    } cases[] = {{0, 128}, {96, 32}, {64, 64}, {100, 32}, {4096, 32}, {0, 0}};
    std::vector<unsigned char> expected = CountingBytes(100);
    for (const ReadCase& c : cases) {
        std::vector<unsigned char> buf(size_t(c.length) + 16, 0xAA);
        EXPECT_EQ(DVDRead(&info, buf.data(), c.length, c.offset), c.length) << c.offset;
        for (s32 i = 0; i < c.length; ++i) {
            s32 at = c.offset + i;
            unsigned char want = at < 100 ? expected[size_t(at)] : 0;
            ASSERT_EQ(buf[size_t(i)], want) << "offset " << c.offset << " byte " << i;
        }
        EXPECT_EQ(buf[size_t(c.length)], 0xAA) << "nothing is written past the length";
    }
    EXPECT_EQ(DVDReadPrio(&info, nullptr, 32, -4, 2), -1);
    EXPECT_TRUE(DVDClose(&info));
    std::vector<unsigned char> buf(32);
    EXPECT_EQ(DVDRead(&info, buf.data(), 32, 0), -1) << "a closed file cannot be read";
    EXPECT_FALSE(DVDClose(&info));
}

TEST_F(DiscTest, ReadsAreServedAtTheirOffsetAcrossTheWholeFile)
{
    DVDInit();
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("DATA/SHADERS.ARC", &info));
    std::vector<unsigned char> expected = CountingBytes(5000);
    std::vector<unsigned char> buf(4096);
    ASSERT_EQ(DVDRead(&info, buf.data(), 4096, 2048), 4096);
    EXPECT_EQ(std::memcmp(buf.data(), expected.data() + 2048, 5000 - 2048), 0);
    EXPECT_EQ(buf[5000 - 2048], 0);
    DVDClose(&info);
}

TEST_F(DiscTest, MisalignedReadsStopDebugBuilds)
{
    DVDInit();
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("data/index.ind", &info));
    std::vector<unsigned char> buf(64);
    EXPECT_DEBUG_DEATH(DVDRead(&info, buf.data(), 33, 0), "multiple of 32");
    EXPECT_DEBUG_DEATH(DVDRead(&info, buf.data(), 32, 2), "multiple of 4");
}

TEST_F(DiscTest, AHiddenFileFailsExactlyTheGivenNumberOfOpens)
{
    DVDInit();
    SubResetCallCounts();
    SubDvdHideFile("DATA/INDEX.IND", 5);
    DVDFileInfo info;
    int attempts = 0;
    while (!DVDOpen("data/index.ind", &info))
        ++attempts;
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(SubGetCallCount("DVDOpen"), 6u);
    DVDClose(&info);
    EXPECT_TRUE(DVDOpen("data/index.ind", &info)) << "the hook is used up";
    DVDClose(&info);
}

TEST_F(DiscTest, AMissingFileOnAReadyDriveIsTold)
{
    DVDInit();
    DVDFileInfo info;
    EXPECT_FALSE(DVDOpen("data/nothing.arc", &info));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}

TEST(DiscDrive, StatusFollowsTheHookAndAScriptKeepsItsLastValue)
{
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_TRUE(DVDCheckDisk());
    SubDvdSetDriveStatus(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
    EXPECT_FALSE(DVDCheckDisk());

    SubDvdScriptDriveStatus({5, 5, 8, 0, 1, 0});
    std::vector<s32> seen;
    for (int i = 0; i < 8; ++i)
        seen.push_back(DVDGetDriveStatus());
    EXPECT_EQ(seen, (std::vector<s32>{5, 5, 8, 0, 1, 0, 0, 0}));

    struct DiskCase {
        s32  status;
        BOOL disk;
    } cases[] = {{DVD_STATE_NO_DISK, FALSE}, {DVD_STATE_COVER_OPEN, FALSE}, {DVD_STATE_WRONG_DISK, TRUE},
                 {DVD_STATE_RETRY, TRUE}, {DVD_STATE_BUSY, TRUE}};
    for (const DiskCase& c : cases) {
        SubDvdSetDriveStatus(c.status);
        EXPECT_EQ(DVDCheckDisk(), c.disk) << c.status;
    }
}

TEST(DiscDrive, AFatalStatusIsReturnedWhileAutomaticMessagingIsOff)
{
    EXPECT_FALSE(SubDvdAutoFatalMessaging());
    SubDvdSetDriveStatus(DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
}

TEST(DiscDriveDeath, AFatalStatusWithAutomaticMessagingStopsTheConsole)
{
    DVDSetAutoFatalMessaging(TRUE);
    EXPECT_TRUE(SubDvdAutoFatalMessaging());
    SubDvdScriptDriveStatus({DVD_STATE_BUSY, DVD_STATE_FATAL_ERROR});
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_BUSY);
    EXPECT_EXIT(DVDGetDriveStatus(), testing::ExitedWithCode(1), "disc could not be read");
}

} // namespace dvd_test

namespace dvd_test {

struct Completion {
    int          calls = 0;
    s32          result = 0;
    DVDFileInfo* file = nullptr;
    s32          statusSeen = 99;
    bool         inInterrupt = false;
    u8           firstByte = 0;
};
Completion gDone;
u8 gBuffer[256];
void ForgetCompletion() { gDone = Completion{}; }
const bool kCompletionReset = casereset::AfterEachCase(&ForgetCompletion);

void OnRead(s32 result, DVDFileInfo* file)
{
    ++gDone.calls;
    gDone.result = result;
    gDone.file = file;
    gDone.statusSeen = DVDGetCommandBlockStatus(&file->cb);
    gDone.inInterrupt = SubInInterrupt();
    gDone.firstByte = gBuffer[0];
}

TEST_F(DiscTest, AnAsynchronousReadCompletesAsAnInterruptWithItsData)
{
    DVDInit();
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("data/shaders.arc", &info));
    std::memset(gBuffer, 0xEE, sizeof gBuffer);

    BOOL level = OSDisableInterrupts();
    ASSERT_TRUE(DVDReadAsync(&info, gBuffer, 64, 32, OnRead));
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_BUSY);
    EXPECT_FALSE(DVDReadAsync(&info, gBuffer, 32, 0, OnRead)) << "one read at a time on a block";
    EXPECT_EQ(gDone.calls, 0);
    EXPECT_EQ(gBuffer[0], 0xEE) << "the data arrives with the interrupt";
    OSRestoreInterrupts(level);
    EXPECT_EQ(gDone.calls, 0) << "the read takes drive time";

    OSTime start = OSGetTime();
    while (gDone.calls == 0)
        OSWaitForInterrupt();
    EXPECT_GE(OSGetTime() - start, OSMillisecondsToTicks(1));
    EXPECT_EQ(gDone.calls, 1);
    EXPECT_EQ(gDone.result, 64);
    EXPECT_EQ(gDone.file, &info);
    EXPECT_EQ(gDone.statusSeen, DVD_STATE_END) << "the callback sees the final status";
    EXPECT_TRUE(gDone.inInterrupt);
    EXPECT_EQ(gDone.firstByte, 32);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
    DVDClose(&info);
}

TEST_F(DiscTest, HeldReadsStayPendingUntilReleased)
{
    DVDInit();
    DVDFileInfo a, b;
    ASSERT_TRUE(DVDOpen("data/index.ind", &a));
    ASSERT_TRUE(DVDOpen("ngcicon.tpl", &b));
    SubDvdHoldReads(true);
    ASSERT_TRUE(DVDReadAsync(&a, gBuffer, 32, 0, OnRead));
    ASSERT_TRUE(DVDReadAsync(&b, gBuffer + 32, 32, 0, OnRead));
    OSYieldThread();   // an SDK call with interrupts enabled delivers whatever is pending
    EXPECT_EQ(gDone.calls, 0);
    EXPECT_EQ(DVDGetCommandBlockStatus(&a.cb), DVD_STATE_BUSY);
    SubDvdHoldReads(false);
    OSYieldThread();
    EXPECT_EQ(gDone.calls, 2);
    EXPECT_EQ(gDone.file, &b) << "completions arrive in request order";
    EXPECT_EQ(DVDGetCommandBlockStatus(&a.cb), DVD_STATE_END);
    DVDClose(&a);
    DVDClose(&b);
}

TEST_F(DiscTest, AFailedReadReportsMinusOneAndAFatalBlock)
{
    DVDInit();
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("data/index.ind", &info));
    SubDvdFailReads(2);
    EXPECT_EQ(DVDRead(&info, gBuffer, 32, 0), -1);
    ASSERT_TRUE(DVDReadAsync(&info, gBuffer, 32, 0, OnRead));
    while (gDone.calls == 0)
        OSWaitForInterrupt();
    EXPECT_EQ(gDone.result, -1);
    EXPECT_EQ(gDone.statusSeen, DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(DVDRead(&info, gBuffer, 32, 0), 32) << "the hook is used up";
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END) << "a failed read does not change the drive status";
    DVDClose(&info);
}

// Why a disc file did not open is kept in the host's words for the console's wait to report; an open that
// succeeds forgets it.
TEST_F(DiscTest, AFailedOpenKeepsItsReasonUntilTheFileOpens)
{
    DVDInit();
    ASSERT_EQ(unlink((root_ + "/ngcicon.tpl").c_str()), 0);
    ASSERT_EQ(symlink((outside_ + "/secret.bin").c_str(), (root_ + "/ngcicon.tpl").c_str()), 0);
    SubDvdHideFile("DATA/SHADERS.ARC", 1);
    DVDFileInfo info;
    struct Case { const char* name; std::string why; } cases[] = {
        {"data/nothing.arc", "not on the disc"},
        {"DATA/shaders.arc", "the drive does not answer"},
        {"ngcicon.tpl", "it leads outside the disc folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DVDOpen(c.name, &info));
        EXPECT_EQ(SubDiscOpenError(c.name), c.why);
    }
    EXPECT_EQ(SubDiscOpenError("data/index.ind"), "") << "never failed";
    ASSERT_TRUE(DVDOpen("data/shaders.arc", &info));
    DVDClose(&info);
    EXPECT_EQ(SubDiscOpenError("DATA/SHADERS.ARC"), "") << "opened since";
}

} // namespace dvd_test
