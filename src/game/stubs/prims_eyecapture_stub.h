// Stand-in for the HUD's camera-capture back end as the primitives and the game application use it: whether
// the camera accessory is connected, and the back end's start (application start-up) and shutdown.
//
// The real back end asks the accessory port; until it comes, the answer is a plain value a test sets (false
// at start, as on a console with nothing plugged in). Application thread only.
#pragma once

class EyeCapture {
public:
    static bool IsCameraConnected() { return sCameraConnected; }
    static void Start() { sRunning = true; }
    static void Shutdown() { sRunning = false; }
    static bool IsRunning() { return sRunning; }

    // Stand-in only: the answer.
    static inline bool sCameraConnected = false;
    static inline bool sRunning = false;
};
