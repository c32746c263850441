// The selection marker's tuning record (see marker/beacontuning.h).
#include "marker/beacontuning.h"

// Fills the tuning record in field order and returns it by value to initialise the one global
// copy.
BeaconTuning BeaconTuning::Defaults()
{
    BeaconTuning t = {
        {{0.51f, 1.99f, 0.72f}, {0.51f, 1.22f, 1.99f}},
        {-0.03f, 0.03f},
        0.62f,
        0.3f,
        0.5f,
        3.0f,
        90.0f,
        0.1f,
        30.0f,
        0.05f,
        0.0f,
        2.25f,
        -0.5f,
        -3.0f,
        25.0f,
        -9.0f,
        1,
        0.0f,
    };
    // The list leaves 0 here; 1 / 0.5 gives 2.
    t.inverseBobHalfPeriod = 1.0f / t.bobHalfPeriod;
    return t;
}

BeaconTuning gBeaconTuning = BeaconTuning::Defaults();
