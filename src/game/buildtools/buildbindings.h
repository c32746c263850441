// What the build tools share on entering: their controller table (A commits, B cancels, Y finishes, L or R
// holds the room selection; the main stick moves the cursor, the C stick the camera) and the copy of the enter
// record the build panel hands them.
#pragma once

#include "interactors/interactor.h"
#include "interactors/interactorinput.h"

namespace BuildToolBindings {

inline constexpr ButtonBinding kButtons[] = {
    {5, EICMD_ACCEPT_1}, {6, EICMD_CANCEL}, {47, EICMD_ACCEPT_2}, {23, EICMD_ROOM_PREVIEW},
};
inline constexpr AxisBinding kAxes[] = {
    {0, 0, EICMD_CURSOR_TRANSLATE_X}, {0, 1, EICMD_CURSOR_TRANSLATE_Y},
    {1, 0, EICMD_CAMERA_TRANSLATE_X}, {1, 1, EICMD_CAMERA_TRANSLATE_Y},
};

// The tool's own record when the panel gave one, else a record of the tool's defaults with the panel's
// player, user and listener; the kind is the tool's.
template <typename Record> void CopyEnterRecord(const InteractorEnterParams& params, s32 kind, Record* out)
{
    if (const auto* own = dynamic_cast<const Record*>(&params)) {
        *out = *own;
    } else {
        *out = Record();
        out->player = params.player;
        out->user = params.user;
        out->listener = params.listener;
    }
    out->kind = kind;
}

} // namespace BuildToolBindings
