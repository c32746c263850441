// A render target as the cameras see it: something to draw into other than the screen, which answers the
// pixel rectangle it covers. The render-target work fills it in (its texture, its copy from the frame);
// a camera bound to one takes its rectangle and hands it to the render device, and never owns it.
#pragma once

#include "base/e_types.h"

class ERenderTarget {
public:
    virtual ~ERenderTarget() = default;
    // The pixel rectangle (x0, y0, x1, y1) of the target for a camera's target mode.
    virtual void GetRect(f32* out, s32 mode) const = 0;
};
