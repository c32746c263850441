// The game's one host of the vector-UI player.
//
// The host is itself the camera the movie is drawn through. It fills the player's callback table, starts and
// stops the player, loads the root movie into level 0, runs the player once a frame between the two passes of
// the update callbacks (ui/framework/targets/uilists.h), draws the movie between the two passes of the render
// callbacks, calls functions of the root movie by name, and hands the movie's member reads and writes that the
// player does not answer itself to its variable listeners.
//
// Made once by the UI start-up (`Create`, then `Start` with no listener, then the filters off), reached
// through `Get` (the registry keeps a second copy), destroyed at the game's end (`Destroy`). Update, Render and
// the movie-function calls do nothing while no root movie is loaded. The player's step is the UI clock's, cut
// to 0..66 ms. Update and Render hold the host's lock for their whole length; it is an OS mutex, so the
// Background worker's jobs may take it too and the Application thread then waits for them.
// Application thread only, but for the lock.
#pragma once

#include "base/e_types.h"
#include "graphics/e_camera.h"
#include "sync/e_sync.h"
#include "threads/e_timer.h"
#include "ui/framework/host/jotplayer.h"
#include "ui/framework/host/uivariablelisteners.h"

class ERenderDevice;
class EResource;
class UITarget;
struct UIShapeRecord;

class JotViewer : public EViewCamera {
public:
    static constexpr s32 kStageWidth = 640;
    static constexpr s32 kStageHeight = 448;
    static constexpr s32 kMaxStepMs = 66;
    static constexpr u32 kReadyStepLimit = 10000;   // one-millisecond steps before the root movie is given up
    static constexpr u32 kFilterLevels = 10;
    static constexpr u32 kPlayers = 2;
    static constexpr u32 kRootNameBytes = 32;

    static JotViewer* Create();    // the one host (made once)
    static JotViewer* Get();       // null until made
    static void       Destroy();   // the root movie unloaded, the player shut down, the host gone

    void Start(UITarget* listener);   // the player started once; the listener (may be null) added

    // Loads data/flash/<name> of the resource path into "_level0"; with `waitForReady`, steps the player until
    // the movie says it is ready (only a player with a frame step and the actions of the ready script can run
    // it there; without them the movie is loaded without the wait). A null or empty name changes nothing.
    void LoadRootMovie(const char* name, u32 waitForReady);
    void UnloadRootMovie();
    // Steps the player a millisecond at a time until the root movie signals; false after 10,000 steps.
    bool WaitForRootReady(const char* name);

    // Root members the player leaves to the host (jotviewer_members.cpp). A write: while a root movie is
    // awaited, only its ready names count (the awaited name followed by "_ready", "root_ready",
    // "q7x_root_ready", "Q7X_root_ready", exact letter case) and nothing reaches the listeners; then "_debug"
    // is ignored, "_r" turns movie input back on and drops the queued keys, "_f" only drops them, and every
    // other name goes to every listener. A read: "_platform", "_build", "_sku", "_lang" and "_enable_debug"
    // are answered here, anything else by the last-registered listener that answers, and a name nobody
    // answers reads back as itself. The answer is a text from `Alloc`, which the caller frees.
    void  OnSetMember(const char* name, const char* value);
    char* AnswerMember(const char* name);
    // "_lang" of the game's language code (StartSettings' codes): "en", "fr", "de", "it", "es", "nl", "ja";
    // any other code reads "en".
    static const char* LanguageText(s32 languageCode);
    static constexpr const char* kLoadVariablesQuery = "company=Z%20Q&game=kins&function=loadVariables";
    static constexpr const char* kLoadVariablesEmpty = "loadVariablesNULL";
    const char* GetPendingRoot() const { return mPendingRoot; }

    void TranslateInput();              // the controllers' keys for the movie, port by port
    void Update();
    void Render(ERenderDevice* device);

    // Calls the root movie's function with up to five texts (a larger count passes the first five).
    void CallMovieFunction(const char* name, char* result, const char* target, u32 count, ...);
    void CallMovieFunctionArray(const char* name, char* result, const char* target, u32 count,
                                const char* const* args);   // counts 0..5; any other calls nothing

    UITarget* AddVariableListener(UITarget* listener);
    u32       RemoveVariableListener(UITarget* listener);
    const UIVariableListeners& GetVariableListeners() const { return mListeners; }

    u32 SetInputEnabled(u32 flag);   // the previous value
    // The focus handle of the player's top button filter: what the player's movie input reads its
    // controller through (kNoFocus while the player has no filter).
    u32 GetTopButtonFilter(u32 player) const;

    // The player's memory ("JotHeap"); also every text that crosses between the game and the player.
    static void* Alloc(u32 bytes);
    static void  Free(void* block);   // null, or a heap that is gone: ignored

    EMutex&        GetLock() { return mLock; }
    ERenderDevice* GetRenderDevice() const { return mRenderDevice; }   // the device of the frame being drawn
    const char*    GetRootName() const { return rootName; }

    // The player as the host calls it (the player's own entry points unless a test put others in).
    static void                    SetPlayerEntries(const JotPlayerEntries& entries);
    static const JotPlayerEntries& GetPlayerEntries();

    u32  movieLoaded = 0;
    u32  cameraReady = 0;
    char rootName[kRootNameBytes] = {};
    u32  started = 0;
    u32  movieInputEnabled = 1;
    u32  filtersEnabled = 1;   // the per-player button filters work only while set
    s32  defaultPlayer = -1;   // whose keys unassigned ports produce (-1: they are ignored)
    struct FilterLevel {
        s32         handle;
        const char* name;
    };
    FilterLevel filterStacks[kPlayers][kFilterLevels] = {};
    s32         filterDepth[kPlayers] = {};
    s32         viewport[4] = {};   // left, right, top, bottom

private:
    JotViewer();
    ~JotViewer() override;

    void StartPlayer();
    void InstallCallbacks(s32 width, s32 height);
    void ReleaseCallbackState();
    void ShutdownPlayer();
    void TickPlayer();
    void SetUpCamera(s32 movieWidth, s32 movieHeight);
    void TranslateControllerKeys(u32 port, s32 player);
    void FlushInput();
    bool IsReadyName(const char* name) const;

    EMutex              mLock;
    UIVariableListeners mListeners;
    ETimerRecord        mFrameStamp{};      // the frame gap's stamp
    f32                 mFrameGap = 0.0f;   // seconds since the end of the previous update
    f32                 mLastUpdateEnd = 0.0f;
    ERenderDevice*      mRenderDevice = nullptr;
    const char*         mPendingRoot = nullptr;
    u32                 mRootReady = 0;
    EResource*          mRootResource = nullptr;   // the root movie's package until the loader takes it
};

// The solid triangles of a shape record drawn through the device as the host's RenderGeometry draws them: one
// strip of three records a triangle, corners under `view` (a, b, c, d, tx, ty) at depth 0, each colour channel
// under `colour` (multipliers then offsets, alpha first); other items are skipped.
void JotViewerDrawShape(ERenderDevice* device, const UIShapeRecord& shape, const float* view, const float* colour);

struct EParticleSystem;
// The particle system of the effects of marked-up text ("textpsys"): made when the host starts the player, taken
// down when it stops it; none while the particle pools are not made.
extern EParticleSystem* textpsys;
