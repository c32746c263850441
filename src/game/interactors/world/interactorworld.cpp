// The cursor tools' questions about the lot and the players (see interactors/world/interactorworld.h).
#include "interactors/world/interactorworld.h"

#include "camera/cameradirector.h"
#include "characters/kinanimcontrollerbase.h"
#include "kin/kinanimcontroller.h"
#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/registryselection.h"
#include "interactors/interactormanager.h"
#include "simulator/world/gameflowflags.h"

namespace {

// Answers questions about the lot's geometry and the state of the two players, reading the room
// manager, lot level and game registry afresh on each call. The grid functions take off the lot
// origin, round to a whole corner and add the origin back, while the bounds functions compare with
// the room manager's size and leave the origin out. A person's position comes from the animation
// controller first and falls back to the tile. MarkSocialReady is the one function that changes
// people; the others write at most through their output pointers.
constexpr f32 kPlacedLengthSquared = 0.5f;   // a body centre nearer the origin is not placed yet
constexpr u32 kTrackedHead = 1;
constexpr u32 kTrackedCentre = 2;

// Rounds to the nearest whole number, halves upward from the truncated value.
s32 RoundHalfUp(f32 v)
{
    // The conversion drops the fraction, and what is left over decides the step up: 2.5 leaves 0.5
    // and gives 3, 2.4 leaves 0.4 and gives 2.
    const s32 i = s32(v);
    return v - f32(i) >= 0.5f ? i + 1 : i;
}

// The point of a tile's corner: x from its first byte, y from its second, z its level.
EVector3 TileCorner(const TileLocation& tile)
{
    EVector3 point;
    tile.ToPoint(point);
    return point;
}

// Null for a null object, for one that is not a Person and for a controller of another type, so
// callers need only one test.
KinAnimController* ControllerOf(WorldObjectImpl* person)
{
    Person* p = dynamic_cast<Person*>(person);
    return p ? dynamic_cast<KinAnimController*>(p->GetAnimController()) : nullptr;
}

// The height of a non-flat point: the head's (tracked point 1), or 0 without a controller.
f32 HeadHeight(const KinAnimController* controller)
{
    if (!controller)
        return 0.0f;
    f32 head[3] = {0.0f, 0.0f, 0.0f};
    controller->GetTrackedPoint(kTrackedHead, head);
    return head[2];
}

// Flat wins over keepHigher. Otherwise a previous height of 2.0 survives a head at 1.6 when
// keepHigher is set, and is replaced by 1.6 when it is not.
void ApplyHeight(EVector3* point, const KinAnimController* controller, bool flat, bool keepHigher, f32 previousZ)
{
    if (flat) {
        point->z = 0.0f;
        return;
    }
    const f32 h = HeadHeight(controller);
    point->z = keepHigher && previousZ > h ? previousZ : h;
}

}  // namespace

namespace InteractorUtil {

void GetLotOrigin(f32* x, f32* y)
{
    *x = gLotLevel ? gLotLevel->GetOriginX() : 0.0f;
    *y = gLotLevel ? gLotLevel->GetOriginY() : 0.0f;
}

void PointToGridCorner(const EVector3& point, s32* ix, s32* iy)
{
    f32 ox, oy;
    GetLotOrigin(&ox, &oy);
    *ix = RoundHalfUp(point.x - ox);
    *iy = RoundHalfUp(point.y - oy);
}

void SnapToGridCorner(EVector3* out, const EVector3& point)
{
    s32 ix, iy;
    PointToGridCorner(point, &ix, &iy);
    f32 ox, oy;
    GetLotOrigin(&ox, &oy);
    // With an origin of 0.25, an x of 3.9 is 3.65 from the origin, rounds to corner 4 and comes
    // back as 4.25.
    out->x = f32(ix) + ox;
    out->y = f32(iy) + oy;
}

void ClampToLot(EVector3* point)
{
    if (!gRoomManager)
        return;
    // A grid 64 wide holds x within 1 to 63; a point exactly on a bound is left alone.
    const f32 maxX = f32(gRoomManager->GetWidth() - 1), maxY = f32(gRoomManager->GetHeight() - 1);
    if (point->x < 1.0f)
        point->x = 1.0f;
    else if (point->x > maxX)
        point->x = maxX;
    if (point->y < 1.0f)
        point->y = 1.0f;
    else if (point->y > maxY)
        point->y = maxY;
}

bool IsOutsideLot(const EVector3& point)
{
    // Without a room manager both this and IsTileInLot answer false, so neither can stand in for
    // the negation of the other.
    if (!gRoomManager)
        return false;
    const f32 maxX = f32(gRoomManager->GetWidth() - 1), maxY = f32(gRoomManager->GetHeight() - 1);
    return point.x < 1.0f || point.x > maxX || point.y < 1.0f || point.y > maxY;
}

bool IsTileInLot(const WorldObjectImpl* object)
{
    if (!object || !gRoomManager)
        return false;
    TileLocation tile;
    object->GetTileLocation(&tile);
    // Tiles count from 0 here, whereas the point tests start at 1: a grid 64 wide accepts tiles 0
    // to 63.
    return tile.GetX() >= 0 && tile.GetX() <= gRoomManager->GetWidth() - 1 && tile.GetY() >= 0 &&
           tile.GetY() <= gRoomManager->GetHeight() - 1;
}

u16 GetRoomAt(const TileLocation& tile)
{
    return gRoomManager ? gRoomManager->GetRoomIdAt(tile) : 0;
}

void GetObjectGroundPoint(EVector3* out, const WorldObjectImpl* object)
{
    if (!object)
        return;
    TileLocation tile;
    object->GetTileLocation(&tile);
    *out = TileCorner(tile);
    // The tile's corner carries its level in z, which a ground point must not keep.
    out->z = 0.0f;
}

void GetPersonPoint(EVector3* out, WorldObjectImpl* person, bool flat, bool keepHigher)
{
    if (!person)
        return;
    // Read before the point is overwritten below, because keepHigher compares with the height the
    // caller passed in.
    const f32 previousZ = out->z;
    const KinAnimController* controller = ControllerOf(person);
    if (controller) {
        f32 centre[3] = {0.0f, 0.0f, 0.0f};
        controller->GetTrackedPoint(kTrackedCentre, centre);
        *out = {centre[0], centre[1], centre[2]};
        ApplyHeight(out, controller, flat, keepHigher, previousZ);
        if (out->x * out->x + out->y * out->y + out->z * out->z >= kPlacedLengthSquared)
            return;
    }
    // Reached without a controller, or when the point just built lies too near the origin.
    // ApplyHeight then replaces the level that the corner brings in z.
    TileLocation tile;
    person->GetTileLocation(&tile);
    *out = TileCorner(tile);
    ApplyHeight(out, controller, flat, keepHigher, previousZ);
}

bool IsPlayerBusy(s32 player)
{
    const CameraDirector* director = CurrentGameRegistry().GetCameraDirector(player);
    return director && director->IsBusy();
}

bool IsOtherPlayerInLiveMode(s32 player)
{
    if (gGameFlowFlags.twoPlayer == 0)
        return true;
    const s32 other = player == 1 ? 0 : 1;
    const InteractorManager* manager = InteractorManager::Instance();
    static const s32 kLiveKinds[] = {1, 0, 7};   // character cursor, direct control, social mode
    // One matching tool is enough, and the order of the kinds does not affect the answer.
    for (s32 kind : kLiveKinds)
        if (manager->GetInteractor(other, kind))
            return true;
    return false;
}

bool MarkSocialReady(s32 player)
{
    if (gGameFlowFlags.twoPlayer == 0)
        return false;
    Person* person = PersonFacetOf(RegistrySelection::GetPlayerSelection(player));
    if (!person)
        return false;
    // An existing partner settles the matter before the other player is looked at, and the pending
    // release is left as it was.
    if (person->GetSocialPartner()) {
        person->SetBusy(1);
        return true;
    }
    // The selection of a player outside 0..1 is null, so only a real other player's person can match.
    Person* other = PersonFacetOf(RegistrySelection::GetPlayerSelection((player + 1) % 2));
    // Both conditions are needed: a stop must be pending, and the partner must be this very
    // person, compared as the PersonInterface part of the object.
    if (other && other->GetPendingStop() != 0 &&
        other->GetSocialPartner() == static_cast<PersonInterface*>(person)) {
        person->SetBusy(1);
        person->SetPendingRelease(1);
        return true;
    }
    return false;
}

}  // namespace InteractorUtil
