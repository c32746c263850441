// Stand-in lot presentation pieces (see stubs/objm_lot_stub.h).
#include "stubs/objm_lot_stub.h"

#include "simulator/objectdata/routingslotset.h"

LotLevel*         gLotLevel = nullptr;
LotObjectManager* gLotObjectManager = nullptr;
s32 BalloonRecord::sLiveCount = 0;
ERing<WorldObjectImpl*> FootprintGeometry::sUpdated;

void HouseRating::Compute(HouseRating* rating)
{
    if (rating)
        ++rating->computeCount;
}

bool BalloonLoader::Load(s16 id, std::vector<ContainerSlot>& containerSlots, std::vector<UserSlotRecord>& routingSlots,
                         std::vector<Balloon>& balloons, WorldObjectImpl* object)
{
    RoutingSlotSet set;
    if (!set.LoadFrom(mFile, id))
        return false;
    for (const RoutingSlotRecord& record : set.GetRecords()) {
        switch (record.kind) {
        case RoutingSlotSet::kKindContainerSlot: {
            ContainerSlot slot;
            slot.kind = record.slotKind;
            slot.offset[0] = record.offset[0];
            slot.offset[1] = record.offset[1];
            slot.height = record.height;
            slot.flags = record.flags;
            containerSlots.push_back(slot);
            break;
        }
        case RoutingSlotSet::kKindRoutingSlot: {
            UserSlotRecord slot;
            slot.selection[0] = record.selection[0];
            slot.selection[1] = record.selection[1];
            slot.flags = record.flags;
            slot.minimumDistance = record.minimumDistance;
            slot.maximumDistance = record.maximumDistance;
            slot.optimalDistance = record.optimalDistance;
            slot.facing = record.facing;
            slot.lastWord = record.lastWord;
            routingSlots.push_back(slot);
            break;
        }
        case RoutingSlotSet::kKindBalloon: {
            Balloon balloon;
            balloon.owner = object;
            balloon.priority = record.balloonPriority;
            balloon.kindCode = record.balloonKind;
            balloon.scale = record.balloonScale;
            balloon.effectId = record.effectId;
            balloon.secondaryIconId = record.secondaryIconId;
            balloon.flags = record.flags;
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

