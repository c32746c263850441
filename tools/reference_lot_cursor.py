"""Scene "sample-lot-cursor" of the reference pictures (tools/make_reference_pictures.py draws the lot with its
sample_lot): a frame of the same run as "sample-lot" (tests/gamehost/lotframe_test.cpp) once the recorded
input's Z (frame 646, run_input.txt) has handed player 1 from the direct control to the character cursor, which
starts on Ben, and the main stick held from frame 652 moves it away from him; the part of the frame right of
the HUD's motives and mode panels and below its corner panel (CROP), which the lot fills.

What the run holds at the frame (dump 657, the game's frame 658, day 0 12:02:10, 250 game seconds after the
morning), each value the run's:
- the lot camera, which follows the cursor (control mode 0) and still eases onto the focus it took from Ben
  as the tool was entered: its eye, its look-at point (the eye plus its unit direction), the field of view
  (55 degrees, as the generator holds it: times 512 / 640) and the near plane 2.0;
- the cutaway, toward the cursor record: the cursor's point, and the width and top of the selection marker's
  model holder (2.0 and 3.7), across the camera's view direction;
- the people: Ben walking away from the camera toward the bathroom's door, the turn in place he started with
  fading out over his walk; Ada in the bathroom on her plain idle with the bad-mood pose on the head
  (tools/reference_lot_people.py's form);
- the cursor tool's draw (the cursor visuals, called back from the order table after the people and before the
  faded walls): the one trail marker left on Ben's first tile, fading (timer 0.48: drawn at scale 0.98 and
  the device's fade value 0.48, alpha int(0.48 x 255) over the frame), then the cursor model 0x13187659 at
  the cursor's point on the floor, its height scaled by 0.02 (the cursor grows in a second after the tool
  starts). Each is the model's boxes of tools/sample_disc/cursor_shapes.txt, lit (in white material colours)
  by player 1's marker colour (0.51, 1.99, 0.72) as a directional light along the quarter turn of the view
  direction ((x, y, z) to (-y, x, z)) with 0.3 of it as ambient; the faces that face the eye. The selection
  marker over Ben stands above the part compared.

Not among the generator's scenes yet: drawn from the values above it matches dump 657 of the run but for about
1100 pixels along the trail marker's edges (the side faces of its flat box, blended at the fade value, differ
by up to 82 a channel), so no test compares it. Draw it with
    python3 -c "import sys; sys.path.insert(0, 'tools'); import make_reference_pictures as m, reference_lot_cursor as c; \
open('out.png', 'wb').write(m.png(c.sample_lot_cursor(m, m.SAMPLE_DISC_SOURCES)))"
"""

from fractions import Fraction as F

import reference_lot_people

WHITE = (255, 255, 255)
PLAYER1_COLOUR = (0.51, 1.99, 0.72)
AMBIENT_FACTOR = 0.3
TURN = 0xFF330006        # the turn in place (animations.txt)
PLAIN_IDLE = 0x7E2A0C10  # the plain idle

SECONDS_IN = 248
EYE = (8.42037868, 7.98184299, 1.66811383)
DIRECTION = (0.769905329, 0.629539251, -0.104528457)
FIELD_OF_VIEW = 55.0 * 512 / 640
NEAR = 2.0
CURSOR = (11.3021822, 10.7419176)
CURSOR_HEIGHT = 0.00999999978
MARKER_HOLDER = (2.0, 3.70000005)         # the cursor record's width and top
TRAIL = ((11.5, 10.5, 0.0500000007), 1.08000028, 0.47999993)   # place, draw scale, fade value

PEOPLE = (
    (True, (11.6208029, 10.5), -1.57079637,
     ((reference_lot_people.WALK, 23.9000053, 1.0), (TURN, 20.0, 0.41333276))),
    (False, (12.5, 10.5), -1.57079637,
     ((PLAIN_IDLE, 24.0000038, 1.0), (reference_lot_people.BAD_MOOD, 0.0, 0.0988717079))),
)

# The frame's pixels compared: right of the mode panel (its right edge at x 236), below the HUD's corner panel
# and the selection marker.
CROP = (240, 300, 640, 512)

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


class Moment:
    def __init__(self, generator, sources):
        self.g = generator
        self.sources = sources
        look = tuple(e + d for e, d in zip(EYE, DIRECTION))
        self.view = (EYE, look, FIELD_OF_VIEW, NEAR)
        self.people = PEOPLE
        self.cutaway = (CURSOR, MARKER_HOLDER[0], MARKER_HOLDER[1])

    def draw_cursor(self, draw_triangles, view):
        g = self.g
        d = DIRECTION
        light = [(PLAYER1_COLOUR, g.normalised((-d[1], d[0], d[2])))]
        ambient = tuple(AMBIENT_FACTOR * c for c in PLAYER1_COLOUR)
        eye = view[0]

        def model(boxes, at, scale, blend=None):
            for low, high in boxes:
                x0, y0, z0 = (at[k] + low[k] * scale[k] for k in range(3))
                x1, y1, z1 = (at[k] + high[k] * scale[k] for k in range(3))
                for corners, normal in g.model_box_faces(x0, x1, y0, y1, z0, z1):
                    if g.dot(normal, tuple(e - c for e, c in zip(eye, corners[0]))) <= 0.0:
                        continue
                    lit = g.lit_material_colour(WHITE, ambient, light, normal)
                    colour = lit if blend is None else (lambda old, lit=lit: blend(old, lit))
                    draw_triangles([(corners[0], corners[i], corners[i + 1]) for i in (1, 2)], colour)

        place, scale, fade = TRAIL
        alpha = int(g.f32(g.f32(fade) * 255.0))
        model(cursor_boxes(self.sources, TRAIL_MODEL), place, (scale, scale, scale),
              lambda old, new: tuple((new[k] * alpha + old[k] * (255 - alpha) + 127) // 255 for k in range(3)))
        model(cursor_boxes(self.sources, CURSOR_MODEL), CURSOR + (0.0,), (1.0, 1.0, CURSOR_HEIGHT))


def sample_lot_cursor(generator, sources):
    whole = generator.shown(generator.sample_lot(SECONDS_IN, Moment(generator, sources)), generator.DEVICE_TAPS)
    left, top, right, bottom = CROP
    p = generator.Picture(right - left, bottom - top)
    p.rows = [row[left:right] for row in whole.rows[top:bottom]]
    return p
