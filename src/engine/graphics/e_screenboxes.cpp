// The renderer's screen-box list (see e_screenboxes.h).
#include "graphics/e_screenboxes.h"

#include "graphics/e_renderdevice.h"

// Queues screen rectangles in a fixed array and turns each into one mosaic command, in the order
// they were added, before emptying the queue.
bool EScreenBoxList::Add(const f32* corner0, const f32* corner1, f32 depth, u32 mode)
{
    // A refused box leaves the list unchanged; the seventeenth is refused.
    if (mCount >= kCapacity || !corner0 || !corner1)
        return false;
    mBoxes[mCount++] = EScreenBox{{corner0[0], corner0[1]}, {corner1[0], corner1[1]}, depth, mode};
    return true;
}

void EScreenBoxList::Draw(ERenderDevice* device)
{
    for (u32 i = 0; i < mCount && device; ++i) {
        const EScreenBox& box = mBoxes[i];
        device->MosaicRegion(box.corner0[0], box.corner0[1], box.corner1[0], box.corner1[1], box.depth);
    }
    mCount = 0;
}
