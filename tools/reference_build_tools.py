"""Scenes "floor-painter-quad" and "wall-painter-run" of the reference pictures (tools/make_reference_pictures.py
draws them with its Picture).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes": world (x, y, z) on pixel
(80.25 + 40 (x + y / 2), 400 - 40 (z + y / 2)) (the helpers of reference_kin.py). The floor painter, anchored
on tile centre (2.5, 2.5) and dragged to (0.5, 3.5), draws its dragged area through the cursor visuals under the
flat white material and an unlit shader of vertex colours: one quad over the tiles it covers, from x 0 to 3 and
y 2 to 4, at height 0.05, white. Its two models are not in the frame (the test gives the tool no model set).

Scene "wall-painter-run", the same view over black: the wall painter anchored at grid point (2, 2) with its
cursor at (5, 2) along a wall of three segments, in the same material and shader: the preview of the faces, a
vertical quad along each segment from height 0.05 to 3.0, under its strip from (2, 2) to (5, 2), 3.5 high; all
white, so the strip covers the frame's share of the quads.
"""

from fractions import Fraction as F

import reference_cursor
import reference_kin

WHITE = (255, 255, 255)
QUAD_FROM = (F(0), F(2))
QUAD_TO = (F(3), F(4))
QUAD_HEIGHT = F("0.05")


def floor_painter_quad(picture_class):
    p = picture_class(640, 512, (0, 0, 0))
    (x0, y0), (x1, y1) = QUAD_FROM, QUAD_TO
    a, b = reference_kin.pixel((x0, y0, QUAD_HEIGHT)), reference_kin.pixel((x1, y0, QUAD_HEIGHT))
    c, d = reference_kin.pixel((x0, y1, QUAD_HEIGHT)), reference_kin.pixel((x1, y1, QUAD_HEIGHT))
    # The strip's two triangles.
    p.triangle(a, b, c, WHITE)
    p.triangle(b, d, c, WHITE)
    return p


PAINTER_FROM = (F(2), F(2))
PAINTER_TO = (F(5), F(2))
PAINTER_STRIP_HEIGHT = F("3.5")


def wall_painter_run(picture_class):
    p = picture_class(640, 512, (0, 0, 0))
    reference_cursor.draw_strip(p, PAINTER_FROM, PAINTER_TO, PAINTER_STRIP_HEIGHT)
    return p
