// The pair through which the game finds the lot camera of a player: index 0 is player 1's camera, index 1
// player 2's. The cameras are not owned (the players' lot views own them). The live mode fills it and runs
// its update once a frame. Application thread only.
#pragma once

#include "base/e_types.h"

class LotCamera;

class LotCameraPair {
public:
    virtual ~LotCameraPair() = default;

    static LotCameraPair* Instance();   // made on first use, both cameras null

    void       Set(s32 index, LotCamera* camera);   // an index other than 0 and 1 is ignored
    LotCamera* Get(s32 index) const;                // null for an empty or unknown index
    // Player 1's camera updates with player 1's control active (its target yaw then becomes the shared
    // camera yaw); player 2's only while player 2 is present and active. The active control is restored.
    void       Update();
    // Forgets both cameras (the cursor tools' release).
    void       Release() { mCameras[0] = mCameras[1] = nullptr; }

private:
    void       Init() {}

    LotCamera* mCameras[2] = {nullptr, nullptr};
};
