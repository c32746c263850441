// The build-mode cursor tools the game makes (see buildtools/buildtools.h).
#include "buildtools/buildtools.h"

#include "buildtools/floorpainter.h"
#include "interactors/interactormanager.h"

Interactor* MakeBuildTool(s32 kind) { return kind == kInteractorFloor ? MakeFloorPainter() : nullptr; }
