// Portal route scores: how people choose the next door towards a target in another room, and how far apart
// two objects in different rooms are through the doors between them.
//
// Every door keeps a score per route id (door.h). For a route id that belongs to a person:
//     10001.0      not computed
//     10000.0      being computed, or no way through
//     0 .. 1000    estimated route length through this door in tiles, capped at 1000
//     1001 .. 1100 the person has gone through this door (marks counted up in the order of passing)
//     1101         blocked for this route
// For a route id that belongs to a door X: 10001.0 not computed, 10000.0 not reachable from X, otherwise
// the cost from X to this door (uncapped).
//
// "Every door" is the object module's door list, in the order the doors were added; two doors are in the
// same room when their room ids (data field 29) are equal. Scores are computed lazily inside the calls and
// wiped to 10001.0 whenever a door is placed or removed (`ResetAll`).
//
// Contract:
// - Route ids are 1 to 9999; `NewRouteId` answers 0 when none is free, and no score is ever written for
//   route id 0: a person left without one gets no door from `ChooseDoor` (its route fails), and a door
//   without one is unreachable from itself for `Door::GetCostTo`.
// - `ChooseDoor` never answers a blocked door, and a passed door only when no door of the room has a
//   computed score.
// - `Dump` appends to "PortalScores.txt" through the engine's file layer and does nothing when the file
//   cannot be opened.
// Application thread only; nothing here keeps state of its own.
#pragma once

#include "base/e_types.h"

class Door;
class IDoor;
class ObjectModule;
class WorldObject;

namespace PortalScores {

constexpr const char* kDumpFile = "PortalScores.txt";

s32    NewRouteId(ObjectModule* module);                              // the lowest free id, 0 when none
bool   BeginRoute(ObjectModule* module, WorldObject* person, WorldObject* target);   // true
IDoor* ChooseDoor(ObjectModule* module, WorldObject* person, WorldObject* target);   // null: no usable door
void   MarkDoorTaken(ObjectModule* module, WorldObject* person, IDoor* door);
void   BlockDoor(ObjectModule* module, WorldObject* person, IDoor* door);
void   InvalidateRoute(ObjectModule* module, s32 routeId);            // scores 0 .. 1100 back to 10001.0
void   SetAll(ObjectModule* module, f32 value, s32 routeId);
void   ResetAll(ObjectModule* module);                                // every entry of every door 10001.0
f32    GetTravelDistance(ObjectModule* module, WorldObject* a, WorldObject* b);   // 10000.0: no way
void   Dump(ObjectModule* module, s32 routeId);

// The doors of the module's list in order (null entries and lists without a module are skipped).
s32    DoorCount(ObjectModule* module);
Door*  DoorAt(ObjectModule* module, s32 index);                       // null outside the list

} // namespace PortalScores
