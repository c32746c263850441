// Graphics processor calls the console layer makes outside the renderer (recorded no-ops on the host).
#pragma once

#include "sdk_os.h"

OSThread* GXSetCurrentGXThread();    // makes the caller the graphics thread; returns the previous one
OSThread* GXGetCurrentGXThread();
void      GXDisableBreakPt();
void      GXAbortFrame();
void      GXDrawDone();
