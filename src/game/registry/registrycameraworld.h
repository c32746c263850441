// The game as the lot cameras see it: the registry answers the cameras' questions about the players'
// camera directors, the active player control, the world clock's pause, the two-player flag, the settings'
// two invert-camera options (cursor control: invert camera rotation; direct control: invert second camera),
// the room under a tile (the room manager's room at level 1, merged rooms by their merged id), the lot's size
// (the room manager's grid) and the lot level's walls' per-room cutaway flags. The players' cursor tools come
// from the interactor manager: whether the player has an active one, its cursor (lot units) and busy words,
// whether it is the direct (kind 0) or the social (kind 7) tool. The player's selected person is the
// registry's selection: its attribute 17, its person data word 30, its tile location as a point, and, when
// its presentation shows an instance, that instance's bones 1 and 2 and its mode word; the tile the cursor is
// set to for it is its tile's centre in cursor units (tile plus the registry's lot origin). The right stick
// is stick 1 of the player's controller, read through the camera's input focus handle (0, which is never a
// layer's handle, sees what no layer claims); no controller bound, no deflection.
//
// A registry installs one at construction and takes it away when destroyed; it also installs the people's
// view-heading reader over the shared camera yaw (`ReadSharedCameraYaw`). Application thread only.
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
    bool  HasInteractor(s32 player) const override;
    bool  GetCursor(s32 player, f32* x, f32* y) const override;
    void  SetCursor(s32 player, f32 x, f32 y) override;
    bool  InteractorBusy(s32 player) const override;
    bool  InteractorIsDirect(s32 player) const override;
    bool  InteractorIsDirectOrSocial(s32 player) const override;
    bool  GetPerson(s32 player, CameraPerson* out) const override;
    bool  PersonTile(s32 player, f32* x, f32* y) const override;
    void  LotSize(s32* width, s32* height) const override;
    f32   RightStickX(s32 player, u32 focus) const override;
    f32   RightStickY(s32 player, u32 focus) const override;
    void  FadeOutCloseUpEffect(s32 player) override;   // the player's director's close-up blur

    f32   GetSharedCameraYaw() const { return mSharedCameraYaw; }
    // The shared camera yaw of the installed registry world (0 when the installed world is not one): the
    // heading of the player's view that the people turn towards.
    static f32 ReadSharedCameraYaw();

private:
    GameRegistry* mRegistry;
    f32           mSharedCameraYaw = 0.0f;
};
