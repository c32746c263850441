// Video interface: the retrace interrupt (50 Hz), retrace callbacks, the video mode and the frame buffer shown.
#pragma once

#include "sdk_os.h"

typedef void (*VIRetraceCallback)(u32 retraceCount);

// The render-mode record: the video mode and how the embedded frame buffer (EFB) is copied into the
// external one (XFB) the video interface shows.
struct GXRenderModeObj {
    u32 viTVmode;             // VI_TVMODE_*: standard * 4 + scan mode (odd: non-interlaced)
    u16 fbWidth;              // frame-buffer width in pixels
    u16 efbHeight;            // EFB lines
    u16 xfbHeight;            // XFB lines
    u16 viXOrigin;            // picture origin on the screen
    u16 viYOrigin;
    u16 viWidth;              // picture size on the screen
    u16 viHeight;
    u32 xFBmode;              // VI_XFBMODE_SF or VI_XFBMODE_DF
    u8  field_rendering;
    u8  aa;                   // anti-aliasing
    u8  sample_pattern[12][2];
    u8  vfilter[7];           // vertical filter taps of the display copy (sum 64 for unit gain)
};

constexpr u32 VI_TVMODE_NTSC_INT = 0;
constexpr u32 VI_TVMODE_PAL_INT = 4;
constexpr u32 VI_XFBMODE_SF = 0;
constexpr u32 VI_XFBMODE_DF = 1;
constexpr u32 SUB_XFB_WIDTH  = 640;
constexpr u32 SUB_XFB_HEIGHT = 528;

// The two interlaced double-field modes: 50 Hz 640 x 528 and 60 Hz 640 x 480.
extern GXRenderModeObj GXPal528IntDf;
extern GXRenderModeObj GXNtsc480IntDf;

// Copies `in` to `out` with `hor` columns and `ver` lines of overscan taken off each side: the frame-buffer
// and VI widths lose 2 x hor, the EFB, XFB and VI heights 2 x ver, and the VI origin moves in by (hor, ver).
void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, u16 hor, u16 ver);

void              VIInit();                                   // starts the retrace interrupt
void              VIConfigure(const GXRenderModeObj* mode);
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback);   // returns the previous one
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);  // returns the previous one
void              VIWaitForRetrace();
u32               VIGetRetraceCount();
// The buffer the next VIFlush hands over; the video interface shows it from the retrace after the flush.
void              VISetNextFrameBuffer(void* frameBuffer);
void*             VIGetNextFrameBuffer();
void*             VIGetCurrentFrameBuffer();   // the buffer on screen
void              VIFlush();
void              VISetBlack(BOOL black);
