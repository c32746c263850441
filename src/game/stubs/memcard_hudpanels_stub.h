// Stand-in for the in-game HUD's per-player panels as the card selector uses them: the reset of both players'
// panels when a loaded game starts. The real panels come with the in-game HUD; until then the reset is
// counted, so that a test sees it made. Application thread only.
#pragma once

#include "base/e_types.h"

class HUDPanel {
public:
    // Resets the panels of players 0 and 1 (with the values 2 and 0).
    static void ResetPanels() { ++sResets; }

    static inline u32 sResets = 0;   // stand-in: resets made
};
