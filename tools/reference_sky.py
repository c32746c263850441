"""The sky behind the lot, as the game clears the screen with it: the "sky" lines of tools/sample_disc/lot.txt
blended at the hour the way the lot level blends them (the two lines either side of it, the table wrapping past
midnight), mixed 0.9 x background + 0.1 x second and turned into the bytes the graphics device's clear holds
(each channel x 255, cut to a whole number) as the frame buffer keeps them (six bits a channel). The house's rain window greys the sky as it dims the light: the
sample lot is house 1, whose window the lot level's table gives."""

import os
import re
import struct


def f32(v):
    """v rounded to a 32-bit float, as the game computes."""
    return struct.unpack("f", struct.pack("f", v))[0]


def sky_lines(sources):
    """The sky lines of lot.txt: (hour, background, second) in their order, colours 0..1 as the disc holds
    them."""
    lines = []
    with open(os.path.join(sources, "lot.txt")) as f:
        for line in f:
            words = line.split("#")[0].rstrip("\n").rstrip(" \t").split("\t")
            if words[0] != "sky":
                continue
            values = [float(w) for w in words[1:8]]
            colours = [f32(f32(v) / f32(255.0)) for v in values[1:]]
            lines.append((f32(values[0]), colours[:3], colours[3:]))
    return lines


LOT_LEVEL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "game", "lot", "lotlevel.cpp")


def rain_window():
    """House 1's rain window (the sample lot's) in minutes of the day, (start, end): the first row of the lot
    level's table of rain windows."""
    with open(LOT_LEVEL) as f:
        text = f.read()
    table = text[text.index("kRainWindows"):]
    row = re.search(r"\{\s*(-?[\d.]+)f,\s*(-?[\d.]+)f,", table[table.index("{") + 1:])
    return float(row.group(1)), float(row.group(2))


def sky_colours(sources, hour):
    """The background and second colours at the hour (0..24, with its fraction)."""
    keys = sky_lines(sources)
    if not keys:
        return [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
    n = len(keys)
    i = next((k for k, key in enumerate(keys) if key[0] > hour), n)
    previous, following = keys[(i + n - 1) % n], keys[i % n]
    h0, h1, t = previous[0], following[0], f32(hour)
    if h1 < h0:
        h1 = f32(h1 + 24.0)
    if t < h0:
        t = f32(t + 24.0)
    w = f32(f32(h1 - t) / f32(h1 - h0)) if h1 > h0 else 1.0
    return tuple([f32(f32(w * a) + f32(f32(1.0 - w) * b)) for a, b in zip(previous[k], following[k])]
                 for k in (1, 2))


def dim_factor(hour):
    """How far the rain window greys the hour (0..1): from half an hour before the window's start, in half an
    hour up to 1, 1 through the window, down to 0 in the half hour after it."""
    start, end = rain_window()
    begin = f32(f32(start / 60.0) - 0.5)
    if begin < 0.0:
        begin = f32(begin + 24.0)
    u = f32(hour - begin)
    length = f32(f32(end - start) / 60.0)
    if not u > 0.0:
        return 0.0
    if u < 0.5:
        return f32(2.0 * u)
    v = f32(u - 0.5)
    if v < length:
        return 1.0
    if f32(v - length) < 0.5:
        return f32(1.0 - f32(2.0 * f32(v - length)))
    return 0.0


def greyed(colour, f):
    """The colour moved towards its luminance by f."""
    grey = f32(f32(f32(0.3 * colour[0]) + f32(0.59 * colour[1])) + f32(0.11 * colour[2]))
    return [f32(c + f32(f32(grey - c) * f)) for c in colour]


def sky_clear(sources, hour):
    """The clear colour's bytes at the hour: what the frame shows where nothing of the lot is drawn."""
    background, second = sky_colours(sources, hour)
    f = dim_factor(f32(hour))
    if f != 0.0:
        background, second = greyed(background, f), greyed(second, f)
    out = []
    for a, b in zip(background, second):
        v = f32(f32(f32(0.9) * a) + f32(f32(0.1) * b))
        scaled = f32(v * f32(255.0))
        byte = 0 if scaled <= 0.0 else 255 if scaled >= 255.0 else int(scaled)
        # The display copy's clear writes the colour in the frame buffer's pixel format, six bits a channel
        # (the game's RGBA6), the top bits repeated below.
        top = byte >> 2
        out.append(top << 2 | top >> 4)
    return tuple(out)
