// The build tools' controller table, shared by the floor painter, the wall manipulator and the wall painter:
// A commits, B cancels, Y finishes, L or R holds the room selection; the main stick moves the cursor, the C
// stick the camera.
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

} // namespace BuildToolBindings
