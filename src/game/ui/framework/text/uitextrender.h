// Drawing a movie's text field each frame: the field's laid-out text (uitextfields.h) in the field's colour
// under the player's colour transform, through the movie's transform, with the UI font (uitextfont.h).
//
// The write and depth modes depend on the movie masks open: with none the text writes colour only without
// blending (the font's page pass blends it) and no depth test; under a movie mask it writes colour only
// weighted by the destination alpha and passes where the depth is greater or equal, writing none. With the
// debug option "enable_flash_bounding_boxes" on, the field's box is first outlined in one of eight colours
// picked by the box's place (a quarter opaque). Nothing is drawn while the font is not held. Application
// thread only, inside the UI's render pass.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
struct UITextRecord;

// What the player's walk last set: the view transform (a, b, c, d, tx, ty: movie units to the stage), the
// colour transform (multipliers then offsets, alpha first in each) and the movie masks open.
struct UITextDrawState {
    const f32* view = nullptr;
    const f32* colour = nullptr;
    s32        maskDepth = 0;
    bool       boundingBoxes = false;
};

void UIRenderText(UITextRecord* record, ERenderDevice* device, const UITextDrawState& state);

// The outline's colour for a box whose first corner is at (x, y) on the stage: red, green, blue, yellow,
// cyan, magenta, grey, white by (16 x + 16 y, truncated) modulo 8 (a negative remainder: white).
void UIBoundingBoxColour(f32 x, f32 y, f32 out[4]);

// Fills the player's text-drawing slot with UIRenderText over the host's state and the registry's options,
// and makes the game's UI font the font of marked-up text.
void UIInstallTextDrawing();
