"""The lot camera's view as the game computes it, in 32-bit floats (tools/make_reference_pictures.py projects the
lot through it).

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


def view_matrix(eye, look, up=(0.0, 0.0, 1.0)):
    """The view matrix of a look-at frame as the position matrix the substitute holds: three rows (x, y, z of
    view space) of four, the fourth the translation."""
    eye, look = tuple(f32(v) for v in eye), tuple(f32(v) for v in look)
    back = normalise3(sub(eye, look))
    side = normalise3(cross3(up, back))
    up_out = normalise3(cross3(back, side))
    (m00, m01, m02), (m10, m11, m12), (m20, m21, m22) = side, up_out, back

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
