// Bringing the simulator up and down as a whole.
//
// `SimulatorStartup`, run by the game registry's start, makes the simulator's global services in a fixed
// order and publishes each through its global pointer: the audio service block's address, the simulator's
// light state (`gSimulatorLightState`, zero-filled), the career manager (`gCareerManager`), the object
// database (`gObjectDatabase`, initialised with the file root "./"), the ingredient data tables, the
// neighbourhood (`gNeighborhood`), the world manager (`gWorldManager`, published before its Init, which makes
// the per-house services) and the game sound controller (`gSoundController`); then it broadcasts 141, seeds
// the game's random numbers from the time base (milliseconds × 60 / 1000) and broadcasts 132. Before the
// database loads, it registers what the lower layers call through hooks: the database's career hooks, the
// neighbourhood's part of the user-type services, and the storage functions of two-dimensional arrays.
//
// `SimulatorShutdown` ends them in its own order: the sound controller (shut down first), the world manager,
// the neighbourhood, the neighbourhood file object (`gNghResFile`, which the game's start-up makes), the
// object database, the career manager, the light state; each global is null afterwards. A shutdown without
// a start-up finds every global null and does nothing to it.
//
// The game registry sits above this library: what the start-up reads of it (the enable_sound option) comes
// through `SimulatorStartupHooks`, which it registers. Application thread only.
#pragma once

#include "base/e_types.h"

struct SimulatorStartupHooks {
    u32 (*soundEnabled)() = nullptr;   // the enable_sound option; sound is on while it is not registered
};

void SetSimulatorStartupHooks(const SimulatorStartupHooks& hooks);

// The simulator's light state: seventeen words, all zero when made. Room scoring reads the fourth, the
// outdoor light intensity; nothing in the simulator writes it, so it stays 0.0 (the lot presentation owns
// the rest of the record).
struct SimulatorLightState {
    u32 leading[3] = {0, 0, 0};
    f32 outdoorLightIntensity = 0.0f;
    u32 trailing[13] = {};
};
static_assert(sizeof(SimulatorLightState) == 68);

extern SimulatorLightState* gSimulatorLightState;   // null outside a start-up and its shutdown

// The word the registry passes (a neighbourhood-file word) plays no part.
void SimulatorStartup(u32 neighborhoodFileWord);
void SimulatorShutdown();

// The seed the start-up gives the random numbers for a time base reading: milliseconds × 60 / 1000, in the
// console's signed 32-bit arithmetic (the product wraps after about ten hours of running).
u32  StartupRandomSeed(u32 milliseconds);
