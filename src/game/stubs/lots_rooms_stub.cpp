// Stand-ins for the wall scans of object placement (see stubs/objm_people_stub.h).
#include "simulator/objects/placement.h"
#include "stubs/objm_people_stub.h"

s32 sWallPlacementAnswer = 1;
s32 sWallPlacementCode = 0;
ERing<WallPlacementQuestion> sWallPlacementQuestions;
WallRect sWallRect;

s32 CheckWallPlacement(const FinePoint& point, s32 level, s32 direction, s32 wallBits)
{
    sWallPlacementQuestions.push_back({point, level, direction, wallBits});
    if (sWallPlacementAnswer != 1)
        gPlacementResult.code = sWallPlacementCode;
    return sWallPlacementAnswer;
}

bool FootprintCrossesWall(const FineRect& footprint, s32 level)
{
    const FineRect& wall = sWallRect.rect;
    return sWallRect.level != 0 && level == sWallRect.level && footprint.firstMin < wall.firstMax &&
           wall.firstMin < footprint.firstMax && footprint.secondMin < wall.secondMax &&
           wall.secondMin < footprint.secondMax;
}
