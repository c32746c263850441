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

Scene "sample-logo", frame 150 of the lot-frame test's run (tests/gamehost/lotframe_test.cpp), a frame of the
logo state with its studio line fully shown, with its display copy (the device's taps): black, the studio line
as draw_logo_line says, and the root movie's title card over it as in "sample-boot-card".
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


# Scene "sample-logo": the logo state's studio line on a frame of `make run`.
LOGO_KEY = "tarvo_logo_brand"
LOGO_SIZE = 12
LOGO_AT = (0.5, 0.88)


def draw_logo_line(p, sources):
    """The logo state's studio line: its label (colour scheme 0, white, not shadowed) shows the UI string
    LOGO_KEY at size LOGO_SIZE, centred on x 0.5, the line's bottom on y 0.88 (the block's centre half its one
    line above it: the line's top a whole line above), a line as for "panel-label"."""
    f32 = reference_text.f32
    (_, height), _ = reference_text.extent("", LOGO_SIZE)
    line = f32(f32(height / 512) + f32(LINE_SPACING))
    centre = f32(f32(LOGO_AT[1]) - f32(line * 0.5))
    top = f32(centre - f32(line * 0.5))
    anchor = (LOGO_AT[0] * 640, f32(top * 512) + height / 2)
    reference_text.draw_text(p, reference_text.page_alpha(sources), reference_text.ui_string(sources, LOGO_KEY),
                             LOGO_SIZE, anchor, (1.0, 1.0, 1.0, 1.0), (640, 512))


def sample_logo(Picture, sources, draw_root_card):
    p = Picture(640, 512)
    draw_logo_line(p, sources)
    draw_root_card(p)
    return p
