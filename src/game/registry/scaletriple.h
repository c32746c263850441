// The scale triple: three floats that the interactor cursor visuals read (what they scale is theirs to
// say). Static storage, 1.0, 1.0 and 3.0 from program start; the accessor gives the record's address, so
// readers see later changes.
#pragma once

#include "base/e_types.h"

struct ScaleTriple {
    f32 x, y, z;
};
static_assert(sizeof(ScaleTriple) == 12, "three floats");

ScaleTriple* GetScaleTriple();
