"""The UI's shapes in the reference pictures (tools/make_reference_pictures.py draws them into its Picture): a
movie source (tests/support/jot_movie_source.h) drawn as the game's UI host and its shape drawing draw it,
scene "ui-shapes" from tests/data/movies/ui-shapes.txt; and a UI 3D view's framing of a box, scene "ui-3d-view"
(below).

The stage (640 x 448) is stretched over the 640 x 512 frame (y x 512 / 448: the host's camera over the
renderer's screen), over the stage's colour. The first frame's places are drawn in depth order; a place with
a mask (clip depth D) opens a movie mask that covers the places after it up to depth D and closes before the
first deeper one. A mask draws nothing of its own colour: it marks the pixels its fills cover (the alpha and
depth it writes), and what draws under it lands only there (its depth compare is "equal" at the mask's depth).

Each item of a shape:
  fill        outside every mask: the item colour at half scale (as for a line, below) doubled through the
              drawer's white texture, min(255, 2 x modulate(c x 128 / 255 truncated, 255)), its alpha
              modulate(alpha, 255); blended over the frame as (source x alpha + frame x (255 - alpha) + 127)
              // 255; fanned from its first point into triangles covering the pixels whose centres they hold
              (the top-left rule, Picture.triangle). A host drawing solids at full scale itself (the player's
              own tests) takes full_scale instead: each channel clamp(c / 255 x multiplier + offset) x 255,
              rounded
  bitmapfill  the rectangle's two triangles, texture coordinates from (S0, T0) at its top-left corner to
              (S1, T1) at its bottom-right, interpolated to each pixel's centre; the picture is sampled
              bilinearly with its edges clamped (the weights in 256ths as in "emitter-sprites"); the item
              colour's channels become c x 128 / 255 truncated (alpha c), and each drawn channel is
              min(255, 2 x modulate(colour, texel)) (the texture stage doubles), its alpha modulate(alpha,
              texel alpha); opaque pixels replace the frame
  line        the segments as the pipeline draws lines: a pixel a column along a line that runs more across
              than down (else a row), for each column i from ceil(min - 0.5) up to (not including)
              ceil(max - 0.5), at the row floor(y) where the line crosses the column's centre; its colour is
              the item colour at half scale doubled through the drawer's white texture: min(255,
              2 x modulate(c x 128 / 255 truncated, 255))
What this scene does not use (masked solids, translucent texels, place transforms) is refused rather than
guessed.
"""

from fractions import Fraction
import math
import re
import struct

STAGE_TO_FRAME = 512 / 448


def modulate(a, t):
    """The pipeline's product of a channel and a texel byte: (a x (t + t // 128) + 128) // 256."""
    return (a * (t + t // 128) + 128) // 256


def weighted(a, b, f):
    w = f + f // 128
    return (a * (256 - w) + b * w + 128) // 256


def bilinear(texel, width, height, s, t):
    """The picture sampled at (s, t) as the pipeline samples it: texel centres at (i + 0.5) / size, edges
    clamped, the weights in 256ths; texel(x, y) gives the four channels."""
    cu, cv = s * width - 0.5, t * height - 0.5
    x0, y0 = math.floor(cu), math.floor(cv)
    fx, fy = int((cu - x0) * 255 + 0.5), int((cv - y0) * 255 + 0.5)
    xa, xb = min(max(x0, 0), width - 1), min(max(x0 + 1, 0), width - 1)
    ya, yb = min(max(y0, 0), height - 1), min(max(y0 + 1, 0), height - 1)
    t00, t10, t01, t11 = texel(xa, ya), texel(xb, ya), texel(xa, yb), texel(xb, yb)
    return tuple(weighted(weighted(t00[c], t10[c], fx), weighted(t01[c], t11[c], fx), fy) for c in range(4))


IDENTITY_COLOUR = (1, 1, 1, 1, 0, 0, 0, 0)   # multipliers alpha, red, green, blue, then the offsets


def argb_channels(argb):
    """Alpha, red, green, blue of a packed colour."""
    return [(argb >> s) & 255 for s in (24, 16, 8, 0)]


def single(v):
    """v rounded to a 32-bit float, as the game's float arithmetic rounds each step."""
    return struct.unpack("f", struct.pack("f", v))[0]


def half_scale(argb, colour=IDENTITY_COLOUR):
    """An item colour as the shape drawer hands it to the device: each channel c / 255 x multiplier + offset,
    then red, green, blue x 128 and alpha x 255 (each step in 32-bit floats), clamped to 0..255 and truncated;
    answered red, green, blue, alpha."""
    scaled = [int(min(max(single(single(single(single(c / 255) * single(colour[k])) + single(colour[4 + k]))
                                     * (255 if k == 0 else 128)), 0.0), 255.0))
              for k, c in enumerate(argb_channels(argb))]
    return scaled[1:] + scaled[:1]


def drawer_fill(argb, colour=IDENTITY_COLOUR):
    """A fill's colour as the shape drawer draws it: its half-scale colour through the drawer's white texture,
    the stage doubling red, green and blue; answered alpha, red, green, blue."""
    tint = half_scale(argb, colour)
    return [modulate(tint[3], 255)] + [min(255, 2 * modulate(tint[c], 255)) for c in range(3)]


def full_scale(argb, colour=IDENTITY_COLOUR):
    """An item colour as the host's own pass draws a fill: each channel clamp(c / 255 x multiplier + offset)
    x 255, rounded; answered alpha, red, green, blue."""
    return [int(min(max(c / 255 * colour[k] + colour[4 + k], 0.0), 1.0) * 255 + 0.5)
            for k, c in enumerate(argb_channels(argb))]


def shape_item(f, number):
    """One item line of a shape (its words): ("fill", colour, points), ("bitmap", bitmap, colour, [left, top,
    right, bottom], [S0, T0, S1, T1]) or ("line", colour, segment coordinates)."""
    if f[0] == "bitmapfill":
        numbers = [number(v) for v in f[3:]]
        return ("bitmap", f[1], number(f[2]), numbers[:4], numbers[4:] or [0, 0, 1, 1])
    if f[0] in ("fill", "line"):
        return (f[0], number(f[1]), [number(v) for v in f[2:]])
    raise ValueError("shape items of kind %s are not drawn here" % f[0])


def read_bitmap(w, lines, i, number):
    """A bitmap block whose first line (its words) is w and whose rows start at lines[i]: (width, height,
    colours row by row) and the index after its end."""
    colours = []
    while lines[i][:1] != ["end"]:
        if lines[i]:
            colours += [number(v) for v in lines[i][1:]]
        i += 1
    width, height = int(w[2]), int(w[3])
    if len(colours) != width * height:
        raise ValueError("bitmap %s: %d colours for %d x %d" % (w[1], len(colours), width, height))
    return (width, height, colours), i + 1


def read_movie(path):
    """The subset of a movie source this scene draws: the stage colour, shapes (their items), bitmaps (width,
    height, ARGB colours row by row) and the movie's first frame's places (depth, character, clip depth)."""
    movie = {"background": (0, 0, 0), "shapes": {}, "bitmaps": {}, "places": []}
    lines = [re.findall(r'"[^"]*"|[^\s]+', line.split("#")[0]) for line in open(path)]
    lines = [w for w in lines if w]
    i = 0

    def number(w):
        return int(w, 16) if w.lower().startswith("0x") else float(w)

    while i < len(lines):
        w = lines[i]
        i += 1
        if w[0] == "stage":
            c = number(w[4])
            movie["background"] = ((c >> 16) & 255, (c >> 8) & 255, c & 255)
        elif w[0] == "shape":
            items = []
            while lines[i][0] != "end":
                items.append(shape_item(lines[i], number))
                i += 1
            movie["shapes"][w[1]] = items
            i += 1
        elif w[0] == "bitmap":
            movie["bitmaps"][w[1]], i = read_bitmap(w, lines, i, number)
        elif w[0] == "movie":
            frame, open_frame = 0, False
            while open_frame or lines[i][0] != "end":
                if lines[i][0] == "frame":
                    frame, open_frame = frame + 1, True
                elif lines[i][0] == "end":
                    open_frame = False
                elif lines[i][0] != "place":
                    raise ValueError("%s: %s is not drawn here" % (path, lines[i][0]))
                elif frame == 1:
                    p = lines[i]
                    if len(p) not in (3, 5) or (len(p) == 5 and p[3] != "mask"):
                        raise ValueError("%s: place options other than a mask are not drawn here" % path)
                    movie["places"].append((int(p[1]), p[2], int(p[4]) if len(p) == 5 else None))
                i += 1
            i += 1
        else:
            raise ValueError("%s: %s is not drawn here" % (path, w[0]))
    return movie


def to_frame(x, y):
    return (x, y * STAGE_TO_FRAME)


STAGE_MATRIX = (1, 0, 0, STAGE_TO_FRAME, 0, 0)   # a, b, c, d, tx, ty: the stage over the 640 x 512 frame


def mapped(world, x, y):
    """A point through a 2 x 3 matrix (a, b, c, d, tx, ty) as the player applies one."""
    return (world[0] * x + world[2] * y + world[4], world[1] * x + world[3] * y + world[5])


def covered_frame(picture_type, width, height, corners):
    """The pixels (x, y) whose centres the triangles (each three frame points) cover."""
    scratch = picture_type(width, height, (0, 0, 0))
    for a, b, c in corners:
        scratch.triangle(a, b, c, (255, 255, 255))
    return {(x, y) for y in range(height) for x in range(width) if scratch.rows[y][x] != (0, 0, 0)}


def covered(picture_type, width, height, corners):
    """The pixels (x, y) whose centres the triangles (each three stage points) cover."""
    return covered_frame(picture_type, width, height,
                         [(to_frame(*a), to_frame(*b), to_frame(*c)) for a, b, c in corners])


def fan(points):
    corners = [(points[k], points[k + 1]) for k in range(0, len(points), 2)]
    return [(corners[0], corners[k], corners[k + 1]) for k in range(1, len(corners) - 1)]


def line_pixels(x0, y0, x1, y1):
    """The pixels of one segment (frame coordinates), as the pipeline draws a line."""
    along_x = abs(x1 - x0) >= abs(y1 - y0)
    start, end = (x0, x1) if along_x else (y0, y1)
    span = end - start
    if span == 0:
        return []
    pixels = []
    for i in range(math.ceil(min(start, end) - 0.5), math.ceil(max(start, end) - 0.5)):
        t = (i + 0.5 - start) / span
        other = y0 + (y1 - y0) * t if along_x else x0 + (x1 - x0) * t
        pixels.append((i, math.floor(other)) if along_x else (math.floor(other), i))
    return pixels


def mask_pixels(picture_type, p, items, world):
    """The pixels a mask shape's items (fills only) mark, under the matrix `world` (stage to frame)."""
    triangles = []
    for item in items:
        if item[0] != "fill":
            raise ValueError("a mask of other than fills is not drawn here")
        triangles += [tuple(mapped(world, *corner) for corner in t) for t in fan(item[2])]
    return covered_frame(picture_type, p.width, p.height, triangles)


def draw_items(picture_type, p, items, bitmaps, world=STAGE_MATRIX, colour=IDENTITY_COLOUR, inside=None,
               fill_colour=drawer_fill):
    """Draws a shape's items over the picture p in order, under the matrix `world` (stage to frame pixels)
    and the colour transform `colour`; `inside`, when given, is the set of pixels the innermost open mask
    marked: bitmaps land only there. `fill_colour` gives a fill's alpha, red, green and blue: the shape
    drawer's (drawer_fill) or a host's own pass at full scale (full_scale)."""
    for item in items:
        if item[0] == "fill":
            if inside is not None:
                raise ValueError("a fill under a mask is not drawn here")
            a, r, g, b = fill_colour(item[1], colour)
            for t in fan(item[2]):
                p.triangle(*(mapped(world, *corner) for corner in t),
                           lambda old: tuple((s * a + d * (255 - a) + 127) // 255 for s, d in zip((r, g, b), old)))
        elif item[0] == "bitmap":
            _, bitmap, argb, (left, top, right, bottom), (s0, t0, s1, t1) = item
            if world[1] != 0 or world[2] != 0:
                raise ValueError("a turned or sheared bitmap is not drawn here")
            bw, bh, colours = bitmaps[bitmap]

            def texel(x, y):
                c = colours[y * bw + x]
                return ((c >> 16) & 255, (c >> 8) & 255, c & 255, (c >> 24) & 255)

            tint = half_scale(argb, colour)
            (x_left, y_top), (x_right, y_bottom) = mapped(world, left, top), mapped(world, right, bottom)
            rectangle = [((x_left, y_bottom), (x_left, y_top), (x_right, y_top)),
                         ((x_right, y_top), (x_right, y_bottom), (x_left, y_bottom))]
            for x, y in sorted(covered_frame(picture_type, p.width, p.height, rectangle)):
                if inside is not None and (x, y) not in inside:
                    continue
                s = s0 + (s1 - s0) * (x + 0.5 - x_left) / (x_right - x_left)
                t = t0 + (t1 - t0) * (y + 0.5 - y_top) / (y_bottom - y_top)
                sample = bilinear(texel, bw, bh, s, t)
                if modulate(tint[3], sample[3]) != 255:
                    raise ValueError("translucent bitmap pixels are not drawn here")
                p.rows[y][x] = tuple(min(255, 2 * modulate(tint[c], sample[c])) for c in range(3))
        elif item[0] == "line":
            if inside is not None:
                raise ValueError("a line under a mask is not drawn here")
            argb, points = item[1], item[2]
            tint = half_scale(argb, colour)
            if tint[3] != 255:
                raise ValueError("translucent lines are not drawn here")
            drawn = tuple(min(255, 2 * modulate(tint[c], 255)) for c in range(3))
            for k in range(0, len(points), 4):
                (x0, y0), (x1, y1) = mapped(world, *points[k:k + 2]), mapped(world, *points[k + 2:k + 4])
                for x, y in line_pixels(x0, y0, x1, y1):
                    if 0 <= x < p.width and 0 <= y < p.height:
                        p.rows[y][x] = drawn
        else:
            raise ValueError("%s items are not drawn here" % item[0])


def draw_ui_shapes(picture_type, path, width=640, height=512):
    movie = read_movie(path)
    p = picture_type(width, height, movie["background"])
    masks = []   # (clip depth, covered pixels), innermost last
    for depth, name, clip in sorted(movie["places"]):
        while masks and masks[-1][0] < depth:
            masks.pop()
        items = movie["shapes"][name]
        if clip is not None:
            masks.append((clip, mask_pixels(picture_type, p, items, STAGE_MATRIX)))
            continue
        draw_items(picture_type, p, items, movie["bitmaps"], inside=masks[-1][1] if masks else None)
    return p


# ---- Scene "ui-3d-view" -------------------------------------------------------------------------------------

def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def ui_3d_view(picture_type, background, width=640, height=512):
    """A UI 3D view on a 640 x 512 screen (tests/game/ui/framework/drawing/pictures/ui3dviewpicture_test.cpp):
    its default viewport (left 192 / W, top 77 / H, right (W - 66) / W, bottom (H - 102) / H) and view offset
    (-0.25, -0.25, 0.125), one model of radius 0.8 at the origin with no rotation and zoom 1, a box whose corners
    lie on that sphere (half side 0.8 / sqrt 3). The eye lies along the offset, normalised, at the distance
    (r sin 1.0908 / sin 0.47997 + r) x 1.05, looking at the origin with up +z; the projection has the field of
    view 55 x H / W degrees, the rectangle's aspect and the near and far planes the distance less and plus
    1.1 r, and maps onto the rectangle (x from its left edge, y down from its top). Each corner, held as
    32-bit floats, lands on the nearest sixteenth of a pixel; the three faces that look toward the eye (x = -h
    red, y = -h green, z = +h blue) cover the pixels whose centres they hold (each face two triangles, the
    top-left rule), unlit, over the background."""
    p = picture_type(width, height, background)
    r = 0.8
    h = f32(r / math.sqrt(3.0))
    offset = (-0.25, -0.25, 0.125)
    length = math.sqrt(sum(c * c for c in offset))
    direction = [c / length for c in offset]
    distance = (r * math.sin(1.0908) / math.sin(0.47997) + r) * 1.05
    eye = [c * distance for c in direction]
    near, far = distance - 1.1 * r, distance + 1.1 * r
    left, top = 192.0, 77.0
    right, bottom = width - 66.0, height - 102.0
    aspect = (right - left) / (bottom - top)
    cot = 1.0 / math.tan(math.radians(55.0 * height / width) / 2.0)

    def normalised(v):
        n = math.sqrt(sum(c * c for c in v))
        return [c / n for c in v]

    def crossed(a, b):
        return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]

    def dot(a, b):
        return sum(x * y for x, y in zip(a, b))

    back = normalised(eye)
    side = normalised(crossed((0.0, 0.0, 1.0), back))
    up = normalised(crossed(back, side))

    def screen(point):
        rel = [c - e for c, e in zip(point, eye)]
        x, y, w = cot / aspect * dot(rel, side), cot * dot(rel, up), -dot(rel, back)
        if not near <= w <= far:
            raise ValueError("a corner outside the view's depth range is not drawn here")
        px = f32(left + (right - left) / 2.0 * (1.0 + x / w))
        py = f32(top + (bottom - top) / 2.0 * (1.0 - y / w))
        # The nearest sixteenth, halves away from zero.
        return tuple(Fraction(int(math.copysign(math.floor(abs(f32(c * 16.0)) + 0.5), c)), 16) for c in (px, py))

    faces = (([(-h, -h, -h), (-h, h, -h), (-h, -h, h), (-h, h, h)], (255, 0, 0)),
             ([(-h, -h, -h), (h, -h, -h), (-h, -h, h), (h, -h, h)], (0, 255, 0)),
             ([(-h, -h, h), (h, -h, h), (-h, h, h), (h, h, h)], (0, 0, 255)))
    for corners, colour in faces:
        s = [screen(c) for c in corners]
        p.triangle(s[0], s[1], s[2], colour)
        p.triangle(s[2], s[1], s[3], colour)
    return p
