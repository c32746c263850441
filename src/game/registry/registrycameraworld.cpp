#include "registry/registrycameraworld.h"

#include "graphics/e_renderer.h"
#include "registry/gameregistry.h"
#include "simulator/world/worldglobals.h"
#include "stubs/lotp_cameradirector_stub.h"
#include "stubs/wm_gameflow_stub.h"

u32 RegistryCameraWorld::DirectorState(s32 player) const
{
    const CameraDirector* director = mRegistry->GetCameraDirector(player);
    return director ? director->state : 0;
}

void* RegistryCameraWorld::ActivePlayerControl() const { return mRegistry->GetActivePlayerControl(); }

void RegistryCameraWorld::RestoreActivePlayerControl(void* control) { mRegistry->SetActivePlayerControl(control); }

void RegistryCameraWorld::MakePlayerControlActive(s32 player)
{
    mRegistry->SetActivePlayerControl(mRegistry->GetCameraDirector(player));
}

bool RegistryCameraWorld::Paused() const { return gWorldGlobals && gWorldGlobals->IsPaused(); }

bool RegistryCameraWorld::SecondPlayerActive() const { return gGameFlowFlags.twoPlayer != 0; }

void RegistryCameraWorld::ScreenSize(s32* width, s32* height) const
{
    if (!gRenderer) {
        LotCameraWorld::ScreenSize(width, height);
        return;
    }
    *width = gRenderer->GetWidth();
    *height = gRenderer->GetHeight();
}

f32 RegistryCameraWorld::Aspect() const { return gRenderer ? gRenderer->GetAspectRatio() : LotCameraWorld::Aspect(); }
