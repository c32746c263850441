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
#include "graphics/e_effectgroup.h"
#include "graphics/e_graphicsdevice.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_rendercommand.h"
#include "math/e_matrix.h"
#include "ngc/e_gxstate.h"
#include "sdk_gx.h"
#include "sdk_vi.h"
#include "sync/e_sync.h"

class EListPlayer;
class ERenderDevice;
class EMovieBase;
class EShaderPass;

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
    // The frame, halved (a box filter), into the half-frame buffer for the effects that read the last picture;
    // Present calls it before the display copy.
    void  KeepPreviousFrame();
    void  Flip();
    // Fills a rectangle (pixels x0, y0, x1, y1, turned into screen fractions in place) with a colour (0..1
    // a channel), ignoring depth, lighting and textures.
    void  ClearRect(f32* rect, const f32* colour);
    // Reports the graphics processor's state and what stops it, from two readings of its counters.
    void  DiagnoseHang();

    // ---- State: the shadow and the operations that fill it (records in the render-command layout) ----
    static constexpr u32 kPaletteCapacity = 248;
    // Build switches of the material-stage set-up.
    static constexpr u32 kStageTextures = 1, kSecondStage = 1, kTexGens = 1, kSphereMapOnCpu = 1,
                         kSphereMapConstant = 0;

    // Fills the shadow with its reset values, loads the fixed matrices and projections, runs the light and
    // material-stage set-up once and marks everything dirty (the first Apply sends every group).
    void InitState();
    void SetViewport(const u8* cmd);
    void SetScissor(const u8* cmd);
    void SetMatrixPalette(const u8* cmd);
    void SetMatrixIndices(const u8* cmd);
    void SetMatrixIndex(u32 slot, u32 index);
    void SetViewMatrix(const u8* cmd);
    void SetProjectionMatrix(const u8* cmd);
    void SetCameraMatrix(const u8* cmd);
    void SetTexture(const u8* cmd);
    void SetTexture(ETexture* texture, u32 stage);
    void EnableStates(const u8* cmd);
    void DisableStates(const u8* cmd);
    void SetStates(const u8* cmd);
    void EnableStates2(const u8* cmd);
    void DisableStates2(const u8* cmd);
    void SetStates2(const u8* cmd);
    void SetLights(const u8* cmd);
    void PushState();
    void PopState();
    void SetMaterial(const u8* cmd);
    void FlushLighting();
    void SetDepthState(const u8* cmd);
    void SetAlphaTest(const u8* cmd);
    void SetStageOption(const u8* cmd);
    void SetBlendEquation(const u8* cmd);
    void SetBlendMode(const u8* cmd);
    void InvalidateTextureCache();
    void SetOpacity(f32 value);
    void ApplyPass(const EShaderPass* pass, s32 index);

    // Light set-up and material-stage set-up (run by FlushLighting).
    void UpdateLighting();
    void UpdateMaterialStages();
    void SetupPassThroughStage(u32 tevStage);
    void SetupTextureStage(u32 passStage, u32* tevStage, u32 coordinate, u32* map);
    void SetupSplitTextureStages(u32 passStage, u32* tevStage, u32 coordinate, u32* map);
    // Sphere-map coordinates on the processor: (u, v) in result[0], result[1].
    static void ComputeSphereMapUV(const f32 position[3], const f32 normal[3], const GXMtx34 modelView,
                                   const GXMtx34 normalMatrix, f32 result[3]);

    // ---- Geometry: stream draws, display lists and the command handlers --------------------------------
    // The vertex streams of one stream draw (the render-command layouts of opcodes 3, 42, 56 and 67 to 70,
    // unpacked). Float streams: positions 16 bytes, coordinates 8 (16 with two sets), colours, normals and
    // weights 4 bytes an element; compact streams: positions 8 (three signed 16-bit values), coordinates 4 (8)
    // as 4.12 fixed point. Arrays are host order; a list is a GX display list over them (listBytes long).
    struct Streams {
        u32       count = 0;
        const u8* positions = nullptr;
        const u8* uvs = nullptr;
        const u8* colours = nullptr;
        const u8* normals = nullptr;
        const u8* weights = nullptr;
        const u8* list = nullptr;
        u32       listBytes = 0;
        u32       twoSets = 0;
    };
    // Unpacks a float-stream record (opcode 42's layout: 1 two sets, 4 count, 8.. streams, 24 weights or the
    // list's size, 28 list) or a compact one (opcode 56's: 1 flags, 2 count, 4 list size, 8.. streams, 24
    // weights, 28 list).
    static Streams FloatRecord(const u8* cmd);
    static Streams CompactRecord(const u8* cmd);
    // Opcode 49's layout (4 count, 8 positions, 12 coordinates, 16 colours).
    static Streams PointRecord(const u8* cmd);

    // Vertex formats 2, 3, 6 and 7 (after GXInit).
    static void SetupVertexFormats();
    // Vertex records: count ERenderVertex records of 80 bytes, in host order.
    void DrawVertexStrip(const void* vertices, u32 count);
    void DrawVertexLines(const void* vertices, u32 count);
    void DrawStrip(const Streams& s);
    void DrawQuads(const Streams& s);
    void DrawTriangles(const Streams& s);
    void DrawCompactStrip(const Streams& s);
    void DrawCompactTriangles(const Streams& s);
    void DrawPrecompiled(const Streams& s);
    void DrawPrecompiledCompact(const Streams& s);
    // Rectangles between pairs of points (positions, coordinates, colours; opcode 49's layout).
    void DrawQuadStreams(const Streams& s);
    void DrawBlendedStrip(GXPrimitive primitive, const Streams& s);
    void DrawBlendedCompact(GXPrimitive primitive, const Streams& s);
    // A sphere-map coordinate in the 4.12 fixed point of compact streams, rounded half away from zero.
    static s16 ToFixed412(f32 value);

    // Display lists precompiled from streams when a stream draw is recorded: primitive kind OR the vertex
    // format (7 float, 6 compact), the count, one index per present attribute a vertex (8-bit up to 254
    // vertices, else 16-bit), zero padding to 32 bytes. The block comes from the main heap and belongs to
    // the device's current list (freed with it); null when no list or no memory. The size goes to *bytes.
    static constexpr u32 kPrecompileLists = 1;
    static u32 PrecompiledSize(u32 attributes, u32 indexWidth, u32 indices);
    static u8* CompileStrip(ERenderDevice* owner, GXPrimitive kind, u32 count, const void* positions,
                            const void* uvs, const void* colours, const void* normals, u32* bytes, u32 twoSets);
    static u8* CompileCompactStrip(ERenderDevice* owner, GXPrimitive kind, u32 count, const void* positions,
                                   const void* uvs, const void* colours, const void* normals, u32* bytes,
                                   u32 twoSets);
    static u8* CompileIndexedStrip(ERenderDevice* owner, GXPrimitive kind, u32 indexCount, const u16* indices,
                                   u32 count, const void* positions, const void* uvs, const void* colours,
                                   const void* normals, u32* bytes, u32 twoSets);
    static u8* CompileIndexedCompactStrip(ERenderDevice* owner, GXPrimitive kind, u32 indexCount,
                                          const u16* indices, u32 count, const void* positions, const void* uvs,
                                          const void* colours, const void* normals, u32* bytes, u32 twoSets);

    // The command handlers: one per opcode, for the list player and for the console render device, which
    // runs a command at once. Execute hands one command record to its opcode's handler.
    void InstallHandlers(EListPlayer& player);
    void Execute(const u8* cmd);

    EGXStateBlock   mStateBlock;
    EGXStateBlock*  mState = &mStateBlock;
    u16             mStageCount = 0;
    EShaderStage    mStages[2];
    f32             mMaterialBlock[12] = {};
    EMatrix4        mStageMatrices[2];
    ELightBlock     mLightBlock{};
    EMatrix4        mPalette[kPaletteCapacity];
    u32             mPaletteCount = 0;
    GXMtx34         mSkinMatrix[4] = {};
    EMatrix4        mCameraMatrix;
    GXMtx34         mViewInverseTranspose = {};
    GXMtx44         mProjections[3] = {};     // unit square, pixels, camera
    u8              mDepthCmd[3] = {0, 0, 0};
    u32             mEnvMapOnCpu = 0;
    u32             mSecondUvSet = 0;
    u32             mStateChanges = 0;        // state-change statistic of the frame

    // ---- Screen-space and special draws ----
    // Each sets up a screen-space state of its own around its primitive through the shadow and puts the scene
    // state back afterwards. Colours given as four floats (0..1) are sent as bytes with red, green and blue
    // halved.
    void DrawRect(f32 x0, f32 y0, f32 x1, f32 y1, f32 s0, f32 t0, f32 s1, f32 t1, const f32* colour, f32 depth);
    // The stage-0 texture at its own size on the video mode, scaled; a negative scale mirrors. Nothing
    // without a stage-0 texture.
    void DrawSolidRect(f32 x, f32 y, f32 sx, f32 sy, const f32* colour);
    void DrawRectList(u32 count, const EQuadRecord* rects, const f32* colour, f32 depth);
    void DrawRectListXf(u32 count, const ETransformedQuadRecord* rects, const f32* colour, f32 depth);
    // Screen triangles: positions (x, y, z), texture coordinates (s, t) and colours (4 bytes, sent as they
    // are); colours and coordinates may be null. Nothing without a stage-0 texture.
    void DrawScreenTriangles(u32 count, const f32* positions, const f32* uvs, const u8* colours);
    static constexpr u32 kRectMatrix = 9;             // the position matrix of each transformed rectangle
    static constexpr u32 kMatricesUnknown = 0xFFFFFFFFu;
    static constexpr u32 kKonst0 = 12, kKonst1 = 13, kKonst2 = 14;   // konst colour selections K0..K2
    // Camera-facing quads from a buffer of 64-byte records the caller fills (kBillboardBytes each).
    static constexpr u32 kBillboardBytes = 64;
    void* CreateBillboardBuffer(u32 count, u32 flag);
    void  DrawBillboardBuffer(u32 count);              // 0 only frees the buffer
    // The movie's current frame through the four-stage colour conversion; nothing while the drive reports a
    // disc error (the mark latches until a status that clears it).
    void DrawMovieFrame(EMovieBase* movie);
    static bool IsMovieDiscErrorMarked() { return sMovieDiscError; }

    // ---- Frame effects ----
    // The pass runner the device installs for the engine's frame effects (graphics/e_effectgroup.h): under
    // the effect lock, the current camera's viewport of the frame buffer is copied into the frame copy,
    // reduced or bright-passed into the reduction buffer when the pass asks, and composited back over the
    // viewport as copy x constant 0 + other x constant 1 x 4, the other being the previous frame (motion
    // blur), the bright pass (bloom) or the reduced copy (depth of field); motion blur with a reduction
    // reads the reduced copy in place of the copy. `arg` (the caller's render device) is not read: the
    // console's frame device draws at once, so the frame buffer already holds what was drawn before.
    static void RunFrameEffectPass(void* arg, const EFrameEffectPass& pass);
    void        DrawFrameEffect(const EFrameEffectPass& pass);
    // Copies a rectangle of the frame buffer into `texels` as RGB565: source x = width x0 + offset x,
    // y = height y0 + offset y, size width (x1 - x0) by height (y1 - y0), each cut to 16 bits; waits for
    // the copy. `rect` is x0, y0, x1, y1 (fractions of the frame), `offset` two pixels.
    static void CopyFrameRegion(void* texels, u32 width, u32 height, const f32* rect, const f32* offset);
    // Held while an effect copies and composites the frame (other users of the copy buffers take it too).
    static EMutex& EffectLock();
    void*          GetFrameCopy() const { return mFrameCopy; }
    static constexpr u32 kReductionSide = 256;   // the reduction buffer's side (GetCopyBuffer256)

    // ---- Render targets ----
    // Opcode 45's record: the target at byte 4 (null for the screen).
    void SetRenderTarget(const u8* cmd);
    void SelectRenderTarget(ERenderTargetBase* target) override;
    static ERenderTargetBase* sRenderTarget;          // selected last; null for the screen

    // ---- EFB mosaic and accessors ----
    // Pixels of a screen rectangle (fractions 0..1) deeper than threshold + 1 become coarse blocks of one
    // colour, written with that depth.
    void MosaicRegion(f32 x0, f32 y0, f32 x1, f32 y1, f32 threshold);
    static u32 MosaicBlockSize(f32 x0, f32 y0, f32 x1, f32 y1);
    void ApplyEnvironment(const f32*) {}
    EGXStateBlock* GetState() const { return mState; }
    void*          GetCurrentXfb() const { return mCurrentXfb; }
    void           GetRenderMode(GXRenderModeObj* out) const { *out = mRenderMode; }
    void*          GetCopyBuffer256() const { return mCopyBuffer256; }
    // One sample of the performance counters (nothing while counter sampling is built off).
    static constexpr u32 kCounterSampling = 0;
    void SampleCounters();
    // Both metric counters read twice after the processor is idle, the smaller reading of each kept.
    static void ReadCounterPair(u32 out[2]);
    u32  mCounterSamples[2] = {0, 0};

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
    void*           mFrameCopy = nullptr;       // the viewport as RGB565, the whole frame buffer at most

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

    void*           mBillboards = nullptr;
    u32             mBillboardCount = 0;
    u32             mBillboardFlag = 0;

private:
    void* AllocOrStop(u32 size, const char* block);
    void  FreeBuffers();   // the frame, copy and FIFO buffers a start took
    void  BeginScreenSpace();
    void  EndScreenSpace();
    // The flat full-frame state of the movie and the frame effects: pixels of the whole frame buffer, no
    // depth test or write, no blending, no lighting; two coordinate generators passing vertex set 0 (or sets 0
    // and 1). EndFlatFrame puts the scene's state back and reloads the stage textures.
    void  BeginFlatFrame(bool secondCoordinateSet);
    void  EndFlatFrame();
    void  ReleaseStageTextures();
    void  RestoreStageTextures();
    static bool sMovieDiscError;
};

extern EGXDevice* gGXDevice;

// A colour component of 0..1 as the byte the graphics chip takes: scaled by 255, clamped, truncated.
u8 EGXColourByte(f32 v);
