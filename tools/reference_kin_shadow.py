"""A person's shadow indoors, as the level draws it in the pass of the room the person stands in (scene
"sample-lot" of tools/make_reference_pictures.py draws it with these).

The level draws the shadow quad, a unit square in the x-y plane about the origin as a strip of the corners
QUAD_CORNERS, moved (not scaled) to the shadow's centre: tracked point 2 of the person's animation
controller, the body centre (bone 2 of tools/sample_disc/kin.txt's skeleton, posed at the person's matrix),
at height 0. Its shader is kin.txt's "shadow" line: a lit black material drawn without the depth test (the
level draws it over the room's floor before anything standing there: a test against the floor's own depths
would pass and fail by turns across the quad, the two planes' depths rounded differently), blended by alpha;
under the empty light set the level gives it, it draws black at the device's alpha byte int(0.35 x 255), so
each pixel it covers keeps (255 - alpha) / 255 of its colour, rounded.
"""

import reference_anim

BLOB_ALPHA = int(0.35 * 255)
BODY_CENTRE_BONE = 2
# The level's shadow quad, a strip: positions (x, y) at height 0.
QUAD_CORNERS = ((-0.5, 0.5), (-0.5, -0.5), (0.5, 0.5), (0.5, -0.5))


def shadow_centre(sources, moved, place, facing_cos, facing_sin):
    """The shadow's centre for a person at `place` turned by the facing (its cosine and sine: (x, y) becomes
    (x c - y s, x s + y c)), posed with the bones `moved` from rest (tools/reference_anim.py's bone_offsets):
    the body centre's x and y, height 0."""
    rest = reference_anim.pivots(sources)[BODY_CENTRE_BONE]
    x, y = rest[0] + moved[BODY_CENTRE_BONE][0], rest[1] + moved[BODY_CENTRE_BONE][1]
    return (place[0] + x * facing_cos - y * facing_sin, place[1] + x * facing_sin + y * facing_cos, 0.0)


def quad_corners(centre):
    """The shadow quad's world corners in strip order."""
    return [(centre[0] + x, centre[1] + y, centre[2]) for x, y in QUAD_CORNERS]


def darken(old):
    """A pixel under the shadow: black blended over it at the shadow's alpha."""
    return tuple((c * (255 - BLOB_ALPHA) + 127) // 255 for c in old)
