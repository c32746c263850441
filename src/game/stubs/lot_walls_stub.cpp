// Stand-in wall structure (see stubs/lot_walls_stub.h).
#include "stubs/lot_walls_stub.h"

#include "lot/lotlevel.h"

// Counts builds and shadow draws without making geometry; a build also records the lot level's
// wall mode, if a level exists.
void WallSet::Build()
{
    ++builds;
    if (gLotLevel)
        ApplyWallMode(gLotLevel->GetWallMode());
}

void WallSet::DrawWallShadows(EList* walls, const f32* direction, ERenderContext* context)
{
    (void)walls;
    (void)direction;
    (void)context;
    ++sShadowDraws;
}
