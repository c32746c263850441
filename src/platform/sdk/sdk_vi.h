// Video interface: the retrace interrupt (50 Hz), retrace callbacks and the frame buffer shown.
#pragma once

#include "sdk_os.h"

typedef void (*VIRetraceCallback)(u32 retraceCount);

// Video mode record; the engine reads the frame-buffer width and the picture height.
struct GXRenderModeObj {
    u32 viTVmode;
    u16 fbWidth;
    u16 efbHeight;
    u16 xfbHeight;
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
};

constexpr u32 VI_TVMODE_PAL_INT = 4;
constexpr u32 SUB_XFB_WIDTH  = 640;
constexpr u32 SUB_XFB_HEIGHT = 528;

void              VIInit();                                   // starts the retrace interrupt
void              VIConfigure(const GXRenderModeObj* mode);
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback);   // returns the previous one
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);  // returns the previous one
void              VIWaitForRetrace();
u32               VIGetRetraceCount();
void              VISetNextFrameBuffer(void* frameBuffer);
void*             VIGetNextFrameBuffer();
void*             VIGetCurrentFrameBuffer();
void              VIFlush();
void              VISetBlack(BOOL black);
