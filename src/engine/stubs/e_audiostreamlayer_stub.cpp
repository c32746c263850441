// No stream is read or played until the streaming work: the stream layer hands out handles for its two
// slots and records what it is sent.
#include "audio/e_audiostreamlayer.h"

void EAudioStreamLayer::Create()
{
    for (Slot& slot : mSlots)
        slot = Slot();
}

void EAudioStreamLayer::Destroy()
{
    for (Slot& slot : mSlots)
        slot = Slot();
}

EAudioStreamLayer::Slot* EAudioStreamLayer::Find(s32 handle)
{
    for (Slot& slot : mSlots)
        if (slot.busy && slot.handle == handle && handle != -1)
            return &slot;
    return nullptr;
}

const EAudioStreamLayer::Slot* EAudioStreamLayer::Find(s32 handle) const
{
    return const_cast<EAudioStreamLayer*>(this)->Find(handle);
}

void EAudioStreamLayer::Note(const char* operation, s32 handle, s32 value)
{
    // The last calls only: a fade sends a volume every frame for as long as the program runs.
    constexpr size_t kKept = 1024;
    if (mCalls.size() >= kKept)
        mCalls.erase(mCalls.begin(), mCalls.begin() + kKept / 2);
    mCalls.push_back({operation, handle, value});
}

s32 EAudioStreamLayer::StartMono(EStreamRecord* record, u32 volume, u32 pan)
{
    s32 handle = -1;
    for (Slot& slot : mSlots)
        if (!slot.busy && !mRefuseStarts) {
            // A handle unique among the live slots, never -1.
            do {
                handle = mNextHandle++;
            } while (handle == -1 || Find(handle));
            slot = Slot{handle, true, false};
            break;
        }
    Note("StartMono", handle, s32(volume << 8 | pan));
    if (record)
        record->handle = handle;
    return handle;
}

void EAudioStreamLayer::Pause(s32 handle)
{
    Note("Pause", handle, 0);
    if (Slot* slot = Find(handle))
        slot->paused = true;
}

void EAudioStreamLayer::Resume(s32 handle)
{
    Note("Resume", handle, 0);
    if (Slot* slot = Find(handle))
        slot->paused = false;
}

bool EAudioStreamLayer::Stop(s32 handle)
{
    Note("Stop", handle, 0);
    Slot* slot = Find(handle);
    if (!slot)
        return false;
    *slot = Slot();
    return true;
}

void EAudioStreamLayer::SetVolume(s32 handle, u32 volume) { Note("SetVolume", handle, s32(volume)); }
void EAudioStreamLayer::SetPan(s32 handle, u32 pan) { Note("SetPan", handle, s32(pan)); }

bool EAudioStreamLayer::IsBusy(s32 handle) const { return Find(handle) != nullptr; }

bool EAudioStreamLayer::AnyBusy() const
{
    for (const Slot& slot : mSlots)
        if (slot.busy)
            return true;
    return false;
}

void EAudioStreamLayer::Update() {}

void EAudioStreamLayer::FinishStream(s32 handle)
{
    if (Slot* slot = Find(handle))
        *slot = Slot();
}

bool EAudioStreamLayer::IsPaused(s32 handle) const
{
    const Slot* slot = Find(handle);
    return slot && slot->paused;
}
