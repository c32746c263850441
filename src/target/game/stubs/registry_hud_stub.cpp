// Stand-in 2D HUD: records the motive-panel refreshes.
#include "stubs/registry_hud_stub.h"

H2DTarget* gH2DTarget;

void H2DTarget::RefreshMotives(s32 player, WorldObjectImpl* person) { refreshes.push_back({player, person}); }
