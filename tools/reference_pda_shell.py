"""Scene "pda-main-menu" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture,
its movie reader and its movie drawing): the handheld open on its main menu as `make run INPUT=pda` shows it
(tests/gamehost/pdaframe_test.cpp), its pixels as shown (the display's filter) inside the handheld, where
nothing of the lot or the HUD shows.

The recorded X (frame 580, tools/sample_disc/pda_input.txt) opens the handheld: the shell's movie
(tools/sample_disc/movies/q7x_pda.txt, on "_level8") shows its body, "pda" at (40, 112) of the 640 x 448
stage, which the UI host's camera stretches over the 640 x 512 frame (x unchanged, y x 8 / 7), in its place
order:
  - the skin's six parts, custom shapes of kind "CCR2D" bound to skin 0's pictures ("0XAM_SKIN_0" .. "5",
    the skin table's words 1 to 6): each part is a screen quad over the rectangle of its place (the part's
    10 x 10 area scaled), covering the pixels whose centres lie inside it, in the quad's white (sent halved,
    127) times its picture's texture of one colour t (tools/sample_disc/pda_skins.txt, through the same
    lightening and darkening as the sample disc's generator: the screen's frame a third of the way to white,
    the button strip two thirds of the colour), doubled by the textured stage: 2 x ((127 x (t + t // 128) +
    128) // 256) a channel;
  - the screen, an opaque dark fill, through the shape drawer (reference_shapes.drawer_fill);
  - the main menu's title ("Main menu") and the shell's mode ("mode 0": "PDA_Mode" is 0) as one-line fields
    (tools/reference_movie_text.py), and the applications' names, a field of two lines: its words laid out as
    the text fields lay them out, each word with the space after it (the last word 3 units wider instead), a
    word going to the next line when the line holds some and the word alone (without its space) would take
    the line to the box's width or past it, the lines one unit apart below the text's height;
  - the application page (msg_page) stays hidden on the main menu.
The scene is the frame's pixels x CROP[0] .. CROP[2] - 1, y CROP[1] .. CROP[3] - 1: between the handheld's
sides, from the row below its top edge (the filter weighs the lot's row above it) to the row above the button
strip's last, 392 (the HUD's mode panel lies below it). The part of the frame outside the handheld is
left black here.
"""

import math
import os

import reference_movie_text
import reference_text

SKIN = 0
FRAME_HEIGHT, STAGE_HEIGHT = 512, 448
# The body's place on the stage and its parts' rectangles in the body (x, y, width, height, the picture's word
# of the skin table): the top, the left and right sides, the bottom, the screen's frame, the button strip.
BODY = (40, 112)
PARTS = ((0, 0, 184, 12, 1), (0, 12, 16, 176, 2), (168, 12, 16, 176, 3), (0, 188, 184, 12, 4),
         (16, 12, 152, 4, 5), (16, 200, 152, 32, 6))
SKIN_PARTS = tuple("pda/0XAM_SKIN_%d" % k for k in range(6))
CROP = (56, 129, 208, 392)
QUAD_WHITE = 127   # the quad's colour 1.0 as the device sends it, halved
LINE_GAP = 1.0
NO_SPACE_GROWTH = 3.0


def skin_colour(sources, skin):
    with open(os.path.join(sources, "pda_skins.txt"), encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "skin" and int(cells[1]) == skin:
                return tuple(int(c) for c in cells[2:5])
    raise ValueError("pda_skins.txt has no skin %d" % skin)


def picture_colour(colour, word):
    """The colour of the skin's picture `word` (tools/sample_disc/sample_pda.cpp's PdaSkinPictureColour)."""
    if word == 5:
        return tuple(c + (255 - c) // 3 for c in colour)
    if word == 6:
        return tuple(c * 2 // 3 for c in colour)
    return tuple(colour)


def textured(colour):
    """A picture's colour as its quad draws it: the quad's colour times the texel, doubled."""
    return tuple(2 * ((QUAD_WHITE * (t + t // 128) + 128) // 256) for t in colour)


def stage_rows(top, bottom):
    """The frame's rows whose centres lie in the stage's rows top .. bottom (not included)."""
    first = math.ceil(top * FRAME_HEIGHT / STAGE_HEIGHT - 0.5)
    last = math.ceil(bottom * FRAME_HEIGHT / STAGE_HEIGHT - 0.5) - 1
    return first, last


def wrapped_runs(text, box, size):
    """A field's words laid out over lines in its box, at its left: (text drawn, centre)."""
    words = text.split()
    runs, line, line_width, top = [], [], 0.0, box[1]
    height = reference_text.extent(text, size)[0][1]

    def close(line, top):
        left = box[0]
        for shown, width in line:
            runs.append((shown, (left + width / 2, top + height / 2)))
            left += width

    for i, word in enumerate(words):
        if line_width != 0.0 and line_width + reference_text.extent(word, size)[0][0] >= box[2] - box[0]:
            close(line, top)
            line, line_width, top = [], 0.0, top + height + LINE_GAP
        last = i + 1 == len(words)
        shown = word if last else word + " "
        width = reference_text.extent(shown, size)[0][0] + (NO_SPACE_GROWTH if last else 0.0)
        line.append((shown, width))
        line_width += width
    if line:
        close(line, top)
    return runs


def draw_wrapped_field(p, sources, field, world):
    c = field["colour"]
    colour = (((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255, 1.0)
    page = reference_text.page_alpha(sources)
    stage = reference_text.STAGE
    for shown, (x, y) in wrapped_runs(field["initial"], field["bounds"], field["size"]):
        anchor = ((world[0] * x + world[2] * y + world[4]) * stage[0] / p.width,
                  (world[1] * x + world[3] * y + world[5]) * stage[1] / p.height)
        reference_text.draw_text(p, page, shown, field["size"], anchor, colour, stage)


def pda_main_menu(Picture, sources, movie_source, draw_movie, fill, shown, taps):
    p = Picture(640, 512)
    colour = skin_colour(sources, SKIN)
    for x, y, width, height, word in PARTS:
        first, last = stage_rows(BODY[1] + y, BODY[1] + y + height)
        p.rect(BODY[0] + x, first, BODY[0] + x + width - 1, last, textured(picture_colour(colour, word)))
    movie = movie_source(os.path.join(sources, "movies", "q7x_pda.txt"))
    # The applications' names wrap over two lines: drawn here, the movie's other places by its drawing.
    items = [item for item in movie["timelines"]["pda_body"] if item["character"] == "pda_items"]
    movie["timelines"]["pda_body"] = [item for item in movie["timelines"]["pda_body"] if item not in items]
    stage = [1, 0, 0, FRAME_HEIGHT / STAGE_HEIGHT, 0, 0]
    draw_movie(p, movie, stage, fill, texts={"modeText": "mode 0"}, shown={"pda"},
               hide=set(SKIN_PARTS) | {"pda/messages"})
    for item in items:
        m = item["matrix"]
        world = [m[0] * stage[0], 0.0, 0.0, m[3] * stage[3], (BODY[0] + m[4]) * stage[0],
                 (BODY[1] + m[5]) * stage[3]]
        draw_wrapped_field(p, sources, movie["texts"]["pda_items"], world)
    whole = shown(p, taps)
    out = Picture(CROP[2] - CROP[0], CROP[3] - CROP[1])
    for row in range(CROP[1], CROP[3]):
        out.rows[row - CROP[1]] = list(whole.rows[row][CROP[0]:CROP[2]])
    return out
