// Stand-in lot presentation pieces (see stubs/objm_lot_stub.h).
#include "stubs/objm_lot_stub.h"

#include "simulator/objectdata/routingslotset.h"

s32 BalloonRecord::sLiveCount = 0;
ERing<WorldObjectImpl*> FootprintGeometry::sUpdated;

bool BalloonLoader::Load(s16 id, std::vector<ContainerSlot>& containerSlots, std::vector<UserSlotRecord>& routingSlots,
                         std::vector<Balloon>& balloons, WorldObjectImpl* object)
{
    RoutingSlotSet set;
    if (!set.LoadFrom(mFile, id))
        return false;
    for (const SlotRecord& record : set.GetRecords()) {
        switch (record.kind) {
        case SlotRecord::kKindContainerSlot: {
            ContainerSlot slot;
            slot.kind = s32(record.extra3);
            slot.offset[0] = record.offsetX;
            slot.offset[1] = record.offsetY;
            slot.height = record.offsetZ;
            slot.flags = record.extra2;
            containerSlots.push_back(slot);
            break;
        }
        case SlotRecord::kKindRoutingSlot:
            routingSlots.push_back(UserSlotRecord::FromSlotRecord(record));
            break;
        case SlotRecord::kKindBalloon: {
            Balloon balloon;
            balloon.owner = object;
            balloon.offset[0] = record.offsetX;
            balloon.offset[1] = record.offsetY;
            balloon.offset[2] = record.offsetZ;
            balloon.defaultHeight = record.offsetZ;
            balloons.push_back(balloon);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void BalloonLoader::CreateBalloon(s32 kind, s32, std::vector<BalloonRecord*>& list, s32, s32)
{
    if (BalloonRecord* record = new BalloonRecord(kind))
        list.push_back(record);
}

void FootprintGeometry::UpdateObjectFootprint(TileObjectGrid*, WorldObjectImpl* object) { sUpdated.push_back(object); }

ERing<WorldObjectImpl*> FootprintGeometry::sRemoved;
void FootprintGeometry::RemoveObjectFootprint(TileObjectGrid*, WorldObjectImpl* object) { sRemoved.push_back(object); }

