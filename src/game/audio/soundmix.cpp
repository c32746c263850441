/*
 * Turns running events into duck levels, and those levels with a thread's volume inputs into one
 * voice volume. AddRunningEvent is applied per running event, then ComputeVolume reads the result.
 */
#include "audio/soundmix.h"

void SoundDuckLevels::AddRunningEvent(u8 priority, u8 duckFlags, u8 silenceByte)
{
    // Keeps the highest priority seen per category: flags 9 with priority 5 lift level1 and level3
    // to at least 5.
    if ((duckFlags & 1) && level1 < priority)
        level1 = priority;
    if ((duckFlags & 2) && level2 < priority)
        level2 = priority;
    if ((duckFlags & 8) && level3 < priority)
        level3 = priority;
    if ((duckFlags & 4) && priority != 0)
        ambience = true;
    if (silenceByte != 0)
        silence = true;
}

namespace SoundMix {

s32 ComputeVolume(const SoundVolumeInputs& in, const SoundDuckLevels& duck)
{
    // Products are taken in 64 bits so that a script's large register cannot overflow them; the result is
    // the 32-bit value the voice clamps.
    s64 v = s64(in.eventVolume) * in.volumeRegister / 1024;
    if (in.category != 0)
        v = v * in.categoryVolume / 1024;
    if (in.category == 2) {
        // Option 10 gives a floor of 153, option 5 gives 76. Ducking comes later and can go below
        // it.
        const s32 floor = s32(0.15f * 1024.0f * f32(in.musicOption) / 10.0f);
        if (v < floor)
            v = floor;
    }
    // The comparison is strict, so an event is not ducked by its own priority.
    const bool ducked = (in.category == 1 && in.priority < duck.level1) ||
                        (in.category == 2 && in.priority < duck.level2) ||
                        (in.category == 3 && in.priority < duck.level3);
    if (ducked)
        v = duck.silence ? 0 : v / 2;
    return s32(v);
}

}   // namespace SoundMix

void SoundDuckValues::Set(const void* thread, s32 value)
{
    if (value == 0)
        mValues.erase(thread);
    else
        mValues[thread] = value;
}

s32 SoundDuckValues::Global() const
{
    s32 largest = 0;
    // Lets negative values count: -5 and -3 give -3, not 0.
    bool any = false;
    for (const auto& [thread, value] : mValues) {
        if (!any || value > largest)
            largest = value;
        any = true;
    }
    return largest;
}
