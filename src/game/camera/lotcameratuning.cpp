#include "camera/lotcameratuning.h"

namespace {

// Built in this order at start-up (the shared record first) and torn down in reverse order at exit.
CameraCursorTuning sCursorTuning;
LotCameraTuning    sRows[2];

} // namespace

LotCameraTuning::LotCameraTuning()
    : serial(sSerialCounter++)
{
    currentPitchBase = pitchMin;
    currentZoom = minZoom;
    // States 0-2 and 4-6 have defaults; state 3 keeps zeros (it displaces nothing of higher priority).
    static constexpr f32 kSteering[kCameraAnimStateCount] = {10.0f, 0.05f, 0.05f, 0.0f, 3.0f, 0.05f, 0.05f};
    static constexpr s32 kPriority[kCameraAnimStateCount] = {3, 3, 3, 0, 2, 2, 2};
    for (s32 s = 0; s < kCameraAnimStateCount; ++s) {
        shakeSteering[s] = kSteering[s];
        statePriority[s] = kPriority[s];
        if (s != 3)
            shake[s][3] = 1.0f;
    }
}

void LotCameraTuning::ResetCurrent()
{
    if (maxZoom < minZoom)
        maxZoom = minZoom;
    currentPitchBase = pitchMin;
    currentZoom = minZoom;
}

LotCameraTuning& LotCameraTuning::ForPlayer(s32 player) { return sRows[player == 1 ? 1 : 0]; }

CameraCursorTuning& CameraCursorTuning::Shared() { return sCursorTuning; }
