/*
 * Holds up to two camera pointers and updates them in turn, each with its own player's control
 * made the active one, then puts back the control that was active before.
 */
#include "camera/lotcamerapair.h"

#include "camera/lotcamera.h"
#include "camera/lotcameraworld.h"

LotCameraPair* LotCameraPair::Instance()
{
    static LotCameraPair* sPair = nullptr;
    if (!sPair) {
        sPair = new LotCameraPair();
        sPair->Init();
    }
    return sPair;
}

void LotCameraPair::Set(s32 index, LotCamera* camera)
{
    if (index == 0 || index == 1)
        mCameras[index] = camera;
}

LotCamera* LotCameraPair::Get(s32 index) const { return index == 0 || index == 1 ? mCameras[index] : nullptr; }

void LotCameraPair::Update()
{
    LotCameraWorld& world = *LotCameraWorld::Get();
    void* const active = world.ActivePlayerControl();
    if (LotCamera* first = mCameras[0]) {
        world.MakePlayerControlActive(0);
        first->Update();
        // Read after the update, so the shared yaw carries this frame's turn; the second camera's
        // yaw is not shared here.
        world.SetSharedCameraYaw(first->GetTarget().yaw);
    }
    if (LotCamera* second = mCameras[1]; second && world.SecondPlayerActive()) {
        world.MakePlayerControlActive(1);
        second->Update();
    }
    world.RestoreActivePlayerControl(active);
}
