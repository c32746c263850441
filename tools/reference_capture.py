"""Scenes "capture-raw" and "capture-filter-1" of the reference pictures (tools/make_reference_pictures.py
draws them with its Picture): the camera-capture back end's two 128 x 128 pictures after one test frame,
each 16-bit pixel's 5-bit fields widened to 8 bits (v << 3 | v >> 2).

The test frame (tests/game/capture/eyecapture_test.cpp) is 320 x 240 pixels in 15 rows of 20 tiles of
16 x 16; tile (column c, row r) is one flat colour with the fields

    red 8 + c, green 2 r + 1, blue (5 c + 3 r) mod 32.

"capture-raw": the central 16 tile columns (2..17) drawn as rectangles over the 128 x 128 render target,
whose rectangle is (0, 0, 127, 127) (a render target's rectangle ends at its width and height less one): tile
column index i (0..15, frame column 2 + i) covers x from 127 i / 16 to 127 (i + 1) / 16, the 15 tile rows
turned upside down, tile row 14 - k covering y from 127 k / 15 to 127 (k + 1) / 15. A pixel shows the
rectangle that holds its centre (x + 1/2, y + 1/2), a centre on a left edge counting as inside (the pipeline's
top-left rule); the last column and the last row hold no rectangle and keep the target's clear colour, black.

"capture-filter-1": the raw picture through the filter chain of filter 1 with the neutral settings: the
picture settings (hue 0, saturation and value factors 1) leave every pixel as it is; then each field keeps
its top bit and gains 7 (16 -> 23, 0 -> 7); then saturation 0 makes the pixel grey at its largest field.
"""

from fractions import Fraction

SIZE = 128


def tile_fields(column, row):
    return (8 + column, 2 * row + 1, (5 * column + 3 * row) % 32)


def widen(field):
    return field << 3 | field >> 2


def covering(centre, count):
    """The index of the rectangle (of `count` across 127 pixels) that holds the pixel centre, or None."""
    k = int(centre * count / 127)
    return k if k < count else None


def raw_fields(x, y):
    column = covering(Fraction(x) + Fraction(1, 2), 16)
    band = covering(Fraction(y) + Fraction(1, 2), 15)
    if column is None or band is None:
        return (0, 0, 0)
    return tile_fields(2 + column, 14 - band)


def filter_1_fields(fields):
    kept = [(f & 16) | 7 for f in fields]
    grey = max(kept)
    return (grey, grey, grey)


def capture_picture(picture_class, filtered):
    p = picture_class(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            fields = raw_fields(x, y)
            if filtered:
                fields = filter_1_fields(fields)
            p.rows[y][x] = tuple(widen(f) for f in fields)
    return p
