// The console's graphics device: set-up, the frame cycle and its interrupt callbacks (see e_gxdevice.h).
#include "ngc/e_gxdevice.h"

#include "ngc/e_display.h"

#include <cstring>

#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_renderscheduler.h"
#include "memory/e_heap.h"
#include "ngc/e_listplayer.h"
#include "sdk_gxefb.h"
#include "sdk_os.h"

// Runs the graphics processor and the video output with two external frame buffers. Init takes the
// buffers, sets the render mode and the GX state, and shows a first black frame. After that
// Present copies each finished frame into mCurrentXfb and moves on to the other buffer. When
// kRetraceDriven is set, a FIFO break point and then the retrace callback put the frame on screen,
// sharing the pending fields and the mXfbFree semaphore with Present; otherwise EndFrame flips and
// waits. Drawing state passes through the shadow in mState, so code that changes it marks the
// changed groups before Apply.
EGXDevice* gGXDevice;
f32        EGXDevice::sBrightness = 1.0f;

namespace {

// The constructor of this static object sets gGXDevice. The pointer is zero-initialized before any
// constructor runs, so the assignment is not overwritten afterwards.
EGXDevice gDevice;

// The vertical filter the display copy uses in place of the render mode's.
constexpr u8 kVerticalFilter[7] = {4, 4, 16, 16, 16, 4, 4};

} // namespace

EGXDevice::EGXDevice() : mFrameRate(kVideoStandard == 1 ? 50 : 60)
{
    gGXDevice = this;
    Install(this);
}

// Clears the global pointer only while it still names this object, so a device constructed later
// stays installed. The callbacks test the pointer for null before using it.
EGXDevice::~EGXDevice()
{
    if (gGXDevice == this)
        gGXDevice = nullptr;
}

ETexture* EGXDevice::GetBoundTexture(u32 stage) const { return stage < 2 ? mStageTexture[stage] : nullptr; }

void EGXDevice::SetStageTexture(ETexture* texture, u32 stage)
{
    if (stage < 2)
        mStageTexture[stage] = texture;
}

// The 32-byte alignment is what GX needs for copy destinations and the FIFO, and what whole cache
// lines need in the flushes and invalidations. OSFatal does not return, so callers use the result
// without a null test.
void* EGXDevice::AllocOrStop(u32 size, const char* block)
{
    void* p = EHeap::GetMainHeap() ? EHeap::GetMainHeap()->AllocAligned(size, 32) : nullptr;
    if (!p)
        OSFatal("GX init: out of memory for %s", block);
    return p;
}

// Uses mXfbSize and mRenderMode as the earlier start left them, so Init has to call it before it
// computes new ones. Each pointer is nulled as it is released, which makes a repeated call, or one
// before the first start, harmless.
void EGXDevice::FreeBuffers()
{
    EHeap* heap = EHeap::GetMainHeap();
    auto release = [heap](void*& block) {
        if (block && heap)
            heap->Free(block);
        block = nullptr;
    };
    // The copies into the frame buffers and the previous frame (no sync follows them) land before the memory
    // goes back to the heap, never in its next owner.
    for (void*& xfb : mXfb) {
        if (xfb)
            DCInvalidateRange(xfb, mXfbSize);
        release(xfb);
    }
    mCurrentXfb = nullptr;
    release(mCopyBuffer256);
    if (mHalfFrame)
        DCInvalidateRange(mHalfFrame, GXGetTexBufferSize(u16(mRenderMode.fbWidth / 2), u16(mRenderMode.efbHeight / 2),
                                                         GX_TF_RGB565, GX_FALSE, 0));
    release(mHalfFrame);
    release(mFrameCopy);
    release(mFifo);
}

bool EGXDevice::Init(u32* width, u32* height)
{
    // A start after an earlier one takes its buffers afresh: give back those the earlier start took, and
    // forget a frame it left waiting for a retrace, whose buffer and semaphore are gone.
    {
        EScopedInterruptsOff off;
        mFrameReady = 0;
        mPendingSemaphore = nullptr;
        mPendingXfb = nullptr;
    }
    FreeBuffers();

    // 1-2. The render mode, less the overscan lines, with the device's own vertical filter.
    const bool pal = kVideoStandard == 1;
    // The last argument is taken off both the top and the bottom: PAL keeps 528 - 2 * 8 = 512
    // lines, NTSC 480 - 2 * 16 = 448. The buffer sizes below all derive from this adjusted mode.
    GXAdjustForOverscan(pal ? &GXPal528IntDf : &GXNtsc480IntDf, &mRenderMode, 0, pal ? 8 : 16);
    for (u32 i = 0; i < 7; ++i)
        mRenderMode.vfilter[i] = kVerticalFilter[i];
    if (width)
        *width = mRenderMode.fbWidth;
    if (height)
        *height = mRenderMode.efbHeight;

    // 3-5. The external frame buffers, black, and the copy buffers.
    mXfbLineSize = XfbLineSize(mRenderMode.fbWidth);
    mXfbSize = mXfbLineSize * mRenderMode.xfbHeight;
    for (void*& xfb : mXfb) {
        xfb = AllocOrStop(mXfbSize, "the external frame buffers");
        u8* bytes = static_cast<u8*>(xfb);
        // An external frame buffer holds luma and chroma, four bytes for two pixels, so black is a
        // pattern and not zeros. The bytes are written from the highest down, as the video
        // hardware reads them.
        for (u32 i = 0; i + 4 <= mXfbSize; i += 4) {
            bytes[i] = u8(kBlackPair >> 24);
            bytes[i + 1] = u8(kBlackPair >> 16);
            bytes[i + 2] = u8(kBlackPair >> 8);
            bytes[i + 3] = u8(kBlackPair);
        }
        // The video interface reads main memory, not the processor's cache, so the black has to be
        // written out before the buffer is shown.
        DCFlushRange(xfb, mXfbSize);
    }
    mCopyBuffer256 = AllocOrStop(GXGetTexBufferSize(256, 256, GX_TF_RGB565, GX_FALSE, 0), "the texture copy buffer");
    const u32 halfBytes =
        GXGetTexBufferSize(u16(mRenderMode.fbWidth / 2), u16(mRenderMode.efbHeight / 2), GX_TF_RGB565, GX_FALSE, 0);
    mHalfFrame = AllocOrStop(halfBytes, "the half-frame copy buffer");
    mFrameCopy = AllocOrStop(GXGetTexBufferSize(mRenderMode.fbWidth, mRenderMode.efbHeight, GX_TF_RGB565, GX_FALSE, 0),
                             "the frame copy buffer");
    // Until the first frame is shown the previous frame is black, not whatever the heap held.
    std::memset(mHalfFrame, 0, halfBytes);
    DCFlushRange(mHalfFrame, halfBytes);
    mXfbIndex = 0;
    mCurrentXfb = mXfb[0];
    // The single permit stands for the one buffer that is not on screen. Present takes it before
    // queueing a frame and RetraceCallback returns it once that frame is handed to the video
    // interface; starting at 1 lets the first Present through.
    mXfbFree.Init(1, 1);

    // 6. Device defaults and the state shadow; the frame effects draw through this device.
    InitState();
    EFrameEffectPasses::Install(&EGXDevice::RunFrameEffectPass);

    // 7. The video interface.
    VIInit();
    VIConfigure(&mRenderMode);
    VISetBlack(FALSE);

    // 8. The graphics processor over its FIFO.
    mFifo = AllocOrStop(kFifoBytes, "the graphics FIFO");
    // Commands reach the FIFO past the cache, so old dirty lines from the memory's earlier use
    // must be dropped, or they could be written back over them.
    DCInvalidateRange(mFifo, kFifoBytes);
    mCpuFifo = GXInit(mFifo, kFifoBytes);
    SetupVertexFormats();
    const u16 fbWidth = mRenderMode.fbWidth, efbHeight = mRenderMode.efbHeight;
    GXSetViewport(0.0f, 0.0f, f32(fbWidth), f32(efbHeight), 0.0f, 1.0f);
    GXSetScissor(0, 0, fbWidth, efbHeight);
    GXSetDispCopySrc(0, 0, fbWidth, efbHeight);
    GXSetDispCopyDst(fbWidth, mRenderMode.xfbHeight);
    GXSetDispCopyYScale(GXGetYScaleFactor(efbHeight, mRenderMode.xfbHeight));
    GXSetCopyFilter(mRenderMode.aa, mRenderMode.sample_pattern, GX_TRUE, mRenderMode.vfilter);
    GXSetPixelFmt(mRenderMode.aa ? GX_PF_RGB565_Z16 : GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetCullMode(GX_CULL_BACK);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXSetDither(GX_TRUE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXMtx34 identity;
    EGXStateBlock::Identity(identity);
    GXLoadPosMtxImm(identity, EGXStateBlock::kScreenMatrix);
    GXLoadNrmMtxImm(identity, EGXStateBlock::kScreenMatrix);
    GXLoadTexMtxImm(identity, GX_TEXMTX0, GX_MTX3x4);
    GXSetNumChans(1);
    GXSetNumTevStages(1);
    // The swap tables that split a two-map texture's halves: 1 reads (red, alpha, alpha, alpha), 2 reads
    // (blue, blue, blue, alpha).
    GXSetTevSwapModeTable(1, GX_CH_RED, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA);
    GXSetTevSwapModeTable(2, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetBreakPtCallback(BreakPointCallback);
    GXSetDrawSyncCallback(DrawSyncCallback);

    // 9. The first XFB cleared through the display copy.
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetCopyClear(mClearColor, mClearZ);
    // A display copy with GX_TRUE clears the embedded frame buffer after copying it. The first
    // copy therefore still carries whatever was there, and the second overwrites it with the
    // cleared picture. Colour, alpha and depth updates are switched on above because the clear
    // obeys them.
    GXCopyDisp(mCurrentXfb, GX_TRUE);
    GXCopyDisp(mCurrentXfb, GX_FALSE);
    // Waits until both copies are finished, so that Flip does not show a half-written buffer.
    GXDrawDone();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);

    // 10. On screen; non-interlaced modes (odd numbers) take one more retrace.
    Flip();
    if (mRenderMode.viTVmode & 1)
        VIWaitForRetrace();

    // 11. The retrace callbacks and the metrics.
    mLastRetrace = VIGetRetraceCount();
    VISetPreRetraceCallback(RetraceCallback);
    VISetPostRetraceCallback(nullptr);
    GXSetGPMetric(GX_PERF0_NONE, GX_PERF1_NONE);
    GXClearGPMetric();
    return true;
}

namespace {

// A GX orthographic projection (top, bottom, left, right, near, far).
void Orthographic(GXMtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f)
{
    std::memset(m, 0, sizeof(GXMtx44));
    m[0][0] = 2.0f / (r - l);
    m[0][3] = -(r + l) / (r - l);
    m[1][1] = 2.0f / (t - b);
    m[1][3] = -(t + b) / (t - b);
    m[2][2] = -1.0f / (f - n);
    m[2][3] = -f / (f - n);
    m[3][3] = 1.0f;
}

// With near 0 and this far value, depth 0 maps to -1 and depth 1 to about 0.999 - 1 = -0.001. That
// is just inside GX's clip range of -1 to 0, so a quad drawn at depth 1 is not clipped by
// rounding.
constexpr f32 kScreenFar = -1.001f;

} // namespace

void EGXDevice::InitState()
{
    mStageTexture[0] = mStageTexture[1] = nullptr;
    mBillboards = nullptr;
    mBillboardCount = 0;
    sRenderTarget = nullptr;
    mRenderTarget = nullptr;
    sMovieDiscError = false;
    mTextureUseCount = 0;
    mTintColor = -1;
    mOpacity = 1.0f;
    mStageCount = 1;
    mStages[0] = mStages[1] = EShaderStage{};
    const f32 material[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 10};
    std::memcpy(mMaterialBlock, material, sizeof material);
    mLightBlock = ELightBlock{};
    mPaletteCount = 0;
    for (GXMtx34& m : mSkinMatrix)
        EGXStateBlock::Identity(m);
    for (EMatrix4& m : mStageMatrices)
        EMatrix4::SetIdentity(m);
    EMatrix4::SetIdentity(mCameraMatrix);
    EGXStateBlock::Identity(mViewInverseTranspose);
    // Projection 0 covers a unit square and projection 1 the frame in pixels, both with y running
    // down: for projection 0, y = 0 gives 1 (top) and y = 1 gives -2 + 1 = -1 (bottom). Projection
    // 2 starts as identity.
    Orthographic(mProjections[0], 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, kScreenFar);
    Orthographic(mProjections[1], 0.0f, f32(mRenderMode.efbHeight), 0.0f, f32(mRenderMode.fbWidth), 0.0f, kScreenFar);
    std::memset(mProjections[2], 0, sizeof(GXMtx44));
    for (u32 i = 0; i < 4; ++i)
        mProjections[2][i][i] = 1.0f;
    mState->mProjections = mProjections;
    mState->mChangeCounter = &mStateChanges;
    mState->Reset(mRenderMode.viWidth, mRenderMode.viHeight);
    EGXStateBlock::ResetStacks();
    UpdateLighting();
    UpdateMaterialStages();
    mLightingDirty = 0;
    // Init goes on to set GX registers directly, past the shadow. With everything marked, the next
    // Apply does not rely on what the hardware holds.
    mState->Dirty = EGXStateBlock::kAll;
}

void EGXDevice::BeginFrame(u32)
{
    mFrameCounter = 0;
    mStateChanges = 0;
}

// Plays the list to its end on this thread before a requested deletion, so the blocks stay valid
// while the player walks them. The caller must not use the list again when deleteAfter is set.
void EGXDevice::PlayListRequest(ERenderList* list, u32 deleteAfter)
{
    if (!list)
        return;
    EListPlayer player;
    InstallHandlers(player);
    player.Play(list->mFirstBlock);
    if (deleteAfter && gRenderer)
        gRenderer->DeleteList(list);
}

void EGXDevice::Present(ESemaphore* frameSemaphore)
{
    if (!mXfb[0])
        return;   // not open: there is no display to present to
    // Has to come before the display copy, which may clear the frame it reads.
    KeepPreviousFrame();
    // The copy clears depth whatever the scene left: depth mode (on, always, write) through the shadow.
    EGXStateBlock& s = *mState;
    EGXStateBlock::PushPixelState(s);
    s.DepthEnable = 1, s.DepthFunc = GX_ALWAYS, s.DepthUpdate = 1;
    s.Mark(EGXStateBlock::kPixel);
    EGXStateBlock::Apply(s, s.Skinned);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);

    // The brightness scales the vertical filter.
    sBrightness = sBrightness < 0.0f ? 0.0f : sBrightness > 2.0f ? 2.0f : sBrightness;
    u8 taps[7];
    for (u32 i = 0; i < 7; ++i)
        taps[i] = u8(f32(mRenderMode.vfilter[i]) * sBrightness);
    GXSetCopyFilter(mRenderMode.aa, mRenderMode.sample_pattern, GX_TRUE, taps);
    GXSetCopyClear(mClearColor, mClearZ);

    if (kRetraceDriven) {
        // Blocks until the previously queued frame has been handed to the video interface, so the
        // pending fields below do not replace a frame still waiting.
        mXfbFree.Wait(-1);
        {
            EScopedInterruptsOff off;
            mPendingSemaphore = frameSemaphore;
            mPendingXfb = mCurrentXfb;
        }
        GXCopyDisp(mCurrentXfb, GXBool(mClearFlag & 0xFF));
        // Pushes the copy command out to the FIFO, so that the write pointer read below lies
        // behind it. A break point there is reached only after the graphics processor has read the
        // copy.
        GXFlush();
        {
            EScopedInterruptsOff off;
            void* readPtr = nullptr;
            void* writePtr = nullptr;
            GXGetFifoPtrs(GXGetCPUFifo(), &readPtr, &writePtr);
            mBreakPointArmed = 1;
            GXEnableBreakPt(writePtr);
        }
        // The next frame goes to the other buffer; mPendingXfb keeps its own pointer to the queued
        // one.
        mXfbIndex ^= 1;
        mCurrentXfb = mXfb[mXfbIndex];
    } else {
        GXDrawDone();
        GXCopyDisp(mCurrentXfb, GXBool(mClearFlag & 0xFF));
        if (frameSemaphore)
            frameSemaphore->Signal();
    }
    EGXStateBlock::PopPixelState(s);
    mLightingDirty = 1;
}

void EGXDevice::KeepPreviousFrame()
{
    if (!mHalfFrame)
        return;
    const u16 fbWidth = mRenderMode.fbWidth, efbHeight = mRenderMode.efbHeight;
    GXSetTexCopySrc(0, 0, fbWidth, efbHeight);
    // GX_TRUE selects the 2x2 box filter, which halves the picture in both directions: 640 by 448
    // becomes 320 by 224. The copy itself does not clear, as the frame is still needed for the
    // display copy.
    GXSetTexCopyDst(u16(fbWidth / 2), u16(efbHeight / 2), GX_TF_RGB565, GX_TRUE);
    GXCopyTex(mHalfFrame, GX_FALSE);
}

// In the retrace-driven mode only the frame number moves here, as RetraceCallback does the flip
// and the timing.
void EGXDevice::EndFrame(u32, u32)
{
    if (!kRetraceDriven) {
        Flip();
        const u32 now = VIGetRetraceCount();
        // The unsigned difference stays right when the counter wraps. Two retraces at 60 Hz give
        // 30 frames per second; with none elapsed the old figure stays, avoiding a division by
        // zero.
        const u32 elapsed = now - mLastRetrace;
        if (elapsed)
            mFramesPerSecond = mFrameRate / elapsed;
        if (gRenderScheduler)
            gRenderScheduler->mFramesTimed = gRenderScheduler->mFramesTimed + 1;
        mLastRetrace = now;
    }
    ++mFrame;
}

void EGXDevice::WaitIdle() { GXDrawDone(); }

void EGXDevice::SetClearColor(f32 r, f32 g, f32 b, u32 flag)
{
    mClearFlag = flag;
    mClearColor = {EGXColourByte(r), EGXColourByte(g), EGXColourByte(b), 127};
    // The farthest 24-bit depth, so that anything drawn afterwards passes a less-or-equal test.
    mClearZ = 0xFFFFFF;
}

void* EGXDevice::GetDisplayedXfb() const { return mCurrentXfb == mXfb[0] ? mXfb[1] : mXfb[0]; }

void* EGXDevice::GetHalfFrame(u32* width, u32* height) const
{
    if (width)
        *width = mRenderMode.fbWidth / 2u;
    if (height)
        *height = mRenderMode.efbHeight / 2u;
    return mHalfFrame;
}

// The buffer must be complete before the call. The video interface takes the new address at the
// retrace after VIFlush, so waiting for it ensures that the old buffer is off screen when drawing
// turns to it.
void EGXDevice::Flip()
{
    VISetNextFrameBuffer(mCurrentXfb);
    mXfbIndex ^= 1;
    mCurrentXfb = mXfb[mXfbIndex];
    VIFlush();
    VIWaitForRetrace();
}

// Takes left, top, right and bottom in video pixels and rewrites them in the caller's array as
// fractions: 320 of 640 becomes 0.5. Passing the same array again would divide it twice.
void EGXDevice::ClearRect(f32* rect, const f32* colour)
{
    if (!rect || !colour)
        return;
    const f32 width = mRenderMode.viWidth ? f32(mRenderMode.viWidth) : 1.0f;
    const f32 height = mRenderMode.viHeight ? f32(mRenderMode.viHeight) : 1.0f;
    rect[0] /= width;
    rect[2] /= width;
    rect[1] /= height;
    rect[3] /= height;
    const u8 c[4] = {EGXColourByte(colour[0]), EGXColourByte(colour[1]), EGXColourByte(colour[2]), EGXColourByte(colour[3])};
    // A unit-square quad at the viewport's far value, depth ignored, lighting and textures off.
    EGXStateBlock& s = *mState;
    EGXStateBlock::PushViewport(s);
    EGXStateBlock::PushPixelState(s);
    const f32 viewport[6] = {0.0f, 0.0f, width, height, 0.0f, 1.0f};
    std::memcpy(s.Viewport, viewport, sizeof viewport);
    s.Scissor[0] = s.Scissor[1] = 0;
    s.Scissor[2] = u32(width);
    s.Scissor[3] = u32(height);
    s.DepthEnable = 0, s.DepthFunc = GX_ALWAYS, s.DepthUpdate = 1;
    s.AlphaComp0 = GX_ALWAYS, s.AlphaRef0 = 0, s.AlphaOp = GX_AOP_OR, s.AlphaComp1 = GX_ALWAYS, s.AlphaRef1 = 0;
    s.States &= ~EGXStateBlock::kStateLit;
    s.Channels[0] = s.Channels[2] = {0, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_CLAMP, GX_AF_NONE};
    s.MarkLight(1u << EGXStateBlock::kChannelBits | 1u << (EGXStateBlock::kChannelBits + 2));
    s.TexGenCount = 0;
    s.TevStageCount = 1;
    SetupPassThroughStage(0);
    s.ProjectionKind = 0;
    s.CurrentMatrix = EGXStateBlock::kScreenMatrix;
    // The description must match the vertices sent below exactly, a direct position and a direct
    // colour. An attribute left on from earlier drawing would make the processor misread the
    // stream.
    for (u32& d : s.VertexDesc)
        d = GX_NONE;
    s.VertexDesc[GX_VA_POS] = s.VertexDesc[GX_VA_CLR0] = GX_DIRECT;
    s.Mark(EGXStateBlock::kViewport | EGXStateBlock::kScissor | EGXStateBlock::kPixel | EGXStateBlock::kTev |
           EGXStateBlock::kProjection | EGXStateBlock::kVertexDesc);
    EGXStateBlock::Apply(s, 0);
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    const f32 corners[4][2] = {{rect[0], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[3]}, {rect[2], rect[1]}};
    for (const auto& corner : corners) {
        GXPosition3f32(corner[0], corner[1], 1.0f);
        GXColor4u8(c[0], c[1], c[2], c[3]);
    }
    GXEnd();
    EGXStateBlock::PopViewport(s);
    EGXStateBlock::PopPixelState(s);
    // Projection and matrix go back to fixed scene values, not to those found on entry, so a
    // caller using others must select them again.
    s.ProjectionKind = 2;
    s.CurrentMatrix = EGXStateBlock::kSceneMatrix;
    s.Mark(EGXStateBlock::kProjection);
    mLightingDirty = 1;
}

// Reads the counters twice: A and B mean that a counter stood still, C and D that one moved. The
// digits come out as read idle, command idle, B, A, D, C, so 101111 reports an illegal instruction
// and 111111 a processor waiting for input.
void EGXDevice::DiagnoseHang()
{
    u32 a1, b1, c1, d1, a2, b2, c2, d2;
    GXReadXfRasMetric(&a1, &b1, &c1, &d1);
    GXReadXfRasMetric(&a2, &b2, &c2, &d2);
    const bool A = a2 == a1, B = b2 == b1, C = c2 != c1, D = d2 != d1;
    GXBool overHigh, underLow, readIdle, commandIdle, breakpoint;
    GXGetGPStatus(&overHigh, &underLow, &readIdle, &commandIdle, &breakpoint);
    OSReport("GP status %d%d%d%d%d%d --> ", readIdle ? 1 : 0, commandIdle ? 1 : 0, B, A, D, C);
    if (!A && D)
        OSReport("GP hang due to XF stall bug.\n");
    else if (!B && A && D)
        OSReport("GP hang due to unterminated primitive.\n");
    else if (!commandIdle && B && A && D)
        OSReport("GP hang due to illegal instruction.\n");
    else if (readIdle && commandIdle && B && A && D && C)
        OSReport("GP appears to be not hung (waiting for input).\n");
    else
        OSReport("GP is in unknown state.\n");
}

// ---- Interrupt context ---------------------------------------------------------------------------------

void EGXDevice::RetraceCallback(u32 retraceCount)
{
    EGXDevice* d = gGXDevice;
    if (!d)
        return;
    // A frame is shown only once the break point has been reached and more than kMinRetraces
    // retraces have passed since the last one. Were that 1 and the last flip at 100, retrace 101
    // would wait and 102 would show it. Elapsed is thus above zero for the division below.
    if (kRetraceDriven && d->mFrameReady && retraceCount > d->mLastRetrace + kMinRetraces) {
        VISetNextFrameBuffer(d->mPendingXfb);
        VIFlush();
        d->mXfbFree.SignalFromInterrupt();
        d->mFrameReady = 0;
        if (d->mPendingSemaphore)
            d->mPendingSemaphore->SignalFromInterrupt();
        const u32 elapsed = retraceCount - d->mLastRetrace;
        d->mFramesPerSecond = d->mFrameRate / elapsed;
        if (gRenderer)
            gRenderer->mShownFrameRetraces = s32(elapsed);
        if (gRenderScheduler) {
            gRenderScheduler->mFramesDone = gRenderScheduler->mFramesDone + 1;
            gRenderScheduler->mFramesTimed = gRenderScheduler->mFramesTimed + 1;
        }
        ++d->mFramesShown;
        d->mLastRetrace = retraceCount;
    }
    GXGetGPStatus(&d->mGpStatus[0], &d->mGpStatus[1], &d->mGpStatus[2], &d->mGpStatus[3], &d->mGpStatus[4]);
    d->mOverflowCount = GXResetOverflowCount();
    if (kHangDiagnosis)
        d->DiagnoseHang();
}

// Runs when the graphics processor has read up to the address Present armed. It stops there until
// the break point is disabled; the frame itself goes up at a later retrace.
void EGXDevice::BreakPointCallback()
{
    EGXDevice* d = gGXDevice;
    if (!d)
        return;
    d->mFrameReady = 1;
    d->mBreakPointArmed = 0;
    GXDisableBreakPt();
}

void EGXDevice::DrawSyncCallback(u16 token)
{
    if (gGXDevice)
        gGXDevice->mLastDrawSync = token;
}

// ---- The display -------------------------------------------------------------------------------------

GXRenderModeObj* EDisplay::GetVideoMode()
{
    // The render mode is a member and has an address even before Init, so the first frame buffer
    // serves as the sign that the display is open.
    return gGXDevice && gGXDevice->mXfb[0] ? &gGXDevice->mRenderMode : nullptr;
}

void* EDisplay::GetFrameBuffer() { return gGXDevice ? gGXDevice->GetDisplayedXfb() : nullptr; }

// Clamps before converting, since a float outside the integer's range has no defined result.
// Fractions are cut off: 0.5 gives 127.5 and so 127.
u8 EGXColourByte(f32 v)
{
    const f32 scaled = v * 255.0f;
    return u8(scaled <= 0.0f ? 0 : scaled >= 255.0f ? 255 : u32(scaled));
}
