// How loud a sound script's voice plays: the event's volume scaled by the thread's volume register and its
// category's volume, held up by the music floor, and ducked under louder-priority events; and the duck values
// the threads set, of which the largest is the one in force.
#pragma once

#include <map>

#include "base/e_types.h"

// The duck levels in force, worked out from the running events before each director event.
struct SoundDuckLevels {
    u8   level1 = 0;            // category 1 sounds of lower priority are ducked
    u8   level2 = 0;            // category 2 (music)
    u8   level3 = 0;            // category 3
    bool silence = false;       // ducked sounds are silenced rather than halved
    bool ambience = false;      // the ambient score's emitters are ducked

    // Raises the levels for one running event of the given priority, duck flags and silence byte.
    void AddRunningEvent(u8 priority, u8 duckFlags, u8 silenceByte);
};

// What a voice's volume is made from.
struct SoundVolumeInputs {
    s32 eventVolume = 1024;     // the event's stored volume, 1024 full
    s32 volumeRegister = 1024;  // the thread's volume register
    u8  category = 0;           // 0 none; 1, 2 or 3
    s32 categoryVolume = 1024;  // the category's volume, 0..1024
    u8  priority = 0;           // the event's priority, compared unsigned with the duck levels
    s32 musicOption = 10;       // the music volume option 0..10 (the floor of category 2)
};

namespace SoundMix {

// The effective volume, integer arithmetic rounding towards zero, unclamped (the voice clamps it).
s32 ComputeVolume(const SoundVolumeInputs& in, const SoundDuckLevels& duck);

}   // namespace SoundMix

// The duck value each thread set (keyed by the thread); the global value is the largest, 0 with none.
class SoundDuckValues {
public:
    void Set(const void* thread, s32 value);   // 0 erases the thread's value
    void Clear() { mValues.clear(); }
    s32  Global() const;

private:
    std::map<const void*, s32> mValues;
};
