"""Scenes "floor-painter-quad" and "wall-painter-run" of the reference pictures
(tools/make_reference_pictures.py draws them with its Picture and its lit_material_colour).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes": world (x, y, z) on pixel
(80.25 + 40 (x + y / 2), 400 - 40 (z + y / 2)) (the helpers of reference_kin.py). The floor painter, anchored
on tile centre (2.5, 2.5) and dragged to (0.5, 3.5), draws its dragged area through the cursor visuals under the
flat white material: one quad over the tiles it covers, from x 0 to 3 and y 2 to 4, at height 0.05. Before it
the tool draws its two corner models, the boxes of tools/sample_disc/cursor_shapes.txt, both turned a quarter
turn ((x, y) to (-y, x)): the anchor's (F01FADBC) at (2.625, 2.375, 0.1) in the marker tint (1, 1, 3), the
cursor's (01950A92) at (0.375, 3.625, 0.1) in green; each lit along the quarter turn of the camera's view
direction, (-0.8, 0.6, 0) (the camera looks from (0, 0, 10) at (3, 4, 10)), by its colour as a directional
light with 0.3 of it as ambient, in the white material of the sample's cursor shader; nearer faces cover
farther ones (reference_kin.face). The quad then goes through the pass the last model left, the lit one: its
white vertices lit by the flat white material as ambient alone (lit_material_colour: 127), over the models
without a depth test.

Scene "wall-painter-run", the same view over black: the wall painter anchored at grid point (2, 2) with its
cursor at (5, 2) along a wall of three segments, in the same material and shader: the preview of the faces, a
vertical quad along each segment from height 0.05 to 3.0, under its strip from (2, 2) to (5, 2), 3.5 high; all
white, so the strip covers the frame's share of the quads.
"""

from fractions import Fraction as F

import os

import reference_cursor
import reference_kin

WHITE = (255, 255, 255)
MARKER_TINT = (1.0, 1.0, 3.0)
GREEN = (0.0, 1.0, 0.0)
AMBIENT_FACTOR = 0.3
TOOL_LIGHT = (-0.8, 0.6, 0.0)         # the quarter turn of the view direction (3, 4, 0) / 5
FLAT_WHITE = (1.0, 1.0, 1.0)          # the flat material, the ambient light of a flat draw
CURSOR_SHAPES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample_disc", "cursor_shapes.txt")


def cursor_boxes(model):
    """The boxes of one model of cursor_shapes.txt, in the order given, as (low, high) in tiles."""
    boxes = []
    with open(CURSOR_SHAPES, encoding="utf-8") as source:
        for line in source:
            fields = line.split("#", 1)[0].strip().split("\t")
            if len(fields) == 4 and fields[0] == "box" and int(fields[1], 16) == model:
                v = [F(n) for n in fields[2].split()]
                boxes.append((tuple(v[:3]), tuple(v[3:])))
    if not boxes:
        raise ValueError("no boxes of model %08X in %s" % (model, CURSOR_SHAPES))
    return boxes


def quarter_turned(box):
    """The box turned a quarter turn about the vertical: (x, y) to (-y, x)."""
    (x0, y0, z0), (x1, y1, z1) = box
    return (-y1, x0, z0), (-y0, x1, z1)


def draw_model(p, lit_material_colour, model, at, colour, quarter_turn):
    ambient = tuple(AMBIENT_FACTOR * c for c in colour)
    light = [(colour, TOOL_LIGHT)]
    for box in cursor_boxes(model):
        low, high = quarter_turned(box) if quarter_turn else box
        for corners, normal in reference_kin.box_faces(reference_kin.moved(low, at), reference_kin.moved(high, at)):
            reference_kin.face(p, corners, lit_material_colour(WHITE, ambient, light, normal))


def flat_after_model(lit_material_colour):
    """A flat draw's white through the lit pass a model left."""
    return lit_material_colour(WHITE, FLAT_WHITE, [], (0, 0, 1))


FLOOR_ANCHOR = (0xF01FADBC, (F("2.625"), F("2.375"), F("0.1")), MARKER_TINT)
FLOOR_CURSOR = (0x01950A92, (F("0.375"), F("3.625"), F("0.1")), GREEN)
QUAD_FROM = (F(0), F(2))
QUAD_TO = (F(3), F(4))
QUAD_HEIGHT = F("0.05")


def floor_painter_quad(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    for model, at, colour in (FLOOR_ANCHOR, FLOOR_CURSOR):
        draw_model(p, lit_material_colour, model, at, colour, True)
    grey = flat_after_model(lit_material_colour)
    (x0, y0), (x1, y1) = QUAD_FROM, QUAD_TO
    h = QUAD_HEIGHT
    reference_kin.face(p, [(x0, y0, h), (x1, y0, h), (x1, y1, h), (x0, y1, h)], grey)
    return p


PAINTER_FROM = (F(2), F(2))
PAINTER_TO = (F(5), F(2))
PAINTER_STRIP_HEIGHT = F("3.5")


def wall_painter_run(picture_class):
    p = picture_class(640, 512, (0, 0, 0))
    reference_cursor.draw_strip(p, PAINTER_FROM, PAINTER_TO, PAINTER_STRIP_HEIGHT)
    return p
