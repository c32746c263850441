// Video interface: a retrace interrupt every 20 ms (50 Hz) once started, callbacks around it, and the
// external frame buffer shown.
#include "sdk_test.h"
#include "sdk_vi.h"
#include "sub_cpu.h"
#include "sub_internal.h"

#include <cstdio>

using namespace sub;

namespace {

VIRetraceCallback gPre;
VIRetraceCallback gPost;
u32               gRetraceCount;
u64               gRetraceEvent;
OSThreadQueue     gRetraceQueue;
void*             gNext;
void*             gShown;
bool              gBlack;
GXRenderModeObj   gMode;

// Runs in interrupt context.
void OnRetrace()
{
    VIRetraceCallback pre, post;
    u32 count;
    {
        Cpu& c = C();
        Lock lk(c.m);
        pre = gPre;
        count = gRetraceCount;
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
    gNext = gShown = nullptr;
    gBlack = false;
    gMode = GXRenderModeObj{};
}

const bool kCaseReset = SubAddCaseReset(&ResetVideo);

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
void* VIGetCurrentFrameBuffer() { return gShown; }
void  VIFlush() { gShown = gNext; SubCountCall("VIFlush"); }
void  VISetBlack(BOOL black) { gBlack = black != 0; SubCountCall("VISetBlack"); }

bool  SubIsVideoBlack() { return gBlack; }
void* SubGetShownFrameBuffer() { return gShown; }

bool SubDumpFrameBufferPpm(const void* xfb, u32 width, u32 height, const char* path)
{
    if (!xfb)
        return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%u %u\n255\n", width, height);
    // Each 16-bit word is luma (high byte) and alternately Cb / Cr (low byte) for a pair of pixels; the
    // words are stored in the console's byte order.
    const u8* p = static_cast<const u8*>(xfb);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; x += 2) {
            const u8* w = p + (y * width + x) * 2;
            int y0 = w[0], cb = w[1], y1 = w[2], cr = w[3];
            for (int yy : {y0, y1}) {
                double r = yy + 1.402 * (cr - 128);
                double g = yy - 0.344136 * (cb - 128) - 0.714136 * (cr - 128);
                double b = yy + 1.772 * (cb - 128);
                u8 rgb[3] = {u8(r < 0 ? 0 : r > 255 ? 255 : r), u8(g < 0 ? 0 : g > 255 ? 255 : g),
                             u8(b < 0 ? 0 : b > 255 ? 255 : b)};
                std::fwrite(rgb, 1, 3, f);
            }
        }
    return std::fclose(f) == 0;
}
