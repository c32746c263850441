// The disc and reset monitor thread, its alarm, the drive check and the reset check.
#include "ngc/e_ngcmonitor.h"

#include "audio/e_audiodevice.h"
#include "e_application.h"
#include "e_system.h"
#include "io/e_cardwork.h"
#include "ngc/e_display.h"
#include "ngc/e_ngcmemorycard.h"
#include "ngc/e_ngcsystem.h"
#include "sdk_dvd.h"
#include "sdk_gx.h"
#include "sdk_pad.h"
#include "sdk_vi.h"
#include "sub_host.h"

namespace {

constexpr s32 kHoldPriority  = 1;
constexpr u32 kHoldStackSize = 4096;
constexpr u32 kIndexReadSize = 32;
constexpr u32 kAllChannels   = PAD_CHAN0_BIT | PAD_CHAN1_BIT | PAD_CHAN2_BIT | PAD_CHAN3_BIT;

OSThread*         gRunningMonitor;   // the thread running MonitorThread
OSAlarm           gMonitorAlarm;
OSThread          gHoldThread;
alignas(32) u8    gHoldStack[kHoldStackSize];
alignas(32) u8    gIndexReadBuffer[kIndexReadSize];

u32               gScreenShown;
VIRetraceCallback gSavedPreRetrace;
VIRetraceCallback gSavedPostRetrace;

// Written by the reset-button interrupt and by other threads, read by the monitor.
volatile u32      gResetLatch;       // the button was seen held
volatile u32      gResetPending;     // a reset waits for a moment it is allowed
volatile u32      gResetRequested;   // asked for without the button
volatile u32      gResetting;

void EmptyRetrace(u32) {}

// Whenever it runs it keeps the processor from every less urgent thread, that is from the whole game.
void* HoldThread(void*)
{
    for (;;)
        OSWaitForInterrupt();
}

bool IsErrorStatus(s32 status)
{
    return status == DVD_STATE_NO_DISK || status == DVD_STATE_COVER_OPEN || status == DVD_STATE_WRONG_DISK
        || status == DVD_STATE_RETRY;
}

bool LeavesScreenAsItIs(s32 status)
{
    return status == DVD_STATE_END || status == DVD_STATE_WAITING || status == DVD_STATE_PAUSING;
}

// Freezes the game: empty retrace callbacks (the game's are kept) and the hold thread running.
void HoldGame()
{
    BOOL level = OSDisableInterrupts();
    gSavedPreRetrace = VISetPreRetraceCallback(EmptyRetrace);
    gSavedPostRetrace = VISetPostRetraceCallback(EmptyRetrace);
    OSResumeThread(&gHoldThread);
    OSRestoreInterrupts(level);
}

void ReleaseGame()
{
    BOOL level = OSDisableInterrupts();
    VISetPreRetraceCallback(gSavedPreRetrace);
    VISetPostRetraceCallback(gSavedPostRetrace);
    OSSuspendThread(&gHoldThread);
    OSRestoreInterrupts(level);
}

void ShowErrorScreen(s32 status)
{
    HoldGame();
    for (s32 channel = 0; channel < 4; ++channel)
        PADControlMotor(channel, PAD_MOTOR_STOP);

    // Before the graphics device is open there is no frame buffer to draw into.
    const GXRenderModeObj* mode = EDisplay::GetVideoMode();
    void* frameBuffer = mode ? EDisplay::GetFrameBuffer() : nullptr;
    u32 width = mode ? mode->fbWidth : 0;
    u32 size = mode ? ((width + 15) & ~15u) * mode->xfbHeight * 2 : 0;

    // The frame buffer on screen was written by the graphics processor's display copy: the processor's cache
    // lines of it are dropped before the text is written, so that the copy's bytes are what the text goes over.
    if (frameBuffer)
        DCInvalidateRange(frameBuffer, size);
    ENgcMonitor::LoadRomFont();
    ENgcMonitor::SetTextTarget(frameBuffer, width, size);
    ENgcMonitor::ClearTextTarget();
    const EApplication::DiscErrorTextSource source = EApplication::sDiscErrorText;
    if (const char16_t* text = source ? source(status) : nullptr)
        ENgcMonitor::DrawText(ENgcMonitor::kTextLeft, ENgcMonitor::kTextTop, text);
    if (frameBuffer) {
        DCFlushRange(frameBuffer, size);
        VISetNextFrameBuffer(frameBuffer);
        VIFlush();
    }
    ENgcMonitor::FreeRomFont();
    gScreenShown = 1;
    EApplication::sDiscErrorScreens.fetch_add(1, std::memory_order_release);
}

} // namespace

void* ENgcMonitor::MonitorThread(void*)
{
    gRunningMonitor = OSGetCurrentThread();
    SubNameThread(gRunningMonitor, "Disc Monitor");
    OSCreateThread(&gHoldThread, HoldThread, nullptr, gHoldStack + kHoldStackSize, kHoldStackSize, kHoldPriority,
                   OS_THREAD_ATTR_DETACH);
    SubNameThread(&gHoldThread, "Hold");
    OSSetResetCallback(OnResetButton);
    OSCreateAlarm(&gMonitorAlarm);
    for (;;) {
        // Interrupts stay off from arming the alarm to suspending: its resume must find the thread suspended.
        // With them on, a stall of a whole period between the two calls lets the resume run first (at the
        // start of the suspend), where it does nothing, and the monitor would then sleep for good.
        BOOL level = OSDisableInterrupts();
        OSSetAlarm(&gMonitorAlarm, ENgcSystem::GetMonitorPeriod(), OnMonitorAlarm);
        OSSuspendThread(gRunningMonitor);
        OSRestoreInterrupts(level);
        bool screenUp = false;
        OSTime screenSince = 0;
        for (;;) {
            if (gAudioDevice)
                gAudioDevice->Update();
            CheckReset();
            if (CheckDisc())
                break;
            // The screen is up: go round again as soon as anything happens (a disc read completing, a
            // retrace, an alarm), without giving the processor to the game. The host's power switch may
            // end a run that waits here.
            if (!screenUp) {
                screenUp = true;
                screenSince = OSGetTime();
            }
            SubRetryRound("the disc behind the disc-error screen", screenSince);
            OSWaitForInterrupt();
        }
    }
}

void ENgcMonitor::OnMonitorAlarm(OSAlarm*, OSContext*)
{
    OSResumeThread(gRunningMonitor);
    if (gAudioDevice)
        gAudioDevice->LowerResumeCountdown(10);
}

int ENgcMonitor::CheckDisc()
{
    s32 status = DVDGetDriveStatus();
    if (IsErrorStatus(status)) {
        if (!gScreenShown)
            ShowErrorScreen(status);
    } else if (!LeavesScreenAsItIs(status) && gScreenShown) {
        ReleaseGame();
        gScreenShown = 0;   // the game's next frame paints over the message
    }
    if (gScreenShown) {
        // Keep the drive busy with a small read of the index, so that its status moves on once the disc
        // can be read again.
        DVDFileInfo* index = ENgcSystem::GetIndexFile();
        if (DVDGetCommandBlockStatus(&index->cb) == DVD_STATE_END)
            DVDReadAsyncPrio(index, gIndexReadBuffer, kIndexReadSize, 0, nullptr, 2);
    }
    return gScreenShown ? 0 : 1;
}

void ENgcMonitor::CheckReset()
{
    bool request = false;
    if (gResetLatch && !OSGetResetButtonState()) {
        // The button has been let go: this is the press. Listen for the next one.
        gResetLatch = 0;
        OSSetResetCallback(OnResetButton);
        request = true;
    }
    if (!request && !gResetPending && !gResetRequested)
        return;

    BOOL level = OSDisableInterrupts();
    bool allowed = (!gSystem || gSystem->GetResetAllowed() == 1) && !gNgcMemoryCard.IsBusy()
                && !IsBackgroundCardWork();
    if (!allowed) {
        OSRestoreInterrupts(level);
        gResetPending = 1;   // tried again on every later round
        return;
    }
    VISetPreRetraceCallback(EmptyRetrace);
    VISetPostRetraceCallback(EmptyRetrace);
    OSResumeThread(&gHoldThread);
    OSRestoreInterrupts(level);
    gResetPending = 0;
    gResetting = 1;

    GXSetCurrentGXThread();
    GXDisableBreakPt();
    GXAbortFrame();
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    PADRecalibrate(kAllChannels);
    if (gAudioDevice)
        gAudioDevice->Shutdown();
    int kind = (!DVDCheckDisk() || gScreenShown) ? 1 : 0;
    OSResetSystem(kind, 0, FALSE);
}

void ENgcMonitor::OnResetButton()
{
    // The callback hears one edge. Held: remember it and wait for the release (CheckReset sees it);
    // otherwise listen again.
    if (OSGetResetButtonState())
        gResetLatch = 1;
    else
        OSSetResetCallback(OnResetButton);
}

void ENgcMonitor::StopForTest()
{
    BOOL level = OSDisableInterrupts();
    OSCancelAlarm(&gMonitorAlarm);
    if (gRunningMonitor)
        OSCancelThread(gRunningMonitor);
    OSCancelThread(&gHoldThread);
    gRunningMonitor = nullptr;
    gScreenShown = 0;
    EApplication::sDiscErrorScreens.store(0, std::memory_order_relaxed);
    gResetLatch = 0;
    gResetPending = 0;
    gResetRequested = 0;
    gResetting = 0;
    OSRestoreInterrupts(level);
}

int  ENgcMonitor::IsResetting() { return gResetting; }
void ENgcMonitor::RequestReset() { gResetRequested = 1; }
u32  ENgcMonitor::GetDiscErrorCount() { return EApplication::sDiscErrorScreens.load(std::memory_order_acquire); }
int  ENgcMonitor::IsDiscErrorScreenShown() { return gScreenShown; }
