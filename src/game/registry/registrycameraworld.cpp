/*
 * Answers the lot cameras by looking up the registry, the simulator's globals and the interactor
 * manager afresh on each call, so a camera sees the state of that moment. The shared yaw is the
 * exception: it is stored in the object and read back through the installed world. A lookup that
 * finds nothing generally gives a neutral answer such as 0, false or kNoRoom, so the cameras can
 * ask before a lot, person or tool exists.
 */
#include "registry/registrycameraworld.h"

#include "camera/cameradirectoreffects.h"
#include "characters/kininstance.h"
#include "lot/lotlevel.h"
#include "lot/walls.h"
#include "camera/lotcamera.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/sceneroomqueries.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/personinterface.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/worldglobals.h"
#include "camera/cameradirector.h"
#include "interactors/interactormanager.h"
#include "simulator/world/gameflowflags.h"

namespace {

constexpr s32 kRightStick = 1;
constexpr s32 kPersonComponent = 2;       // the person interface of an object's components
constexpr s32 kCameraAttribute = 17;      // with the instance's mode word 1: the camera's state 4
constexpr u32 kCameraPersonData = 30;     // nonzero: a close person may lower the near plane

// Kind -1 asks for the player's active tool whatever its kind; the direct and social queries below
// pass a particular kind instead.
Interactor* ActiveInteractor(s32 player) { return InteractorManager::Instance()->GetInteractor(player, -1); }

f32 RightStick(s32 player, s32 axis, u32 focus)
{
    const EController* controller = EPlayerPorts::GetController(player);
    return controller ? controller->GetStick(kRightStick, axis, focus) : 0.0f;
}

} // namespace

u32 RegistryCameraWorld::DirectorState(s32 player) const
{
    const CameraDirector* director = mRegistry->GetCameraDirector(player);
    // 0 also stands for a player without a director, so a caller cannot tell that from a director
    // in state 0.
    return director ? u32(director->state) : 0;
}

void RegistryCameraWorld::FadeOutCloseUpEffect(s32 player)
{
    // The leading :: is needed: inside this class the plain name finds the member, which hides the
    // free function.
    if (CameraDirector* director = mRegistry->GetCameraDirector(player))
        ::FadeOutCloseUpEffect(director->GetEffects());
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
    // Ids up to 65530 are replaced by their merged room's id, while 65531 to 65535 are returned as
    // they are. Room 12 goes through MergedRoom; 65535 does not.
    const u16 room = SceneRoomQueries::RoomAtTile(x, y);
    return room <= 65530 ? u16(SceneRoomQueries::MergedRoom(room)) : room;
}

bool RegistryCameraWorld::RoomCutawayFlagged(u16 room, s32 player) const
{
    const LotLevel* level = mRegistry->GetLotLevel();
    const WallSet*  walls = level ? level->GetWalls() : nullptr;
    // Both wall queries must be nonzero for the room and player; with no lot level or no walls the
    // answer is false.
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
    // The cast gives null when no world is installed or when it is of another class, and the yaw
    // then reads 0.
    const auto* world = dynamic_cast<const RegistryCameraWorld*>(LotCameraWorld::Get());
    return world ? world->GetSharedCameraYaw() : 0.0f;
}

bool RegistryCameraWorld::HasInteractor(s32 player) const { return ActiveInteractor(player) != nullptr; }

bool RegistryCameraWorld::GetCursor(s32 player, f32* x, f32* y) const
{
    // Both outputs are written even without a tool, as 0, so the result is what tells a missing
    // tool from a cursor at the origin.
    const Interactor* tool = ActiveInteractor(player);
    *x = tool ? tool->position[0] : 0.0f;
    *y = tool ? tool->position[1] : 0.0f;
    return tool != nullptr;
}

void RegistryCameraWorld::SetCursor(s32 player, f32 x, f32 y)
{
    if (Interactor* tool = ActiveInteractor(player)) {
        tool->position[0] = x;
        tool->position[1] = y;
    }
}

bool RegistryCameraWorld::InteractorBusy(s32 player) const
{
    const Interactor* tool = ActiveInteractor(player);
    return tool && tool->IsBusy();
}

bool RegistryCameraWorld::InteractorIsDirect(s32 player) const
{
    return InteractorManager::Instance()->GetInteractor(player, kInteractorDirect) != nullptr;
}

bool RegistryCameraWorld::InteractorIsDirectOrSocial(s32 player) const
{
    const InteractorManager* manager = InteractorManager::Instance();
    return manager->GetInteractor(player, kInteractorDirect) || manager->GetInteractor(player, kInteractorSocial);
}

// Starts from a default CameraPerson, so whatever the person lacks keeps its default. The result
// says only that a person is selected: true can come with hasInstance unset.
bool RegistryCameraWorld::GetPerson(s32 player, CameraPerson* out) const
{
    *out = CameraPerson();
    WorldObjectImpl* person = mRegistry->GetPlayerSelection(player);
    if (!person)
        return false;
    // Index 17 needs at least 18 attributes, hence the strict comparison.
    if (person->GetAttributeCount() > kCameraAttribute)
        out->attribute17 = person->GetAttribute(kCameraAttribute);
    if (auto* data = static_cast<PersonInterface*>(ObjectComponents::Get(*person, kPersonComponent)))
        out->dataWord30 = data->GetPersonData(kCameraPersonData);
    TileLocation tile;
    person->GetTileLocation(&tile);
    EVector3 point;
    tile.ToPoint(point);
    out->tileX = point.x;
    out->tileY = point.y;
    // Bones and mode word are read only from a shown instance; callers must check hasInstance
    // before relying on them.
    if (const IKinInstance* instance = person->GetPresentationInstance()) {
        out->hasInstance = true;
        out->bone1 = instance->GetBonePosition(1);
        out->bone2 = instance->GetBonePosition(2);
        out->instanceMode = instance->modeWord;
    }
    return true;
}

bool RegistryCameraWorld::PersonTile(s32 player, f32* x, f32* y) const
{
    *x = *y = 0.0f;
    WorldObjectImpl* person = mRegistry->GetPlayerSelection(player);
    if (!person)
        return false;
    TileLocation tile;
    person->GetTileLocation(&tile);
    // The lot origin shifts lot tiles into cursor units: a tile x of 10.5 with an origin of 32
    // gives 42.5. GetPerson reports its point without this shift.
    const f32* origin = mRegistry->GetLotOrigin();
    *x = tile.GetXAsFloat() + origin[0];
    *y = tile.GetYAsFloat() + origin[1];
    return true;
}

void RegistryCameraWorld::LotSize(s32* width, s32* height) const
{
    // Without a room manager there is no grid to measure, so the base class supplies the size.
    if (!gRoomManager) {
        LotCameraWorld::LotSize(width, height);
        return;
    }
    *width = gRoomManager->GetWidth();
    *height = gRoomManager->GetHeight();
}

f32 RegistryCameraWorld::RightStickX(s32 player, u32 focus) const { return RightStick(player, 0, focus); }

f32 RegistryCameraWorld::RightStickY(s32 player, u32 focus) const { return RightStick(player, 1, focus); }
