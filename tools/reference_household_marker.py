"""Scene "household-marker" of the reference pictures (tools/make_reference_pictures.py draws it with its
Picture and its lit_box).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes" (world (x, y, z) on pixel
(80.25 + 40 x + 20 y, 400 - 40 z - 20 y)). The household screen of create-a-character is picking the member
of slot 3, whose preview stands at PREVIEW with no pose to ask, so the point above its head is the preview's
place raised by the head height 2.0. The picking marker draws there: its model a lit box, x and y -0.2..0.2,
z 0..0.5 in model units (model scale 1), one group a face, its base raised by the marker's height 0.62 (the
tuning's; no bob), unturned (the frame time is 0). Its light is the household's marker light of player 1
(the first player): ambient 0.3 grey; a white light along (0, 0.7071, -0.7071); and twice the fixed direction
(0.5773, 0.5773, -0.5773) at 0.6, lighting faces as in "lot-lit-cubes". The three faces that face the eye
show: the front (normal -y), the top (+z) and the right side (+x).
"""

from fractions import Fraction as F

PREVIEW = (F(4), F(2), F(0))
HEAD_HEIGHT = F(2)
MARKER_HEIGHT = F("0.62")
HALF, HEIGHT = F("0.2"), F("0.5")
AMBIENT = [0.3, 0.3, 0.3]
PLAYER_DIRECTION = (0.0, 0.7071, -0.7071)
FIXED_DIRECTION = (0.5773, 0.5773, -0.5773)
FIXED_SCALE = 0.6


def household_marker(picture_type, lit_box):
    p = picture_type(640, 512, (0, 0, 0))
    x, y = PREVIEW[0], PREVIEW[1]
    base = PREVIEW[2] + HEAD_HEIGHT + MARKER_HEIGHT
    lights = [((1.0, 1.0, 1.0), PLAYER_DIRECTION),
              ((FIXED_SCALE,) * 3, FIXED_DIRECTION),
              ((FIXED_SCALE,) * 3, FIXED_DIRECTION)]
    lit_box(p, (x - HALF, y - HALF, base), (x + HALF, y + HALF, base + HEIGHT), AMBIENT, lights)
    return p
