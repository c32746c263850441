// The renderer's screen-box list: rectangles of the screen to pixelate over what the frame holds behind a
// depth (the censor boxes a character draws over parts of a body).
//
// A caller adds its boxes and draws the list through its render device in the same pass: each box becomes
// one mosaic command of the device (`ERenderDevice::MosaicRegion`), played after everything the device was
// given before it, and the list is empty again. Corners are in the current camera's logical units, which the
// game's cameras keep as fractions of the screen; the depth is the projected depth (clip z / w, -1 at the
// near plane to 0 at the far one), so the blocks cover only what lies deeper than the box. The mode flag is
// the caller's look word: it is kept with the box (the console's mosaic has only one look). At most
// kCapacity boxes wait at a time; more are dropped until the list is drawn. Application thread only.
#pragma once

#include "base/e_types.h"

class ERenderDevice;

struct EScreenBox {
    f32 corner0[2];   // top left
    f32 corner1[2];   // bottom right
    f32 depth;
    u32 mode;
};

class EScreenBoxList {
public:
    static constexpr u32 kCapacity = 16;

    bool Add(const f32* corner0, const f32* corner1, f32 depth, u32 mode);   // false: the list is full
    void Draw(ERenderDevice* device);                                       // null device: the list is emptied
    void Clear() { mCount = 0; }
    u32  Count() const { return mCount; }
    const EScreenBox& At(u32 index) const { return mBoxes[index < kCapacity ? index : 0]; }

private:
    EScreenBox mBoxes[kCapacity] = {};
    u32        mCount = 0;
};
