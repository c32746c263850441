// Stand-in for the room manager's room build.
#include <algorithm>

#include "simulator/navigation/roommanager.h"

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
