// Full-screen and partial rectangles the front-end states draw with the registry's default shader (or with a
// shader of their own), in screen fractions with the texture running from (0, 1) to (1, 0).
#pragma once

#include "base/e_types.h"

class ERenderDevice;
class EResource;

namespace ScreenRect {

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The registry's default shader bound (when it has one), then a full-screen black rectangle of that alpha.
void DrawBlack(ERenderDevice* device, f32 alpha = 1.0f);
// The shader bound (the default one when null), then a rectangle from (x0, y0) to (x1, y1) in the colour.
void Draw(ERenderDevice* device, const EResource* shader, f32 x0, f32 y0, f32 x1, f32 y1, const f32* colour);

} // namespace ScreenRect
