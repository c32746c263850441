// Multi-tile objects and portals: one model for a group of parts, and the wall piece and room of a door or
// window (see objectmodel.h).
#include "lot/lotlevel.h"
#include "lot/wallparts.h"
#include "lot/walls.h"
#include "objectmodels/objectmanager.h"
#include "objectmodels/objectmodel.h"
#include "objectmodels/tilerect.h"
#include "scene/e_light.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectcomponents.h"

namespace {

constexpr u32 kNoEdge = 0;
constexpr s32 kPortalPatternWord = s32(Objd::kWallPattern / 2);   // not the opening kind

// The object leading the owner's group (the owner when it is no part).
WorldObjectImpl* GroupObject(WorldObjectImpl* owner)
{
    auto* part = static_cast<IMultiTileObject*>(ObjectComponents::Get(*owner, 3));
    IMultiTileObject* lead = part ? part->GetLeadPart() : nullptr;
    MultiTileWorldObject* object = lead ? lead->GetMultiTileObject() : nullptr;
    return object ? static_cast<WorldObjectImpl*>(object) : owner;
}

// The outermost rows of the room map (the edge test of the room manager).
bool OnOutermostRow(const TileLocation& tile) { return !gRoomManager || gRoomManager->IsOnBorder(tile); }

} // namespace

void IKinsMultiTileObjectModel::PlaceMultiTile()
{
    if (!kinOwner)
        return;
    f32 base[2];
    WorldObjectImpl* group = GroupObject(kinOwner);
    if (!group->IsPortal()) {
        TileRect::OfGroup(kinOwner).GetCentre(&base[0], &base[1]);
    } else {
        TileLocation tile;
        kinOwner->GetTileLocation(&tile);
        base[0] = f32(tile.GetX());
        base[1] = f32(tile.GetY());
    }
    const f32 position[3] = {base[0] + (lotLevel ? lotLevel->GetOriginX() : LotLevel::kOriginDefault),
                             base[1] + (lotLevel ? lotLevel->GetOriginY() : LotLevel::kOriginDefault), 0.0f};
    const f32 unit[3] = {1.0f, 1.0f, 1.0f};
    Place(position, unit, f32(kinOwner->GetObjectData(kFieldDirection)) * ObjectData::kDirectionStep);

    if (kinOwner->IsPortalWithoutTypeFlag15()) {
        FindWallPiece();
        for (u32 side = 0; side < kAttachments; ++side)
            if (EIPortalPointLight* light = GetPortalLight(side))
                light->Update();
    }
}

EIWallPart* IKinsObjectModel::FindWallPiece()
{
    wallPiece = nullptr;
    WallSet* walls = lotLevel ? lotLevel->GetWalls() : nullptr;
    if (!kinOwner || !kinOwner->IsPortal() || !walls)
        return nullptr;
    TileLocation tile;
    kinOwner->GetTileLocation(&tile);
    // The portal component reports no edge of its own: the wall is the first edge of the tile whose pattern
    // is the portal's.
    u32 edge = kNoEdge;
    if (!OnOutermostRow(tile)) {
        const TileWalls tileWalls = gRoomManager->GetTileWalls(tile);
        const u16 pattern = u16(kinOwner->GetDefinitionWord(kPortalPatternWord));
        for (u32 bit = TileWalls::FirstEdge(tileWalls.edges); bit; bit = TileWalls::NextEdge(tileWalls.edges, bit)) {
            if (tileWalls.GetEdgePattern(bit) == pattern) {
                edge = bit;
                break;
            }
        }
    }
    if (edge != kNoEdge)
        wallPiece = walls->FindPiece(edge, tile);
    return wallPiece;
}

s32 IKinsObjectModel::GetWallPieceRoomKey(bool refresh)
{
    if (refresh)
        wallPiece = nullptr;
    if (!kinOwner || !kinOwner->IsPortal())
        return -1;
    if (!wallPiece && !FindWallPiece())
        return -1;
    return wallPiece->GetFarRoom();
}

void IKinsObjectModel::GetRoomFromWallPiece(u32 context, s32 mode, s16* floor, s16* room)
{
    if (mode != 0 || !gLotObjectManager)
        return;
    IKinsObjectModel* model = gLotObjectManager->FindByKey(context);
    if (!model)
        return;
    const s32 key = model->GetWallPieceRoomKey(false);
    AnswerRoomNumber(u32(u16(s16(key))), floor, room);
}
