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

A glyph is a rectangle drawn as the pixel pipeline draws its two triangles (triangle_pixels): the pixels
whose centres it covers sample the page bilinearly (texel centres at (i + 0.5) / 256, the edges clamped, the
weights in 256ths as in "emitter-sprites", in 32-bit floats). The colour's channels are bytes (c x 255 in
32-bit floats, truncated, as the engine packs colours) halved; each drawn channel is
min(255, 2 x (halved x 255)), the alpha the colour's alpha byte times the sampled alpha, both rounded as in
"emitter-sprites"; each pixel is blended over the frame as (source x alpha + frame x (255 - alpha) + 127) // 255.
A shadowed text draws a black copy at the shadow alpha whole pixels right and down first (one for the
copyright line, two for the start screen's prompt).
"""

import math
import os
import struct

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


def f32(v):
    """The value rounded to a 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def colour_byte(c):
    """A colour channel packed as the engine packs it: c x 255 in 32-bit floats, clamped, truncated."""
    x = f32(f32(c) * 255.0)
    return 0 if not x >= 0.0 else 255 if x > 255.0 else int(x)


def weighted(a, b, f):
    w = f + f // 128
    return (a * (256 - w) + b * w + 128) // 256


def sample_alpha(alpha, s, t):
    cu, cv = f32(f32(s * PAGE) - 0.5), f32(f32(t * PAGE) - 0.5)
    x0, y0 = math.floor(cu), math.floor(cv)
    fx, fy = int(f32(f32(f32(cu - x0) * 255.0) + 0.5)), int(f32(f32(f32(cv - y0) * 255.0) + 0.5))
    xa, xb = min(max(x0, 0), PAGE - 1), min(max(x0 + 1, 0), PAGE - 1)
    ya, yb = min(max(y0, 0), PAGE - 1), min(max(y0 + 1, 0), PAGE - 1)
    top = weighted(alpha[ya][xa], alpha[ya][xb], fx)
    bottom = weighted(alpha[yb][xa], alpha[yb][xb], fx)
    return weighted(top, bottom, fy)


def extent(text, size):
    """The text's (width, height) at the size, and each glyph's x0 from a pen starting at 0."""
    s = size / DESIGN
    pens, pen = [], 0.0
    for i in range(len(text)):
        x0 = pen - 1.0
        x1 = x0 + GLYPH_WIDTH * s
        pens.append(x0)
        pen = x1 - 1.0
        if i + 1 < len(text):
            pen += SPACING * s
    return (pen if text else 0.0, (TOP - BOTTOM) * s), pens


def glyph_rects(text, size, anchor, layout, frame, centred=True):
    """Each glyph's (x0, y0, x1, y1, cell left, cell row) in the frame's pixels for the text centred on
    `anchor` (pixels of a screen of `layout` pixels, laid out in its whole pixels), or with its top-left corner
    there when not `centred`, drawn over the frame's `frame` pixels."""
    s = size / DESIGN
    (width, height), pens = extent(text, size)
    if not centred:
        width = height = 0.0
    start_x = math.trunc(anchor[0] - width * 0.5 + 0.5)
    start_y = math.trunc(anchor[1] - height * 0.5 + 0.5)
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


def triangle_pixels(corners, width, height):
    """The pixels (x, y) a triangle of corners (x, y, s, t) covers and its (s, t) there, as the pixel pipeline
    draws it in 32-bit floats: the corners snapped to sixteenths of a pixel (halves away from zero) for the
    coverage (a centre on an edge only on a top or left edge) and the area, each attribute a plane a x + b y + c
    set up from the unsnapped corners over that area and evaluated at the pixel's centre."""
    snap = lambda c: int(math.copysign(math.floor(abs(f32(c * 16.0)) + 0.5), c))
    v = [tuple(f32(c) for c in corner) for corner in corners]
    X, Y = [snap(c[0]) for c in v], [snap(c[1]) for c in v]
    area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0])
    if area == 0:
        return
    if area < 0:
        v[1], v[2], X[1], X[2], Y[1], Y[2] = v[2], v[1], X[2], X[1], Y[2], Y[1]
        area = -area
    f_area = f32(area / 256.0)
    x0, y0 = v[0][0], v[0][1]
    dx1, dy1, dx2, dy2 = f32(v[1][0] - x0), f32(v[1][1] - y0), f32(v[2][0] - x0), f32(v[2][1] - y0)
    planes = []
    for k in (2, 3):
        d1, d2 = f32(v[1][k] - v[0][k]), f32(v[2][k] - v[0][k])
        a = f32(f32(f32(d1 * dy2) - f32(d2 * dy1)) / f_area)
        b = f32(f32(f32(d2 * dx1) - f32(d1 * dx2)) / f_area)
        planes.append((a, b, f32(f32(v[0][k] - f32(a * x0)) - f32(b * y0))))
    edges = []
    for e in range(3):
        i, j = e, (e + 1) % 3
        dx, dy = X[j] - X[i], Y[j] - Y[i]
        edges.append((X[i], Y[i], dx, dy, 0 if dy < 0 or (dy == 0 and dx > 0) else 1))
    for py in range(max(0, min(Y) // 16 - 1), min(height, max(Y) // 16 + 2)):
        cy = py * 16 + 8
        fy = f32(py + 0.5)
        for px in range(max(0, min(X) // 16 - 1), min(width, max(X) // 16 + 2)):
            cx = px * 16 + 8
            if all(dx * (cy - y) - dy * (cx - x) - bias >= 0 for x, y, dx, dy, bias in edges):
                fx = f32(px + 0.5)
                yield px, py, [f32(f32(f32(a * fx) + f32(b * fy)) + c) for a, b, c in planes]


def draw_text(picture, alpha_page, text, size, anchor, colour, layout, centred=True):
    """The text centred on `anchor` (pixels of a screen of `layout` pixels), or starting there at its top-left
    corner when not `centred`, in `colour` (red, green, blue, alpha, 0..1), the screen drawn over the whole
    picture: each glyph a quad of corners (x0, y0), (x0, y1), (x1, y1), (x1, y0), drawn as the triangles of
    corners 0, 1, 2 and 0, 2, 3 (triangle_pixels)."""
    r, g, b, a = (colour_byte(c) for c in colour)
    source = tuple(min(255, 2 * weighted(0, c >> 1, 255)) for c in (r, g, b))
    for x0, y0, x1, y1, left, row in glyph_rects(text, size, anchor, layout, (picture.width, picture.height),
                                                 centred):
        u0, u1 = left / PAGE, (left + GLYPH_WIDTH) / PAGE
        v0, v1 = ((row + 1) * CELL_HEIGHT - 1) / PAGE, row * CELL_HEIGHT / PAGE
        quad = ((x0, y0, u0, v0), (x0, y1, u0, v1), (x1, y1, u1, v1), (x1, y0, u1, v0))
        for corners in ((quad[0], quad[1], quad[2]), (quad[0], quad[2], quad[3])):
            for px, py, (s, t) in triangle_pixels(corners, picture.width, picture.height):
                alpha = weighted(0, a, sample_alpha(alpha_page, s, t))
                if alpha:
                    old = picture.rows[py][px]
                    picture.rows[py][px] = tuple((source[c] * alpha + old[c] * (255 - alpha) + 127) // 255
                                                 for c in range(3))


def draw_text_shadowed(picture, alpha_page, text, size, anchor, colour, shadow_alpha, layout, offset=1):
    """A black copy at the shadow alpha `offset` whole pixels of the picture right and down, then the text."""
    shadow = (anchor[0] + offset * layout[0] / picture.width, anchor[1] + offset * layout[1] / picture.height)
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


def copyright_line(picture, sources, fade=1.0):
    """The game's copyright line as the game flow draws it over every frame once faded in: the UI string
    "copyright_string", white, size 12, shadowed (offset 1, the shadow at the fade's alpha, 1 once fully
    faded in), centred at (0.5, 0.875) of a screen of the picture's size."""
    draw_text_shadowed(picture, page_alpha(sources), ui_string(sources, "copyright_string"), 12,
                       (0.5 * picture.width, 0.875 * picture.height), (1.0, 1.0, 1.0, 1.0), fade,
                       (picture.width, picture.height))


# ---- Scenes "ui-text-fields" and "ui-text-fields-boxes" ----------------------------------------------------

STAGE = (640, 448)
FIELDS = (("Hello there", (40.0, 60.0, 440.0, 100.0), (1.0, 0xE0 / 255, 0x40 / 255, 1.0)),
          ("Plain <COLOR_FFFFC040>gold words", (40.0625, 200.0, 600.0, 240.0), (0x40 / 255, 0xC0 / 255, 1.0, 1.0)))


def field_runs(text, box, size, align=0):
    """A one-line field's words as the markup lays them out: (text drawn, centre, colour or None for the
    field's). A word followed by a space is drawn with it; the last word is 3 wider than it measures. A text
    without tags that fits the box is one word. The line starts at the box's left (align 0), ends at its right
    (1) or is centred in it (2)."""
    top = box[1]

    def start(width):
        return box[0] if align == 0 else box[2] - width if align == 1 else box[0] + (box[2] - box[0]) / 2 - width / 2

    if "<" not in text and extent(text, size)[0][0] <= box[2] - box[0]:
        (w, h), _ = extent(text, size)
        left = start(w)
        return [(text, (left + w / 2, top + h / 2), None)]
    words = text.split(" ")
    measured, colour = [], None
    for i, word in enumerate(words):
        if word.startswith("<COLOR_"):
            tag, word = word[:16], word[16:]
            colour = (int(tag[9:11], 16) / 255, int(tag[11:13], 16) / 255, int(tag[13:15], 16) / 255,
                      int(tag[7:9], 16) / 255)
        shown = word + (" " if i + 1 < len(words) else "")
        (w, h), _ = extent(shown, size)
        if i + 1 == len(words):
            w += 3.0
        measured.append((shown, w, h, colour))
        colour = None
    total = 0.0
    for _, w, _, _ in measured:
        total += w
    left, runs = start(total), []
    for shown, w, h, c in measured:
        runs.append((shown, (left + w / 2, top + h / 2), c))
        left += w
    return runs


def ui_text_fields(sources, boxes=False):
    """Two text fields of 24-unit text over dark blue (0x20, 0x30, 0x50), each word as the text fields' draw
    draws it (no colour here is light enough for a drop shadow), a movie unit a pixel over the frame's top 448
    rows (the movie's transform shrinks the stage's height by 448 / 512, the UI host's camera stretches it
    back): "Hello there" in yellow (0xFF, 0xE0, 0x40) in the box (40, 60)-(440, 100), and
    "Plain <COLOR_FFFFC040>gold words" in blue (0x40, 0xC0, 0xFF) but for the tag's gold word, in
    (40.0625, 200)-(600, 240). With `boxes` each field's box is first outlined, each side a band one unit wide
    inside the box, the two triangles of each in turn, in the colour its first corner picks (16 x + 16 y,
    truncated, modulo 8: 0 red, 1 green) at alpha 64."""
    picture = PictureType(640, 512, (0x20, 0x30, 0x50))
    stage = PictureType(STAGE[0], STAGE[1], (0x20, 0x30, 0x50))
    page = page_alpha(sources)
    for text, box, base in FIELDS:
        if boxes:
            outline(stage, box)
        for shown, centre, colour in field_runs(text, box, 24):
            c = colour or base
            if c[0] > 0.5 and c[1] > 0.5 and c[2] > 0.5:
                draw_text(stage, page, shown, 24, (centre[0] + 2, centre[1] + 2), (0, 0, 0, c[3]), STAGE)
            draw_text(stage, page, shown, 24, centre, c, STAGE)
    picture.rows[:STAGE[1]] = stage.rows
    return picture


def outline(picture, box):
    left, top, right, bottom = box
    rgb = {0: (255, 0, 0), 1: (0, 255, 0)}[int(16 * left + 16 * top) % 8]
    sides = ((left, top, right, top + 1), (left, bottom - 1, right, bottom), (left, top + 1, left + 1, bottom - 1),
             (right - 1, top + 1, right, bottom - 1))
    blend = lambda old: tuple((rgb[c] * 64 + old[c] * 191 + 127) // 255 for c in range(3))
    for x0, y0, x1, y1 in sides:
        picture.triangle((x0, y0), (x0, y1), (x1, y0), blend)
        picture.triangle((x0, y1), (x1, y0), (x1, y1), blend)


PictureType = None   # the generator's Picture, set by make_reference_pictures.py


# ---- Scene "ui-text-effects" ---------------------------------------------------------------------------------

EFFECTS_FIELD = ("White <OUTLINE_FF4000>ring <SEARCHLIGHT_20E040>lamp", (40.0, 120.0, 600.0, 160.0))
EFFECT_TAGS = {"<OUTLINE_": 16, "<SEARCHLIGHT_": 20}


def effect_runs(text, box, size):
    """The field's words as the markup lays them out (see field_runs): (text drawn, centre, tag name or None,
    the tag's colour (red, green, blue) or None)."""
    left, top = box[0], box[1]
    words = text.split(" ")
    runs = []
    for i, word in enumerate(words):
        tag, colour = None, None
        for name, length in EFFECT_TAGS.items():
            if word.startswith(name):
                tag, digits, word = name, word[length - 7:length - 1], word[length:]
                colour = tuple(int(digits[k:k + 2], 16) / 255 for k in (0, 2, 4))
        shown = word + (" " if i + 1 < len(words) else "")
        (w, h), _ = extent(shown, size)
        if i + 1 == len(words):
            w += 3.0
        runs.append((shown, (left + w / 2, top + h / 2), tag, colour))
        left += w
    return runs


def draw_text_moved(picture, alpha_page, text, size, anchor, colour, offset=(0.0, 0.0), scale=1.0):
    """The text centred on `anchor` (pixels of the picture, laid out in its whole pixels) as draw_text draws
    it, each glyph then scaled by `scale` about the rounded anchor (the outline pass's glyph effect) and moved
    by `offset` pixels (a translation of the movie's transform, which no rounding sees)."""
    r, g, b, a = (colour_byte(c) for c in colour)
    source = tuple(min(255, 2 * weighted(0, c >> 1, 255)) for c in (r, g, b))
    pivot = (math.trunc(anchor[0] + 0.5), math.trunc(anchor[1] + 0.5))
    size_xy = (picture.width, picture.height)
    place = lambda v, k: f32(f32(f32(f32(v) - pivot[k]) * f32(scale)) + pivot[k] + offset[k])
    for x0, y0, x1, y1, left, row in glyph_rects(text, size, anchor, size_xy, size_xy):
        x0, x1, y0, y1 = place(x0, 0), place(x1, 0), place(y0, 1), place(y1, 1)
        u0, u1 = left / PAGE, (left + GLYPH_WIDTH) / PAGE
        v0, v1 = ((row + 1) * CELL_HEIGHT - 1) / PAGE, row * CELL_HEIGHT / PAGE
        quad = ((x0, y0, u0, v0), (x0, y1, u0, v1), (x1, y1, u1, v1), (x1, y0, u1, v0))
        for corners in ((quad[0], quad[1], quad[2]), (quad[0], quad[2], quad[3])):
            for px, py, (s, t) in triangle_pixels(corners, picture.width, picture.height):
                alpha = weighted(0, a, sample_alpha(alpha_page, s, t))
                if alpha:
                    old = picture.rows[py][px]
                    picture.rows[py][px] = tuple((source[c] * alpha + old[c] * (255 - alpha) + 127) // 255
                                                 for c in range(3))


def ui_text_effects(sources):
    """A white text field of 24-unit words over dark blue (0x20, 0x30, 0x50), drawn as the text fields' draw
    draws it with the searchlight at its first angle (0), a movie unit a pixel (the movie's transform shrinks the
    stage's height by 448 / 512, the UI host's camera stretches it back, so an offset of the transform's
    translation of (x, y) stage units moves a word (x, y x 512 / 448) pixels): "White", a light word, gets a
    black copy 2 stage units right and down first; "ring" (tag "<OUTLINE_FF4000>") first two copies in the
    outline's orange with every glyph 1.4 times as large about the word's rounded centre, one on the word's
    centre and one laid out 2.5 units right of it, then the shadow and the word; "lamp" (tag
    "<SEARCHLIGHT_20E040>") a green copy moved by twice (2, 0) turned by 45 degrees (2.828427 units right and
    down), no shadow, then the word; the box is (40, 120)-(600, 160)."""
    picture = PictureType(640, 512, (0x20, 0x30, 0x50))
    page = page_alpha(sources)
    text, box = EFFECTS_FIELD
    y_stage = 512 / 448
    black, white = (0.0, 0.0, 0.0, 1.0), (1.0, 1.0, 1.0, 1.0)
    for shown, centre, tag, colour in effect_runs(text, box, 24):
        if tag == "<OUTLINE_":
            tint = colour + (1.0,)
            draw_text_moved(picture, page, shown, 24, centre, tint, scale=1.4)
            draw_text_moved(picture, page, shown, 24, (centre[0] + 2.5, centre[1]), tint, scale=1.4)
        if tag == "<SEARCHLIGHT_":
            turn = math.cos(math.pi / 4)
            step = f32(f32(2.0 * f32(turn)) * 2.0)
            draw_text_moved(picture, page, shown, 24, centre, colour + (1.0,), offset=(step, f32(step * y_stage)))
        else:
            draw_text_moved(picture, page, shown, 24, centre, black, offset=(2.0, 2.0 * y_stage))
        draw_text_moved(picture, page, shown, 24, centre, white)
    return picture
