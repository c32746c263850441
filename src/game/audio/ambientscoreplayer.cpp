/*
 * Plays the sounds of an ambient score around a set of listeners, with a fixed number of instance
 * slots. LoadScore requests the score, and Update polls until it has arrived, then copies its
 * layers into emitters and sizes the slots. After that each Update moves the running sounds and
 * sets their gain and pan, and at intervals frees ended ones and starts at most one new sound,
 * drawn by weight among the emitters a listener can hear. An emitter's index is also its layer's
 * index in the score, so both lists must keep the same order.
 */
#include "audio/ambientscoreplayer.h"

#include <algorithm>
#include <cmath>

#include "audio/e_rambientscore.h"
#include "audio/musicdirector.h"
#include "foundation/random.h"
#include "foundation/timer.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/soundplayer.h"
#include "threads/e_frameclock.h"

namespace ambientscoreplayer_cpp {

// These two replace the random numbers and the clock for every player at once; while null, the
// game's own sources are used.
AmbientScorePlayer::Source gRandom = nullptr;
AmbientScorePlayer::Source gClock = nullptr;

u32 Draw() { return gRandom ? gRandom() : Random::Next(); }
u32 Now() { return gClock ? gClock() : Timer::GetMilliseconds(); }

// Random mod n, and 0 when n is not above 0 (a box whose corners are given the wrong way round would
// otherwise divide by 0 or by a negative extent).
s32 DrawBelow(s32 n) { return n > 0 ? s32(Draw() % u32(n)) : 0; }

// Left squared to save the root; compare it with a squared radius or with another squared
// distance.
f32 Squared(const SoundVec& p, const SoundVec& q)
{
    const f32 dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// The corners are stored mixed: a holds the low x with the high y and z, b the reverse. With a =
// (2, 9, 3) and b = (6, 5, 0) the box runs from (2, 5, 0) to (6, 9, 3).
SoundVec BoxMin(const AmbientScorePlayer::Emitter& e) { return {e.a.x, e.b.y, e.b.z}; }
SoundVec BoxMax(const AmbientScorePlayer::Emitter& e) { return {e.b.x, e.a.y, e.a.z}; }

bool IsBox(u8 shape) { return shape == AmbientScorePlayer::kBox || shape == AmbientScorePlayer::kBoxToo; }
bool IsEverywhere(u8 shape)
{
    return shape == AmbientScorePlayer::kEverywhere || shape == AmbientScorePlayer::kEverywhereToo;
}

bool Inside(const SoundVec& p, const SoundVec& lo, const SoundVec& hi)
{
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

}   // namespace ambientscoreplayer_cpp

using namespace ambientscoreplayer_cpp;

void AmbientScorePlayer::SetSources(Source random, Source milliseconds)
{
    gRandom = random;
    gClock = milliseconds;
}

AmbientScorePlayer::AmbientScorePlayer(s32 owner) : mOwner(owner), mLastChoice(Now()) {}

AmbientScorePlayer::~AmbientScorePlayer() { Unload(); }

// The order is needed: voices stop before their slots are cleared, and the old score is released
// by its id before the new id overwrites it. An id of 0 just leaves the player empty.
void AmbientScorePlayer::LoadScore(u32 nameId)
{
    FreeAll();
    // A queued load is cancelled, a loaded score given back.
    if (mRequested)
        gAmbientScoreSet.ReleaseById(mScoreId);
    mScore = nullptr;
    mRequested = false;
    mTaken = false;
    mEmitters.clear();
    mInstances.clear();
    mScoreId = nameId;
    if (nameId == 0)
        return;
    mRequested = true;
    // A null result means the load is still queued; TakeScore then looks for it on later updates.
    mScore = EStorableCast<ERAmbientScore>(gAmbientScoreSet.GetAsync(nameId, nullptr, 0));
    if (mScore)
        TakeScore();
}

// Tells whether the score is there. It may be called on every update, since the latch lets the
// copying happen only once per load.
bool AmbientScorePlayer::TakeScore()
{
    // Once a queued load has completed, its reference is ours.
    if (!mScore && mRequested)
        mScore = EStorableCast<ERAmbientScore>(gAmbientScoreSet.FindById(mScoreId));
    if (!mScore)
        return false;
    if (!mTaken) {
        mTaken = true;
        mGuaranteed = mScore->byteE;
        mScorePercent = mScore->byteG;
        mEmitters.reserve(mScore->layers.Count());
        for (const ERAmbientScore::Layer& layer : mScore->layers) {
            Emitter e;
            e.a = {layer.values[0], layer.values[1], layer.values[2]};
            e.b = {layer.values[3], layer.values[4], layer.values[5]};
            e.volume = layer.bytes[0];
            e.flags = layer.bytes[1];
            e.shape = layer.bytes[2];
            e.weight = layer.bytes[3];
            e.radius = layer.bytes[4];
            e.startHour = layer.bytes[5];
            e.endHour = layer.bytes[6];
            e.direction = layer.bytes[7];
            e.spread = layer.bytes[8];
            e.speed = layer.bytes[9];
            mEmitters.push_back(e);
        }
        // The score's channel count is the limit of sounds at one time. With 0 channels Update
        // returns early and nothing is ever played.
        mInstances.assign(mScore->channelCount, Instance());
    }
    return true;
}

// The pending flag lets an Update in the same millisecond as the start choose a sound at once;
// otherwise the first choice waits for the full interval.
void AmbientScorePlayer::Start()
{
    mState = kPlaying;
    mLastChoice = Now();
    mFirstChoicePending = true;
}

// The score and its emitters are kept, so Start can play again without a new load.
void AmbientScorePlayer::Stop()
{
    mState = kStopped;
    FreeAll();
}

void AmbientScorePlayer::Unload()
{
    Stop();
    LoadScore(0);
}

void AmbientScorePlayer::SetPaused(bool paused)
{
    if (mState == kStopped)
        return;   // a stopped player has no sounds, and a resume must not start it
    mState = paused ? kPaused : kPlaying;
    for (Instance& instance : mInstances) {
        if (instance.emitter < 0 || !instance.voice)
            continue;
        if (paused)
            instance.voice->Pause();
        else
            instance.voice->Resume();
    }
}

void AmbientScorePlayer::SetListenerCount(u32 count) { mListeners.resize(count); }

// An index past the end grows the list. A position with no room counts as room 0 while a room
// manager exists, the same number StartInstance gives to a sound placed outside, so the two match.
void AmbientScorePlayer::SetListener(u32 index, const SoundVec& position, const SoundVec& facing)
{
    if (index >= mListeners.size())
        mListeners.resize(size_t(index) + 1);
    Listener& l = mListeners[index];
    l.position = position;
    l.facing = facing;
    const s32 room = RoomAt(position);
    l.room = room >= 0 ? room : (gRoomManager ? 0 : -1);
}

// A slot counts as active by its emitter, even when no voice could be created for it.
u32 AmbientScorePlayer::CountActive() const
{
    u32 n = 0;
    for (const Instance& instance : mInstances)
        n += instance.emitter >= 0 ? 1 : 0;
    return n;
}

// The start hour is inside the window and the end hour is not. A window from 22 to 6 passes
// midnight: 23 and 5 are open, 6 and 12 are closed. Equal hours mean open all day.
bool AmbientScorePlayer::IsWindowOpen(u8 startHour, u8 endHour, f32 hours)
{
    const f32 s = f32(startHour), e = f32(endHour);
    if (startHour < endHour)
        return hours >= s && hours < e;
    if (startHour > endHour)
        return !(hours >= e && hours < s);
    return true;
}

// Decides only whether an emitter may be chosen; a running sound is not stopped by it. With no
// listeners, only the everywhere shapes are heard.
bool AmbientScorePlayer::Hears(const Emitter& e) const
{
    if (IsEverywhere(e.shape))
        return true;
    const f32 r = f32(e.radius);
    for (const Listener& l : mListeners) {
        const SoundVec& p = l.position;
        if (e.shape == kPoint) {
            if (Squared(p, e.a) < r * r)
                return true;
        } else if (IsBox(e.shape)) {
            const SoundVec lo = BoxMin(e), hi = BoxMax(e);
            // The box is grown by the radius on all sides: from 0 to 20 with radius 3, a listener
            // between -3 and 23 on each axis passes.
            const bool grown = p.x > lo.x - r && p.x < hi.x + r && p.y > lo.y - r && p.y < hi.y + r &&
                               p.z > lo.z - r && p.z < hi.z + r;
            if (!grown)
                continue;
            if (!(e.flags & kEdge))
                return true;
            // An edge emitter is heard only near a face. In the same box a listener at (2, 10, 10)
            // is within 3 of the low x face and hears it, while one at (10, 10, 10) does not.
            if (p.x < lo.x + r || p.x > hi.x - r || p.y < lo.y + r || p.y > hi.y - r || p.z < lo.z + r ||
                p.z > hi.z - r)
                return true;
        }
    }
    return false;
}

// Integer steps, each cut toward zero. Gain 1000 with emitter 50, score 80 and player volume 512
// goes 500, 400, 200; a player volume of 1024 changes nothing.
s32 AmbientScorePlayer::VoiceVolume(s32 gain, u8 emitterPercent) const
{
    return ((gain * s32(emitterPercent) / 100) * s32(mScorePercent) / 100) * mVolume / 1024;
}

// Returns -2 without a room manager or outside the map. The height is ignored, as the tile is
// taken on the ground level. The bounds are tested before the position is turned into a tile.
s32 AmbientScorePlayer::RoomAt(const SoundVec& position) const
{
    if (!gRoomManager)
        return -2;
    if (!(position.x >= 0.0f && position.y >= 0.0f && position.x < f32(gRoomManager->GetWidth()) &&
          position.y < f32(gRoomManager->GetHeight())))
        return -2;
    TileLocation tile;
    tile.SetFromFloats(TileLocation::kGroundLevel, position.x, position.y);
    return s32(gRoomManager->GetRoomId(tile));
}

bool AmbientScorePlayer::RoomHasListener(s32 room) const
{
    for (const Listener& l : mListeners)
        if (l.room == room)
            return true;
    return false;
}

void AmbientScorePlayer::FreeInstance(Instance& instance)
{
    if (instance.voice) {
        instance.voice->Stop();
        instance.voice->Release();
    }
    instance = Instance();
}

void AmbientScorePlayer::FreeAll()
{
    for (Instance& instance : mInstances)
        if (instance.emitter >= 0 || instance.voice)
            FreeInstance(instance);
}

// Running sounds are updated on every call in any state, while freeing and choosing wait for the
// interval. Only the playing state starts new sounds.
void AmbientScorePlayer::Update()
{
    if (!TakeScore() || mInstances.empty())
        return;
    for (Instance& instance : mInstances)
        if (instance.emitter >= 0)
            UpdateInstance(instance);
    const u32 now = Now();
    const bool firstNow = mFirstChoicePending && now == mLastChoice;
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x10 it is 32.
    if (now - mLastChoice < kChoiceIntervalMs && !firstNow)
        return;
    mLastChoice = now;
    mFirstChoicePending = false;
    // Goes before the choice so that a slot freed now can be filled in the same pass.
    FreeEnded();
    if (mState == kPlaying)
        Choose();
}

// Also clears slots that never got a voice. A closed hour window ends a sound early only if its
// emitter has some flag set; with no flags it plays to its end.
void AmbientScorePlayer::FreeEnded()
{
    for (Instance& instance : mInstances) {
        if (instance.emitter < 0)
            continue;
        if (size_t(instance.emitter) >= mEmitters.size() || !instance.voice || !instance.voice->IsPlaying()) {
            FreeInstance(instance);
            continue;
        }
        const Emitter& e = mEmitters[size_t(instance.emitter)];
        if (e.flags != 0 && !IsWindowOpen(e.startHour, e.endHour, mHours))
            FreeInstance(instance);
    }
}

void AmbientScorePlayer::Choose()
{
    if (!mScore)
        return;
    std::vector<s32> candidates;
    u32 weightSum = 0;
    for (size_t i = 0; i < mEmitters.size(); ++i) {
        const Emitter& e = mEmitters[i];
        // A candidate needs an open window, at least one sample, no instance already playing it
        // and a listener that hears it.
        if (!IsWindowOpen(e.startHour, e.endHour, mHours) || i >= mScore->layers.Count() ||
            mScore->layers[u32(i)].items.Count() == 0)
            continue;
        bool active = false;
        for (const Instance& instance : mInstances)
            active = active || instance.emitter == s32(i);
        if (active || !Hears(e))
            continue;
        candidates.push_back(s32(i));
        weightSum += e.weight;
    }
    const u32 activeCount = CountActive();
    if (candidates.empty() || weightSum == 0 || activeCount >= mInstances.size())
        return;
    // Below the guaranteed number of sounds, or with weights of 100 or more, the draw stays under
    // the sum and something is chosen. Otherwise it is out of 100 and may choose nothing: with
    // weights 30 and 20, a draw of 51 to 99 starts no sound.
    u32 r = (weightSum > 99 || activeCount < mGuaranteed) ? Draw() % weightSum : Draw() % 100u;
    if (r > weightSum)
        return;
    s32 chosen = -1;
    for (s32 candidate : candidates) {
        const u32 weight = mEmitters[size_t(candidate)].weight;
        // Each candidate passed takes its weight off the draw. With weights 30 and 20, 0 to 30
        // picks the first; 31 leaves 1, which picks the second.
        if (r <= weight) {
            chosen = candidate;
            break;
        }
        r -= weight;
    }
    if (chosen < 0)
        return;
    for (Instance& instance : mInstances) {
        if (instance.emitter < 0) {
            StartInstance(instance, chosen);
            return;
        }
    }
}

// Fills the slot in dependent steps: the position must be set before the room and the gain are
// worked out from it, and the gain goes to the voice before Play so that it does not start at a
// wrong volume.
void AmbientScorePlayer::StartInstance(Instance& instance, s32 emitter)
{
    if (emitter < 0 || size_t(emitter) >= mEmitters.size() || u32(emitter) >= mScore->layers.Count())
        return;
    const EVector<u32>& samples = mScore->layers[u32(emitter)].items;
    if (samples.Count() == 0)
        return;
    const Emitter& e = mEmitters[size_t(emitter)];
    instance = Instance();
    instance.emitter = emitter;
    const u32 pick = Draw() % samples.Count();
    instance.sampleId = samples[pick];
    // Without a sound player the slot is still taken, silently, until the next FreeEnded pass.
    instance.voice = gSoundPlayer ? gSoundPlayer->CreateSound(instance.sampleId, 0.0f) : nullptr;
    if (e.speed != 0) {
        // The direction byte spans a full circle: 64 gives 90 degrees. With a spread of 30 the
        // heading is drawn in tenths of a degree from 60 to 120. The speed byte is in tenths, so
        // 25 means 2.5.
        const f32 heading = f32(s32(e.direction) * 360 / 255) - f32(e.spread) +
                            f32(DrawBelow(s32(e.spread) * 20 + 1)) / 10.0f;
        const f32 radians = heading * 3.14159265f / 180.0f;
        const f32 speed = f32(e.speed) / 10.0f;
        instance.vx = std::cos(radians) * speed;
        instance.vy = std::sin(radians) * speed;
    }
    PlaceStart(instance, e);
    if ((e.flags & kRoomBound) && e.shape != kEverywhereToo && e.shape != kBoxToo) {
        const s32 room = RoomAt(instance.position);
        instance.room = room >= 0 ? room : 0;
    } else {
        // A room of -1 turns off the room test in ApplyGain. Bound sounds of the two shapes
        // excluded above are put in room 0 wherever they are.
        instance.room = (e.flags & kRoomBound) ? 0 : -1;
    }
    ApplyGain(instance, e);
    if (instance.voice) {
        if (mState == kPaused)
            instance.voice->Pause();
        instance.voice->Play();
    }
}

// Offsets are drawn in whole units. Where there are several listeners, each gets a trial position
// and the one closest to its own listener is kept.
void AmbientScorePlayer::PlaceStart(Instance& instance, const Emitter& e)
{
    const s32 r = s32(e.radius);
    if (e.shape == kPoint) {
        instance.position = e.a;
    } else if (IsEverywhere(e.shape)) {
        if (mListeners.empty()) {
            instance.position = {f32(DrawBelow(40)), f32(DrawBelow(40)), f32(DrawBelow(40))};
            return;
        }
        f32 best = 0.0f;
        for (size_t i = 0; i < mListeners.size(); ++i) {
            const SoundVec& l = mListeners[i].position;
            // With radius 5 the draw is 0 to 10, less 5, so each axis moves by -5 to 5.
            const SoundVec p{l.x + f32(DrawBelow(2 * r + 1) - r), l.y + f32(DrawBelow(2 * r + 1) - r),
                             l.z + f32(DrawBelow(2 * r + 1) - r)};
            const f32 d = Squared(p, l);
            if (i == 0 || d < best) {
                best = d;
                instance.position = p;
            }
        }
    } else if (IsBox(e.shape)) {
        const SoundVec lo = BoxMin(e), hi = BoxMax(e);
        if (mListeners.empty()) {
            instance.position = {lo.x + f32(DrawBelow(s32(hi.x - lo.x) + 1)),
                                 lo.y + f32(DrawBelow(s32(hi.y - lo.y) + 1)),
                                 lo.z + f32(DrawBelow(s32(hi.z - lo.z) + 1))};
            return;
        }
        if (e.flags & kFollow) {
            PlaceFollow(instance, e);
            return;
        }
        bool found = false;
        f32  best = 0.0f;
        for (const Listener& l : mListeners) {
            const SoundVec& p = l.position;
            // The part of the box within the radius of this listener. For a box from 0 to 10 on x,
            // a listener at 12 and radius 4 it is 8 to 10; if it is empty on one axis, the
            // listener is skipped.
            const SoundVec a{std::max(lo.x, p.x - f32(r)), std::max(lo.y, p.y - f32(r)), std::max(lo.z, p.z - f32(r))};
            const SoundVec b{std::min(hi.x, p.x + f32(r)), std::min(hi.y, p.y + f32(r)), std::min(hi.z, p.z + f32(r))};
            if (a.x > b.x || a.y > b.y || a.z > b.z)
                continue;
            const SoundVec q{a.x + f32(DrawBelow(s32(b.x - a.x) + 1)), a.y + f32(DrawBelow(s32(b.y - a.y) + 1)),
                             a.z + f32(DrawBelow(s32(b.z - a.z) + 1))};
            const f32 d = Squared(q, p);
            if (!found || d < best) {
                found = true;
                best = d;
                instance.position = q;
            }
        }
    }
}

// Used at the start and again on every update for emitters with the follow flag. Points keep their
// place, the everywhere shapes sit on the first listener, and a box sound goes where the smallest
// move from a listener puts it.
void AmbientScorePlayer::PlaceFollow(Instance& instance, const Emitter& e)
{
    if (mListeners.empty() || e.shape == kPoint)
        return;
    if (IsEverywhere(e.shape)) {
        instance.position = mListeners[0].position;
        return;
    }
    if (!IsBox(e.shape))
        return;
    const SoundVec lo = BoxMin(e), hi = BoxMax(e);
    bool found = false;
    f32  best = 0.0f;
    for (const Listener& l : mListeners) {
        const SoundVec& p = l.position;
        SoundVec q = p;
        f32      move = 0.0f;
        if (e.flags & kEdge) {
            if (Inside(p, lo, hi)) {
                // Onto the nearest face of one axis: the smallest move over the axes. The floor of a box on the
                // ground is never a face a sound is put on.
                const f32 fx = p.x >= (lo.x + hi.x) / 2.0f ? hi.x : lo.x;
                const f32 fy = p.y >= (lo.y + hi.y) / 2.0f ? hi.y : lo.y;
                const f32 fz = (p.z >= (lo.z + hi.z) / 2.0f || lo.z <= 0.0f) ? hi.z : lo.z;
                const f32 mx = std::fabs(fx - p.x), my = std::fabs(fy - p.y), mz = std::fabs(fz - p.z);
                // On a tie x goes before y and y before z. Moves of 3, 4 and 2 put the sound on
                // the z face, with x and y kept from the listener.
                if (mx <= my && mx <= mz) {
                    q.x = fx;
                    move = mx;
                } else if (my <= mz) {
                    q.y = fy;
                    move = my;
                } else {
                    q.z = fz;
                    move = mz;
                }
            }
        } else {
            // The nearest point of the box, which is the listener's own position when it is
            // inside. The inner max keeps the upper bound from falling below the lower one, for
            // which clamp is undefined.
            q = {std::clamp(p.x, lo.x, std::max(lo.x, hi.x)), std::clamp(p.y, lo.y, std::max(lo.y, hi.y)),
                 std::clamp(p.z, lo.z, std::max(lo.z, hi.z))};
            move = std::sqrt(Squared(p, q));
        }
        if (!found || move < best) {
            found = true;
            best = move;
            instance.position = q;
        }
    }
}

// The drift is horizontal only. For a following box or everywhere sound PlaceFollow then replaces
// the position, so the drift shows only on the others.
void AmbientScorePlayer::UpdateInstance(Instance& instance)
{
    if (instance.emitter < 0 || size_t(instance.emitter) >= mEmitters.size())
        return;
    const Emitter& e = mEmitters[size_t(instance.emitter)];
    const f32 seconds = EFrameClock::sFrameTime;
    instance.position.x += instance.vx * seconds;
    instance.position.y += instance.vy * seconds;
    if (e.flags & kFollow)
        PlaceFollow(instance, e);
    ApplyGain(instance, e);
}

// Starts from silence and a pan of 512, which stay if there is no registry or director or if the
// director gives no gains for the position. Fade, ducking and the room scale then apply in turn to
// that gain.
void AmbientScorePlayer::ApplyGain(Instance& instance, const Emitter& e)
{
    s32 gain = 0, pan = 512;
    MusicDirector* director = MusicDirector::GetCurrent();
    if (gGameRegistry && director) {
        SoundGains gains;
        if (director->GainsAtPosition(instance.position, 0.0f, f32(e.radius), &gains))
            SoundPositional::GainsToVolumePan(gains, &gain, &pan);
        if ((e.flags & kFollow) && !(e.flags & kNoFade) && e.startHour != e.endHour) {
            // Both times wrap at midnight: a start at 22 and an hour of 1 give -21, which becomes
            // 3. The fade covers the first and last quarter hour; at 0.125 hours after the start a
            // gain of 800 becomes 400.
            f32 sinceStart = mHours - f32(e.startHour);
            if (sinceStart < 0.0f)
                sinceStart += 24.0f;
            f32 untilEnd = f32(e.endHour) - mHours;
            if (untilEnd < 0.0f)
                untilEnd += 24.0f;
            if (sinceStart < 0.25f)
                gain = s32(f32(gain) * 4.0f * sinceStart);
            else if (untilEnd < 0.25f)
                gain = s32(f32(gain) * 4.0f * untilEnd);
        }
        if (director->GetEngine()) {
            // Ducking halves the gain, or silences the sound when the silence level is set as
            // well.
            const SoundDuckLevels& duck = director->GetEngine()->GetDuckLevels();
            if (duck.ambience)
                gain = duck.silence ? 0 : gain / 2;
        }
        if (instance.room >= 0 && !RoomHasListener(instance.room))
            gain = s32(f32(gain) * kOtherRoomScale);
    }
    // Pan and volume are sent to the voice only when they change, and the slot remembers the last
    // values.
    if (pan != instance.pan) {
        instance.pan = pan;
        if (instance.voice)
            instance.voice->SetPan(pan);
    }
    instance.gain = gain;
    const s32 volume = VoiceVolume(gain, e.volume);
    if (volume != instance.voiceVolume) {
        instance.voiceVolume = volume;
        if (instance.voice)
            instance.voice->SetVolume(volume);
    }
}
