// Stand-in for the lot's wall structure (`WallSet`), as the lot level uses it.
//
// The real wall set builds runs and wall and fence pieces from the lot's tile walls; until it exists it
// records what it is asked: builds, the wall modes applied and the views updated. `sLive` counts wall sets
// in existence. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class EList;
struct ERenderContext;

class WallSet {
public:
    WallSet() { ++sLive; }
    ~WallSet() { --sLive; }
    WallSet(const WallSet&) = delete;
    WallSet& operator=(const WallSet&) = delete;

    // Builds the runs and pieces from the lot's tile walls, then applies the lot level's wall mode.
    void Build();
    void ApplyWallMode(u32 mode) { modes.push_back(mode); }
    void UpdateView(s32 view) { views.push_back(view); }
    // The level's wall hook: draws the walls' shadows in the outdoor pass. Stand-in: counted.
    static void DrawWallShadows(EList* walls, const f32* direction, ERenderContext* context);

    u32              builds = 0;
    std::vector<u32> modes;
    std::vector<s32> views;
    static inline s32 sLive = 0;
    static inline u32 sShadowDraws = 0;
};
