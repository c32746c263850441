// The balloon loader (see balloonloader.h).
#include "balloons/balloonloader.h"

#include "simulator/objectdata/routingslotset.h"

// Reads the whole resource into a local set before handing records to the lists, so a failed load
// returns with the resource number untouched as well.
bool BalloonLoader::CreateBalloon(std::vector<BalloonRecordC>* containers, std::vector<RoutingSlot>* routing,
                                  std::vector<Balloon>* balloons, WorldObjectImpl* owner)
{
    RoutingSlotSet set;
    if (!set.LoadFrom(mFile, mResourceId))
        return false;
    if (mResourceNumber == 0)
        mResourceNumber = mResourceId;
    // Records are appended and the lists are never cleared, so a second call with the same lists
    // adds everything again.
    for (const SlotRecord& record : set.GetRecords()) {
        switch (record.kind) {
        case SlotRecord::kKindContainerSlot:
            if (containers)
                containers->emplace_back(record);
            break;
        case SlotRecord::kKindBalloon:
            if (balloons)
                balloons->emplace_back(record, owner);
            break;
        case SlotRecord::kKindRoutingSlot:
            if (routing)
                routing->emplace_back(record);
            break;
        default:
            break;
        }
    }
    return true;
}
