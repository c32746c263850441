// The constants of the lot cameras: one `LotCameraTuning` row per player and the `CameraCursorTuning` that
// both cameras and the cursor tools share.
//
// Both are built by this unit's static initialiser (the cursor tuning first, then row 0 and row 1) and never
// loaded from data: every value is the constructor's default. At run time only the camera writes into them
// (the zoom limits, field-of-view range and near-plane pair through `ResetCurrent` and the zoom-tuning reset,
// the director while it holds a scripted move, the cursor box's vertical margin). Lengths are lot units (a
// tile is 1.0), angles degrees, rates fractions per second, screen positions viewport fractions with y down.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

// The seven animation states a lot camera can carry (scripted 0..3, the followed person's 4, tool busy 5 and
// tool idle 6).
constexpr s32 kCameraAnimStateCount = 7;

class LotCameraTuning {
public:
    LotCameraTuning();            // the defaults; takes the next serial
    virtual ~LotCameraTuning() = default;

    // Max zoom is raised to min zoom when below it; the current pitch base and zoom go back to the values at
    // min zoom. The camera calls it at the start of every update.
    void ResetCurrent();

    // The row of a player (0 or 1; anything else answers row 0).
    static LotCameraTuning& ForPlayer(s32 player);
    // The value the next constructed record takes as its serial.
    static u32 NextSerial() { return sSerialCounter; }

    u32      serial;
    u32      smoothingEnabled = 1;
    f32      deadZoneMin = 0.2f, deadZoneMax = 1.0f;
    f32      focusRateMin = 3.0f, focusRateMax = 1.0f;
    f32      angleRateMin = 2.0f, angleRateMax = 2.0f;
    f32      zoomRateMin = 3.0f, zoomRateMax = 3.0f;
    f32      minZoom = 4.0f, maxZoom = 15.0f;
    f32      closeUpMinZoom = 2.25f, closeUpMaxZoom = 4.0f;
    f32      pitchMin = 6.0f, pitchMax = 35.0f;
    EVector3 closeUpFocusOffset = {0.0f, 0.2f, 1.4f};
    f32      cursorScaleMin = 4.0f, cursorScaleMax = 8.0f;
    f32      minFieldOfView = 55.0f, maxFieldOfView = 65.0f;
    f32      farPlane = 2000.0f;
    f32      nearPlaneMin = 2.0f, nearPlaneMax = 3.0f;
    f32      slowYawRate = 70.0f, fastYawRate = 100.0f;
    f32      fastYawThreshold = 0.8f;
    f32      zoomStickScale = 1.0f;
    f32      focusHeight = 1.25f;
    f32      safeLeft = 0.15f, safeTop = 0.6f, safeRight = 0.85f, safeBottom = 0.8f;
    f32      defaultYaw = 0.0f;
    f32      currentPitchBase;
    f32      currentZoom;
    EVector3 orbitBaseStart = {0.0f, 0.0f, 0.0f};
    EVector3 orbitBaseEnd = {10.0f, 10.0f, 0.0f};
    EVector3 defaultUp = {0.0f, 0.0f, 1.0f};
    u32      stateTrigger[kCameraAnimStateCount] = {};
    f32      shake[kCameraAnimStateCount][4] = {};     // amplitude x, y, z and segment period (seconds)
    f32      shakeSteering[kCameraAnimStateCount] = {};
    s32      statePriority[kCameraAnimStateCount] = {};
    u32      playAnimation[kCameraAnimStateCount] = {};
    u32      debugOverlay = 0;

private:
    static inline u32 sSerialCounter = 0;
};

class CameraCursorTuning {
public:
    CameraCursorTuning() = default;
    virtual ~CameraCursorTuning() = default;

    static CameraCursorTuning& Shared();

    f32 cursorToolConstant1 = 0.3f;
    u32 cursorMayLeaveBox = 1;
    f32 cursorToolConstant2 = 0.1f;
    f32 cursorToolConstant3 = 3.0f;
    u32 debugCursorBox = 0;
    f32 cursorPush = 0.6f;
    f32 boxHorizontalMargin = 0.05f;
    f32 boxVerticalMargin = 0.5f;
    f32 verticalMarginMin = 0.5f, verticalMarginMax = 0.45f;
    f32 farEdgeDepthMin = 3.0f, farEdgeDepthMax = 5.0f;
    u32 personPush = 1;
    u32 debugFootprint = 0;
    f32 snapPush = 0.3f;
    f32 footprintScale = 1.0f;
    f32 footprintNearOffset = 0.5f;
    f32 footprintNearWidth = 1.25f;
    f32 footprintFarOffset = -0.5f;
    f32 footprintFarWidth = 1.25f;
};
