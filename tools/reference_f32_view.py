"""The lot camera's view as the game computes it, in 32-bit floats (tools/make_reference_pictures.py projects the
lot through it), and the vertex lighting of the models drawn through it (see "Vertex lighting" below: the
objects' and the people's vertices are lit in view space as the substitute lights them, so that a colour near
the middle between two bytes rounds as the game's does).

The game holds its camera, its view and projection matrices and each transformed vertex in 32-bit floats, and
the pixel pipeline snaps every corner to a sixteenth of a pixel. A corner computed in double precision lands a
few millionths of a pixel away from the game's; near the middle between two sixteenths that is enough to snap it
the other way, and a pixel on the edge two faces share then falls to the other face. So each step here rounds
where the game's does, in the game's order of operations:
- the orbit eye (the lot camera's OrbitEye) from the focus, zoom, yaw and pitch, with the C library's
  single-precision cosine and sine;
- the rig's look-at point, the eye plus the unit direction toward the focus;
- the look-at frame (side, up, back, eye) and its affine inverse, the view matrix, with the determinant and
  the adjugate as the engine's matrix code forms them;
- the perspective projection (the cotangent of half the field of view by the single-precision tangent);
- the substitute's vertex transform: each view coordinate a row of the position matrix times the point, summed
  left to right, then the projection's rows.
"""

import ctypes
import ctypes.util
import math
import struct


def f32(v):
    """v rounded to a 32-bit float."""
    return struct.unpack("f", struct.pack("f", v))[0]


def _libm_function(name):
    """The C library's single-precision `name` (cosf, sinf, tanf), which the game calls through std::cos and
    the like on 32-bit floats; without a C library, the double-precision function rounded to 32 bits."""
    try:
        library = ctypes.CDLL(ctypes.util.find_library("m") or "libm.so.6")
        function = getattr(library, name)
        function.restype = ctypes.c_float
        function.argtypes = [ctypes.c_float]
        return lambda v: float(function(v))
    except (OSError, AttributeError):
        fallback = getattr(math, name[:-1])
        return lambda v: f32(fallback(f32(v)))


cosf, sinf, tanf = (_libm_function(n) for n in ("cosf", "sinf", "tanf"))


def add(a, b):
    return tuple(f32(x + y) for x, y in zip(a, b))


def sub(a, b):
    return tuple(f32(x - y) for x, y in zip(a, b))


def scale(a, s):
    return tuple(f32(x * s) for x in a)


def dot3(a, b):
    return f32(f32(f32(a[0] * b[0]) + f32(a[1] * b[1])) + f32(a[2] * b[2]))


def cross3(a, b):
    return (f32(f32(a[1] * b[2]) - f32(a[2] * b[1])), f32(f32(a[2] * b[0]) - f32(a[0] * b[2])),
            f32(f32(a[0] * b[1]) - f32(a[1] * b[0])))


def length(a):
    return f32(math.sqrt(dot3(a, a)))


def normalised_or_kept(a):
    """The camera code's normalisation: times the reciprocal of the length."""
    n = length(a)
    return scale(a, f32(1.0 / n)) if n > 0.0 else a


def normalise3(a):
    """The view code's normalisation: each part divided by the length."""
    n = length(a)
    return tuple(f32(x / n) for x in a) if n != 0.0 else a


def orbit_eye(base_start, base_end, focus, distance, yaw_degrees, pitch_degrees):
    """The eye of the lot camera's orbit about `focus` (its OrbitEye); the base's elevation is taken as 0 (the
    tuning's base lies on the ground)."""
    radians = f32(f32(math.pi) / 180.0)
    base = normalised_or_kept(sub(base_start, base_end))
    planar = f32(math.sqrt(f32(f32(base[0] * base[0]) + f32(base[1] * base[1]))))
    if base[2] != 0.0:
        raise ValueError("orbit_eye: a base with a z part is not modelled")
    up = f32(0.0 + f32(f32(pitch_degrees) * radians))
    yaw = f32(f32(yaw_degrees) * radians)
    px, py = (f32(base[0] / planar), f32(base[1] / planar)) if planar > 0.0 else (1.0, 0.0)
    raised = (f32(px * cosf(up)), f32(py * cosf(up)), sinf(up))
    c, s = cosf(yaw), sinf(yaw)
    d = (f32(f32(raised[0] * c) - f32(raised[1] * s)), f32(f32(raised[0] * s) + f32(raised[1] * c)), raised[2])
    return add(tuple(f32(v) for v in focus), scale(d, f32(distance)))


def rig_look(eye, focus):
    """The point the placed view looks at: the eye plus the rig's unit direction toward the focus."""
    return add(eye, normalised_or_kept(sub(focus, eye)))


def look_frame(eye, look, up=(0.0, 0.0, 1.0)):
    """The camera's frame of a look-at view: its side, up and back directions (the rows of its matrix)."""
    eye, look = tuple(f32(v) for v in eye), tuple(f32(v) for v in look)
    back = normalise3(sub(eye, look))
    side = normalise3(cross3(up, back))
    return side, normalise3(cross3(back, side)), back


def view_matrix(eye, look, up=(0.0, 0.0, 1.0)):
    """The view matrix of a look-at frame as the position matrix the substitute holds: three rows (x, y, z of
    view space) of four, the fourth the translation."""
    eye = tuple(f32(v) for v in eye)
    (m00, m01, m02), (m10, m11, m12), (m20, m21, m22) = look_frame(eye, look, up)

    def product(*values):
        p = values[0]
        for v in values[1:]:
            p = f32(p * v)
        return p
    terms = (product(m00, m11, m22), -product(m00, m21, m12), product(m10, m21, m02), -product(m10, m01, m22),
             product(m20, m01, m12), -product(m20, m11, m02))
    det = terms[0]
    for t in terms[1:]:
        det = f32(det + t)

    def cofactor(a, b, c, d):
        return f32(f32(f32(a * b) - f32(c * d)) / det)
    inverse = ((cofactor(m11, m22, m12, m21), cofactor(m02, m21, m01, m22), cofactor(m01, m12, m02, m11)),
               (cofactor(m12, m20, m10, m22), cofactor(m00, m22, m02, m20), cofactor(m02, m10, m00, m12)),
               (cofactor(m10, m21, m11, m20), cofactor(m01, m20, m00, m21), cofactor(m00, m11, m01, m10)))
    translation = [-f32(f32(f32(eye[0] * inverse[0][c]) + f32(eye[1] * inverse[1][c])) + f32(eye[2] * inverse[2][c]))
                   for c in range(3)]
    # Row-vector matrix (row r, column c) to the position matrix's rows: out[r][c] = m(c, r).
    return tuple((inverse[0][r], inverse[1][r], inverse[2][r], translation[r]) for r in range(3))


def perspective(field_of_view, aspect, near, far):
    """The projection's non-zero entries (x scale, y scale, z scale, z offset) as the view sets them up."""
    cot = f32(1.0 / tanf(f32(f32(f32(field_of_view) * f32(0.017453292)) / 2.0)))
    near, far = f32(near), f32(far)
    return (f32(cot / f32(aspect)), cot, f32(near / f32(near - far)), f32(f32(near * far) / f32(near - far)))


def transform(matrix, point):
    """A point through a position matrix as the substitute's vertex transform sums it."""
    x, y, z = (f32(v) for v in point)
    return tuple(f32(f32(f32(f32(row[0] * x) + f32(row[1] * y)) + f32(row[2] * z)) + row[3]) for row in matrix)


def object_view(matrix, position):
    """The position matrix of an object model standing at world `position`, turned to facing 0, as the engine
    concatenates it in 32-bit floats: the view times the object's matrix, whose model x runs along world y and
    model y along world x (the exchange of the tile axes), then the move to the position. Its model's corners go
    through this product, not the view alone: their view coordinates round differently, and where two of the
    model's boxes cut into each other a unit in the last place decides which one a pixel shows."""
    px, py, pz = (f32(v) for v in position)
    return tuple((a1, a0, a2, f32(f32(f32(f32(a0 * px) + f32(a1 * py)) + f32(a2 * pz)) + a3))
                 for a0, a1, a2, a3 in matrix)


def clip(matrix, projection, point):
    """A world point's clip coordinates (x, y, z, w) through a position matrix and a perspective projection,
    each term of the projection's rows in the substitute's order."""
    vx, vy, vz = transform(matrix, point)
    sx, sy, sz, oz = projection
    return (f32(f32(f32(f32(sx * vx) + f32(0.0 * vy)) + f32(0.0 * vz)) + 0.0),
            f32(f32(f32(f32(0.0 * vx) + f32(sy * vy)) + f32(0.0 * vz)) + 0.0),
            f32(f32(f32(f32(0.0 * vx) + f32(0.0 * vy)) + f32(sz * vz)) + oz),
            f32(f32(f32(f32(0.0 * vx) + f32(0.0 * vy)) + f32(-1.0 * vz)) + 0.0))


# The lot camera's tuning (src/game/camera/lotcameratuning.h): zoom range, pitch and field of view at either
# end, near plane at either end, far plane, focus height, the orbit's base.
MIN_ZOOM, MAX_ZOOM = 4.0, 15.0
PITCH = (6.0, 35.0)
FIELD_OF_VIEW = (55.0, 65.0)
NEAR_PLANE = (2.0, 3.0)
FAR_PLANE = 2000.0
FOCUS_HEIGHT = 1.25
ORBIT_BASE = ((0.0, 0.0, 0.0), (10.0, 10.0, 0.0))


def lot_camera_view(zoom, yaw, focus, screen=(640, 512)):
    """The lot camera settled at a zoom, yaw and focus (x, y; the focus height is the tuning's): (eye, look-at
    point, field of view times the screen's height over its width, near plane), as the game places its view."""
    zoom = f32(zoom)
    f = min(max(f32(f32(zoom - MIN_ZOOM) / f32(MAX_ZOOM - MIN_ZOOM)), 0.0), 1.0)
    pitch = f32(PITCH[0] + f32(f32(f32(zoom - MIN_ZOOM) / f32(MAX_ZOOM - MIN_ZOOM)) * f32(PITCH[1] - PITCH[0])))
    field_of_view = f32(f32(FIELD_OF_VIEW[0] * f32(1.0 - f)) + f32(FIELD_OF_VIEW[1] * f))
    near = f32(f32(NEAR_PLANE[1] * f) + f32(NEAR_PLANE[0] * f32(1.0 - f)))
    target = (f32(focus[0]), f32(focus[1]), f32(FOCUS_HEIGHT))
    eye = orbit_eye(ORBIT_BASE[0], ORBIT_BASE[1], target, zoom, f32(yaw), pitch)
    return eye, rig_look(eye, target), f32(field_of_view * f32(screen[1] / screen[0])), near


# ---- Vertex lighting -------------------------------------------------------------------------------------------
# The substitute lights a vertex of colour channel 0 in view space, in 32-bit floats: the position and normal
# through the draw's position and normal matrices, each light of the channel's mask summed in slot order (the
# directional lights first, then the point lights). The graphics device places a directional light far away
# against its direction (the direction through the view's inverse transpose, normalised, times FAR_AWAY) and a
# point light at its view position with the distance attenuation 1 / (0.8 + 2 d^2 / range^2).
FAR_AWAY = f32(-3.4028234e15)
POINT_K0, POINT_K2 = 0.8, 2.0


def concat(a, b):
    """The product of two position matrices (three rows of four) as the device's state block forms it."""
    return tuple(tuple(f32(f32(f32(f32(a[i][0] * b[0][j]) + f32(a[i][1] * b[1][j])) + f32(a[i][2] * b[2][j]))
                           + (a[i][3] if j == 3 else 0.0)) for j in range(4)) for i in range(3))


def inverse_transpose(m):
    """The inverse transpose of a position matrix's 3 x 3 part (three rows of three), the cofactors over the
    determinant, as the device's state block forms the normal matrix."""
    def minor(a, b, c, d):
        return f32(f32(a * b) - f32(c * d))
    c = ((minor(m[1][1], m[2][2], m[1][2], m[2][1]), minor(m[1][2], m[2][0], m[1][0], m[2][2]),
          minor(m[1][0], m[2][1], m[1][1], m[2][0])),
         (minor(m[0][2], m[2][1], m[0][1], m[2][2]), minor(m[0][0], m[2][2], m[0][2], m[2][0]),
          minor(m[0][1], m[2][0], m[0][0], m[2][1])),
         (minor(m[0][1], m[1][2], m[0][2], m[1][1]), minor(m[0][2], m[1][0], m[0][0], m[1][2]),
          minor(m[0][0], m[1][1], m[0][1], m[1][0])))
    det = f32(f32(f32(m[0][0] * c[0][0]) + f32(m[0][1] * c[0][1])) + f32(m[0][2] * c[0][2]))
    return tuple(tuple(f32(v / det) for v in row) for row in c)


def rotate(rows, v):
    """A direction through three rows of a matrix, each row's terms summed left to right."""
    return tuple(f32(f32(f32(r[0] * v[0]) + f32(r[1] * v[1])) + f32(r[2] * v[2])) for r in rows)


def view_normal(normal_matrix, normal):
    """A model normal through a normal matrix and normalised, as the substitute's vertex transform takes it."""
    return normalise3(rotate(normal_matrix, tuple(f32(v) for v in normal)))


def directional_light(view, direction):
    """A directional light's view position (direction as the light travels, world space)."""
    v = normalise3(rotate(inverse_transpose(view), tuple(f32(c) for c in direction)))
    return tuple(f32(c * FAR_AWAY) for c in v), (1.0, 0.0, 0.0)


def point_light(view, position, reach):
    """A point light's view position and its attenuation factors (k0, k1, k2)."""
    reach = f32(reach)
    return transform(view, position), (f32(POINT_K0), f32(0.0 / reach), f32(POINT_K2 / f32(reach * reach)))


def light_sum(lights, position, normal, channel):
    """The channel's light sum at a view position with a view unit normal: each light (colour bytes, view
    position, attenuation factors) in slot order."""
    total = 0.0
    for colour, at, (k0, k1, k2) in lights:
        to = sub(at, position)
        distance = length(to)
        if distance > 0.0:
            to = tuple(f32(c / distance) for c in to)
        diffuse = max(0.0, dot3(normal, to))
        spread = f32(f32(k0 + f32(k1 * distance)) + f32(f32(k2 * distance) * distance))
        attenuation = f32(1.0 / spread) if spread > 0.0 else 0.0
        total = f32(total + f32(f32(f32(colour[channel] / 255.0) * diffuse) * attenuation))
    return total


def lit_channels(ambient, lights, position, normal):
    """Colour channels 0..2 of a vertex lit with white material (0..255 each, before rounding): the ambient
    register's bytes over 255 plus the light sum, held in 0..1."""
    return tuple(f32(255.0 * min(1.0, max(0.0, f32(f32(ambient[c] / 255.0) + light_sum(lights, position, normal, c)))))
                 for c in range(3))


def key_light_direction(frame, angle=-1.5707963):
    """The direction of a person's key light: (0, 0, -1) turned by `angle` about the camera's y, through the
    camera's frame (its rows), normalised by the reciprocal of its length."""
    angle = f32(angle)
    local = (-sinf(angle), 0.0, -cosf(angle))
    world = []
    for c in range(3):
        v = 0.0
        for r in range(3):
            v = f32(v + f32(local[r] * frame[r][c]))
        world.append(v)
    inverse = f32(1.0 / f32(math.sqrt(dot3(world, world))))
    return tuple(f32(v * inverse) for v in world)
