// The display as the console layer reads it: the graphics device's render mode and the external frame
// buffer on screen (the one the next frame is not copied into). Both are null before the device's Init.
#pragma once

#include "sdk_vi.h"

class EDisplay {
public:
    static GXRenderModeObj* GetVideoMode();
    static void*            GetFrameBuffer();
};
