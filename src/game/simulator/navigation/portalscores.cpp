// Portal route scores: route ids, the door a person goes through next, passage marks and blocks, the travel
// distance through doors and the score dump (see portalscores.h).
#include "simulator/navigation/portalscores.h"

#include <cstdarg>
#include <vector>

#include "io/e_filesystem.h"
#include "simulator/navigation/door.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/objectmodule.h"
#include "text/e_format.h"

namespace {

// Guides a person from room to room by keeping, on each door, a score for the person's route id.
// BeginRoute makes sure the person has an id where one is free and wipes its old scores;
// ChooseDoor then fills in missing estimates for the doors of the person's room and picks the
// lowest. MarkDoorTaken and BlockDoor write passages and blocks into the same scores, which is how
// they steer later choices. All state lives in the doors' scores and in the route id field of
// persons and doors.
constexpr s32 kFieldRouteId = Door::kFieldRouteId;
constexpr s16 kCategoryPortal = 8;

// Persons and doors keep their id in the same data field, so both draw from one pool of ids.
s32 RouteIdOf(WorldObject* object) { return object->GetObjectData(kFieldRouteId); }

bool IsMark(f32 score) { return score >= Door::kFirstMark && score <= Door::kLastMark; }

Door* PartnerOf(Door* door)
{
    IDoor* partner = door->GetPartner();
    return partner ? partner->GetDoor() : nullptr;
}

// Both sides get the value, so the passage is also known when the person looks at it from the
// other room.
void SetWithPartner(Door* door, s32 routeId, f32 value)
{
    door->SetScore(routeId, value);
    if (Door* partner = PartnerOf(door))
        partner->SetScore(routeId, value);
}

template <class Visit> void ForEachDoor(ObjectModule* module, Visit visit)
{
    // The count is taken once, so a visitor must not add or remove doors.
    for (s32 i = 0, n = PortalScores::DoorCount(module); i < n; ++i)
        if (Door* door = PortalScores::DoorAt(module, i))
            visit(door);
}

template <class Visit> void ForEachDoorInRoom(ObjectModule* module, u16 room, Visit visit)
{
    ForEachDoor(module, [room, &visit](Door* door) {
        if (door->GetRoomId() == room)
            visit(door);
    });
}

// A room id of 0 has no door-to-door geometry of its own: distances there go around what is in the way.
f32 DistanceWithin(u16 room, WorldObject* from, WorldObject* to)
{
    return room == 0 ? from->GetWeightedDistanceTo(to) : from->GetDistanceTo(to);
}

// A dumped score as the whole number it holds, fraction dropped; values no integer holds are clamped.
s32 WholePart(f32 score)
{
    // Only a NaN differs from itself; it is dumped as 0.
    if (!(score == score))
        return 0;
    // This is the largest float below 2 to the 31st; the next one up would no longer fit the cast.
    if (score >= 2147483520.0f)
        return 0x7FFFFFFF;
    if (score <= -2147483648.0f)
        return s32(0x80000000u);
    return s32(score);
}

s32 WriteToStream(const char* chars, u32 count, void* stream)
{
    // A short write answers 0, as a failure.
    return EFileWrite(chars, 1, count, static_cast<EStream*>(stream)) == count ? 1 : 0;
}

void Print(EStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Print(EStream* stream, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EFormatCore(&WriteToStream, stream, format, arguments);
    va_end(arguments);
}

} // namespace

namespace PortalScores {

s32 DoorCount(ObjectModule* module) { return module ? module->PortalCount() : 0; }

Door* DoorAt(ObjectModule* module, s32 index)
{
    ObjectFacet* facet = module ? module->GetPortal(index) : nullptr;
    return facet && facet->iface ? static_cast<IDoor*>(facet->iface)->GetDoor() : nullptr;
}

s32 NewRouteId(ObjectModule* module)
{
    // One slot more than the highest id lets an id be its own index; slot 0 stays unused.
    std::vector<bool> taken(size_t(Door::kMaxRouteId) + 1, false);
    auto take = [&taken](WorldObject* object) {
        const s32 id = RouteIdOf(object);
        if (id >= 1 && id <= Door::kMaxRouteId)
            taken[size_t(id)] = true;
    };
    if (module)
        for (s32 i = 0, n = module->PersonCount(); i < n; ++i)
            if (WorldObjectImpl* person = module->GetPerson(i))
                take(person);
    ForEachDoor(module, take);
    // With 1, 2 and 4 taken, the answer is 3.
    for (s32 id = 1; id <= Door::kMaxRouteId; ++id)
        if (!taken[size_t(id)])
            return id;
    return 0;
}

bool BeginRoute(ObjectModule* module, WorldObject* person, WorldObject*)
{
    // A person that already has an id keeps it. If none is free the field stays 0 and ChooseDoor
    // will answer null.
    if (RouteIdOf(person) == 0)
        person->SetObjectData(kFieldRouteId, s16(NewRouteId(module)));
    // A fresh route forgets every mark of the person's earlier one (nothing is written without an id).
    SetAll(module, Door::kNotComputed, RouteIdOf(person));
    return true;
}

IDoor* ChooseDoor(ObjectModule* module, WorldObject* person, WorldObject* target)
{
    const s32 route = RouteIdOf(person);
    if (route == 0)
        return nullptr;
    const u16 personRoom = person->GetRoomId();
    const u16 targetRoom = target->GetRoomId();
    Door* chosen = nullptr;
    ForEachDoorInRoom(module, personRoom, [&](Door* door) {
        // Estimates are made once and reused until reset. Setting the score to kNoWay first gives
        // the minimum search its starting value, and makes the inner loop skip this door itself
        // when both rooms are the same.
        if (door->GetScore(route) == Door::kNotComputed) {
            // The estimate through this door: to it, on to a door of the target's room that going through
            // it brings nearer, and from there to the target.
            door->SetScore(route, Door::kNoWay);
            const f32 toDoor = DistanceWithin(personRoom, person, door);
            Door* partner = PartnerOf(door);
            ForEachDoorInRoom(module, targetRoom, [&](Door* last) {
                const f32 lastScore = last->GetScore(route);
                // Doors not yet computed or with a plain estimate may serve as the last door;
                // passed, blocked and unreachable ones may not.
                if (lastScore != Door::kNotComputed && lastScore > Door::kRouteCap)
                    return;
                const f32 cost = Door::GetCostTo(door, last);
                if (cost == Door::kNoWay || !partner)
                    return;   // a door without a partner leads nowhere
                // If this door is 8 from the last one, a partner at 6 passes, as does one at 8,
                // but one at 9 would lead away from it.
                if (!(Door::GetCostTo(partner, last) <= cost))
                    return;
                const f32 toTarget = DistanceWithin(targetRoom, last, target);
                f32 total = (toDoor + cost) + toTarget;
                // The cap keeps every estimate below the first mark, so a door not yet passed
                // beats any passed one, however long the way.
                if (total > Door::kRouteCap)
                    total = Door::kRouteCap;
                if (total < door->GetScore(route))
                    door->SetScore(route, total);
            });
        }
        const f32 score = door->GetScore(route);
        // Marks are not excluded here, so with no estimate left the passed door with the lowest
        // mark is taken. Equal scores keep the earlier door in the list.
        if (score == Door::kNoWay || score == Door::kBlocked)
            return;
        if (!chosen || score < chosen->GetScore(route))
            chosen = door;
    });
    return chosen ? static_cast<IDoor*>(chosen) : nullptr;
}

void MarkDoorTaken(ObjectModule* module, WorldObject* person, IDoor* taken)
{
    Door* door = taken->GetDoor();
    const s32 route = RouteIdOf(person);
    const f32 score = door->GetScore(route);
    if (IsMark(score)) {
        SetWithPartner(door, route, Door::kBlocked);   // through the same door twice
        return;
    }
    // A block is final for the route and must not be turned back into a mark.
    if (score == Door::kBlocked)
        return;
    f32 mark = Door::kFirstMark;
    // The new mark is one above the highest in the person's room: marks 1001 and 1003 give 1004.
    // Doors of other rooms are not looked at. After 1100 comes 1101, which reads as blocked.
    ForEachDoorInRoom(module, person->GetRoomId(), [&mark, route](Door* other) {
        const f32 passed = other->GetScore(route);
        if (IsMark(passed) && passed >= mark)
            mark = passed + 1.0f;
    });
    SetWithPartner(door, route, mark);
}

void BlockDoor(ObjectModule* module, WorldObject* person, IDoor* blocked)
{
    const s32 route = RouteIdOf(person);
    SetWithPartner(blocked->GetDoor(), route, Door::kBlocked);
    // The fresh block lies above the last mark, so it survives while estimates and marks are
    // cleared for a new choice.
    InvalidateRoute(module, route);
}

void InvalidateRoute(ObjectModule* module, s32 routeId)
{
    ForEachDoor(module, [routeId](Door* door) {
        const f32 score = door->GetScore(routeId);
        // Doors at kNoWay are left alone too, so they are not estimated again for this route until
        // SetAll or ResetAll clears them.
        if (score >= 0.0f && score <= Door::kLastMark)
            door->SetScore(routeId, Door::kNotComputed);
    });
}

void SetAll(ObjectModule* module, f32 value, s32 routeId)
{
    ForEachDoor(module, [value, routeId](Door* door) { door->SetScore(routeId, value); });
}

void ResetAll(ObjectModule* module)
{
    ForEachDoor(module, [](Door* door) { door->FillScores(Door::kNotComputed); });
}

f32 GetTravelDistance(ObjectModule* module, WorldObject* a, WorldObject* b)
{
    // Starting at kNoWay means that a pair of doors with no way between them cannot become the
    // best.
    f32 best = Door::kNoWay;
    ForEachDoorInRoom(module, a->GetRoomId(), [&](Door* first) {
        ForEachDoorInRoom(module, b->GetRoomId(), [&](Door* last) {
            // Walks of 2 and 3 tiles with a door cost of 7 give 12. Only ways through doors are
            // tried, even when both objects share a room.
            const f32 through = (first->GetDistanceTo(a) + Door::GetCostTo(first, last)) + last->GetDistanceTo(b);
            if (through < best)
                best = through;
        });
    });
    return best;
}

void Dump(ObjectModule* module, s32 routeId)
{
    EStream* file = EFileOpen(kDumpFile, "a");
    if (!file)
        return;
    Print(file, "Scores for route id %d\n", int(routeId));
    // This walks all objects instead of the door list, so the lines come in object order.
    for (WorldObjectImpl* object = module ? module->GetFirstObject() : nullptr; object; object = object->GetNextObject()) {
        IDoor* door = DoorFacetOf(object);
        if (object->GetCategory() != kCategoryPortal || !door)
            continue;
        Print(file, "%04d : %d", int(object->GetObjectId()), int(WholePart(door->GetDoor()->GetScore(routeId))));
        if (object->GetTypeAttribute(TypeAttributes::kEventDoorPassage) == 0)
            Print(file, " (no portal)");
        Print(file, "\n");
    }
    Print(file, "\n\n");
    EFileClose(file);
}

} // namespace PortalScores
