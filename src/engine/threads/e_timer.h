// Time in seconds from the console time base, counted in whole milliseconds on timer records that each
// caller owns.
//
// Reset stamps a record with now; Elapsed adds the whole milliseconds since the stamp to the record's
// seconds, restamps it and returns the seconds. The fraction of a millisecond is dropped at every call, so
// a record read repeatedly accumulates only whole milliseconds. One timer object serves the program,
// reached through `gTimer`, which the console timer sets when it is constructed.
#pragma once

#include "base/e_types.h"

struct ETimerRecord {
    u32 stampHigh;   // time-base stamp, high word then low word
    u32 stampLow;
    f32 seconds;     // accumulated seconds
};

class ETimer {
public:
    virtual ~ETimer() {}                               // slot 1
    virtual void Start() = 0;                          // slot 2
    virtual void Update() = 0;                         // slot 3
    virtual void Reset(ETimerRecord* record) = 0;      // slot 4
    virtual f32  Elapsed(ETimerRecord* record) = 0;    // slot 5
    virtual f32  ElapsedAgain(ETimerRecord* record) = 0;   // slot 6: the same as slot 5
};

extern ETimer* gTimer;
