// The few graphics-processor calls the console layer makes outside the renderer: recorded no-ops.
#include "sdk_gx.h"
#include "sub_internal.h"

namespace {
OSThread* gGxThread;
}

OSThread* GXSetCurrentGXThread()
{
    OSThread* prev = gGxThread;
    gGxThread = OSGetCurrentThread();
    SubCountCall("GXSetCurrentGXThread");
    return prev;
}

OSThread* GXGetCurrentGXThread() { return gGxThread; }
void GXDisableBreakPt() { SubCountCall("GXDisableBreakPt"); }
void GXAbortFrame()     { SubCountCall("GXAbortFrame"); }
void GXDrawDone()       { SubCountCall("GXDrawDone"); }
