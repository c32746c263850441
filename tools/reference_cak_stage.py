"""Scenes "cak-stage", "cak-stage-person" and "cak-stage-mirror" of the reference pictures
(tools/make_reference_pictures.py draws them with its Picture and its pixel-pipeline helpers, handed over as
`pipeline`).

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
colour interpolated across the face and doubled with the part's page colour (textured). Before the person, the
preview's shadow: kin.txt's shadow model (6EF2F2DA, its "shape" boxes) placed as the person is, then flattened
onto the floor by the preview's shadow matrix (a world point (x, y, z) goes to (x + 0.2 z, y + 0.2 z, 0.01)),
each face a strip drawn black through the depth test (its lit shader's material is black, whatever the
lights). The mirror is not shown on this view (only on the wide views, where the person stands on the middle
spot).

Scene "cak-stage-mirror": the stage as the main screen of a new person's editor shows it (mode 0, focus 9:
view 1, eye (0.3, -3.05, 1.52), looking at (-1.52, 2.74, 0.61), at rest; the clothing lights), the person on
the mirror's spot (spot 2: (0, 0, 0), facing 3.14159) and the mirror shown, in the stage's draw order:
  mask        the reflection is kept to the mirror's outline by the depth buffer alone: every depth made the
              nearest, then the mirror's quad (the default rig's four corners, each moved 0.006 along the
              normal (c1 - c0) x (c2 - c0) normalised; a strip of corners 0, 1, 3, 2) made the farthest
  reflection  the scene reflected through the plane of the moved corners: the floor lit by the mirror view's
              level lights (the ambient as above, the sun white at 0.85 along (1.5, -0.75, -0.75)
              normalised), then the preview in the clothing lights (its shadow, then its body), each through
              the depth test. A reflection keeps every light's angle to every surface, so each face is lit as
              it is unreflected.
  glass       every depth made the farthest again; the quad drawn in the "mirror" shader of cak_stage.txt:
              black over the frame at its opacity (stored at half scale: the pixel keeps (255 - a) / 255 of its
              colour, a twice the stored byte), its depths written
  level       the floor lit by view 0's level lights (as "cak-stage"), through the depth test: the glass
              hides the floor behind the mirror
  frame       the mirror frame's boxes (tools/sample_disc/sample_cak_stage.cpp's MirrorFrame), lit by the
              floor's lights
  preview     the person's shadow and body as in the reflection, unreflected.

Scene "cak-stage-mirror-screen": the same frame with the main screen's movie (tools/sample_disc/movies/
cak_main.txt) drawn over it by the UI host in the same frame, as tools/reference_cak_main.py draws it, but
without its texts (a host without a font draws none).
"""

import os

import reference_body   # the lit box models' faces (box_faces, BOX_FACE_NORMALS)
import reference_cak_main   # the main screen's movie (draw_screen)

EYE = (0.3, -3.96, 1.83)
TARGET = (-0.91, 1.22, 0.61)
ROOMMATE_EYE = (-1.18, -1.29, 1.74)
ROOMMATE_TARGET = (-3.96, -4.88, 1.22)
ROOMMATE_LIGHTS = "default_roommate"
FIRST_SPOT = ((-3.7, -6.4, 0.04), -0.785398)   # the preview's place and facing on the first roommate spot
MIRROR_SPOT = ((0.0, 0.0, 0.0), 3.14159)        # and on the mirror's spot
MAIN_EYE = (0.3, -3.05, 1.52)                   # view 1, the main screen's
MAIN_TARGET = (-1.52, 2.74, 0.61)
CLOTHING_LIGHTS = "default_clothing"
MIRROR_VIEW_SUN = ((0.85, 0.85, 0.85), (1.5, -0.75, -0.75))   # the level's sun while the reflection is drawn
MIRROR_CORNERS = ((-0.989, 0.119, 0.235), (-0.563, 0.532, 0.235), (-0.646, 0.618, 1.946), (-1.072, 0.205, 1.946))
MIRROR_LIFT = 0.006
# The mirror frame of tools/sample_disc/sample_cak_stage.cpp (MirrorFrame): boxes and their colours.
MIRROR_FRAME = (((-1.02, 0.09, 0.2, -0.96, 0.15, 1.98), (0x6B, 0x4A, 0x2F)),
                ((-0.59, 0.50, 0.2, -0.53, 0.56, 1.98), (0x6B, 0x4A, 0x2F)),
                ((-1.02, 0.09, 0.17, -0.53, 0.56, 0.23), (0x8A, 0x66, 0x44)))
SHADOW_MODEL = 0x6EF2F2DA
SHADOW_SHEAR, SHADOW_LIFT = 0.2, 0.01
BLACK = (0, 0, 0)
FARTHEST = 0xFFFFFF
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


def screen_triangles(p, clip, triangles, colour=None):
    """World triangles clipped as the pixel pipeline clips them: each piece's corners as (screen corner, the
    clipped vertex), the vertex carrying `colour`'s value at the corner when `colour` is a pipeline Shade."""
    shaded = isinstance(colour, p.Shade)
    for triangle in triangles:
        cut = p.clip_triangle([clip(q) + (tuple(colour.at(q)) if shaded else ()) for q in triangle])
        if len(cut) < 3:
            continue
        screen = [p.to_screen(v) for v in cut]
        for i in range(1, len(screen) - 1):
            yield (screen[0], cut[0]), (screen[i], cut[i]), (screen[i + 1], cut[i + 1])


def snapped_corners(p, corners):
    return [(p.Fraction(p.snapped(s[0]), 16), p.Fraction(p.snapped(s[1]), 16)) for s, _v in corners]


def draw_triangles(p, picture, clip, triangles, colour):
    """World triangles clipped and drawn through the depth test as the pixel pipeline draws them: `colour` one
    colour, a function of the old colour, or a pipeline Shade given at each corner and interpolated across the
    triangle."""
    shaded = isinstance(colour, p.Shade)
    for corners in screen_triangles(p, clip, triangles, colour):
        at = snapped_corners(p, corners)
        depth = p.pipeline_depth(*(s for s, _v in corners))
        if shaded:
            shade = p.shaded_pixel([(s[0], s[1], v[3], v[4:7]) for s, v in corners])
            picture.triangle(*at, colour.blend, depth, shade=shade)
        else:
            picture.triangle(*at, colour, depth)


def set_depths(p, picture, clip, triangles, depth):
    """The depth buffer made `depth` under the triangles, whatever it held, the colours kept (a pass that
    writes depths alone, always passing)."""
    def keep(x, y):
        picture.zbuffer[y][x] = depth
        return None
    for corners in screen_triangles(p, clip, triangles):
        picture.triangle(*snapped_corners(p, corners), lambda old, _none: old, shade=keep)


def draw_floor(p, picture, clip, sources, level_sun=SUN):
    (x0, y0), (x1, y1), colour = read_floor(sources)
    sun = (level_sun[0], p.normalised(level_sun[1]))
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


def read_shadow_boxes(sources):
    """The shadow model's boxes: kin.txt's shape lines of 6EF2F2DA, each (x0, y0, z0, x1, y1, z1)."""
    boxes = []
    with open(os.path.join(sources, "kin.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells[0] == "shape" and int(cells[1], 16) == SHADOW_MODEL:
                boxes.append(tuple(float(w) for w in cells[2].split()))
    return boxes


def placed(p, corners, spot):
    """Points of the person's axes where the preview stands on `spot` ((position, facing)), in 32-bit floats."""
    (px, py, pz), facing = spot
    c, s = p.f32(p.math.cos(p.f32(facing))), p.f32(p.math.sin(p.f32(facing)))
    world = [(p.f32(p.f32(p.f32(x) * c) - p.f32(p.f32(y) * s)) + px,
              p.f32(p.f32(p.f32(x) * s) + p.f32(p.f32(y) * c)) + py, p.f32(z) + pz) for x, y, z in corners]
    return [tuple(p.f32(v) for v in q) for q in world]


def flattened(p, point):
    x, y, z = point
    return (p.f32(x + SHADOW_SHEAR * z), p.f32(y + SHADOW_SHEAR * z), SHADOW_LIFT)


def draw_preview(p, picture, clip, sources, spot, lights_name):
    """The preview of the sample's first person on `spot`, in the light set `lights_name`: its shadow, then its
    body's boxes."""
    for box in read_shadow_boxes(sources):
        for corners in reference_body.box_faces(*box):
            world = [flattened(p, q) for q in placed(p, corners, spot)]
            draw_triangles(p, picture, clip, p.strip_triangles(world), BLACK)
    ambient, directional, points = read_light_set(sources, lights_name)
    directional = [(colour, tuple(p.f32(c) for c in p.normalised(direction))) for colour, direction in directional]
    c, s = p.math.cos(p.f32(spot[1])), p.math.sin(p.f32(spot[1]))
    for corners, page, normal in reference_body.person_faces(sources, False):
        nx, ny, nz = normal
        turned = (nx * c - ny * s, nx * s + ny * c, nz)
        shade = p.Shade(lambda at, n=turned: p.lit_vertex(WHITE, ambient, directional, points, n, at),
                        lambda _old, lit, page=page: p.textured(lit, page))
        draw_triangles(p, picture, clip, p.strip_triangles(placed(p, corners, spot)), shade)


def cak_stage_person(pipeline, sources):
    p = pipeline
    width, height = p.LOT_CAMERA_SCREEN
    picture = p.Picture(width, height, (0, 0, 0))
    clip = stage_clip(p, width, height, ROOMMATE_EYE, ROOMMATE_TARGET)
    draw_floor(p, picture, clip, sources)
    draw_preview(p, picture, clip, sources, FIRST_SPOT, ROOMMATE_LIGHTS)
    return picture


def mirror_corners(p):
    """The mirror's corners, each moved MIRROR_LIFT along the normal of the first three."""
    c0, c1, c2 = MIRROR_CORNERS[:3]
    n = p.normalised(p.crossed(tuple(a - b for a, b in zip(c1, c0)), tuple(a - b for a, b in zip(c2, c0))))
    return [tuple(p.f32(c + MIRROR_LIFT * k) for c, k in zip(corner, n)) for corner in MIRROR_CORNERS], n


def reflection(p, corners, n):
    """The reflection through the plane of the moved corners."""
    origin = corners[0]

    def reflect(q):
        d = 2.0 * p.dot(tuple(a - b for a, b in zip(q, origin)), n)
        return tuple(a - d * k for a, k in zip(q, n))
    return reflect


def read_mirror_opacity_byte(sources):
    """The "mirror" line's opacity as the pass holds it: stored at half scale (0..128), loaded doubled."""
    with open(os.path.join(sources, "cak_stage.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells[0] == "mirror":
                stored = min(int(float(cells[1]) * 128.0 + 0.5), 128)
                return 255 if stored > 127 else 2 * stored
    raise SystemExit("cak_stage.txt gives no mirror")


def cak_stage_mirror(pipeline, sources):
    p = pipeline
    width, height = p.LOT_CAMERA_SCREEN
    picture = p.Picture(width, height, (0, 0, 0))
    clip = stage_clip(p, width, height, MAIN_EYE, MAIN_TARGET)
    corners, n = mirror_corners(p)
    quad = p.strip_triangles([corners[0], corners[1], corners[3], corners[2]])
    reflect = reflection(p, corners, n)

    def reflected_clip(q):
        return clip(reflect(q))
    # The mask: the nearest depth everywhere, the farthest inside the mirror's outline.
    picture.zbuffer = [[0] * width for _ in range(height)]
    set_depths(p, picture, clip, quad, FARTHEST)
    draw_floor(p, picture, reflected_clip, sources, MIRROR_VIEW_SUN)
    draw_preview(p, picture, reflected_clip, sources, MIRROR_SPOT, CLOTHING_LIGHTS)
    # The glass over the reflection, its depths written.
    picture.zbuffer = [[FARTHEST] * width for _ in range(height)]
    keep = 255 - read_mirror_opacity_byte(sources)
    draw_triangles(p, picture, clip, quad, lambda old: tuple((c * keep + 127) // 255 for c in old))
    draw_floor(p, picture, clip, sources)
    sun = (SUN[0], p.normalised(SUN[1]))
    for box, colour in MIRROR_FRAME:
        for face, normal in zip(reference_body.box_faces(*box), reference_body.BOX_FACE_NORMALS):
            draw_triangles(p, picture, clip, p.strip_triangles(face),
                           p.lit_material_colour(colour, AMBIENT, [sun], normal))
    draw_preview(p, picture, clip, sources, MIRROR_SPOT, CLOTHING_LIGHTS)
    return picture


def cak_stage_mirror_screen(pipeline, sources):
    p = pipeline
    picture = cak_stage_mirror(p, sources)
    reference_cak_main.draw_screen(picture, sources, p.movie_source, p.draw_movie, no_text=True)
    return picture
