// The Application thread: start-up of the game, the per-frame tick and the movie state machine.
#include "e_application.h"

#include <cctype>
#include <cstring>

#include "audio/e_audiodevice.h"
#include "data/e_movie.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "memory/e_heap.h"
#include "resource/e_resourceset.h"
#include "sdk_dvd.h"
#include "text/e_log.h"
#include "text/e_string.h"

// Runs the game's thread: it keeps the command line, starts the System and drives the frames, with
// one state word deciding what happens to movies. SetCommandLine must come before Run for a -rp
// argument to count, since Run parses the resource path before anything else starts. PlayMovie
// only stores a request; Tick compares the state with the one recorded a tick earlier to load,
// update or end a movie.
EApplication* gApplication;
EThread       gMainThread;
u32           EApplication::sDiscError;
std::atomic<u32> EApplication::sDiscErrorScreens{0};

EApplication::DiscErrorTextSource EApplication::sDiscErrorText;

EApplication::EApplication()
    : mQuit(0), mArgc(0), mArgv(nullptr), mCommandLine{}, mMovieStateAtStart(0), mMovieState(0), mMovie(nullptr),
      mMovieId(0), mMovieX(0), mMovieY(0), mUserValue{}, mResourcePath(nullptr)
{
    gApplication = this;
}

EApplication::~EApplication()
{
    // A later application may have taken over the pointer, which must then survive this
    // destructor.
    if (gApplication == this)
        gApplication = nullptr;
    delete mResourcePath;
}

int EApplication::StartThread()
{
    SetName("Application");
    if (!Create(24, GetThreadStackSize(), nullptr))
        return 0;
    Start();
    return 1;
}

// Quotes are stripped from the arguments in place, so argv must be writable and outlive this
// object's use of it. The joined line keeps them: game and "-rp/x" join as game "-rp/x", while
// argv[1] becomes -rp/x.
void EApplication::SetCommandLine(int argc, char** argv)
{
    mCommandLine[0] = '\0';
    // More than 100 arguments count as none (an unsigned comparison: a negative count is also refused).
    if (unsigned(argc) > 100)
        argc = 0;
    size_t used = 0;
    for (int i = 0; i < argc; ++i) {
        // The joined line stops at 255 characters; the arguments themselves are still cleaned below.
        auto append = [&](const char* text) {
            for (; *text && used < sizeof mCommandLine - 1; ++text)
                mCommandLine[used++] = *text;
            mCommandLine[used] = '\0';
        };
        if (i > 0)
            append(" ");
        append(argv[i]);
        char buffer[512];
        std::strncpy(buffer, argv[i], sizeof buffer - 1);
        // strncpy leaves no terminator when the source fills the buffer; arguments are cut at 511
        // characters.
        buffer[sizeof buffer - 1] = '\0';
        char* out = buffer;
        for (const char* in = buffer; *in; ++in)
            if (*in != '"')
                *out++ = *in;
        *out = '\0';
        std::strcpy(argv[i], buffer);   // never longer than the original argument
    }
    mArgc = argc;
    mArgv = argv;
}

// Matches the prefix without regard to case and returns a pointer into the stored argument just
// past it: "-rp" against "-RP/data" gives "/data", and an exact match gives an empty string. The
// first match wins.
char* EApplication::FindArgument(const char* prefix)
{
    if (!prefix)
        return mArgv ? mArgv[0] : nullptr;
    size_t n = std::strlen(prefix);
    for (int i = 0; i < mArgc; ++i) {
        char buffer[512];
        std::strncpy(buffer, mArgv[i], sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
        size_t k = 0;
        while (k < n && buffer[k] && std::tolower(u8(buffer[k])) == std::tolower(u8(prefix[k])))
            ++k;
        if (k == n)
            return mArgv[i] + n;
    }
    return nullptr;
}

void EApplication::ParseResourcePath()
{
    if (!mResourcePath)
        mResourcePath = new EString();
    const char* path = FindArgument("-rp");
    *mResourcePath = path ? path : "/";
}

const char* EApplication::GetResourcePath() { return mResourcePath ? mResourcePath->CStr() : ""; }

EHeap* EApplication::GetMovieHeap() { return EHeap::GetMainHeap(); }

// A second request before the next tick replaces the first. Made during playback, it moves the
// state from 2 to 1, so the tick ends the old movie before loading the new one.
void EApplication::PlayMovie(u32 id, u32 x, u32 y)
{
    if (id == 0)
        return;
    mMovieId = id;
    mMovieX = x;
    mMovieY = y;
    mMovieState = 1;
}

void EApplication::Run()
{
    ELog("Datatype sizes:\n");
    ELog("  sizeof(char)      = %d\n", int(sizeof(char)));
    ELog("  sizeof(short)     = %d\n", int(sizeof(short)));
    ELog("  sizeof(long)      = %d\n", int(sizeof(long)));
    ELog("  sizeof(long long) = %d\n", int(sizeof(long long)));
    ELog("  sizeof(int)       = %d\n", int(sizeof(int)));
    ELog("  sizeof(float)     = %d\n", int(sizeof(float)));
    ELog("  sizeof(double)    = %d\n", int(sizeof(double)));
    ELog("sizeof(_STLP_UINT32_T)=%d\n", int(sizeof(u32)));
    gApplication->ParseResourcePath();
    if (!gSystem->InitSystem()) {
        ELog("System initialisation failed: the game does not start\n");
        return;
    }
    Init();
    while (!mQuit)
        Tick();
    // The console never leaves the loop; a host run that ends in the middle of a movie would otherwise shut
    // the game down with the resource loader still held for the movie, and its first flush would never end.
    if (mMovieStateAtStart == 2) {
        mMovieState = 0;
        EndMovie();
    }
    mMovieStateAtStart = mMovieState = 0;
    GameShutdown();
    gSystem->Shutdown(1);
}

void EApplication::EndMovie()
{
    if (gRenderer)
        gRenderer->Sync();
    gSystem->EndMovie();
    if (mMovie) {
        mMovie->Stop();
        EGetResourceSet("movies")->Release(mMovie, true);
        mMovie = nullptr;
    }
    OnMovieEnd();
}

void EApplication::Tick()
{
    s32 status = DVDGetDriveStatus();
    switch (status) {
    case DVD_STATE_NO_DISK:
    case DVD_STATE_COVER_OPEN:
    case DVD_STATE_WRONG_DISK:
    case DVD_STATE_RETRY:
        sDiscError = 1;
        break;
    // These states leave the flag as it was, so an error persists until a status handled by the
    // default case clears it.
    case DVD_STATE_END:
    case DVD_STATE_PAUSING:
        break;
    default:
        sDiscError = 0;
        break;
    }
    // Returning before FrameBegin takes no frame semaphore and leaves a pending movie request for
    // a later tick.
    if (sDiscError)
        return;

    if (mMovieStateAtStart == 2 && mMovieState != 2)
        EndMovie();
    if (mMovieState == 1) {
        if (gAudioDevice)
            gAudioDevice->StopStream();
        OnMovieStart();
        // The fetch waits for the resource, so it must precede BeginMovie, which pauses the
        // resource loader.
        mMovie = EStorableCast<ERMovie>(EGetResourceSet("movies")->GetAndWait(mMovieId, nullptr, 0));
        if (mMovie) {
            gSystem->BeginMovie();
            mMovie->Start(mMovieX, mMovieY);
            mMovieState = 2;
        } else {
            mMovieState = 0;
        }
        mMovieId = 0;
    }
    // Recorded after the transitions above, so a change made later in this frame is noticed by the
    // next tick.
    mMovieStateAtStart = mMovieState;

    gSystem->FrameBegin();
    if (mMovie)
        mMovie->Update();
    GameUpdate();
    gSystem->FrameEnd();
    // Only the state changes here; the recorded 2 makes the next tick call EndMovie.
    if (mMovie && mMovie->IsDone())
        mMovieState = 0;
}
