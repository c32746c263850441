"""Scene "sample-body" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture).

A 640 x 512 frame over black: the first person of tools/sample_disc/neighborhood.txt (Ada, female, skin tone
1, body type 0) built at game detail, her pages painted and her parts drawn from the front under a white ambient
light alone (the lit part shader's halved white, doubled back by its texture stage), every part showing the one
colour its page holds in the middle of its rectangle. The view is the device's pixel
projection: body (x, z) lands at pixel (320 + 200 x, 480 - 200 z), every point at one depth, so that a part
drawn later covers an earlier one where they overlap (the depth test passes on equal depth). A box is seen as
its front face: the pixels x 320 + 200 x0 .. 320 + 200 x1 - 1, y 480 - 200 z1 .. 480 - 200 z0 - 1; its other
faces are edge-on and cover nothing.

The boxes are those of tools/sample_disc/body_shapes.txt for each part's array and field; a colour is that
of the first word of the texture's name that body_shapes.txt lists. Ada's description (hair 1, middle layer 1
of style 1 with sleeve 1, inner sleeve 1, lower body 0 of style 0, shoes 0, necklace 1, no hat, glasses,
facial feature, jacket, vest, belt or arm accessory) shows these parts, in the body's draw order (slots 1, 8,
11, 14, 16, 17, 15, 7, 9, 10, 12, 13, 18, 20, 21, 22, 23, 24, 25, 0, 19, 2 .. 6):
  slot 1   head round      head's shape         page 0 (0, 0)-(64, 64): the skin (no facial feature paints it)
  slot 11  blouse sleeves  middle "short"       page 0 (0, 64)-(128, 128): af_blouse_yellow_short, painted
                                                after the inner sleeve's texture there
  slot 16  sneakers        shoes "model"        page 0 (64, 0)-(128, 64): af_sneakers_white
  slot 15  jeans           lower "long"         page 3: af_jeans_blue
  slot 9   blouse          middle "style1"      page 1: af_blouse_yellow, the last layer of the page
  slot 10  blouse collar   middle "collar0"     page 1 as slot 9 (slot 10 is never painted)
  slot 20  earrings        necklace "model"     page 2 (32, 32)-(64, 64): af_earrings_gold
  slot 2   long hair       hair "top"           page 2 (64, 0)-(128, 64): af_hair_long_red
The inner torso (slot 7) goes because the blouse shows a model, the inner sleeve (slot 8) because the blouse
sleeve does, and the boot top (slot 17) with lower-body style 0.

Scene "sample-body-turned": the same body over black, seen the same way, posed as the character instance poses
a person: each part rides its bone of the sample skeleton (tools/sample_disc/kin.txt at rest: every bone
matrix the person's matrix at the pose scale), the person's matrix half a turn about z at (0.5, 0, 0). A body
point (x, y, z) stands at (0.5 - x, -y, z): a box x0..x1 covers the pixels x 320 + 200 (0.5 - x1) ..
320 + 200 (0.5 - x0) - 1, its rows as above; the parts in the same order.
"""

import os
import struct
from fractions import Fraction

PIXELS_PER_UNIT, CENTRE_X, FLOOR_Y = 200, 320, 480

# (array, field, texture name or None for the skin), in the body's draw order.
FIRST_PERSON_PARTS = (("head", "model", None), ("middle", "short", "af_blouse_yellow_short"),
                      ("shoes", "model", "af_sneakers_white"), ("lower", "long", "af_jeans_blue"),
                      ("middle", "style1", "af_blouse_yellow"), ("middle", "collar0", "af_blouse_yellow"),
                      ("necklace", "model", "af_earrings_gold"), ("hair", "top", "af_hair_long_red"))
FIRST_PERSON_SKIN = ("female", 1, 0)


def read_body_shapes(sources):
    shapes, colours, skins = [], [], {}
    with open(os.path.join(sources, "body_shapes.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells[0] == "shape":
                boxes = [[Fraction(w) for w in box.split()] for box in cells[3:]]
                shapes.append((cells[1], cells[2], boxes))
            elif cells[0] == "colour":
                colours.append((cells[1], tuple(int(w) for w in cells[2].split())))
            elif cells[0] == "skin":
                skins[(cells[1], int(cells[2]), int(cells[3]))] = tuple(int(w) for w in cells[4].split())
    return shapes, colours, skins


def shape_of(shapes, array, field):
    fallback = None
    for a, f, boxes in shapes:
        if a == array and f == field:
            return boxes
        if a == array and f == "*" and fallback is None:
            fallback = boxes
    return fallback


def colour_of(colours, name):
    default = (200, 200, 200, 255)
    for word, rgba in colours:
        if word == "*":
            default = rgba
    for part in name.split("_"):
        for word, rgba in colours:
            if word == part:
                return rgba
    return default


def _f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def _quantizer_matrices():
    """The palette quantizer's YUV matrices (src/engine/material/e_quantizerspace.cpp) in 32-bit floats, row-vector
    convention: the weights in the columns, translated by (0, 127.5, 127.5), post-scaled by (1, 1/3, 1/3), and the
    affine inverse formed as the engine forms it (the determinant's terms left to right, the adjugate over it)."""
    m = [[1.0 if r == c else 0.0 for c in range(4)] for r in range(4)]
    weights = ((0.299, -0.1474, 0.615), (0.587, -0.2895, -0.515), (0.114, 0.4369, -0.1))
    for r in range(3):
        for c in range(3):
            m[r][c] = _f32(weights[r][c])
    for c, v in enumerate((0.0, 127.5, 127.5)):
        m[3][c] = _f32(m[3][c] + v)
    third = _f32(0.33333334)
    for r in range(4):
        for c, k in enumerate((1.0, third, third)):
            m[r][c] = _f32(m[r][c] * k)
    (m00, m01, m02), (m10, m11, m12), (m20, m21, m22) = m[0][:3], m[1][:3], m[2][:3]

    def product(a, b, c):
        return _f32(_f32(a * b) * c)
    det = product(m00, m11, m22)
    for sign, term in ((-1, product(m00, m21, m12)), (1, product(m10, m21, m02)), (-1, product(m10, m01, m22)),
                       (1, product(m20, m01, m12)), (-1, product(m20, m11, m02))):
        det = _f32(det + sign * term)

    def cofactor(a, b, c, d):
        return _f32(_f32(_f32(a * b) - _f32(c * d)) / det)
    inverse = [[cofactor(m11, m22, m12, m21), cofactor(m02, m21, m01, m22), cofactor(m01, m12, m02, m11)],
               [cofactor(m12, m20, m10, m22), cofactor(m00, m22, m02, m20), cofactor(m02, m10, m00, m12)],
               [cofactor(m10, m21, m11, m20), cofactor(m01, m20, m00, m21), cofactor(m00, m11, m01, m10)]]
    back = [row + [0.0] for row in inverse]
    back.append([-_f32(_f32(_f32(m[3][0] * inverse[0][c]) + _f32(m[3][1] * inverse[1][c])) + _f32(m[3][2] * inverse[2][c]))
                 for c in range(3)] + [1.0])
    return m, back


def _through(matrix, v):
    """(v, 1) times a 4 x 4 matrix's first three columns, summed left to right in 32-bit floats."""
    return [_f32(_f32(_f32(_f32(v[0] * matrix[0][c]) + _f32(v[1] * matrix[1][c])) + _f32(v[2] * matrix[2][c])) +
                 matrix[3][c]) for c in range(3)]


def _clamp255(v):
    return 0.0 if v < 0.0 else 255.0 if v > 255.0 else v


_FORWARD, _INVERSE = _quantizer_matrices()


def page_colour(colour):
    """The colour a game-detail page shows where it holds `colour`: the pages are palettised by the palette
    quantizer in YUV mode, whose entry for a colour of its own is the colour taken into its space (clamped) and
    back through the inverse matrix, each channel clamped and truncated to a byte, so that a channel the round
    trip leaves a hair below its value comes back one lower (red 190 shows as 189)."""
    space = [_clamp255(v) for v in _through(_FORWARD, [float(c) for c in colour])]
    return tuple(int(_clamp255(v)) for v in _through(_INVERSE, space))


# The second person (Ben, male, skin tone 3, body type 1) at game detail: hair 0 with texture 1, the beard,
# the jacket (outer 1, closed, collar 0, rolled sleeves: sleeve style 2), the inner layer's half torso (style
# 1), the shorts (lower 0, style 2), the boots with their tops, the belt and the watch. In the body's draw
# order, slots 1, 14, 16, 17, 15, 7, 12, 13, 18, 21, 22, 2:
#   slot 1   head square     head "model"         page 0 (0, 0)-(64, 64): the beard's texture paints it
#   slot 14  jacket sleeves  outer "rolled"       page 0 (0, 64)-(128, 128): am_jacket_brown_rolled
#   slot 16  boots           shoes "model"        page 0 (64, 0)-(128, 64): am_boots_brown
#   slot 17  boot tops       shoes "boottop"      as slot 16
#   slot 15  shorts          lower "short"        page 3: am_shorts_khaki
#   slot 7   half torso      inner "half"         page 1: the jacket's am_jacket_brown_closed, its last layer
#   slot 12  jacket          outer "closed"       page 1 as slot 7
#   slot 13  jacket collar   outer "collar0"      page 1 as slot 7
#   slot 18  beard           facial "model"       page 0 (0, 0)-(64, 64): am_beard_brown
#   slot 21  watch           arm "model1"         page 2 (0, 0)-(32, 32): am_watch_steel
#   slot 22  belt            belt "model"         page 2 (32, 0)-(64, 32): am_belt_black
#   slot 2   short hair      hair "top"           page 2 (64, 0)-(128, 64): am_hair_short_grey
# (body_shapes.txt gives "inner half", "outer closed" and the others without a line of their own the first
# "*" shape of their array.)
SECOND_PERSON_PARTS = (("head", "model", "am_beard_brown"), ("outer", "rolled", "am_jacket_brown_rolled"),
                       ("shoes", "model", "am_boots_brown"), ("shoes", "boottop", "am_boots_brown"),
                       ("lower", "short", "am_shorts_khaki"), ("inner", "half", "am_jacket_brown_closed"),
                       ("outer", "closed", "am_jacket_brown_closed"), ("outer", "collar0", "am_jacket_brown_closed"),
                       ("facial", "model", "am_beard_brown"), ("arm", "model1", "am_watch_steel"),
                       ("belt", "model", "am_belt_black"), ("hair", "top", "am_hair_short_grey"))
SECOND_PERSON_SKIN = ("male", 3, 1)


def box_faces(x0, y0, z0, x1, y1, z1):
    """A part's box as the sample disc stores it (tools/sample_disc/sample_body.cpp): six faces of four corners,
    each drawn as a strip, in the order -y, +y, +z, -z, +x, -x."""
    return (((x0, y0, z0), (x1, y0, z0), (x0, y0, z1), (x1, y0, z1)),
            ((x1, y1, z0), (x0, y1, z0), (x1, y1, z1), (x0, y1, z1)),
            ((x0, y0, z1), (x1, y0, z1), (x0, y1, z1), (x1, y1, z1)),
            ((x0, y1, z0), (x1, y1, z0), (x0, y0, z0), (x1, y0, z0)),
            ((x1, y0, z0), (x1, y1, z0), (x1, y0, z1), (x1, y1, z1)),
            ((x0, y1, z0), (x0, y0, z0), (x0, y1, z1), (x0, y0, z1)))


# The bone of the sample skeleton (tools/sample_disc/kin.txt) each bone number of body_shapes.txt names
# (tools/sample_disc/sample_body.h): pelvis, chest, head, the upper arms, the thighs.
SKELETON_BONE_OF_SHAPE = (1, 13, 16, 40, 48, 3, 7)


# The outward normals of box_faces' faces, in its order.
BOX_FACE_NORMALS = ((0, -1, 0), (0, 1, 0), (0, 0, 1), (0, 0, -1), (1, 0, 0), (-1, 0, 0))


def person_faces(sources, second, moved=None):
    """The first (or second) person's body as (corners, colour, normal) faces in body units, in draw order: each
    part's boxes (body_shapes.txt) in its page colour, each box's six faces. At rest, or with `moved` (each
    skeleton bone's move from its rest place, as tools/reference_anim.py gives them) each box moved with its
    bone."""
    shapes, colours, skins = read_body_shapes(sources)
    parts, skin = (SECOND_PERSON_PARTS, SECOND_PERSON_SKIN) if second else (FIRST_PERSON_PARTS, FIRST_PERSON_SKIN)
    faces = []
    for array, field, texture in parts:
        colour = skins[skin] if texture is None else colour_of(colours, texture)[:3]
        for bone, x0, y0, z0, x1, y1, z1 in shape_of(shapes, array, field):
            if moved is not None:
                dx, dy, dz = moved[SKELETON_BONE_OF_SHAPE[int(bone)]]
                x0, y0, z0, x1, y1, z1 = (float(x0) + dx, float(y0) + dy, float(z0) + dz,
                                          float(x1) + dx, float(y1) + dy, float(z1) + dz)
            faces += [(corners, colour, normal)
                      for corners, normal in zip(box_faces(x0, y0, z0, x1, y1, z1), BOX_FACE_NORMALS)]
    return faces


# Scene "sample-body-turned": where the person stands (x) and that it faces the other way.
TURNED_PLACE_X = Fraction(1, 2)


def sample_body(picture_class, sources, turned=False):
    shapes, colours, skins = read_body_shapes(sources)
    p = picture_class(640, 512, (0, 0, 0))
    for array, field, texture in FIRST_PERSON_PARTS:
        colour = skins[FIRST_PERSON_SKIN] if texture is None else colour_of(colours, texture)[:3]
        for _bone, x0, _y0, z0, x1, _y1, z1 in shape_of(shapes, array, field):
            if turned:
                x0, x1 = TURNED_PLACE_X - x1, TURNED_PLACE_X - x0
            left, right = CENTRE_X + PIXELS_PER_UNIT * x0, CENTRE_X + PIXELS_PER_UNIT * x1
            top, bottom = FLOOR_Y - PIXELS_PER_UNIT * z1, FLOOR_Y - PIXELS_PER_UNIT * z0
            p.rect(int(left), int(top), int(right) - 1, int(bottom) - 1, colour)
    return p
