"""Scenes "floor-painter-quad", "wall-build-strip" and "wall-painter-run" of the reference pictures
(tools/make_reference_pictures.py draws them with its Picture and its lit_material_colour).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes" moved a sixteenth of a pixel right and
down for the cursor models' corners on 32nds of a tile: world (x, y, z) on pixel
(80.3125 + 40 (x + y / 2), 400.0625 - 40 (z + y / 2)) (the helpers of reference_kin.py). The floor painter, anchored
on tile centre (2.5, 2.5) and dragged to (0.5, 3.5), draws its dragged area through the cursor visuals under the
flat white material: one quad over the tiles it covers, from x 0 to 3 and y 2 to 4, at height 0.05. Before it
the tool draws its two corner models, the boxes of tools/sample_disc/cursor_shapes.txt, both turned a quarter
turn ((x, y) to (-y, x)): the anchor's (F01FADBC) at (2.625, 2.375, 0.1) in the marker tint (1, 1, 3), the
cursor's (01950A92) at (0.375, 3.625, 0.1) in green; each lit along the quarter turn of the camera's view
direction, (-0.8, 0.6, 0) (the camera looks from (0, 0, 10) at (3, 4, 10)), by its colour as a directional
light with 0.3 of it as ambient, in the white material of the sample's cursor shader; every face of each box,
the faces turned away as well (the models draw without culling), nearer faces covering farther ones
(reference_kin.face). The quad then goes through the pass the last model left, the lit one: its white
vertices lit by the flat white material as ambient alone (lit_material_colour: 127), through the depth test.

Scene "wall-build-strip", the same view and light over black: the wall manipulator's valid run from (2, 2) to
(5, 2): the run's end model (05072619) at (2, 2, 0) in the marker tint, turned toward the cursor (no turn), the
run's cursor model (153D4C3A) at (5, 2, 0) in green (the run is valid), then its strip from (2, 2) to (5, 2),
3 high, one quad a tile, through the lit pass and the depth test as the floor painter's quad.

Scene "wall-painter-run", over black in the view of "lot-lit-cubes" itself (80.25 and 400): the wall painter
anchored at grid point (2, 2) with its cursor at (5, 2) along a wall of three segments, drawn without its models
under the flat white material through an unlit shader of vertex colours: the preview of the faces, a
vertical quad along each segment from height 0.05 to 3.0, under its strip from (2, 2) to (5, 2), 3.5 high; all
white, so the strip covers the frame's share of the quads.
"""

import os
from fractions import Fraction as F

import reference_cursor
import reference_kin
import reference_lot_cursor

WHITE = (255, 255, 255)
MARKER_TINT = (1.0, 1.0, 3.0)
GREEN = (0.0, 1.0, 0.0)
AMBIENT_FACTOR = 0.3
TOOL_LIGHT = (-0.8, 0.6, 0.0)         # the quarter turn of the view direction (3, 4, 0) / 5
FLAT_WHITE = (1.0, 1.0, 1.0)          # the flat material, the ambient light of a flat draw
SAMPLE_DISC_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample_disc")


def quarter_turned(box):
    """The box turned a quarter turn about the vertical: (x, y) to (-y, x)."""
    (x0, y0, z0), (x1, y1, z1) = box
    return (-y1, x0, z0), (-y0, x1, z1)


def draw_model(p, lit_material_colour, model, at, colour, quarter_turn):
    """A cursor model as the sample disc builds it, at `at` in `colour`: every face of each box in turn, the
    faces turned away as well, each a strip of four corners (drawn round as a quad) through the depth test."""
    ambient = tuple(AMBIENT_FACTOR * c for c in colour)
    light = [(colour, TOOL_LIGHT)]
    for box in reference_lot_cursor.cursor_boxes(SAMPLE_DISC_SOURCES, model):
        box = tuple(tuple(F(c) for c in corner) for corner in box)
        (x0, y0, z0), (x1, y1, z1) = (reference_kin.moved(corner, at)
                                      for corner in (quarter_turned(box) if quarter_turn else box))
        for strip, normal in reference_lot_cursor.lit_box_faces(x0, x1, y0, y1, z0, z1):
            corners = [strip[0], strip[1], strip[3], strip[2]]
            reference_kin.face(p, corners, lit_material_colour(WHITE, ambient, light, normal),
                               reference_kin.FINE_ORIGIN)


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
    reference_kin.face(p, [(x0, y0, h), (x1, y0, h), (x1, y1, h), (x0, y1, h)], grey, reference_kin.FINE_ORIGIN)
    return p


WALL_RUN_END = (0x05072619, (F(2), F(2), F(0)), MARKER_TINT)
WALL_RUN_CURSOR = (0x153D4C3A, (F(5), F(2), F(0)), GREEN)


def wall_build_strip(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    for model, at, colour in (WALL_RUN_END, WALL_RUN_CURSOR):
        draw_model(p, lit_material_colour, model, at, colour, False)
    grey = flat_after_model(lit_material_colour)
    (ax, ay), (bx, by) = reference_cursor.STRIP_FROM, reference_cursor.STRIP_TO
    h = reference_cursor.STRIP_HEIGHT
    for k in range(int(bx - ax)):
        x0, x1 = ax + k, ax + k + 1
        reference_kin.face(p, [(x0, ay, 0), (x1, ay, 0), (x1, ay, h), (x0, ay, h)], grey, reference_kin.FINE_ORIGIN)
    return p


PAINTER_FROM = (F(2), F(2))
PAINTER_TO = (F(5), F(2))
PAINTER_STRIP_HEIGHT = F("3.5")


def wall_painter_run(picture_class):
    p = picture_class(640, 512, (0, 0, 0))
    reference_cursor.draw_strip(p, PAINTER_FROM, PAINTER_TO, PAINTER_STRIP_HEIGHT)
    return p
