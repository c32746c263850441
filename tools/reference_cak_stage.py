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

Scene "cak-stage-person": the same stage seen from the roommate view (view 9: eye (-1.18, -1.29, 1.74), looking
at (-3.96, -4.88, 1.22), the camera at rest after its move), the floor as above (the roommate view's level
lights are view 0's), and on it the preview of the sample's first person on the first roommate spot: (-3.7,
-6.4, 0.04), facing -0.785398 (the body, which faces +y in its own axes, turned about z: (x, y) becomes
(x c - y s, x s + y c)). The preview's idle holds the body at rest, so every part rides the person's matrix
(tools/reference_body.py's person_faces at rest). Each box face is a strip through the depth test after the
floor, lit at its corners in white material colours by the roommate light set of cak_stage.txt as it stands
(its ambient, its directional lights with their directions normalised, its point light: lit_vertex), the
colour interpolated across the face and doubled with the part's page colour (textured). Not drawn: the
flattened shadow (the sample disc's shadow model, kin.txt's 6EF2F2DA, holds no geometry, so the preview's
shadow draws nothing) and the mirror (shown only on the mirror's own screen, where the person stands on the
middle spot).
"""

import os

import reference_body   # the lit box models' faces (box_faces, BOX_FACE_NORMALS)

EYE = (0.3, -3.96, 1.83)
TARGET = (-0.91, 1.22, 0.61)
ROOMMATE_EYE = (-1.18, -1.29, 1.74)
ROOMMATE_TARGET = (-3.96, -4.88, 1.22)
ROOMMATE_LIGHTS = "default_roommate"
FIRST_SPOT = ((-3.7, -6.4, 0.04), -0.785398)   # the preview's place and facing on the first roommate spot
WHITE = (255, 255, 255)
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


def read_light_set(sources, name):
    """The light set `name` of cak_stage.txt as (ambient, [(colour, direction normalised)], [(colour, position,
    range)])."""
    ambient, directional, points, inside = None, [], [], False
    with open(os.path.join(sources, "cak_stage.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells[0] == "lightset":
                if inside:
                    break
                inside = cells[1] == name
            elif inside and cells[0] == "ambient":
                ambient = tuple(float(w) for w in cells[1].split())
            elif inside and cells[0] == "directional":
                directional.append((tuple(float(w) for w in cells[1].split()),
                                    tuple(float(w) for w in cells[2].split())))
            elif inside and cells[0] == "point":
                points.append((tuple(float(w) for w in cells[1].split()), tuple(float(w) for w in cells[2].split()),
                               float(cells[3])))
    if ambient is None:
        raise SystemExit("cak_stage.txt gives no light set " + name)
    return ambient, directional, points


def stage_clip(pipeline, width, height, eye=EYE, target=TARGET):
    """A stage view's camera as the pixel pipeline's clip coordinates (x, y, z, w) of a world point, each a
    32-bit float: the projection maps the near plane to z = -w and the far plane to z = 0."""
    p = pipeline
    back = p.normalised(tuple(e - t for e, t in zip(eye, target)))
    side = p.normalised(p.crossed((0.0, 0.0, 1.0), back))
    up = p.normalised(p.crossed(back, side))
    field_of_view = FIELD_OF_VIEW * height / width
    cot = 1.0 / p.math.tan(p.math.radians(field_of_view) / 2.0)

    def clip(point):
        rel = tuple(q - e for q, e in zip(point, eye))
        zv = p.dot(rel, back)
        return (p.f32(cot / ASPECT * p.dot(rel, side)), p.f32(cot * p.dot(rel, up)),
                p.f32(NEAR / (NEAR - FAR) * zv + NEAR * FAR / (NEAR - FAR)), p.f32(-zv))
    return clip


def draw_triangles(p, picture, clip, triangles, colour):
    """World triangles clipped and drawn through the depth test as the pixel pipeline draws them: `colour` one
    colour, or a pipeline Shade given at each corner and interpolated across the triangle."""
    shaded = isinstance(colour, p.Shade)
    for triangle in triangles:
        cut = p.clip_triangle([clip(q) + (tuple(colour.at(q)) if shaded else ()) for q in triangle])
        if len(cut) < 3:
            continue
        screen = [p.to_screen(v) for v in cut]
        for i in range(1, len(screen) - 1):
            a, b, c = screen[0], screen[i], screen[i + 1]
            at = [(p.Fraction(p.snapped(q[0]), 16), p.Fraction(p.snapped(q[1]), 16)) for q in (a, b, c)]
            if shaded:
                shade = p.shaded_pixel([(s[0], s[1], v[3], v[4:7])
                                        for s, v in ((a, cut[0]), (b, cut[i]), (c, cut[i + 1]))])
                picture.triangle(*at, colour.blend, p.pipeline_depth(a, b, c), shade=shade)
            else:
                picture.triangle(*at, colour, p.pipeline_depth(a, b, c))


def draw_floor(p, picture, clip, sources):
    (x0, y0), (x1, y1), colour = read_floor(sources)
    sun = (SUN[0], p.normalised(SUN[1]))
    # The model's slab about its origin, moved by the instance to the floor's middle and down by its thickness
    # (both in 32-bit floats, as the generator writes them).
    cx, cy = p.f32(0.5 * (x0 + x1)), p.f32(0.5 * (y0 + y1))
    hx, hy = p.f32(0.5 * p.f32(x1 - x0)), p.f32(0.5 * p.f32(y1 - y0))
    low = (p.f32(cx - hx), p.f32(cy - hy), p.f32(-FLOOR_THICKNESS))
    high = (p.f32(cx + hx), p.f32(cy + hy), p.f32(FLOOR_THICKNESS - FLOOR_THICKNESS))
    for corners, normal in zip(reference_body.box_faces(*low, *high), reference_body.BOX_FACE_NORMALS):
        draw_triangles(p, picture, clip, p.strip_triangles(corners), p.lit_material_colour(colour, AMBIENT, [sun], normal))


def cak_stage(pipeline, sources):
    p = pipeline
    width, height = p.LOT_CAMERA_SCREEN
    picture = p.Picture(width, height, (0, 0, 0))
    draw_floor(p, picture, stage_clip(p, width, height), sources)
    return picture


def cak_stage_person(pipeline, sources):
    p = pipeline
    width, height = p.LOT_CAMERA_SCREEN
    picture = p.Picture(width, height, (0, 0, 0))
    clip = stage_clip(p, width, height, ROOMMATE_EYE, ROOMMATE_TARGET)
    draw_floor(p, picture, clip, sources)
    ambient, directional, points = read_light_set(sources, ROOMMATE_LIGHTS)
    directional = [(colour, tuple(p.f32(c) for c in p.normalised(direction))) for colour, direction in directional]
    (px, py, pz), facing = FIRST_SPOT
    c, s = p.f32(p.math.cos(p.f32(facing))), p.f32(p.math.sin(p.f32(facing)))
    for corners, page, normal in reference_body.person_faces(sources, False):
        world = [(p.f32(p.f32(p.f32(x) * c) - p.f32(p.f32(y) * s)) + px,
                  p.f32(p.f32(p.f32(x) * s) + p.f32(p.f32(y) * c)) + py, p.f32(z) + pz) for x, y, z in corners]
        world = [tuple(p.f32(v) for v in q) for q in world]
        nx, ny, nz = normal
        turned = (nx * c - ny * s, nx * s + ny * c, nz)
        shade = p.Shade(lambda at, n=turned: p.lit_vertex(WHITE, ambient, directional, points, n, at),
                        lambda _old, lit, page=page: p.textured(lit, page))
        draw_triangles(p, picture, clip, p.strip_triangles(world), shade)
    return picture
