/*
 * Runs one sound event's script as a register machine with one voice. Start prepares the
 * registers, patch and channel and leaves the thread paused; Resume puts it on the engine's run
 * list; Run then steps the ramp and executes instructions until the wake time lies ahead. Scripts
 * reach the voice through SetRegister, which passes volume, pan and patch on to the channel.
 * Failures and finished releases end in Reset, whose zero wake time stops Run's loop.
 */
#include "audio/soundscriptthread.h"

#include "audio/soundengine.h"
#include "audio/soundeventfields.h"
#include "audio/soundpatch.h"
#include "audio/soundscripthandles.h"
#include "foundation/random.h"
#include "registry/settingsblock.h"

namespace soundscriptthread_cpp {

namespace F = SoundEventFields;
namespace H = SoundScriptHandles;

// The handle of the event's first list and of that list's first entry; none when there is none.
u32 FirstList(const ERSoundEvent& event)
{
    return H::ForList(event, 0);
}

u32 FirstEntry(const ERSoundEvent& event)
{
    return H::ForEntry(event, 0, 0);
}

}   // namespace soundscriptthread_cpp

using namespace soundscriptthread_cpp;

SoundScriptThread::SoundScriptThread(SoundEngine* engine, ERSoundEvent* event) : mEngine(engine), mEvent(event)
{
    mLink.thread = this;
    if (mEvent)
        mEvent->AddRef();
    mRegisters[9] = 1024;
    mRegisters[10] = 512;
    if (mEvent) {
        mHitList = FirstList(*mEvent);
        // Written directly, so no patch is made yet; Start builds it from this handle.
        mRegisters[11] = s32(FirstEntry(*mEvent));
    }
}

SoundScriptThread::~SoundScriptThread()
{
    // Reset comes first, so that the channel, the patch and the run list are let go while the
    // event is still held.
    Reset();
    if (mEvent)
        mEvent->Release();
}

// Returns true also when nothing will play: the event refuses a restart, its category is silent,
// or the chance draw fails. A paused running thread is resumed unless the event refuses; an
// unpaused one is set up afresh.
bool SoundScriptThread::Start(s32 owner, s32 volume, s32 pan, f32 startTime)
{
    mStartTime = startTime;
    if (mRunning) {
        if (F::NoRestart(*mEvent) == 1)
            return true;
        if (mPaused) {
            Resume();
            return true;
        }
    }
    const u8 category = F::Category(*mEvent);
    if (category != 2 && mEngine->GetCategory(category)->GetVolume() == 0)
        return true;

    for (s32 r = 1; r <= 8; ++r)
        mRegisters[r] = 0;
    for (s32 r = 12; r <= 16; ++r)
        mRegisters[r] = 0;
    // Set before register 9 is written below, because that write sends both volume and pan to an
    // existing channel.
    mRegisters[10] = pan;
    SetRegister(1, owner);
    SetRegister(2, volume);
    SetRegister(3, pan);
    mPaused = false;
    SetRegister(9, volume);

    const u8 mode = F::PositionMode(*mEvent);
    if (mode == 1 || mode == 2)
        mOwner = owner;

    const u8 chance = F::Chance(*mEvent);
    // A chance of 30 plays when the draw mod 100 is 0..29; 0 never plays, and 100 or more plays
    // without a draw.
    const bool plays = chance >= 100 || (chance != 0 && Random::Next() % 100 < chance);
    if (!plays)
        return true;
    if ((F::DuckFlags(*mEvent) & 1) && F::Priority(*mEvent) >= 2)
        SetRegister(17, s32(F::Priority(*mEvent)) - 1);

    if (!SetPatch(H::EntryOf(*mEvent, u32(mRegisters[11])), mStartTime))
        return false;
    UpdateVoice();

    mPc = 0;
    mLoopMark = 0;
    mPrevPc = 0;
    // Must be set before Pause, which leaves the channel and the run list alone when the thread is
    // not running.
    mRunning = true;
    mWakeTime = mEngine->GetTime();
    Pause();
    return true;
}

bool SoundScriptThread::Pause()
{
    mPaused = true;
    if (mRunning) {
        if (mChannel)
            mChannel->Pause();
        mEngine->RemoveFromRunList(this);
    }
    return true;
}

bool SoundScriptThread::Resume()
{
    mPaused = false;
    if (mRunning) {
        if (mChannel)
            mChannel->Resume();
        // Makes the thread due at once, so whatever was left of a wait before the pause is
        // dropped.
        mWakeTime = mEngine->GetTime();
        mEngine->AddToRunList(this);
    }
    return true;
}

bool SoundScriptThread::Release()
{
    if (!mRunning)
        return true;
    if (mChannel && mChannel->IsPlaying()) {
        // Sets up a ramp of register 9 to 0 by 100. Register 13 makes Run reset the thread after
        // one ramp step, for example from 1024 to 924. Register 12 takes the 1 because the thread
        // is still running.
        mRegisters[15] = 0;
        mRegisters[14] = 9;
        mRegisters[16] = 100;
        mRegisters[13] = 1;
        SetRegister(12, 1);
        return true;
    }
    return Reset();
}

// Keeps registers 9, 10 and 11, the hit list and the last pick, so a later Start still finds its
// patch handle. ReleaseVoice must precede SetPatch, which deletes the channel.
bool SoundScriptThread::Reset()
{
    mRunning = false;
    if (mChannel)
        mChannel->ReleaseVoice();
    SetPatch(nullptr, mStartTime);
    mPc = 0;
    mLoopMark = 0;
    mPrevPc = 0;
    mWakeTime = 0;
    if (mEngine) {
        mEngine->RemoveFromRunList(this);
        mEngine->SetDuckValue(this, 0);
    }
    for (s32 r = 1; r <= 8; ++r)
        mRegisters[r] = 0;
    for (s32 r = 12; r <= 16; ++r)
        mRegisters[r] = 0;
    return true;
}

bool SoundScriptThread::Fail(const char* message)
{
    mEngine->ReportError(this, message);
    Reset();
    return false;
}

bool SoundScriptThread::Run()
{
    if (!mRunning || mPaused)
        return true;

    // One step of the ramp that moves register 14's register towards register 15 by register 16.
    const bool ramping = mRegisters[12] != 0;
    if (ramping) {
        // 64 bits wide, so that adding the step cannot overflow before the clamp.
        s64 v = GetRegister(mRegisters[14]);
        const s32 target = mRegisters[15];
        s32 step = mRegisters[16];
        bool ends = step == 0;
        // Turns the step towards the target, whatever its sign. From 1024 to 0 by 200 the step
        // becomes -200: 824, 624, 424, 224, 24, then -176 is clamped to 0 and the ramp ends. A
        // value already on the target overshoots, is clamped back and ends too.
        if ((v < target && step <= 0) || (v >= target && step > 0)) {
            step = s32(0u - u32(step));
            mRegisters[16] = step;
        }
        v += step;
        if ((step > 0 && v > target) || (step < 0 && v < target)) {
            v = target;
            ends = true;
        }
        if (ends)
            mRegisters[12] = 0;
        if (!SetRegister(mRegisters[14], s32(v)))
            return true;
    }
    // A fade that stops the thread (a release) resets it once it has stepped, also when that step reached
    // the target: a fade that ends at once must still stop the thread.
    if (mRegisters[13] != 0 && ramping) {
        Reset();
        mRegisters[13] = 0;
        return true;
    }

    const u32 now = mEngine->GetTime();
    if (s32(now) < 0)
        return Fail("Timer wrapped around while at breakpoint");
    mInstructionsThisTick = 0;
    // A wake time of 0 means not scheduled, which is how a Reset inside Step ends the loop.
    while (mWakeTime != 0 && mWakeTime <= now) {
        if (s32(mWakeTime) < 0)
            return Fail("Instruction time wrapped around while at breakpoint");
        if (mInstructionsThisTick >= kInstructionsPerTick)
            return Fail("Too many instructions executed without wait (infinite loop?)");
        ++mInstructionsThisTick;
        Step();
    }
    return true;
}

s32 SoundScriptThread::GetRegister(s32 id) const
{
    if (id == 17)
        return mEngine->GetDuckValue();
    if (id < 1 || id > kRegisterCount)
        return 1;
    return mRegisters[id];
}

bool SoundScriptThread::SetRegister(s32 id, s32 value)
{
    // Done for ignored ids as well, so a script can jump on the value it has just written.
    Compare(value, 0);
    switch (id) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 13: case 14: case 15: case 16:
        mRegisters[id] = value;
        return true;
    case 9:
    case 10:
        mRegisters[id] = value;
        if (!UpdateVoice())
            return Fail("Could not set register");
        return true;
    case 11: {
        // Checked before the register changes, so a bad handle leaves the old one in place, even
        // through the reset. 0 is allowed and leaves the thread without a patch.
        const ERSoundEvent::Entry* entry = H::EntryOf(*mEvent, u32(value));
        if (value != 0 && !entry)
            return Fail("Could not set register");   // a value that names no entry of this event
        mRegisters[11] = value;
        if (!SetPatch(entry, mStartTime) || !UpdateVoice())
            return Fail("Could not set register");
        return true;
    }
    case 12:
        mRegisters[12] = (mRunning && value != 0) ? 1 : 0;
        return true;
    case 17:
        mEngine->SetDuckValue(this, value);
        return true;
    default:
        return true;
    }
}

void SoundScriptThread::Compare(s32 a, s32 b)
{
    mEqual = a == b;
    mGreater = a > b;
    mLess = a < b;
}

bool SoundScriptThread::PlayNote()
{
    if (!mChannel)
        return Fail("Attempt to play note with no channel");
    if (!mPatch)
        return Fail("Attempt to play note with no patch");
    // A voice that does not start is no failure of the thread: Step ignores this result.
    const bool played = mChannel->Play();
    UpdateVoice();
    return played;
}

bool SoundScriptThread::SetPatch(const ERSoundEvent::Entry* entry, f32 startTime)
{
    // The channel was built on the patch, so it goes first.
    delete mChannel;
    mChannel = nullptr;
    delete mPatch;
    mPatch = nullptr;
    if (!entry)
        return true;
    mPatch = new SoundPatch(mEngine ? mEngine->GetPlayer() : nullptr, *entry, F::LoopMode(*mEvent), startTime);
    mChannel = new SoundChannel(mPatch);
    return UpdateVoice();
}

bool SoundScriptThread::UpdateVoice()
{
    if (mChannel) {
        mChannel->SetVolume(ComputeVolume());
        mChannel->SetPan(mRegisters[10]);
    }
    return true;
}

s32 SoundScriptThread::ComputeVolume() const
{
    SoundVolumeInputs in;
    in.eventVolume = F::Volume(*mEvent);
    in.volumeRegister = mRegisters[9];
    in.category = F::Category(*mEvent);
    // Category 0 counts as full volume without asking the engine.
    in.categoryVolume = in.category != 0 ? mEngine->GetCategoryVolume(in.category) : 1024;
    in.priority = F::Priority(*mEvent);
    in.musicOption = SettingsBlock::CurrentMusicVolume();
    return SoundMix::ComputeVolume(in, mEngine->GetDuckLevels());
}
