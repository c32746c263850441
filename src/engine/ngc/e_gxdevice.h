// The console's graphics device: the owner of the graphics processor (GX) and the video interface (VI).
//
// There is one, a static object of the console layer; its constructor publishes it in gGXDevice and
// installs it as the engine's graphics device (EGraphicsDevice::Current). Init chooses the render mode
// (50 Hz 640 x 528 or 60 Hz 640 x 480, both interlaced, less the overscan lines), allocates the two external
// frame buffers (XFBs), the copy buffers and the command FIFO, and sets the processor and the video interface
// up. The frame cycle then runs on the Application thread: the game draws into the embedded frame buffer,
// Present copies it into the next XFB behind a FIFO breakpoint, the breakpoint callback marks the frame
// ready, and the retrace callback puts it on screen, gives the XFB-free semaphore back and signals the
// frame semaphore Present was handed (the System's), publishing the retraces the frame took
// (ERenderer::mShownFrameRetraces). The retrace, breakpoint and draw-sync callbacks run in interrupt
// context and touch only their marks, the two semaphores, the VI frame buffer and the counters.
//
// The XFB-free semaphore starts at 1 (maximum 1): the first Present copies at once, each later one waits
// until the frame before it is on screen. Start-up allocation failures stop the program with
// "GX init: out of memory for <block>".
#pragma once

#include "base/e_types.h"
#include "graphics/e_graphicsdevice.h"
#include "sdk_gx.h"
#include "sdk_vi.h"
#include "sync/e_sync.h"

class EGXDevice : public EGraphicsDevice {
public:
    // Build switches: frames are shown by the retrace callback, at least this many retraces apart; the
    // video standard (1: 50 Hz, anything else 60 Hz).
    static constexpr u32 kRetraceDriven = 1;
    static constexpr u32 kMinRetraces = 1;
    static constexpr u32 kVideoStandard = 1;
    static constexpr u32 kHangDiagnosis = 0;
    static constexpr u32 kFifoBytes = 65536;
    static constexpr u32 kBlackPair = 0x10801080;   // two black pixels of an XFB

    EGXDevice();
    ~EGXDevice() override;

    ETexture* GetBoundTexture(u32 stage) const override;
    void      SetStageTexture(ETexture* texture, u32 stage) override;

    bool Init(u32* width, u32* height) override;
    void BeginFrame(u32 parity) override;
    void PlayListRequest(ERenderList* list, u32 deleteAfter) override;
    void Present(ESemaphore* frameSemaphore) override;
    void EndFrame(u32 parity, u32 frameSteps) override;
    void WaitIdle() override;

    // Bytes of an XFB line for a frame-buffer width: two bytes a pixel, the width rounded up to 16 pixels.
    static u32 XfbLineSize(u32 fbWidth) { return ((fbWidth + 15) * 2) & 0x1FFE0; }

    // mClearFlag = flag; the clear colour as RGBA8 with alpha 127, the clear depth 0xFFFFFF.
    void SetClearColor(f32 r, f32 g, f32 b, u32 flag);
    // The XFB on screen or next to be shown (not the one the next copy goes to); null before Init.
    void* GetDisplayedXfb() const;
    void* GetHalfFrame(u32* width, u32* height) const;
    void  Flip();
    // Fills a rectangle (pixels x0, y0, x1, y1, turned into screen fractions in place) with a colour (0..1
    // a channel), ignoring depth, lighting and textures.
    void  ClearRect(f32* rect, const f32* colour);
    // Reports the graphics processor's state and what stops it, from two readings of its counters.
    void  DiagnoseHang();

    static void RetraceCallback(u32 retraceCount);
    static void BreakPointCallback();
    static void DrawSyncCallback(u16 token);

    // The brightness scale of the display copy's vertical filter (0..2; Present clamps and stores it back).
    static f32 sBrightness;

    u32             mXfbIndex = 0;
    void*           mXfb[2] = {nullptr, nullptr};
    void*           mCurrentXfb = nullptr;
    u32             mXfbSize = 0;
    u32             mXfbLineSize = 0;
    void*           mFifo = nullptr;
    u32             mLastRetrace = 0;
    u32             mClearFlag = 1;
    GXRenderModeObj mRenderMode{};
    s32             mTintColor = -1;
    f32             mOpacity = 1.0f;
    GXColor         mClearColor = {0, 0, 0, 127};
    u32             mClearZ = 0xFFFFFF;
    u32             mLightingDirty = 1;
    u8              mTextureUseCount = 0;
    ETexture*       mStageTexture[2] = {nullptr, nullptr};
    u32             mFrameCounter = 0;          // cleared at frame begin
    void*           mCopyBuffer256 = nullptr;
    void*           mHalfFrame = nullptr;

    // Frame cycle and interrupt-side state.
    u32             mFrameRate;                 // 50 or 60
    u32             mFramesPerSecond = 0;
    u32             mFramesShown = 0;
    u32             mFrame = 0;                 // frames ended
    ESemaphore      mXfbFree;
    ESemaphore*     mPendingSemaphore = nullptr;
    void*           mPendingXfb = nullptr;
    volatile u32    mFrameReady = 0;
    volatile u32    mBreakPointArmed = 0;
    u16             mLastDrawSync = 0;
    GXFifoObj*      mCpuFifo = nullptr;
    GXBool          mGpStatus[5] = {0, 0, 0, 0, 0};   // over high, under low, read idle, command idle, breakpoint
    u32             mOverflowCount = 0;

private:
    void* AllocOrStop(u32 size, const char* block);
};

extern EGXDevice* gGXDevice;
