// The floors' scan of the lot's ground storey: the tiles of each row turned into packed runs of one floor
// pattern and one light room (one list per pattern) and into room spans (one list per light room), the
// rooms registered in the level's light grid at each tile corner, and the run count the floor painter's
// budget test reads. Rows are tile x, columns tile y; the outermost ring of tiles never gets a floor.
//
// The light room of a room is the room itself: each room is lit by its own lights. Runs whose light room
// is 40 or more, or whose pattern is beyond the pattern slots, end the scan with a line in the log (what
// was scanned before stays). Application thread only.
#pragma once

#include "base/e_types.h"

class EList;
class ELightGrid;
class TileLocation;

namespace FloorScan {

constexpr u32 kPatternSlots = 72;
constexpr u32 kLightRooms = 40;

struct Output {
    EList*      patterns[kPatternSlots] = {};
    EList*      rooms[kLightRooms] = {};
    u32         patternCount = 0;   // a split tile's half pattern at or beyond this reads as pattern 0
    ELightGrid* grid = nullptr;     // null: no light grid registration
};

u16  LightRoomOf(u16 room);
// Answers false when the scan stopped at a limit.
bool ScanFloorTiles(const Output& output);
// The runs the tiles need counted the simple way (raw room ids, no split tiles or pattern kinds).
u32  CountRuns();
// A live object at the tile whose definition word 91 has bit 1 or 2 set covers the floor.
bool IsTileCovered(const TileLocation& tile);

} // namespace FloorScan
