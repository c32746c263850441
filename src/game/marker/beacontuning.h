// The selection marker's tuning: one record of constants, built at start-up, that the marker, its model
// holder and the cursor screens read (the colour rows and the ambient factor give the cursor tools their
// colours too).
//
// The values are compiled in; `gBeaconTuning` holds them from the unit's static initialiser on, with the
// inverse bob half period computed there. Nothing writes it afterwards. Application thread only.
#pragma once

#include "base/e_types.h"

struct BeaconTuning {
    f32 colours[2][3];            // row 0: player 1's colour, row 1: player 2's
    f32 bobOffsets[2];            // vertical bob range of the model about its height
    f32 height;                   // the model and the emitters above the marker position
    f32 ambientFactor;            // ambient colour = colour x factor
    f32 bobHalfPeriod;            // seconds
    f32 spinSpeed;                // radians per second
    f32 moveAcceleration;         // the fly and fall moves (third motion parameter)
    f32 moveDamping;              // first motion parameter of the moves
    f32 moveMaxSpeed;             // second motion parameter of the moves
    f32 landingFactor;            // landing velocity = velocity x factor
    f32 unused;
    f32 zoomScale;                // model scale at full camera zoom-out
    f32 bounceFloorOffset;        // a bounce turns at rest height + offset
    f32 bounceStartVelocityZ;
    f32 bounceMaxSpeed;           // second motion parameter of the bounce
    f32 bounceGravityZ;           // acceleration of the bounce
    u32 bounceCountLimit;
    f32 inverseBobHalfPeriod;     // 1 / bobHalfPeriod

    static BeaconTuning Defaults();   // the compiled-in values, the inverse computed
};

extern BeaconTuning gBeaconTuning;
