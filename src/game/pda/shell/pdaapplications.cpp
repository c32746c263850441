// The handheld's applications (see pdaapplications.h).
#include "pda/shell/pdaapplications.h"

#include "pda/shell/pdatarget.h"

// Reports each application to the shell as its player's current one during construction, and makes
// the camera application through a replaceable function, giving null while none is set.
PDAApplication::PDAApplication(s32 player, s32 id) : mPlayer(player), mId(id)
{
    PDATarget::SetCurrentApplication(player, id);
}

namespace {
PDAApplicationMaker sCameraMaker = nullptr;
} // namespace

void SetCameraApplicationMaker(PDAApplicationMaker maker) { sCameraMaker = maker; }

PDAApplication* MakeCameraApplication(s32 player) { return sCameraMaker ? sCameraMaker(player) : nullptr; }
