// The named settings of a sound event, read from the bytes its resource keeps.
#pragma once

#include "audio/e_rsoundevent.h"

namespace SoundEventFields {

inline u8  PositionMode(const ERSoundEvent& e) { return e.settingsA[0]; }   // 0 plain; 1 or 2 positional
inline u8  Priority(const ERSoundEvent& e) { return e.settingsA[1]; }       // compared with the duck levels
inline u8  Category(const ERSoundEvent& e) { return e.settingsA[2]; }       // 0 none; 1, 2 or 3
inline u16 Volume(const ERSoundEvent& e) { return e.settingsB; }            // 1024 full
inline u8  Chance(const ERSoundEvent& e) { return e.settingsC[0]; }         // percent; 100 or more always
inline u8  LoopMode(const ERSoundEvent& e) { return e.settingsC[1]; }       // 0 ends; else restarts; 2 loops streams
inline u8  DuckFlags(const ERSoundEvent& e) { return e.settingsC[2]; }      // bits 0, 1, 3: categories 1, 2, 3; bit 2 ambience
inline u8  NoRestart(const ERSoundEvent& e) { return e.settingsC[3]; }      // 1: starting it while running does nothing
inline u8  Silence(const ERSoundEvent& e) { return e.settingsC[4]; }        // non-zero: ducked sounds are silenced
inline u8  DistanceA(const ERSoundEvent& e) { return e.settingsC[5]; }      // the distance model's two parameters
inline u8  DistanceB(const ERSoundEvent& e) { return e.settingsC[6]; }

}   // namespace SoundEventFields
