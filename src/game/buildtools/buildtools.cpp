// The build-mode cursor tools the game makes (see buildtools/buildtools.h).
#include "buildtools/buildtools.h"

#include "buildtools/floorpainter.h"
#include "buildtools/wallmanipulator.h"
#include "buildtools/wallpainter.h"
#include "interactors/interactormanager.h"

// A new build tool needs a case here as well as its own maker; a kind without a case gives null,
// which callers must expect.
Interactor* MakeBuildTool(s32 kind)
{
    switch (kind) {
    case kInteractorFloor: return MakeFloorPainter();
    case kInteractorWall: return MakeWallManipulator();
    case kInteractorWallPainter: return MakeWallPainter();
    default: return nullptr;
    }
}
