"""Scene "cak-stage" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture and
its pixel-pipeline helpers, handed over as `pipeline`).

The create-a-character stage as the editor first shows it: a 640 x 512 frame over black, seen from the stage's
view 0 (eye (0.3, -3.96, 1.83), looking at (-0.91, 1.22, 0.61), z up), a perspective of 45 degrees scaled by
the screen's 512 / 640 at the renderer's 4 : 3 aspect, near plane 0.25, far plane 50; no mirror. The stage's
level is the floor of tools/sample_disc/cak_stage.txt: one slab of the floor's colour, its top at z 0 and
0.05 thick, whose six faces (in the model's order: -y, +y, +z, -z, +x, -x, each a strip of four corners) are
drawn through the depth test, none culled. The floor gathers its light from the level's light grid: view 0's
ambient light (0.9, 0.9, 1.0) at 0.3 and its sun, white at 1.5 along (0.5773, 0.5773, -0.5773) normalised;
each face is lit at its outward normal as a lit pass lights it (lit_material_colour).
"""

import os

import reference_body   # the lit box models' faces (box_faces, BOX_FACE_NORMALS)

EYE = (0.3, -3.96, 1.83)
TARGET = (-0.91, 1.22, 0.61)
FIELD_OF_VIEW = 45.0          # the stage's, scaled by the screen's height over its width
NEAR, FAR = 0.25, 50.0
ASPECT = 4.0 / 3.0            # the renderer's aspect answer

AMBIENT = (0.9 * 0.3, 0.9 * 0.3, 1.0 * 0.3)
SUN = ((1.5, 1.5, 1.5), (0.5773, 0.5773, -0.5773))
FLOOR_THICKNESS = 0.05


def read_floor(sources):
    """The floor line of cak_stage.txt: ((x0, y0), (x1, y1), (r, g, b))."""
    with open(os.path.join(sources, "cak_stage.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells[0] == "floor":
                x0, y0, x1, y1 = (float(w) for w in cells[1].split())
                rgb = int(cells[2], 16)
                return (x0, y0), (x1, y1), (rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF)
    raise SystemExit("cak_stage.txt gives no floor")


def stage_clip(pipeline, width, height):
    """View 0's camera as the pixel pipeline's clip coordinates (x, y, z, w) of a world point, each a 32-bit
    float: the projection maps the near plane to z = -w and the far plane to z = 0."""
    p = pipeline
    back = p.normalised(tuple(e - t for e, t in zip(EYE, TARGET)))
    side = p.normalised(p.crossed((0.0, 0.0, 1.0), back))
    up = p.normalised(p.crossed(back, side))
    field_of_view = FIELD_OF_VIEW * height / width
    cot = 1.0 / p.math.tan(p.math.radians(field_of_view) / 2.0)

    def clip(point):
        rel = tuple(q - e for q, e in zip(point, EYE))
        zv = p.dot(rel, back)
        return (p.f32(cot / ASPECT * p.dot(rel, side)), p.f32(cot * p.dot(rel, up)),
                p.f32(NEAR / (NEAR - FAR) * zv + NEAR * FAR / (NEAR - FAR)), p.f32(-zv))
    return clip


def cak_stage(pipeline, sources):
    p = pipeline
    width, height = p.LOT_CAMERA_SCREEN
    picture = p.Picture(width, height, (0, 0, 0))
    clip = stage_clip(p, width, height)
    (x0, y0), (x1, y1), colour = read_floor(sources)
    sun = (SUN[0], p.normalised(SUN[1]))
    # The model's slab about its origin, moved by the instance to the floor's middle and down by its thickness
    # (both in 32-bit floats, as the generator writes them).
    cx, cy = p.f32(0.5 * (x0 + x1)), p.f32(0.5 * (y0 + y1))
    hx, hy = p.f32(0.5 * p.f32(x1 - x0)), p.f32(0.5 * p.f32(y1 - y0))
    low = (p.f32(cx - hx), p.f32(cy - hy), p.f32(-FLOOR_THICKNESS))
    high = (p.f32(cx + hx), p.f32(cy + hy), p.f32(FLOOR_THICKNESS - FLOOR_THICKNESS))
    for corners, normal in zip(reference_body.box_faces(*low, *high), reference_body.BOX_FACE_NORMALS):
        lit = p.lit_material_colour(colour, AMBIENT, [sun], normal)
        for triangle in p.strip_triangles(corners):
            cut = p.clip_triangle([clip(q) for q in triangle])
            if len(cut) < 3:
                continue
            screen = [p.to_screen(v) for v in cut]
            for i in range(1, len(screen) - 1):
                a, b, c = screen[0], screen[i], screen[i + 1]
                at = [(p.Fraction(p.snapped(q[0]), 16), p.Fraction(p.snapped(q[1]), 16)) for q in (a, b, c)]
                picture.triangle(*at, lit, p.pipeline_depth(a, b, c))
    return picture
