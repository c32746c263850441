// Wall objects: a model against the wall its object faces away from (see objectmodel.h).
#include <cmath>

#include "lot/lotlevel.h"
#include "objectmodels/objectmodel.h"
#include "objectmodels/tilerect.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectcomponents.h"

// Stands a model against a wall, using the rectangle of a multi-tile group to find the point to
// start from. AttachToObject stores the owner and the lot, refreshes the graphic and then calls
// PlaceOnWall. That method takes the owner's tile or its group's centre, shifts it by the facing,
// adds the lot origin and lets a stored position replace the result before the matrix is built.
TileRect TileRect::OfGroup(WorldObjectImpl* object)
{
    TileLocation tile;
    object->GetTileLocation(&tile);
    TileRect rect = FromTile(tile.GetX(), tile.GetY());
    auto* part = static_cast<IMultiTileObject*>(ObjectComponents::Get(*object, 3));
    if (!part)
        return rect;
    // The chain from the lead; a guard against a damaged chain.
    s32 guard = 256;
    // Parts without an object are skipped but still count towards the 256, because continue runs
    // the loop's step as well.
    for (IMultiTileObject* at = part->GetLeadPart(); at && guard > 0; at = at->GetNextPart(), --guard) {
        MultiTileWorldObject* partObject = at->GetMultiTileObject();
        if (!partObject)
            continue;
        TileLocation partTile;
        partObject->GetTileLocation(&partTile);
        rect.GrowToTile(partTile.GetX(), partTile.GetY());
    }
    return rect;
}

void IKinsWallObjectModel::AttachToObject(WorldObjectImpl* object, LotLevel* lot)
{
    kinOwner = object;
    lotLevel = lot;
    if (!kinOwner || !lotLevel)
        return;
    RefreshGraphic();
    PlaceOnWall();
}

void IKinsWallObjectModel::PlaceOnWall()
{
    if (!kinOwner)
        return;
    const s32 facing = kinOwner->GetObjectData(kFieldDirection);
    const f32 angle = f32(facing) * ObjectData::kDirectionStep;

    f32 base[2];
    TileLocation tile;
    kinOwner->GetTileLocation(&tile);
    base[0] = f32(tile.GetX());
    base[1] = f32(tile.GetY());
    if (ObjectComponents::Get(*kinOwner, 3)) {
        auto* part = static_cast<IMultiTileObject*>(ObjectComponents::Get(*kinOwner, 3));
        MultiTileWorldObject* lead = part->GetLeadPart() ? part->GetLeadPart()->GetMultiTileObject() : nullptr;
        // A group led by a portal keeps the model on the owner's own tile. Other groups use the
        // centre: tiles 4 and 5 along x give a rectangle from 3.5 to 5.5 and a base of 4.5.
        if (!lead || !lead->IsPortal())
            TileRect::OfGroup(kinOwner).GetCentre(&base[0], &base[1]);
    }

    f32 offset[2] = {0.0f, 0.0f};
    // The even directions are the four sides, and the shift follows the facing: 2 moves the model
    // towards lower x, 6 towards higher x. Another value leaves the model unshifted, though its
    // angle still applies.
    switch (facing) {
    case 0: offset[1] = kWallOffset; break;
    case 2: offset[0] = -kWallOffset; break;
    case 4: offset[1] = -kWallOffset; break;
    case 6: offset[0] = kWallOffset; break;
    default: break;
    }

    f32 position[3] = {base[0] + (lotLevel ? lotLevel->GetOriginX() : LotLevel::kOriginDefault) + offset[0],
                       base[1] + (lotLevel ? lotLevel->GetOriginY() : LotLevel::kOriginDefault) + offset[1], 0.0f};
    // An explicit position (lot origin included) is used exactly: no wall offset.
    (void)kinOwner->GetStoredPair(&position[0], &position[1]);
    const f32 unit[3] = {1.0f, 1.0f, 1.0f};
    SetMatrix(BuildTileMatrix(position, unit, angle));
    facingAngle = angle;
    NotifyAttached();
    MoveObjectLight();
}
