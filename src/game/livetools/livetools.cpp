// The live tools' start-up (see livetools/livetools.h).
#include "livetools/livetools.h"

#include "animation/postures.h"
#include "interactors/cursorvisuals.h"
#include "interactors/directcontroltool.h"
#include "interactors/interactormanager.h"
#include "livetools/directinteractor.h"
#include "livetools/kininteractor.h"
#include "livetools/socialmodeinteractor.h"
#include "lot/lotlevel.h"
#include "marker/beacontuning.h"
#include "registry/gameregistry.h"
#include "registry/registryinteractorworld.h"
#include "simulator/people/person.h"

namespace {

// Connects the live tools to the rest of the game through callbacks. InstallLiveTools registers
// the tool maker, the scene sink, the marker brightness and the handler for a person who has
// settled. The sink looks up the lot level at each call, and a record that arrives without one is
// not queued.
void QueueIntoLotLevel(EOrderRecord* record)
{
    if (gLotLevel)
        gLotLevel->AddToScene(record);
}

// A person's controller settled into standing by itself: the direct control of the player whose selection it
// is hears of it.
void NotifySettled(Person* person)
{
    if (!gGameRegistry || !person)
        return;
    // Does not stop at the first match: when both players have the same person selected, both
    // direct-control tools are told.
    for (s32 player = 0; player < 2; ++player)
        if (gGameRegistry->GetPlayerSelection(player) == person)
            if (DirectControlTool* tool = ActiveDirectControlTool(player))
                tool->NotifySettled();
}

} // namespace

Interactor* MakeLiveTool(s32 kind)
{
    switch (kind) {
    case kInteractorDirect: return MakeDirectInteractor();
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
    // Only restEnded is filled in; the other queries keep the defaults of a new PersonQueries.
    postures::PersonQueries queries;
    queries.restEnded = &NotifySettled;
    postures::SetPersonQueries(queries);
}
