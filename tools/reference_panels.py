"""The game-drawn panels' reference pictures (tools/make_reference_pictures.py draws them into its Picture).

Scene "panel-label", a 640 x 512 frame over dark blue (0x20, 0x30, 0x50): a panel screen's one panel as its draw
draws it (tests/game/ui/framework/panels/pictures/panelpicture_test.cpp). The panel covers the whole screen
with a plain background picture (an untextured shader) at background opacity 0.5: the rectangle draws in the
colour 1 halved to 127 with the opacity as its alpha, which the untextured shader does not blend, so it covers
the frame. Its label, colour scheme 5 (white, shadowed: a black copy 2 whole pixels right and down at alpha 1
first), shows LABEL in the sample disc's UI font (tools/reference_text.py) at size 24, centred on x 0.5 of the
screen, the block centred on y 0.5: its line's top half a line above, a line the font's height at that size
(24 pixels, 24 / 512 of the screen) plus the labels' line spacing 0.00223 (32-bit floats), the line drawn from
its top.
"""

import reference_text

LABEL = "Sample panel"
SIZE = 24
LINE_SPACING = 0.00223
CENTRE = (0.5, 0.5)
BACKGROUND = (0x20, 0x30, 0x50)
PANEL_GREY = (127, 127, 127)


def panel_label(Picture, sources):
    f32 = reference_text.f32
    p = Picture(640, 512, PANEL_GREY)
    (_, height), _ = reference_text.extent(LABEL, SIZE)
    line = f32(f32(height / 512) + f32(LINE_SPACING))
    top = f32(f32(CENTRE[1]) - f32(line * 0.5))
    anchor = (CENTRE[0] * 640, f32(top * 512) + height / 2)
    reference_text.draw_text_shadowed(p, reference_text.page_alpha(sources), LABEL, SIZE, anchor,
                                      (1.0, 1.0, 1.0, 1.0), 1.0, (640, 512), 2)
    return p
