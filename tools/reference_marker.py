"""Scene "kin-alternate-marker" of the reference pictures (tools/make_reference_pictures.py draws it with its
Picture and its lit_material_colour).

A 640 x 512 frame over black, seen through the view of "kin-lit-body" (tools/reference_kin.py: world (x, y, z) on
pixel (80.25 + 40 (x + y / 2), 400 - 40 (z + y / 2)), nearer covering farther). It holds the alternate
selection marker of a person in colour A, at rest (scale 1), filled to half (fill level FILL), over the head
at HEAD: the marker model's two sub-models, both boxes in a lit shader of white material colours, each with
its own lighting:

- The place: the head raised by the base height 0.3 and the bob offset, which stands at the bob table's first
  value -0.012 (the shared animation fresh, the game standing still: no bob step and no spin).
- The gauge (the first sub-model, GAUGE) squeezed to FILL of its height from the place upwards, lit with
  colour A, (0.12, 0.12, 1.0), as ambient and as a directional light.
- The cap (the second sub-model, CAP) at the place, lit with the bright colour, 1.2 x colour A, as a
  directional light and 0.3 of it as ambient.
- The light's direction: (-vy, vx, h) normalised, with (vx, vy) = (3, 4) the horizontal look of player 1's lot
  camera and h the head's height.
"""

import math
from fractions import Fraction as F

import reference_kin

HEAD = (F(6), F(3), F("1.6"))
BASE_HEIGHT = F("0.3")
BOB = F("-0.012")
FILL = F("0.5")
GAUGE = ((F("-0.15"), F("-0.15"), F(0)), (F("0.15"), F("0.15"), F("0.5")))
CAP = ((F("-0.25"), F("-0.25"), F("0.55")), (F("0.25"), F("0.25"), F("0.7")))
LOOK = (3.0, 4.0)
COLOUR_A = (0.12, 0.12, 1.0)
BRIGHTNESS = 1.2
BRIGHT_AMBIENT = 0.3
WHITE = (255, 255, 255)


def light_direction():
    v = (-LOOK[1], LOOK[0], float(HEAD[2]))
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def kin_alternate_marker(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    place = reference_kin.moved(HEAD, (0, 0, BASE_HEIGHT + BOB))
    direction = light_direction()
    bright = tuple(BRIGHTNESS * c for c in COLOUR_A)
    (gx0, gy0, gz0), (gx1, gy1, gz1) = GAUGE
    gauge = ((gx0, gy0, gz0 * FILL), (gx1, gy1, gz1 * FILL))
    for (low, high), ambient, light in ((gauge, COLOUR_A, COLOUR_A),
                                        (CAP, tuple(BRIGHT_AMBIENT * c for c in bright), bright)):
        for corners, normal in reference_kin.box_faces(reference_kin.moved(low, place),
                                                       reference_kin.moved(high, place)):
            reference_kin.face(p, corners, lit_material_colour(WHITE, ambient, [(light, direction)], normal))
    return p
