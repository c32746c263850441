// The sound-script engine: the threads of the playing sound events, the run list it ticks them on, its
// clock, the category volumes, the duck values, the group table and the game's source-parameter answer.
//
// One engine exists while the music director lives (`gSoundEngine`, published by `Init`). It runs on the
// Application thread only and has no lock: every event reaches it through the director.
#pragma once

#include <map>

#include "audio/soundmix.h"
#include "audio/soundscriptops.h"
#include "audio/soundscriptthread.h"

class SoundEngine;
class SoundPlayer;

class SoundCategory {
public:
    SoundCategory(SoundEngine* engine, s32 number) : mEngine(engine), mNumber(number) {}
    s32  GetNumber() const { return mNumber; }
    s32  GetVolume() const { return mVolume; }
    void SetVolume(s32 volume);   // not clamped; updates the voices of the running threads of the category

private:
    SoundEngine* mEngine;
    s32          mNumber;
    s32          mVolume = 1024;
};

// 64 thread slots, each holding at most one thread of one event, and a round-robin index.
class SoundThreadTable {
public:
    static constexpr u32 kSlots = 64;
    static constexpr u32 kRunningAfterPurge = 32;

    // Told, before an idle or surplus thread goes, that its event's director records must go first.
    using ForgetEventHook = void (*)(void* context, const ERSoundEvent* event);

    explicit SoundThreadTable(SoundEngine* engine) : mEngine(engine) {}
    ~SoundThreadTable() { DeleteAll(); }

    SoundThreadTable(const SoundThreadTable&) = delete;
    SoundThreadTable& operator=(const SoundThreadTable&) = delete;

    SoundScriptThread* FindThread(ERSoundEvent* event, bool create);   // none when the table is full
    bool Contains(const ERSoundEvent* event) const;
    bool Holds(const SoundScriptThread* thread) const;
    void RemoveThread(const SoundScriptThread* thread);
    void ResetAll();
    void PauseAll(s32 category);    // -1: every thread
    void ResumeAll(s32 category);   // -1: every thread
    void Purge(ForgetEventHook forget = nullptr, void* context = nullptr);
    SoundDuckLevels ComputeDuckLevels() const;
    void DeleteAll();

    u32                CountThreads() const;
    u32                CountRunning() const;
    SoundScriptThread* GetSlot(u32 slot) const { return slot < kSlots ? mSlots[slot] : nullptr; }
    u32                GetRoundRobin() const { return mRoundRobin; }

private:
    void DeleteSlot(u32 slot, ForgetEventHook forget, void* context);

    SoundEngine*       mEngine;
    SoundScriptThread* mSlots[kSlots] = {};
    u32                mRoundRobin = 0;
};

class SoundEngine {
public:
    // The game's answer to a script's question about an object (object id, parameter number, out value).
    using SourceParameterFn = bool (*)(s32 object, s32 index, s32* value);
    // Where a failing script's message goes (nothing by default).
    using ErrorHook = void (*)(const SoundScriptThread* thread, const char* message);

    SoundEngine();
    ~SoundEngine();

    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    bool Init(SoundPlayer* player);   // publishes gSoundEngine; the time starts at 1
    bool Shutdown();                  // resets and deletes every thread, forgets the categories
    void Update();                    // one tick: the time advances and every thread on the run list runs

    u32            GetTime() const { return mTime; }
    SoundPlayer*   GetPlayer() const { return mPlayer; }
    SoundCategory* GetCategory(s32 category);   // made with volume 1024 when missing
    s32            GetCategoryVolume(s32 category) const;   // 1024 for one never asked for

    void SetSourceParameterCallback(SourceParameterFn fn) { mSourceParameter = fn; }
    bool RequestSourceParameter(s32 object, s32 index, s32* value) const;

    void                SetGroupOwner(s32 group, const ERSoundEvent* event) { mGroups.Set(group, event); }
    const ERSoundEvent* GetGroupOwner(s32 group) const { return mGroups.Get(group); }

    void SetDuckValue(const SoundScriptThread* thread, s32 value);
    void ClearDuckValues();
    s32  GetDuckValue() const { return mDuckValue; }
    void RefreshVoices();

    // The duck levels in force, recomputed from the running threads before the director handles an event.
    void                   ComputeDuckLevels() { mDuckLevels = mThreads.ComputeDuckLevels(); }
    const SoundDuckLevels& GetDuckLevels() const { return mDuckLevels; }

    SoundThreadTable& GetThreads() { return mThreads; }

    void SetErrorHook(ErrorHook hook) { mErrorHook = hook; }
    void ReportError(const SoundScriptThread* thread, const char* message) const;

    // The run list: the threads that run and are not paused, in the order they were last resumed.
    void               AddToRunList(SoundScriptThread* thread);   // at the end, taken out first if there
    void               RemoveFromRunList(SoundScriptThread* thread);
    SoundScriptThread* FirstRunning() const;
    SoundScriptThread* NextRunning(const SoundScriptThread* thread) const;   // none after the last
    u32                CountRunList() const;

private:
    SoundPlayer*                  mPlayer = nullptr;
    bool                          mClockEnabled = false;
    u32                           mTime = 0;
    bool                          mUpdateEnabled = false;
    std::map<s32, SoundCategory*> mCategories;
    SourceParameterFn             mSourceParameter = nullptr;
    ErrorHook                     mErrorHook = nullptr;
    SoundDuckValues               mDuckValues;
    s32                           mDuckValue = 0;
    SoundDuckLevels               mDuckLevels;
    SoundGroupTable               mGroups;
    SoundRunLink                  mRunList;      // the list's head
    SoundRunLink*                 mCursor = nullptr;
    SoundThreadTable              mThreads;
};

extern SoundEngine* gSoundEngine;
