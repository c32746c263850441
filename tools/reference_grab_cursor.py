"""Scene "grab-cursor" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture and
its lit_material_colour).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes" (the helpers of reference_kin.py: world
(x, y, z) on pixel (80.25 + 40 (x + y / 2), 400 - 40 (z + y / 2)), nearer faces covering farther ones). Player
0's grab tool, with nothing in hand, draws its plain cursor through the cursor visuals, called back from the
order table: its camera looks from (0, 0, 10) at (3, 4, 10), so both models are lit along the quarter turn of
that direction, (-0.8, 0.6, 0), by the marker tint (1, 1, 3) as a directional light with 0.3 of it as ambient,
in a lit shader of white material colours. What it draws, with the cursor at CURSOR_AT:

- The foot model, a flat box FOOT_BOX, at (cursor x, cursor y, 0).
- The pointer model, a box POINTER_BOX, half a tile above the cursor's height: at (cursor x, cursor y,
  cursor z + 0.5).

The three faces of each box that face the eye show (reference_kin.box_faces).
"""

from fractions import Fraction as F

import reference_kin

WHITE = (255, 255, 255)
MARKER_TINT = (1.0, 1.0, 3.0)
AMBIENT_FACTOR = 0.3
TOOL_LIGHT = (-0.8, 0.6, 0.0)         # the quarter turn of the view direction (3, 4, 0) / 5

CURSOR_AT = (F(3), F(2), F("0.75"))
POINTER_LIFT = F("0.5")
FOOT_BOX = ((F("-0.40625"), F("-0.40625"), F(0)), (F("0.40625"), F("0.40625"), F("0.03125")))
POINTER_BOX = ((F("-0.125"), F("-0.125"), F(0)), (F("0.125"), F("0.125"), F("0.3125")))


def grab_cursor(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    ambient = tuple(AMBIENT_FACTOR * c for c in MARKER_TINT)
    light = [(MARKER_TINT, TOOL_LIGHT)]
    x, y, z = CURSOR_AT
    for box, at in ((FOOT_BOX, (x, y, F(0))), (POINTER_BOX, (x, y, z + POINTER_LIFT))):
        low = reference_kin.moved(box[0], at)
        high = reference_kin.moved(box[1], at)
        for corners, normal in reference_kin.box_faces(low, high):
            reference_kin.face(p, corners, lit_material_colour(WHITE, ambient, light, normal))
    return p
