// The build-mode cursor tools the game makes (see buildtools/buildtools.h).
#include "buildtools/buildtools.h"

#include "buildtools/floorpainter.h"
#include "buildtools/wallmanipulator.h"
#include "interactors/interactormanager.h"

Interactor* MakeBuildTool(s32 kind)
{
    switch (kind) {
    case kInteractorFloor: return MakeFloorPainter();
    case kInteractorWall: return MakeWallManipulator();
    default: return nullptr;
    }
}
