"""Text of the reference pictures (tools/make_reference_pictures.py draws it into its Picture): the sample
disc's UI font, read from tools/sample_disc/font.txt, laid out and drawn as the engine's font draws it.

The font (tools/sample_disc/sample_font.h): one size of 24 pixels, design size 24, top 20, bottom -4, default
spacing 1, a glyph for every printable ASCII character in a cell 12 texels wide and 26 high on a page of
256 x 256 texels (16 cells a row, from the space); a picture's dots are opaque white texels, 1 texel from its
cell's left and 2 from its top, each dot a block of "texels X Y" texels; a cell is held upside down (its top
row last). Everything else on the page is clear.

Layout at size S (s = S / 24), in the pixels of the screen the text is placed on, the pen starting at 0: each
glyph covers x0 = pen - 1 .. x1 = x0 + 12 s, and the pen moves to x1 - 1, then by the spacing 1 x s when a
character follows. The text's extent is the pen's end by 24 s. A text centred on an anchor (fractions of the
screen) starts at the anchor less half its extent, rounded to whole pixels (halves up); its glyphs then cover
y0 = start + 4 s - 1 .. y1 = y0 + 26 s - 1, sampling the cell from its last texel row (less one texel) at y0
to its first at y1, and from its left edge at x0 to its right at x1.

A glyph is a rectangle: the pixels whose centres it covers (the top-left rule) sample the page bilinearly
(texel centres at (i + 0.5) / 256, the edges clamped, the weights in 256ths as in "emitter-sprites"). The
colour's channels are bytes (c x 255, rounded) halved; each drawn channel is min(255, 2 x (halved x 255)),
the alpha the colour's alpha byte times the sampled alpha, both rounded as in "emitter-sprites"; each pixel
is blended over the frame as (source x alpha + frame x (255 - alpha) + 127) // 255. A shadowed text draws a
black copy at the shadow alpha one whole pixel right and down first.
"""

import math
import os

PAGE = 256
CELL_WIDTH, CELL_HEIGHT, GLYPH_WIDTH = 16, 26, 12
PICTURE_LEFT, PICTURE_TOP = 1, 2
TOP, BOTTOM, DESIGN, SPACING = 20, -4, 24, 1


def font_source(sources):
    """font.txt: ((dots wide, high), (texels across, down), {character: rows of '#' and '.'})."""
    dots, texels, glyphs, current = None, None, {}, None
    with open(os.path.join(sources, "font.txt")) as f:
        for line in f:
            line = line.rstrip("\n")
            if current is not None and len(glyphs[current]) < dots[1]:
                glyphs[current].append(line)
                continue
            current = None
            if not line or line.startswith("# ") or line == "#":
                continue
            words = line.split()
            if words[0] in ("dots", "texels"):
                pair = (int(words[1]), int(words[2]))
                if words[0] == "dots":
                    dots = pair
                else:
                    texels = pair
            elif line.startswith("glyph ") and len(line) == 7:
                current = line[6]
                glyphs[current] = []
    return dots, texels, glyphs


def page_alpha(sources):
    """The page's texel alphas, row after row (0 clear, 255 a dot)."""
    _, (across, down), glyphs = font_source(sources)
    alpha = [[0] * PAGE for _ in range(PAGE)]
    for c, rows in glyphs.items():
        code = ord(c) - 0x20
        left = code % 16 * CELL_WIDTH + PICTURE_LEFT
        cell = code // 16 * CELL_HEIGHT
        for r, row in enumerate(rows):
            for d, dot in enumerate(row):
                if dot != "#":
                    continue
                for y in range(down):
                    texel_row = cell + CELL_HEIGHT - 1 - (PICTURE_TOP + r * down + y)
                    for x in range(across):
                        alpha[texel_row][left + d * across + x] = 255
    return alpha


def weighted(a, b, f):
    w = f + f // 128
    return (a * (256 - w) + b * w + 128) // 256


def sample_alpha(alpha, s, t):
    cu, cv = s * PAGE - 0.5, t * PAGE - 0.5
    x0, y0 = math.floor(cu), math.floor(cv)
    fx, fy = int((cu - x0) * 255 + 0.5), int((cv - y0) * 255 + 0.5)
    xa, xb = min(max(x0, 0), PAGE - 1), min(max(x0 + 1, 0), PAGE - 1)
    ya, yb = min(max(y0, 0), PAGE - 1), min(max(y0 + 1, 0), PAGE - 1)
    top = weighted(alpha[ya][xa], alpha[ya][xb], fx)
    bottom = weighted(alpha[yb][xa], alpha[yb][xb], fx)
    return weighted(top, bottom, fy)


def glyph_rects(text, size, anchor, layout, frame):
    """Each glyph's (x0, y0, x1, y1, cell left, cell row) in the frame's pixels for the text centred on
    `anchor` (fractions of the screen), laid out in whole pixels of a screen of `layout` pixels and drawn over
    the frame's `frame` pixels."""
    s = size / DESIGN
    pens, pen = [], 0.0
    for i in range(len(text)):
        x0 = pen - 1.0
        x1 = x0 + GLYPH_WIDTH * s
        pens.append(x0)
        pen = x1 - 1.0
        if i + 1 < len(text):
            pen += SPACING * s
    width, height = pen, (TOP - BOTTOM) * s
    start_x = math.trunc((anchor[0] - width / layout[0] * 0.5) * layout[0] + 0.5)
    start_y = math.trunc((anchor[1] - height / layout[1] * 0.5) * layout[1] + 0.5)
    y0 = start_y - (BOTTOM * s + 1.0)
    y1 = y0 + CELL_HEIGHT * s - 1.0
    fx, fy = frame[0] / layout[0], frame[1] / layout[1]
    rects = []
    for c, x0 in zip(text, pens):
        code = ord(c) - 0x20
        if 0 <= code < 95:
            rects.append(((start_x + x0) * fx, y0 * fy, (start_x + x0 + GLYPH_WIDTH * s) * fx, y1 * fy,
                          code % 16 * CELL_WIDTH, code // 16))
    return rects


def draw_text(picture, alpha_page, text, size, anchor, colour, layout):
    """The text centred on `anchor` (fractions of the screen) in `colour` (red, green, blue, alpha, 0..1),
    laid out on a screen of `layout` pixels drawn over the whole picture."""
    r, g, b, a = (min(255, max(0, int(c * 255 + 0.5))) for c in colour)
    source = tuple(min(255, 2 * weighted(0, c >> 1, 255)) for c in (r, g, b))
    for x0, y0, x1, y1, left, row in glyph_rects(text, size, anchor, layout, (picture.width, picture.height)):
        u0, u1 = left / PAGE, (left + GLYPH_WIDTH) / PAGE
        v0, v1 = ((row + 1) * CELL_HEIGHT - 1) / PAGE, row * CELL_HEIGHT / PAGE
        for py in range(max(0, math.ceil(y0 - 0.5)), min(picture.height, math.ceil(y1 - 0.5))):
            t = v0 + (py + 0.5 - y0) / (y1 - y0) * (v1 - v0)
            out = picture.rows[py]
            for px in range(max(0, math.ceil(x0 - 0.5)), min(picture.width, math.ceil(x1 - 0.5))):
                s = u0 + (px + 0.5 - x0) / (x1 - x0) * (u1 - u0)
                alpha = weighted(0, a, sample_alpha(alpha_page, s, t))
                if alpha:
                    old = out[px]
                    out[px] = tuple((source[c] * alpha + old[c] * (255 - alpha) + 127) // 255 for c in range(3))


def draw_text_shadowed(picture, alpha_page, text, size, anchor, colour, shadow_alpha, layout):
    """A black copy at the shadow alpha one whole pixel of the picture right and down, then the text."""
    shadow = (anchor[0] + 1 / picture.width, anchor[1] + 1 / picture.height)
    draw_text(picture, alpha_page, text, size, shadow, (0.0, 0.0, 0.0, shadow_alpha), layout)
    draw_text(picture, alpha_page, text, size, anchor, colour, layout)


def ui_string(sources, key):
    """The text of a key of ui_strings.txt ("" when it has none)."""
    with open(os.path.join(sources, "ui_strings.txt")) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2 and fields[0] == key:
                return fields[1]
    return ""


def copyright_line(picture, sources):
    """The game's copyright line as the game flow draws it over every frame once faded in: the UI string
    "copyright_string", white, size 12, shadowed (offset 1, alpha 1), centred at (0.5, 0.875) of a screen of
    the picture's size."""
    draw_text_shadowed(picture, page_alpha(sources), ui_string(sources, "copyright_string"), 12, (0.5, 0.875),
                       (1.0, 1.0, 1.0, 1.0), 1.0, (picture.width, picture.height))
