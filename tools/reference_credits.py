"""The credits' reference pictures (tools/make_reference_pictures.py draws them into its Picture).

Scene "credits-box", a 640 x 512 frame over black: the credits box as its render callback draws it
(tests/game/ui/frontend/pictures/crdpicture_test.cpp), the box from (120, 40) to (520, 356) of the 640 x 448
stage, which is stretched over the frame. Its lines (LINES) are the first block's, one a line of the sample disc's
UI font at size 14 (tools/reference_text.py), so a line is 14 units high; the roll is at y 290, so they stand
at y 290, 304 and 318. Each line is laid out as a one-line text field at the box's left from its y (the
markup's layout: reference_text.field_runs) and drawn white at the line's opacity: with the lowest line's top
at bottom = 356 - 14 and the box's top at 40, range = bottom - top, upper = top + 0.7 x range and lower = top +
0.3 x range, a line at y > upper has 1 - (y - upper) / (bottom - upper), one at y < lower 1 - (lower - y) /
(lower - top), others 1 (32-bit floats). White words get the markup's black copy first, 2 stage units right and
down, at the same opacity.
"""

import reference_text

LINES = ["Made by our own tools", "The sample disc", "Thank you"]
BOX = (120.0, 40.0, 520.0, 356.0)
SIZE = 14
ROLL = 290.0
FADE = 0.4
SHADOW_OFFSET = 2.0


def opacity(y, top, bottom):
    f32 = reference_text.f32
    rng = f32(bottom - top)
    upper = f32(top + f32(f32(0.5 + f32(FADE / 2)) * rng))
    lower = f32(top + f32(f32(0.5 - f32(FADE / 2)) * rng))
    if y > upper:
        return f32(1.0 - f32(f32(y - upper) / f32(bottom - upper)))
    if y < lower:
        return f32(1.0 - f32(f32(lower - y) / f32(lower - top)))
    return 1.0


def credits_box(Picture, sources):
    p = Picture(640, 512)
    page = reference_text.page_alpha(sources)
    stage = reference_text.STAGE
    line_height = reference_text.extent("Credits", SIZE)[0][1]
    bottom = BOX[3] - line_height
    y = ROLL
    for line in LINES:
        alpha = opacity(y, BOX[1], bottom)
        for shown, anchor, _ in reference_text.field_runs(line, (BOX[0], y, BOX[2], y + line_height), SIZE):
            reference_text.draw_text(p, page, shown, SIZE, (anchor[0] + SHADOW_OFFSET, anchor[1] + SHADOW_OFFSET),
                                     (0.0, 0.0, 0.0, alpha), stage)
            reference_text.draw_text(p, page, shown, SIZE, anchor, (1.0, 1.0, 1.0, alpha), stage)
        y += line_height
    return p
