#include "registry/registrycameraworld.h"

#include "camera/cameradirectoreffects.h"
#include "lot/lotlevel.h"
#include "lot/walls.h"
#include "camera/lotcamera.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "simulator/navigation/sceneroomqueries.h"
#include "simulator/world/worldglobals.h"
#include "stubs/lotp_cameradirector_stub.h"
#include "stubs/wm_gameflow_stub.h"

u32 RegistryCameraWorld::DirectorState(s32 player) const
{
    const CameraDirector* director = mRegistry->GetCameraDirector(player);
    return director ? director->state : 0;
}

void RegistryCameraWorld::FadeOutCloseUpEffect(s32 player)
{
    if (CameraDirector* director = mRegistry->GetCameraDirector(player))
        ::FadeOutCloseUpEffect(director->GetEffectGroup());
}

void* RegistryCameraWorld::ActivePlayerControl() const { return mRegistry->GetActivePlayerControl(); }

void RegistryCameraWorld::RestoreActivePlayerControl(void* control) { mRegistry->SetActivePlayerControl(control); }

void RegistryCameraWorld::MakePlayerControlActive(s32 player)
{
    mRegistry->SetActivePlayerControl(mRegistry->GetCameraDirector(player));
}

bool RegistryCameraWorld::Paused() const { return gWorldGlobals && gWorldGlobals->IsPaused(); }

bool RegistryCameraWorld::SecondPlayerActive() const { return gGameFlowFlags.twoPlayer != 0; }

ERFont* RegistryCameraWorld::DebugFont() const { return mRegistry->GetUIFont(); }

u16 RegistryCameraWorld::RoomAt(s32 x, s32 y) const
{
    if (!gRoomManager)
        return LotCamera::kNoRoom;
    const u16 room = SceneRoomQueries::RoomAtTile(x, y);
    return room <= 65530 ? u16(SceneRoomQueries::MergedRoom(room)) : room;
}

bool RegistryCameraWorld::RoomCutawayFlagged(u16 room, s32 player) const
{
    const LotLevel* level = mRegistry->GetLotLevel();
    const WallSet*  walls = level ? level->GetWalls() : nullptr;
    return walls && walls->GetRoomAllOpaque(room, player) != 0 && walls->GetRoomEnclosed(room, player) != 0;
}

bool RegistryCameraWorld::InvertTurn(s32, bool direct) const
{
    const SettingsBlock* settings = mRegistry->GetSettingsBlock();
    if (!settings)
        return false;
    return (direct ? settings->GetInvertSecondCamera() : settings->GetInvertCameraRotation()) != 0;
}

f32 RegistryCameraWorld::ReadSharedCameraYaw()
{
    const auto* world = dynamic_cast<const RegistryCameraWorld*>(LotCameraWorld::Get());
    return world ? world->GetSharedCameraYaw() : 0.0f;
}
