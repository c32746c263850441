// The render scheduler as the renderer and the graphics device use it: its frame requests (begin, submit a
// list, present, end, wait until idle) run on the caller's thread and go straight to the graphics device
// (EGraphicsDevice::Current; nothing happens without one). It also keeps the retrace and shown-frame counters
// the device's retrace callback counts up. One object, published in gRenderScheduler by its constructor.
//
// Stand-in until the renderer work brings the scheduler's thread, which only recycles message blocks.
#pragma once

#include "base/e_types.h"

class ERenderList;
class ESemaphore;

class ERenderScheduler {
public:
    ERenderScheduler();
    virtual ~ERenderScheduler();

    virtual int  Start();                                   // 1
    virtual void BeginFrame(u32 parity);
    virtual void SubmitList(ERenderList* list, u32 deleteAfter);
    virtual void EndFrame(u32 parity, u32 frameSteps);
    virtual void Present(ESemaphore* frameSemaphore);
    virtual void WaitIdle();

    volatile u32 mRetraceCount = 0;       // counted by the retrace callback
    volatile u32 mShownFrames = 0;        // frames the retrace callback put on screen
};

extern ERenderScheduler* gRenderScheduler;
