// What the player's rendering walk last handed the host, for the draws the host leaves to the folders above
// it (text fields): the view transform, the colour transform and the number of movie masks open, all reset
// at the start of every UI frame. Also the hook through which a folder above fills the player's text-drawing
// slot, and the host's flat draw of a rectangle in stage units. Application thread only, inside the UI's
// render pass.
#pragma once

#include "base/e_types.h"

class ERenderDevice;

const float* JotViewerViewTransform();     // six floats: a, b, c, d, tx, ty
const float* JotViewerColourTransform();   // eight: multipliers then offsets, alpha first in each
s32          JotViewerMaskDepth();         // movie masks being drawn
void         JotViewerResetDrawState();    // identity transforms, no mask: the start of a UI frame

// What the player's RenderText slot draws with (jotviewertext.h's provider keeps it; null: text fields draw
// nothing); takes effect at once.
using JotViewerTextDraw = void (*)(void* render, int maskOperation);
void JotViewerSetTextDrawing(JotViewerTextDraw draw);

// The rectangle (left, top, right, bottom in stage units) in four colour bytes (red, green, blue, alpha)
// through the host's camera, unlit, blended by its alpha, with no depth test: the host's pass for shapes.
void JotViewerDrawStageRect(ERenderDevice* device, const f32 rect[4], const u32 rgba[4]);
