"""The people's animations of tools/sample_disc/animations.txt posed as the engine poses them, for the reference
pictures (tools/make_reference_pictures.py).

make_sample_disc stores each bone's keys as a compressed vector curve (tools/sample_disc/sample_resources.cpp):
16 bits a component over each axis's range of the keys (its lowest value the axis's offset), no bias. The
engine's vector decoder reads a component back as raw x range / (2^16 - 1) + offset and plays the curve as a
cubic Hermite curve through the keys (src/engine/anim/e_animhermite.h): with bias 0 an interior key's tangent is
the sum of the chords to and from it, scaled by the share of the frames before it (incoming) or after it
(outgoing); an end key's is 1.5 x its chord - 0.5 x the neighbour's tangent towards it (the chord alone on a
two-key curve). A segment is blended linearly only when one evaluation jumps across a third of it or more; the
run moves an animation on by 1.2 frames a game frame, well under a third of any segment here, so every segment
is a cubic. A bone's translation moves the bone and every bone below it by that much (the sample skeleton's
bones turn about nothing), so a body part riding bone b stands at its rest place plus the sum of the
translations of b and its parents.
"""

import os
import struct

COMPONENT_BITS = 16


def f32(value):
    """The value rounded to a 32-bit float, as the writer holds it."""
    return struct.unpack(">f", struct.pack(">f", value))[0]


def read_animations(sources):
    """animations.txt as {id: (frames, fps, {(bone, channel): [(frame, (x, y, z)), ...]})}; lines of other
    words (the animation's further lines) are left to their readers."""
    animations, current = {}, None
    with open(os.path.join(sources, "animations.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells == [""]:
                continue
            if cells[0] == "animation":
                current = (int(cells[2]), float(cells[3]), {})
                animations[int(cells[1], 16)] = current
            elif cells[0] == "translation":
                keys = current[2].setdefault((int(cells[1]), "translation"), [])
                keys.append((int(cells[2]), tuple(f32(float(w)) for w in cells[3].split())))
    return animations


def person_table(sources):
    """The people's animation table of animations.txt's "entries" lines: {entry: animation id}."""
    table, current = {}, None
    with open(os.path.join(sources, "animations.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells[0] == "animation":
                current = int(cells[1], 16)
            elif cells[0] == "entries":
                for entry in cells[1].split():
                    table[int(entry)] = current
    return table


def quantised(keys):
    """The keys' values as the decoder reads them back."""
    top = (1 << COMPONENT_BITS) - 1
    out = [[0.0] * 3 for _ in keys]
    for axis in range(3):
        values = [v[axis] for _, v in keys]
        low, span = min(values), f32(max(values) - min(values))
        step = f32(span * f32(1.0 / top))
        for k, value in enumerate(values):
            raw = 0
            if span > 0:
                x = f32(f32(f32(value - low) / span) * top + 0.5)
                raw = min(int(x), top) if x >= 0 else 0
            out[k][axis] = raw * step + low
    return [(frame, tuple(v)) for (frame, _), v in zip(keys, out)]


def tangent(keys, index, incoming):
    frames = [f for f, _ in keys]
    values = [v for _, v in keys]
    last = len(keys) - 1
    if index in (0, last):
        inner = 1 if index == 0 else last - 1
        chord = [(values[inner][c] - values[0][c]) if index == 0 else (values[last][c] - values[inner][c])
                 for c in range(3)]
        if last == 1:
            return chord
        bend = tangent(keys, inner, index == 0)
        return [1.5 * chord[c] - 0.5 * bend[c] for c in range(3)]
    dt_in, dt_out = frames[index] - frames[index - 1], frames[index + 1] - frames[index]
    share = (dt_in if incoming else dt_out) / (dt_in + dt_out)
    return [((values[index][c] - values[index - 1][c]) + (values[index + 1][c] - values[index][c])) * share
            for c in range(3)]


def curve_at(keys, time):
    """The curve's value at `time` (frames within the curve)."""
    keys = quantised(keys)
    a = 0
    while a < len(keys) - 2 and keys[a + 1][0] < time:
        a += 1
    (t0, p0), (t1, p1) = keys[a], keys[a + 1]
    u = (time - t0) / (t1 - t0)
    out_a, in_b = tangent(keys, a, False), tangent(keys, a + 1, True)
    u2, u3 = u * u, u * u * u
    return tuple(p0[c] * (2 * u3 - 3 * u2 + 1) + out_a[c] * (u3 - 2 * u2 + u) + p1[c] * (-2 * u3 + 3 * u2) +
                 in_b[c] * (u3 - u2) for c in range(3))


def skeleton_bones(sources):
    """kin.txt's skeleton as [(parent, (x, y, z)), ...] in index order: each bone's parent (-1 for the root) and
    its place relative to the parent at rest."""
    bones = []
    with open(os.path.join(sources, "kin.txt")) as f:
        for line in f:
            cells = line.split("#", 1)[0].rstrip().split("\t")
            if cells[0] == "bone":
                bones.append((-1 if cells[3] == "-" else int(cells[3]), tuple(float(w) for w in cells[4].split())))
    return bones


def skeleton_parents(sources):
    """Each bone's parent in kin.txt's skeleton, -1 for the root."""
    return [parent for parent, _place in skeleton_bones(sources)]


def pivots(sources):
    """Each bone's pivot as the sample disc stores it: its place in the body at rest, its own place in kin.txt
    added to its parents' along its chain. At rest a bone's frame stands there (relative to the person)."""
    places = []
    for parent, own in skeleton_bones(sources):
        up = places[parent] if parent >= 0 else (0.0, 0.0, 0.0)
        places.append(tuple(u + o for u, o in zip(up, own)))
    return places


def bone_offsets(sources, animation_id, time):
    """Each bone of kin.txt's skeleton moved from its rest place at `time` (frames) of the animation: the sum of
    the translations of the bone and its parents."""
    parents = skeleton_parents(sources)
    _frames, _fps, curves = read_animations(sources)[animation_id]
    own = [(0.0, 0.0, 0.0)] * len(parents)
    for (bone, _channel), keys in curves.items():
        own[bone] = curve_at(keys, time)
    moved = []
    for bone, parent in enumerate(parents):
        up = moved[parent] if parent >= 0 else (0.0, 0.0, 0.0)
        moved.append(tuple(u + o for u, o in zip(up, own[bone])))
    return moved
