// The live tools' start-up (see livetools/livetools.h).
#include "livetools/livetools.h"

#include "interactors/cursorvisuals.h"
#include "interactors/interactormanager.h"
#include "livetools/kininteractor.h"
#include "livetools/socialmodeinteractor.h"
#include "lot/lotlevel.h"
#include "marker/beacontuning.h"
#include "registry/registryinteractorworld.h"

namespace {

void QueueIntoLotLevel(EOrderRecord* record)
{
    if (gLotLevel)
        gLotLevel->AddToScene(record);
}

} // namespace

Interactor* MakeLiveTool(s32 kind)
{
    switch (kind) {
    case kInteractorCursor: return MakeKinInteractor();
    case kInteractorSocial: return MakeSocialModeInteractor();
    default:                return nullptr;
    }
}

void InstallLiveTools()
{
    RegistryInteractorWorld::SetToolMaker(&MakeLiveTool);
    CursorVisuals::SetSceneSink(&QueueIntoLotLevel);
    CursorVisuals::SetMarkerBrightness(gBeaconTuning.ambientFactor);
}
