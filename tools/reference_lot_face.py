"""Scene "sample-lot-face" of the reference pictures (tools/make_reference_pictures.py draws the lot with its
sample_lot): a frame of the same run as "sample-lot" (tests/gamehost/lotframe_test.cpp) once player 1 has
taken a person (Ben), so that the HUD draws his face camera in player 1's corner; the part of the frame
compared is the whole frame, with the face viewport (FACE_VIEWPORT: the pixels whose centres its rectangle
holds) in the HUD's mode panel.

The frame is dump 636, the run's frame 636 (day 0 12:01, about 208 game seconds after the morning: the clock
moves about 1.9 seconds a frame between the afternoon frame's 182 and the cursor frame's 254, and a few seconds
more or less move no lit surface across a rounding step here); every other value is the run's there:
- the lot camera, which follows Ben now (it eases from its reset view toward him): its eye, its look-at point,
  the field of view (55 degrees, held here as the generator holds it: times 512 / 640) and the near plane 2.0;
- the cutaway toward the direct control's cursor record, which stands on Ben, with the selection marker's
  model holder (2.0 wide, 3.7 high);
- the people: Ben turning in place on his tile by the bathroom's door (the turn holds the body at rest), with
  the bad-mood pose on the head; Ada in the bathroom starting the toilet's animation, her plain idle and her
  walk fading out over it (in tools/reference_lot_people.py's form: second person, place, facing, layers).

What the frame holds, in the game's drawing order:
- the lot (sample_lot with this moment: nothing of a cursor tool is drawn, the direct control draws none);
- the root movie's title card and the HUD's movie over it: the mode panel with its translucent backdrop (alpha
  0xE0), its clock and money (shown once a person is taken) and its mood meter, which the selected person's mood
  fills;
- last in the HUD's movie, its shape "0MOD_head", through whose render callback the mode panel draws the face
  camera of player 1's selection (tools/reference_face_camera.py's draw_face): its viewport's depth cleared (the
  colours under it stay: the panel's backdrop over the lot), the camera framing Ben's head from the head bone
  (at rest, so the picture in the viewport does not depend on which way he faces), his head square, beard, hair
  and half torso lit by the face camera's two lights.
The selection marker over Ben's head stands above the frame's top edge at this zoom.
"""

import math

import reference_face_camera
import reference_lot_people

TURN = 0xFF330006        # the turn in place (animations.txt)
PLAIN_IDLE = 0x7E2A0C10  # the plain idle
USE_TOILET = 0x441CCE3B  # the toilet's "Use toilet"

SECONDS_IN = 208
EYE = (8.41638565, 7.97364616, 1.66811383)
LOOK = (9.18471241, 8.60511112, 1.5635854)
FIELD_OF_VIEW = 55.0 * 512 / 640
NEAR = 2.0
BEN = (11.5, 10.5)
MARKER_HOLDER = (2.0, 3.70000005)
# Ben's facing: the controller's matrix's first row is (cos, sin) = (-0.600420177, -0.799684703).
BEN_FACING = math.atan2(-0.799684703, -0.600420177)

PEOPLE = (
    (True, BEN, BEN_FACING, ((TURN, 2.39999986, 1.0), (reference_lot_people.BAD_MOOD, 0.0, 0.121755004))),
    (False, (12.5, 10.5), -1.57079637,
     ((USE_TOILET, 0.0, 1.0), (PLAIN_IDLE, 2.39999986, 0.866666675), (reference_lot_people.WALK, 22.900013, 0.587328017))),
)

# What the HUD shows at the frame: its texts (the clock last written at 12:00, the family's money once a person is
# taken) and the mode panel's mood meter at seven sixteenths (the selected person's mood, frame "a7").
HUD_TEXTS = {"clockHours": "12", "clockMins": "0", "clockMeridian": "pm", "rep": "0", "timeText": "12:00 pm",
             "moneyText": "20,000"}
HUD_LABELS = {"0MOD/MOD_meter_swf": "a7"}

# The face viewport's pixels (left, top, right, bottom): x 0.189063 .. 0.273563 and y 0.788627 .. 0.912627 of
# the 640 x 512 frame, 121.0 .. 175.1 and 403.8 .. 467.3.
FACE_VIEWPORT = (121, 404, 175, 467)


class Moment:
    """The moment of the run sample_lot draws: its view, people and cutaway, no cursor, the UI, and the face
    camera of player 1's selection, which the HUD's movie draws last."""

    def __init__(self, generator, sources):
        self.g = generator
        self.sources = sources
        self.view = (EYE, LOOK, FIELD_OF_VIEW, NEAR)
        self.people = PEOPLE
        self.cutaway = (BEN, MARKER_HOLDER[0], MARKER_HOLDER[1])
        self.hud_texts = HUD_TEXTS
        self.hud_labels = HUD_LABELS

    def draw_cursor(self, _picture, _draw_triangles, _view):
        pass

    def draw_faces(self, p):
        import reference_body
        _second, place, facing, layers = PEOPLE[0]
        moved = reference_lot_people.bone_offsets(self.sources, layers)
        reference_face_camera.draw_face(self.g, p, self.sources, reference_face_camera.SECOND_PERSON_FACE_PARTS,
                                        reference_body.SECOND_PERSON_SKIN, place + (0.0,), facing, moved)


def sample_lot_face(generator, sources):
    """The frame, before the device's taps."""
    return generator.sample_lot(SECONDS_IN, Moment(generator, sources))
