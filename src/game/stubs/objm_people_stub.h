// Stand-ins for the wall scans of object placement (the room manager is simulator/navigation/roommanager.h,
// persons simulator/people/person.h, doors simulator/navigation/door.h): whether an object may stand at a
// point given its wall requirements, and whether a wall runs through a footprint.
//
// They answer what a test sets and record what they are asked. Application thread only.
#pragma once

#include "base/e_ring.h"
#include "base/e_types.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

// The wall rule of a placement: 1 when an object of that direction and wall-placement bits may stand at
// the point and level; otherwise it leaves its own code in the placement result. Stand-in: answers
// `sWallPlacementAnswer`, leaving `sWallPlacementCode` when that is not 1, and records every question.
struct WallPlacementQuestion {
    FinePoint point;
    s32       level;
    s32       direction;
    s32       wallBits;
};
s32  CheckWallPlacement(const FinePoint& point, s32 level, s32 direction, s32 wallBits);
extern s32 sWallPlacementAnswer;
extern s32 sWallPlacementCode;
extern ERing<WallPlacementQuestion> sWallPlacementQuestions;
// Whether a wall runs through a footprint at a level. Stand-in: true when the rectangle overlaps
// `sWallRect` (no wall while its level is 0).
bool FootprintCrossesWall(const FineRect& footprint, s32 level);
struct WallRect {
    FineRect rect;
    s32      level = 0;
};
extern WallRect sWallRect;

