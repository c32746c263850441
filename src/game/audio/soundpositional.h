// Where a sound is heard from: the four gains a source gives a listener (left, right, front, back), and the
// voice volume and pan they make. Positions are (x, y) on the ground and z the height.
//
// Gains are 0..1024 each. A pan is 0..1024 with 512 the centre; a source behind the listener folds the pan
// out to -512..0 or 1024..1536, which the voice reads as "behind".
#pragma once

#include "base/e_types.h"

struct SoundVec {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
};

struct SoundGains {
    s32 a = 0;   // left
    s32 b = 0;   // right
    s32 c = 0;   // front
    s32 d = 0;   // back
};

namespace SoundPositional {

// A listener for a camera: the eye moved 2.0 along the unit viewing direction, then lowered by 2.0 (not below
// 0); it faces the unit viewing direction.
void ListenerOfCamera(const SoundVec& eye, const SoundVec& direction, SoundVec* position, SoundVec* facing);

// Adds the gains of a source at `source` for a listener at `listener` facing `facing` (normalised here unless
// zero), with the distances min (raised to 1.0) and max (raised to min + 1.0). False when the listener does
// not hear the source at all (it adds nothing then); true when it hears it, silent or not.
bool AddListenerGains(const SoundVec& listener, const SoundVec& facing, const SoundVec& source, f32 min, f32 max,
                      SoundGains* gains);

// The voice volume (0..1024) and pan (-512..1536) of four gains.
void GainsToVolumePan(const SoundGains& gains, s32* volume, s32* pan);

}   // namespace SoundPositional
