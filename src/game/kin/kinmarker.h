// The character's side of the selection marker: the state machine that switches a selected person between
// the ordinary marker (the player's shared marker object, marker/beacon.h, which the character positions and
// scales) and the alternate marker (a two-part gauge in colour A or B with a fill level, drawn by the
// character itself while the balloon code asks for it), with a shrink of 0.3 s and a grow of 0.3 s that
// overshoots to 1.5 at 0.21 s.
//
// States (PersonKin::markerState): 0 ordinary; 1 alternate A; 2 alternate B; 3 and 4 ordinary shrinking, then
// alternate A or B; 5 and 6 alternate A or B shrinking, then ordinary; 7 ordinary growing; 8 and 9 alternate A
// or B growing; 10 none. The shared marker is driven only by the character that owns it
// (marker/playermarker.h); the bob and spin of the alternate marker are shared by every character and
// advance only in the instance of player 1's selection, by the simulation's frame time (0 while paused).
//
// `KinMarkerMachine` holds the rules as plain functions over the state and timer, so that they read without
// an instance; EKin::SetMarkerMode, EKin::DrawMarker and EKin::AdvanceMarkerTimer apply them. Application
// thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "scene/e_lightgrid.h"

namespace KinMarkerMachine {

constexpr u32 kOrdinaryModel = 0x6D1F0956;
constexpr u32 kAlternateModel = 0x4FFAFD38;
constexpr u32 kHidden = 10;                        // the state and the mode that hide both markers
constexpr f32 kShrinkSeconds = 0.3f;
constexpr f32 kOvershootSeconds = 0.21f;
constexpr f32 kOvershoot = 1.5f;
constexpr f32 kColourA[3] = {0.12f, 0.12f, 1.0f};
constexpr f32 kColourB[3] = {0.25f, 0.6f, 0.25f};
constexpr f32 kBrightness = 1.2f;
constexpr f32 kBrightAmbient = 0.3f;               // lighting record B's ambient, of the bright colour
constexpr f32 kBaseHeight = 0.3f;
constexpr f32 kBobHalfPeriod = 0.5f;
constexpr f32 kBobTable[2] = {-0.012f, 0.012f};
constexpr f32 kSpinRate = 3.0f;                    // radians a second

// The model a change of state puts up, when it changes one.
enum ModelSwitch : u32 { kKeepModel, kToAlternate, kToOrdinary };

// A balloon's mode request (0 ordinary, 1 alternate A, 2 alternate B, 10 none; others nothing): the new state
// and timer (reset on every change but to state 10) and the model to put up at once.
ModelSwitch RequestMode(u32& state, f32& timer, u32 mode);
bool        DrawnByCharacter(u32 state);           // 1, 2, 5, 6, 8 and 9
bool        TimerRuns(u32 state);                  // 3 to 9

// The grow curve: 0 to 1.5 by 0.21 s, back to 1.0 at 0.3 s; `done` from 0.3 s on (scale 1.0).
f32         GrowScale(f32 timer, bool* done);
// The shared marker's vertical factor in states 0, 3, 4 and 7, moving the state on. A shrink that has run
// its course switches to the alternate model (`change`) and answers a negative scale: nothing this frame.
f32         SharedScale(u32& state, f32& timer, ModelSwitch* change);
// The alternate marker's scale in the other states, moving the state on; a shrink that has run its course
// switches to the ordinary model (`change`) with scale 0.
f32         AlternateScale(u32& state, f32& timer, ModelSwitch* change);

// The bob and spin every character's alternate marker shares.
struct Animation {
    f32 bobTimer = 0.0f;
    u32 bob[2] = {0, 1};                           // indices into kBobTable: from, to
    f32 bobOffset = 0.0f;
    f32 spin = 0.0f;                               // radians, 0..2 pi
};
Animation&  SharedAnimation();
void        Advance(Animation& animation, f32 seconds);
// Where the simulation's frame time is read (frame time x speed, halved for two players, 0 while paused);
// without one the bob and spin stand still.
void        SetSimulationFrameTime(const f32* seconds);
f32         SimulationFrameTime();

// Colour A in states 1, 5 and 8, else B; the bright colour is the colour x 1.2.
void        Colours(u32 state, f32 colour[3], f32 bright[3]);
// The light of the alternate marker: (-ly, lx, headZ) normalised, (lx, ly) the camera's look (target - eye).
void        LightDirection(const f32 look[2], f32 headZ, f32 out[3]);
// Record A: ambient and diffuse the colour; record B: ambient 0.3 x bright, diffuse bright; both the direction.
void        LightSets(u32 state, const f32 direction[3], ELightSet* a, ELightSet* b);
// M1: scale (size, size, size x scale) at the head raised by the base height and the bob. M2: M1 scaled by
// (1, 1, fill) and turned about z by the spin first.
void        Matrices(const f32 head[3], f32 size, f32 scale, f32 fill, const Animation& animation, EMatrix4& m1,
                     EMatrix4& m2);

} // namespace KinMarkerMachine
