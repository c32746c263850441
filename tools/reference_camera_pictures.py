"""Scenes "camera-panel", "camera-panel-none" and "pda-camera" of the reference pictures
(tools/make_reference_pictures.py draws them with its Picture): the camera screens' render callbacks drawing the
capture back end's shown picture as one screen-space rectangle, over a 640 x 480 frame buffer filled with
black, of which the pictures keep the top 640 x 448.

The picture: the back end's 128 x 128 picture after one test frame (tools/reference_capture.py, "capture-raw":
with no filter and the neutral settings the shown picture is the raw one), made opaque, so that each texel is
its three 5-bit fields widened to 8 bits.

The rectangles, in screen fractions (the device's screen-space rectangle), texture coordinates (0, 1) at the
top left to (1, 0) at the bottom right:
- "camera-panel": the camera-capture panel's callback shape from (200, 100) to (440, 340) of the 640 x 448
  stage, each corner divided by the stage's size in 32-bit floats;
- "pda-camera": the handheld camera's fixed rectangle (0.4, 0.257143) to (0.6, 0.542857);
- "camera-panel-none": the panel's callback without a camera draws nothing: the frame stays black.

The rectangle goes through the pixel pipeline as the device draws it, every step in 32-bit floats:
- its corners (x0, y0), (x0, y1), (x1, y1), (x1, y0), each with its texture coordinates, through the unit-square
  projection: clip x = 2 x - 1, clip y = 1 - 2 y (w 1); the viewport (0, 0, 640, 480) gives the screen point
  (320 (1 + clip x), 240 (1 - clip y));
- the quad's two triangles (0, 1, 2) and (0, 2, 3), each turned to clockwise order (the second and third corners
  swapped) as the rasteriser takes them;
- coverage: the corners snapped to sixteenths of a pixel (rounded), a pixel drawn when its centre lies inside
  all three edges, a centre on an edge counting only on a top or a left edge;
- texture coordinates: each a plane over the screen from the unsnapped corners, divided by the snapped
  triangle's area, evaluated at the pixel centre as a x + b y + c;
- sampling: bilinear with the edges clamped: u = 128 s - 1/2, v = 128 t - 1/2, the texels at floor(u),
  floor(u) + 1 (and the same in v), held inside 0..127, weighted by the fractions in 1/255 steps rounded (f),
  used as w = f + f // 128 out of 256: a lerp of a and b is (a (256 - w) + b w + 128) // 256, first along u on
  both rows, then along v.
"""

import math
import struct

import reference_capture

WIDTH, HEIGHT = 640, 448          # the pictures: the top of the frame buffer
VIEWPORT = (0.0, 0.0, 640.0, 480.0)
SIZE = reference_capture.SIZE
SUB_PIXEL = 16
STAGE = (640.0, 448.0)
PANEL_SHAPE = (200.0, 100.0, 440.0, 340.0)     # the camera-capture panel's callback shape on the stage
PDA_RECT = (0.4, 0.257143, 0.6, 0.542857)      # the handheld camera's fixed rectangle
UV0, UV1 = (0.0, 1.0), (1.0, 0.0)


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def texel(x, y):
    return tuple(reference_capture.widen(f) for f in reference_capture.raw_fields(x, y))


def lerp(a, b, f):
    w = f + (f >> 7)
    return tuple((a[i] * (256 - w) + b[i] * w + 128) >> 8 for i in range(3))


def held(i):
    return min(max(i, 0), SIZE - 1)


def sample(s, t):
    """The bilinear sample at (s, t), as the texture unit takes it."""
    cu, cv = f32(f32(s * SIZE) - 0.5), f32(f32(t * SIZE) - 0.5)
    x0, y0 = math.floor(cu), math.floor(cv)
    fx, fy = int(f32(f32(f32(cu - x0) * 255.0) + 0.5)), int(f32(f32(f32(cv - y0) * 255.0) + 0.5))
    xa, xb, ya, yb = held(x0), held(x0 + 1), held(y0), held(y0 + 1)
    return lerp(lerp(texel(xa, ya), texel(xb, ya), fx), lerp(texel(xa, yb), texel(xb, yb), fx), fy)


def screen_point(x, y):
    """A screen-space corner (screen fractions) as the viewport places it."""
    cx = f32(f32(2.0 * x) - 1.0)
    cy = f32(f32(-2.0 * y) + 1.0)
    sx = f32(VIEWPORT[0] + f32(f32(VIEWPORT[2] * 0.5) * f32(1.0 + cx)))
    sy = f32(VIEWPORT[1] + f32(f32(VIEWPORT[3] * 0.5) * f32(1.0 - cy)))
    return sx, sy


def snap(v):
    """A screen coordinate in sixteenths of a pixel, rounded half away from zero."""
    scaled = f32(v * SUB_PIXEL)
    return int(math.floor(scaled + 0.5)) if scaled >= 0 else -int(math.floor(-scaled + 0.5))


def plane(v, values, area):
    """An attribute as a x + b y + c over the screen, from the corners' unsnapped places."""
    x0, y0 = v[0][0], v[0][1]
    dx1, dy1 = f32(v[1][0] - x0), f32(v[1][1] - y0)
    dx2, dy2 = f32(v[2][0] - x0), f32(v[2][1] - y0)
    d1, d2 = f32(values[1] - values[0]), f32(values[2] - values[0])
    a = f32(f32(f32(d1 * dy2) - f32(d2 * dy1)) / area)
    b = f32(f32(f32(d2 * dx1) - f32(d1 * dx2)) / area)
    c = f32(f32(values[0] - f32(a * x0)) - f32(b * y0))
    return a, b, c


def draw_triangle(p, v):
    """Draws one triangle of corners (x, y, s, t) with the picture's texels."""
    X = [snap(q[0]) for q in v]
    Y = [snap(q[1]) for q in v]
    area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0])
    if area == 0:
        return
    if area < 0:
        v = [v[0], v[2], v[1]]
        X = [X[0], X[2], X[1]]
        Y = [Y[0], Y[2], Y[1]]
        area = -area
    edges = []
    for e in range(3):
        a, b = e, (e + 1) % 3
        dx, dy = X[b] - X[a], Y[b] - Y[a]
        edges.append((X[a], Y[a], dx, dy, 0 if dy < 0 or (dy == 0 and dx > 0) else 1))
    fArea = f32(f32(area) / f32(SUB_PIXEL * SUB_PIXEL))
    s_plane = plane(v, [q[2] for q in v], fArea)
    t_plane = plane(v, [q[3] for q in v], fArea)
    left, right = max(min(X) // SUB_PIXEL - 1, 0), min(max(X) // SUB_PIXEL + 1, p.width - 1)
    top, bottom = max(min(Y) // SUB_PIXEL - 1, 0), min(max(Y) // SUB_PIXEL + 1, p.height - 1)
    for y in range(top, bottom + 1):
        cy = y * SUB_PIXEL + SUB_PIXEL // 2
        py = f32(y + 0.5)
        sb, tb = f32(s_plane[1] * py), f32(t_plane[1] * py)
        for x in range(left, right + 1):
            cx = x * SUB_PIXEL + SUB_PIXEL // 2
            if any(dx * (cy - ya) - dy * (cx - xa) - bias < 0 for xa, ya, dx, dy, bias in edges):
                continue
            px = f32(x + 0.5)
            s = f32(f32(f32(s_plane[0] * px) + sb) + s_plane[2])
            t = f32(f32(f32(t_plane[0] * px) + tb) + t_plane[2])
            p.rows[y][x] = sample(s, t)


def draw_rect(p, x0, y0, x1, y1):
    """The device's screen-space rectangle from (x0, y0) to (x1, y1) (screen fractions) with the picture."""
    (ax, ay), (bx, by) = screen_point(x0, y0), screen_point(x1, y1)
    corners = [(ax, ay, UV0[0], UV0[1]), (ax, by, UV0[0], UV1[1]), (bx, by, UV1[0], UV1[1]), (bx, ay, UV1[0], UV0[1])]
    for a, b, c in ((0, 1, 2), (0, 2, 3)):
        draw_triangle(p, [corners[a], corners[b], corners[c]])


def frame(picture_class):
    """The 640 x 480 frame buffer, black."""
    return picture_class(WIDTH, int(VIEWPORT[3]), (0, 0, 0))


def kept(picture_class, whole):
    p = picture_class(WIDTH, HEIGHT)
    p.rows = whole.rows[:HEIGHT]
    return p


def camera_panel(picture_class):
    whole = frame(picture_class)
    left, top, right, bottom = PANEL_SHAPE
    draw_rect(whole, f32(left / STAGE[0]), f32(top / STAGE[1]), f32(right / STAGE[0]), f32(bottom / STAGE[1]))
    return kept(picture_class, whole)


def camera_panel_none(picture_class):
    return kept(picture_class, frame(picture_class))


def pda_camera(picture_class):
    whole = frame(picture_class)
    draw_rect(whole, *(f32(c) for c in PDA_RECT))
    return kept(picture_class, whole)
