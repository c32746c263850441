// A character's light set as the render device takes it: an ambient colour, up to four directional lights
// and up to four point lights, sent to the device as its light block (`ToLightBlock`). The world's people
// gather theirs from the level's light grid (kin/kinlighting.h); the portrait maker and the editor's stage
// fill theirs from fixed rigs. Application thread only.
#pragma once

#include "base/e_types.h"

struct ELightBlock;
struct ELightSet;
struct EMatrix4;

struct KinLightSet {
    static constexpr u32 kMaxLights = 4;
    struct Directional {
        f32 colour[3];
        f32 direction[3];
    };
    struct Point {
        f32 position[3];
        f32 range;
        f32 colour[3];
    };

    f32         ambient[3] = {0.0f, 0.0f, 0.0f};
    Directional directional[kMaxLights] = {};
    u32         directionalCount = 0;
    Point       points[kMaxLights] = {};
    u32         pointCount = 0;

    static KinLightSet Gathered(const ELightSet& lights);   // the grid's set as it stands
    static KinLightSet Flat();                               // ambient (0.8, 1.8, 0.65), no lights
    void               ToLightBlock(ELightBlock* out) const; // the device's layout
    void               AddKeyLight(f32 angle, f32 intensity, const EMatrix4& camera);
};
