"""Scene "sample-lot-cursor" of the reference pictures (tools/make_reference_pictures.py draws the lot with its
sample_lot): a frame of the same run as "sample-lot" (tests/gamehost/lotframe_test.cpp) after the recorded
input's Z (frame 646, run_input.txt) has handed player 1 from the direct control to the character cursor,
which starts on Ben, and the main stick held from frame 652 has moved it a little away from him; the part of
the frame (CROP) right of the HUD's mode panel and below its corner panel, which the lot fills: the cursor, the
trail marker it left on Ben's tile, the floor and the living room's wall behind them.

The frame is dump 1111, the run's frame 1111 after its update (day 0 12:16:34, 1114 game seconds after the
morning; the run plays the lot's arrival shot first, so the recorded input's frames come 451 later); each value
is the run's there:
- the lot camera, which follows the cursor (control mode 0) and still eases onto the focus it took from Ben as
  the tool was entered: its eye, its look-at point (the eye plus its unit direction, summed in 32-bit floats as
  the game sums them), the field of view (55 degrees, held here as the generator holds it: times 512 / 640), the
  near plane 2.0 and its up (UP). The up is the arrival shot's last: the camera director's stop at the
  hand-over releases the camera without a return, and the lot camera keeps the up its last frame set stored, so
  the camera that follows the cursor keeps it as it turns and the lot stands a little rolled;
- the cutaway toward the cursor record: the cursor's point, the width and top of the selection marker's model
  holder (2.0 and 3.7), the cull volume across the camera's view direction;
- the people: Ben walking away from the camera toward the bathroom's door, the turn in place he started with
  nearly faded out over his walk; Ada in the bathroom on her plain idle, just played again, with the gesture
  starting over it and the good-mood pose on the head, both barely weighted yet (in
  tools/reference_lot_people.py's form: second person, place, facing, layers);
- the cursor tool's draw, called back from the order table after the people and before the faded walls: the
  trail marker left on Ben's first tile, fading (timer 0.4: drawn at scale 0.9 and the device's fade value
  0.4, alpha int(0.4 x 255) over the frame, depth tested and written), then the cursor model 0x13187659 at the
  cursor's point on the floor, its height scaled by 0.1 (the cursor grows in over a second once the tool
  starts). Each model is its boxes of tools/sample_disc/cursor_shapes.txt as the sample disc builds them:
  every face of a box in turn (toward -y, +y, +z, -z, +x, -x, each a strip of four corners), through the depth
  test, the faces turned away as well (the models draw without culling, which a blended model shows); lit in
  white material colours by player 1's marker colour (0.51, 1.99, 0.72) as a directional light along the
  quarter turn of the view direction ((x, y, z) to (-y, x, z)), with 0.3 of the colour as ambient. The
  selection marker over Ben stands above the part compared.
"""

from fractions import Fraction as F

import reference_f32_view
import reference_lot_people

WHITE = (255, 255, 255)
PLAYER1_COLOUR = (0.51, 1.99, 0.72)
AMBIENT_FACTOR = 0.3
TURN = 0xFF330006        # the turn in place (animations.txt)
PLAIN_IDLE = 0x7E2A0C10  # the plain idle
GESTURE = 0x7E2A0C12     # the gesture of the plain idle style
GOOD_MOOD = 0x6EE972F7   # the good-mood pose, on the head

SECONDS_IN = 1114
EYE = (7.84188938, 8.93687153, 1.66815615)
DIRECTION = (0.914527774, 0.390782177, -0.104539052)
UP = (0.0739469975, 0.073893711, 0.994520783)
FIELD_OF_VIEW = 55.0 * 512 / 640
NEAR = 2.0
CURSOR = (11.2674828, 10.9443789)
CURSOR_HEIGHT = 0.0999999642
MARKER_HOLDER = (2.0, 3.70000005)         # the cursor record's width and top
TRAIL = ((11.5, 10.5, 0.0500000007), 0.900000095, 0.400000095)   # place, draw scale, fade value

PEOPLE = (
    (True, (11.8258162, 10.5), -1.57079637,
     ((reference_lot_people.WALK, 29.9000092, 1.0), (TURN, 20.0, 0.0133327246))),
    (False, (12.5, 10.5), -1.57079637,
     ((PLAIN_IDLE, 0.0, 1.0), (GESTURE, 0.0, 0.0001), (GOOD_MOOD, 0.0, 0.00261700200))),
)

# The frame's pixels compared (left, top, right, bottom): right of the mode panel (its right edge at x 236),
# below the HUD's corner panel, left of Ben.
CROP = (240, 300, 310, 512)

CURSOR_MODEL = 0x13187659
TRAIL_MODEL = 0x967660EA


def cursor_boxes(sources, model):
    """The boxes of a cursor model (cursor_shapes.txt), in order: ((x0, y0, z0), (x1, y1, z1))."""
    boxes = []
    with open(sources + "/cursor_shapes.txt") as f:
        for line in f:
            words = line.split("#")[0].rstrip("\n").split("\t")
            if len(words) == 4 and words[0] == "box" and int(words[1], 16) == model:
                v = [float(F(w)) for w in words[2].split()]
                boxes.append((tuple(v[:3]), tuple(v[3:])))
    return boxes


def lit_box_faces(x0, x1, y0, y1, z0, z1):
    """A cursor model's box as the sample disc builds it: its faces toward -y, +y, +z, -z, +x, -x in turn, each
    a strip of four corners, with its outward normal."""
    return ((((x0, y0, z0), (x1, y0, z0), (x0, y0, z1), (x1, y0, z1)), (0, -1, 0)),
            (((x1, y1, z0), (x0, y1, z0), (x1, y1, z1), (x0, y1, z1)), (0, 1, 0)),
            (((x0, y0, z1), (x1, y0, z1), (x0, y1, z1), (x1, y1, z1)), (0, 0, 1)),
            (((x0, y1, z0), (x1, y1, z0), (x0, y0, z0), (x1, y0, z0)), (0, 0, -1)),
            (((x1, y0, z0), (x1, y1, z0), (x1, y0, z1), (x1, y1, z1)), (1, 0, 0)),
            (((x0, y1, z0), (x0, y0, z0), (x0, y1, z1), (x0, y0, z1)), (-1, 0, 0)))


class Moment:
    """The moment of the run sample_lot draws: its view, people, cutaway and the cursor tool's draw."""

    def __init__(self, generator, sources):
        self.g = generator
        self.sources = sources
        f32 = reference_f32_view.f32
        look = reference_f32_view.add(tuple(f32(e) for e in EYE), tuple(f32(d) for d in DIRECTION))
        self.view = (EYE, look, FIELD_OF_VIEW, NEAR, UP)
        self.people = PEOPLE
        self.cutaway = (CURSOR, MARKER_HOLDER[0], MARKER_HOLDER[1])

    def draw_cursor(self, _picture, draw_triangles, _view):
        g = self.g
        d = DIRECTION
        light = [(PLAYER1_COLOUR, g.normalised((-d[1], d[0], d[2])))]
        ambient = tuple(AMBIENT_FACTOR * c for c in PLAYER1_COLOUR)

        def model(boxes, at, scale, blend=None):
            for low, high in boxes:
                x0, y0, z0 = (at[k] + low[k] * scale[k] for k in range(3))
                x1, y1, z1 = (at[k] + high[k] * scale[k] for k in range(3))
                for corners, normal in lit_box_faces(x0, x1, y0, y1, z0, z1):
                    lit = g.lit_material_colour(WHITE, ambient, light, normal)
                    colour = lit if blend is None else (lambda old, lit=lit: blend(old, lit))
                    draw_triangles(g.strip_triangles(corners), colour)

        place, scale, fade = TRAIL
        alpha = int(g.f32(g.f32(fade) * 255.0))
        model(cursor_boxes(self.sources, TRAIL_MODEL), place, (scale, scale, scale),
              lambda old, new: tuple((new[k] * alpha + old[k] * (255 - alpha) + 127) // 255 for k in range(3)))
        model(cursor_boxes(self.sources, CURSOR_MODEL), CURSOR + (0.0,), (1.0, 1.0, CURSOR_HEIGHT))


def sample_lot_cursor(generator, sources):
    """The compared part of the frame, as shown (the device's taps)."""
    whole = generator.shown(generator.sample_lot(SECONDS_IN, Moment(generator, sources)), generator.DEVICE_TAPS)
    left, top, right, bottom = CROP
    p = generator.Picture(right - left, bottom - top)
    p.rows = [row[left:right] for row in whole.rows[top:bottom]]
    return p
