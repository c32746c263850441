// Debug drawing of a convex quad on the ground plane (the camera director shows its boundary quads with it):
// one untextured, alpha-blended primitive in one colour, lit by the quad's normal.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class ERenderDevice;

// Draws quad[0..3] in colour 0xAARRGGBB; nothing without a device or when the device has no scratch memory
// for the four vertices.
void QuadDebugDraw(const EVector3* quad, ERenderDevice* device, u32 colour);
