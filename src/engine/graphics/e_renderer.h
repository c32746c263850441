// The renderer: the engine subsystem (priority 4) that owns rendering as a whole.
//
// It brackets every frame (BeginFrame, EndFrame), hands out render devices and render lists, creates and
// destroys the graphics resources (textures, render targets, shader passes, movies) and counts them, knows
// the screen size and the clear colour, keeps the environment values the device applies and draws the
// frame-rate overlay. There is one renderer, published in gRenderer: the console's (ENgcRenderer, a static
// object of the console layer), which supplies the object factories (the New/Delete operations) and opens
// the graphics device. Test programs without the console layer publish a renderer of their own.
//
// The frame: the System calls BeginFrame, the game draws through the frame device (GetDevice (0) ...
// ReleaseDevice), then the System calls DrawStatsOverlay and EndFrame. Everything runs on the Application
// thread; Sync returns at once on any other.
//
// Beside the rendering operations the renderer keeps the game's lot view (paused around the release of a
// lot's built geometry), the player's two camera offsets and the projection of a world point.
//
// The font lives above this layer: the console renderer installs the system-font hooks (sFontHooks) with
// which the overlays load, measure and draw their texts. Without them, or without the font, the overlays
// draw nothing.
#pragma once

#include "base/e_subsystem.h"
#include "sync/e_sync.h"

#include "graphics/e_screenboxes.h"
#include "graphics/e_shaderpass.h"
#include "math/e_matrix.h"

class EMovieBase;
class ERenderDevice;
class ERenderList;
class ERenderTargetBase;
class EStream;
class ETexture;
struct ETextureDesc;
struct EMaterialState;

class ERenderer : public ESubsystem {
public:
    static constexpr u32 kMaxEfbProbes = 16;
    static constexpr u32 kOverlayText = 64;     // bytes of one formatted overlay text

    ~ERenderer() override;
    int  Init() override;                       // 1
    void Shutdown() override {}
    virtual int  InitGraphics();                // 1, or 0 when the scheduler (console: the device) fails
    virtual void Reserved1() {}
    virtual void BeginFrame();
    virtual void EndFrame();
    virtual void Sync();
    virtual void SetClearColor(const f32* rgb, u32 alpha, u32 flag);
    virtual void GetClearColor(f32* rgb, u32* alpha) const;
    virtual u32  GetActiveValue() const { return mActiveValue; }
    virtual u32  GetPendingValue() const { return mPendingValue; }
    virtual void GetScreenRect(f32* out) const;
    virtual void CopyRect(f32* out, const f32* in) const;
    virtual void FlushEfbProbes(ERenderDevice* device) { (void)device; }
    virtual ERenderDevice* GetDevice(u32 kind);
    virtual ERenderList*   ReleaseDevice(ERenderDevice* device);
    virtual u32  Reserved2() { return 0; }
    virtual u32  Reserved3() { return 0; }
    virtual void SubmitList(ERenderList* list, u32 deleteAfter);
    virtual void DeleteListLater(ERenderList* list);
    virtual u32  Reserved4() { return 1; }
    virtual ETexture* CreateTexture(const ETextureDesc* desc);
    virtual void      DestroyTexture(ETexture* texture);
    virtual u32  Reserved5() { return 1; }
    virtual ERenderTargetBase* CreateRenderTarget(const u32* description);
    virtual void               DestroyRenderTarget(ERenderTargetBase* target);
    virtual u32  Reserved6() { return 1; }
    // A movie player for the movie at `position` of the movie archive; null when none can be made.
    virtual EMovieBase*   CreateMovie(EStream* stream, u32 position, u32 size, u32 word);
    virtual void          DestroyMovie(EMovieBase* movie);   // null ignored
    virtual u32  Reserved7() { return 1; }
    virtual s32  Reserved8() { return -1; }
    virtual EShaderPass* CreateShaderPass(const EMaterialState* description);
    virtual void         DestroyShaderPass(EShaderPass* pass);   // null ignored
    virtual u32  Reserved9() { return 1; }
    virtual void* AllocModelMemory(u32 size);
    virtual void  FreeModelMemory(void* block);
    virtual f32  GetDepthNear() const { return 0.0f; }
    virtual f32  GetDepthFar() const { return 1.0f; }
    virtual f32  GetAspectRatio() const { return 4.0f / 3.0f; }
    virtual s32  GetWidth() const { return mWidth; }
    virtual s32  GetHeight() const { return mHeight; }
    virtual s32  GetMaxTextureWidth() const { return 1024; }
    virtual s32  GetMaxTextureHeight() const { return 1024; }
    virtual void WriteScreenshot(const char* fileName) = 0;
    virtual void Reserved11() {}
    virtual void ResetTextures();
    virtual void Reserved12() {}
    virtual void Reserved13() {}
    virtual void Reserved14() {}
    virtual void Reserved15() {}
    virtual void ApplyEnvironment();
    virtual void SetEnvironment(f32 a, f32 b, f32 c, f32 d);
    virtual void SetEnvironmentDefaults(f32 a, f32 b, f32 c, f32 d);
    virtual void Reserved16() {}
    virtual void Reserved17() {}
    virtual ERenderList*   NewList(u32 kind);
    virtual void           DeleteList(ERenderList* list, u32 flag = 0);   // null ignored
    virtual ERenderDevice* NewDevice(u32 kind);
    virtual void           DeleteDevice(ERenderDevice* device, u32 kind);
    virtual ETexture*          NewTexture() = 0;
    virtual void               DeleteTexture(ETexture* texture) = 0;
    virtual EShaderPass*       NewShaderPass() = 0;
    virtual void               DeleteShaderPass(EShaderPass* pass) = 0;
    virtual ERenderTargetBase* NewRenderTarget() = 0;
    virtual void               DeleteRenderTarget(ERenderTargetBase* target) = 0;
    virtual EMovieBase*        NewMovie(EStream* stream, u32 position, u32 size, u32 word) = 0;
    virtual void               DeleteMovie(EMovieBase* movie) = 0;
    virtual void BuildTextureProjection();
    virtual void UpdateEnvironment();

    // ---- Non-virtual operations ----
    void   LoadSystemFont();
    void*  GetSystemFont() const { return mSystemFont; }       // the font object, or null
    void   ForgetSystemFont() { mSystemFont = nullptr; }         // the font's set went: the next load asks again
    void   SetStatsOverlay(u32 on, const f32* position);
    u32    IsStatsOverlayOn() const { return mOverlayOn; }
    void   DrawStatsOverlay();
    // The two overlay texts: the frames per second ("%d") and the CPU load ("%.2f"), each within `size`
    // bytes.
    static void FormatStats(u32 framesPerSecond, f32 load, char* fps, char* cpu, u32 size);
    void   QueueEfbProbe(const s32* first, const s32* second, s32 value);
    u32    GetEfbProbeCount() const { return mEfbProbes.count; }
    void   SetLightParams(f32 a, f32 b, f32 c, f32 d);
    const f32* GetLightParams() const { return mEnvironment.light; }   // the four values last set
    void   GetEnvironment(f32* a, f32* b, f32* c, f32* d) const;
    void   GetEnvironmentResult(f32* out4) const;
    u32    IsEnvironmentSet() const { return mEnvironment.set; }
    void   SetEnvironmentOverride(u32 on, const f32* values4);
    void   SetEnvironmentColours(const f32* colour, const f32* vector);
    void   SetEnvironmentEnabled(u32 on) { mEnvironment.enabled = on; }
    u32    IsEnvironmentEnabled() const { return mEnvironment.enabled; }
    f32    GetInvWidth() const { return 1.0f / f32(mWidth); }
    f32    GetInvHeight() const { return 1.0f / f32(mHeight); }
    void   BuildViewportTransform(f32* out, const f32* rect) const;
    // The same for a depth range given (what BuildViewportTransform does with the renderer's own).
    static void ViewportTransform(f32* out, const f32* rect, f32 nearDepth, f32 farDepth);
    u32    IsInFrame() const { return mInFrame; }
    u32    IsInitialised() const { return mInitialised; }
    u32    GetClearFlag() const { return mClearFlag; }
    ERenderDevice* GetCurrentDevice() const { return mCurrentDevice; }
    u32    GetTextureCount() const { return mTextureCount; }
    u32    GetPassCount() const { return mPassCount; }
    u32    GetRenderTargetCount() const { return mTargetCount; }

    // The matrix from clip space to texture space (BuildTextureProjection; identity until the graphics are
    // set up), projected by the device's texture projection.
    const EMatrix4& GetClipToTexture() const { return mTextureProjection; }
    void            SetClipToTexture(const EMatrix4& matrix) { mTextureProjection = matrix; }

    // The System sits above the renderer: it registers this at construction, and InitGraphics calls it so
    // that the System hands its frame semaphore over (SetFrameSemaphore).
    static void (*sRequestFrameSemaphore)();
    void        SetFrameSemaphore(ESemaphore* semaphore) { mFrameSemaphore = semaphore; }
    ESemaphore* GetFrameSemaphore() const { return mFrameSemaphore; }

    // The system font, as the layer above gives it: look-up of "systemfont" in the fonts set (null when the
    // set does not hold it), the width of a text, the font's line height, and drawing a text at a screen
    // position (fractions of the screen) in a colour.
    struct FontHooks {
        void* (*load)();
        void  (*prepare)(void* font);
        f32   (*measure)(void* font, const char* text);
        f32   (*lineHeight)(void* font);
        void  (*draw)(void* font, ERenderDevice* device, const char* text, f32 x, f32 y, const f32* rgb);
    };
    static FontHooks sFontHooks;
    static constexpr f32 kWhite[3] = {1.0f, 1.0f, 1.0f};   // plain text's colour

    // Lets the graphics processor finish what it draws before a resource replaces data the device may be
    // reading (Sync's wait, without the device flush); only on the Application thread.
    virtual void WaitForDrawing();

    // ---- The lot view, as the game drives it ----
    // Paused around the release of a lot's built geometry, on the Application thread; the game then tells
    // the renderer the release happened, with the same flag.
    void PauseLotView(u32 flag);
    void ResumeLotView();
    void NotifyLotGeometryReleased(u32 flag);
    u32  IsLotViewPaused() const { return mLotViewPaused; }
    // The two signed camera offsets the player chose in the settings.
    void SetCameraOffsets(s8 x, s8 y) { mCameraOffsets[0] = x; mCameraOffsets[1] = y; }
    s8   GetCameraOffset(int axis) const { return mCameraOffsets[axis & 1]; }
    // Projects a world point to the screen through the current view; false when the point is behind the eye.
    bool ProjectWorldPoint(f32 x, f32 y, f32 z, f32* screenX, f32* screenY);
    // The boxes to pixelate, drawn by whoever adds them (graphics/e_screenboxes.h).
    EScreenBoxList& GetScreenBoxes() { return mScreenBoxes; }

    // Retraces the last shown frame took: written by the graphics device's retrace callback when it shows a
    // frame, for the System's variable-step timing.
    volatile s32 mShownFrameRetraces = 1;

    // Told where the frame's drawing begins (true) and ends (false), for a host that measures it: the frame's
    // main list, from GetDevice of kind 0 with no main list open to its ReleaseDevice (building the list,
    // then playing it), and EndFrame whole (the display copy and swap). Null (the default): nothing is told.
    static void (*sDrawSpan)(bool begin);
    // Test control: SubmitList plays the list through this instead of the scheduler when set.
    static void (*sPlayList)(ERenderList* list);
    // Test control: how many times Sync ran, and WaitForDrawing (on any thread).
    static u32 sSyncs;
    static u32 sDrawingWaits;
    // Test control: the lot-view releases told (NotifyLotGeometryReleased), and the last flag.
    static u32 sLotReleases;
    static u32 sLastLotReleaseFlag;
    // Test control: how many times ApplyEnvironment was called.
    static u32 sEnvironmentApplies;

    ERenderer(const ERenderer&) = delete;
    ERenderer& operator=(const ERenderer&) = delete;

protected:
    // A renderer of a test program without the console layer gives way to the console renderer: it is
    // published only while no other renderer is, and never registered as a subsystem.
    explicit ERenderer(bool givesWay = false);
    // The frames a second the display shows (the overlay's figure); 0 without a display.
    virtual u32 FramesPerSecond() const { return 0; }

    struct EfbProbes {
        u32 used[kMaxEfbProbes];
        s32 first[kMaxEfbProbes][3];
        s32 second[kMaxEfbProbes][3];
        s32 value[kMaxEfbProbes];
        u32 count;
    };
    struct Environment {
        u32 set;
        f32 values[4];
        f32 defaults[4];
        u32 overridden;
        f32 overrides[4];
        f32 result[4];
        f32 light[4];
        f32 colour[3];
        f32 vector[3];
        u32 word0, word1, enabled;
    };

    u32            mInFrame = 0;
    u32            mInitialised = 0;
    u32            mActiveValue = 1;
    u32            mPendingValue = 1;
    u32            mOverlayOn = 0;
    s32            mWidth = -1;
    s32            mHeight = -1;
    u32            mTargetCount = 0;
    u32            mTextureCount = 0;
    u32            mPassCount = 0;
    EMatrix4       mTextureProjection = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    f32            mClearColor[3] = {0.0f, 0.0f, 0.0f};
    u32            mClearAlpha = 255;
    u32            mClearFlag = 1;
    void*          mSystemFont = nullptr;
    u32            mFontWord = 0;
    f32            mOverlayPos[2] = {0.0f, 0.0f};
    EfbProbes      mEfbProbes{};
    EScreenBoxList mScreenBoxes;
    Environment    mEnvironment{};
    ERenderDevice* mCurrentDevice = nullptr;
    void           BeginDrawSpan();   // spans nest: only the outermost is told to sDrawSpan
    void           EndDrawSpan();
    ERenderDevice* mDrawSpanDevice = nullptr;   // the main list whose release ends its draw span
    u32            mDrawSpanDepth = 0;          // draw spans open: only the outermost is told

    ESemaphore*    mFrameSemaphore = nullptr;
    u32            mLotViewPaused = 0;
    s8             mCameraOffsets[2] = {0, 0};
    bool           mGivesWay;
};

extern ERenderer* gRenderer;
