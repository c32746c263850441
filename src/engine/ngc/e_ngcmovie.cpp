// The console's movie player object.
#include "ngc/e_ngcmovie.h"

#include <cstring>

#include "audio/e_audiodevice.h"
#include "base/e_endian.h"
#include "e_application.h"
#include "ngc/e_display.h"
#include "memory/e_heap.h"
#include "sdk_ai.h"
#include "sdk_dvd.h"
#include "sdk_os.h"

namespace {

// Set by the first Draw that sees a drive error and cleared by the first Draw that sees the drive
// working again. It belongs to the file, not to one player, so that the static
// IsPausedForDiscError can answer without an object.
u32         sPausedForDisc;
// Means something only while sPausedForDisc is set. A movie that was prepared but not yet started
// when the drive failed leaves this 0, so recovery does not start it.
u32         sWasPlaying;
u32         sUseGameAudio;
// The callback found installed before the player's own. PlayerAudioCallback chains to it when the
// game's audio is in use, and QuitPlayer puts it back.
AIDCallback sPreviousCallback;
u32         sSilenceHalf;
// Two halves of 640 bytes. The audio DMA wants 32-byte aligned addresses and lengths; 640 is 20 x
// 32, so the second half is aligned as well.
alignas(32) u8 sSilence[ENgcMovie::kSilenceBytes];

// The player's audio DMA callback (interrupt context). With the game's audio the game's mixer keeps the DMA
// going; otherwise the player plays its silent buffer half by half. The host player decodes no sound, so
// there is nothing to mix in.
void PlayerAudioCallback()
{
    ++THPActivePlayer.audioCallbacks;
    if (sUseGameAudio) {
        if (sPreviousCallback)
            sPreviousCallback();
        return;
    }
    // InitPlayer starts the DMA on half 0, so the first interrupt queues half 1 (byte 640), the
    // next one half 0 again.
    sSilenceHalf ^= 1;
    AIInitDMA(reinterpret_cast<uintptr_t>(sSilence + sSilenceHalf * (ENgcMovie::kSilenceBytes / 2)),
              ENgcMovie::kSilenceBytes / 2);
}

// Half the room a dimension leaves around the movie; 0 when the movie is larger.
u32 Centre(u32 room, u32 size) { return room > size ? (room - size) / 2 : 0; }

// Only a complete read counts: a short read or a negative error code differs from the length. The
// offset is tested first because the drive call takes a signed 32-bit offset, and a larger one
// would turn negative in the cast.
bool ReadAt(DVDFileInfo* file, u8* buffer, u32 length, u64 offset)
{
    return offset <= 0x7FFFFFFF && DVDReadPrio(file, buffer, s32(length), s32(offset), 2) == s32(length);
}

} // namespace

bool ENgcMovie::IsPausedForDiscError() { return sPausedForDisc != 0; }

// ---- Life -------------------------------------------------------------------------------------------

ENgcMovie::ENgcMovie()
    : mFrame(-1), mCentredX(0), mCentredY(0), mInitialised(0), mOpened(0), mMode(nullptr),
      mVideo{}, mAudio{}, mArena(kArenaChunkBytes)
{
    if (gAudioDevice) {
        gAudioDevice->Init();
    } else if (!AICheckInit()) {
        // Nobody has started the audio hardware: the player needs the mixer's DMA callback to chain to.
        AIInit(nullptr);
        AXInit();
        MIXInit();
        AXSetMode(AX_MODE_DPL2);
        MIXSetSoundMode(OSGetSoundMode() == OS_SOUND_MODE_STEREO ? MIX_SOUND_MODE_DPL2 : MIX_SOUND_MODE_MONO);
    }
    std::memset(&THPActivePlayer, 0, sizeof THPActivePlayer);
    InitPlayer(1);
}

ENgcMovie::~ENgcMovie()
{
    // A movie still open would keep the archive open and the record claimed for good.
    if (mOpened)
        Stop();
    QuitPlayer();
    mArena.Reset();
}

// mInitialised is set only at the very end, so every early return leaves a player for which
// OpenInArchive refuses all movies.
int ENgcMovie::InitPlayer(int useGameAudio)
{
    THPPlayer& p = THPActivePlayer;
    std::memset(&p, 0, sizeof p);
    mInitialised = 0;
    LCEnable();
    // The queue and its message slots live in the shared record, so they are set up after the
    // record has been cleared.
    OSInitMessageQueue(&p.prepareQueue, p.prepareMessages, 3);
    if (!THPInit())
        return 0;
    // With interrupts off, the audio interrupt cannot run PlayerAudioCallback between its
    // installation and the moment sPreviousCallback is stored.
    BOOL level = OSDisableInterrupts();
    sUseGameAudio = useGameAudio ? 1 : 0;
    p.audioCallbacks = 0;
    // A second initialisation finds the player's own callback installed: chaining to it would call itself.
    AIDCallback previous = AIRegisterDMACallback(PlayerAudioCallback);
    if (previous != PlayerAudioCallback)
        sPreviousCallback = previous;
    // With the game's audio but nothing to chain to, no one would keep the DMA going. The player's
    // callback is taken out again and interrupts are restored on this path too.
    if (!sPreviousCallback && sUseGameAudio) {
        AIRegisterDMACallback(nullptr);
        OSRestoreInterrupts(level);
        return 0;
    }
    OSRestoreInterrupts(level);
    if (!sUseGameAudio) {
        std::memset(sSilence, 0, sizeof sSilence);
        // The DMA reads main memory, not the data cache, so the zeros must be written back before
        // the first half is queued.
        DCFlushRange(sSilence, sizeof sSilence);
        sSilenceHalf = 0;
        AIInitDMA(reinterpret_cast<uintptr_t>(sSilence), kSilenceBytes / 2);
        AIStartDMA();
    }
    mInitialised = 1;
    return 1;
}

void ENgcMovie::QuitPlayer()
{
    LCDisable();
    BOOL level = OSDisableInterrupts();
    AIRegisterDMACallback(sPreviousCallback);
    OSRestoreInterrupts(level);
    mInitialised = 0;
}

// ---- Opening ------------------------------------------------------------------------------------------

int ENgcMovie::OpenInArchive(u32 offset)
{
    THPPlayer& p = THPActivePlayer;
    // Refused before the shared record is touched: a movie already open keeps its header, its
    // components and its file.
    if (!mInitialised || p.open)
        return 0;
    std::memset(&p.video, 0, sizeof p.video);
    std::memset(&p.audio, 0, sizeof p.audio);
    p.hasAudio = FALSE;
    if (!DVDOpen(kArchivePath, &p.file))
        return 0;
    // Every refusal after DVDOpen leaves through here, so the file is closed and p.open is still
    // false for the next attempt.
    auto fail = [&]() {
        DVDClose(&p.file);
        return 0;
    };
    // Held in 64 bits so that the sums of 32-bit offsets and sizes compared with it below cannot
    // wrap round.
    const u64 length = p.file.length;
    alignas(32) u8 bytes[kHeaderReadBytes];
    // The drive reads from 4-byte boundaries only.
    if (offset % 4 != 0 || !ReadAt(&p.file, bytes, kHeaderReadBytes, offset))
        return fail();
    THPHeader& h = p.header;
    std::memcpy(h.magic, bytes, 4);
    h.version = EBE::Read32(bytes + 4);
    h.bufferSize = EBE::Read32(bytes + 8);
    h.audioMaxSamples = EBE::Read32(bytes + 12);
    h.frameRate = EBE::ReadF32(bytes + 16);
    h.frameCount = EBE::Read32(bytes + 20);
    h.firstFrameSize = EBE::Read32(bytes + 24);
    h.movieDataSize = EBE::Read32(bytes + 28);
    u32* offsets[] = {&h.componentsOffset, &h.frameTableOffset, &h.movieDataOffset, &h.lastFrameOffset};
    for (u32 i = 0; i < 4; ++i)
        *offsets[i] = EBE::Read32(bytes + 32 + 4 * i);
    // Four bytes are compared, so the zero after the three letters must match too.
    if (std::memcmp(h.magic, "THP", 4) != 0 || h.version != THP_VERSION)
        return fail();
    // The offsets count from the movie's own start. Every place read later must lie inside the archive.
    for (u32* field : offsets) {
        // A field of 48 in a movie that starts at byte 4096 becomes 4144. From here on the header
        // holds archive positions, not movie positions.
        u64 absolute = u64(*field) + offset;
        if (absolute >= length)
            return fail();
        *field = u32(absolute);
    }
    if (h.componentsOffset % 4 != 0 || u64(h.movieDataOffset) + h.movieDataSize > length)
        return fail();

    alignas(32) u8 record[kRecordReadBytes];
    if (u64(h.componentsOffset) + 4 + THP_MAX_COMPONENTS > length ||
        !ReadAt(&p.file, record, kRecordReadBytes, h.componentsOffset))
        return fail();
    p.components.count = EBE::Read32(record);
    std::memcpy(p.components.types, record + 4, THP_MAX_COMPONENTS);
    // Checked before the loop, which uses the count to index the fixed array of types.
    if (p.components.count > THP_MAX_COMPONENTS)
        return fail();
    u64 next = u64(h.componentsOffset) + 4 + THP_MAX_COMPONENTS;
    for (u32 i = 0; i < p.components.count; ++i) {
        u8 type = p.components.types[i];
        // An unknown type gets the audio size here, but the type test comes first in the condition
        // below, so that size is never used.
        u32 bytesOfRecord = type == THP_COMPONENT_VIDEO ? THP_VIDEO_INFO_BYTES : THP_AUDIO_INFO_BYTES;
        // A component of another kind cannot be played; the archive is closed again so that the next open
        // finds the record free.
        if ((type != THP_COMPONENT_VIDEO && type != THP_COMPONENT_AUDIO) || next + bytesOfRecord > length ||
            !ReadAt(&p.file, record, kRecordReadBytes, next))
            return fail();
        if (type == THP_COMPONENT_VIDEO) {
            p.video = {EBE::Read32(record), EBE::Read32(record + 4), EBE::Read32(record + 8)};
        } else {
            p.audio = {EBE::Read32(record), EBE::Read32(record + 4), EBE::Read32(record + 8), EBE::Read32(record + 12)};
            p.hasAudio = TRUE;
        }
        next += bytesOfRecord;
    }
    p.state = THP_STATE_STOP;
    p.fieldCount = 0;
    p.onMemory = FALSE;
    p.open = TRUE;
    p.currentVolume = 127.0f;
    p.targetVolume = 127.0f;
    return 1;
}

// Needs a movie that is open and stopped. After a failure the blocks already taken stay in the
// arena; Open then calls Stop, which resets it.
bool ENgcMovie::SetBuffers()
{
    THPPlayer& p = THPActivePlayer;
    if (!p.open || p.state != THP_STATE_STOP)
        return false;
    bool placed = true;
    auto take = [&](u64 size) -> u8* {
        // Rounds up to whole 32-byte blocks: 100 becomes 128. The sum is 64-bit, so a huge size
        // from the header is compared with the limit before it is narrowed for Alloc.
        u64 rounded = (size + 31) & ~u64(31);
        u8* block = rounded <= kMaxBufferBytes ? static_cast<u8*>(mArena.Alloc(u32(rounded), kBufferAlignment))
                                               : nullptr;
        placed = placed && block;
        return block;
    };
    if (p.onMemory) {
        p.movieData = take(p.header.movieDataSize);
    } else {
        for (u8*& buffer : p.readBuffers)
            buffer = take(p.header.bufferSize);
    }
    // One byte of luma for each pixel and a quarter of that for each colour plane: 640 x 480 takes
    // 307200 bytes for y and 76800 each for u and v.
    u64 luma = u64(p.video.width) * p.video.height;
    for (THPTextureSet& set : p.textures) {
        u8** planes[] = {&set.y, &set.u, &set.v};
        for (u32 i = 0; i < 3; ++i) {
            u64 size = i == 0 ? luma : luma / 4;
            *planes[i] = take(size);
            // Drops old cache lines over the block, so that none is written back later on top of a
            // decoded picture.
            if (*planes[i])
                DCInvalidateRange(*planes[i], u32(size));
        }
    }
    if (p.hasAudio)
        for (u8*& buffer : p.audioBuffers)
            buffer = take(u64(p.header.audioMaxSamples) * 4);
    p.work = take(kWorkBufferBytes);
    return placed;
}

int ENgcMovie::Open(u32, u32 offset)
{
    if (!OpenInArchive(offset))
        OSPanic(__FILE__, __LINE__, "Fail to open the thp file\n");
    mOpened = 1;
    THPPlayerGetVideoInfo(&mVideo);
    if (!THPPlayerGetAudioInfo(&mAudio))
        mAudio = {};
    mMode = EDisplay::GetVideoMode();
    if (!mMode) {
        // No display to show the movie on yet: nothing is played.
        Stop();
        return 0;
    }
    mCentredX = Centre(mMode->fbWidth, mVideo.width);
    mCentredY = Centre(mMode->xfbHeight, mVideo.height);
    // The heap is chosen before SetBuffers makes the first allocation; without an Application the
    // main heap serves.
    mArena.SetHeap(gApplication ? gApplication->GetMovieHeap() : EHeap::GetMainHeap());
    if (!SetBuffers()) {
        // Out of memory is never a stop: the movie is closed again and the resource plays nothing.
        Stop();
        return 0;
    }
    if (!THPPlayerPrepare(0, 0, 0))
        OSPanic(__FILE__, __LINE__, "Fail to prepare\n");
    return 1;
}

// ---- Playing ------------------------------------------------------------------------------------------

void ENgcMovie::Start(u32 x, u32 y)
{
    // u32(-1) asks for the centred position, separately for each axis. Without a video mode the
    // room is 0 and Centre answers 0.
    if (x == u32(-1))
        x = Centre(mMode ? mMode->fbWidth : 0, mVideo.width);
    if (y == u32(-1))
        y = Centre(mMode ? mMode->xfbHeight : 0, mVideo.height);
    THPPlayerPlay();
    EMovieBase::Start(x, y);
}

// Does nothing unless the player has reached the stopped state, so Stop calls THPPlayerStop first.
// Calling it with no movie open is harmless.
void ENgcMovie::CloseMovie()
{
    THPPlayer& p = THPActivePlayer;
    if (p.open && p.state == THP_STATE_STOP) {
        p.open = FALSE;
        DVDClose(&p.file);
        mOpened = 0;
    }
}

// The order matters: the player is stopped before its file is closed and before the buffers it
// reads and decodes into are freed.
void ENgcMovie::Stop()
{
    THPPlayerStop();
    CloseMovie();
    mArena.Reset();
}

bool ENgcMovie::IsDone()
{
    // A movie paused for the disc is neither prepared nor playing, so the state test below would
    // report it as finished.
    if (sPausedForDisc)
        return false;
    s32 state = THPPlayerGetState();
    return state != THP_STATE_PREPARED && state != THP_STATE_PLAYING;
}

bool ENgcMovie::Draw()
{
    switch (DVDGetDriveStatus()) {
    case DVD_STATE_NO_DISK:
    case DVD_STATE_COVER_OPEN:
    case DVD_STATE_WRONG_DISK:
    case DVD_STATE_RETRY:
        // Only the first frame of an error gets in. A second pass would find the movie already
        // paused and overwrite sWasPlaying with 0.
        if (!sPausedForDisc) {
            sWasPlaying = THPPlayerGetState() == THP_STATE_PLAYING ? 1 : 0;
            if (sWasPlaying)
                THPPlayerPause();
            sPausedForDisc = 1;
        }
        return false;
    case DVD_STATE_END:
    case DVD_STATE_WAITING:
    case DVD_STATE_PAUSING:
        // These states neither begin nor end a pause: a paused movie waits on, an unpaused one is
        // drawn as usual.
        if (sPausedForDisc)
            return false;
        break;
    default:
        if (sPausedForDisc) {
            sPausedForDisc = 0;
            if (sWasPlaying)
                THPPlayerPlay();
        }
        break;
    }
    // A negative frame number means that nothing was drawn, and Draw reports false.
    mFrame = THPPlayerDrawCurrentFrame(mMode, mX, mY, mVideo.width, mVideo.height);
    THPPlayerDrawDone();
    return mFrame >= 0;
}
