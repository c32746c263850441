// The frame clock: how long the last frame took and how many frames have run.
//
// The System writes these words once a frame (in its frame begin); every per-frame update on any thread
// reads them without a lock. They live below the System so that services under it (controllers, the
// renderer) can read the clock; code above names them through `ESystem`, which derives from this class.
#pragma once

#include "base/e_types.h"
#include "threads/e_timer.h"

class EFrameClock {
public:
    // The video standard is a build setting: 50 Hz.
    static constexpr bool kVideo50Hz = true;

    static f32          sFrameTime;          // seconds, read by every per-frame update
    static f32          sFrameTimeMax30;
    static f32          sFrameTimeMax20;
    static f32          sFrameTimeMax15;
    static f32          sFrameRate;
    static s32          sFrameSteps;
    static s32          sTotalSteps;
    static u32          sFrameCount;
    static u32          sFrameParity;
    static f64          sTotalTime;
    static f32          sNominalFrameTime;
    static f32          sBusyTime[3];
    static ETimerRecord sClock;              // stamped when the System starts
    // Steps the frame begin derives from the frame time: the animation players advance by `sAnimTimeStep`,
    // the particle systems by `sParticleTimeStep` (0 while paused); `sRealFrameDelta` is the measured time
    // since the previous frame, unsmoothed and unclamped. Tests set them directly.
    static f32          sAnimTimeStep;
    static f32          sRealFrameDelta;
    static f32          sParticleTimeStep;
};

// The engine clock: seconds of frame time since the System started (the sum of the measured frame deltas),
// read at the same value all through one frame.
class EClock {
public:
    static f64 Now() { return EFrameClock::sTotalTime; }
};
