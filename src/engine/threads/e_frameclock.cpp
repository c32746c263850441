/*
 * Gives the frame clock's shared words their starting values, so that code running before the
 * first frame begin reads a sixtieth of a second as the frame time.
 */
#include "threads/e_frameclock.h"

f32          EFrameClock::sFrameTime = 1.0f / 60.0f;
f32          EFrameClock::sFrameTimeMax30;
f32          EFrameClock::sFrameTimeMax20;
f32          EFrameClock::sFrameTimeMax15;
f32          EFrameClock::sFrameRate = 60.0f;
s32          EFrameClock::sFrameSteps = 1;
s32          EFrameClock::sTotalSteps;
u32          EFrameClock::sFrameCount;
u32          EFrameClock::sFrameParity;
f64          EFrameClock::sTotalTime;
// With kVideo50Hz true this is 0.02, a fiftieth of a second.
f32          EFrameClock::sNominalFrameTime = EFrameClock::kVideo50Hz ? 0.02f : 1.0f / 60.0f;
f32          EFrameClock::sBusyTime[3] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f};
ETimerRecord EFrameClock::sClock;
f32          EFrameClock::sAnimTimeStep = 1.0f / 60.0f;
f32          EFrameClock::sRealFrameDelta = 1.0f / 60.0f;
f32          EFrameClock::sParticleTimeStep = 1.0f / 60.0f;
