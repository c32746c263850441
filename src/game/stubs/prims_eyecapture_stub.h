// Stand-in for the HUD's camera-capture back end as the primitives use it: whether the camera accessory is
// connected.
//
// The real back end asks the accessory port; until it comes, the answer is a plain value a test sets (false
// at start, as on a console with nothing plugged in). Application thread only.
#pragma once

class EyeCapture {
public:
    static bool IsCameraConnected() { return sCameraConnected; }

    // Stand-in only: the answer.
    static inline bool sCameraConnected = false;
};
