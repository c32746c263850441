// The user's settings block, as far as the game registry and the option registry use it (a stand-in until
// the settings block is built: the 8192-byte settings file, its checksum and its card operations come
// with it).
//
// Kept here: the two signed camera offsets the player chose and the rumble setting. The registry makes the
// block at its Init and destroys it at Shutdown; the making and end show in the stand-in trace.
#pragma once

#include "base/e_types.h"

class SettingsBlock {
public:
    SettingsBlock();
    ~SettingsBlock();

    s8      GetCameraOffset(int axis) const { return mCameraOffsets[axis & 1]; }
    void    SetCameraOffset(int axis, s8 value);
    u32     GetRumble() const { return mRumble; }
    void    SetRumble(u32 on) { mRumble = on; }
    u32     GetWrites() const { return mWrites; }       // stand-in: camera offsets written

private:
    s8      mCameraOffsets[2] = {0, 0};
    u32     mRumble = 1;
    u32     mWrites = 0;
};
