"""Scenes "sample-lot-build-wall" and "sample-lot-build-floor" of the reference pictures (tools/make_reference_pictures.py
draws the lot with its sample_lot), each with an "-unbuilt" twin: a part of each of two frames of `make run INPUT=build`
(tools/sample_disc/build_input.txt, tests/gamehost/buildframe_test.cpp) after the wall manipulator has built its
three plain wall segments on the grass east of the house and the floor painter has painted two tiles of the living
room, while the pause menu is still open over the lot. The camera never shows the
new wall and the painted tiles in the open: after the tools close it follows Ben indoors, facing away from the
wall, and while the tools run it stands low beside the house. Two frames show them in part: the new wall while
the catalogue is open after the wall tool (WALL_SHOT) and a corner of the painted floor below the living room's
faded outer wall once the catalogue has closed (FLOOR_SHOT). The "-unbuilt" twins draw the same parts without
the run's wall and floor: the frames must not match them.

Each value is the run's in both frames (the camera's: each shot's own):
- the lot camera, which each tool left where it last followed the tool's cursor and which stands still while
  no tool runs: its eye and look-at point as the frame's view placement before the lot
  is drawn sets them (the eye plus the camera rig's unit direction, summed in 32-bit floats; after the lot's
  arrival shot the rig's pitch sits a little off the settled camera's and its up is the shot's, so the view
  is the run's, not one worked out from the zoom, yaw and focus), the field of view (55 degrees, held as the
  generator holds it: times 512 / 640), the near plane 2.0 and the rig's up (UP);
- the cutaway toward the cursor record of a player without a tool: the camera's focus, a tile wide and as high
  as the camera's focus height (1.25);
- the people's places (in tools/reference_lot_people.py's form: second person, place, facing, layers), as the
  pause froze them: Ada idles in the bathroom on the tile (10, 12) behind its door, Ben stands on the bathroom
  door's tile (10, 11), halfway through a turn in place, with the bad-mood pose on his head. Both stand outside
  the parts compared; their places only light the rooms (a person on a door's tile registers the tile, which
  then does not count toward the room's portal factor) and place their shadows;
- the lot's changes since the disc was written: the wall edges the run built (the line world y = 9 from world
  x = 16 to 19, three pieces) and the living room's two painted tiles, (9, 10) and (9, 11), in the catalogue's
  cheapest floor, whose catalogue position is the floor pattern it paints (lot.txt's pattern of that number,
  in the colour of the floor's catalogue picture: the blue carpet).
The game clock stands still while the pause menu is open: the lot lights by SECONDS_IN.
"""

PLAIN_IDLE = 0x7E2A0C10  # the plain idle
TURN = 0xFF330006        # the turn in place
BAD_MOOD = 0xF4E342DB    # the bad-mood pose, frozen on the head

SECONDS_IN = 1076        # day 0 12:15:56, 1076 game seconds after the morning
FIELD_OF_VIEW = 55.0 * 512 / 640
NEAR = 2.0
# The camera rig's up as the lot's arrival shot left it: the player's camera keeps it, so the lot stands a
# little rolled in every frame after the shot.
UP = (0.0739469975, 0.073893711, 0.994520783)
NO_TOOL_CURSOR = (1.0, 1.25)   # the cutaway's cursor width and top without a tool

PEOPLE = (
    (True, (11.5, 10.5), -1.93207932, ((TURN, 9.59999943, 1.0), (BAD_MOOD, 0.0, 0.13613528))),
    (False, (12.5, 10.5), -1.57079637, ((PLAIN_IDLE, 5.99999952, 1.0),)),
)

# The run's build: the wall edges ("y", world y of the line, world x where the piece starts) and the painted
# tiles (tile x, tile y) with the floor pattern.
BUILT_WALLS = (("y", 9, 16), ("y", 9, 17), ("y", 9, 18))
PAINTED_PATTERN = 3            # "Blue carpet", the fourth floor of catalog.txt
PAINTED_TILES = ((9, 10), (9, 11))



class Shot:
    """A frame of the run compared in part: the dump's number, the camera's eye, look-at point and focus there,
    and the part compared (left, top, right, bottom)."""

    def __init__(self, frame, eye, look, focus, crop):
        self.frame = frame
        self.eye = eye
        self.look = look
        self.focus = focus
        self.crop = crop


# The new wall with the build catalogue open over the lower screen (dump 1470, between the wall tool's leave and
# the step to the floors tab): the camera stands where the wall manipulator's cursor took it, and the new wall
# stands near the frame's right edge above the catalogue, a narrow upright band against the grass and the sky;
# the part compared lies inside the band, clear of its edges.
WALL_SHOT = Shot(1470, (12.4221964, 9.414814, 1.66815615), (13.3367243, 9.80559635, 1.56361711),
                 (16.080307, 10.9779425), (592, 132, 608, 216))
# A painted tile's corner on the living room's floor (dump 1681, the catalogue closed, no tool): the camera stands
# where the floor painter left it, and the tile shows below the living room's faded outer wall, right of the
# HUD's mode panel. Higher up the faded wall's pieces meet on seams the generator does not draw as the game
# does: they stay outside.
FLOOR_SHOT = Shot(1681, (7.67809296, 6.90214348, 1.66815615), (8.59262085, 7.29292583, 1.56361711),
                  (11.3362036, 8.46527195), (237, 420, 420, 512))


class Moment:
    """A moment sample_lot draws of a run on this road with no tool in hand: its view, the people as the pause
    froze them, the cutaway toward the camera's focus and the lot's build (the run's wall and floor when
    `built`, else the lot as loaded); the cursor models are outside the part compared. A run whose player
    holds a cursor record gives the cutaway's place, width and top as `cutaway`."""

    def __init__(self, eye, look, focus, built, cutaway=None):
        self.view = (eye, look, FIELD_OF_VIEW, NEAR, UP)
        self.people = PEOPLE
        self.cutaway = cutaway or (focus,) + NO_TOOL_CURSOR
        self.built_walls = BUILT_WALLS if built else ()
        self.painted_floors = {tile: PAINTED_PATTERN for tile in PAINTED_TILES} if built else {}

    def draw_cursor(self, _picture, _draw_triangles, _view):
        """No tool is active: nothing joins the order table."""


_SHOWN = {}


def crop_shown(generator, moment, crop, key):
    """The part `crop` of the lot drawn at `moment`, as shown (the device's taps); the whole frame is drawn once
    for each `key`."""
    if key not in _SHOWN:
        _SHOWN[key] = generator.shown(generator.sample_lot(SECONDS_IN, moment), generator.DEVICE_TAPS)
    whole = _SHOWN[key]
    left, top, right, bottom = crop
    p = generator.Picture(right - left, bottom - top)
    p.rows = [row[left:right] for row in whole.rows[top:bottom]]
    return p


def sample_lot_build_run(generator, shot, built=True):
    """The compared part of `shot`'s frame; without `built`, the same part of the lot without the run's wall and
    floor, which the frame must not match."""
    moment = Moment(shot.eye, shot.look, shot.focus, built)
    return crop_shown(generator, moment, shot.crop, (shot.frame, built))
