"""The text fields of a movie source (tests/support/jot_movie_source.h) as the game's UI host draws them over a
frame (tools/make_reference_pictures.py's draw_movie calls these).

A text block's words: "bounds XMIN YMIN XMAX YMAX", "initial "TEXT"", "variable NAME", "size SIZE", "colour
0xAARRGGBB", "align left|right|center", "font FONT", "multiline N", "wordWrap N". A field without a size has
a font of size 0 and shows nothing. A field shows the text of its variable when the run has one for it,
else its initial text; a text "getloc:NAME" shows what the run's game answers for NAME (the run's texts hold
it under the whole "getloc:NAME"), and nothing when it answers nothing. Its words are laid out in its bounds
as the text fields lay out one line (tools/reference_text.py's field_runs), at the left of the bounds, at
their right or centred in them by the field's alignment, each word centred at its place in the field,
carried to the stage by the place's matrix, and drawn in the UI font in the field's colour (red, green and
blue; the field's own alpha is not used) over the frame, the stage (640 x 448) stretched over the whole
picture. A word whose red, green and blue all exceed half gets a black copy first, 2 stage units right and
down (the drop shadow: a translation of the transform after the layout, so whole units move it whole).
"""

import reference_text

SHADOW_OFFSET = 2.0   # stage units


def read_field(lines, i, path):
    """The text block from line i (after "text NAME") to its "end": (field, the line after the end)."""
    field = {"bounds": (0.0, 0.0, 0.0, 0.0), "initial": "", "variable": None, "size": 0.0, "colour": 0, "align": 0}
    while lines[i][:1] != ["end"]:
        w = lines[i]
        i += 1
        if not w:
            continue
        if w[0] == "bounds":
            field["bounds"] = tuple(float(v) for v in w[1:5])
        elif w[0] == "initial":
            field["initial"] = w[1][1:-1]
        elif w[0] == "variable":
            field["variable"] = w[1]
        elif w[0] == "size":
            field["size"] = float(w[1])
        elif w[0] == "colour":
            field["colour"] = int(w[1], 16)
        elif w[0] == "align":
            field["align"] = ("left", "right", "center").index(w[1])
        elif w[0] not in ("multiline", "wordWrap", "font"):
            raise ValueError("%s: a text's %s is not drawn here" % (path, w[0]))
    return field, i + 1


def shows(field):
    return field["size"] > 0


def draw_field(picture, sources, field, world, texts):
    """Draws the field placed by `world` (field units to the picture's pixels) with the text `texts` holds for
    its variable, or its initial text."""
    texts = texts or {}
    text = texts.get(field["variable"], field["initial"])
    if text.startswith("getloc:"):
        text = texts.get(text, "")
    if not shows(field) or not text:
        return
    c = field["colour"]
    colour = (((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255, 1.0)
    stage = reference_text.STAGE
    to_stage = (stage[0] / picture.width, stage[1] / picture.height)
    page = reference_text.page_alpha(sources)
    for shown, (x, y), tagged in reference_text.field_runs(text, field["bounds"], field["size"], field["align"]):
        px = world[0] * x + world[2] * y + world[4]
        py = world[1] * x + world[3] * y + world[5]
        anchor = (px * to_stage[0], py * to_stage[1])
        run = tagged or colour
        if run[0] > 0.5 and run[1] > 0.5 and run[2] > 0.5:
            reference_text.draw_text(picture, page, shown, field["size"],
                                     (anchor[0] + SHADOW_OFFSET, anchor[1] + SHADOW_OFFSET), (0.0, 0.0, 0.0, run[3]),
                                     stage)
        reference_text.draw_text(picture, page, shown, field["size"], anchor, run, stage)
