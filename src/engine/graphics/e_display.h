// Stand-in for the render back end's display as the console layer uses it (the graphics subsystem replaces
// it): the video mode in use and the external frame buffer being shown.
#pragma once

#include "sdk_vi.h"

class EDisplay {
public:
    static GXRenderModeObj* GetVideoMode();     // sets the mode (640 x 528, 50 Hz) first when none is set
    static void*            GetFrameBuffer();   // a 640 x 528 frame buffer in MainHeap; null when it has no room
};
