// Object model placement: where the model of a simulation object stands (see objectmodel.h).
//
// Every model matrix is built in tile terms (the turn about the vertical axis, the scale along the tile
// axes, then the translation) and then has its first two columns exchanged in every row, which maps tile x and y onto the
// engine's axes. The facing is the direction (eighths of a turn) times pi/4.
#include <cmath>

#include "foundation/tilemath.h"
#include "lot/lotlevel.h"
#include "objectmodels/objectmodel.h"
#include "scene/e_level.h"
#include "scene/e_light.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace {

constexpr f32 kSlotUnit = 0.0625f;           // slot offsets are sixteenths of a tile
constexpr f32 kShadowRaise = 0.1f;
constexpr f32 kPortalReach = 0.5f;

// The turn about z, the scale along the tile axes, then the translation, with the first two columns
// exchanged. The scale is the tile's: a hedge in a row along tile x is stretched along tile x whichever way
// its model is turned (scaled before the turn, the quarter-turned hedge would stretch across its row).
EMatrix4 TileMatrix(const f32* position, const f32* scale, f32 angle)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    EMatrix4 m;
    const f32 rows[4][4] = {
        {scale[0] * c, scale[1] * s, 0.0f, 0.0f},
        {-scale[0] * s, scale[1] * c, 0.0f, 0.0f},
        {0.0f, 0.0f, scale[2], 0.0f},
        {position[0], position[1], position[2], 1.0f},
    };
    for (u32 r = 0; r < 4; ++r) {
        m.m[4 * r + 0] = rows[r][1];
        m.m[4 * r + 1] = rows[r][0];
        m.m[4 * r + 2] = rows[r][2];
        m.m[4 * r + 3] = rows[r][3];
    }
    return m;
}

void Rotate(f32* xy, f32 angle)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    const f32 x = xy[0], y = xy[1];
    xy[0] = x * c - y * s;
    xy[1] = x * s + y * c;
}

// The room key of the tile under a tile-space point.
u32 RoomKeyAt(f32 x, f32 y)
{
    if (!gRoomManager)
        return 0;
    TileLocation tile;
    tile.SetFromFloats(0, x, y);
    return gRoomManager->GetRoomIdAt(tile);
}

} // namespace

EMatrix4 IKinsObjectModel::BuildTileMatrix(const f32* position, const f32* scale, f32 angle)
{
    return TileMatrix(position, scale, angle);
}

void IKinsObjectModel::OwnerTilePosition(f32* out) const
{
    TileLocation tile;
    kinOwner->GetTileLocation(&tile);
    out[0] = f32(tile.GetX()) + (lotLevel ? lotLevel->GetOriginX() : LotLevel::kOriginDefault);
    out[1] = f32(tile.GetY()) + (lotLevel ? lotLevel->GetOriginY() : LotLevel::kOriginDefault);
    out[2] = 0.0f;
}

void IKinsObjectModel::PlaceAtOwner()
{
    if (!kinOwner)
        return;
    facingAngle = f32(kinOwner->GetObjectData(kFieldDirection)) * ObjectData::kDirectionStep;
    f32 position[3];
    OwnerTilePosition(position);
    const f32 scale[3] = {1.0f, 1.0f, 1.0f};
    Place(position, scale, facingAngle);
}

void IKinsObjectModel::PlaceOnOwnerTile()
{
    if (!kinOwner)
        return;
    f32 position[3];
    OwnerTilePosition(position);
    const f32 unit[3] = {1.0f, 1.0f, 1.0f};
    SetMatrix(TileMatrix(position, unit, f32(kinOwner->GetObjectData(kFieldDirection)) * ObjectData::kDirectionStep));
}

void IKinsObjectModel::Place(const f32* position, const f32* scale, f32 angle)
{
    if (!model || !kinOwner)
        return;
    const f32 originX = lotLevel ? lotLevel->GetOriginX() : LotLevel::kOriginDefault;
    const f32 originY = lotLevel ? lotLevel->GetOriginY() : LotLevel::kOriginDefault;

    // A portal belongs to the rooms on both of its sides.
    if (kinOwner->GetCategory() == kCategoryPortal && kinOwner->IsPortal()) {
        f32 front[2] = {0.0f, kPortalReach}, back[2] = {0.0f, -kPortalReach};
        Rotate(front, angle);
        Rotate(back, angle);
        locate = GetRoomForTileKey;
        locate2 = GetRoomForTileKey;
        locateContext = RoomKeyAt(position[0] + front[0], position[1] + front[1]);
        locate2Context = RoomKeyAt(position[0] + back[0], position[1] + back[1]);
    }

    placementAngle = angle;
    for (u32 i = 0; i < 3; ++i)
        placementScale[i] = scale[i];

    // Outdoors: the room of the tile under the model; the map's edge tiles are never looked up.
    u16 roomId = 0;
    const s32 tileX = s32(position[0] - originX), tileY = s32(position[1] - originY);
    if (gRoomManager && tileX >= 1 && tileX < gRoomManager->GetWidth() - 1 && tileY >= 1 &&
        tileY < gRoomManager->GetHeight() - 1)
        roomId = gRoomManager->GetRoomId(TileLocation(tileX, tileY, 0));
    RoomScorer* scorer = RoomScorer::GetActive();
    Room* room = scorer ? scorer->FindRoom(roomId) : nullptr;
    if (!room || room->IsOutdoors())
        stateFlags |= kOutdoors;
    else
        stateFlags &= ~kOutdoors;

    // An explicit position of the owner (its stored pair: tile x, tile y, lot origin included) stands in for
    // x and y; the height, and below what the containers add, stay.
    f32 at[3] = {position[0], position[1], position[2]};
    f32 explicitX = 0.0f, explicitY = 0.0f;
    if (kinOwner->GetStoredPair(&explicitX, &explicitY)) {
        at[0] = explicitX;
        at[1] = explicitY;
    }

    EMatrix4 matrix = TileMatrix(at, scale, angle);

    // Carried by a person: this model and everything it holds follow the holder.
    if (u16(kinOwner->GetObjectData(kFieldCarry)) & kCarriedBit) {
        WorldObjectImpl* holder = kinOwner->FindObjectById(kinOwner->GetObjectData(kFieldHolder));
        if (holder && holder->IsPerson()) {
            SetCursorFlags(GetCursorFlags() | kDisplayLifted | kDisplayLiftedHigh);
            for (s32 i = 0; i < kinOwner->GetContainerSlotCount(); ++i) {
                WorldObjectImpl* held = kinOwner->GetContainerSlotOccupant(i);
                IKinsObjectModel* heldModel = held && held != kinOwner ? ModelOf(held) : nullptr;
                if (!heldModel)
                    continue;
                heldModel->SetCursorFlags(GetCursorFlags() | kDisplayLifted | kDisplayLiftedHigh);
                heldModel->NotifyMoved();
            }
        }
    }

    // Contained: the slot offsets of every container outward, each turned by that container's facing.
    if (kinOwner->IsInContainer() && !kinOwner->IsMultiTile()) {
        f32 offset[2] = {0.0f, 0.0f};
        f32 levels = 0.0f;
        WorldObjectImpl* at = kinOwner;
        for (s32 guard = 16; guard > 0; --guard) {
            WorldObjectImpl* container = at->GetContainer();
            if (!container || container == at)
                break;
            if (const BalloonRecordC* slot = container->GetContainerSlot(at->GetContainerSlotIndex())) {
                offset[0] += slot->offset[0] * kSlotUnit;
                offset[1] += slot->offset[1] * kSlotUnit;
                levels += slot->height;
            }
            Rotate(offset, f32(container->GetObjectData(kFieldDirection)) * ObjectData::kDirectionStep);
            at = container;
        }
        // In tile terms: tile x is the engine's y after the exchange.
        matrix.m[12] += offset[1];
        matrix.m[13] += offset[0];
        matrix.m[14] += TileMath::LevelToHeight(levels);
    }

    SetMatrixAndFollow(matrix);
}

void IKinsObjectModel::SetMatrixAndFollow(const EMatrix4& matrix)
{
    SetMatrix(matrix);
    // The facing from the final matrix: its first row is (sin, cos) after the exchange.
    facingAngle = std::atan2(placementMatrix.m[0], placementMatrix.m[1]);
    NotifyAttached();
    PlaceShadowInstance();
    MoveObjectLight();
    if (level)
        level->ReassignRoom(this);
}

void IKinsObjectModel::NotifyAttached()
{
    for (u32 i = 0; i < mAttachedCount; ++i)
        mAttached[i]->NotifyMoved();
}

void IKinsObjectModel::PlaceShadowInstance()
{
    if (!mShadowInstance || mShadowInstance == this)
        return;
    EMatrix4 raised = placementMatrix;
    raised.m[14] += kShadowRaise;
    mShadowInstance->SetMatrix(raised);
}

void IKinsObjectModel::FollowHolder()
{
    if (!kinOwner)
        return;
    WorldObjectImpl* holder = kinOwner->FindObjectById(kinOwner->GetObjectData(kFieldHolder));
    if (!holder || !(GetCursorFlags() & kDisplayLiftedHigh))
        return;
    const f32 turn = f32(kinOwner->GetObjectData(kFieldDirection)) * ObjectData::kDirectionStep;
    IKinInstance* holderInstance = holder->GetPresentationInstance();
    if (!holder->IsPerson()) {
        IKinsObjectModel* holderModel = ModelOf(holder);
        if (!holderModel)
            return;
        holderPosition[0] = holderModel->sphere[0];
        holderPosition[1] = holderModel->sphere[1];
        holderPosition[2] = holderModel->GetTop();
        facingAngle = turn + holderModel->facingAngle;
    } else {
        f32 forward[3] = {0.0f, 0.0f, 0.0f};
        EMatrix4 carry;
        if (!holderInstance || !holderInstance->GetCarry(holderPosition, forward, carry))
            return;
        for (u32 column = 0; column < 4; ++column)
            carry.m[8 + column] = -carry.m[8 + column];
        SetMatrix(carry);
        facingAngle = turn + std::atan2(forward[1], forward[0]);
        if (GetCursorFlags() & kDisplayShadowOnly) {
            PlaceShadowInstance();
            return;
        }
    }
    PlaceAtHolder();
}

void IKinsObjectModel::PlaceAtHolder()
{
    // The mirror in x and y, the turn, then the holder position (the mirror turns the model about its own
    // centre; the position stays where the holder is).
    const f32 c = std::cos(facingAngle), s = std::sin(facingAngle);
    EMatrix4 m;
    const f32 rows[4][4] = {{-c, -s, 0.0f, 0.0f},
                            {s, -c, 0.0f, 0.0f},
                            {0.0f, 0.0f, 1.0f, 0.0f},
                            {holderPosition[0], holderPosition[1], holderPosition[2], 1.0f}};
    for (u32 r = 0; r < 4; ++r)
        for (u32 col = 0; col < 4; ++col)
            m.m[4 * r + col] = rows[r][col];
    SetMatrix(m);
    PlaceShadowInstance();
}

// ---- Room callbacks ---------------------------------------------------------------------------------------

void IKinsObjectModel::AnswerRoomNumber(u32 number, s16* floor, s16* room)
{
    u16 merged = u16(number);
    if (u16(number) < IKinsObjectModel::kFirstPlainKey)
        if (RoomScorer* scorer = RoomScorer::GetActive())
            if (Room* found = scorer->FindRoom(s32(u16(number))))
                merged = found->GetGroup();
    if (floor)
        *floor = s16(number);
    if (room)
        *room = s16(merged);
}

void IKinsObjectModel::GetRoomForTileKey(u32 context, s32 mode, s16* floor, s16* room)
{
    if (mode == 0)
        AnswerRoomNumber(context, floor, room);
}

void IKinsObjectModel::GetRoomFromOwner(u32 context, s32 mode, s16* floor, s16* room)
{
    if (mode != 0)
        return;
    WorldObjectImpl* owner = gObjectModule ? gObjectModule->GetObjectById(s32(s16(context))) : nullptr;
    AnswerRoomNumber(owner ? u16(owner->GetObjectData(kFieldRoom)) : 0u, floor, room);
}
