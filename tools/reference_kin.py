"""Scene "kin-lit-body" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture and
its lit_material_colour).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes": world (x, y, z) on pixel
(80.25 + 40 (x + y / 2), 400 - 40 (z + y / 2)), the depth growing with -x / 2 + y - z / 2, so that the front
(normal -y), the top (+z) and the right side (+x) of a box face the eye. What the frame holds, nearer covering
farther (equal depth: the later draw), each face lit as a lit pass lights it (lit_material_colour):

- A person standing at PERSON (unturned) whose body is two boxes on the one bone of its skeleton (BODY_BOXES,
  relative to the person), in a lit part shader of white material colours. The room gathers no light, so the
  ambient is lifted to the least luminance, 0.2 grey (the luminance 0.3 R + 0.59 G + 0.11 B of black is below
  1e-6: every channel becomes the least); the key light, 0.8 grey, is (0, 0, -1) turned a quarter turn about
  y against the clock, (1, 0, 0), taken into the world by the view camera's rotation: the camera's first row,
  KEY_DIRECTION.
- The hover ring under player 1's cursor: its two models drawn at the person's x and y, 0.01 up, scaled by
  1.1 + (3 t^2 - 2 t^3) (1.6 - 1.1) across (x and y) with t = timer / 0.4 and the ring timer 0.1 after the
  frame's 0.1 s; each model lit by player 1's row of the marker colours as ambient alone. The first model is a
  square plate RING_OUTER (its top face only) in the white shader, the second a smaller plate RING_INNER a
  little above it in a shader of RING_INNER_MATERIAL.
- The marker above the person: a marker model holder (no bob, no spin, scale 1) at MARKER_PLACE, its model the
  box MARKER_BOX raised by the tuning's height 0.62, lit by the marker's colour light: player 1's colour as a
  directional light along MARKER_LIGHT with 0.3 of it as ambient.
"""

from fractions import Fraction as F

UNIT, LEFT, BOTTOM = 40, F(321, 4), 400
# The origin of the view for boxes whose corners lie on 32nds of a unit (eighths of a pixel): a sixteenth of a
# pixel off in both directions, so that none of their edges meets a pixel centre.
FINE_ORIGIN = (F(1285, 16), F(6401, 16))

PERSON = (F(6), F(3), F(0))
# (low, high) of each body box, relative to the person: the legs, then the torso.
BODY_BOXES = (((F("-0.2"), F("-0.1"), F(0)), (F("0.2"), F("0.1"), F("0.8"))),
              ((F("-0.3"), F("-0.15"), F("0.8")), (F("0.3"), F("0.15"), F("1.6"))))
WHITE = (255, 255, 255)

LEAST_AMBIENT = 0.2
KEY_INTENSITY = 0.8
KEY_DIRECTION = (-2.0 / 7.0, 3.0 / 7.0, -6.0 / 7.0)   # the view camera's first row

PLAYER1_COLOUR = (0.51, 1.99, 0.72)   # row 0 of the marker colours
RING_TIMER = 0.1
RING_PULSE = (1.1, 1.6)
RING_LIFT = F(1, 100)
RING_OUTER = ((F("-0.5"), F("-0.5")), (F("0.5"), F("0.5")), F(0))         # (x0, y0), (x1, y1), z
RING_INNER = ((F("-0.3"), F("-0.3")), (F("0.3"), F("0.3")), F("0.005"))
RING_INNER_MATERIAL = (128, 128, 128)

MARKER_PLACE = (F(6), F(3), F("1.6"))
MARKER_HEIGHT = F("0.62")
MARKER_BOX = ((F("-0.2"), F("-0.2"), F(0)), (F("0.2"), F("0.2"), F("0.5")))
MARKER_AMBIENT_FACTOR = 0.3
MARKER_LIGHT = (-0.48, 0.6, -0.64)


def pixel(point, origin=(LEFT, BOTTOM)):
    """Where the world point lands; `origin` the pixel of the world's origin."""
    x, y, z = point
    left, bottom = origin
    return (left + UNIT * (x + y / 2), bottom - UNIT * (z + y / 2))


def depth_of(point):
    x, y, z = point
    return -x / 2 + y - z / 2


def face(p, corners, colour, origin=(LEFT, BOTTOM)):
    """The face through the four world corners (in order round it), its depth a plane across its pixels."""
    shown = [pixel(c, origin) for c in corners]
    (x0, y0), (x1, y1), (x2, y2) = shown[0], shown[1], shown[2]
    d0, d1, d2 = (depth_of(c) for c in corners[:3])
    area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
    if area == 0:
        return

    def depth(x, y):
        px, py = F(2 * x + 1, 2), F(2 * y + 1, 2)
        b1 = ((px - x0) * (y2 - y0) - (x2 - x0) * (py - y0)) / area
        b2 = ((x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)) / area
        return float(d0 + b1 * (d1 - d0) + b2 * (d2 - d0))

    p.triangle(shown[0], shown[1], shown[2], colour, depths=depth)
    p.triangle(shown[0], shown[2], shown[3], colour, depths=depth)


def box_faces(low, high):
    """The three faces of a box that face the eye, as (corners, normal)."""
    (x0, y0, z0), (x1, y1, z1) = low, high
    return (([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
            ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
            ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)))


def moved(point, by):
    return tuple(a + b for a, b in zip(point, by))


def ring_scale():
    t = RING_TIMER / 0.4
    return RING_PULSE[0] + (3 * t * t - 2 * t * t * t) * (RING_PULSE[1] - RING_PULSE[0])


def kin_lit_body(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    ambient = (LEAST_AMBIENT,) * 3
    key = [((KEY_INTENSITY,) * 3, KEY_DIRECTION)]
    for low, high in BODY_BOXES:
        for corners, normal in box_faces(moved(low, PERSON), moved(high, PERSON)):
            face(p, corners, lit_material_colour(WHITE, ambient, key, normal))

    # The ring: scaled in x and y by a float scale, so its corners are worked out in floats.
    s = F(ring_scale())
    for ((x0, y0), (x1, y1), z), material in ((RING_OUTER, WHITE), (RING_INNER, RING_INNER_MATERIAL)):
        colour = lit_material_colour(material, PLAYER1_COLOUR, [], (0, 0, 1))
        h = RING_LIFT + z
        corners = [(PERSON[0] + s * x, PERSON[1] + s * y, h) for x, y in ((x0, y0), (x1, y0), (x1, y1), (x0, y1))]
        face(p, corners, colour)

    base = moved(MARKER_PLACE, (0, 0, MARKER_HEIGHT))
    marker_ambient = tuple(MARKER_AMBIENT_FACTOR * c for c in PLAYER1_COLOUR)
    marker_light = [(PLAYER1_COLOUR, MARKER_LIGHT)]
    for corners, normal in box_faces(moved(MARKER_BOX[0], base), moved(MARKER_BOX[1], base)):
        face(p, corners, lit_material_colour(WHITE, marker_ambient, marker_light, normal))
    return p
