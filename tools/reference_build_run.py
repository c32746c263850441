"""Scenes "sample-lot-build-wall" and "sample-lot-build-floor" of the reference pictures (tools/make_reference_pictures.py
draws the lot with its sample_lot), each with an "-unbuilt" twin: two parts of one frame of `make run INPUT=build`
(tools/sample_disc/build_input.txt, tests/gamehost/buildframe_test.cpp) after the wall manipulator has built its
three plain wall segments on the grass east of the house and the floor painter has painted two tiles of the living
room, while the pause menu is still open over the lot (the catalogue closed, no tool). The camera never shows the
new wall and the painted tiles in the open: after the tools close it follows Ben indoors, facing away from the
wall, and while the tools run it stands low beside the house (at its closest zoom, just outside the living
room's south wall), where the house's east wall hides most of the new wall. This frame shows the new wall's
west end past the house's east corner (WALL_CROP) and a corner of the painted floor through the living room's
faded outer wall (FLOOR_CROP). The "-unbuilt" twins draw the same parts without the run's wall and floor: the
frame must not match them.

The frame is dump FRAME; each value is the run's there:
- the lot camera, which the floor painter left where it last followed the painter's cursor and which stands
  still while the pause menu is open: its eye, its look-at point (the eye plus its unit direction), the field
  of view (55 degrees, held as the generator holds it: times 512 / 640) and the near plane 2.0;
- the cutaway toward the cursor record of a player without a tool: the camera's focus, a tile wide and as high
  as the camera's focus height (1.25);
- the people's places (in tools/reference_lot_people.py's form: second person, place, facing, layers): both
  stand outside the parts compared, their places only light the rooms (a person on a door's tile) and place
  their shadows;
- the lot's changes since the disc was written: the wall edges the run built (the line world y = 9 from world
  x = 16 to 19, three pieces) and the living room's two painted tiles, (9, 10) and (9, 11), in the catalogue's
  cheapest floor, whose catalogue position is the floor pattern it paints (lot.txt's pattern of that number,
  in the colour of the floor's catalogue picture: the blue carpet).
The game clock stands still while the pause menu is open: the lot lights by SECONDS_IN.
"""

import reference_f32_view
from reference_f32_view import f32

PLAIN_IDLE = 0x7E2A0C10  # the plain idle

FRAME = 1230
SECONDS_IN = 216         # day 0 12:01:36, 216 game seconds after the morning
EYE = (8.63701248, 5.9416399, 1.66811383)
DIRECTION = (0.769911528, 0.629531622, -0.104528457)
FIELD_OF_VIEW = 55.0 * 512 / 640
NEAR = 2.0
FOCUS = (11.7166586, 8.45976639)
NO_TOOL_CURSOR = (1.0, 1.25)   # the cutaway's cursor width and top without a tool

PEOPLE = (
    (True, (11.5, 10.5), -1.57079637, ((PLAIN_IDLE, 0.0, 1.0),)),
    (False, (12.5, 10.5), -1.57079637, ((PLAIN_IDLE, 0.0, 1.0),)),
)

# The run's build: the wall edges ("y", world y of the line, world x where the piece starts) and the painted
# tiles (tile x, tile y) with the floor pattern.
BUILT_WALLS = (("y", 9, 16), ("y", 9, 17), ("y", 9, 18))
PAINTED_PATTERN = 3            # "Blue carpet", the fourth floor of catalog.txt
PAINTED_TILES = ((9, 10), (9, 11))

# The frame's pixels compared (left, top, right, bottom): the new wall's west end, which shows past the house's
# east corner, below the pause menu's tab bar; and a painted tile's corner through the living room's faded
# outer wall, right of the HUD's mode panel and left of its corner square. Between them the faded wall's
# pieces meet on seams the generator does not draw as the game does: they stay outside.
WALL_CROP = (545, 152, 590, 293)
FLOOR_CROP = (250, 345, 590, 512)


class Moment:
    """A moment of the run sample_lot draws: its view, people, cutaway and the lot's build; the cursor models
    are outside the part compared."""

    def __init__(self, eye, cutaway, painted_tiles, look=None):
        # The game sums the eye and its unit direction in 32-bit floats: summed in doubles and rounded once,
        # the look-at point can come out a unit in the last place away, which moves what the frame shows.
        look = look or reference_f32_view.add(tuple(f32(e) for e in eye), tuple(f32(d) for d in DIRECTION))
        self.view = (eye, look, FIELD_OF_VIEW, NEAR)
        self.people = PEOPLE
        self.cutaway = cutaway
        self.built_walls = BUILT_WALLS
        self.painted_floors = {tile: PAINTED_PATTERN for tile in painted_tiles}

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


def sample_lot_build_run(generator, crop, built=True):
    """A compared part of the frame; without `built`, the same part of the lot without the run's wall and floor,
    which the frame must not match."""
    moment = Moment(EYE, (FOCUS,) + NO_TOOL_CURSOR, PAINTED_TILES)
    if not built:
        moment.built_walls = ()
        moment.painted_floors = {}
    return crop_shown(generator, moment, crop, built)
