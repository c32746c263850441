// The balloon loader: fills an owner's three slot lists from the slot resource of its type.
//
// `CreateBalloon` reads the 'SLOT' resource of the loader's id from the type's resource file
// (simulator/objectdata/routingslotset.h) and, in resource order, appends a `BalloonRecordC` for each
// record of kind 0 to the container list, a `Balloon` belonging to the owner for each record of kind 1 to the
// balloon list and a `RoutingSlot` for each record of kind 3 to the routing list; a null list skips its
// kind, other kinds add nothing. A resource that is missing or damaged (no file, no such id, bytes that do
// not hold the records they count) answers false and leaves every list as it was. Application thread only.
#pragma once

#include <vector>

#include "balloons/balloon.h"
#include "balloons/slotobjects.h"

class ResFile;
class WorldObjectImpl;

class BalloonLoader {
public:
    BalloonLoader(ResFile* file, s16 resourceId) : mFile(file), mResourceId(resourceId) {}
    BalloonLoader(const BalloonLoader&) = delete;
    BalloonLoader& operator=(const BalloonLoader&) = delete;
    virtual ~BalloonLoader() = default;

    bool CreateBalloon(std::vector<BalloonRecordC>* containers, std::vector<RoutingSlot>* routing,
                       std::vector<Balloon>* balloons, WorldObjectImpl* owner);
    // The resource number, taken from the first resource read when it was 0.
    s16  GetResourceNumber() const { return mResourceNumber; }

private:
    ResFile* mFile;
    s16      mResourceId;
    s16      mResourceNumber = 0;
};
