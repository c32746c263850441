"""Scene "cursor-visuals" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture and
its lit_material_colour).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes": world (x, y, z) on pixel
(80.25 + 40 (x + y / 2), 400 - 40 (z + y / 2)), the depth growing with -x / 2 + y - z / 2 (the helpers of
reference_kin.py). Player 1's character cursor draws through the cursor visuals, called back from the order
table: its camera looks from (0, 0, 10) at (3, 4, 10), so every model of the toolkit is lit along the quarter
turn of that direction, (-0.8, 0.6, 0), by player 1's colour (0.51, 1.99, 0.72) of the marker tuning as a
directional light with 0.3 of it as ambient, in a lit shader of white material colours. What it draws:

- One trail marker on tile (2, 1), left there full size (timer 0.5: scale 0.5 + 0.5 = 1) at height 0.05: the
  trail model, a flat box TRAIL_BOX, drawn at the device's fade value 0.5, which the device turns into an
  alpha of 127 blended over the black frame: each channel (c x 127 + 127) // 255. The model holds only the
  three faces toward the eye, so that nothing behind them shows through.
- The cursor model, the box CURSOR_BOX, at (2, 3, 0) with its height scaled by the cursor's height 0.5 (one
  second after the tool was entered).
- The selection marker over the selected person, whose marker rests at MARKER_REST: the marker's box
  MARKER_BOX raised by its height at the low end of its bob (0.62 - 0.03), lit by its own light: the colour
  as a directional light along (-d.y, d.x, h) normalised, d = (3, 4, 0) the view direction and h the marker's
  height, with 0.3 of the colour as ambient.

Nearer faces cover farther ones; the three faces of each box that face the eye show (reference_kin.box_faces).

Scene "direct-marker", the same view over black: player 1's direct control draws the selection marker over its
selected person through the cursor visuals, alone (the tool loads no models of its own): the marker as above, at
MARKER_REST, in player 1's colour under its own light.

Scene "cursor-wall-strip", the same view over black: a wall tool's strip from (2, 2) to (5, 2), 3 high, drawn by
the cursor visuals under the flat white material through an unlit shader of vertex colours: three segments of
one tile, each a quad from the floor to height 3, white.
"""

import math
from fractions import Fraction as F

import reference_kin

WHITE = (255, 255, 255)
PLAYER1_COLOUR = (0.51, 1.99, 0.72)   # row 0 of the marker colours
AMBIENT_FACTOR = 0.3
TOOL_LIGHT = (-0.8, 0.6, 0.0)         # the quarter turn of the view direction (3, 4, 0) / 5

CURSOR_AT = (F(2), F(3), F(0))
CURSOR_HEIGHT = F("0.5")
CURSOR_BOX = ((F("-0.15625"), F("-0.15625"), F(0)), (F("0.15625"), F("0.15625"), F(1)))

TRAIL_AT = (F("2.5"), F("1.5"), F("0.05"))
TRAIL_BOX = ((F("-0.375"), F("-0.375"), F(0)), (F("0.375"), F("0.375"), F("0.125")))
TRAIL_ALPHA = 127

MARKER_REST = (F(6), F(4), F(1))
MARKER_HEIGHT = F("0.62") + F("-0.03")
MARKER_BOX = ((F("-0.2"), F("-0.2"), F(0)), (F("0.2"), F("0.2"), F("0.5")))


def cursor_visuals(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    ambient = tuple(AMBIENT_FACTOR * c for c in PLAYER1_COLOUR)
    tool_light = [(PLAYER1_COLOUR, TOOL_LIGHT)]

    # The trail marker, blended at its fade value.
    low = reference_kin.moved(TRAIL_BOX[0], TRAIL_AT)
    high = reference_kin.moved(TRAIL_BOX[1], TRAIL_AT)
    for corners, normal in reference_kin.box_faces(low, high):
        lit = lit_material_colour(WHITE, ambient, tool_light, normal)
        reference_kin.face(p, corners, tuple((c * TRAIL_ALPHA + 127) // 255 for c in lit))

    # The cursor, its height scaled.
    (x0, y0, z0), (x1, y1, z1) = CURSOR_BOX
    low = reference_kin.moved((x0, y0, z0 * CURSOR_HEIGHT), CURSOR_AT)
    high = reference_kin.moved((x1, y1, z1 * CURSOR_HEIGHT), CURSOR_AT)
    for corners, normal in reference_kin.box_faces(low, high):
        reference_kin.face(p, corners, lit_material_colour(WHITE, ambient, tool_light, normal))

    selection_marker(p, lit_material_colour)
    return p


def selection_marker(p, lit_material_colour):
    """The selection marker at rest over MARKER_REST in player 1's colour, under its own light."""
    ambient = tuple(AMBIENT_FACTOR * c for c in PLAYER1_COLOUR)
    height = float(MARKER_REST[2])
    direction = (-4.0, 3.0, height)
    length = math.sqrt(sum(c * c for c in direction))
    marker_light = [(PLAYER1_COLOUR, tuple(c / length for c in direction))]
    base = reference_kin.moved(MARKER_REST, (0, 0, MARKER_HEIGHT))
    for corners, normal in reference_kin.box_faces(reference_kin.moved(MARKER_BOX[0], base),
                                                   reference_kin.moved(MARKER_BOX[1], base)):
        reference_kin.face(p, corners, lit_material_colour(WHITE, ambient, marker_light, normal))


def direct_marker(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    selection_marker(p, lit_material_colour)
    return p


STRIP_FROM, STRIP_TO, STRIP_HEIGHT = (F(2), F(2)), (F(5), F(2)), F(3)


def draw_strip(p, a, b, height, colour=WHITE):
    """A wall strip from grid point a to b (x, y), `height` high: one quad a whole tile of its length."""
    (ax, ay), (bx, by) = a, b
    n = max(abs(bx - ax), abs(by - ay))
    for k in range(int(n)):
        x0, y0 = ax + (bx - ax) * k / n, ay + (by - ay) * k / n
        x1, y1 = ax + (bx - ax) * (k + 1) / n, ay + (by - ay) * (k + 1) / n
        a0, b0 = reference_kin.pixel((x0, y0, 0)), reference_kin.pixel((x1, y1, 0))
        c0, d0 = reference_kin.pixel((x1, y1, height)), reference_kin.pixel((x0, y0, height))
        p.triangle(a0, b0, c0, colour)
        p.triangle(a0, c0, d0, colour)


def cursor_wall_strip(picture_class):
    p = picture_class(640, 512, (0, 0, 0))
    draw_strip(p, STRIP_FROM, STRIP_TO, STRIP_HEIGHT)
    return p
