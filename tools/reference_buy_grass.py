"""Scene "sample-lot-buy-grass" of the reference pictures (tools/make_reference_pictures.py draws the lot with its
sample_lot): a part of a frame of `make run INPUT=buy` (tools/sample_disc/buy_input.txt,
tests/gamehost/catalogueframe_test.cpp) while the place tool carries the bought chair out of the living room,
before it is put down on the grass beside the house: the grass east of the house, at the bottom right of the
frame, below the house's faded east wall and left of the HUD's corner square. No build has changed the lot since
it was loaded, so the ground is the floor the lot's load built: the grass draws as the rooms' floors do, through
its pattern's lit shader under the outdoors' light (as it does after a build, tools/reference_build_run.py).

The frame is dump FRAME; each value is the run's there:
- the lot camera, which follows the place tool's cursor and has nearly come to rest: its eye and look-at point
  as the frame's last view placement before the lot is drawn sets them, with the build run's field of view and
  near plane. The eye still moves by a few hundred-thousandths of a tile a frame, and that is enough to move
  the grass's texture coordinates across a filter step at some pixels: the camera of a neighbouring frame
  leaves a score of pixels over the tolerance. The frame drawn while the game counts frame N is shown as dump
  N (the dump counts N - 2 frames shown then, and the game flips its buffers a retrace after the copy); of the
  frame's three view placements (the update's, the one before the lot is drawn, the one after it) the second
  places the lot's view. FOCUS is the camera's focus at that placement;
- the people's places, the cutaway and the game clock as in the build run, which takes the same road until the
  pause menu opens at frame 1091, when the clock stops (the people and the cutaway only touch the house, outside
  the part compared).
"""

import reference_build_run

FRAME = 1329
SECONDS_IN = reference_build_run.SECONDS_IN
EYE = (7.76442623, 7.34753799, 1.66815615)
LOOK = (8.67895412, 7.73832035, 1.56361711)
FOCUS = (11.4225368, 8.91066647)

# The frame's pixels compared (left, top, right, bottom): grass alone, below the faded wall's foot and the HUD's
# corner square.
GRASS_CROP = (500, 452, 640, 512)


def sample_lot_buy_grass(generator):
    """The compared part of the frame: the lot as loaded (no wall built, no tile painted)."""
    moment = reference_build_run.Moment(EYE, LOOK, FOCUS, built=False)
    whole = generator.shown(generator.sample_lot(SECONDS_IN, moment), generator.DEVICE_TAPS)
    left, top, right, bottom = GRASS_CROP
    p = generator.Picture(right - left, bottom - top)
    p.rows = [row[left:right] for row in whole.rows[top:bottom]]
    return p
