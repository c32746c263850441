"""The sample lot's procedural textures (tools/sample_disc/textures.txt) as the device holds them, and their
sampling as the pixel pipeline does it: the generator's side of the textured floors and wall faces.

A texture's texel is its base colour plus the pattern's shade, held to 0..255, kept in 5 bits a channel as
RGB5A3 holds it (rounded) and widened back to 8 (the 5 bits repeated from the top). The pipeline samples level 0
bilinearly, the texture repeating both ways: the four texels round the point (s x size - 0.5, t x size - 0.5),
weighted by the point's fractions in 1/255 steps (rounded), each weight w taken as w + w / 128 of 256, every
blend rounded (+128, then / 256): first along the rows, then between them."""
import os
import struct

MASK = 0xFFFFFFFF


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def hash3(i, j, s):
    h = ((i * 0x8DA6B343) ^ (j * 0xD8163841) ^ (s * 0xCB1AB31F)) & MASK
    h ^= h >> 13
    h = (h * 0x5BD1E995) & MASK
    h ^= h >> 15
    return h


def noise(i, j, s, a):
    return hash3(i, j, s & MASK) % (2 * a + 1) - a if a else 0


def shade(kind, n, a, s, x, y):
    """textures.txt's patterns: the shade of texel (x, y) of a texture n texels a side."""
    half = n // 2
    if kind == "boards":
        plank = n // 4
        p = y // plank
        if y % plank == 0 or x == 3 * p * n // 8 % n:
            return -a
        return noise(p, 0, s, a // 2) + noise(x // 8, y, s + 1, a // 4)
    if kind == "tiles":
        if x % half == 0 or y % half == 0:
            return -a
        return (a // 2 if (x // half + y // half) % 2 else -(a // 2)) + noise(x, y, s, a // 4)
    if kind == "carpet":
        return noise(x, y, s, a)
    if kind == "speckle":
        square = a // 4 if (x // half + y // half) % 2 else -(a // 4)
        if hash3(x, y, s) % 7 != 0:
            return square
        return square + (a if hash3(x, y, (s + 1) & MASK) % 2 else -a)
    if kind == "grass":
        return noise(x, y // 4, s, a) + noise(x, y, s + 1, a // 4)
    if kind == "stones":
        band = y // half
        u = (x + (n // 4 if band % 2 else 0)) % n
        if y % half == 0 or u % half == 0:
            return -a
        return noise(u // half, band, s, a // 2) + noise(x, y, s + 1, a // 4)
    if kind == "stripes":
        return (a // 2 if (x // (n // 8)) % 2 else -(a // 2)) + noise(x, y, s, a // 4)
    if kind == "weave":
        return (a // 2 if x % 2 == y % 2 else -(a // 2)) + noise(0, y, s, a // 4) + noise(x, 0, s + 1, a // 4)
    raise ValueError("textures.txt: unknown kind " + kind)


def widened(v):
    five = (v * 31 + 127) // 255
    return five << 3 | five >> 2


class Texture:
    """A texture of textures.txt as the device samples it: `texels[y][x]` the widened colours of level 0."""
    def __init__(self, words):
        name, size, kind, r, g, b, amplitude, seed = words[1:9]
        self.name, self.size = name, int(size)
        base, a, s = (int(r), int(g), int(b)), int(amplitude), int(seed)
        n = self.size
        self.texels = []
        for y in range(n):
            row = []
            for x in range(n):
                d = shade(kind, n, a, s, x, y)
                row.append(tuple(widened(min(255, max(0, c + d))) for c in base))
            self.texels.append(row)

    def sample(self, s, t):
        """The bilinear sample at (s, t) (32-bit floats), repeating, as the pipeline's sampler does."""
        n = self.size
        cu, cv = f32(f32(f32(s) * n) - 0.5), f32(f32(f32(t) * n) - 0.5)
        x0, y0 = int(cu // 1), int(cv // 1)
        fx, fy = int(f32(f32(f32(cu - x0) * 255.0) + 0.5)), int(f32(f32(f32(cv - y0) * 255.0) + 0.5))
        xa, xb, ya, yb = x0 % n, (x0 + 1) % n, y0 % n, (y0 + 1) % n
        rows = self.texels

        def lerp(p, q, f):
            w = f + (f >> 7)
            return tuple((a * (256 - w) + b * w + 128) >> 8 for a, b in zip(p, q))
        return lerp(lerp(rows[ya][xa], rows[ya][xb], fx), lerp(rows[yb][xa], rows[yb][xb], fx), fy)


_TEXTURES = {}


def texture(sources, name):
    """The texture `name` of `sources`/textures.txt (read once)."""
    if not _TEXTURES:
        with open(os.path.join(sources, "textures.txt")) as f:
            for line in f:
                words = line.split("#")[0].split("\t")
                if words and words[0].strip() == "texture":
                    _TEXTURES[words[1]] = Texture([w.strip() for w in words])
    return _TEXTURES[name]
