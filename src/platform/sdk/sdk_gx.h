// Graphics processor (GX): set-up over the command FIFO, the embedded frame buffer (EFB) and its copies to
// the external frame buffer (display copy) and to textures, breakpoints and draw synchronisation, the
// processor's status, and the state calls the engine makes (traced). Primitives and display lists
// (sdk_gxvertex.h) are checked and kept for tests; the substitute rasterises nothing.
//
// The substitute's processor is synchronous: a command has taken effect when its call returns, so draw
// done is reached at once and a breakpoint set at the FIFO's write position is reached as soon as it is
// armed; its callback is delivered as an interrupt.
#pragma once

#include "sdk_os.h"
#include "sdk_vi.h"

typedef u8 GXBool;
constexpr GXBool GX_FALSE = 0;
constexpr GXBool GX_TRUE = 1;

struct GXColor {
    u8 r, g, b, a;
};

// The command FIFO; GXInit fills it in over the block it is given.
struct GXFifoObj {
    u8* base;
    u32 size;
    u8* readPtr;
    u8* writePtr;
};

enum GXPixelFmt : u32 {
    GX_PF_RGB8_Z24 = 0,
    GX_PF_RGBA6_Z24 = 1,
    GX_PF_RGB565_Z16 = 2,
    GX_PF_Z24 = 3,
};
enum GXZFmt16 : u32 { GX_ZC_LINEAR = 0 };
enum GXCompare : u32 {
    GX_NEVER = 0, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS,
};
enum GXCullMode : u32 { GX_CULL_NONE = 0, GX_CULL_FRONT, GX_CULL_BACK, GX_CULL_ALL };
enum GXGamma : u32 { GX_GM_1_0 = 0, GX_GM_1_7, GX_GM_2_2 };
enum GXTexFmt : u32 { GX_TF_RGB565 = 4, GX_TF_RGBA8 = 6 };
enum GXAlphaOp : u32 { GX_AOP_AND = 0, GX_AOP_OR };
enum GXPerf0 : u32 { GX_PERF0_NONE = 35 };
enum GXPerf1 : u32 { GX_PERF1_NONE = 22 };
enum GXPrimitive : u32 {
    GX_QUADS = 0x80, GX_TRIANGLES = 0x90, GX_TRIANGLESTRIP = 0x98, GX_TRIANGLEFAN = 0xA0, GX_LINES = 0xA8,
    GX_LINESTRIP = 0xB0, GX_POINTS = 0xB8,
};
enum GXVtxFmt : u32 { GX_VTXFMT0 = 0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3, GX_VTXFMT4, GX_VTXFMT5, GX_VTXFMT6, GX_VTXFMT7 };

typedef void (*GXBreakPtCallback)();
typedef void (*GXDrawSyncCallback)(u16 token);

OSThread* GXSetCurrentGXThread();    // makes the caller the graphics thread; returns the previous one
OSThread* GXGetCurrentGXThread();
void      GXAbortFrame();

// ---- Set-up and FIFO -----------------------------------------------------------------------------------
GXFifoObj* GXInit(void* base, u32 size);     // null when the block is null or smaller than 64 KB
GXFifoObj* GXGetCPUFifo();
void       GXGetFifoPtrs(const GXFifoObj* fifo, void** readPtr, void** writePtr);
void       GXFlush();
void       GXSetPixelFmt(GXPixelFmt format, GXZFmt16 zFormat);
void       GXSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ);
void       GXSetScissor(u32 left, u32 top, u32 width, u32 height);
void       GXSetCullMode(GXCullMode mode);
void       GXSetDither(GXBool dither);
void       GXSetColorUpdate(GXBool update);
void       GXSetAlphaUpdate(GXBool update);
void       GXSetZMode(GXBool compare, GXCompare function, GXBool update);
void       GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1);

// ---- Copies --------------------------------------------------------------------------------------------
// Y scale from EFB to XFB lines, and the XFB lines it gives.
f32  GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight);
u32  GXSetDispCopyYScale(f32 scale);
void GXSetDispCopySrc(u16 left, u16 top, u16 width, u16 height);
void GXSetDispCopyDst(u16 width, u16 height);        // width: the XFB's line length in pixels
void GXSetCopyFilter(GXBool antiAlias, const u8 samplePattern[12][2], GXBool verticalFilter, const u8 taps[7]);
void GXSetDispCopyGamma(GXGamma gamma);
void GXSetCopyClear(GXColor colour, u32 z);
// Copies the EFB source rectangle into the XFB at `dest` (YUV 4:2:2), then clears the rectangle with the
// copy-clear colour and depth when asked.
void GXCopyDisp(void* dest, GXBool clear);
// Texture copy: source rectangle, destination size and format; with `mipmap` the source is halved with a box
// filter. GXCopyTex writes the GX-native tiled layout (4 x 4 texel blocks of 16-bit big-endian texels).
void GXSetTexCopySrc(u16 left, u16 top, u16 width, u16 height);
void GXSetTexCopyDst(u16 width, u16 height, GXTexFmt format, GXBool mipmap);
void GXCopyTex(void* dest, GXBool clear);
u32  GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod);

// ---- Synchronisation -------------------------------------------------------------------------------------
void              GXEnableBreakPt(void* writePtr);
void              GXDisableBreakPt();
GXBreakPtCallback GXSetBreakPtCallback(GXBreakPtCallback callback);
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback);
void              GXSetDrawSync(u16 token);
void              GXDrawDone();
void              GXSetDrawDone();
void              GXWaitDrawDone();

// ---- Status and metrics ----------------------------------------------------------------------------------
void GXGetGPStatus(GXBool* overHigh, GXBool* underLow, GXBool* readIdle, GXBool* commandIdle, GXBool* breakpoint);
u32  GXGetOverflowCount();
u32  GXResetOverflowCount();                 // returns the count before the reset
void GXSetGPMetric(GXPerf0 perf0, GXPerf1 perf1);
void GXClearGPMetric();
void GXReadXfRasMetric(u32* xfWaitIn, u32* xfWaitOut, u32* rasBusy, u32* clocks);

// ---- Immediate primitives: sdk_gxvertex.h -----------------------------------------------------------------
#include "sdk_gxvertex.h"
