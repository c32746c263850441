// The disc and reset monitor on the virtual clock: the drive check with scripted statuses, freezing the
// game behind the error screen, the reset button, and the text painted into the frame buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/e_audiodevice.h"
#include "base/e_endian.h"
#include "e_system.h"
#include "ngc/e_display.h"
#include "ngc/e_gxdevice.h"
#include "e_application.h"
#include "io/e_cardwork.h"
#include "ngc/e_ngcmemorycard.h"
#include "ngc/e_ngcsystem.h"
#include "ngc_fixture.h"
#include "sdk_dvd.h"
#include "sdk_pad.h"
#include "sdk_test.h"
#include "sdk_vi.h"
#include "sync/e_sync.h"

namespace monitor_test {

constexpr u32 kWidth  = 640;
constexpr u32 kHeight = 528;
constexpr u32 kFrameBytes = kWidth * kHeight * 2;

// ---- The game as the monitor sees it -------------------------------------------------------------------

// Plain words: the emulated console runs one thread at a time.
u32 gGameRetraces;
u32 gAppRounds;

void GameRetrace(u32) { ++gGameRetraces; }

VIRetraceCallback CurrentPostRetrace()
{
    VIRetraceCallback current = VISetPostRetraceCallback(nullptr);
    VISetPostRetraceCallback(current);
    return current;
}

VIRetraceCallback CurrentPreRetrace()
{
    VIRetraceCallback current = VISetPreRetraceCallback(nullptr);
    VISetPreRetraceCallback(current);
    return current;
}

// The Application thread: counts its rounds, sleeping 5 ms between them.
OSThread       gAppThread;
alignas(32) u8 gAppStack[16384];

void* AppBody(void*)
{
    ETimedEvent sleep;
    for (;;) {
        ++gAppRounds;
        sleep.Sleep(5);
    }
}

OSThread       gMonitorRecord;
alignas(32) u8 gMonitorStack[4096];

void StartMonitorAndApp()
{
    OSCreateThread(&gMonitorRecord, ENgcSystem::MonitorThread, nullptr, gMonitorStack + sizeof gMonitorStack,
                   sizeof gMonitorStack, 0, OS_THREAD_ATTR_DETACH);
    OSResumeThread(&gMonitorRecord);
    OSCreateThread(&gAppThread, AppBody, nullptr, gAppStack + sizeof gAppStack, sizeof gAppStack, 24,
                   OS_THREAD_ATTR_DETACH);
    OSResumeThread(&gAppThread);
}

void Sleep(u32 ms)
{
    ETimedEvent sleep;
    sleep.Sleep(ms);
}

// Runs `handler` in interrupt context `ms` milliseconds from now, even while the game is frozen.
struct Timed {
    OSAlarm alarm;
    Timed(u32 ms, OSAlarmHandler handler)
    {
        OSCreateAlarm(&alarm);
        OSSetAlarm(&alarm, OSMillisecondsToTicks(ms), handler);
    }
    ~Timed() { OSCancelAlarm(&alarm); }
};

// An audio device that counts the monitor's calls. Its shutdown, the last step before a reset, reports
// the state the reset has brought the console to.
class FakeAudio : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Update() override { ++updates; }
    void Shutdown() override
    {
        const std::vector<u32>& masks = SubPadRecalibrations();
        std::fprintf(stderr, "audio shut down; video black %d; recalibrated %08X\n", int(SubIsVideoBlack()),
                     masks.empty() ? 0u : masks.back());
    }
    void StartCountdown(s32 ms) { SetResumeCountdown(ms); }
    int updates = 0;
};

// The game's texts as the monitor reaches them: a source the game installs at start-up.
const char16_t* CoverText(s32 status) { return status == DVD_STATE_COVER_OPEN ? u"The Disc Cover is open." : u"other"; }

class Monitor : public NgcFixture {
protected:
    void SetUp() override
    {
        NgcFixture::SetUp();
        // The monitor services whichever audio device a case installs; the console's own would read the
        // scripted drive statuses too.
        previousAudio = gAudioDevice;
        gAudioDevice = nullptr;
        EApplication::sDiscErrorText = CoverText;
        u32 width = 0, height = 0;
        ASSERT_TRUE(gGXDevice->Init(&width, &height));   // the display the error screen draws into
        DVDInit();
        ASSERT_TRUE(DVDOpen("data/index.ind", ENgcSystem::GetIndexFile()));
        SubDvdSetDriveStatus(DVD_STATE_END);
    }
    void TearDown() override
    {
        // The game thread and the monitor end with the case; the next case starts them afresh.
        OSCancelThread(&gAppThread);
        ENgcSystem::StopForTest();
        gAppRounds = 0;
        gGameRetraces = 0;
        EApplication::sDiscErrorText = nullptr;
        gAudioDevice = previousAudio;
        NgcFixture::TearDown();
    }
    EAudioDevice* previousAudio = nullptr;

    // Paints `text` as the error screen does into a buffer of its own.
    static std::vector<u8> Paint(const char16_t* text, s32 left = ENgcSystem::kTextLeft, s32 top = ENgcSystem::kTextTop)
    {
        std::vector<u8> frame(kFrameBytes);
        ENgcSystem::LoadRomFont();
        ENgcSystem::SetTextTarget(frame.data(), kWidth, kFrameBytes);
        ENgcSystem::ClearTextTarget();
        ENgcSystem::DrawText(left, top, text);
        ENgcSystem::FreeRomFont();
        return frame;
    }

    static bool Ink(const std::vector<u8>& frame, u32 x, u32 y)
    {
        return EBE::Read16(&frame[(y * kWidth + x) * 2]) != ENgcSystem::kGreyTable[0];
    }

    // The leftmost column with ink in rows [top, top + 24), or -1.
    static s32 FirstInkColumn(const std::vector<u8>& frame, u32 top, u32 fromX = 0)
    {
        for (u32 x = fromX; x < kWidth; ++x)
            for (u32 y = top; y < top + 24 && y < kHeight; ++y)
                if (Ink(frame, x, y))
                    return s32(x);
        return -1;
    }

    static s32 LastInkColumn(const std::vector<u8>& frame, u32 top)
    {
        for (u32 x = kWidth; x-- > 0;)
            for (u32 y = top; y < top + 24; ++y)
                if (Ink(frame, x, y))
                    return s32(x);
        return -1;
    }
};

TEST_F(Monitor, TheStatusSequenceDrawsTheScreenOnceAndRemovesItAtTheEnd)
{
    VISetPreRetraceCallback(GameRetrace);
    VISetPostRetraceCallback(GameRetrace);
    SubPadClearRecords();
    SubResetCallCounts();
    SubDvdScriptDriveStatus({DVD_STATE_COVER_OPEN, DVD_STATE_COVER_OPEN, DVD_STATE_WAITING, DVD_STATE_COVER_OPEN,
                             DVD_STATE_BUSY});
    struct Step { int result; u32 errors; bool gameCallbacks; } steps[] = {
        {0, 1, false},   // 5: the screen goes up
        {0, 1, false},   // 5: it stays, not drawn again
        {0, 1, false},   // 2: no change
        {0, 1, false},   // 5
        {1, 1, true},    // 1: removed, the game's callbacks are back
    };
    int round = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("round " + std::to_string(round++));
        EXPECT_EQ(ENgcSystem::CheckDisc(), s.result);
        EXPECT_EQ(ENgcSystem::GetDiscErrorCount(), s.errors);
        EXPECT_EQ(CurrentPreRetrace() == GameRetrace, s.gameCallbacks);
        EXPECT_EQ(CurrentPostRetrace() == GameRetrace, s.gameCallbacks);
    }
    EXPECT_EQ(ENgcSystem::IsDiscErrorScreenShown(), 0);
    EXPECT_GE(SubGetCallCount("DVDReadAsync"), 1u) << "the drive is kept asked while the screen is up";
    EXPECT_EQ(SubPadMotorCommands().size(), 4u) << "every rumble motor is stopped";

    // What was shown (from the retrace after the flush) is the cover-open text, painted into the display's
    // frame buffer: the XFB the device does not copy the next frame into, 640 x 512 at 50 Hz.
    SubAdvanceTime(OSMillisecondsToTicks(20));
    void* shown = SubGetShownFrameBuffer();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, EDisplay::GetFrameBuffer());
    EXPECT_EQ(shown, gGXDevice->GetDisplayedXfb());
    ASSERT_EQ(EDisplay::GetVideoMode()->xfbHeight, 512u);
    std::vector<u8> expected = Paint(CoverText(DVD_STATE_COVER_OPEN));
    EXPECT_EQ(std::memcmp(shown, expected.data(), kWidth * 512 * 2), 0);
    EXPECT_NE(FirstInkColumn(expected, ENgcSystem::kTextTop), -1);
}

TEST_F(Monitor, WhichStatusesShowKeepOrRemoveTheScreen)
{
    struct Case { s32 status; bool shows; bool keeps; } cases[] = {
        {DVD_STATE_FATAL_ERROR, false, false}, {DVD_STATE_END, false, true},        {DVD_STATE_BUSY, false, false},
        {DVD_STATE_WAITING, false, true},      {DVD_STATE_COVER_CLOSED, false, false},
        {DVD_STATE_NO_DISK, true, true},       {DVD_STATE_COVER_OPEN, true, true},  {DVD_STATE_WRONG_DISK, true, true},
        {DVD_STATE_MOTOR_STOPPED, false, false}, {DVD_STATE_PAUSING, false, true},  {DVD_STATE_IGNORED, false, false},
        {DVD_STATE_CANCELED, false, false},    {DVD_STATE_RETRY, true, true},
    };
    DVDSetAutoFatalMessaging(FALSE);   // the fatal status would otherwise end the process
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        SubDvdSetDriveStatus(DVD_STATE_BUSY);
        ENgcSystem::CheckDisc();
        SubDvdSetDriveStatus(c.status);
        EXPECT_EQ(ENgcSystem::CheckDisc(), c.shows ? 0 : 1) << "from a hidden screen";
        SubDvdSetDriveStatus(DVD_STATE_COVER_OPEN);
        ENgcSystem::CheckDisc();
        SubDvdSetDriveStatus(c.status);
        EXPECT_EQ(ENgcSystem::CheckDisc(), c.keeps ? 0 : 1) << "from a shown screen";
    }
}

// Between the two samples the screen is up: neither the Application thread nor the game's retrace
// callback runs. Afterwards both go on.
struct Samples { u32 rounds[2]; u32 retraces[2]; u32 errors; u32 shown; };
Samples gSamples;

void TakeSample(int n)
{
    gSamples.rounds[n] = gAppRounds;
    gSamples.retraces[n] = gGameRetraces;
}

TEST_F(Monitor, TheGameIsFrozenWhileTheScreenIsUp)
{
    VISetPostRetraceCallback(GameRetrace);
    SubDvdHoldReads(true);   // the drive does not answer: time passes only by retraces and alarms
    StartMonitorAndApp();
    Timed open(100, [](OSAlarm*, OSContext*) { SubDvdSetDriveStatus(DVD_STATE_COVER_OPEN); });
    Timed first(200, [](OSAlarm*, OSContext*) { TakeSample(0); });
    Timed second(400, [](OSAlarm*, OSContext*) {
        TakeSample(1);
        gSamples.errors = ENgcSystem::GetDiscErrorCount();
        gSamples.shown = ENgcSystem::IsDiscErrorScreenShown();
        SubDvdSetDriveStatus(DVD_STATE_BUSY);
    });
    Sleep(50);
    u32 before = gAppRounds;
    EXPECT_GT(before, 5u) << "the game runs while the drive is fine";
    Sleep(650);   // this thread is part of the game: it too is frozen while the screen is up

    EXPECT_EQ(gSamples.shown, 1u);
    EXPECT_EQ(gSamples.errors, 1u);
    EXPECT_GT(gSamples.rounds[0], before);
    EXPECT_EQ(gSamples.rounds[1], gSamples.rounds[0]) << "the Application thread made progress behind the screen";
    EXPECT_EQ(gSamples.retraces[1], gSamples.retraces[0]) << "the game's retrace callback ran behind the screen";
    EXPECT_GT(gAppRounds, gSamples.rounds[1]);
    EXPECT_GT(gGameRetraces, gSamples.retraces[1]);
    EXPECT_EQ(CurrentPostRetrace(), GameRetrace);
    EXPECT_EQ(ENgcSystem::IsDiscErrorScreenShown(), 0);
    SubDvdHoldReads(false);
}

u32 gCountdownAt15;

TEST_F(Monitor, TheAudioDeviceIsServicedEveryTenMilliseconds)
{
    FakeAudio audio;
    audio.StartCountdown(25);
    gAudioDevice = &audio;
    StartMonitorAndApp();
    Timed sample(15, [](OSAlarm*, OSContext*) { gCountdownAt15 = u32(gAudioDevice->GetResumeCountdown()); });
    Sleep(105);
    gAudioDevice = nullptr;
    EXPECT_EQ(gCountdownAt15, 15u) << "one round lowers the countdown by 10";
    EXPECT_EQ(audio.GetResumeCountdown(), 0) << "and never below 0";
    EXPECT_EQ(audio.updates, 10);
}

TEST_F(Monitor, AnIdleCountdownIsLeftAsItIs)
{
    FakeAudio audio;
    ASSERT_EQ(audio.GetResumeCountdown(), -1) << "idle";
    gAudioDevice = &audio;
    StartMonitorAndApp();
    Sleep(55);
    gAudioDevice = nullptr;
    EXPECT_EQ(audio.GetResumeCountdown(), -1) << "the alarm lowers only a running countdown";
    EXPECT_GE(audio.updates, 4);
}

TEST_F(Monitor, AStallBetweenArmingTheAlarmAndSuspendingDoesNotStopTheMonitor)
{
    FakeAudio audio;
    gAudioDevice = &audio;
    // The host stalls for more than a period right after the monitor arms its first alarm: the alarm falls
    // due before the monitor has suspended itself.
    SubStallNextSetAlarm(OSMillisecondsToTicks(15));
    StartMonitorAndApp();
    Sleep(100);
    gAudioDevice = nullptr;
    EXPECT_GE(audio.updates, 8) << "the monitor keeps its 10 ms rounds after the stall";
}

using MonitorDeathTest = Monitor;

TEST_F(MonitorDeathTest, AResetPressedDuringACardWriteHappensWhenTheWriteEnds)
{
    auto scenario = [] {
        StartMonitorAndApp();
        gNgcMemoryCard.BeginBusy();
        gSystem->SetResetAllowed(0);
        SetBackgroundCardWork(1);
        SubPressResetButton();
        Sleep(30);
        SubReleaseResetButton();
        Sleep(50);
        std::fprintf(stderr, "held back by the write\n");
        gNgcMemoryCard.EndBusy();
        Sleep(50);
        std::fprintf(stderr, "held back by the card work\n");
        SetBackgroundCardWork(0);
        gSystem->SetResetAllowed(1);
        Sleep(200);
        std::fprintf(stderr, "not reset\n");
        std::exit(3);
    };
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(0),
                "held back by the write\nheld back by the card work\n.*OSResetSystem: restart \\(kind 0\\)");
}

TEST_F(MonitorDeathTest, HoldingTheButtonDoesNothingUntilItIsReleased)
{
    auto scenario = [] {
        static FakeAudio audio;
        gAudioDevice = &audio;
        StartMonitorAndApp();
        SubPressResetButton();
        Sleep(300);
        std::fprintf(stderr, "still running with the button held\n");
        SubReleaseResetButton();
        Sleep(200);
        std::fprintf(stderr, "not reset\n");
        std::exit(3);
    };
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(0),
                "still running with the button held\n"
                "audio shut down; video black 1; recalibrated F0000000\n.*OSResetSystem: restart \\(kind 0\\)");
}

// A reset while the disc cannot be used is a hot reset: no disc in the drive, or the error screen up.
TEST_F(MonitorDeathTest, AResetBehindTheErrorScreenIsAHotReset)
{
    struct Case { s32 status; const char* kind; } cases[] = {
        {DVD_STATE_END, "restart \\(kind 0\\)"},
        {DVD_STATE_COVER_OPEN, "hot reset \\(kind 1\\)"},
        {DVD_STATE_RETRY, "hot reset \\(kind 1\\)"},   // the disc is in, but the screen is up
    };
    for (const Case& c : cases) {
        auto scenario = [&c] {
            SubDvdHoldReads(true);
            StartMonitorAndApp();
            SubDvdSetDriveStatus(c.status);
            // Asked for from an interrupt: the game (this thread) may be frozen by then.
            Timed request(100, [](OSAlarm*, OSContext*) { ENgcSystem::RequestReset(); });
            Sleep(300);
            std::exit(3);
        };
        EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), std::string("OSResetSystem: ") + c.kind) << c.status;
    }
}

// ---- The text painted on the screen --------------------------------------------------------------------

TEST_F(MonitorDeathTest, AFrameLimitedRunBehindTheErrorScreenEndsWithStatusOne)
{
    auto scenario = [] {
        SubConfig().frameLimit = 3;
        StartMonitorAndApp();
        SubDvdSetDriveStatus(DVD_STATE_COVER_OPEN);
        Sleep(5000);   // frozen behind the screen
        std::exit(3);
    };
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(1),
                "waited 1.0 s for the disc behind the disc-error screen; a run of 3 frames ends here");
}

TEST_F(Monitor, TheTrademarkSignIsDrawnWithGlyph0x99)
{
    std::vector<u8> trademark = Paint(u"\u2122");
    EXPECT_EQ(trademark, Paint(u"\u0099"));
    EXPECT_NE(trademark, Paint(u"\u0022")) << "not the low byte of U+2122";
    EXPECT_EQ(Paint(u"\uFFE9"), Paint(u"\u00E9")) << "accented letters are stored as 0xFF00 plus their code";
}

TEST_F(Monitor, TextMovesWordsThatDoNotFitToTheNextLine)
{
    const u32 line1 = ENgcSystem::kTextTop, line2 = line1 + 24, line3 = line2 + 24;
    struct Case {
        std::u16string text;
        s32            lastOnLine1;     // rightmost ink column on line 1 is below this
        s32            firstOnLine2;    // leftmost ink column on line 2 (-1: none)
        s32            firstOnLine3;
    } cases[] = {
        // 40 letters end at 502; the space follows; 10 letters from 514 would pass 618: next line.
        {std::u16string(40, u'A') + u" " + std::u16string(10, u'B'), 502, 22, -1},
        // 49 letters end at 610; the space does not fit either, but a space never starts a line.
        {std::u16string(49, u'A') + u" B", 634, 22, -1},
        // A word wider than a line goes to the next line and is cut at the frame's edge.
        {u"A " + std::u16string(60, u'W'), 40, 22, -1},
        // Line feeds in either byte order, and a tab of 48 pixels at the start of a line.
        {u"A\nB\u0A00\tC", 40, 22, 68},
    };
    for (const Case& c : cases) {
        std::vector<u8> frame = Paint(c.text.c_str());
        EXPECT_EQ(FirstInkColumn(frame, line1), 22) << "the left margin is 22";
        EXPECT_LT(LastInkColumn(frame, line1), c.lastOnLine1);
        EXPECT_EQ(FirstInkColumn(frame, line2), c.firstOnLine2);
        EXPECT_EQ(FirstInkColumn(frame, line3), c.firstOnLine3);
    }
}

TEST_F(Monitor, GlyphsAreClippedToTheFrameBuffer)
{
    // A frame buffer followed by guard bytes: nothing may be written past its size, whatever the position.
    std::vector<u8> frame(kFrameBytes + 4096, 0x5A);
    ENgcSystem::LoadRomFont();
    ENgcSystem::SetTextTarget(frame.data(), kWidth, kFrameBytes);
    ENgcSystem::ClearTextTarget();
    ENgcSystem::DrawText(600, 500, u"WWWW WWWW");   // moved to a line that ends below the frame
    ENgcSystem::DrawText(20, 2000, u"W");
    ENgcSystem::DrawGlyph(-10, -10);
    ENgcSystem::DrawGlyph(630, 510);                   // the last glyph drawn, cut right and below
    ENgcSystem::FreeRomFont();
    for (u32 at = kFrameBytes; at < frame.size(); ++at)
        ASSERT_EQ(frame[at], 0x5A) << "byte " << at - kFrameBytes << " past the frame buffer";
    frame.resize(kFrameBytes);
    bool corner = false;
    for (u32 y = 510; y < kHeight; ++y)
        for (u32 x = 630; x < kWidth; ++x)
            corner = corner || Ink(frame, x, y);
    EXPECT_TRUE(corner) << "the visible part of a cut glyph is drawn";
}

TEST_F(Monitor, WithoutTheGamesTextsTheScreenIsBlank)
{
    EApplication::sDiscErrorText = nullptr;
    SubDvdSetDriveStatus(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(ENgcSystem::CheckDisc(), 0);
    EXPECT_EQ(ENgcSystem::GetDiscErrorCount(), 1u) << "the screen still goes up";
    SubAdvanceTime(OSMillisecondsToTicks(20));
    const u8* shown = static_cast<const u8*>(SubGetShownFrameBuffer());
    ASSERT_NE(shown, nullptr);
    std::vector<u8> frame(shown, shown + kWidth * 512 * 2);
    EXPECT_EQ(FirstInkColumn(frame, ENgcSystem::kTextTop), -1);
    SubDvdSetDriveStatus(DVD_STATE_BUSY);
    EXPECT_EQ(ENgcSystem::CheckDisc(), 1) << "and goes when the drive answers";
}

} // namespace monitor_test
