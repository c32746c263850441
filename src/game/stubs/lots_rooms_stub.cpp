// Stand-ins for the wall scans of object placement (see stubs/objm_people_stub.h) and for the room
#include <algorithm>

// manager's room build.
#include "simulator/objects/placement.h"
#include "stubs/objm_people_stub.h"

s32 sWallPlacementAnswer = 1;
s32 sWallPlacementCode = 0;
ERing<WallPlacementQuestion> sWallPlacementQuestions;
WallRect sWallRect;

// The room build is not here yet: the rooms already recorded stay as they are. What every build ends with
// is done: the bounding box of the tiles that belong to the lot (flag 0x10 clear).
void RoomManager::BuildRooms(s32 /*level*/)
{
    mLotMinX = mWidth;
    mLotMinY = mHeight;
    mLotMaxX = -1;
    mLotMaxY = -1;
    for (s32 x = 0; x < mWidth; ++x)
        for (s32 y = 0; y < mHeight; ++y)
            if ((GetTileFlags(TileLocation(x, y, 1)) & kTileNotOnLot) == 0) {
                mLotMinX = std::min(mLotMinX, x);
                mLotMaxX = std::max(mLotMaxX, x);
                mLotMinY = std::min(mLotMinY, y);
                mLotMaxY = std::max(mLotMaxY, y);
            }
}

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
