// The editor's developer pages: a translucent black panel with white text in the debug font over it.
#pragma once

#include "base/e_types.h"

class ERenderDevice;

namespace cakdebug {

// Draws the panel (black at alpha 0.5, untextured) from `corner0` to `corner1` (screen fractions) and answers
// the debug font to write on it: null without the renderer's font hooks or their font.
void* DrawPanel(ERenderDevice* device, const f32* corner0, const f32* corner1);
// Writes a line in white at (x, y) with the font DrawPanel answered.
void  DrawLine(void* font, ERenderDevice* device, const char* text, f32 x, f32 y);

} // namespace cakdebug
