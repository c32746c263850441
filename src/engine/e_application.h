// The Application: the thread that runs the game.
//
// One instance, published in `gApplication` by its constructor; the game derives its own application and
// overrides the game hooks. `Run` (the thread body) initialises the System, calls the game's Init once,
// then the per-frame `Tick` until the quit flag is set, then the game's shutdown. The tick owns the order of
// a frame: disc check, full-motion movie requests, System frame begin, game update, System frame end. A
// movie still playing when the loop ends is ended before the game's shutdown, as a tick would end it: the
// resource loader, held while a movie plays, then runs again for the shutdown's flushes.
// Movie requests (`PlayMovie`, `CancelMovie`) may come from any thread; they only store words and take
// effect at the next tick.
#pragma once

#include <atomic>

#include "threads/e_thread.h"

class EHeap;
class ERMovie;
class EString;

class EApplication : public EThread {
public:
    EApplication();
    ~EApplication() override;                        // slot 1
    void Run() override;                             // slot 2: the thread body
    virtual void        ParseResourcePath();         // slot 3
    virtual void        OnMovieStart() {}            // slot 4
    virtual void        OnMovieEnd() {}              // slot 5
    virtual const char* GetResourcePath();           // slot 6
    virtual const char* GetBuildText() { return ""; }          // slot 7
    virtual const char* GetTitle() { return "Untitled"; }      // slot 8
    virtual u32         GetPrefetchStepSize() { return 0; }    // slot 9
    virtual u32         GetPrefetchBufferSize() { return 0; }  // slot 10
    virtual void        PlayMovie(u32 id, u32 x, u32 y);      // slot 11
    virtual void        CancelMovie() { mMovieState = 0; }     // slot 12
    virtual bool        IsMoviePlaying() { return mMovieState == 1 || mMovieState == 2; }           // slot 13
    virtual bool        WasMoviePlaying() { return mMovieStateAtStart == 1 || mMovieStateAtStart == 2; } // slot 14
    virtual EHeap*      GetMovieHeap();              // slot 15
    virtual u32         GetSlot16Value() { return 8; }         // slot 16
    virtual void        SetUserValue1(u32 v) { mUserValue[0] = v; }   // slot 17
    virtual void        SetUserValue2(u32 v) { mUserValue[1] = v; }   // slot 18
    virtual void        CheckHeaps() {}              // slot 19
    virtual int         GameInit() { return 0; }     // slot 20
    virtual void        GameUpdate() {}              // slot 21
    virtual void        Slot22() {}                  // slot 22
    virtual int         Init() { return GameInit(); }  // slot 23
    virtual void        Tick();                      // slot 24
    virtual u32         GetThreadStackSize() { return 0x18000; }   // slot 25
    virtual void        GameShutdown() {}            // slot 26

    int         StartThread();                        // creates "Application" at priority 24 and starts it
    void        SetCommandLine(int argc, char** argv);
    char*       FindArgument(const char* prefix);
    void        SetQuit(u32 quit) { mQuit = quit; }
    u32         GetQuit() const { return mQuit; }
    const char* GetCommandLine() const { return mCommandLine; }
    int         GetArgc() const { return mArgc; }
    char**      GetArgv() const { return mArgv; }
    u32         GetUserValue(int i) const { return mUserValue[i & 1]; }
    u32         GetMovieState() const { return mMovieState; }

    static u32  sDiscError;                           // the tick's disc-error flag
    // How many times the console layer's disc monitor has drawn its disc-error screen: a game step that
    // sees it move knows the disc was away meanwhile (the card flows check again).
    static std::atomic<u32> sDiscErrorScreens;

    // The game's zero-terminated 16-bit message for a disc drive status, which the console layer's disc
    // monitor shows while it holds the game; the game installs it at start-up (null: no text).
    using DiscErrorTextSource = const char16_t* (*)(s32 driveStatus);
    static DiscErrorTextSource sDiscErrorText;

protected:
    // The end of a movie that was playing: drawing in flight finishes, the resource loader runs again, the
    // movie stops and goes back to its set, then the game hears of it (slot 5).
    void     EndMovie();

    u32      mQuit;
    int      mArgc;
    char**   mArgv;
    char     mCommandLine[256];
    u32      mMovieStateAtStart;
    u32      mMovieState;          // 0 none, 1 requested, 2 playing
    ERMovie* mMovie;
    u32      mMovieId;
    u32      mMovieX;
    u32      mMovieY;
    u32      mUserValue[2];
    EString* mResourcePath;
};

extern EApplication* gApplication;

// The main thread's record, attached at start-up and named "Idle".
extern EThread gMainThread;
