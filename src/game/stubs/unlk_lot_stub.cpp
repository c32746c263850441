// Stand-in footprint geometry: the rectangle of an interaction (see stubs/objm_lot_stub.h).
#include "stubs/objm_lot_stub.h"

namespace FootprintGeometry {

s32 sInteractionRect[4] = {0, 0, 0, 0};
ERing<RectRequest> sRectRequests;

void GetInteractionRect(TileObjectGrid* context, WorldObjectImpl* target, Interaction* entry, s32 out[4])
{
    sRectRequests.push_back({context, target, entry});
    for (u32 i = 0; i < 4; ++i)
        out[i] = sInteractionRect[i];
}

} // namespace FootprintGeometry
