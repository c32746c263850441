// The graphics processor: FIFO, the embedded frame buffer (ARGB8 colour and 24-bit depth), its clears and
// copies, breakpoints and draw synchronisation, status injection for tests, and a trace of every GX call.
//
// The processor is synchronous: each call has taken effect when it returns. Interrupt-side work (the
// breakpoint and draw-sync callbacks) is posted to the emulated CPU as an interrupt, so a callback due while
// the caller has interrupts disabled runs when it restores them.
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_test.h"
#include "sub_drawskip.h"
#include "sub_gxcopy.h"
#include "sub_gxpending.h"
#include "sub_internal.h"
#include "sub_raster.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr u32 kEfbWidth = 640;
constexpr u32 kEfbHeight = 528;
constexpr u32 kMinFifo = 64 * 1024;

struct Metrics {
    u32 a, b, c, d;
};


// A clear not yet written into the EFB: the rectangle (inclusive, inside the EFB), the colour bits it sets
// (the update masks of the clear) and their value, and the depth when it sets it. Clears are kept here until
// something reads or writes the EFB's pixels, so that a frame of clears and copies with nothing drawn between
// them touches no pixel, and one that draws touches each cleared pixel once.
struct PendingFill {
    bool active = false;
    u32  left = 0, top = 0, right = 0, bottom = 0;
    u32  colourMask = 0, colour = 0;
    bool depth = false;
    u32  z = 0;
};

struct Gx {
    std::vector<u32> colour;     // kEfbWidth x kEfbHeight, 0xAARRGGBB
    std::vector<u32> depth;      // 24-bit values
    PendingFill      fill;       // written into the planes by Settle before any use of their pixels
    SubPendingCopies copies;     // display and texture copies not yet converted (nobody has looked)
    GXFifoObj        fifo{};
    bool             initialised = false;
    GXPixelFmt       pixelFormat = GX_PF_RGB8_Z24;
    bool             colourUpdate = true, alphaUpdate = true, depthUpdate = true;
    GXColor          clearColour{0, 0, 0, 0};
    u32              clearZ = 0xFFFFFF;
    u16              dispSrc[4] = {0, 0, 0, 0};
    u16              dispDstWidth = 0, dispDstHeight = 0;
    f32              yScale = 1.0f;
    bool             verticalFilter = false;
    u8               taps[7] = {0, 0, 21, 22, 21, 0, 0};
    u16              texSrc[4] = {0, 0, 0, 0};
    u16              texDstWidth = 0, texDstHeight = 0;
    GXTexFmt         texFormat = GX_TF_RGB565;
    bool             texMipmap = false;
    GXBreakPtCallback  breakCallback = nullptr;
    GXDrawSyncCallback drawSyncCallback = nullptr;
    bool             breakArmed = false;
    bool             breakReached = false;
    GXBool           status[4] = {0, 0, 1, 1};   // over high, under low, read idle, command idle
    u32              overflowCount = 0;
    std::deque<Metrics> metrics;
    bool             metricsRead = false;   // the one reading left has been read: a new one replaces it
    std::vector<std::string> trace;   // a ring of the last kGxTraceKept calls' text, while recording
    u64              traced = 0;      // calls traced since the reset; call n is at trace[n % kGxTraceKept]
    u64              mark = 0;
    // Pixel-engine modes of processor access (pokes).
    u32              pokeBlend[4] = {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR};
    GXCompare        pokeAlphaFunction = GX_ALWAYS;
    u8               pokeAlphaThreshold = 0;
    bool             pokeZCompare = false;
    GXCompare        pokeZFunction = GX_ALWAYS;
    bool             pokeZUpdate = true;
    bool             pokeColourUpdate = true, pokeAlphaUpdate = true;
    std::deque<std::pair<u32, u32>> gpMetric;   // readings; the last one stays
};

SubQuickMutex& GxLock()
{
    static SubQuickMutex* m = SubHostNew<SubQuickMutex>();
    return *m;
}

Gx& G()
{
    static Gx* gx = SubHostNew<Gx>();
    return *gx;
}

OSThread* gGxThread;

// The first kept call of the trace.
u64 OldestKept(const Gx& gx) { return gx.traced > kGxTraceKept ? gx.traced - kGxTraceKept : 0; }

} // namespace

// Commands traced but not yet applied to the FIFO's pointers (see sub_internal.h).
std::atomic<u64> gSubGxUnappliedCommands{0};

namespace {

// Moves the FIFO's write position on by the commands counted since: 32 bytes a command, back to the start
// whenever it would reach the end (the GX lock is held).
void ApplyCommands(Gx& gx)
{
    u64 n = gSubGxUnappliedCommands.exchange(0, std::memory_order_relaxed);
    if (n == 0 || !gx.fifo.base || gx.fifo.size < 32)
        return;
    const u64 size = gx.fifo.size;
    u64 offset = u64(gx.fifo.writePtr - gx.fifo.base);
    const u64 toStart = (size - offset + 31) / 32;   // the command that takes the position back to 0
    if (n < toStart) {
        offset += 32 * n;
    } else {
        n -= toStart;
        offset = 32 * (n % ((size + 31) / 32));
    }
    gx.fifo.writePtr = gx.fifo.base + offset;
    gx.fifo.readPtr = gx.fifo.writePtr;
}

// Keeps one call's text in the trace (recording is on).
[[gnu::noinline, gnu::cold]] void KeepTraced(const char* name, const char* text)
{
    SubCountCall(name);
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (gx.trace.size() < kGxTraceKept)
        gx.trace.emplace_back();
    std::string& entry = gx.trace[gx.traced % kGxTraceKept];
    entry.assign(name).append("(").append(text).append(")");
    ++gx.traced;
}

// What the EFB stores of a colour in the current pixel format.
u32 Quantise(const Gx& gx, GXColor c)
{
    return SubGxQuantise(gx.pixelFormat, u32(c.a) << 24 | u32(c.r) << 16 | u32(c.g) << 8 | c.b);
}

SubGxEfb EfbOf(Gx& gx) { return {gx.colour.data(), gx.depth.data(), kEfbWidth, kEfbHeight, u32(gx.pixelFormat)}; }

// The pending copies' destinations, for the observers' check without the GX lock: most data-cache calls are
// for memory no copy writes, and some come from host threads (the audio's) that must not wait on the lock
// while a frame is drawn under it.
std::atomic<u32>       gCopiesPublished{0};
std::atomic<uintptr_t> gCopyBegin[SubPendingCopies::kCapacity], gCopyEnd[SubPendingCopies::kCapacity];

void PublishCopies(const Gx& gx)
{
    const u32 n = gx.copies.Pending();
    for (u32 i = 0; i < n; ++i) {
        uintptr_t begin = 0, end = 0;
        gx.copies.Range(i, &begin, &end);
        gCopyBegin[i].store(begin, std::memory_order_relaxed);
        gCopyEnd[i].store(end, std::memory_order_relaxed);
    }
    gCopiesPublished.store(n, std::memory_order_release);
}

// Whether a pending copy may write some of [begin, end).
bool MayHoldCopy(uintptr_t begin, uintptr_t end)
{
    const u32 n = gCopiesPublished.load(std::memory_order_acquire);
    for (u32 i = 0; i < n; ++i)
        if (gCopyBegin[i].load(std::memory_order_relaxed) < end && begin < gCopyEnd[i].load(std::memory_order_relaxed))
            return true;
    return false;
}

// Called before the live colour plane changes: pending copies that read it keep its pixels. `overwritten` is a
// rectangle the caller is about to write whole, which need not be carried over.
void DetachLive(Gx& gx, const SubPlaneRect* overwritten = nullptr)
{
    gx.copies.DetachLive(gx.colour, kEfbWidth, overwritten);
}

// Brings the EFB's planes up to date: the queued draws drawn (unless `draw`: a draw joins the queue), then a
// pending clear written. A clear is only pending while no draw is queued (a clear settles the queue first),
// so the queue's draws always come before it. No draw is queued either while a pending copy reads the live
// plane (a copy settles the queue, and a draw detaches the plane first), so only the clear needs a detach.
void Settle(Gx& gx, bool draw = false)
{
    PendingFill& f = gx.fill;
    if (gx.initialised && (!draw || f.active))
        SubRasterFlush(EfbOf(gx));
    if (!f.active)
        return;
    f.active = false;
    if (f.colourMask) {
        const SubPlaneRect whole{f.left, f.top, f.right, f.bottom};
        DetachLive(gx, f.colourMask == 0xFFFFFFFFu ? &whole : nullptr);
    }
    for (u32 y = f.top; y <= f.bottom; ++y) {
        u32* row = gx.colour.data() + size_t(y) * kEfbWidth;
        if (f.colourMask == 0xFFFFFFFFu)
            std::fill(row + f.left, row + f.right + 1, f.colour);
        else if (f.colourMask)
            for (u32 x = f.left; x <= f.right; ++x)
                row[x] = (row[x] & ~f.colourMask) | (f.colour & f.colourMask);
        if (f.depth)
            std::fill(gx.depth.data() + size_t(y) * kEfbWidth + f.left, gx.depth.data() + size_t(y) * kEfbWidth + f.right + 1,
                      f.z);
    }
}

// Clears a rectangle of the EFB with the copy-clear colour and depth, as far as the update masks allow. The
// clear is kept pending (see PendingFill); a clear of the same rectangle as one pending joins it.
void ClearRect(Gx& gx, const u16 rect[4])
{
    if (rect[2] == 0 || rect[3] == 0 || rect[0] >= kEfbWidth || rect[1] >= kEfbHeight)
        return;
    PendingFill next;
    next.active = true;
    next.left = rect[0], next.top = rect[1];
    next.right = std::min(u32(rect[0]) + rect[2], kEfbWidth) - 1;
    next.bottom = std::min(u32(rect[1]) + rect[3], kEfbHeight) - 1;
    next.colourMask = (gx.colourUpdate ? 0x00FFFFFFu : 0u) | (gx.alphaUpdate ? 0xFF000000u : 0u);
    next.colour = Quantise(gx, gx.clearColour) & next.colourMask;
    next.depth = gx.depthUpdate;
    next.z = gx.clearZ & 0xFFFFFF;
    PendingFill& f = gx.fill;
    if (f.active && f.left == next.left && f.top == next.top && f.right == next.right && f.bottom == next.bottom) {
        f.colour = (f.colour & ~next.colourMask) | next.colour;
        f.colourMask |= next.colourMask;
        if (next.depth)
            f.depth = true, f.z = next.z;
    } else {
        Settle(gx);
        f = next;
    }
    // What skipped draws left under the clear is gone (see sub_drawskip.h).
    SubDrawSkipSet({f.left, f.top, f.right + 1, f.bottom + 1}, f.colourMask == 0xFFFFFFFFu, f.depth);
}

// Whether every pixel of the EFB's columns x0..x1 and rows y0..y1 (inclusive, inside the EFB) holds one value
// in the bits of `needed`, as a pending clear sets them; `value` gets it.
bool Uniform(const Gx& gx, u32 x0, u32 y0, u32 x1, u32 y1, u32 needed, u32* value)
{
    const PendingFill& f = gx.fill;
    if (!f.active || (f.colourMask & needed) != needed || x0 < f.left || x1 > f.right || y0 < f.top ||
        y1 > f.bottom)
        return false;
    *value = f.colour;
    return true;
}

// The EFB as a copy of the area x0..x1, y0..y1 (inclusive, inside the EFB) reads it: one colour when a pending
// clear covers the area in the bits the copy reads, else the pixels (the clear written first).
SubCopySource CopySource(Gx& gx, u32 x0, u32 y0, u32 x1, u32 y1, u32 needed)
{
    SubCopySource source;
    source.width = kEfbWidth, source.height = kEfbHeight;
    if (Uniform(gx, x0, y0, x1, y1, needed, &source.value)) {
        source.uniform = true;
        return source;
    }
    Settle(gx);
    source.colour = gx.colour.data();
    return source;
}

// The last EFB column (or row) an area from `start` of `length` pixels reads, with the EFB's edge repeated.
u32 Last(u32 start, u32 length, u32 size) { return std::min(start + (length ? length - 1 : 0), size - 1); }

} // namespace

// ---- Set-up and state -----------------------------------------------------------------------------------

OSThread* GXSetCurrentGXThread()
{
    OSThread* prev = gGxThread;
    gGxThread = OSGetCurrentThread();
    SubCountCall("GXSetCurrentGXThread");
    return prev;
}

OSThread* GXGetCurrentGXThread() { return gGxThread; }
void GXAbortFrame()
{
    SubGxTracef("GXAbortFrame", " ");
    SubGxFinishDraws();
}

GXFifoObj* GXInit(void* base, u32 size)
{
    SubGxTracef("GXInit", "%u", size);
    if (!base || size < kMinFifo)
        return nullptr;
    SubHostLock g(GxLock());
    Gx& gx = G();
    SubRasterDiscard();   // draws queued for the EFB this one replaces
    const SubPlaneRect whole{0, 0, kEfbWidth - 1, kEfbHeight - 1};
    if (gx.colour.size() == size_t(kEfbWidth) * kEfbHeight)
        DetachLive(gx, &whole);
    gx.colour.assign(kEfbWidth * kEfbHeight, 0xFF000000u);
    gx.depth.assign(kEfbWidth * kEfbHeight, 0xFFFFFF);
    gx.fill = PendingFill{};
    gSubGxUnappliedCommands.store(0, std::memory_order_relaxed);   // they moved the FIFO this one replaces
    gx.fifo = {static_cast<u8*>(base), size, static_cast<u8*>(base), static_cast<u8*>(base)};
    gx.initialised = true;
    SubDrawSkipSet({0, 0, kEfbWidth, kEfbHeight}, true, true);
    SubGxResetRegisters();
    return &gx.fifo;
}

GXFifoObj* GXGetCPUFifo()
{
    SubHostLock g(GxLock());
    ApplyCommands(G());
    return G().initialised ? &G().fifo : nullptr;
}

void GXGetFifoPtrs(const GXFifoObj* fifo, void** readPtr, void** writePtr)
{
    SubHostLock g(GxLock());
    ApplyCommands(G());
    if (readPtr)
        *readPtr = fifo ? fifo->readPtr : nullptr;
    if (writePtr)
        *writePtr = fifo ? fifo->writePtr : nullptr;
}

void GXFlush() { SubGxTracef("GXFlush", " "); }

void GXSetPixelFmt(GXPixelFmt format, GXZFmt16 zFormat)
{
    SubGxTracef("GXSetPixelFmt", "%u, %u", u32(format), u32(zFormat));
    SubHostLock g(GxLock());
    G().pixelFormat = format;
}

void GXSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ)
{
    SubGxTracef("GXSetViewport", "%g, %g, %g, %g, %g, %g", double(left), double(top), double(width), double(height),
          double(nearZ), double(farZ));
    const f32 v[6] = {left, top, width, height, nearZ, farZ};
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { std::memcpy(r.viewport, v, sizeof v); });
}

void GXSetScissor(u32 left, u32 top, u32 width, u32 height)
{
    SubGxTracef("GXSetScissor", "%u, %u, %u, %u", left, top, width, height);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        r.scissor[0] = left, r.scissor[1] = top, r.scissor[2] = width, r.scissor[3] = height;
    });
}

void GXSetCullMode(GXCullMode mode)
{
    SubGxTracef("GXSetCullMode", "%u", u32(mode));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.cullMode = mode; });
}
void GXSetDither(GXBool dither) { SubGxTracef("GXSetDither", "%u", u32(dither)); }

void GXSetColorUpdate(GXBool update)
{
    SubGxTracef("GXSetColorUpdate", "%u", u32(update));
    SubHostLock g(GxLock());
    G().colourUpdate = update != 0;
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.colourUpdate = update; });
}

void GXSetAlphaUpdate(GXBool update)
{
    SubGxTracef("GXSetAlphaUpdate", "%u", u32(update));
    SubHostLock g(GxLock());
    G().alphaUpdate = update != 0;
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.alphaUpdate = update; });
}

void GXSetZMode(GXBool compare, GXCompare function, GXBool update)
{
    SubGxTracef("GXSetZMode", "%u, %u, %u", u32(compare), u32(function), u32(update));
    SubHostLock g(GxLock());
    G().depthUpdate = update != 0;
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        r.zEnable = compare, r.zFunction = function, r.zUpdate = update;
    });
}

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1)
{
    SubGxTracef("GXSetAlphaCompare", "%u, %u, %u, %u, %u", u32(comp0), u32(ref0), u32(op), u32(comp1), u32(ref1));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        r.alphaCompare[0] = comp0, r.alphaCompare[1] = ref0, r.alphaCompare[2] = op, r.alphaCompare[3] = comp1,
        r.alphaCompare[4] = ref1;
    });
}

// ---- Copies --------------------------------------------------------------------------------------------

f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight)
{
    return efbHeight ? f32(xfbHeight) / f32(efbHeight) : 1.0f;
}

u32 GXSetDispCopyYScale(f32 scale)
{
    SubGxTracef("GXSetDispCopyYScale", "%g", double(scale));
    SubHostLock g(GxLock());
    Gx& gx = G();
    gx.yScale = scale > 0.0f ? scale : 1.0f;
    return u32(f32(gx.dispSrc[3]) * gx.yScale);
}

void GXSetDispCopySrc(u16 left, u16 top, u16 width, u16 height)
{
    SubGxTracef("GXSetDispCopySrc", "%u, %u, %u, %u", u32(left), u32(top), u32(width), u32(height));
    SubHostLock g(GxLock());
    Gx& gx = G();
    gx.dispSrc[0] = left; gx.dispSrc[1] = top; gx.dispSrc[2] = width; gx.dispSrc[3] = height;
}

void GXSetDispCopyDst(u16 width, u16 height)
{
    SubGxTracef("GXSetDispCopyDst", "%u, %u", u32(width), u32(height));
    SubHostLock g(GxLock());
    G().dispDstWidth = width;
    G().dispDstHeight = height;
}

void GXSetCopyFilter(GXBool antiAlias, const u8 samplePattern[12][2], GXBool verticalFilter, const u8 taps[7])
{
    SubGxTracef("GXSetCopyFilter", "%u, %u, %u %u %u %u %u %u %u", u32(antiAlias), u32(verticalFilter),
          taps ? taps[0] : 0, taps ? taps[1] : 0, taps ? taps[2] : 0, taps ? taps[3] : 0, taps ? taps[4] : 0,
          taps ? taps[5] : 0, taps ? taps[6] : 0);
    (void)samplePattern;
    SubHostLock g(GxLock());
    Gx& gx = G();
    gx.verticalFilter = verticalFilter && taps;
    if (taps)
        std::memcpy(gx.taps, taps, 7);
}

void GXSetDispCopyGamma(GXGamma gamma) { SubGxTracef("GXSetDispCopyGamma", "%u", u32(gamma)); }

void GXSetCopyClear(GXColor colour, u32 z)
{
    SubGxTracef("GXSetCopyClear", "%02X%02X%02X%02X, %06X", colour.r, colour.g, colour.b, colour.a, z);
    SubHostLock g(GxLock());
    G().clearColour = colour;
    G().clearZ = z & 0xFFFFFF;
}

void GXCopyDisp(void* dest, GXBool clear)
{
    SubGxTracef("GXCopyDisp", "%u", u32(clear));
    const SubRasterClock clock;
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (!gx.initialised || !dest)
        return;
    SubDisplayCopy copy{};
    std::copy(std::begin(gx.dispSrc), std::end(gx.dispSrc), copy.src);
    copy.stride = gx.dispDstWidth;
    copy.yScale = gx.yScale;
    copy.verticalFilter = gx.verticalFilter;
    std::copy(std::begin(gx.taps), std::end(gx.taps), copy.taps);
    // The columns and lines the copy reads: its area, the EFB's edge repeated beyond it.
    const u32 x0 = std::min(u32(copy.src[0]), kEfbWidth - 1), y0 = std::min(u32(copy.src[1]), kEfbHeight - 1);
    const u32 x1 = Last(copy.src[0], copy.src[2], kEfbWidth), y1 = Last(copy.src[1], copy.src[3], kEfbHeight);
    // Converted when something looks at the XFB (see sub_gxpending.h); the clear below keeps its source.
    gx.copies.RecordDisplay(copy, CopySource(gx, x0, y0, x1, y1, 0x00FFFFFFu), static_cast<u8*>(dest));
    SubDrawSkipCopied(dest, SubDisplayCopyExtent(copy), {x0, y0, x1 + 1, y1 + 1});
    PublishCopies(gx);
    if (clear)
        ClearRect(gx, gx.dispSrc);
    SubDrawSkipFrameCopied();
}

void GXSetTexCopySrc(u16 left, u16 top, u16 width, u16 height)
{
    SubGxTracef("GXSetTexCopySrc", "%u, %u, %u, %u", u32(left), u32(top), u32(width), u32(height));
    SubHostLock g(GxLock());
    Gx& gx = G();
    gx.texSrc[0] = left; gx.texSrc[1] = top; gx.texSrc[2] = width; gx.texSrc[3] = height;
}

void GXSetTexCopyDst(u16 width, u16 height, GXTexFmt format, GXBool mipmap)
{
    SubGxTracef("GXSetTexCopyDst", "%u, %u, %u, %u", u32(width), u32(height), u32(format), u32(mipmap));
    SubHostLock g(GxLock());
    Gx& gx = G();
    gx.texDstWidth = width;
    gx.texDstHeight = height;
    gx.texFormat = format;
    gx.texMipmap = mipmap != 0;
}

void GXCopyTex(void* dest, GXBool clear)
{
    SubGxTracef("GXCopyTex", "%u", u32(clear));
    const SubRasterClock clock;
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (!gx.initialised || !dest)
        return;
    SubTextureCopy copy{};
    std::copy(std::begin(gx.texSrc), std::end(gx.texSrc), copy.src);
    copy.width = gx.texDstWidth, copy.height = gx.texDstHeight;
    copy.format = gx.texFormat;
    copy.mipmap = gx.texMipmap;
    if ((copy.format == GX_TF_RGB565 || copy.format == GX_TF_RGBA8) && copy.width && copy.height) {
        // The texels read: a 2 x 2 box a texel for a mipmapped RGB565 copy, else one pixel.
        const u32 step = copy.format == GX_TF_RGB565 && copy.mipmap ? 2 : 1;
        const u32 x0 = std::min(u32(copy.src[0]), kEfbWidth - 1), y0 = std::min(u32(copy.src[1]), kEfbHeight - 1);
        const u32 x1 = Last(copy.src[0], copy.width * step, kEfbWidth);
        const u32 y1 = Last(copy.src[1], copy.height * step, kEfbHeight);
        const u32 needed = copy.format == GX_TF_RGBA8 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        // Converted when a draw may sample it or something else looks (see sub_gxpending.h).
        gx.copies.RecordTexture(copy, CopySource(gx, x0, y0, x1, y1, needed), static_cast<u8*>(dest));
        SubDrawSkipCopied(dest, SubTextureCopyExtent(copy), {x0, y0, x1 + 1, y1 + 1});
        PublishCopies(gx);
    }
    if (clear)
        ClearRect(gx, gx.texSrc);
}

u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod)
{
    const u32 blockBytes = format == GX_TF_RGBA8 ? 64 : 32;
    u32 size = 0, w = width, h = height;
    for (u32 level = 0; level < (mipmap ? (maxLod ? maxLod : 1u) : 1u); ++level) {
        size += ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return size;
}

// ---- Synchronisation -------------------------------------------------------------------------------------

void GXEnableBreakPt(void* writePtr)
{
    bool reached;
    {
        SubHostLock g(GxLock());
        Gx& gx = G();
        gx.breakArmed = true;
        ApplyCommands(gx);
        // Everything before the write position has been executed: a breakpoint there is reached now.
        reached = writePtr == gx.fifo.writePtr;
    }
    SubGxTracef("GXEnableBreakPt", " ");
    if (reached)
        SubPostInterrupt([] {
            GXBreakPtCallback callback;
            {
                SubHostLock g(GxLock());
                Gx& gx = G();
                if (!gx.breakArmed)
                    return;
                gx.breakReached = true;
                callback = gx.breakCallback;
            }
            if (callback)
                callback();
        });
}

void GXDisableBreakPt()
{
    SubGxTracef("GXDisableBreakPt", " ");
    SubHostLock g(GxLock());
    G().breakArmed = false;
    G().breakReached = false;
}

GXBreakPtCallback GXSetBreakPtCallback(GXBreakPtCallback callback)
{
    SubGxTracef("GXSetBreakPtCallback", " ");
    SubHostLock g(GxLock());
    GXBreakPtCallback prev = G().breakCallback;
    G().breakCallback = callback;
    return prev;
}

GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback)
{
    SubGxTracef("GXSetDrawSyncCallback", " ");
    SubHostLock g(GxLock());
    GXDrawSyncCallback prev = G().drawSyncCallback;
    G().drawSyncCallback = callback;
    return prev;
}

void GXSetDrawSync(u16 token)
{
    SubGxTracef("GXSetDrawSync", "%u", u32(token));
    SubGxFinishDraws();
    SubPostInterrupt([token] {
        GXDrawSyncCallback callback;
        {
            SubHostLock g(GxLock());
            callback = G().drawSyncCallback;
        }
        if (callback)
            callback(token);
    });
}

void GXDrawDone()
{
    SubGxTracef("GXDrawDone", " ");
    SubGxFinishDraws();
}
void GXSetDrawDone()
{
    SubGxTracef("GXSetDrawDone", " ");
    SubGxFinishDraws();
}
void GXWaitDrawDone()
{
    SubGxTracef("GXWaitDrawDone", " ");
    SubGxFinishDraws();
}

// ---- Status and metrics ----------------------------------------------------------------------------------

void GXGetGPStatus(GXBool* overHigh, GXBool* underLow, GXBool* readIdle, GXBool* commandIdle, GXBool* breakpoint)
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    GXBool* out[4] = {overHigh, underLow, readIdle, commandIdle};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = gx.status[i];
    if (breakpoint)
        *breakpoint = gx.breakReached;
}

u32 GXGetOverflowCount()
{
    SubHostLock g(GxLock());
    return G().overflowCount;
}

u32 GXResetOverflowCount()
{
    SubHostLock g(GxLock());
    u32 count = G().overflowCount;
    G().overflowCount = 0;
    return count;
}

void GXSetGPMetric(GXPerf0 perf0, GXPerf1 perf1) { SubGxTracef("GXSetGPMetric", "%u, %u", u32(perf0), u32(perf1)); }
void GXClearGPMetric() { SubGxTracef("GXClearGPMetric", " "); }

void GXReadXfRasMetric(u32* xfWaitIn, u32* xfWaitOut, u32* rasBusy, u32* clocks)
{
    Metrics m{0, 0, 0, 0};
    {
        SubHostLock g(GxLock());
        Gx& gx = G();
        if (!gx.metrics.empty()) {
            m = gx.metrics.front();
            if (gx.metrics.size() > 1)
                gx.metrics.pop_front();
            else
                gx.metricsRead = true;
        }
    }
    if (xfWaitIn) *xfWaitIn = m.a;
    if (xfWaitOut) *xfWaitOut = m.b;
    if (rasBusy) *rasBusy = m.c;
    if (clocks) *clocks = m.d;
}

// ---- Processor access to the EFB --------------------------------------------------------------------------

bool SubGxCompare(u32 function, u32 value, u32 reference)
{
    switch (function) {
    case GX_NEVER: return false;
    case GX_LESS: return value < reference;
    case GX_EQUAL: return value == reference;
    case GX_LEQUAL: return value <= reference;
    case GX_GREATER: return value > reference;
    case GX_NEQUAL: return value != reference;
    case GX_GEQUAL: return value >= reference;
    default: return true;
    }
}

namespace {

bool InEfb(const Gx& gx, u16 x, u16 y) { return gx.initialised && x < kEfbWidth && y < kEfbHeight; }

// A blend factor for channel `shift` (24 alpha) of source s over destination d, 0..255.
u32 PokeBlendFactor(u32 factor, u32 s, u32 d)
{
    switch (factor) {
    case GX_BL_ZERO: return 0;
    case GX_BL_ONE: return 255;
    case GX_BL_SRCALPHA: return s >> 24;
    case GX_BL_INVSRCALPHA: return 255 - (s >> 24);
    case GX_BL_DSTALPHA: return d >> 24;
    case GX_BL_INVDSTALPHA: return 255 - (d >> 24);
    default: return 255;
    }
}

} // namespace

void GXPeekARGB(u16 x, u16 y, u32* colour)
{
    SubCountCall("GXPeekARGB");
    SubHostLock g(GxLock());
    Gx& gx = G();
    Settle(gx);
    SubDrawSkipPeeked(x, y, false);
    if (colour)
        *colour = InEfb(gx, x, y) ? gx.colour[u32(y) * kEfbWidth + x] : 0;
}

void GXPokeARGB(u16 x, u16 y, u32 colour)
{
    SubCountCall("GXPokeARGB");
    SubHostLock g(GxLock());
    Gx& gx = G();
    Settle(gx);
    if (!InEfb(gx, x, y) || !SubGxCompare(gx.pokeAlphaFunction, colour >> 24, gx.pokeAlphaThreshold))
        return;
    DetachLive(gx);
    u32& p = gx.colour[u32(y) * kEfbWidth + x];
    u32 result = colour;
    if (gx.pokeBlend[0] == GX_BM_BLEND) {
        const u32 fs = PokeBlendFactor(gx.pokeBlend[1], colour, p), fd = PokeBlendFactor(gx.pokeBlend[2], colour, p);
        result = 0;
        for (u32 shift = 0; shift < 32; shift += 8) {
            const u32 v = (((colour >> shift) & 0xFF) * fs + ((p >> shift) & 0xFF) * fd) / 255;
            result |= (v > 255 ? 255 : v) << shift;
        }
    } else if (gx.pokeBlend[0] == GX_BM_LOGIC) {
        result = gx.pokeBlend[3] == GX_LO_CLEAR ? 0 : gx.pokeBlend[3] == GX_LO_COPY ? colour : p;
    }
    const u32 mask = (gx.pokeColourUpdate ? 0x00FFFFFFu : 0u) | (gx.pokeAlphaUpdate ? 0xFF000000u : 0u);
    p = (p & ~mask) | (result & mask);
}

void GXPeekZ(u16 x, u16 y, u32* z)
{
    SubCountCall("GXPeekZ");
    SubHostLock g(GxLock());
    Gx& gx = G();
    Settle(gx);
    SubDrawSkipPeeked(x, y, true);
    if (z)
        *z = InEfb(gx, x, y) ? gx.depth[u32(y) * kEfbWidth + x] : 0;
}

void GXPokeZ(u16 x, u16 y, u32 z)
{
    SubCountCall("GXPokeZ");
    SubHostLock g(GxLock());
    Gx& gx = G();
    Settle(gx);
    if (!InEfb(gx, x, y))
        return;
    u32& d = gx.depth[u32(y) * kEfbWidth + x];
    z &= 0xFFFFFF;
    if (gx.pokeZUpdate && (!gx.pokeZCompare || SubGxCompare(gx.pokeZFunction, z, d)))
        d = z;
}

void GXPokeBlendMode(u32 type, u32 sourceFactor, u32 destinationFactor, u32 logicOp)
{
    SubGxTracef("GXPokeBlendMode", "%u, %u, %u, %u", type, sourceFactor, destinationFactor, logicOp);
    SubHostLock g(GxLock());
    Gx& gx = G();
    gx.pokeBlend[0] = type, gx.pokeBlend[1] = sourceFactor, gx.pokeBlend[2] = destinationFactor;
    gx.pokeBlend[3] = logicOp;
}

void GXPokeAlphaMode(GXCompare function, u8 threshold)
{
    SubGxTracef("GXPokeAlphaMode", "%u, %u", u32(function), u32(threshold));
    SubHostLock g(GxLock());
    G().pokeAlphaFunction = function;
    G().pokeAlphaThreshold = threshold;
}

void GXPokeZMode(GXBool compare, GXCompare function, GXBool update)
{
    SubGxTracef("GXPokeZMode", "%u, %u, %u", u32(compare), u32(function), u32(update));
    SubHostLock g(GxLock());
    G().pokeZCompare = compare != 0;
    G().pokeZFunction = function;
    G().pokeZUpdate = update != 0;
}

void GXPokeColorUpdate(GXBool update)
{
    SubGxTracef("GXPokeColorUpdate", "%u", u32(update));
    SubHostLock g(GxLock());
    G().pokeColourUpdate = update != 0;
}

void GXPokeAlphaUpdate(GXBool update)
{
    SubGxTracef("GXPokeAlphaUpdate", "%u", u32(update));
    SubHostLock g(GxLock());
    G().pokeAlphaUpdate = update != 0;
}

void GXPixModeSync()
{
    SubGxTracef("GXPixModeSync", " ");
    SubGxFinishDraws();
    // What a program waits for here is its texture copies landing before a draw samples them.
    if (gCopiesPublished.load(std::memory_order_relaxed)) {
        SubHostLock g(GxLock());
        G().copies.ResolveTextures();
        PublishCopies(G());
    }
    SubGxWriteRegisters([](SubGxRegisterModel& r) { ++r.pixModeSyncs; });
}

void GXReadGPMetric(u32* count0, u32* count1)
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    const std::pair<u32, u32> reading = gx.gpMetric.empty() ? std::pair<u32, u32>{0, 0} : gx.gpMetric.front();
    if (gx.gpMetric.size() > 1)
        gx.gpMetric.pop_front();
    if (count0)
        *count0 = reading.first;
    if (count1)
        *count1 = reading.second;
}

// ---- Test hooks ------------------------------------------------------------------------------------------



void SubGxQueueGpMetricCounts(u32 count0, u32 count1)
{
    SubHostLock g(GxLock());
    G().gpMetric.emplace_back(count0, count1);
}

u32 SubGxCallCount()
{
    SubHostLock g(GxLock());
    return u32(G().traced);
}

std::string SubGxLastCall()
{
    SubHostLock g(GxLock());
    const Gx& gx = G();
    return gx.traced ? gx.trace[(gx.traced - 1) % kGxTraceKept] : std::string();
}

void SubGxMark()
{
    SubHostLock g(GxLock());
    G().mark = G().traced;
}

std::vector<std::string> SubGxCallsSinceMark()
{
    SubHostLock g(GxLock());
    const Gx& gx = G();
    std::vector<std::string> calls;
    for (u64 i = std::max(gx.mark, OldestKept(gx)); i < gx.traced; ++i)
        calls.push_back(gx.trace[i % kGxTraceKept]);
    return calls;
}

std::string SubGxTraceText()
{
    SubHostLock g(GxLock());
    const Gx& gx = G();
    std::string text;
    for (u64 i = OldestKept(gx); i < gx.traced; ++i)
        text.append(gx.trace[i % kGxTraceKept]).append("\n");
    return text;
}

u32 SubGxEfbColour(u32 x, u32 y)
{
    SubHostLock g(GxLock());
    Settle(G());
    return G().initialised && x < kEfbWidth && y < kEfbHeight ? G().colour[y * kEfbWidth + x] : 0;
}

u32 SubGxEfbDepth(u32 x, u32 y)
{
    SubHostLock g(GxLock());
    Settle(G());
    return G().initialised && x < kEfbWidth && y < kEfbHeight ? G().depth[y * kEfbWidth + x] : 0;
}

namespace {

// Fills a rectangle of one of the EFB's planes (clipped to the EFB).
void FillPlane(std::vector<u32> Gx::*plane, u32 left, u32 top, u32 width, u32 height, u32 value)
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (!gx.initialised)
        return;
    Settle(gx);
    if (plane == &Gx::colour)
        DetachLive(gx);
    for (u32 y = top; y < top + height && y < kEfbHeight; ++y)
        for (u32 x = left; x < left + width && x < kEfbWidth; ++x)
            (gx.*plane)[y * kEfbWidth + x] = value;
    const u32 right = u32(std::min<u64>(u64(left) + width, kEfbWidth));
    const u32 bottom = u32(std::min<u64>(u64(top) + height, kEfbHeight));
    SubDrawSkipSet({left, top, right, bottom}, plane == &Gx::colour, plane == &Gx::depth);
}

} // namespace

void SubGxFillEfb(u32 left, u32 top, u32 width, u32 height, u32 argb)
{
    FillPlane(&Gx::colour, left, top, width, height, argb);
}

void SubGxFillEfbDepth(u32 left, u32 top, u32 width, u32 height, u32 z)
{
    FillPlane(&Gx::depth, left, top, width, height, z & 0xFFFFFF);
}

void SubGxSetGpStatus(bool overHigh, bool underLow, bool readIdle, bool commandIdle)
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    gx.status[0] = overHigh; gx.status[1] = underLow; gx.status[2] = readIdle; gx.status[3] = commandIdle;
}

void SubGxSetOverflowCount(u32 count)
{
    SubHostLock g(GxLock());
    G().overflowCount = count;
}

void SubGxQueueXfRasMetrics(u32 a, u32 b, u32 c, u32 d)
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (gx.metricsRead)
        gx.metrics.clear();
    gx.metricsRead = false;
    gx.metrics.push_back({a, b, c, d});
}

void SubResetGx()
{
    {
        SubHostLock g(GxLock());
        SubRasterDiscard();
        G() = Gx{};
        PublishCopies(G());
        gSubGxUnappliedCommands.store(0, std::memory_order_relaxed);
        gGxThread = nullptr;
    }
    SubGxResetRegisters();
    SubGxSetStrict(false);
}

void SubGxKeepTraced(const char* name, const char* text) { KeepTraced(name, text); }

void SubGxKeepFormatted(const char* name, const char* fmt, ...)
{
    char         text[256];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    KeepTraced(name, text);
}

bool SubGxResolveCopies(const void* begin, size_t bytes)
{
    if (!begin || !bytes || !MayHoldCopy(uintptr_t(begin), uintptr_t(begin) + bytes))
        return false;
    SubHostLock g(GxLock());
    Gx& gx = G();
    const u32 converted = gx.copies.Converted();
    gx.copies.Resolve(begin, bytes);
    PublishCopies(gx);
    return gx.copies.Converted() != converted;
}

SubGxCopyCounts SubGxCopyCounters()
{
    SubHostLock g(GxLock());
    const SubPendingCopies& c = G().copies;
    return {c.Recorded(), c.Converted(), c.Dropped(), c.Pending()};
}

u32 SubGxQuantise(u32 pixelFormat, u32 argb)
{
    auto bits = [](u32 v, int n) { return u32((v >> (8 - n)) << (8 - n) | (v >> (8 - n)) >> (2 * n - 8)); };
    u32 a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    if (pixelFormat == GX_PF_RGBA6_Z24) {
        r = bits(r, 6); g = bits(g, 6); b = bits(b, 6); a = bits(a, 6);
    } else if (pixelFormat == GX_PF_RGB565_Z16) {
        r = bits(r, 5); g = bits(g, 6); b = bits(b, 5); a = 255;
    } else if (pixelFormat == GX_PF_RGB8_Z24) {
        a = 255;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

void SubGxWithEfb(void (*use)(const SubGxEfb& efb, void* context), void* context)
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (!gx.initialised || gx.colour.size() != size_t(kEfbWidth) * kEfbHeight)
        return;
    Settle(gx);
    DetachLive(gx);
    use(EfbOf(gx), context);
}

void SubGxWithEfbForDraw(void (*use)(const SubGxEfb& efb, void* context), void* context)
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (!gx.initialised || gx.colour.size() != size_t(kEfbWidth) * kEfbHeight)
        return;
    Settle(gx, true);
    DetachLive(gx);
    use(EfbOf(gx), context);
}

void SubGxFinishDraws()
{
    SubHostLock g(GxLock());
    Gx& gx = G();
    if (gx.initialised && gx.colour.size() == size_t(kEfbWidth) * kEfbHeight)
        SubRasterFlush(EfbOf(gx));
}

// The graphics processor starts each test case as a fresh process finds it.
namespace {
const bool kSubResetGxAdded = SubAddCaseReset(&SubResetGx);
} // namespace
