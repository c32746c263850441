// The console's movie player: plays one full-motion movie of the archive "data/movies.arc" through the
// platform's movie player.
//
// A movie is named by its byte offset in the archive. The renderer makes one ENgcMovie for each movie
// resource; Open reads the movie's header and component records into the shared player record, places the
// player's buffers in the Application's movie heap and prepares playback from frame 0; Start plays it at a
// screen position (kept in the base); once a frame the base's Present has the graphics device draw the
// current frame (Draw); Stop stops it, closes the archive and frees the buffers at once. Only one movie can
// be open at a time (one player record).
//
// A movie the player cannot open or prepare stops the program ("Fail to open the thp file\n", "Fail to
// prepare\n"): the movies are part of the disc, so this is a broken disc image. A movie whose buffers do not
// fit in the movie heap is closed again and Open answers 0, so the resource plays nothing.
//
// While the drive reports an error, Draw pauses the movie (the disc monitor shows the message meanwhile)
// and resumes it once the drive recovers.
//
// Used by the Application thread (through the movie resource) and the renderer.
#pragma once

#include "graphics/e_moviebase.h"
#include "memory/e_arena.h"
#include "sdk_thp.h"
#include "sdk_vi.h"

class ENgcMovie : public EMovieBase {
public:
    static constexpr const char* kArchivePath     = "data/movies.arc";
    static constexpr u32         kHeaderReadBytes = 64;
    static constexpr u32         kRecordReadBytes = 32;
    static constexpr u32         kBufferAlignment = 64;
    static constexpr u32         kWorkBufferBytes = 4096;
    static constexpr u32         kSilenceBytes    = 1280;
    static constexpr u32         kArenaChunkBytes = 4096;
    static constexpr u32         kMaxBufferBytes  = 0x1800000;   // more than the console's whole memory

    ENgcMovie();
    int  Open(u32 word, u32 offset) override;    // 1; refused buffers answer 0
    void Start(u32 x, u32 y) override;
    void Stop() override;
    bool IsDone() override;
    ~ENgcMovie() override;
    bool Draw() override;

    int  InitPlayer(int useGameAudio);           // 0 when the decoder or the audio callback cannot be set up
    void QuitPlayer();
    int  OpenInArchive(u32 offset);              // 0: refused, not a movie, or its offsets leave the archive
    bool SetBuffers();                           // false when a buffer does not fit

    u32  GetCentredX() const { return mCentredX; }
    u32  GetCentredY() const { return mCentredY; }
    bool IsInitialised() const { return mInitialised != 0; }
    const THPVideoInfo& GetVideoInfo() const { return mVideo; }
    const THPAudioInfo& GetAudioInfo() const { return mAudio; }
    static bool IsPausedForDiscError();

private:
    void CloseMovie();

    s32                    mFrame;         // the last frame drawn
    u32                    mCentredX;
    u32                    mCentredY;
    u32                    mInitialised;
    u32                    mOpened;        // this player opened the movie in the record and has not closed it
    const GXRenderModeObj* mMode;
    THPVideoInfo           mVideo;
    THPAudioInfo           mAudio;
    EArena                 mArena;         // the buffers, in the movie heap; freed all at once
};
