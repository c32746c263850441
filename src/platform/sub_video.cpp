// Video interface: a retrace interrupt every 20 ms (50 Hz) once started, callbacks around it, the render
// modes, and the external frame buffer shown: a flushed next buffer goes on screen at the following retrace.
#include "sdk_test.h"
#include "sdk_picture.h"
#include "sdk_vi.h"
#include "sub_cpu.h"
#include "sub_framedump.h"
#include "sub_internal.h"
#include "sub_window.h"

using namespace sub;

namespace {

VIRetraceCallback gPre;
VIRetraceCallback gPost;
u32               gRetraceCount;
u64               gRetraceEvent;
OSThreadQueue     gRetraceQueue;
void*             gNext;
void*             gFlushed;          // handed over by VIFlush, shown from the next retrace
bool              gFlushPending;
void*             gShown;
bool              gBlack;
GXRenderModeObj   gMode;

// Runs in interrupt context.
void OnRetrace()
{
    VIRetraceCallback pre, post;
    u32 count;
    bool newFrame = false;
    void* shown = nullptr;
    u32 width = 0, height = 0;
    bool black = false;
    {
        // Both callbacks are handed the number of this retrace (what VIGetRetraceCount answers after it).
        Cpu& c = C();
        Lock lk(c.m);
        pre = gPre;
        count = gRetraceCount + 1;
        if (gFlushPending) {
            gShown = gFlushed;
            gFlushPending = false;
            newFrame = true;
            shown = gShown;
            width = gMode.fbWidth;
            height = gMode.xfbHeight;
            black = gBlack;
        }
    }
    // The frame now on screen goes to the frame dump, if one is set, and to the window, if one is open.
    if (newFrame) {
        SubDumpShownFrame(shown, width, height, black);
        SubWindowShowFrame(shown, width, height, black);
    }
    if (pre)
        pre(count);
    {
        Cpu& c = C();
        Lock lk(c.m);
        count = ++gRetraceCount;
        post = gPost;
        WakeAll(lk, &gRetraceQueue);
    }
    if (post)
        post(count);
}

// A fresh process's video interface: not started, no callbacks, nothing shown.
void ResetVideo()
{
    Cpu& c = C();
    Lock lk(c.m);
    if (gRetraceEvent)
        RemoveTimed(lk, gRetraceEvent);
    gRetraceEvent = 0;
    gPre = gPost = nullptr;
    gRetraceCount = 0;
    gNext = gFlushed = gShown = nullptr;
    gFlushPending = false;
    gBlack = false;
    gMode = GXRenderModeObj{};
}

const bool kResetVideoAdded = SubAddCaseReset(&ResetVideo);

} // namespace

void VIInit()
{
    Cpu& c = C();
    Lock lk(c.m);
    if (gRetraceEvent)
        return;
    OSTime period = OSMillisecondsToTicks(20);
    gRetraceEvent = AddTimed(lk, Now(lk) + period, period, OnRetrace);
}

void VIConfigure(const GXRenderModeObj* mode) { gMode = *mode; }

namespace {

// Installs a retrace callback under the CPU lock (the retrace interrupt reads them) and hands back the old one.
VIRetraceCallback Exchange(VIRetraceCallback& slot, VIRetraceCallback callback)
{
    Cpu& c = C();
    Lock lk(c.m);
    VIRetraceCallback prev = slot;
    slot = callback;
    return prev;
}

} // namespace

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback) { return Exchange(gPre, callback); }
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) { return Exchange(gPost, callback); }

void VIWaitForRetrace()
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    if (!gRetraceEvent)
        SubFatal("VIWaitForRetrace: the video interface was never started");
    u32 start = gRetraceCount;
    while (gRetraceCount == start)
        SleepOn(lk, &gRetraceQueue, "the next retrace");
}

u32 VIGetRetraceCount()
{
    Cpu& c = C();
    Lock lk(c.m);
    return gRetraceCount;
}

void  VISetNextFrameBuffer(void* frameBuffer) { gNext = frameBuffer; }
void* VIGetNextFrameBuffer() { return gNext; }

void* VIGetCurrentFrameBuffer()
{
    Cpu& c = C();
    Lock lk(c.m);
    return gShown;
}

void VIFlush()
{
    {
        Cpu& c = C();
        Lock lk(c.m);
        gFlushed = gNext;
        gFlushPending = true;
    }
    SubCountCall("VIFlush");
}
void  VISetBlack(BOOL black) { gBlack = black != 0; SubCountCall("VISetBlack"); }

bool  SubIsVideoBlack() { return gBlack; }
void* SubGetShownFrameBuffer() { return VIGetCurrentFrameBuffer(); }

void SubResetVideoFrames()
{
    Cpu& c = C();
    Lock lk(c.m);
    gNext = gFlushed = gShown = nullptr;
    gFlushPending = false;
    gBlack = false;
    gMode = GXRenderModeObj{};
}

const GXRenderModeObj& SubGetVideoMode() { return gMode; }

// ---- Render modes --------------------------------------------------------------------------------------

namespace {

constexpr u8 kCentreSamples[12][2] = {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                      {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}};

GXRenderModeObj MakeMode(u32 tvMode, u16 width, u16 height, u16 yOrigin)
{
    GXRenderModeObj m{};
    m.viTVmode = tvMode;
    m.fbWidth = width;
    m.efbHeight = height;
    m.xfbHeight = height;
    m.viXOrigin = 40;
    m.viYOrigin = yOrigin;
    m.viWidth = width;
    m.viHeight = height;
    m.xFBmode = VI_XFBMODE_DF;
    for (u32 i = 0; i < 12; ++i) {
        m.sample_pattern[i][0] = kCentreSamples[i][0];
        m.sample_pattern[i][1] = kCentreSamples[i][1];
    }
    const u8 taps[7] = {8, 8, 10, 12, 10, 8, 8};
    for (u32 i = 0; i < 7; ++i)
        m.vfilter[i] = taps[i];
    return m;
}

} // namespace

GXRenderModeObj GXPal528IntDf = MakeMode(VI_TVMODE_PAL_INT, 640, 528, 23);
GXRenderModeObj GXNtsc480IntDf = MakeMode(VI_TVMODE_NTSC_INT, 640, 480, 0);

void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, u16 hor, u16 ver)
{
    if (!in || !out)
        return;
    GXRenderModeObj m = *in;
    const u16 dw = u16(2 * hor), dh = u16(2 * ver);
    m.fbWidth = u16(m.fbWidth > dw ? m.fbWidth - dw : 0);
    m.viWidth = u16(m.viWidth > dw ? m.viWidth - dw : 0);
    m.efbHeight = u16(m.efbHeight > dh ? m.efbHeight - dh : 0);
    m.xfbHeight = u16(m.xfbHeight > dh ? m.xfbHeight - dh : 0);
    m.viHeight = u16(m.viHeight > dh ? m.viHeight - dh : 0);
    m.viXOrigin = u16(m.viXOrigin + hor);
    m.viYOrigin = u16(m.viYOrigin + ver);
    *out = m;
}

bool SubDumpFrameBufferPpm(const void* xfb, u32 width, u32 height, const char* path)
{
    if (!xfb || !path)
        return false;
    return SubWritePicture(SubDecodeFrameBuffer(xfb, width, height), path, SubPictureFormat::Ppm)
        == SubPictureError::None;
}
