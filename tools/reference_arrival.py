"""The lot's arrival shot as the game plays it, in 32-bit floats (tools/make_reference_pictures.py draws the lot
through it).

The sample house's intro shot is a "flight" of tools/sample_disc/camera_shots.txt: the eye and the look-at point
move from their first to their last places, eased in and out, the camera's up kept up. The sample disc's writer
(tools/sample_disc/sample_camera.cpp) turns it into a camera animation of one bone: a key every five frames and
on the last, each key's eye a translation key and its look-at frame a rotation key, both stored compressed
(16 bits a component: a translation component over its axis's range of the keys, a rotation's y, z and w over
-1 .. 1 with the sign of x). The game's camera director plays the animation on its player, one step of the
frame's time times the animation's rate (30 a second) a game frame, decodes the curves (the translation by the
cubic Hermite blend of its keys and their Kochanek-Bartels tangents, the rotation by the de Casteljau blend of
its keys and their controls, normalised), makes the bone's matrix, and places the lot camera at the matrix's
look-at frame: the eye its translation row, the look-at point a unit along its viewing axis, the up the cross
product of its viewing axis and its side. The field of view is the shot's, 55 degrees in radians, back in
degrees through the lot camera's zoom. Every step here rounds where the game's does, in its order.
"""

import math
import os
import struct


def f32(v):
    """v rounded to a 32-bit float."""
    return struct.unpack("f", struct.pack("f", v))[0]


COMPONENT_BITS = 16
KEY_STEP = 5                       # frames between the writer's keys (sample_camera.cpp's kFlightKeyStep)
DEGREES_PER_RADIAN = f32(180.0 / f32(math.pi))   # the engine's, 180 over the nearest float to pi
RADIANS_PER_DEGREE = f32(0.017453292519943295)


def read_flight(sources, name):
    """camera_shots.txt's flight `name`: (frames, frames a second, first eye, first look-at point, last eye,
    last look-at point, field of view in degrees), each value a 32-bit float."""
    with open(os.path.join(sources, "camera_shots.txt")) as f:
        for line in f:
            words = line.split("#")[0].rstrip("\n").split("\t")
            if words[0] == "flight" and words[1] == name:
                points = [tuple(f32(float(v)) for v in w.split()) for w in words[4:8]]
                return (int(words[2]), int(words[3])) + tuple(points) + (f32(float(words[8])),)
    raise ValueError("camera_shots.txt has no flight " + name)


# ---- The writer ------------------------------------------------------------------------------------------------

def shot_frame(flight, frame):
    """The flight's eye and look-at point at a frame (sample_camera.cpp's CameraShotFrame)."""
    frames, _fps, from_eye, from_look, to_eye, to_look, _fov = flight
    last = f32(frames - 1) if frames > 1 else 1.0
    t = min(max(f32(f32(frame) / last), 0.0), 1.0)
    s = f32(f32(t * t) * f32(3.0 - f32(2.0 * t)))
    eye = tuple(f32(a + f32(f32(b - a) * s)) for a, b in zip(from_eye, to_eye))
    look = tuple(f32(a + f32(f32(b - a) * s)) for a, b in zip(from_look, to_look))
    return eye, look


def sub3(a, b):
    return tuple(f32(x - y) for x, y in zip(a, b))


def cross3(a, b):
    return (f32(f32(a[1] * b[2]) - f32(a[2] * b[1])), f32(f32(a[2] * b[0]) - f32(a[0] * b[2])),
            f32(f32(a[0] * b[1]) - f32(a[1] * b[0])))


def normalize_non_zero(v):
    """The substitute's vector normalisation: times the reciprocal of the length."""
    if v == (0.0, 0.0, 0.0):
        return v
    inverse = f32(1.0 / f32(math.sqrt(f32(f32(f32(v[0] * v[0]) + f32(v[1] * v[1])) + f32(v[2] * v[2])))))
    return tuple(f32(c * inverse) for c in v)


def look_at_rows(eye, look):
    """The rows of the engine's look-at frame (side, up, back) of an eye and a look-at point, up +z."""
    z = normalize_non_zero(sub3(eye, look))
    x = normalize_non_zero(cross3((0.0, 0.0, 1.0), z))
    y = normalize_non_zero(cross3(z, x))
    return x, y, z


def quaternion_of_rows(rows):
    """The engine's quaternion of a rotation matrix (x, y, z, w), rows as m(r, c)."""
    m = [list(r) for r in rows]
    trace = f32(f32(m[0][0] + m[1][1]) + m[2][2])
    if trace > 0.0:
        s = f32(math.sqrt(f32(trace + 1.0)))
        r = f32(0.5 / s)
        return (f32(f32(m[1][2] - m[2][1]) * r), f32(f32(m[2][0] - m[0][2]) * r), f32(f32(m[0][1] - m[1][0]) * r),
                f32(s * 0.5))
    nxt = (1, 2, 0)
    i = 0
    if m[1][1] > m[0][0]:
        i = 1
    if m[2][2] > m[i][i]:
        i = 2
    j, k = nxt[i], nxt[nxt[i]]
    s = f32(math.sqrt(f32(f32(f32(m[i][i] - m[j][j]) - m[k][k]) + 1.0)))
    r = f32(0.5 / s)
    v = [0.0, 0.0, 0.0]
    v[i] = f32(s * 0.5)
    v[j] = f32(f32(m[i][j] + m[j][i]) * r)
    v[k] = f32(f32(m[i][k] + m[k][i]) * r)
    return (v[0], v[1], v[2], f32(f32(m[j][k] - m[k][j]) * r))


def quat_dot(a, b):
    return f32(f32(f32(f32(a[0] * b[0]) + f32(a[1] * b[1])) + f32(a[2] * b[2])) + f32(a[3] * b[3]))


def quat_scale(q, s):
    return tuple(f32(c * s) for c in q)


def quat_normalize(q):
    length = f32(math.sqrt(quat_dot(q, q)))
    if length == 0.0:
        return (0.0, 0.0, 0.0, 1.0)
    return quat_scale(q, f32(1.0 / length))


def quat_lerp(a, b, t):
    return tuple(f32(x + f32(f32(y - x) * t)) for x, y in zip(a, b))


def field_max(n):
    return f32(float((1 << n) - 1))


def quantize_unsigned(n, v):
    m = field_max(n)
    x = f32(f32(v * m) + 0.5)
    if not x >= 0.0:
        return 0
    return int(min(x, m))


def quantize_signed(n, v):
    m = field_max(n - 1)
    x = f32(v * m)
    x = f32(x - 0.5) if x < 0.0 else f32(x + 0.5)
    x = min(max(x, -m), m)
    return int(x)      # toward zero, as the cast


def flight_keys(flight):
    """The writer's keys: (frame, eye, rotation quaternion) every KEY_STEP frames and on the last."""
    frames = flight[0]
    keys, frame = [], 0
    while True:
        eye, look = shot_frame(flight, frame)
        keys.append((frame, eye, quaternion_of_rows(look_at_rows(eye, look))))
        if frame == frames - 1:
            return keys
        frame = min(frame + KEY_STEP, frames - 1)


def stored_translations(keys):
    """The translation keys as the vector decoder reads them back: each axis's step (its range times the
    unsigned unit) times the stored integer, plus its low end."""
    unit = f32(1.0 / field_max(COMPONENT_BITS))
    axes = []
    for a in range(3):
        low = min(k[1][a] for k in keys)
        high = max(k[1][a] for k in keys)
        axes.append((f32(high - low), low))
    out = []
    for frame, eye, _q in keys:
        value = []
        for a, (span, low) in enumerate(axes):
            raw = quantize_unsigned(COMPONENT_BITS, f32(f32(eye[a] - low) / span)) if span > 0.0 else 0
            value.append(f32(f32(f32(raw) * f32(span * unit)) + low))
        out.append((frame, tuple(value)))
    return out


def stored_rotations(keys):
    """The rotation keys as the rotation decoder reads them back: normalised, each on the side of the one before
    it, y, z and w over -1 .. 1 and x from the rest with its stored sign."""
    unit = f32(1.0 / field_max(COMPONENT_BITS - 1))
    out, previous = [], None
    for frame, _eye, q in keys:
        q = quat_normalize(q)
        if previous is not None and quat_dot(previous, q) < 0.0:
            q = quat_scale(q, -1.0)
        previous = q
        y, z, w = (f32(f32(quantize_signed(COMPONENT_BITS, c)) * unit) for c in q[1:])
        radicand = f32(1.0 - f32(f32(f32(y * y) + f32(z * z)) + f32(w * w)))
        x = 0.0
        if radicand > 0.0:
            x = f32(math.sqrt(radicand))
            if q[0] < 0.0:
                x = -x
        out.append((frame, (x, y, z, w)))
    return out


# ---- The decoders ------------------------------------------------------------------------------------------------

def hermite_tangent(keys, mode, index):
    """A translation key's tangent (mode 0 incoming, 1 outgoing), bias 0."""
    last = len(keys) - 1
    if index in (0, last):
        inner = 1 if index == 0 else last - 1
        key, neighbour = keys[index][1], keys[inner][1]
        chord = tuple(f32(n - k) if index == 0 else f32(k - n) for k, n in zip(key, neighbour))
        if last == 1:
            return chord
        bend = hermite_tangent(keys, 0 if index == 0 else 1, inner)
        return tuple(f32(f32(1.5 * c) - f32(0.5 * b)) for c, b in zip(chord, bend))
    (tp, p), (tk, k), (tn, n) = keys[index - 1], keys[index], keys[index + 1]
    dt_in, dt_out = f32(tk - tp), f32(tn - tk)
    share = f32((dt_in if mode == 0 else dt_out) / f32(dt_in + dt_out))
    return tuple(f32(f32(f32(f32(kc - pc) * 1.0) + f32(f32(nc - kc) * 1.0)) * share) for pc, kc, nc in zip(p, k, n))


def hermite_blend(p0, t0, t1, p1, u):
    u2 = f32(u * u)
    u3 = f32(u2 * u)
    h0 = f32(f32(f32(2.0 * u3) - f32(3.0 * u2)) + 1.0)
    h1 = f32(f32(u3 - f32(2.0 * u2)) + u)
    h2 = f32(f32(-2.0 * u3) + f32(3.0 * u2))
    h3 = f32(u3 - u2)
    return tuple(f32(f32(f32(f32(a * h0) + f32(b * h1)) + f32(c * h2)) + f32(d * h3))
                 for a, b, c, d in zip(p0, t0, p1, t1))


def toward(k, other, s):
    return quat_normalize(quat_lerp(k, other, s))


def quat_control(keys, mode, index):
    """A rotation key's control (mode 0 incoming, 1 outgoing), bias 0."""
    key = keys[index][1]
    if index == 0:
        return toward(key, keys[1][1], 0.5)
    if index == len(keys) - 1:
        return toward(key, keys[index - 1][1], 0.5)
    (tp, p), (tk, _k), (tn, n) = keys[index - 1], keys[index], keys[index + 1]
    dt_in, dt_out = f32(tk - tp), f32(tn - tk)
    a = toward(key, p, -0.5)
    b = toward(key, n, 0.5)
    c = toward(a, b, 0.5)
    if mode == 0:
        return toward(key, c, f32(f32(-2.0 * dt_in) / f32(dt_in + dt_out)))
    return toward(key, c, f32(f32(2.0 * dt_out) / f32(dt_in + dt_out)))


def segment(keys, t):
    """The segment holding time t (the last one past the end) and the fraction along it."""
    index = 0
    while index < len(keys) - 2 and f32(keys[index + 1][0]) < t:
        index += 1
    ta, tb = keys[index][0], keys[index + 1][0]
    return index, f32(f32(t - f32(ta)) / f32(tb - ta))


def translation_at(keys, t):
    i, u = segment(keys, t)
    return hermite_blend(keys[i][1], hermite_tangent(keys, 1, i), hermite_tangent(keys, 0, i + 1), keys[i + 1][1], u)


def rotation_at(keys, t):
    i, u = segment(keys, t)
    out_a, in_b = quat_control(keys, 1, i), quat_control(keys, 0, i + 1)
    m = quat_lerp(out_a, in_b, u)
    a = quat_lerp(keys[i][1], m, u)
    b = quat_lerp(m, keys[i + 1][1], u)
    return quat_normalize(quat_lerp(a, b, u))


def rotation_rows(q):
    """The engine's rotation matrix of a quaternion, rows 0 to 2."""
    x, y, z, w = q
    x2, y2, z2 = f32(x + x), f32(y + y), f32(z + z)
    xx, yy, zz = f32(x * x2), f32(y * y2), f32(z * z2)
    xy, xz, yz = f32(x * y2), f32(x * z2), f32(y * z2)
    wx, wy, wz = f32(w * x2), f32(w * y2), f32(w * z2)
    return ((f32(1.0 - f32(yy + zz)), f32(xy + wz), f32(xz - wy)),
            (f32(xy - wz), f32(1.0 - f32(xx + zz)), f32(yz + wx)),
            (f32(xz + wy), f32(yz - wx), f32(1.0 - f32(xx + yy))))


# ---- The play ----------------------------------------------------------------------------------------------------

class Flight:
    """A flight of the sample disc as the game stores and plays it."""

    def __init__(self, sources, name):
        self.flight = read_flight(sources, name)
        keys = flight_keys(self.flight)
        self.translations = stored_translations(keys)
        self.rotations = stored_rotations(keys)

    def animation_time(self, steps, frame_time=0.04):
        """The animation's time after `steps` game frames of `frame_time` seconds: each adds the frame's time
        times the rate, in 32-bit floats; held at the last frame."""
        step = f32(f32(f32(frame_time) * 1.0) * f32(self.flight[1]))
        last = f32(self.flight[0] - 1)
        t = 0.0
        for _ in range(steps):
            t = f32(t + step)
            if t > last:
                t = last
        return t

    def camera(self, t):
        """The lot camera's eye, look-at point and up at animation time t, and its field of view in degrees
        as the lot camera holds it."""
        eye = translation_at(self.translations, t)
        rows = rotation_rows(rotation_at(self.rotations, t))
        look = sub3(eye, rows[2])
        up = cross3(rows[2], rows[0])
        radians = f32(f32(self.flight[6]) * RADIANS_PER_DEGREE)
        return eye, look, up, f32(radians * DEGREES_PER_RADIAN)
