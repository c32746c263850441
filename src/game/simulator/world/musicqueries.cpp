/*
 * Answers questions about the running world for the music director without changing it. Both entry
 * points look the object up afresh by its id on each call, and a missing module, object, room or
 * person turns into a fixed answer. Value queries sort the selector in stages: first the range,
 * then the global that needs no object, then the room area, and last the selectors that need a
 * person.
 */
#include "simulator/world/musicqueries.h"

#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/personinterface.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"

namespace {

constexpr f32 kTilesPerFineUnit = 0.0625f;
constexpr s32 kPersonComponentKind = 2;

// The person data field each selector reads; -1 where the selector is not a plain field.
constexpr s8 kSelectorField[kMusicQuerySelectors] = {
    -1, -1, 10, 9, -1, 15, 11, 12, 13, 14, 16, 17, 18, -1, -1, 2, 3, 4, 5, 6, 7,
};

WorldObjectImpl* FindObject(s16 objectId)
{
    return gObjectModule != nullptr ? gObjectModule->GetObjectById(objectId) : nullptr;
}

s32 RoomAreaOf(WorldObjectImpl* object)
{
    RoomScorer* scorer = RoomScorer::GetActive();
    Room* room = object != nullptr && scorer != nullptr ? scorer->FindRoom(object->GetRoomId()) : nullptr;
    return room != nullptr ? room->GetAreaInTiles() : kMusicQueryNoRoomArea;
}

} // namespace

bool GetObjectPositionById(s16 objectId, MusicQueryPosition* out)
{
    WorldObjectImpl* object = FindObject(objectId);
    if (object == nullptr || out == nullptr)
        return false;
    const FinePoint* fine = object->GetPosition();
    // The fine point holds the row first and the column second, so x takes second: 40 units become
    // 2.5 tiles.
    out->x = f32(fine->second) * kTilesPerFineUnit;
    out->y = f32(fine->first) * kTilesPerFineUnit;
    out->valid = 1;
    return true;
}

s32 GetMusicQueryValue(s32 selector, s16 objectId)
{
    if (selector < 0 || selector >= kMusicQuerySelectors)
        return 0;
    if (selector == kMusicQueryGlobalSelector)
        return gWorldGlobals != nullptr ? gWorldGlobals->GetGlobal(0) : 0;
    WorldObjectImpl* object = FindObject(objectId);
    if (selector == kMusicQueryRoomAreaSelector)
        return RoomAreaOf(object);
    auto* person = object != nullptr
        ? static_cast<PersonInterface*>(ObjectComponents::Get(*object, kPersonComponentKind)) : nullptr;
    if (person == nullptr)
        return 0;
    switch (selector) {
    case 0: return person->IsLifeStage1() ? 2 : (person->LacksTypeRecordFlag() ? 1 : 0);
    case 1: return person->AlwaysTrue() ? 1 : 0;
    case kMusicQueryMoodSelector: return s32(person->GetMotive(3) / 10.0f);
    // The -1 entries belong to selectors 0, 1, 4, 13 and 14, all answered above, so the index is a
    // real field: selector 15 reads field 2, and a value of 757 gives 75.
    default: return person->GetPersonData(u32(kSelectorField[selector])) / 10;
    }
}
