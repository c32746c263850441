"""Scene "view-item-static" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture
and its lit_material_colour).

A 640 x 512 frame over black, seen through the view of "lot-lit-cubes" (the faces placed, depth-tested and lit
as in "kin-lit-body", tools/reference_kin.py): a UI 3D viewport's static model item, its model the lit box
BOX (in model units) at model scale SCALE, placed by a transform that moves it by PLACE, drawn by the item
with the model's scale matrix times its transform, in a lit shader of white material colours under the
ambient AMBIENT and one directional light LIGHT.
"""

from fractions import Fraction as F

import reference_kin

BOX = ((F("-0.5"), F("-0.25"), F(0)), (F("0.5"), F("0.25"), F("1.5")))
SCALE = 2
PLACE = (F(4), F(2), F("0.5"))
AMBIENT = (0.25, 0.25, 0.25)
LIGHT = ((0.7, 0.6, 0.5), (-0.48, 0.6, -0.64))
WHITE = (255, 255, 255)


def placed(point):
    return tuple(SCALE * c + t for c, t in zip(point, PLACE))


def view_item_static(picture_class, lit_material_colour):
    p = picture_class(640, 512, (0, 0, 0))
    for corners, normal in reference_kin.box_faces(placed(BOX[0]), placed(BOX[1])):
        reference_kin.face(p, corners, lit_material_colour(WHITE, AMBIENT, [LIGHT], normal))
    return p
