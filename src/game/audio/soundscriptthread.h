// One playing sound event: a small register machine that runs the event's sound script, one instruction
// word at a time, choosing patches, playing notes, waiting, looping, claiming groups and fading.
//
// Registers 1..17 are 32-bit: 1..8 general; 9 volume (1024 full); 10 pan (0..1024, 512 the centre); 11 the
// patch entry (a handle, see soundscripthandles.h); 12 ramp on; 13 stop when the ramp has stepped; 14 the
// register the ramp moves; 15 its target; 16 its step; 17 the duck value (reads give the engine's global
// one). Any other id reads 1 and ignores writes.
//
// A thread made by the thread table is idle. `Start` makes it running and paused; `Resume` puts it on the
// engine's run list, where `Run` executes its instructions once a tick until it waits; a reset (the end of
// a script that does not loop, a failure, a release's fade, the table's reset) makes it idle again. A
// failure never stops the game: the thread is reset and the message goes to the engine's error hook.
#pragma once

#include "audio/e_rsoundevent.h"

class SoundChannel;
class SoundEngine;
class SoundPatch;
class SoundScriptThread;

// A node of the engine's run list (a circular list whose head the engine holds).
struct SoundRunLink {
    SoundRunLink*      prev = nullptr;   // null while not on the list
    SoundRunLink*      next = nullptr;
    SoundScriptThread* thread = nullptr;
};

class SoundScriptThread {
public:
    static constexpr s32 kRegisterCount = 17;
    static constexpr u32 kInstructionsPerTick = 101;   // the 102nd instruction of a tick fails the thread

    // Holds one reference to the event for its whole life.
    SoundScriptThread(SoundEngine* engine, ERSoundEvent* event);
    virtual ~SoundScriptThread();   // resets, leaves the run list and gives the event back

    SoundScriptThread(const SoundScriptThread&) = delete;
    SoundScriptThread& operator=(const SoundScriptThread&) = delete;

    bool Start(s32 owner, s32 volume, s32 pan, f32 startTime);
    bool Pause();
    bool Resume();
    bool Release();   // a running thread whose voice sounds fades out and then resets; otherwise resets
    bool Reset();
    bool Run();       // one engine tick
    bool Step();      // one instruction
    bool Fail(const char* message);   // always false

    s32  GetRegister(s32 id) const;
    bool SetRegister(s32 id, s32 value);
    void Compare(s32 a, s32 b);
    bool PlayNote();
    bool SetPatch(const ERSoundEvent::Entry* entry, f32 startTime);
    bool UpdateVoice();
    s32  ComputeVolume() const;
    bool SetVolume(s32 volume) { return SetRegister(9, volume); }
    bool SetPan(s32 pan) { return SetRegister(10, pan); }

    ERSoundEvent*  GetEvent() const { return mEvent; }
    s32            GetOwner() const { return mOwner; }
    SoundPatch*    GetPatch() const { return mPatch; }
    SoundChannel*  GetChannel() const { return mChannel; }
    bool           IsRunning() const { return mRunning; }
    bool           IsPaused() const { return mPaused; }
    u32            GetWakeTime() const { return mWakeTime; }
    u32            GetProgramCounter() const { return mPc; }
    u32            GetLoopMark() const { return mLoopMark; }
    u32            GetHitList() const { return mHitList; }
    s32            GetLastPick() const { return mLastPick; }
    f32            GetStartTime() const { return mStartTime; }
    bool           IsEqual() const { return mEqual; }
    bool           IsGreater() const { return mGreater; }
    bool           IsLess() const { return mLess; }
    u32            GetInstructionsThisTick() const { return mInstructionsThisTick; }

private:
    friend class SoundEngine;

    u32  FetchWord();
    void Repeat() { mPc = mPrevPc; }
    void WaitFor(u32 ticks);
    bool ChooseFromList(s32 reg, u32 listHandle, const char* emptyMessage);
    bool ClaimGroup(s32 reg);
    bool SetListRegister(s32 reg, u32 handle);
    bool Jump(bool taken, u16 distance);

    SoundEngine*   mEngine;
    ERSoundEvent*  mEvent;
    s32            mOwner = 0;
    SoundPatch*    mPatch = nullptr;
    SoundChannel*  mChannel = nullptr;
    u32            mHitList = 0;        // a list handle of the event, or none
    u32            mWakeTime = 0;       // 0: not scheduled
    u32            mPc = 0;
    u32            mLoopMark = 0;
    u32            mPrevPc = 0;
    bool           mRunning = false;
    bool           mPaused = false;
    bool           mEqual = false;
    bool           mGreater = false;
    bool           mLess = false;
    s32            mLastPick = -1;
    f32            mStartTime = 0.0f;
    u32            mInstructionsThisTick = 0;
    s32            mRegisters[kRegisterCount + 1] = {};   // index 0 unused

    SoundRunLink   mLink;               // on the engine's run list while running and not paused
};
