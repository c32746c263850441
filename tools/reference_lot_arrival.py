"""Scenes "sample-lot-arrival" and "sample-lot-hold" of the reference pictures (tools/make_reference_pictures.py
draws the lot with its sample_lot): two frames of `make run` (tests/gamehost/arrivalframe_test.cpp) while the
sample house's arrival shot plays, the whole frame each.

Once live play has started, the arrival camera waits behind the loading screen until Ben, player 1's person,
stands on the lot, then (step 2 at game frame 623) starts the flight "cam_intro_lot02_story_part01"
(tools/sample_disc/camera_shots.txt), which the camera director plays from the next frame on, one step of the
animation a game frame (tools/reference_arrival.py: its camera to the bit); the loading screen fades out over
the flight's first 18 frames. When the flight ends (step 4, game frame 723) the camera holds its last view for
ten seconds of frames before it goes to the player.
- "sample-lot-arrival" is dump 644, the run's frame 644 after its update: the flight's 21st step, the camera
  high over the house's near corner looking down on it, the house whole with the walls faded in the cutaway
  toward the camera's focus, the family inside;
- "sample-lot-hold" is dump 800, in the hold: the camera by the house's near corner at the height of a
  person's head, looking at Ben across the faded walls.

Each value below is the run's at the frame:
- the lot camera: the flight's eye, look-at point and up at the frame's step, its field of view (55 degrees,
  held here as the generator holds it: times 512 / 640) and the near plane the camera director gives the lot
  camera while it plays a shot (0.5 at the lot camera's least zoom);
- the game clock (the lot lights by its second): 12:01:44 and 12:06:40, 224 and 520 seconds after the
  family's morning (11:58);
- the cutaway: the cursor record of player 1's direct control stands at the camera director's focus (the
  flight's look-at point on the ground, which the director's camera follows), 2.0 wide, its top the record's
  height (5.3, the direct control's over the camera's focus); the classic wall fade tuning (the player steers
  no one yet) and the cull volume across the camera's view direction;
- the objects the level fades out in the cutaway's region (the cull volume's test of their boxes): the chair
  on tile (12, 11), between the camera and Ben, at its alpha of the frame (its fade to the floor takes two
  units a second from the flight's first frame: 0.76 at the first frame, gone by the second); while it fades
  its parts queue in the level's order table with the faded wall faces, sorted with them by distance;
- the people, standing on the tiles the family's day puts them on: Ada on (11, 11), Ben on (13, 11), each on
  its idle with the poses of its named slots (in tools/reference_lot_people.py's form: second person, place,
  facing, layers);
- the HUD: its texts (the clock as the HUD last wrote it, 12:00 and 12:06, the family's money, player 1 having
  taken Ben), the mode panel's mood meter at seven sixteenths, and Ben's face in player 1's face camera;
- the camera director's letterbox: black from 0 to 0.2 and from 0.8 to 1 of the frame's height over the lot,
  under the title card and the HUD (see "letterbox-grey").
"""

import reference_arrival
import reference_body
import reference_face_camera
import reference_lot_people

FLIGHT = "cam_intro_lot02_story_part01"
FLIGHT_START = 623        # the game frame of step 2: the director steps the flight from the next frame on
NEAR = 0.5               # the camera director's near plane while it plays a shot
PLAIN_IDLE = 0x7E2A0C10   # the plain idle
GESTURE = 0x7E2A0C12      # the idle's gesture of the right forearm
SLOT_POSE = 0x6EE972F7    # a named slot's pose fading out on Ada at the flight's frame
ADA = (11.5, 11.5)
BEN = (11.5, 13.5)
MARKER_HOLDER_WIDTH = 2.0

# Each moment: the dump's frame, the game seconds after the morning, the cutaway's focus and top, the objects'
# alphas, the people, the HUD's texts.
MOMENTS = {
    "sample-lot-arrival": {
        "frame": 644,
        "seconds_in": 224,
        "cutaway": ((11.5099707, 13.5), 5.30398846),
        "object_alphas": {"chair": 0.76000005},
        "people": (
            (False, ADA, 0.0, ((PLAIN_IDLE, 22.8000031, 1.0), (SLOT_POSE, 0.0, 0.00578975677))),
            (True, BEN, 0.0, ((PLAIN_IDLE, 24.0000038, 1.0), (reference_lot_people.BAD_MOOD, 0.0, 0.121755004))),
        ),
        "minutes": "0",
    },
    "sample-lot-hold": {
        "frame": 800,
        "seconds_in": 520,
        "cutaway": ((11.5, 13.5), 5.30000019),
        "object_alphas": {"chair": 0.0},
        "people": (
            (False, ADA, 0.0, ((PLAIN_IDLE, 0.0, 1.0), (GESTURE, 59.0, 1.0),
                               (reference_lot_people.BAD_MOOD, 0.0, 0.00149816275))),
            (True, BEN, 0.0, ((PLAIN_IDLE, 1.19999993, 1.0), (GESTURE, 1.19999993, 0.200079992),
                              (reference_lot_people.BAD_MOOD, 0.0, 0.127932131))),
        ),
        "minutes": "6",
    },
}

HUD_LABELS = {"0MOD/MOD_meter_swf": "a7"}


class Moment:
    """A moment of the arrival that sample_lot draws: the flight's view, the cutaway, the objects' fading, the
    people, the letterbox, the UI and Ben's face camera."""

    def __init__(self, generator, sources, values):
        self.g = generator
        self.sources = sources
        flight = reference_arrival.Flight(sources, FLIGHT)
        eye, look, up, field_of_view = flight.camera(flight.animation_time(values["frame"] - FLIGHT_START))
        self.view = (eye, look, field_of_view * 512 / 640, NEAR, up)
        self.people = values["people"]
        focus, top = values["cutaway"]
        self.cutaway = (focus, MARKER_HOLDER_WIDTH, top)
        self.object_alphas = values["object_alphas"]
        self.letterbox = True
        minutes = values["minutes"]
        self.hud_texts = {"clockHours": "12", "clockMins": minutes, "clockMeridian": "pm", "rep": "0",
                          "timeText": "12:%02d pm" % int(minutes), "moneyText": "20,000"}
        self.hud_labels = HUD_LABELS

    def draw_cursor(self, _picture, _draw_triangles, _view):
        pass

    def draw_faces(self, p):
        _second, place, facing, layers = self.people[1]
        moved = reference_lot_people.bone_offsets(self.sources, layers)
        reference_face_camera.draw_face(self.g, p, self.sources, reference_face_camera.SECOND_PERSON_FACE_PARTS,
                                        reference_body.SECOND_PERSON_SKIN, place + (0.0,), facing, moved)


def sample_lot_arrival(generator, sources, scene):
    """The frame of `scene`, before the device's taps."""
    values = MOMENTS[scene]
    return generator.sample_lot(values["seconds_in"], Moment(generator, sources, values))
