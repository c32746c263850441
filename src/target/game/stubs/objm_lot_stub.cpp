// Stand-in lot presentation pieces (see stubs/objm_lot_stub.h).
#include "stubs/objm_lot_stub.h"

// Keeps the lot pieces' shared state and logs each request: ratings count their computations, and
// footprint and model calls append the object to a list in call order, repeats included. The lists
// hold plain pointers and do not keep objects alive.
LotLevel*         gLotLevel = nullptr;
LotObjectManager* gLotObjectManager = nullptr;
s32 BalloonRecord::sLiveCount = 0;
std::vector<WorldObjectImpl*> FootprintGeometry::sUpdated;

void HouseRating::Compute(HouseRating* rating)
{
    if (rating)
        ++rating->computeCount;
}

void BalloonLoader::CreateBalloon(s32 kind, s32, std::vector<BalloonRecord*>& list, s32, s32)
{
    // The list receives a raw pointer, so whoever holds the list must delete the record.
    if (BalloonRecord* record = new BalloonRecord(kind))
        list.push_back(record);
}

void FootprintGeometry::UpdateObjectFootprint(void*, WorldObjectImpl* object) { sUpdated.push_back(object); }

std::vector<WorldObjectImpl*> FootprintGeometry::sRemoved;
void FootprintGeometry::RemoveObjectFootprint(void*, WorldObjectImpl* object) { sRemoved.push_back(object); }

std::vector<WorldObjectImpl*> ObjectModelRefresh::sRefreshed;
void ObjectModelRefresh::Refresh(WorldObjectImpl* object) { sRefreshed.push_back(object); }
