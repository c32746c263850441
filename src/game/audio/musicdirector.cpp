/*
 * Turns numbered events into running sound-script threads, ambience and stream control. An event
 * posted to the director is first gated, then handled by number under a recursive mutex; most
 * events end by refreshing positional volumes and enforcing the thread limit. Owner records, a
 * multimap from sound event to object id, link playing positional sounds to their sources: playing
 * adds them, stopping removes them, and volume and pan are mixed from them. Effects, music and
 * ambience each have a nesting pause count. Init must run before events or updates have an effect,
 * and the per-frame update runs the engine first, then the ambience, then the positional mix.
 */
#include "audio/musicdirector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/ambientscoreplayer.h"

#include "audio/e_audiodevice.h"
#include "audio/soundeventfields.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/soundplayer.h"

namespace musicdirector_cpp {

namespace F = SoundEventFields;
namespace P = SoundPositional;

// Stands in whenever no world is installed, so mWorld is never null and is called without a check.
MusicDirectorWorld gNoWorld;
MusicDirector*     gCurrentDirector = nullptr;
bool               gDirectorInitialised = false;

// Sizes the listener arrays below, so the camera count is cut to it before they are filled.
constexpr u32 kMaxListeners = 2;
constexpr u32 kVoiceLimit = 23;     // more threads on the run list than this: the quietest effect goes
constexpr f32 kOtherPlayerScale = 0.45f;

}   // namespace musicdirector_cpp

using namespace musicdirector_cpp;

// The director constructed last becomes the current one, which the static callbacks work through.
MusicDirector::MusicDirector() : mWorld(&gNoWorld), mQueue(this)
{
    gCurrentDirector = this;
}

MusicDirector::~MusicDirector()
{
    if (mEngine)
        Shutdown();
    mOwners.clear();
    // Another director may have become current since; its globals must then be left alone.
    if (gCurrentDirector == this) {
        gCurrentDirector = nullptr;
        gDirectorInitialised = false;
    }
}

MusicDirector* MusicDirector::GetCurrent() { return gCurrentDirector; }

bool MusicDirector::IsInitialised() { return gDirectorInitialised; }

void MusicDirector::PushPause()
{
    // The count rises even when there is no sound controller, so pushes and pops stay matched. Two
    // pushes and two pops give one PauseGame and one ResumeGame.
    if (mPauseCount++ == 0 && gSoundController)
        gSoundController->PauseGame();
}

void MusicDirector::PopPause()
{
    if (mPauseCount == 0)
        return;
    if (--mPauseCount == 0 && gSoundController)
        gSoundController->ResumeGame();
}

void MusicDirector::SetWorld(MusicDirectorWorld* world) { mWorld = world ? world : &gNoWorld; }

// A second call while the engine exists changes nothing and still returns true.
bool MusicDirector::Init()
{
    if (mEngine)
        return true;
    mEngine = new SoundEngine;
    mEngine->Init(gSoundPlayer);
    mEngine->SetSourceParameterCallback(&MusicDirector::SourceParameter);
    mAmbient = new AmbientScorePlayer(0);
    // An ambient volume set before Init was only stored, so it is handed to the new player here.
    mAmbient->SetVolume(mAmbientVolume);
    mTicksEnabled = true;
    ++mTicks;
    gDirectorInitialised = true;
    return true;
}

// Can be called again: both pointers are nulled after deletion, and each is tested first.
bool MusicDirector::Shutdown()
{
    if (mAmbient) {
        mAmbient->Stop();
        delete mAmbient;
        mAmbient = nullptr;
    }
    if (mEngine) {
        mEngine->Shutdown();
        delete mEngine;
        mEngine = nullptr;
    }
    mTicksEnabled = false;
    gDirectorInitialised = false;
    return true;
}

// The engine's callback for reading an object's parameter. The world's own result is ignored, so
// an object it does not know reads as 0 and still counts as answered.
bool MusicDirector::SourceParameter(s32 object, s32 index, s32* value)
{
    if (index > 20 || !gCurrentDirector)
        return false;
    s32 answer = 0;
    gCurrentDirector->mWorld->ObjectParameter(object, index, &answer);
    *value = answer;
    return true;
}

// Plain function form of EraseRecordsOf for the thread table's Purge, which is given the director
// as its context pointer.
void MusicDirector::ForgetEvent(void* director, const ERSoundEvent* event)
{
    static_cast<MusicDirector*>(director)->EraseRecordsOf(event);
}

void MusicDirector::EraseRecordsOf(const ERSoundEvent* event)
{
    // Erasing by key removes the records of every owner of the event at once.
    mOwners.erase(event);
}

s32 MusicDirector::PlayEventResource(ERSoundEvent* resource, s32 owner, f32 startTime)
{
    if (!resource)
        return 0;
    // The resource's own event number picks the case in PostEvent, so only resources numbered 1 or
    // 30 reach Play.
    return PostEvent(resource->eventNumber, 0, owner, resource, startTime);
}

// Returns 0 when the director is not initialised or event 23 lacks a valid owner. A 1 does not
// mean something played: dropped events return it too.
s32 MusicDirector::PostEvent(u32 event, s32 value, s32 owner, ERSoundEvent* resource, f32 startTime, s32* out)
{
    mMutex.Lock();
    // Releases the mutex on each of the early returns below.
    struct Unlock {
        ERecursiveMutex& mutex;
        ~Unlock() { mutex.Unlock(); }
    } unlock{mMutex};

    // Event 34 must pass while sound is disabled, or nothing could enable it again.
    if (event == 0 || (!mEnabled && event != 34) || mWorld->MoviePlayedLastFrame())
        return 1;
    if (!gDirectorInitialised || !mEngine)
        return 0;
    SoundThreadTable& threads = mEngine->GetThreads();
    // Purging comes before the dispatch, so owner records of events the table reports as gone are
    // dropped before anything looks them up.
    threads.Purge(&MusicDirector::ForgetEvent, this);
    mEngine->ComputeDuckLevels();

    switch (event) {
    case 1:
        if (!Play(resource, owner, startTime))
            return 1;
        break;
    case 19:
        if (gAudioDevice)
            gAudioDevice->StopStream();
        break;
    case 20:
        threads.ResetAll();
        mWorld->CancelQueuedSounds();
        // Every thread was just reset, so no record may keep an owner tied to a sound.
        mOwners.clear();
        if (mAmbient)
            mAmbient->Stop();
        break;
    case 21:
        PauseAmbience();
        PauseEffects();
        PauseMusic();
        break;
    case 22:
        ResumeAmbience();
        ResumeEffects();
        ResumeMusic();
        break;
    case 23:
        if (owner <= 0)
            return 0;
        StopOwner(owner);
        // No positional update is needed: StopOwner has already remixed the sounds that other
        // owners keep alive.
        return 1;
    case 30:
        if (!resource)
            return 1;
        StopOwner(owner);
        if (!Play(resource, owner, startTime))
            return 1;
        break;
    case 34:
        mEnabled = value != 0;
        if (!mEnabled)
            threads.ResetAll();
        break;
    case 36: {
        // Must be read before the queue takes the new mode, since SetMode below acts on the
        // transition and not on the new mode alone.
        const s32 previous = mQueue.GetMode();
        mQueue.SetMode(value);
        SetMode(previous, value);
        break;
    }
    case 37:
        // The effects option drives both category 1 and the ambience; events 43 and 44 set them
        // separately. Option 5 becomes 512 of 1024.
        mEngine->GetCategory(1)->SetVolume(OptionVolume(value));
        SetAmbientVolume(OptionVolume(value));
        break;
    case 38:
        mEngine->GetCategory(2)->SetVolume(OptionVolume(value));
        // The stream takes a fraction instead of the 0 to 1024 scale: option 7 gives 0.7.
        if (gAudioDevice)
            gAudioDevice->SetStreamVolume(f32(value) / 10.0f);
        break;
    case 39:
        mEngine->GetCategory(3)->SetVolume(OptionVolume(value));
        break;
    case 40:
    case 41:
    case 42:
        // Events 40, 41 and 42 map to categories 1, 2 and 3. Option 7 is stored as 716 and reads
        // back as (7160 + 512) / 1024 = 7; without the rounding it would read 6.
        if (out)
            *out = VolumeOption(mEngine->GetCategory(s32(event) - 39)->GetVolume());
        break;
    case 43:
        mEngine->GetCategory(1)->SetVolume(OptionVolume(value));
        break;
    case 44:
        SetAmbientVolume(OptionVolume(value));
        break;
    case 45:
        if (out)
            *out = VolumeOption(mAmbientVolume);
        break;
    case 47: PauseAmbience(); break;
    case 48: ResumeAmbience(); break;
    case 49: PauseEffects(); break;
    case 50: ResumeEffects(); break;
    case 51: PauseMusic(); break;
    case 52: ResumeMusic(); break;
    default:
        break;
    }
    UpdatePositional();
    return 1;
}

bool MusicDirector::Play(ERSoundEvent* resource, s32 owner, f32 startTime)
{
    if (!resource)
        return true;
    SoundScriptThread* thread = mEngine->GetThreads().FindThread(resource, true);
    if (!thread)
        return true;
    u32 gate = 0;
    if (F::Category(*resource) == 2) {
        gate = mMusicPauses;
    } else {
        // Outside simulation state 0, effects are dropped as soon as either player's control
        // object answers query 40 with an object.
        if (mWorld->SimulationState() != 0 && (mWorld->ControlQuery40(0) != 0 || mWorld->ControlQuery40(1) != 0))
            return false;
        gate = mEffectsPauses;
    }
    // A sound requested during a pause is not started and not remembered, so the later resume does
    // not bring it back.
    if (gate != 0)
        return true;
    // Records left from an earlier run would mix old owners into this new start.
    if (!thread->IsRunning())
        EraseRecordsOf(resource);
    // Sounds without a position or a valid owner start at full volume and get no owner record, so
    // StopOwner cannot reach them.
    if (F::PositionMode(*resource) == 0 || owner <= 0) {
        thread->Start(owner, 1024, 512, startTime);
    } else {
        s32 volume = 0, pan = 512;
        OwnersVolumePan(*resource, &volume, &pan);
        // The multimap accepts equal pairs, and a second record of the same owner would add its
        // gains twice.
        bool recorded = false;
        auto range = mOwners.equal_range(resource);
        for (auto it = range.first; it != range.second; ++it)
            recorded = recorded || it->second == owner;
        if (!recorded)
            mOwners.emplace(resource, owner);
        thread->Start(owner, volume, pan, startTime);
        thread->SetVolume(volume);
        thread->SetPan(pan);
    }
    thread->Resume();
    return true;
}

// Works in two passes: erase the owner's records while noting each event once, then settle each
// noted event's thread. Requests still queued for the owner are removed as well, so they cannot
// start later.
void MusicDirector::StopOwner(s32 owner)
{
    std::vector<const ERSoundEvent*> touched;
    for (auto it = mOwners.begin(); it != mOwners.end();) {
        if (it->second == owner) {
            if (std::find(touched.begin(), touched.end(), it->first) == touched.end())
                touched.push_back(it->first);
            it = mOwners.erase(it);
        } else {
            ++it;
        }
    }
    for (const ERSoundEvent* event : touched) {
        SoundScriptThread* thread = mEngine->GetThreads().FindThread(const_cast<ERSoundEvent*>(event), false);
        if (!thread)
            continue;
        // One thread serves all owners of an event. With owners 5 and 9, stopping 5 only remixes
        // the sound for 9; stopping 9 as well releases the thread.
        if (mOwners.count(event) == 0) {
            thread->Release();
        } else {
            s32 volume = 0, pan = 512;
            OwnersVolumePan(*event, &volume, &pan);
            thread->SetVolume(volume);
            thread->SetPan(pan);
        }
    }
    mWorld->RemoveQueuedOf(owner);
}

// Fills the slots by player index, because callers pass the same index to ControlQuery40. The
// result is one past the last camera that answered, and 0 in the alternative view.
u32 MusicDirector::ListenerCount(SoundVec* positions, SoundVec* facings)
{
    if (mWorld->AlternativeView())
        return 0;
    const u32 cameras = std::min(mWorld->CameraCount(), kMaxListeners);
    u32 n = 0;
    for (u32 i = 0; i < cameras; ++i) {
        SoundVec eye, direction;
        if (!mWorld->Camera(i, &eye, &direction))
            continue;
        P::ListenerOfCamera(eye, direction, &positions[i], &facings[i]);
        n = i + 1;
    }
    return n;
}

bool MusicDirector::GainsAtPosition(const SoundVec& position, f32 min, f32 max, SoundGains* gains)
{
    *gains = SoundGains();
    // Keeps the range at least 1.0 wide: min 0 and max 0 become 1 and 2.
    min = std::max(min, 1.0f);
    max = std::max(max, min + 1.0f);
    SoundVec positions[kMaxListeners], facings[kMaxListeners];
    const u32 listeners = ListenerCount(positions, facings);
    bool heard = false;
    for (u32 i = 0; i < listeners; ++i) {
        SoundGains one;
        if (!P::AddListenerGains(positions[i], facings[i], position, min, max, &one))
            continue;
        heard = true;
        // A listener whose control object answers an object id counts for less: a gain of 1000
        // adds 450.
        const f32 scale = mWorld->ControlQuery40(i) == 0 ? 1.0f : kOtherPlayerScale;
        gains->a += s32(f32(one.a) * scale);
        gains->b += s32(f32(one.b) * scale);
        gains->c += s32(f32(one.c) * scale);
        gains->d += s32(f32(one.d) * scale);
    }
    gains->a = std::min(gains->a, 1024);
    gains->b = std::min(gains->b, 1024);
    return heard;
}

// Gains of one owner's sound summed over the listeners. Without a valid owner the gains are full
// and position plays no part; an owner the world cannot place adds nothing.
SoundGains MusicDirector::EventGains(const ERSoundEvent& event, s32 owner)
{
    SoundGains sum;
    if (owner < 1) {
        sum.a = sum.b = sum.c = 1024;
        return sum;
    }
    SoundVec source;
    if (!mWorld->ObjectPosition(owner, &source))
        return sum;
    SoundVec positions[kMaxListeners], facings[kMaxListeners];
    const u32 listeners = ListenerCount(positions, facings);
    // Distances are stored in quarter units, so 40 means 10.0.
    f32 min = f32(F::DistanceA(event)) / 4.0f;
    f32 max = f32(F::DistanceB(event)) / 4.0f;
    // Music fades with distance but is not panned: a and b get the same gain. With min 2 and max
    // 10, a listener at distance 6 gets 1 - 4/8 = 0.5, adding 512.
    if (F::Category(event) == 2) {
        if (max <= min)
            max = min + 1.0f;
        // Widening follows the order fix, so the divisor below is at least 2: min 1 and max 1 end
        // as 2 and 4.
        min = std::max(min, 2.0f);
        max = std::max(max, min + 2.0f);
        f32 g = 0.0f;
        for (u32 i = 0; i < listeners; ++i) {
            const SoundVec v{source.x - positions[i].x, source.y - positions[i].y, source.z - positions[i].z};
            const f32 d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (d >= 2.0f * max)
                continue;
            f32 a = d <= min ? 1.0f : std::min(1.0f - (d - min) / (max - min), 1.0f);
            // The scale is applied twice here, giving about 0.2 instead of the 0.45 used for
            // effects.
            if (mWorld->ControlQuery40(i) != 0)
                a *= kOtherPlayerScale * kOtherPlayerScale;
            if (a >= 0.001f)
                g += 1024.0f * a;
        }
        // The floor of 1 keeps music from reaching zero gain, even with no listener in range.
        const s32 gain = std::clamp(s32(g), 1, 1024);
        sum.a += gain;
        sum.b += gain;
        sum.c = 1024;
        sum.d = 0;
        return sum;
    }
    if (max <= min)
        max = min + 2.0f;
    for (u32 i = 0; i < listeners; ++i) {
        SoundGains one;
        if (!P::AddListenerGains(positions[i], facings[i], source, min, max, &one))
            continue;
        const s32 control = mWorld->ControlQuery40(i);
        // Full gain when the listener's control object is 0, is the owner itself, or is the object
        // the owner is part of; otherwise each gain is scaled by 0.45.
        if (control == 0 || control == owner || (control == mWorld->ContainerOf(owner) && control != 0)) {
            sum.a += one.a;
            sum.b += one.b;
            sum.c += one.c;
            sum.d += one.d;
        } else {
            sum.a += s32(f32(one.a) * kOtherPlayerScale);
            sum.b += s32(f32(one.b) * kOtherPlayerScale);
            sum.c += s32(f32(one.c) * kOtherPlayerScale);
            sum.d += s32(f32(one.d) * kOtherPlayerScale);
        }
    }
    sum.a = std::min(sum.a, 1024);
    sum.b = std::min(sum.b, 1024);
    return sum;
}

// Adds up the gains of every recorded owner, so several objects making the same sound share one
// volume and pan.
void MusicDirector::OwnersVolumePan(const ERSoundEvent& event, s32* volume, s32* pan)
{
    SoundGains sum;
    auto range = mOwners.equal_range(&event);
    for (auto it = range.first; it != range.second; ++it) {
        const SoundGains g = EventGains(event, it->second);
        sum.a += g.a;
        sum.b += g.b;
        sum.c += g.c;
        sum.d += g.d;
    }
    // Ensures GainsToVolumePan is never handed four zeros, as happens with no owners or none
    // within hearing.
    if (sum.a == 0 && sum.b == 0 && sum.c == 0 && sum.d == 0)
        sum.a = sum.b = sum.c = 1;
    P::GainsToVolumePan(sum, volume, pan);
}

void MusicDirector::UpdatePositional()
{
    if (!mEngine)
        return;
    // Volumes follow the owners only in music mode 1; the voice limit applies in every mode.
    if (mQueue.GetMode() == 1) {
        const ERSoundEvent* last = nullptr;
        for (const auto& [event, owner] : mOwners) {
            // Equal keys are adjacent in a multimap, so comparing with the previous key handles
            // each event once however many owners it has.
            if (event == last)
                continue;
            last = event;
            SoundScriptThread* thread = mEngine->GetThreads().FindThread(const_cast<ERSoundEvent*>(event), false);
            if (!thread)
                continue;
            // Music that is already running or paused keeps its present volume and pan.
            if (F::Category(*event) == 2 && (thread->IsRunning() || thread->IsPaused()))
                continue;
            s32 volume = 0, pan = 512;
            OwnersVolumePan(*event, &volume, &pan);
            thread->SetVolume(volume);
            thread->SetPan(pan);
        }
    }
    ApplyVoiceLimit();
}

// Releases at most one thread a call: 23 are allowed, and with 26 on the run list it takes three
// calls to get back to the limit.
void MusicDirector::ApplyVoiceLimit()
{
    if (mEngine->CountRunList() <= kVoiceLimit)
        return;
    SoundScriptThread* quietest = nullptr;
    s32 lowest = 0;
    for (SoundScriptThread* t = mEngine->FirstRunning(); t; t = mEngine->NextRunning(t)) {
        // Music never gives way, and threads the table does not hold are passed over.
        if (F::Category(*t->GetEvent()) == 2 || !mEngine->GetThreads().Holds(t))
            continue;
        const s32 volume = t->ComputeVolume();
        if (!quietest || volume < lowest) {
            quietest = t;
            lowest = volume;
        }
    }
    // When every candidate is at 1024 or above none is released, so the count can stay over the
    // limit.
    if (quietest && lowest < 1024)
        quietest->Release();
}

void MusicDirector::Update()
{
    if (!gDirectorInitialised || !mEngine)
        return;
    if (mTicksEnabled)
        ++mTicks;
    mEngine->Update();
    UpdateAmbience();
    UpdatePositional();
}

void MusicDirector::UpdateAmbience()
{
    const s32 mode = mQueue.GetMode();
    // Only modes 1 and 4 drive the ambience, and the alternative view has no listeners to give it.
    if ((mode != 1 && mode != 4) || !mAmbient || mWorld->AlternativeView())
        return;
    SoundVec positions[kMaxListeners], facings[kMaxListeners];
    const u32 listeners = ListenerCount(positions, facings);
    mAmbient->SetListenerCount(listeners);
    for (u32 i = 0; i < listeners; ++i)
        mAmbient->SetListener(i, positions[i], facings[i]);
    mAmbient->SetTimeOfDay(mWorld->TimeOfDay());
    mAmbient->Update();
}

void MusicDirector::SetAmbientVolume(s32 volume)
{
    mAmbientVolume = volume;
    if (mAmbient)
        mAmbient->SetVolume(volume);
}

// Separate from Update so the music queue can advance while the game is paused and Update is not
// called.
void MusicDirector::UpdateMusic()
{
    if (gDirectorInitialised && mEngine)
        mQueue.Update();
}

void MusicDirector::SetMode(s32 previous, s32 mode)
{
    // Setting the same mode again must not reload and restart the score.
    if (previous == mode)
        return;
    switch (mode) {
    case 1: {
        // Leaving mode 5 only lifts the pause; the score is neither loaded nor started again.
        if (previous == 5) {
            ResumeAmbience();
            break;
        }
        const s32 score = mWorld->LotScoreNumber();
        // A negative number means no current lot, and whatever the player holds is left as it is.
        if (score < 0 || !mAmbient)
            break;
        char name[32];
        std::snprintf(name, sizeof name, "score%d", score);
        mAmbient->LoadScore(EResourceNameToId(name));
        mAmbient->Start();
        // Pauses may already be outstanding, so the newly started score takes over the present
        // pause state.
        mAmbient->SetPaused(mAmbiencePauses != 0);
        break;
    }
    case 4:
        if (previous == 5)
            ResumeAmbience();
        break;
    case 5:
        if (previous == 1 || previous == 4)
            PauseAmbience();
        break;
    default:
        if (mAmbient)
            mAmbient->Stop();
        break;
    }
}

void MusicDirector::PauseEffects()
{
    // Besides nesting, a nonzero count makes Play drop new effects.
    ++mEffectsPauses;
    // Category 2 is left out because music has its own pause count.
    for (s32 category : {0, 1, 3})
        mEngine->GetThreads().PauseAll(category);
    mEngine->ClearDuckValues();
}

void MusicDirector::ResumeEffects()
{
    const u32 was = mEffectsPauses;
    if (mEffectsPauses)
        --mEffectsPauses;
    // Threads resume when the last pause is lifted: after two pauses the first call goes from 2 to
    // 1 and resumes nothing. A call with no pause outstanding also resumes, and the count stays at
    // 0.
    if (was <= 1)
        for (s32 category : {0, 1, 3})
            mEngine->GetThreads().ResumeAll(category);
}

void MusicDirector::PauseMusic()
{
    ++mMusicPauses;
    mEngine->GetThreads().PauseAll(2);
    // In loading mode the streams keep running while the music threads pause.
    if (mQueue.GetMode() != MusicQueue::kLoadingMode && gAudioDevice)
        gAudioDevice->PauseStreams();
}

void MusicDirector::ResumeMusic()
{
    const u32 was = mMusicPauses;
    if (mMusicPauses)
        --mMusicPauses;
    // Same counting as ResumeEffects, but the streams are resumed whatever the mode.
    if (was <= 1) {
        mEngine->GetThreads().ResumeAll(2);
        if (gAudioDevice)
            gAudioDevice->ResumeStreams();
    }
}

void MusicDirector::PauseAmbience()
{
    ++mAmbiencePauses;
    mAmbiencePaused = true;
    if (mAmbient)
        mAmbient->SetPaused(true);
}

// Nested pauses, such as mode 5 plus event 47, must all be lifted before the ambience is heard
// again.
void MusicDirector::ResumeAmbience()
{
    const u32 was = mAmbiencePauses;
    if (mAmbiencePauses)
        --mAmbiencePauses;
    if (was <= 1) {
        mAmbiencePaused = false;
        if (mAmbient)
            mAmbient->SetPaused(false);
    }
}
