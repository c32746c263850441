// The movie player: playback timed on the console clock, drawing a solid test frame instead of decoding.
#include <algorithm>
#include <cmath>

#include "sdk_test.h"
#include "sdk_thp.h"
#include "sdk_vi.h"
#include "sub_internal.h"

// Playback here is a small state machine whose position is worked out from the console clock
// whenever someone asks. Preparing checks the header values and buffers already placed in the one
// global player, and playing notes the start time and frame. Pausing, querying the state and
// drawing first bring the frame up to date through Advance, so no thread or timer drives the
// movie. A draw paints a grey rectangle whose brightness follows from the frame number, and leaves
// a record of itself for SubThpLastDraw.
THPPlayer THPActivePlayer;

namespace {

SubThpDraw gLastDraw = {-1, 0, 0, 0, 0, 0};

// No movie open, nothing drawn.
void ResetMovies()
{
    THPActivePlayer = THPPlayer{};
    gLastDraw = {-1, 0, 0, 0, 0, 0};
}

const bool kResetMoviesAdded = SubAddCaseReset(&ResetMovies);

// A movie held in memory needs its data pointer in place of the read buffers; audio buffers count
// only when there is sound.
bool BuffersPlaced(const THPPlayer& p)
{
    if (p.onMemory) {
        if (!p.movieData)
            return false;
    } else {
        for (u8* buffer : p.readBuffers)
            if (!buffer)
                return false;
    }
    for (const THPTextureSet& set : p.textures)
        if (!set.y || !set.u || !set.v)
            return false;
    if (p.hasAudio)
        for (u8* buffer : p.audioBuffers)
            if (!buffer)
                return false;
    return p.work != nullptr;
}

// Brings a playing movie's frame up to the clock; the movie has played once the clock passes its last frame.
void Advance(THPPlayer& p)
{
    if (p.state != THP_STATE_PLAYING)
        return;
    // Counting from the start of play, not from the previous call, loses no frames when calls are
    // rare. Starting at frame 10 with 30 frames a second, half a second gives frame 25.
    double seconds = double(OSGetTime() - p.playStartTime) / OS_TIMER_CLOCK;
    double frames = std::floor(seconds * double(p.header.frameRate));
    double frame = double(p.playStartFrame) + frames;
    double count = double(p.header.frameCount);
    if (frame < count) {
        p.frame = s32(frame);
    } else if (p.playFlag & THP_PLAY_LOOP) {
        // Looping wraps to frame 0, not to the frame play started from: position 250 of 100 frames
        // shows frame 50.
        p.frame = s32(std::fmod(frame, count));
    } else {
        p.frame = s32(p.header.frameCount - 1);
        p.state = THP_STATE_PLAYED;
    }
}

// Fills the rectangle of a 4:2:2 frame buffer (a 16-bit word for each pixel, pairs of pixels sharing their
// colour bytes) with one colour.
void FillFrameBuffer(u8* xfb, const GXRenderModeObj* mode, u32 x, u32 y, u32 width, u32 height, u8 luma)
{
    u32 stride = ((u32(mode->fbWidth) + 15) & ~15u) * 2;
    // The sums are 64-bit so that a large x or y cannot wrap round before the clip to the buffer's
    // edges.
    u64 right = std::min<u64>(u64(x) + width, mode->fbWidth);
    u64 bottom = std::min<u64>(u64(y) + height, mode->xfbHeight);
    // Whole pairs are written: x 5 with width 2 fills pixels 4 to 7.
    for (u64 row = y; row < bottom; ++row)
        for (u64 column = x & ~1u; column < right; column += 2) {
            u8* pair = xfb + row * stride + column * 2;
            pair[0] = luma;
            // 128 is the neutral colour value, so only the brightness shows.
            pair[1] = 128;
            pair[2] = luma;
            pair[3] = 128;
        }
}

} // namespace

BOOL THPInit()
{
    SubCountCall("THPInit");
    return TRUE;
}

BOOL THPPlayerPrepare(s32 frame, s32 playFlag, s32 audioTrack)
{
    THPPlayer& p = THPActivePlayer;
    if (!p.open || p.state != THP_STATE_STOP)
        return FALSE;
    const THPHeader& h = p.header;
    if (h.frameCount == 0 || frame < 0 || u32(frame) >= h.frameCount)
        return FALSE;
    // A NaN would pass the comparison with zero, hence the separate finite test.
    if (!std::isfinite(h.frameRate) || h.frameRate <= 0.0f)
        return FALSE;
    if (u64(h.movieDataOffset) + h.movieDataSize > p.file.length)
        return FALSE;
    if (p.hasAudio ? (audioTrack < 0 || u32(audioTrack) >= p.audio.tracks) : audioTrack != 0)
        return FALSE;
    if (!BuffersPlaced(p))
        return FALSE;
    p.playFlag = playFlag;
    p.frame = frame;
    p.state = THP_STATE_PREPARED;
    return TRUE;
}

BOOL THPPlayerPlay()
{
    THPPlayer& p = THPActivePlayer;
    if (p.state != THP_STATE_PREPARED)
        return FALSE;
    // After a pause this is the frame reached, so play goes on from there.
    p.playStartFrame = p.frame;
    p.playStartTime = OSGetTime();
    p.state = THP_STATE_PLAYING;
    return TRUE;
}

BOOL THPPlayerPause()
{
    THPPlayer& p = THPActivePlayer;
    // A movie that has just run out becomes played here, and the pause then fails.
    Advance(p);
    if (p.state != THP_STATE_PLAYING)
        return FALSE;
    p.state = THP_STATE_PREPARED;
    return TRUE;
}

void THPPlayerStop()
{
    THPPlayer& p = THPActivePlayer;
    // Preparing demands this state, so a played movie must be stopped before it can be prepared
    // again.
    p.state = THP_STATE_STOP;
    p.frame = -1;
}

s32 THPPlayerGetState()
{
    THPPlayer& p = THPActivePlayer;
    Advance(p);
    return p.state;
}

s32 THPPlayerDrawCurrentFrame(const GXRenderModeObj* mode, u32 x, u32 y, u32 width, u32 height)
{
    THPPlayer& p = THPActivePlayer;
    Advance(p);
    if (!p.open || p.state == THP_STATE_STOP || p.frame < 0 || !mode)
        return -1;
    u8 luma = SubThpTestLuma(p.frame);
    if (u8* xfb = static_cast<u8*>(VIGetNextFrameBuffer())) {
        // The movie is drawn over what a display copy wrote there: that copy converts first.
        SubGxResolveCopies(xfb, size_t((u32(mode->fbWidth) + 15) & ~15u) * 2 * mode->xfbHeight);
        FillFrameBuffer(xfb, mode, x, y, width, height, luma);
    }
    // Recorded even without a frame buffer, with the rectangle as requested, before clipping.
    gLastDraw = {p.frame, x, y, width, height, gLastDraw.count + 1};
    return p.frame;
}

void THPPlayerDrawDone() { SubCountCall("THPPlayerDrawDone"); }

BOOL THPPlayerGetVideoInfo(THPVideoInfo* out)
{
    if (!THPActivePlayer.open || !out)
        return FALSE;
    *out = THPActivePlayer.video;
    return TRUE;
}

BOOL THPPlayerGetAudioInfo(THPAudioInfo* out)
{
    if (!THPActivePlayer.open || !THPActivePlayer.hasAudio || !out)
        return FALSE;
    *out = THPActivePlayer.audio;
    return TRUE;
}

SubThpDraw SubThpLastDraw() { return gLastDraw; }

// Runs from 32 to 208 in steps of 16 and repeats every 12 frames: frame 5 gives 112, frame 12
// gives 32 again.
u8 SubThpTestLuma(s32 frame) { return u8(32 + (u32(frame) * 16) % 192); }
