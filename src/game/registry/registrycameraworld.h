// The game as the lot cameras see it: the registry answers the cameras' questions about the players'
// camera directors, the active player control, the world clock's pause, the two-player flag and the
// renderer's screen. A registry installs one at construction and takes it away when destroyed. Questions
// whose services are not built yet (interactors, the selected person's bones, the lot's rooms and the pads
// through the cursor tools' input focus) keep the "nothing there" answers. Application thread only.
#pragma once

#include "camera/lotcameraworld.h"

class GameRegistry;

class RegistryCameraWorld : public LotCameraWorld {
public:
    explicit RegistryCameraWorld(GameRegistry* registry) : mRegistry(registry) {}

    u32   DirectorState(s32 player) const override;
    void* ActivePlayerControl() const override;
    void  RestoreActivePlayerControl(void* control) override;
    void  MakePlayerControlActive(s32 player) override;
    void  SetSharedCameraYaw(f32 yaw) override { mSharedCameraYaw = yaw; }
    bool  Paused() const override;
    bool  SecondPlayerActive() const override;
    void  ScreenSize(s32* width, s32* height) const override;
    f32   Aspect() const override;

    f32   GetSharedCameraYaw() const { return mSharedCameraYaw; }

private:
    GameRegistry* mRegistry;
    f32           mSharedCameraYaw = 0.0f;
};
