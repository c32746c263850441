"""Scene "face-camera" of the reference pictures (tools/make_reference_pictures.py draws it with its pixel
pipeline: clipping, snapping, the pipeline's depth and perspective shading, lit_vertex and textured).

A 640 x 512 frame over black: the face camera of player 1's selection in a one-player game, the first person's
body (tools/reference_body.py: Ada, her parts' boxes of body_shapes.txt in their page colours) standing at
PERSON on the sample skeleton at rest (the portrait's still pose), drawn the way the face camera draws a face:

- The viewport: the screen fractions x 0.189063 .. 0.189063 + 0.0845 and y 0.788627 .. 0.788627 + 0.118 +
  0.006, in 32-bit floats, times the screen (640, 512); the device takes it as left = centre - half width,
  top = centre - half height.
- The camera: the head bone (15, "neck1" of kin.txt) at rest stands upright at the person's place raised by its
  pivot's height (as the disc stores it: its chain's places in kin.txt summed, 1.6); its side is (1, 0, 0), its
  forward (0, 1, 0). The target is the head + 0.185 x side, the eye the target + 1.25 x forward, the up the
  side; a look-at frame (back = eye - target, side = up x back, up = back x side), 14 degrees, aspect 1.0, near
  0.5, far 500.
- The lights: the ambient (0.4, 0.4, 0.4) and two directional lights, (0.35, 0.35, 0.5) along 10 u - 3 s - 10 f
  and (0.5, 0.5, 0.45) along -10 u - 3 s - 10 f (normalised), s the head's side, f 1.25 x its forward, u = s x f.
- The parts: the face camera's slots in its order (1 head, 18, 2 the hair's top, 3 .. 6, 19, 7, 9 the blouse),
  of which Ada has the head, the hair and the blouse; each box's six faces a strip through the depth test, lit
  in white material colours and doubled with the page's colour.
"""

import math

PERSON = (2.0, 3.0, 0.0)
HEAD_BONE = 15
SCREEN = (640, 512)
VIEWPORT = (0.189063, 0.788627, 0.0845, 0.118, 0.006)   # x, y, width, height, the height's extra
FIELD_OF_VIEW, ASPECT, NEAR, FAR = 14.0, 1.0, 0.5, 500.0
EYE_DISTANCE, SIDE_OFFSET = 1.25, 0.185
AMBIENT = (0.4, 0.4, 0.4)
LIGHT_COLOURS = ((0.35, 0.35, 0.5), (0.5, 0.5, 0.45))
SNAP_MARGIN = 0.02   # sixteenths of a pixel: the least distance of a corner from a rounding tie


def viewport(f32):
    """The device's viewport (left, top, width, height) as the camera and the device compute it."""
    x, y = f32(VIEWPORT[0]), f32(VIEWPORT[1])
    right = f32(x + f32(VIEWPORT[2]))
    bottom = f32(f32(y + f32(VIEWPORT[3])) + f32(VIEWPORT[4]))
    rect = [f32(x * SCREEN[0]), f32(y * SCREEN[1]), f32(right * SCREEN[0]), f32(bottom * SCREEN[1])]
    sx = f32(f32(rect[2] - rect[0]) / 2.0)
    sy = f32(-f32(f32(rect[3] - rect[1]) / 2.0))
    ox = f32(rect[0] + sx)
    oy = f32(rect[1] + f32(f32(rect[3] - rect[1]) / 2.0))
    return f32(ox - sx), f32(oy + sy), f32(2.0 * sx), f32(-2.0 * sy)


def face_camera(m, sources):
    """The scene; `m` is the generator (tools/make_reference_pictures.py) whose pipeline draws it."""
    import reference_body
    p = m.Picture(SCREEN[0], SCREEN[1], (0, 0, 0))
    draw_face(m, p, sources, FIRST_PERSON_FACE_PARTS, reference_body.FIRST_PERSON_SKIN, PERSON, 0.0)
    return p


# The parts of a person the face camera draws, in its slot order, as reference_body's (array, field, texture)
# rows: the first person's head (slot 1), the hair's top (slot 2) and the blouse (slot 9); the second
# person's head square (slot 1), beard (slot 18), the hair's top (slot 2) and the jacket's half torso (slot 7).
FIRST_PERSON_FACE_PARTS = (("head", "model", None), ("hair", "top", "af_hair_long_red"),
                           ("middle", "style1", "af_blouse_yellow"))
SECOND_PERSON_FACE_PARTS = (("head", "model", "am_beard_brown"), ("facial", "model", "am_beard_brown"),
                            ("hair", "top", "am_hair_short_grey"), ("inner", "half", "am_jacket_brown_closed"))


def draw_face(m, p, sources, parts, skin, place, facing, moved=None):
    """Draws the face viewport of a person standing at `place` (its feet), turned by `facing` about z (the
    controller's matrix: a body point (x, y) goes to (x c - y s, x s + y c)), its bones moved from their rest
    places by `moved` (tools/reference_lot_people.py; None: at rest), into the picture `p`, whose depth the
    viewport's clear sets back to the farthest first (its colours stay). The head's side is the turned x axis,
    its forward the turned y axis (a pose moves the bones, never turns them)."""
    import reference_anim
    import reference_body
    f32 = m.f32
    c, s = f32(math.cos(f32(facing))), f32(math.sin(f32(facing)))

    def turned(point):
        x, y, z = point
        return (x * c - y * s + place[0], x * s + y * c + place[1], z + place[2])

    head_bone = reference_anim.pivots(sources)[HEAD_BONE]
    if moved is not None:
        head_bone = tuple(a + b for a, b in zip(head_bone, moved[HEAD_BONE]))
    head = turned(head_bone)
    side, forward = (c, s, 0.0), (-s, c, 0.0)
    target = tuple(h + SIDE_OFFSET * q for h, q in zip(head, side))
    eye = tuple(t + EYE_DISTANCE * q for t, q in zip(target, forward))
    back = m.normalised(tuple(e - t for e, t in zip(eye, target)))
    right = m.normalised(m.crossed(side, back))
    up = m.normalised(m.crossed(back, right))
    cot = 1.0 / math.tan(math.radians(FIELD_OF_VIEW) / 2.0)

    def clip(point):
        rel = tuple(a - e for a, e in zip(point, eye))
        zv = m.dot(rel, back)
        return (f32(cot / ASPECT * m.dot(rel, right)), f32(cot * m.dot(rel, up)),
                f32(NEAR / (NEAR - FAR) * zv + NEAR * FAR / (NEAR - FAR)), f32(-zv))

    left, top, width, height = viewport(f32)
    # The clear: the depth of the pixels whose centres the viewport's rectangle holds.
    if hasattr(p, "zbuffer"):
        for y in range(math.ceil(top - 0.5), math.ceil(top + height - 0.5)):
            for x in range(math.ceil(left - 0.5), math.ceil(left + width - 0.5)):
                p.zbuffer[y][x] = 0xFFFFFF

    def to_screen(v):
        inv = f32(1.0 / v[3])
        x = f32(left + f32(f32(width * 0.5) * f32(1.0 + f32(v[0] * inv))))
        y = f32(top + f32(f32(height * 0.5) * f32(1.0 - f32(v[1] * inv))))
        return x, y, f32(f32(1.0 + f32(v[2] * inv)) * 16777215.0)

    f = tuple(EYE_DISTANCE * q for q in forward)
    u = m.crossed(side, f)
    lights = [(colour, m.normalised(tuple(sign * 10.0 * uc - 3.0 * sc - 10.0 * fc for uc, sc, fc in zip(u, side, f))))
              for colour, sign in zip(LIGHT_COLOURS, (1.0, -1.0))]

    shapes, colours, skins = reference_body.read_body_shapes(sources)
    for array, field, texture in parts:
        page = skins[skin] if texture is None else reference_body.colour_of(colours, texture)[:3]
        for bone, x0, y0, z0, x1, y1, z1 in reference_body.shape_of(shapes, array, field):
            box = [float(q) for q in (x0, y0, z0, x1, y1, z1)]
            if moved is not None:
                offset = moved[reference_body.SKELETON_BONE_OF_SHAPE[int(bone)]]
                box = [q + offset[k % 3] for k, q in enumerate(box)]
            boxes = reference_body.box_faces(*box)
            for corners, normal in zip(boxes, reference_body.BOX_FACE_NORMALS):
                corners = [turned(q) for q in corners]
                normal = (normal[0] * c - normal[1] * s, normal[0] * s + normal[1] * c, normal[2])
                shade = m.Shade(lambda at, normal=normal: m.lit_vertex(m.WHITE, AMBIENT, lights, [], normal, at),
                                lambda _old, lit, page=page: m.textured(lit, page))
                for triangle in m.strip_triangles(corners):
                    cut = m.clip_triangle([clip(q) + tuple(shade.at(q)) for q in triangle])
                    if len(cut) < 3:
                        continue
                    screen = [to_screen(v) for v in cut]
                    for q in screen:
                        for k in q[:2]:
                            tie = abs(f32(k * 16.0) - math.floor(f32(k * 16.0)) - 0.5)
                            if tie < SNAP_MARGIN and left <= q[0] <= left + width and top <= q[1] <= top + height:
                                raise SystemExit("face-camera: a corner lies near a rounding tie")
                    for i in range(1, len(screen) - 1):
                        a, b, d = screen[0], screen[i], screen[i + 1]
                        points = [(m.Fraction(m.snapped(q[0]), 16), m.Fraction(m.snapped(q[1]), 16)) for q in (a, b, d)]
                        pixel = m.shaded_pixel([(sc[0], sc[1], v[3], v[4:7])
                                                for sc, v in ((a, cut[0]), (b, cut[i]), (d, cut[i + 1]))])
                        p.triangle(*points, shade.blend, m.pipeline_depth(a, b, d), shade=pixel)
