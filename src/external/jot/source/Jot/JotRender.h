// The rendering walk's entry points besides JotRender (Jot.h): drawing one character, the player's rendering
// context, and the render data of text fields.
//
// The walk itself is `JotDisplayList::Draw` (a list in depth order with its masks) and `JotCIH::render` (one
// instance by kind, its own transforms already concatenated). Mask operations handed down the walk and to
// the host: 0 draw normally, 1 draw into the mask, -1 remove the mask again.
#pragma once

#include "base/e_types.h"

class JotRenderingContext;

// Draws a shape character (any other type draws nothing) through the host's RenderGeometry with its
// geometry handle; an extra matrix is concatenated around the drawing.
void JotDrawCharacter(const u8* character, JotRenderingContext& context, int maskOperation, const float* extra);
JotRenderingContext& JotGetRenderingContext();

// The render handle a text field holds while its text is empty: nothing is drawn or released for it. A
// unique non-null value the host never returns.
void* JotEmptyTextMarker();
