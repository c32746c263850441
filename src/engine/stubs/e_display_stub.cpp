// Stand-in display (replaced by the graphics subsystem).
#include "graphics/e_display.h"

#include "memory/e_heap.h"

namespace {

// Hands out one video mode and one frame buffer, each set up on first request and shared by all
// callers afterwards.
GXRenderModeObj gMode = {VI_TVMODE_PAL_INT, u16(SUB_XFB_WIDTH), u16(SUB_XFB_HEIGHT), u16(SUB_XFB_HEIGHT), 40, 23,
                         u16(SUB_XFB_WIDTH), u16(SUB_XFB_HEIGHT)};
bool  gModeSet;
void* gFrameBuffer;

} // namespace

GXRenderModeObj* EDisplay::GetVideoMode()
{
    if (!gModeSet) {
        VIConfigure(&gMode);
        gModeSet = true;
    }
    return &gMode;
}

void* EDisplay::GetFrameBuffer()
{
    // Two bytes a pixel, aligned to 32; a null result is not remembered, so the next call tries
    // again.
    if (!gFrameBuffer)
        gFrameBuffer = EHeap::GetMainHeap()->AllocAligned(SUB_XFB_WIDTH * SUB_XFB_HEIGHT * 2, 32);
    return gFrameBuffer;
}
