// The game as the lot cameras see it: the registry answers the cameras' questions about the players'
// camera directors, the active player control, the world clock's pause, the two-player flag, the settings'
// two invert-camera options (cursor control: invert camera rotation; direct control: invert second camera), the room under a tile (the room manager's room at level 1, merged rooms by their
// merged id) and the lot level's walls' per-room cutaway flags. A registry installs one at construction and
// takes it away when destroyed; it also installs the people's view-heading reader over the shared camera
// yaw (`ReadSharedCameraYaw`). Questions whose services are not built yet (interactors, the selected
// person's bones and the pads through the cursor tools' input focus) keep the "nothing there" answers.
// Application thread only.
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
    u16   RoomAt(s32 x, s32 y) const override;
    bool  RoomCutawayFlagged(u16 room, s32 player) const override;
    bool  InvertTurn(s32 player, bool direct) const override;
    bool  Paused() const override;
    bool  SecondPlayerActive() const override;
    ERFont* DebugFont() const override;   // the registry's UI font
    void  FadeOutCloseUpEffect(s32 player) override;   // the player's director's close-up blur

    f32   GetSharedCameraYaw() const { return mSharedCameraYaw; }
    // The shared camera yaw of the installed registry world (0 when the installed world is not one): the
    // heading of the player's view that the people turn towards.
    static f32 ReadSharedCameraYaw();

private:
    GameRegistry* mRegistry;
    f32           mSharedCameraYaw = 0.0f;
};
