// Stand-in lot presentation pieces (see stubs/objm_lot_stub.h).
#include "stubs/objm_lot_stub.h"

LotObjectManager* gLotObjectManager = nullptr;
ERing<WorldObjectImpl*> FootprintGeometry::sUpdated;

void HouseRating::Compute(HouseRating* rating)
{
    if (rating)
        ++rating->computeCount;
}

void FootprintGeometry::UpdateObjectFootprint(TileObjectGrid*, WorldObjectImpl* object) { sUpdated.push_back(object); }

ERing<WorldObjectImpl*> FootprintGeometry::sRemoved;
void FootprintGeometry::RemoveObjectFootprint(TileObjectGrid*, WorldObjectImpl* object) { sRemoved.push_back(object); }

