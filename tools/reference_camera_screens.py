"""Scenes "camera-panel" and "camera-panel-none" of the reference pictures (tools/make_reference_pictures.py
draws them with its Picture): the camera-capture panel's render callback drawing the back end's filtered
picture into a callback shape of the 640 x 448 stage, over a 640 x 480 frame buffer filled with black, of
which the pictures keep the top 640 x 448.

"camera-panel": the back end's 128 x 128 picture after one test frame (tools/reference_capture.py, "capture-raw":
the picture with no filter and the neutral settings is the raw one), made opaque, so that each texel is its
three 5-bit fields widened to 8 bits. The shape runs from (200, 98) to (440, 336) of the stage, whose 448 rows
are the frame's 480: the rectangle covers x 200..439 and y 105..359 (its corners on whole pixels). Texture
coordinates run from (0, 1) at the top left to (1, 0) at the bottom right, linear over the rectangle at the
pixel centres: s = (x + 1/2 - 200) / 240, t = 1 - (y + 1/2 - 105) / 255. The picture is sampled bilinearly with
its edges clamped: u = 128 s - 1/2 and v = 128 t - 1/2, the texels at floor(u), floor(u) + 1 (and the same in
v), each held inside 0..127, weighted by the fractions in 1/255 steps rounded (f), used as w = f + f // 128
out of 256: a lerp of a and b is (a (256 - w) + b w + 128) // 256, first along u on both rows, then along v.

"camera-panel-none": the same call without a camera: the panel draws nothing and the frame stays black.
"""

import math

import reference_capture

WIDTH, HEIGHT = 640, 448
FRAME_HEIGHT = 480
SIZE = reference_capture.SIZE
LEFT, RIGHT = 200, 440      # the shape's x on the stage, the frame's too
TOP, BOTTOM = 98, 336       # the shape's y on the stage
STAGE_HEIGHT = 448


def texel(x, y):
    return tuple(reference_capture.widen(f) for f in reference_capture.raw_fields(x, y))


def lerp(a, b, f):
    w = f + (f >> 7)
    return tuple((a[i] * (256 - w) + b[i] * w + 128) >> 8 for i in range(3))


def held(i):
    return min(max(i, 0), SIZE - 1)


def sample(s, t):
    u, v = s * SIZE - 0.5, t * SIZE - 0.5
    x0, y0 = math.floor(u), math.floor(v)
    fx, fy = int((u - x0) * 255 + 0.5), int((v - y0) * 255 + 0.5)
    xa, xb, ya, yb = held(x0), held(x0 + 1), held(y0), held(y0 + 1)
    return lerp(lerp(texel(xa, ya), texel(xb, ya), fx), lerp(texel(xa, yb), texel(xb, yb), fx), fy)


def camera_panel(picture_class):
    p = picture_class(WIDTH, HEIGHT, (0, 0, 0))
    top = TOP * FRAME_HEIGHT // STAGE_HEIGHT
    bottom = BOTTOM * FRAME_HEIGHT // STAGE_HEIGHT
    for y in range(top, bottom):
        t = 1 - (y + 0.5 - top) / (bottom - top)
        for x in range(LEFT, RIGHT):
            p.rows[y][x] = sample((x + 0.5 - LEFT) / (RIGHT - LEFT), t)
    return p


def camera_panel_none(picture_class):
    return picture_class(WIDTH, HEIGHT, (0, 0, 0))
