// The movie player: a substitute for the console's movie decoder library and its player, which the engine's
// movie player object drives.
//
// The player record (THPActivePlayer) is shared: the engine opens a movie itself, filling the record's file,
// header, components, video and audio information and buffers, and the player functions below play what the
// record describes. One movie at a time.
//
// Contract a caller can rely on:
// - States: THP_STATE_STOP (0, no movie prepared), THP_STATE_PREPARED (1, ready to play from the current
//   frame; a paused movie is prepared again), THP_STATE_PLAYING (2), THP_STATE_PLAYED (3, the last frame was
//   reached).
// - THPPlayerPrepare checks what the record describes (an open movie whose data lie inside its file, at least
//   one frame, a positive frame rate, the buffers placed) and answers FALSE when anything is missing.
// - While playing, the current frame advances at the header's frame rate on the console clock (the virtual
//   clock in deterministic runs). After the header's frame count the movie has played, unless it was prepared
//   to loop.
// - Nothing is decoded: THPPlayerDrawCurrentFrame fills the movie's rectangle of the next external frame
//   buffer (VISetNextFrameBuffer), clipped to the render mode, with a solid test colour whose brightness
//   changes with the frame number, and answers that frame number; -1 when no movie is prepared.
// - The host plays no movie sound; the audio buffers are placed but never filled.
#pragma once

#include "sdk_dvd.h"
#include "sdk_os.h"
#include "sdk_vi.h"

constexpr u32 THP_VERSION           = 0x11000;
constexpr u32 THP_HEADER_BYTES      = 48;
constexpr u32 THP_MAX_COMPONENTS    = 16;
constexpr u8  THP_COMPONENT_VIDEO   = 0;
constexpr u8  THP_COMPONENT_AUDIO   = 1;
constexpr u32 THP_VIDEO_INFO_BYTES  = 12;
constexpr u32 THP_AUDIO_INFO_BYTES  = 16;
constexpr u32 THP_READ_BUFFERS      = 10;
constexpr u32 THP_TEXTURE_SETS      = 3;
constexpr u32 THP_AUDIO_BUFFERS     = 3;
constexpr s32 THP_PLAY_LOOP         = 1;    // THPPlayerPrepare's play flag: start again after the last frame

constexpr s32 THP_STATE_STOP     = 0;
constexpr s32 THP_STATE_PREPARED = 1;
constexpr s32 THP_STATE_PLAYING  = 2;
constexpr s32 THP_STATE_PLAYED   = 3;

// The movie file's header, decoded field by field from its first 48 bytes (big-endian). The four offsets
// count from the start of the file once the opener has added the movie's own position.
struct THPHeader {
    char magic[4];             // "THP\0"
    u32  version;              // THP_VERSION
    u32  bufferSize;           // one read buffer: the largest frame
    u32  audioMaxSamples;
    f32  frameRate;            // frames a second
    u32  frameCount;
    u32  firstFrameSize;
    u32  movieDataSize;
    u32  componentsOffset;
    u32  frameTableOffset;     // 0 when the movie has no frame offset table
    u32  movieDataOffset;
    u32  lastFrameOffset;
};

struct THPComponents {
    u32 count;
    u8  types[THP_MAX_COMPONENTS];   // THP_COMPONENT_*
};

struct THPVideoInfo {
    u32 width;
    u32 height;
    u32 videoType;
};

struct THPAudioInfo {
    u32 channels;
    u32 frequency;
    u32 samples;
    u32 tracks;
};

struct THPTextureSet {
    u8* y;       // width x height
    u8* u;       // a quarter of that
    u8* v;
};

struct THPPlayer {
    // Filled by the opener.
    DVDFileInfo    file;
    THPHeader      header;
    THPComponents  components;
    THPVideoInfo   video;
    THPAudioInfo   audio;
    BOOL           open;
    BOOL           onMemory;          // FALSE: the movie streams from the disc
    BOOL           hasAudio;
    f32            currentVolume;
    f32            targetVolume;
    u32            audioCallbacks;    // audio DMA rounds since the counter was cleared
    OSMessageQueue prepareQueue;
    OSMessage      prepareMessages[3];
    // Placed by the opener before THPPlayerPrepare.
    u8*            readBuffers[THP_READ_BUFFERS];   // streaming
    u8*            movieData;                       // in memory
    THPTextureSet  textures[THP_TEXTURE_SETS];
    u8*            audioBuffers[THP_AUDIO_BUFFERS];
    u8*            work;
    // The player's own.
    s32            state;             // THP_STATE_*
    u32            fieldCount;
    s32            playFlag;
    s32            frame;             // the current frame, -1 when none
    s32            playStartFrame;    // the frame at the last THPPlayerPlay
    OSTime         playStartTime;
};

extern THPPlayer THPActivePlayer;

BOOL THPInit();
BOOL THPPlayerPrepare(s32 frame, s32 playFlag, s32 audioTrack);
BOOL THPPlayerPlay();                 // FALSE unless prepared
BOOL THPPlayerPause();                // FALSE unless playing
void THPPlayerStop();
s32  THPPlayerGetState();
s32  THPPlayerDrawCurrentFrame(const GXRenderModeObj* mode, u32 x, u32 y, u32 width, u32 height);
void THPPlayerDrawDone();
BOOL THPPlayerGetVideoInfo(THPVideoInfo* out);   // FALSE when no movie is open
BOOL THPPlayerGetAudioInfo(THPAudioInfo* out);   // FALSE when no movie with sound is open
