// What the camera-control primitive (kCameraControl, primitives/cameracontrol.cpp) keeps for the whole
// program run and asks of the game registry.
//
// Per player (0 and 1): the camera-animation resource whose load it waits for (0: none; in
// `CameraControlResourceSet`, the camera animations' set, "animations"), the shot-frame node that it frames
// a shot with (one transform record, as a model's frame nodes hold them, whose matrix it writes) and the reference matrix it builds for a shot
// framed on the stack object. They are shared by every object that runs the primitive for that player;
// killing every object of the lot gives back the pending resources.
//
// The registry sits above the simulator: it installs the players' camera directors and the lot's origin
// offsets here at its Init (`SetHooks`). Until it has, no player has a director (the primitive then refuses
// to drive a camera) and the origin is (0, 0). Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "model/e_modeltransformset.h"

class CameraDirector;
class EResourceSet;

extern u32 CameraControlResourceIds[2];
extern EResourceSet* CameraControlResourceSet;

namespace CameraControl {
struct Hooks {
    CameraDirector* (*director)(s32 player);    // the player's director, or null
    void            (*lotOrigin)(f32 out[2]);   // the lot's first and second origin offsets
};
void            SetHooks(const Hooks& hooks);
CameraDirector* GetDirector(s32 player);        // null outside 0..1 and without a hook
void            GetLotOrigin(f32 out[2]);       // (0, 0) without a hook

EModelTransformRecord& GetShotFrameNode(s32 player);   // player 0 or 1
EMatrix4&       GetReferenceMatrix(s32 player);
} // namespace CameraControl
