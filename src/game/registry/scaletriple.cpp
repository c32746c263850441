// The scale triple (see registry/scaletriple.h).
#include "registry/scaletriple.h"

namespace {
ScaleTriple gScaleTriple = {1.0f, 1.0f, 3.0f};
}

ScaleTriple* GetScaleTriple() { return &gScaleTriple; }
