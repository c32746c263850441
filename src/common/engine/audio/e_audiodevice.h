// The audio device as the engine core sees it: a global pointer that stays null until the audio system
// creates its device (the audio work provides the device itself), and the sound-sample resource set that
// the audio system creates with it.
#pragma once

#include "base/e_types.h"

class EAudioDevice {
public:
    virtual ~EAudioDevice() {}             // slot 1
    virtual int  Init() = 0;               // slot 2: idempotent
    virtual void Shutdown() = 0;           // slot 3
    virtual void Update() = 0;             // slot 4: every 10 ms from the disc monitor
    virtual void Slot5() {}
    virtual void Slot6() {}
    virtual void Slot7() {}
    virtual void Slot8() {}
    virtual void StopAllStreams() = 0;     // slot 9: a movie starts

    s32 mCountdownMs = 0;                  // lowered by 10 by the monitor's alarm, not below 0
};

extern EAudioDevice* gAudioDevice;

class EResourceSet;
// The audio system's sample set; null while there is none. The System initialises it under "samples".
extern EResourceSet* gSampleSet;
