// Shrubs: hedges that close up into rows (see objectmodel.h).
#include "lot/lotlevel.h"
#include "objectmodels/objectmodel.h"
#include "resource/e_resource.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace {
// Places a hedge's model on its owner's tile and stretches it along each axis on which a
// neighbouring tile holds another hedge, which closes the gaps in a row. A hedge is recognised by
// the model id in its first graphic state, compared with an id derived once from the hedge model
// name. PlaceShrub checks the four side neighbours on the owner's own level, then hands position,
// scale and a quarter turn to Place.
constexpr f32 kQuarterTurn = 1.57079633f;

// Inside the room map: 0 <= x < width and 0 <= y < height.
bool InsideRoomMap(s32 x, s32 y) { return gRoomManager && !gRoomManager->IsOffGrid(TileLocation(x, y, 0)); }

// Whether one of the objects on the tile is a hedge.
bool HedgeOn(s32 x, s32 y, s32 level)
{
    // A neighbour can lie off the map, such as x = -1 beside an owner at x = 0, so it is rejected
    // before the object lookup.
    if (!InsideRoomMap(x, y))
        return false;
    ObjectIterator objects;
    for (WorldObjectImpl* at = objects.Begin(TileLocation(x, y, level), 0); at; at = objects.Next())
        if (IShrubObject::IsHedge(at))
            return true;
    return false;
}
} // namespace

u32 IShrubObject::HedgeModelId()
{
    static const u32 id = EResourceNameToId(kHedgeModelName);
    return id;
}

bool IShrubObject::IsHedge(WorldObjectImpl* object)
{
    const ObjectGraphics graphics = GraphicsOf(object);
    // State 0 is read below, so an object without graphic states has to leave here.
    if (graphics.GetStateCount() == 0)
        return false;
    return GraphicStateRecord::Read(graphics.GetState(0)).modelId == HedgeModelId();
}

void IShrubObject::PlaceShrub()
{
    if (!kinOwner)
        return;
    TileLocation tile;
    kinOwner->GetTileLocation(&tile);
    const s32 x = tile.GetX(), y = tile.GetY(), level = tile.GetLevel();
    f32 scale[3] = {1.0f, 1.0f, 1.0f};
    if (InsideRoomMap(x, y)) {
        if (HedgeOn(x - 1, y, level) || HedgeOn(x + 1, y, level))
            scale[0] = kStretch;
        if (HedgeOn(x, y + 1, level) || HedgeOn(x, y - 1, level))
            scale[1] = kStretch;
    }
    f32 position[3];
    OwnerTilePosition(position);
    Place(position, scale, kQuarterTurn);
}
