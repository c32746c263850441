"""Scene "censor-boxes" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture).

A 640 x 512 frame holding a test pattern of 4 x 4 cells at the far depth (24-bit 0xFFFFFF): cell (cx, cy) has
red (37 cx) mod 256, green (53 cy) mod 256 and blue (29 (cx + cy)) mod 256. Over it, the censor boxes of a
naked woman, censoring on (person data field 30 = 0x80): her groin box (0x1) and her chest box (0x2), each
pixelated by the console's mosaic.

The woman's skeleton (52 bones) has every bone unturned at (0, 0, 1) but bone 3, the second hip point, at
(HIP_SPAN, 0, 1). The body points are bone 14 moved 0.1 along its second axis (A) and bone 3 moved -0.1 along
its first axis and 0.05 along its second (B). The view camera: a perspective of FIELD_OF_VIEW degrees, aspect
ASPECT, near NEAR and far FAR, at EYE looking along +y with z up, its logical rectangle the unit square (x to
the right, y down). A point projects to (0.5 + 0.5 x_clip / w, 0.5 - 0.5 y_clip / w) with depth z_clip / w.

The size unit is |1.1 x projection scale / w| with the projection scale the projection's x scale times 0.5
(the logical viewport's half width) and w the depth of the midpoint of A and B. Box 0x1 is centred at
0.95 A + 0.05 B with half-sizes (0.39, 0.36) units, box 0x2 at 0.2 A + 0.8 B with (0.41, 0.34); both take the
nearer depth of A and B as the mosaic's threshold t.

The mosaic of a box (x0, y0)-(x1, y1): blocks of B = 16 pixels (the larger extent exceeds 0.08 of the screen),
the pixel rectangle trunc(x0 W) - B .. trunc(x1 W) + B by trunc(y0 H) - B .. trunc(y1 H) + B (W = 640,
H = 512, inside the frame), covered by whole blocks, columns outer; the pattern's number starts at 0 (no
clock) and steps s = s x 1103515245 + 12345 (mod 2^32) once a block; the block takes the colour of its pixel
(x + s mod B, y + s mod B), and covers itself with it (and the depth trunc((t + 1) x 16777215)) when t + 1 lies
below its corner's depth as a fraction of 16777215.
"""

import math
import struct

WIDTH, HEIGHT = 640, 512
FAR_DEPTH = 0xFFFFFF
MAX_DEPTH = 16777215.0

HIP_SPAN = 2.4
FIELD_OF_VIEW, ASPECT, NEAR, FAR = 60.0, 1.25, 0.5, 100.0
EYE = (0.0, -5.0, 1.0)

GROIN = (0.95, 0.05, 0.39, 0.36)   # weights of A and B, half-width and half-height in size units
CHEST = (0.2, 0.8, 0.41, 0.34)


def f32(v):
    """v rounded to a 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def cell_colour(cx, cy):
    return ((cx * 37) & 0xFF, (cy * 53) & 0xFF, ((cx + cy) * 29) & 0xFF)


def projection():
    """(x scale, y scale, z scale, z offset) of the camera's perspective."""
    cot = 1.0 / math.tan(FIELD_OF_VIEW * 0.017453292 / 2.0)
    return cot / ASPECT, cot, NEAR / (NEAR - FAR), NEAR * FAR / (NEAR - FAR)


def project(point):
    """The screen point (x, y), its depth z / w and w of a world point, for the camera at EYE looking along +y."""
    px, py, pz, pw = projection()
    xv, yv, zv = point[0] - EYE[0], point[2] - EYE[2], -(point[1] - EYE[1])
    w = -zv
    return (0.5 + 0.5 * xv * px / w, 0.5 - 0.5 * yv * py / w), (zv * pz + pw) / w, w


def boxes():
    """The groin and chest boxes as ((x0, y0), (x1, y1), t)."""
    a = (0.0, 0.1, 1.0)
    b = (HIP_SPAN - 0.1, 0.05, 1.0)
    sa, da, wa = project(a)
    sb, db, wb = project(b)
    unit = abs(1.1 * projection()[0] * 0.5 / ((wa + wb) / 2.0))
    depth = min(da, db)
    out = []
    for wa_, wb_, hw, hh in (GROIN, CHEST):
        cx = wa_ * sa[0] + wb_ * sb[0]
        cy = wa_ * sa[1] + wb_ * sb[1]
        out.append(((cx - hw * unit, cy - hh * unit), (cx + hw * unit, cy + hh * unit), depth))
    return out


def mosaic(picture, depths, corner0, corner1, threshold):
    """The console's mosaic of a rectangle (fractions of the screen) behind threshold + 1, pattern number 0."""
    (x0, y0), (x1, y1) = corner0, corner1
    extent = max(x1 - x0, y1 - y0)
    size = 16 if extent > 0.08 else 9 if extent > 0.026666665 else 4

    def edge(v, scale, grow, high):
        return min(max(int(f32(f32(v) * scale)) + grow, 0), high)

    px0, px1 = edge(x0, WIDTH, -size, WIDTH), edge(x1, WIDTH, size, WIDTH)
    py0, py1 = edge(y0, HEIGHT, -size, HEIGHT), edge(y1, HEIGHT, size, HEIGHT)
    columns, rows = (px1 - px0 + size - 1) // size, (py1 - py0 + size - 1) // size
    limit = f32(f32(threshold) + 1.0)
    poked = int(f32(limit * MAX_DEPTH))
    seed = 0
    for cx in range(max(columns, 0)):
        for cy in range(max(rows, 0)):
            x, y = px0 + cx * size, py0 + cy * size
            seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
            o = seed % size
            colour = picture.rows[y + o][x + o]
            if not limit < f32(depths[y][x] / MAX_DEPTH):
                continue
            for j in range(size):
                for i in range(size):
                    if x + i < WIDTH and y + j < HEIGHT:
                        picture.rows[y + j][x + i] = colour
                        depths[y + j][x + i] = poked


def censor_boxes(Picture):
    picture = Picture(WIDTH, HEIGHT)
    for y in range(HEIGHT):
        row = picture.rows[y]
        for x in range(WIDTH):
            row[x] = cell_colour(x // 4, y // 4)
    depths = [[FAR_DEPTH] * WIDTH for _ in range(HEIGHT)]
    for corner0, corner1, threshold in boxes():
        mosaic(picture, depths, corner0, corner1, threshold)
    return picture
