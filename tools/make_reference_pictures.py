#!/usr/bin/env python3
"""Writes the reference pictures of the picture tests (tests/data/pictures/*.png, 8-bit RGB PNG).

The pictures are drawn here from the scenes' shapes alone, with nothing of the program's own rasteriser:
filled rectangles given by their pixel ranges and flat triangles covered by the drawing rules every frame
follows:
  - a pixel is covered when its centre (x + 0.5, y + 0.5) lies inside the triangle (y grows down, the origin
    is the top left corner);
  - a centre exactly on an edge is covered only when that edge is a top edge (horizontal, the triangle below
    it) or a left edge (the triangle to its right), so that triangles sharing an edge never both cover it.
Each scene gives two pictures (a scene without display-copy taps only the first):
  <name>-efb.png    what the scene leaves in the frame buffer (8 bits a channel)
  <name>-shown.png  what the screen shows after the display copy: every line weighs the line above, itself
                    and the line below by the copy's taps (their sum is 64; lines beyond the copied area repeat
                    its first or last line; the sum is divided by 64 rounding down), then each pixel pair is
                    stored as YUV 4:2:2 (BT.601 limited range, the pair's chroma from its mean colour) and
                    decoded again.

Scene "raster-scene", a 640 x 512 frame (the 50 Hz mode) that the engine's graphics device draws with the
pixel pipeline on, over a frame buffer filled with black; the colours are what its 8-bit frame buffer holds.
Every draw is scissored to the whole frame, x 0..639.
  clear          x 0..639, y 0..511 (0, 0, 51)            ClearRect (0, 0, 640, 512), colour (0, 0, 0.2, 1)
  rectangle      x 160..479, y 128..383  (127, 63, 0)     DrawRect (0.25, 0.25)-(0.75, 0.75), colour (1, 0.5, 0, 1)
  rectangle      x 40..119,  y 32..159   (0, 127, 0)      DrawRect (0.0625, 0.0625)-(0.1875, 0.3125), (0, 1, 0, 1)
  rectangle      x 520..599, y 256..383  (0, 0, 127)      DrawRect (0.8125, 0.5)-(0.9375, 0.75), (0, 0, 1, 1)
  lit strip      x 40..279,  y 416..447  (127, 127, 127)  a quad strip facing a white directional light
  lit triangles  (320, 400) (600, 400) (600, 496) and (320, 400) (600, 496) (320, 496) split at their
                 shared edge: the first (127, 127, 127), the second (63, 63, 63) (a light half as bright)
The display copy's taps are the graphics device's: 4 4 16 16 16 4 4 (8 above, 48 the line, 8 below).

Scene "scene-squares", a 640 x 512 frame over black in which the level's order table draws three squares of
alpha 0.5 (128 of 255) back to front, each blended as (source x 128 + frame x 127) / 255, rounded:
  red    x 120..359, y 96..335    farthest
  green  x 200..439, y 160..399
  blue   x 280..519, y 224..463   nearest

Scene "raster-textured", a 160 x 128 frame that the substitute's pixel pipeline draws through the GX calls
over black, with a checker texture of 8 x 8 texels, texel (i, j) light (230, 200, 150) when i + j is even and
dark (60, 90, 140) when odd, sampled nearest and repeated; each pixel takes the texel its centre falls in.
Every textured colour is the vertex or lit colour times the texel, rounded as (a x (t + t // 128) + 128) // 256
for each channel (so that a texel of 255 leaves a unchanged):
  floor   x 0..159, y 0..127    unlit white, 8 x 8 pixels a texel from the top left: texel (x // 8 mod 8,
                                y // 8 mod 8)
  panel   x 40..119, y 32..95   vertex colour (255, 200, 100) lit by ambient 0.2 and a light of 0.6 facing it:
                                (204, 160, 80); 10 x 8 pixels a texel from its top left, texel
                                ((x - 40) // 10, (y - 32) // 8)

Scenes "scene-floor-noon" and "scene-floor-night", a 640 x 512 frame over black holding a 4 x 4 floor seen from
above (x 160..479, y 96..415: 80 pixels a tile), grey (128 of 255), lit by a level's outdoor lights after
the time of day of a two-key table:
  key 0.0 (night)  sun light (0.2, 0.25, 0.5) x 0.5, ambient (0.05, 0.08, 0.2) x 1.0, sun pitch -60 degrees
  key 12.0 (noon)  sun light (1.0, 0.95, 0.85) x 0.6, ambient (0.3, 0.3, 0.35) x 0.8, sun pitch -90 degrees
At hours 0 and 12 the keys hold unblended. The sun shines along (cos p, 0, sin p), so an upward floor takes
-sin p of it; each colour is held in 0..1 and stored as a byte (x 255, rounded) for the ambient register and
the light, and the floor is 128 x min(ambient + light x (-sin p), 255) / 255, rounded.

Scene "texture-classes", a 640 x 512 frame over black that the graphics device draws with the pixel pipeline
on: six rectangles of 16 x 16 pixels, x left..left + 15 and y 248..263 with left 64 + 96 k for k = 0..5, each
showing one 16 x 16 texture one texel a pixel (texel (x - left, y - 248)), its colour alone (no vertex colour,
opaque). The textures are written as the formats store them; the colours are what those values decode to
(a 5-bit field widened as v << 3 | v >> 2, a 6-bit one as v << 2 | v >> 4, a 4-bit one as v x 17, a 3-bit
alpha of 7 is opaque):
  k 0  32-bit colour      texel (x, y) = (16 x + 8, 16 y + 4, 255 - 8 (x + y)), opaque
  k 1  RGB5A3             rows 0..7 opaque 5:5:5 (2 x + 1, 31 - 2 y, x + y); rows 8..15 the 4:4:4 form with
                          alpha 7, (15 - x, y, x y mod 16)
  k 2  block-compressed   4 x 4 blocks of 4 x 4 texels; block (bx, by) has the RGB565 colours
                          A = (7 + 8 bx, 15 + 16 by, 31 - 4 (bx + by)) and B = (2 + bx, 3 + 5 by, 4 + 2 bx)
                          (A > B): when bx + by is even the block stores A, B and texel (x, y) in it takes
                          index (x + 2 y) mod 4 of A, B, (2 A + B) / 3, (A + 2 B) / 3; when odd it stores
                          B, A (the three-colour form) and takes index (x + y) mod 3 of B, A, (A + B) / 2
                          (each channel of the mixes widened first, the division rounding down)
  k 3  4-bit indices      texel index (x + 5 y) mod 16 into 16 RGB5A3 entries, entry i opaque
                          (31 - 2 i, 2 i, 7 i mod 32)
  k 4  8-bit indices      texel index x + 16 y into 256 RGB5A3 entries, entry i opaque
                          (2 (i mod 16) + 1, 2 (i div 16), 11 i mod 32)
  k 5  8-bit indices      texel index (3 x + 7 y) mod 64 into 64 entries of 32 bits (red, green, blue,
       32-bit palette     alpha), entry i (4 i + 2, 255 - 4 i, 37 i mod 256, 255)

Scene "floor-patterns", a 640 x 512 frame over black in which the lot's floors draw one room's floor seen from
above (tile unit (column c, row r) at pixel (64 + 64 c, 64 r)). The lot is 8 x 8 tiles; tiles (x, y) with x and
y in 1..6 are the room's floor, drawn with x as the row and y as the column: pattern 1 on columns 1..3, pattern
2 on columns 4..6, except tile (6, 3), which has no floor, and three tiles split by the diagonal from their
corner (column y, row x) to (column y + 1, row x + 1), each half in its own pattern: the half below the
diagonal (the first in its row) and the half above it are (3, 4) pattern 1 (continuing its row's pattern 1
run) and 2, (5, 2) pattern 2 (after a pattern 1 tile) and 1, (6, 4) pattern 1 (after the tile without floor)
and 2. The only light is the
room's ambient light, grey 0.75 at intensity 1. The patterns' shaders have flat ambient colours, pattern 1
(1.0, 0.5, 0.25) and pattern 2 (0.25, 0.75, 1.0). Each vertex colour channel is 128 x ambient colour x grey
(cut to a whole number, at most 255) with alpha 128 (128 stands for full light), and the shaders blend by that
alpha over the frame as the squares above do: (vertex x 128 + frame x 127) / 255, rounded.

Scenes "wall-runs-mode0" and "wall-runs-mode2", a 640 x 512 frame over black in which the lot's wall faces
draw a 4 x 4-tile walled room seen from above (world (x, y) at pixel (64 + 64 x, 64 + 64 y)). The lot is 8 x 8
tiles; the room is tiles (x, y) with x and y in 1..4, walls on edge 1 of column x = 1, edge 4 of x = 4, edge 2
of row y = 1 and edge 8 of y = 4; each wall has a face in the tile on either side, 32 faces. A face of edge e
on tile (x, y) has orientation o = log2 e and is placed by a turn of -o x 90 degrees about z (row vectors:
(u, v) becomes (u cos t - v sin t, u sin t + v cos t)), then moved to world (y + 0.5, x + 0.5). Every test
wall model holds five unlit strips of one vertex colour each, in 64ths of a tile: part k from u = -25 + 10 k to
-15 + 10 k, v from -32 to -26 (the face's own tile, at its edge, clear of the corners); colours part 0 (200, 40, 40), part 1 (40,
200, 40), part 2 (40, 40, 200), part 3 (220, 200, 40), part 4 (200, 40, 220). Wall mode 0 stands every face:
parts 0, 1, 3 and 4 are drawn; wall mode 2 cuts every face away: parts 0, 2 and 4. A strip covers the pixels
from its smaller corner to its larger corner less one on each axis.

Scene "static-models", a 640 x 512 frame over black in which static model instances draw their models through
the console frame device, seen through the device's pixel projection (a model unit is a pixel), unlit, each
square of one vertex colour. A square of side s at corner (x, 0) of a model of scale k, placed at (px, py),
covers x px + k x .. px + k (x + s) - 1 and y py .. py + k s - 1:
  red    model scale 2, placed at (80, 96): square (0, 0) side 40          x 80..159,  y 96..175
  green  model scale 3, placed at (240, 96): square (0, 0) side 40         x 240..359, y 96..215
  blue   the same green model's other group (listed before the green square), square (30, 0) side 40, of a
         blending pass, drawn after the others by the order table: opaque (alpha 255), so over the green
         square's last 30 columns it shows its own colour               x 330..449, y 96..215

Scene "anim-bar", a 640 x 512 frame over black that the graphics device draws with the pixel pipeline on: a
bar of two halves, each bound to one bone of a two-bone skeleton and given in pixels at depth 0.5, posed by
an animation that turns bone 1 by 90 degrees about z about its pivot (300, 250) (x right, y down: a point
(px, py) goes to (300 - (py - 250), 250 + (px - 300))), vertex colours alone:
  half 0  red (255, 0, 0)    corners (200, 240)-(290, 260), not moved: x 200..289, y 240..259
  half 1  green (0, 255, 0)  corners (310, 240)-(410, 260), turned to (290, 260)-(310, 360): x 290..309,
                             y 260..359

Scene "emitter-sprites", a 640 x 512 frame over black in which one emitter instance draws its particles as
sprites through the level's order table and the console frame device, seen through the device's pixel
projection (a unit is a pixel). The emitter's texture is 16 x 16, 32-bit, clamped, filtered bilinearly: a
sheet of 2 x 2 cells of 8 x 8 texels, cell k = x div 8 + 2 (y div 8) of colour CELL[k] =
(220, 60, 20), (40, 200, 30), (30, 80, 180), (210, 190, 40) with blue raised by 8 (x mod 8), except each
cell's first row, which is white. Eight particles, each a sprite of 64 x 64 pixels (half sizes 32) with
angle 0, turned so that the rectangle's top shows at the top of the screen, centred at
(112 + 144 (i mod 4), 144 + 192 (i div 4)), frames 0, 1, 2, 3, 3, 2, 1, 0; frame f shows cell f
(rectangle (0.5 (f mod 2), 0.5 (f div 2)) to 0.5 more). A sprite covers x cx - 32 .. cx + 31 and
y cy - 32 .. cy + 31; pixel (x, y) samples the texture at s = uMin + (x + 0.5 - (cx - 32)) / 128,
t = vMin + (y + 0.5 - (cy - 32)) / 128: the four texels around (16 s - 0.5, 16 t - 0.5) (clamped to the
texture), weighted by its fraction in 1/255 steps f = int(fraction x 255 + 0.5), mixed as
(a (256 - w) + b w + 128) div 256 with w = f + f div 128, across first, then down. The sprites' vertex colour
is 140 (colour 1.0 x 140) with alpha 116 (1.0 x 116); the stage multiplies it by the texel the same way and
doubles the colour (at most 255), not the alpha: alpha 116 (the opaque texel's alpha times 116). The sprite
blends over black by its alpha: (colour x 116 + 127) div 255.
Scene "lot-lit-cubes", a 640 x 512 frame over black in which house 8's lot level at 12:00 draws two
instances of a unit-cube test model (corners 0..1, one group a face, each face its own normal) bound at
model scale 2, through the level's draw with the console frame device and the substitute's lighting. The
view is an oblique one with an identity view matrix: world (x, y, z) lands on pixel (X + 40 x + 20 y,
Y - 40 z - 20 y) for (X, Y) = (80.25, 400), the depth growing with -x / 2 + y - z / 2. The
lighting comes from the house's 12:00 key of the day table, read from src/game/lot/lightingpresets.cpp:
  left cube   outdoors (room 0), at world (1, 0, 0): the level's ambient light (ambient colour x
              intensity) and its sun (sun-light colour x intensity, direction from the pitch and yaw:
              (cos p cos y, cos p sin y, sin p))
  right cube  in room 1, at world (6, 0, 0): room 1's light alone (room-light colour x intensity x the
              room's portal factor, 1.0 for a room without portals)
The device halves every light colour it is handed; the channel's ambient register is the halved ambient
(x 255, cut to a whole number), each light's colour register the halved colour the same way, and a face's
colour is 255 x min(1, ambient / 255 + sum of light / 255 x max(0, normal . -direction)). The three faces
that face the eye show: the front (normal -y), the top (+z) and the right side (+x).
Scene "particle-burst", a 640 x 512 frame over black in which one effect emitter draws a burst of 16
particles through the console frame device, seen through the device's pixel projection (a unit is a pixel).
The burst is sequenced: particle k (0..15) is born at (64 + 32 k, 256), 32 k along x from the emitter, with
size 8 + 2 k; at age 0.5 it has grown by 8 a second to 12 + 2 k, held at the maximum 40. Each is an unturned
square of that side around its centre (its half side a hair below half the size, so every edge falls between
pixel centres): x cx - h .. cx + h - 1, y 256 - h .. 256 + h - 1 with h = side / 2. Its vertex colour is
(100, 0, 0) at full alpha; the 4 x 4 texture is (200, 200, 200) in every texel. The colour stage takes the
vertex colour times the texel, rounded as in "raster-textured" (79), and doubles it (a vertex colour of 128
stands for full light): (158, 0, 0). Squares overlap their neighbours in that one colour.

Scene "object-models-lit", a 640 x 512 frame over black in which a lot level draws two object models of one
type through the level's draw, the console frame device and the substitute's lighting, seen through the view
of "lot-lit-cubes" (world (x, y, z) on pixel (80.25 + 40 x + 20 y, 400 - 40 z - 20 y)). The type's one
graphic state binds a box model, x -0.4..0.4, y -0.2..0.2, z 0..0.6 in model units (model scale 1), one
group a face. The objects stand on tiles (2, 1) and (2, 6) facing direction 2 (a quarter turn), lot origins
0.5: in tile terms the model point (u, v, w) turns to (-v, u, w) and moves to the tile's centre, and the
tile's x and y are exchanged into the engine's, so the box's corner (u, v, w) stands at world
(u + tile y + 0.5, tile x + 0.5 - v, w): the length along the engine's x, the model's +y face looking along
-y. The level's one room, the outdoors, holds an ambient light (0.2, 0.2, 0.2) and a directional light
(0.6, 0.5, 0.4) along (-0.48, 0.6, -0.64), both at intensity 1, lighting faces as in "lot-lit-cubes"
(the halved colours, cut to bytes). The second box is highlighted for view 0, the active view, and the level's
update (one frame of 0.875 s) has advanced its flash timer to t = 0.875 x 0.2 = 0.175: with m the length of
the ambient colour plus that of the light's colour, the weight is w = max(m, 1.3) x 0.6 x (1 - t / 0.35)
(0.39 here), W = min(w, 1); the ambient becomes ambient + (w x (1.0, 1.0, 0.65) -
ambient) x W and the light's colour is scaled by 1 - W. The three faces that face the eye show: the front
(normal -y), the top (+z) and the right side (+x).

Scene "hedge-row-and-sofa", a 640 x 512 frame over black seen and lit as "object-models-lit" (its view, its
ambient and directional light, no highlight), in which a lot level (origins 0.5) draws two kinds of object
model. Three hedges on tiles (3, 1), (3, 2) and (3, 3) bind a box x -0.3..0.3, y -0.3..0.3, z 0..0.5 (model
units, model scale 1); each has a hedge beside it along tile y, so each is stretched 1.32 along tile y (the
engine's x) about its tile's centre and turned a quarter whatever its direction: the box stands at world
(tile y + 0.5 + 1.32 u, tile x + 0.5 - v, w) for its model point (u, v, w). A sofa, a group of two parts on
tiles (6, 2) and (7, 2) facing direction 0, binds a box x -0.8..0.8, y -0.3..0.3, z 0..0.4 placed at the centre
of its tiles' squares, tile (7.0, 2.5) with the origins: its point (u, v, w) stands at world (2.5 + v, 7.0 + u,
w). Each box shows the three faces that face the eye (the front, normal -y, the top and the right side, +x),
lit as in "lot-lit-cubes".

Scenes "depth-of-field" and "motion-blur", a 640 x 512 frame that the console device's frame-effect passes
draw over frames filled with rectangles (x left..right, y top..bottom, inclusive; every edge on an even
pixel, every colour one that RGB565 keeps), the current camera's viewport being x 0..511, y 0..511 (0, 0, 0.8,
1): the columns from 512 keep the frame as it was. RGB565 keeps a channel's top 5 bits (green 6), widened
as in "texture-classes"; textures are sampled as in "emitter-sprites" (bilinear, clamped, weights in 1/255
steps), at the pixel centre (s, t) running 0..1 over the quad. The composite of a pixel is, each channel,
min(255, min(255, 4 x (second x c1)) + first x c0), a product v x f being (v (f + f div 128) + 128) div 256.
  depth-of-field  blur 1.0, tint (0.7, 0.7, 0.7): c0 = 0, c1 = 44. The viewport is copied (RGB565), drawn
                  as a 256 x 256 square (s = (i + 0.5) / 256 over the 512 x 512 copy) and kept as RGB565;
                  the composite's second texture is that square over the viewport, its first the copy.
  motion-blur     blend 0.7: c0 = 76, c1 = 44. The previous frame is the previous picture halved into 320 x 256
                  (each texel the mean of 2 x 2 pixels, (sum + 2) div 4, kept as RGB565); the composite's
                  second texture is it over the viewport's part (s from 0 to 0.8), its first the copy.
Scene "bloom", the frame of "depth-of-field" (its rectangles and checker) bloomed through the same passes with
a tuned bloom: frame amplification 0.75, threshold 0.375, bloom amplification 0.875, frame blends "10" 1.0 and
"11" 0.75. The bright pass draws the copy as a 128 x 128 square (s = (i + 0.5) / 128 over the 512 x 512 copy)
through three stages with the factors as bytes, truncated (191, 95, 223): v x 191, then less 95 (held at 0),
then x 223 (products as in the composite); the square is kept as RGB565. The composite's second texture is
that square over the viewport, its first the copy, with c0 = 0.75 x 255 = 191 and c1 = 1.0 x 0.25 x 255 = 63.
Scene "wall-room-highlight", a 640 x 512 frame over black seen through the view of "lot-lit-cubes" (world
(x, y, z) on pixel (80.25 + 40 x + 20 y, 400 - 40 z - 20 y)): the faces of a room of tiles 1..2 walled all
round (16 faces, placed and coloured as in "wall-runs-mode0", parts 0, 1, 3 and 4, their strips lying on the
floor), then the highlight of the room's four runs in the wall set's order (edges 8, 4, 2, 1). A run from
tile s to tile e has its face ends A and B at the tiles' world points (tile y + 0.5, tile x + 0.5) moved by
the edge's offsets (edge 8: (0.45, -0.55) and (0.45, 0.55); 4: (-0.55, 0.45) and (0.55, 0.45); 1: (-0.55,
-0.45) and (0.55, -0.45); 2: (-0.45, -0.55) and (-0.45, 0.55)), then 0.04 along the face normal
(-d.y, d.x) of d = (B - A) / |B - A|, turned round for edges 2 and 4. Each highlight is the quad A, B at
heights 0 and 3, drawn untextured in vertex colour 128 at alpha 128 over the frame: (128 x 128 + frame x 127
+ 127) / 255 per channel, one quad after the other.
Scenes "lot-camera-zoom4" and "lot-camera-zoom15-yaw90", 640 x 512 frames over black: the lot of
"lot-lit-cubes" (house 8 at 12:00, the scale-2 cubes at world x 1 outdoors and x 6 in room 1, lit as there)
seen through player 0's lot camera with the tuning's defaults, focused on (x, y, 1.25): zoom 4 at yaw 0 on
(1.1, -2.58), and zoom 15 at yaw 90 on (4.6, 1.17). The zoom fraction f = (zoom - 4) / 11 gives the pitch
6 + 29 f and the field of view (55 (1 - f) + 65 f) x 512 / 640 (the screen's height over its width); the
eye is the focus plus zoom x the orbit direction: (-1, -1, 0) / sqrt 2 raised by the pitch, then turned by
the yaw counter-clockwise about +z. The view looks from the eye at the focus with +z up; the projection has
that field of view across the height and the renderer's aspect 4 / 3, and the viewport is the whole screen:
a point at (x, y, -w) in view space lands on pixel (320 (1 + x cot / (4/3 w)), 256 (1 - y cot / w)) with
cot = 1 / tan(fov / 2). The pixel pipeline snaps corners to the nearest sixteenth of a pixel; the foci are
chosen so that no corner lies near a rounding tie. The cubes carry only the faces that face the eye (faces
turned away would meet the shown ones at equal depth along their edges).

Scenes "selection-marker-near" and "selection-marker-far", a 640 x 512 frame over black in which player 2's
selection marker draws its model through the console frame device and the substitute's lighting, seen
through the view of "lot-lit-cubes" (world (x, y, z) on pixel (80.25 + 40 x + 20 y, 400 - 40 z - 20 y)).
The model is a box, x and y -0.2..0.2, z 0..0.5 in model units (model scale 1), one group a face; the
marker rests at (4, 2, 2), its camera idle at zoom fraction f (0 near, 1 far), so the model scale is
s = 1 + (2.25 - 1) f. The frame time is 0: the model is unturned and at the low end of its bob, its base
0.62 - 0.03 above the marker, raised by half the model's height times (s - 1) when s exceeds 1; the box
spans x 4 +- 0.2 s, y 2 +- 0.2 s, and 0.5 s upwards from its base. Its light is the marker's own: the
colour (0.51, 1.22, 1.99) of player 2 as a directional light, the colour x 0.3 as ambient, the direction
(-d.y, d.x, 2) normalised, from the camera's viewing direction d = focus - eye = (0.9, 1.2, -4.0) and the
marker's height 2, lighting faces as in "lot-lit-cubes" (the halved colours, cut to bytes). The three faces
that face the eye show: the front (normal -y), the top (+z) and the right side (+x).

Scene "object-models-on-floor", the boxes of "object-models-lit" (the same tiles, facing, lights, highlight and
view) each standing on a floor tile of the lot drawn by the lot's floors, lit by the same outdoor lights: tile
(x, y) covers world x from tile y to tile y + 1 and y from tile x to tile x + 1 at height 0; every other tile
carries no floor. The floor pattern's shader has the ambient and diffuse colour (0.9, 0.8, 0.6); each vertex
colour channel is 128 x (pattern ambient x ambient + pattern diffuse x light x f), cut to a whole number (at
most 255), f = 0.64 the part of the light an upward floor takes (minus the light direction's height), with
alpha 128, blended over the frame as in "floor-patterns": (vertex x 128 + frame x 127) / 255, rounded. The
floor lies under the boxes: the boxes cover it where they stand in front of it.

Scene "sample-lot", a 640 x 512 frame of the game as it plays the sample disc's lot 1 on the virtual clock,
with its display copy (the device's taps), as tests/gamehost/lotframe_test.cpp dumps it: the lot level of the
house in tools/sample_disc/house.txt seen through player 1's lot camera at the run's zoom 4, yaw 0 and focus
(10, 10) (the camera's defaults, which it keeps while it follows no one; eye about (7.19, 7.19, 1.67), just
outside the living room's near corner), lit by the day table at the run's game clock, day 0 11:59:10 (the
family's day starts at the "morning" of tools/sample_disc/neighborhood.txt, 11:58, and the frame comes 70 game
seconds later; the keys of src/game/lot/lightingpresets.cpp on either side blended linearly by the hour), with
the sample root movie's title card over it as in "sample-boot-card", the HUD's movie over that
(tools/sample_disc/movies/q7x_hud.txt, loaded by the root movie on "_level1" as live play begins and shown by
the HUD a few frames later, drawn as the card is: its panel's first frame, the second player's icons clear, its
clock and reputation fields showing what the HUD last wrote, SAMPLE_LOT_HUD_TEXTS, and player 0's mode panel
in the bottom-left corner, which the game shows with the HUD: its clips' first frames, the mood meter empty
while nobody is selected, the arrows and the pause and fast-forward icons hidden, its clock in the box of the
clock and money, the money still empty); the game flow's copyright
line no longer shows: the run's road through the main menu (the recorded input of `make run`) stays in the
start screen and the main menu past the 5 s after which they fade it out. Scene "sample-lot-hud", the HUD's
corner of "sample-lot" (its stage's x 400 to
624, y 16 to 96, the frame's pixels that cover), the part of the frame the HUD draws.
Scene "sample-lot-afternoon", the same view of the same run at day 0 12:01:02, the afternoon. Every surface is drawn
as the pixel pipeline draws its triangles, in 32-bit floats: the clip coordinates (the projection maps the
near plane, 2.0 at zoom 4, to z = -w and the far plane, 2000, to z = 0); a triangle with a corner outside
the clip volume cut against its six planes in turn and drawn as a fan; the corners' pixel positions snapped
to the nearest sixteenth (halves away from zero); the depth in 24-bit units (depth range 0..1) as a plane over
the triangle, set up from the unsnapped corners and evaluated at each pixel's centre, rounded; a pixel drawn
where its depth is no greater than the buffer's. A strip of corners c0, c1, c2, ... makes the triangles
(c0, c1, c2), (c2, c1, c3), (c2, c3, c4), ... Tile (x, y) covers world x from y to y + 1 and y from x to
x + 1. In order:
  outdoor floor  the tiles inside the lot's outermost ring that no room covers: where no "ground" line of
                 house.txt floors them its pass colours white, each vertex colour channel 128 x (ambient + sun
                 light x f), cut to a whole number (at most 255), f = -sin(sun pitch), alpha 128, blended over
                 black as in "floor-patterns"; the ground's patterns (grass, a path) as a room's floor is
                 drawn, under the outdoors' light: 128 x (pattern colour x ambient + pattern colour x sun light
                 x f), before any build as after one
  room floors    each room's tiles in its pattern's lit shader (tools/sample_disc/lot.txt) under the room's
                 light: the room light's colour x intensity x the room's portal factor as ambient alone (the
                 factor 1 + 0.25 x min(1, the room's tiles holding a door or window part / its area): the
                 living room's front door makes it 1 + 0.25 / 24)
                 (each floor a strip a row of tiles x and a stretch of one room's tiles along y: the corner
                 pairs (world x, y = row) and (x, row + 1) for x from the stretch's first tile to its end);
                 every pattern's lit colour, ground or room, doubled with its texture (lot.txt names it,
                 textures.txt describes it: tools/reference_textures.py) sampled at the run's coordinates
                 (u the tiles from minus half the run's length, rounded down, along it; v 0 on the near side,
                 1 on the far), interpolated with perspective
  shadows        each person's shadow, drawn in the pass of the room it stands in
                 (tools/reference_kin_shadow.py): the level's unit shadow quad moved to the body centre at
                 height 0, a strip of four corners drawn over the floor without the depth test (before
                 the walls and anything standing there), black blended at the alpha byte int(0.35 x 255)
  walls          on every tile edge between two rooms or a room and the outdoors, a face on either side in
                 the plane half the thickness off the edge into its tile, along the edge to each end where
                 the wall goes on past it (the same line goes on, or a wall meets the corner on the face's
                 side) and half the thickness past an end where it does not, 0..HEIGHT, lit (material
                 colour of lot.txt) by its tile's room (the outdoors: the ambient and the sun), and its
                 unlit cap over the half thickness at HEIGHT, as far as the face but at the second end
                 (the piece's +x) of an outer corner (a wall meets the corner on the far side), where the
                 cap stops at the edge's end;
                 faces turned from the eye are not drawn. Each wall piece draws its parts in order: the
                 face below the cut (0..CUT of lot.txt) and above it, each a strip from the piece's +x end
                 (+x = the face's normal x up) along the bottom first, then the cap, a strip from the edge's
                 line to the face. The edge of a door or window (objects.txt's "opening" lines placed by
                 house.txt) takes its kind's opening piece on both faces (lot.txt's "opening" line): the
                 face beside, below and above the hole in each band, the jambs (facing into the hole), the
                 sill and the lintel through the half thickness, each lit by its own normal on the part of
                 its height, and the caps split beside the hole where it passes their height; every quad of
                 a part in turn. The faces' parts (not the caps) are doubled with the wall's texture
                 (lot.txt), sampled at (x + 0.5, z) of the piece's own space. Live play fades the walls between the eye and the focus (the cutaway):
                 each face's fade f comes from the centre of its piece's box on the ground, against the band
                 2.55 wide from the eye to the focus and one unit past it (the largest of the signed
                 distances to its two sides and its far end, + 1.71, / 3.21; 1 from 1 up, 0 below 0.05): a
                 face with f 1 draws as above; with f 0 (cut away) the face below the cut and the cap at
                 the cut height; any other waits for the end of the level (after the people), where the
                 faded faces draw from the farthest centre to the nearest (the distance on the ground from
                 the eye, in 32-bit floats; at equal distances the piece the lot made first first: see
                 wall_piece_order), each its cap at the top, its cap at the cut, the face above the cut and
                 the face below it, at the opacities 0.4 f, 1 - f, f and 1: a part below opacity 1 is
                 blended over the frame as source alpha (the opacity x 255, cut to a byte) over its inverse,
                 rounded; an object the cutaway's region fades (a moment's object alphas) joins them at its
                 model's centre
  objects        each the parts of tools/sample_disc/object_shapes.txt (an object without parts: its box of
                 objects.txt) on its tile, each part a box in its colour, lit by its room, all six faces in
                 the model's order through the depth test (the models are drawn without culling); an object
                 whose whole box the cutaway's cull volume holds (the volume from the eye through the
                 stand-in cursor, 1 wide and 1.25 high across the view at the focus) is not drawn: the bed;
                 then each door's or window's lead part, one box in its kind's hole ("opening" of lot.txt,
                 0.02 short of the hole's sides and top), its thickness across the edge's line, centred there
                 (its model's origin at its tile's centre), lit by the room its wall piece has on the far side
                 of the wall's line (toward +x or +y: the lead's own tile on an x-minus or y-minus edge, the
                 tile across an x-plus or y-plus one)
  people         the second person, then the first, at the run's places, each as its body at game detail
                 (tools/reference_body.py: the parts of the body's draw order, each box of body_shapes.txt in
                 the colour its page shows, lit as a lit face below in white material colours by the person's
                 lights, then doubled with the page's colour: the person's room's lights with the ambient
                 lifted to the least luminance and the camera's grey key light, see kin_light_set): the box's
                 six faces each a strip of its four corners, through the depth test; the person's matrix
                 turns the body by the run's facing about z and moves it to the run's place, and the tracks
                 posing it at the frame (tools/sample_disc/animations.txt, posed by tools/reference_anim.py at
                 the run's times, blended by their weights: tools/reference_lot_people.py) move each bone from
                 its rest place, so a body point stands at the place plus that point and its bone's move, turned
A lit face is 255 x min(1, ambient register + light register x max(0, normal . -direction)) / 255, each
register the halved light times the material colour, cut to a byte. Every draw is scissored to the whole frame
(see "raster-scene").

Scene "sample-boot-card", frame 25 of the lot-frame test's run (tests/gamehost/lotframe_test.cpp), a boot
frame: black, with the sample root movie's title card (tools/sample_disc/movies/q7x_root.txt) drawn by the game's
UI host as "jot-render-scene" draws a movie (below), but each shape through the UI's shape drawer as in
"ui-shapes": its fills at the drawer's half-scale colours doubled through its white texture, its divider line,
and its house picture (a bitmap fill) only where the house outline before it marks as a mask, and its caption
field's initial text in the UI font (tools/reference_movie_text.py); its 640 x 448 stage stretched over the
640 x 512 frame (y x 512 / 448: the host's orthographic camera of the stage over the whole viewport).

Scene "jot-render-scene", a 320 x 240 frame that the vector-UI player draws through a host drawing each shape's
solid triangles through the GX calls (tests/external/jot/jotrenderpicture_test.cpp), from the movie source
tests/data/movies/render-scene.txt read here as well: over the stage colour, each timeline's first frame in
depth order, a sprite's children under its matrix and colour transform (matrices concatenated, colour
multipliers multiplied and offsets added, a place's colour bytes read as byte / 255); each fill fanned from its
first point into triangles, its ARGB channels c each clamp(c / 255 x multiplier + offset) x 255, rounded, and
blended over the frame as (source x alpha + frame x (255 - alpha) + 127) // 255.

Scene "jot-properties-scene", a 320 x 240 frame drawn as "jot-render-scene" from the movie source
tests/data/movies/properties-scene.txt, whose first frame's script sets properties of the clip it places
through SetProperty (pushed values: target, property number, value); each set is applied to the place's matrix
or colour in script order as the player applies it: _xscale (2) s = value / 100 becomes a of a pure scale
(b = c = 0), else a and b become s times the unit column (a, b); _alpha (6) the alpha multiplier value / 100
(0 below 0); _rotation (10), reduced into -180..180, with sx = a / cos0 and sy = d / cos0 (cos0 = 1 for a
pure scale, else a / |(a, b)|) and r the degrees x 0.017453290: a = sx cos r, b = sx sin r, c = -sy sin r,
d = sy cos r.

Scenes "ui-text-fields" and "ui-text-fields-boxes", 640 x 512 frames of two text fields drawn through the console
frame device with the sample disc's UI font (tests/game/ui/framework/text/pictures/uitextpicture_test.cpp), the
second with the debug option's box outlines: see tools/reference_text.py, which also draws the copyright line
of "sample-lot".

Scene "ui-text", a 640 x 512 frame of the movie tests/data/movies/ui-text.txt, two text fields over its stage
colour, served to the player through the game's UI host and drawn by the host's frame in the sample disc's UI
font (the same test program): see tools/reference_movie_text.py.
Scene "ui-text-effects", a 640 x 512 frame of a white text field whose words show a drop shadow, an outline and
a searchlight at its first angle, drawn as the text fields' draw draws them (the same test program): see
tools/reference_text.py.

Scene "ui-shapes", a 640 x 512 frame of the movie tests/data/movies/ui-shapes.txt served to the player through
the game's UI host with its shape drawing (tests/game/ui/framework/drawing/pictures/uishapepicture_test.cpp): a
red rectangle, a 4 x 4 picture of bitmap fill stretched over 128 x 128 pixels under a movie mask over its left
half, and two lines; see tools/reference_shapes.py.

Scene "ui-3d-view", a 640 x 512 frame of a UI 3D view framing a box of radius 0.8 in its default rectangle
(tests/game/ui/framework/drawing/pictures/ui3dviewpicture_test.cpp), over the colour (32, 48, 80); see
tools/reference_shapes.py.

Scene "loading-overlay", a 640 x 512 frame of the same run while the loading screen is fully shown (the overlay
at opacity 1 covers the whole frame), with its display copy (the device's taps): the backdrop rectangle over
the whole screen, its colour 1 halved to 127 by the screen-space draw, sampling the backdrop texture of
tools/sample_disc/loading_screen.txt (W x H texels, texel row r the gradient's colour at place r / (H - 1): the
stops on either side blended linearly in 32-bit floats, each channel rounded halves away from zero) with the
texture's t = 1 at the top of the screen and 0 at the bottom, filtered bilinearly (texel centres at
(i + 0.5) / W, (j + 0.5) / H; the edges clamped; the weights in 256ths as in "emitter-sprites"); each channel
min(255, 2 x (127 x texel)), the product rounded as in "emitter-sprites". The pulsing models, the marker and the
text draw nothing yet (the models hold no triangles, the font's page no shader).

Scene "start-screen", a 640 x 512 frame of a run that skips the start-up movies but not the menus, so that the
start screen waits for a press (tests/gamehost/startscreenframe_test.cpp), in the middle of the first span in
which its prompt shows, with its display copy (the device's taps): the backdrop as in "loading-overlay" (the
same shader package); the title's stand-in, the white shader's rectangle from (0.3, 0.2142857) to
(0.7, 0.78571427) of the screen in the colour 1 halved to 127, covering the pixels whose centres it covers (the
top-left rule); the prompt, the UI string "press_start_ngc" at size 25 in (0.47, 0.78431, 0.35, 1), centred at
(0.5, 0.775), shadowed 2 pixels right and down at alpha 1; the root movie's title card as in "sample-boot-card";
the copyright line as in "sample-lot", fully faded in (it fades in at 2 a second from the screen's start, 4 s
before the prompt first shows). The texts are drawn by tools/reference_text.py.

Usage: make_reference_pictures.py OUTPUT_DIR [SCENE ...]
Without scene names every scene is drawn; with them only those (the lot's scenes take minutes each, so that a
change to the lot can be redrawn scene by scene, several processes at once).
"""
from fractions import Fraction
import math
import os
import re
import struct
import sys
import zlib

import reference_anim   # the people's animations posed (tools/reference_anim.py)
import reference_censor   # scene "censor-boxes" (tools/reference_censor.py)
import reference_body   # scenes "sample-body" and "sample-body-turned" (tools/reference_body.py)
import reference_cak_stage   # scenes "cak-stage", "cak-stage-person", "cak-stage-mirror" (tools/reference_cak_stage.py)
                             # and "cak-stage-mirror-screen"
import reference_capture   # scenes "capture-raw" and "capture-filter-1" (tools/reference_capture.py)
import reference_camera_pictures   # scenes "camera-panel", "camera-panel-none", "pda-camera" (tools/reference_camera_pictures.py)
import reference_cak_main   # scene "cak-main-menu" (tools/reference_cak_main.py)
import reference_family   # scene "family-lot-choice" (tools/reference_family.py)
import reference_credits   # scene "credits-box" (tools/reference_credits.py)
import reference_cursor   # scenes "cursor-visuals", "direct-marker" and "cursor-wall-strip" (tools/reference_cursor.py)
import reference_grab_cursor   # scene "grab-cursor" (tools/reference_grab_cursor.py)
import reference_build_tools   # scenes "floor-painter-quad", "wall-build-strip" and "wall-painter-run" (tools/reference_build_tools.py)
import reference_kin    # scene "kin-lit-body" (tools/reference_kin.py)
import reference_view_item   # scene "view-item-static" (tools/reference_view_item.py)
import reference_kin_shadow   # the people's shadows indoors in "sample-lot" (tools/reference_kin_shadow.py)
import reference_lot_people   # the people's places, facings and poses in "sample-lot" (tools/reference_lot_people.py)
import reference_lot_cursor   # scene "sample-lot-cursor" (tools/reference_lot_cursor.py)
import reference_f32_view   # the lot camera's view in 32-bit floats, as the game computes it (tools/reference_f32_view.py)
import reference_lot_arrival   # scenes "sample-lot-arrival" and "sample-lot-hold", the arrival shot (tools/reference_lot_arrival.py)
import reference_marker   # scene "kin-alternate-marker" (tools/reference_marker.py)
import reference_household_marker   # scene "household-marker" (tools/reference_household_marker.py)
import reference_hud_panels   # scene "hud-two-players" (tools/reference_hud_panels.py)
import reference_hud_menu   # scenes "hud-interaction-menu" and "sample-lot-queue-entry" (tools/reference_hud_menu.py)
# scenes "menu-dev-hint", "options-screen-offset", "sample-main-menu", "sample-main-menu-hint" and
# "sample-dialog-box" (tools/reference_menu.py)
import reference_menu
import reference_panels   # scenes "panel-label" and "sample-logo" (tools/reference_panels.py)
import reference_shapes   # scenes "ui-shapes" and "ui-3d-view" (tools/reference_shapes.py)
import reference_pda_skins   # scene "pda-skins-page1" (tools/reference_pda_skins.py)
import reference_pda_shell   # scene "pda-main-menu" (tools/reference_pda_shell.py)
import reference_text   # the sample disc's UI font (tools/reference_text.py)
import reference_movie_text   # the text fields of movie sources (tools/reference_movie_text.py)
import reference_pause_career   # scene "career-panel" (tools/reference_pause_career.py)
import reference_bbh   # scene "build-buy-hud" (tools/reference_bbh.py)
import reference_build_run   # scene "sample-lot-build-run" (tools/reference_build_run.py)
import reference_buy_grass   # scene "sample-lot-buy-grass" (tools/reference_buy_grass.py)
import reference_face_camera   # scene "face-camera" (tools/reference_face_camera.py)
import reference_catalogue   # scene "sample-catalogue-page" (tools/reference_catalogue.py)
import reference_recipe_book   # scene "recipe-book-tab4" (tools/reference_recipe_book.py)
import reference_pda_messages   # scene "pda-messages-list" (tools/reference_pda_messages.py)
import reference_textures   # the lot's floor and wall textures, sampled (tools/reference_textures.py)
import reference_inventory   # scenes "pda-inventory-tab0" and "pda-inventory-cells" (tools/reference_inventory.py)
import reference_sky   # the sky behind the lot in "sample-lot" and every scene drawn over it (tools/reference_sky.py)


class Picture:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.rows = [[tuple(colour)] * width for _ in range(height)]

    def rect(self, left, top, right, bottom, colour):
        """Fills x left..right, y top..bottom (both inclusive)."""
        for y in range(max(top, 0), min(bottom + 1, self.height)):
            row = self.rows[y]
            for x in range(max(left, 0), min(right + 1, self.width)):
                row[x] = tuple(colour)

    def triangle(self, v0, v1, v2, colour, depths=None, shade=None):
        """Covers the pixels whose centres lie inside, by the top-left rule (see above); a callable colour
        gives each covered pixel's new colour from its old one. With depths (the view depth w of each corner)
        the picture keeps a depth buffer: a pixel is drawn only where it lies no farther than what the
        buffer holds there (1 / w interpolated across the triangle, as the pipeline's depth is). A callable
        `depths` gives the pipeline's own 24-bit depth at a pixel (x, y) instead, compared as it does (see
        passes_depth). With `shade`, a covered pixel's colour is shade(x, y), or colour(old, shade(x, y)) for a
        callable colour."""
        v = [(Fraction(x), Fraction(y)) for x, y in (v0, v1, v2)]
        area = cross(v[0], v[1], v[2])
        if area == 0:
            return
        edges = []
        for i in range(3):
            a, b, c = v[i], v[(i + 1) % 3], v[(i + 2) % 3]
            edges.append((a, b, top_or_left(a, b, c)))
        sign = 1 if area > 0 else -1
        ys = [p[1] for p in v]
        xs = [p[0] for p in v]
        for y in range(max(int(min(ys)) - 1, 0), min(int(max(ys)) + 2, self.height)):
            for x in range(max(int(min(xs)) - 1, 0), min(int(max(xs)) + 2, self.width)):
                p = (Fraction(2 * x + 1, 2), Fraction(2 * y + 1, 2))
                inside = True
                for a, b, rule in edges:
                    w = cross(a, b, p) * sign
                    if w < 0 or (w == 0 and not rule):
                        inside = False
                        break
                if inside and callable(depths):
                    near = self.passes_depth(depths(x, y), x, y)
                    if not near:
                        continue
                elif inside and depths is not None:
                    near = self.nearer(v, area, depths, p, x, y)
                    if not near:
                        continue
                if inside and shade is not None:
                    old = self.rows[y][x]
                    self.rows[y][x] = colour(old, shade(x, y)) if callable(colour) else shade(x, y)
                elif inside:
                    old = self.rows[y][x]
                    self.rows[y][x] = colour(old) if callable(colour) else tuple(colour)


    def nearer(self, v, area, depths, p, x, y):
        """Whether the triangle at pixel (x, y) (its centre p) lies no farther than the depth buffer there;
        when it does, the buffer takes its depth."""
        if not hasattr(self, "depth"):
            self.depth = [[0.0] * self.width for _ in range(self.height)]
        weights = [float(cross(v[(i + 1) % 3], v[(i + 2) % 3], p) / area) for i in range(3)]
        closeness = sum(wt / d for wt, d in zip(weights, depths))      # 1 / w: larger is nearer
        if closeness < self.depth[y][x] * (1.0 - 1e-9):
            return False
        self.depth[y][x] = closeness
        return True


    def passes_depth(self, z, x, y):
        """The pixel pipeline's depth test of a 24-bit depth z at pixel (x, y): it passes when no greater than
        what the buffer (cleared to the farthest, 0xFFFFFF) holds there, which then takes z."""
        if not hasattr(self, "zbuffer"):
            self.zbuffer = [[0xFFFFFF] * self.width for _ in range(self.height)]
        if z > self.zbuffer[y][x]:
            return False
        self.zbuffer[y][x] = z
        return True


def cross(a, b, p):
    """Twice the signed area of a, b, p: positive on one side of the line a-b, negative on the other."""
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])


def top_or_left(a, b, c):
    """Whether the edge a-b of a triangle whose third corner is c is a top edge or a left edge."""
    if a[1] == b[1]:
        return c[1] > a[1]                      # horizontal: a top edge when the triangle lies below
    x_on_edge = a[0] + (c[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
    return c[0] > x_on_edge                     # a left edge when the triangle lies to its right


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else v


def to_yuv(r, g, b):
    y = clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16)
    cb = clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128)
    cr = clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)
    return y, cb, cr


def to_rgb(y, cb, cr):
    c, d, e = y - 16, cb - 128, cr - 128
    return (clamp((298 * c + 409 * e + 128) >> 8), clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
            clamp((298 * c + 516 * d + 128) >> 8))


def shown(efb, taps):
    """The picture on screen after the display copy (vertical filter, then YUV 4:2:2 and back)."""
    above, line, below = taps[0] + taps[1], taps[2] + taps[3] + taps[4], taps[5] + taps[6]
    out = Picture(efb.width, efb.height)
    last = efb.height - 1
    for y in range(efb.height):
        up, me, down = efb.rows[max(y - 1, 0)], efb.rows[y], efb.rows[min(y + 1, last)]
        filtered = [tuple(clamp((above * up[x][k] + line * me[x][k] + below * down[x][k]) // 64) for k in range(3))
                    for x in range(efb.width)]
        row = out.rows[y]
        for x in range(0, efb.width - 1, 2):
            p, q = filtered[x], filtered[x + 1]
            mean = tuple((p[k] + q[k] + 1) // 2 for k in range(3))
            _, cb, cr = to_yuv(*mean)
            row[x] = to_rgb(to_yuv(*p)[0], cb, cr)
            row[x + 1] = to_rgb(to_yuv(*q)[0], cb, cr)
    return out


def png(picture):
    """An 8-bit RGB PNG, every row with filter 0."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in picture.rows)
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


DEVICE_TAPS = (4, 4, 16, 16, 16, 4, 4)


def raster_scene():
    p = Picture(640, 512, (0, 0, 0))
    p.rect(0, 0, 639, 511, (0, 0, 51))
    p.rect(160, 128, 479, 383, (127, 63, 0))
    p.rect(40, 32, 119, 159, (0, 127, 0))
    p.rect(520, 256, 599, 383, (0, 0, 127))
    p.rect(40, 416, 279, 447, (127, 127, 127))
    p.triangle((320, 400), (600, 400), (600, 496), (127, 127, 127))
    p.triangle((320, 400), (600, 496), (320, 496), (63, 63, 63))
    return p


def ui_sprite_quads():
    """Two sprite quads the render device draws in the UI's state (no depth test) over black, as DrawRect draws
    (its colours halved): orange (0.25, 0.25)-(0.75, 0.75), then green (0.5, 0.5)-(0.875, 0.875) over it."""
    p = Picture(640, 512, (0, 0, 0))
    p.rect(160, 128, 479, 383, (127, 63, 0))
    p.rect(320, 256, 559, 447, (0, 127, 0))
    return p


def ui_frame_callbacks():
    """The UI host's frame: a render callback of priority 75 draws red before the movie, one of 25 blue after it,
    so the blue rectangle lies over the red where they overlap."""
    p = Picture(640, 512, (0, 0, 0))
    p.rect(120, 96, 359, 335, (255, 0, 0))
    p.rect(280, 224, 519, 463, (0, 0, 255))
    return p


SQUARES = ((120, 96, 359, 335, (255, 0, 0)), (200, 160, 439, 399, (0, 255, 0)), (280, 224, 519, 463, (0, 0, 255)))


def scene_squares():
    p = Picture(640, 512, (0, 0, 0))
    for left, top, right, bottom, colour in SQUARES:
        for y in range(top, bottom + 1):
            row = p.rows[y]
            for x in range(left, right + 1):
                row[x] = tuple((s * 128 + d * 127 + 127) // 255 for s, d in zip(colour, row[x]))
    return p


CHECKER_LIGHT, CHECKER_DARK = (230, 200, 150), (60, 90, 140)


def checker(i, j):
    return CHECKER_LIGHT if (i + j) % 2 == 0 else CHECKER_DARK


def modulate(colour, texel):
    return tuple((a * (t + t // 128) + 128) // 256 for a, t in zip(colour, texel))


def raster_textured():
    p = Picture(160, 128, (0, 0, 0))
    for y in range(128):
        for x in range(160):
            p.rows[y][x] = modulate((255, 255, 255), checker(x // 8 % 8, y // 8 % 8))
    for y in range(32, 96):
        for x in range(40, 120):
            p.rows[y][x] = modulate((204, 160, 80), checker((x - 40) // 10, (y - 32) // 8))
    return p


def widen(v, bits):
    """A field of 5 or 6 bits as 8 bits, its top bits repeated below."""
    return v << (8 - bits) | v >> (2 * bits - 8)


def rgb5a3(v):
    if v & 0x8000:
        return (widen(v >> 10 & 31, 5), widen(v >> 5 & 31, 5), widen(v & 31, 5))
    return ((v >> 8 & 15) * 17, (v >> 4 & 15) * 17, (v & 15) * 17)


def opaque555(r, g, b):
    return 0x8000 | r << 10 | g << 5 | b


def rgb565(r, g, b):
    return (widen(r, 5), widen(g, 6), widen(b, 5))


def texel_rgba8(x, y):
    return (16 * x + 8, 16 * y + 4, 255 - 8 * (x + y))


def texel_rgb5a3(x, y):
    if y < 8:
        return rgb5a3(opaque555(2 * x + 1, 31 - 2 * y, x + y))
    return rgb5a3(7 << 12 | (15 - x) << 8 | y << 4 | (x * y) % 16)


def texel_cmpr(x, y):
    bx, by, ix, iy = x // 4, y // 4, x % 4, y % 4
    a = rgb565(7 + 8 * bx, 15 + 16 * by, 31 - 4 * (bx + by))
    b = rgb565(2 + bx, 3 + 5 * by, 4 + 2 * bx)
    if (bx + by) % 2 == 0:
        mixes = (a, b, tuple((2 * p + q) // 3 for p, q in zip(a, b)), tuple((p + 2 * q) // 3 for p, q in zip(a, b)))
        return mixes[(ix + 2 * iy) % 4]
    return (b, a, tuple((p + q) // 2 for p, q in zip(a, b)))[(ix + iy) % 3]


def texel_c4(x, y):
    i = (x + 5 * y) % 16
    return rgb5a3(opaque555(31 - 2 * i, 2 * i, 7 * i % 32))


def texel_c8(x, y):
    i = x + 16 * y
    return rgb5a3(opaque555(2 * (i % 16) + 1, 2 * (i // 16), 11 * i % 32))


def texel_c8_split(x, y):
    i = (3 * x + 7 * y) % 64
    return (4 * i + 2, 255 - 4 * i, 37 * i % 256)


TEXTURE_CLASSES = (texel_rgba8, texel_rgb5a3, texel_cmpr, texel_c4, texel_c8, texel_c8_split)


def texture_classes():
    p = Picture(640, 512, (0, 0, 0))
    for k, texel in enumerate(TEXTURE_CLASSES):
        left, top = 64 + 96 * k, 248
        for y in range(16):
            for x in range(16):
                p.rows[top + y][left + x] = texel(x, y)
    return p


FLOOR_KEYS = {
    "scene-floor-night": ((0.2, 0.25, 0.5), 0.5, (0.05, 0.08, 0.2), 1.0, -60.0),
    "scene-floor-noon": ((1.0, 0.95, 0.85), 0.6, (0.3, 0.3, 0.35), 0.8, -90.0),
}


def to_byte(v):
    return int(min(max(v, 0.0), 1.0) * 255.0 + 0.5)


def scene_floor(name):
    sun, sun_intensity, ambient, ambient_intensity, pitch = FLOOR_KEYS[name]
    facing = -math.sin(math.radians(pitch))
    colour = []
    for k in range(3):
        lit = to_byte(ambient[k] * ambient_intensity) + to_byte(sun[k] * sun_intensity) * facing
        colour.append(int(128 * min(lit, 255.0) / 255.0 + 0.5))
    p = Picture(640, 512, (0, 0, 0))
    p.rect(160, 96, 479, 415, tuple(colour))
    return p


FLOOR_PATTERNS = {1: (1.0, 0.5, 0.25), 2: (0.25, 0.75, 1.0)}
FLOOR_GREY = 0.75


def floor_colour(pattern):
    vertex = [min(int(128.0 * a * FLOOR_GREY), 255) for a in FLOOR_PATTERNS[pattern]]
    return tuple((v * 128 + 127) // 255 for v in vertex)


FLOOR_SPLITS = {(3, 4): (1, 2), (5, 2): (2, 1), (6, 4): (1, 2)}   # tile: (first half's, second half's pattern)
FLOOR_NONE = ((6, 3),)


def floor_patterns():
    p = Picture(640, 512, (0, 0, 0))
    def corner(column, row):
        return (64 + 64 * column, 64 * row)
    for x in range(1, 7):
        for y in range(1, 7):
            if (x, y) in FLOOR_SPLITS or (x, y) in FLOOR_NONE:
                continue
            left, top = corner(y, x)
            p.rect(left, top, left + 63, top + 63, floor_colour(1 if y <= 3 else 2))
    for (x, y), (first, second) in FLOOR_SPLITS.items():
        p.triangle(corner(y, x), corner(y + 1, x + 1), corner(y, x + 1), floor_colour(first))
        p.triangle(corner(y, x), corner(y + 1, x), corner(y + 1, x + 1), floor_colour(second))
    return p


# (colour, model scale, placement x, placement y, square corner x, square side), in drawing order
STATIC_MODEL_SQUARES = (((255, 0, 0), 2, 80, 96, 0, 40), ((0, 255, 0), 3, 240, 96, 0, 40),
                        ((0, 0, 255), 3, 240, 96, 30, 40))


def static_models():
    p = Picture(640, 512, (0, 0, 0))
    for colour, scale, px, py, x, side in STATIC_MODEL_SQUARES:
        p.rect(px + scale * x, py, px + scale * (x + side) - 1, py + scale * side - 1, colour)
    return p


WALL_PART_COLOURS = ((200, 40, 40), (40, 200, 40), (40, 40, 200), (220, 200, 40), (200, 40, 220))
WALL_MODE_PARTS = {0: (0, 1, 3, 4), 2: (0, 2, 4)}


def wall_faces(low=1, high=4):
    """The faces of a room of tiles low..high on both axes walled all round: (x, y, edge)."""
    faces = []
    for i in range(low, high + 1):
        faces += [(low, i, 1), (high, i, 4), (i, low, 2), (i, high, 8)]
        faces += [(low - 1, i, 4), (high + 1, i, 1), (i, low - 1, 8), (i, high + 1, 2)]
    return faces


def wall_runs(mode):
    p = Picture(640, 512, (0, 0, 0))
    turns = {1: (1, 0), 2: (0, -1), 4: (-1, 0), 8: (0, 1)}   # (cos t, sin t) for t = -o x 90 degrees
    for x, y, edge in wall_faces():
        c, s = turns[edge]
        for k in WALL_MODE_PARTS[mode]:
            corners = []
            for u, v in ((-25 + 10 * k, -32), (-15 + 10 * k, -26)):
                wx = u * c - v * s + 64 * y + 32
                wy = u * s + v * c + 64 * x + 32
                corners.append((64 + wx, 64 + wy))
            (ax, ay), (bx, by) = corners
            p.rect(min(ax, bx), min(ay, by), max(ax, bx) - 1, max(ay, by) - 1, WALL_PART_COLOURS[k])
    return p


def turned_about_joint(px, py):
    """Bone 1's turn: 90 degrees about z about its pivot (300, 250), y down."""
    return 300 - (py - 250), 250 + (px - 300)


def anim_bar():
    p = Picture(640, 512, (0, 0, 0))
    p.rect(200, 240, 289, 259, (255, 0, 0))
    (ax, ay), (bx, by) = turned_about_joint(310, 240), turned_about_joint(410, 260)
    p.rect(min(ax, bx), min(ay, by), max(ax, bx) - 1, max(ay, by) - 1, (0, 255, 0))
    return p


EMITTER_CELLS = [(220, 60, 20), (40, 200, 30), (30, 80, 180), (210, 190, 40)]
EMITTER_FRAMES = [0, 1, 2, 3, 3, 2, 1, 0]


def emitter_texel(x, y):
    if y % 8 == 0:
        return (255, 255, 255)
    r, g, b = EMITTER_CELLS[x // 8 + 2 * (y // 8)]
    return (r, g, b + 8 * (x % 8))


def weighted(a, b, f):
    w = f + f // 128
    return (a * (256 - w) + b * w + 128) // 256


def bilinear(texel, side, s, t):
    cu, cv = s * side - 0.5, t * side - 0.5
    x0, y0 = math.floor(cu), math.floor(cv)
    fx, fy = int((cu - x0) * 255 + 0.5), int((cv - y0) * 255 + 0.5)
    xa, xb = min(max(x0, 0), side - 1), min(max(x0 + 1, 0), side - 1)
    ya, yb = min(max(y0, 0), side - 1), min(max(y0 + 1, 0), side - 1)
    t00, t10, t01, t11 = texel(xa, ya), texel(xb, ya), texel(xa, yb), texel(xb, yb)
    return tuple(weighted(weighted(t00[c], t10[c], fx), weighted(t01[c], t11[c], fx), fy) for c in range(3))


def emitter_sprites():
    p = Picture(640, 512, (0, 0, 0))
    alpha = weighted(0, 116, 255)
    for i, frame in enumerate(EMITTER_FRAMES):
        cx, cy = 112 + 144 * (i % 4), 144 + 192 * (i // 4)
        u_min, v_min = 0.5 * (frame % 2), 0.5 * (frame // 2)
        for y in range(cy - 32, cy + 32):
            for x in range(cx - 32, cx + 32):
                s = u_min + (x + 0.5 - (cx - 32)) / 128
                t = v_min + (y + 0.5 - (cy - 32)) / 128
                texel = bilinear(emitter_texel, 16, s, t)
                lit = [min(255, 2 * weighted(0, 140, c)) for c in texel]
                p.rows[y][x] = tuple((c * alpha + 127) // 255 for c in lit)
    return p


LIGHTING_PRESETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "game", "lot",
                                "lightingpresets.cpp")


DAY_KEY_FIELDS = (("sun", 4), ("sky", 4), ("pitch", 1), ("yaw", 1), ("ambient", 4), ("haze", 1), ("step", 1),
                  ("sun_light", 4), ("room", 4))


def day_rows():
    """The day table's rows from the presets' source, in order: the numbers of each brace-enclosed row, its
    hour first."""
    with open(LIGHTING_PRESETS) as f:
        text = f.read()
    table = text[text.index("kDayRows"):]
    table = table[:table.index("};")]
    number = r"-?\d+(?:\.\d+)?"
    rows, depth, start = [], 0, 0
    for i, ch in enumerate(table):
        if ch == "{":
            depth += 1
            if depth == 2:
                start = i
        elif ch == "}":
            depth -= 1
            if depth == 1:
                rows.append(table[start:i + 1])
    return [[float(v) for v in re.findall(number, row)] for row in rows]


def named_key(values):
    key, at = {}, 0
    for name, count in DAY_KEY_FIELDS:
        key[name] = values[at:at + count]
        at += count
    return key


def day_key(hour):
    """The day table's row of the hour."""
    for values in day_rows():
        if values and values[0] == hour:
            return named_key(values[1:])
    sys.exit("no %s:00 key in %s" % (hour, LIGHTING_PRESETS))


def day_blend(hour):
    """The time of day's lighting at an hour: the day table's keys on either side of it blended linearly
    (every field, the step word aside, which the earlier key keeps)."""
    rows = day_rows()
    later = next((i for i, values in enumerate(rows) if values[0] > hour), len(rows))
    previous, following = rows[(later - 1) % len(rows)], rows[later % len(rows)]
    h0, h1, t = previous[0], following[0], hour
    if h1 < h0:
        h1 += 24.0
    if t < h0:
        t += 24.0
    w = (h1 - t) / (h1 - h0) if h1 > h0 else 1.0
    key = named_key([w * a + (1.0 - w) * b for a, b in zip(previous[1:], following[1:])])
    key["step"] = named_key(previous[1:])["step"]
    return key


def cut_byte(v):
    scaled = v * 255.0
    return 0 if scaled <= 0.0 else 255 if scaled >= 255.0 else int(scaled)


LIT_CUBE_SCALE = 40          # pixels a world unit
LIT_CUBE_MODEL_SCALE = 2


def lit_face_colour(ambient, lights, normal):
    """The face's channel colour: ambient (halved) plus each (colour, direction) light (halved) at the normal."""
    ambient_register = [cut_byte(0.5 * a) for a in ambient]
    colour = []
    for k in range(3):
        total = ambient_register[k] / 255.0
        for light_colour, direction in lights:
            facing = max(0.0, -sum(n * d for n, d in zip(normal, direction)))
            total += cut_byte(0.5 * light_colour[k]) / 255.0 * facing
        colour.append(int(round(255.0 * min(1.0, total))))
    return tuple(colour)


def lot_lit_cubes():
    key = day_key(12.0)
    pitch, yaw = math.radians(key["pitch"][0]), math.radians(key["yaw"][0])
    sun_direction = (math.cos(pitch) * math.cos(yaw), math.cos(pitch) * math.sin(yaw), math.sin(pitch))
    sun = [c * key["sun_light"][3] for c in key["sun_light"][:3]]
    ambient = [c * key["ambient"][3] for c in key["ambient"][:3]]
    room = [c * key["room"][3] * 1.0 for c in key["room"][:3]]
    p = Picture(640, 512, (0, 0, 0))
    side = LIT_CUBE_MODEL_SCALE

    def pixel(origin, x, y, z):
        return (origin[0] + LIT_CUBE_SCALE * x + LIT_CUBE_SCALE * y // 2,
                origin[1] - LIT_CUBE_SCALE * z - LIT_CUBE_SCALE * y // 2)

    def quad(origin, corners, colour):
        a, b, c, d = (pixel(origin, *corner) for corner in corners)
        p.triangle(a, b, c, colour)
        p.triangle(a, c, d, colour)

    for world_x, ambient_light, lights in ((1, ambient, [(sun, sun_direction)]), (6, room, [])):
        origin = (LIT_CUBE_ORIGIN[0] + LIT_CUBE_SCALE * world_x, LIT_CUBE_ORIGIN[1])
        s = side
        quad(origin, ((0, 0, 0), (s, 0, 0), (s, 0, s), (0, 0, s)), lit_face_colour(ambient_light, lights, (0, -1, 0)))
        quad(origin, ((0, 0, s), (s, 0, s), (s, s, s), (0, s, s)), lit_face_colour(ambient_light, lights, (0, 0, 1)))
        quad(origin, ((s, 0, 0), (s, s, 0), (s, s, s), (s, 0, s)), lit_face_colour(ambient_light, lights, (1, 0, 0)))
    return p


# The pixel of world (0, 0, 0): a quarter pixel right of a pixel corner, so that no pixel centre lies on an
# edge (edges run along rows, columns and diagonals) and rounding in the transform decides no pixel.
LIT_CUBE_ORIGIN = (Fraction(321, 4), 400)


PARTICLE_TEXEL = (200, 200, 200)


def particle_burst():
    p = Picture(640, 512, (0, 0, 0))
    colour = tuple(min(2 * c, 255) for c in modulate((100, 0, 0), PARTICLE_TEXEL))
    for k in range(16):
        side = min(12 + 2 * k, 40)
        h = side // 2
        cx, cy = 64 + 32 * k, 256
        p.rect(cx - h, cy - h, cx + h - 1, cy + h - 1, colour)
    return p


# ---- Scene "object-models-lit" ------------------------------------------------------------------------------

OBJECT_BOX = ((Fraction("-0.4"), Fraction("0.4")), (Fraction("-0.2"), Fraction("0.2")), (Fraction(0), Fraction("0.6")))
OBJECT_TILES = ((2, 1), (2, 6))              # the plain box, then the highlighted one
OBJECT_AMBIENT = (0.2, 0.2, 0.2)
OBJECT_SUN = ((0.6, 0.5, 0.4), (-0.48, 0.6, -0.64))
HIGHLIGHT_VIEW0 = (1.0, 1.0, 0.65)


OBJECT_FLASH_TIMER = 0.875 * 0.2


def flash_tint(ambient, lights, timer):
    """The light set in a view-0 flash: the ambient toward the view's colour, the lights dimmed."""
    m = math.sqrt(sum(a * a for a in ambient)) + sum(math.sqrt(sum(c * c for c in colour)) for colour, _ in lights)
    w = max(m, 1.3) * 0.6 * (1.0 - timer / 0.35) if timer < 0.35 else 0.0
    weight = min(w, 1.0)
    tinted = [a + (w * h - a) * weight for a, h in zip(ambient, HIGHLIGHT_VIEW0)]
    return tinted, [([c * (1.0 - weight) for c in colour], direction) for colour, direction in lights]


def lit_box(p, low, high, ambient, lights):
    """The three faces of the box from low to high that face the eye of the "lot-lit-cubes" view (the front,
    normal -y, the top, +z, and the right side, +x), each lit as in "lot-lit-cubes"."""
    def pixel(x, y, z):
        return (LIT_CUBE_ORIGIN[0] + LIT_CUBE_SCALE * x + LIT_CUBE_SCALE * y / 2,
                LIT_CUBE_ORIGIN[1] - LIT_CUBE_SCALE * z - LIT_CUBE_SCALE * y / 2)

    def quad(corners, colour):
        a, b, c, d = (pixel(*corner) for corner in corners)
        p.triangle(a, b, c, colour)
        p.triangle(a, c, d, colour)

    (x0, y0, z0), (x1, y1, z1) = low, high
    quad(((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)), lit_face_colour(ambient, lights, (0, -1, 0)))
    quad(((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)), lit_face_colour(ambient, lights, (0, 0, 1)))
    quad(((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)), lit_face_colour(ambient, lights, (1, 0, 0)))


def object_models_lit(p=None):
    """The two boxes, drawn over the picture given (a new black one by default)."""
    p = p or Picture(640, 512, (0, 0, 0))
    for k, (tile_x, tile_y) in enumerate(OBJECT_TILES):
        ambient, lights = list(OBJECT_AMBIENT), [OBJECT_SUN]
        if k == 1:
            ambient, lights = flash_tint(ambient, lights, OBJECT_FLASH_TIMER)
        (u0, u1), (v0, v1), (w0, w1) = OBJECT_BOX
        # world corners: x from u, y from -v, z from w
        x0, x1 = u0 + tile_y + Fraction(1, 2), u1 + tile_y + Fraction(1, 2)
        y0, y1 = tile_x + Fraction(1, 2) - v1, tile_x + Fraction(1, 2) - v0
        lit_box(p, (x0, y0, w0), (x1, y1, w1), ambient, lights)
    return p


OBJECT_FLOOR_PATTERN = (0.9, 0.8, 0.6)


def object_models_on_floor():
    p = Picture(640, 512, (0, 0, 0))
    colour, direction = OBJECT_SUN
    facing = max(0.0, -direction[2])
    vertex = [min(int(128.0 * (a * pattern + pattern * c * facing)), 255)
              for a, c, pattern in zip(OBJECT_AMBIENT, colour, OBJECT_FLOOR_PATTERN)]
    floor = tuple((v * 128 + 127) // 255 for v in vertex)

    def pixel(x, y):
        return (LIT_CUBE_ORIGIN[0] + LIT_CUBE_SCALE * x + LIT_CUBE_SCALE * y / 2,
                LIT_CUBE_ORIGIN[1] - LIT_CUBE_SCALE * y / 2)

    for tile_x, tile_y in OBJECT_TILES:
        a, b, c, d = (pixel(x, y) for x, y in ((tile_y, tile_x), (tile_y + 1, tile_x), (tile_y + 1, tile_x + 1),
                                                (tile_y, tile_x + 1)))
        p.triangle(a, b, c, floor)
        p.triangle(a, c, d, floor)
    return object_models_lit(p)


# The level's floor shadows (tests/engine/ngc/shadowpicture_test.cpp): two grey floors; black quads blended
# over them at the shadow alpha 0.35 (the device's alpha byte int(0.35 x 255)); a level unit is 40 pixels.
SHADOW_FLOOR = (128, 128, 128)
SHADOW_UNIT = 40
SHADOW_QUADS = ((4.0, 6.0, 1.0), (10.0, 4.0, 1.0), (10.0, 8.0, 2.7))   # centre x, y and side in units


def level_shadows():
    p = Picture(640, 512, (0, 0, 0))
    p.rect(40, 80, 279, 399, SHADOW_FLOOR)
    p.rect(320, 80, 599, 399, SHADOW_FLOOR)
    alpha = int(0.35 * 255)
    for cx, cy, side in SHADOW_QUADS:
        h = side / 2
        x0, x1 = (cx - h) * SHADOW_UNIT, (cx + h) * SHADOW_UNIT
        y0, y1 = (cy - h) * SHADOW_UNIT, (cy + h) * SHADOW_UNIT
        for y in range(p.height):
            if not y0 <= y + 0.5 < y1:
                continue
            row = p.rows[y]
            for x in range(p.width):
                if x0 <= x + 0.5 < x1:
                    row[x] = tuple((c * (255 - alpha) + 127) // 255 for c in row[x])
    return p


def draw_letterbox(p):
    """The camera director's letterbox: black from 0 to 0.2 and from 0.8 to 1 of the height of 512 lines,
    across the whole width; the pixel pipeline's unit-square quads cover the lines whose centres (y + 0.5) lie
    from their top edge up to (not at) their bottom edge: lines 0..101 (102.4) and 410 (409.6) .. 511."""
    for top, bottom in ((0.0, 0.2), (0.8, 1.0)):
        p.rect(0, math.ceil(top * 512 - 0.5), 639, math.ceil(bottom * 512 - 0.5) - 1, (0, 0, 0))


def letterbox_grey():
    """The camera director's letterbox over a grey frame."""
    p = Picture(640, 512, (128, 128, 128))
    draw_letterbox(p)
    return p


# ---- Scenes "depth-of-field" and "motion-blur" --------------------------------------------------------------

FX_SIDE = 512                                 # the viewport: x 0..511, y 0..511
FX_DOF_BACKGROUND = (66, 130, 198)
FX_DOF_RECTS = ((32, 32, 223, 159, (255, 255, 255)), (160, 240, 351, 431, (198, 65, 0)),
                (400, 0, 415, 511, (0, 0, 0)), (560, 96, 607, 399, (255, 255, 0)),
                (480, 448, 591, 479, (132, 255, 66)))
FX_CHECKER = (256, 32, 383, 159)             # 16 x 16 cells, white where the cell's column + row is even
FX_BLUR_PREVIOUS = ((0, 0, 0), ((64, 64, 191, 191, (255, 255, 255)), (300, 300, 459, 419, (0, 130, 255))))
FX_BLUR_CURRENT = ((66, 65, 66), ((128, 64, 255, 191, (255, 255, 255)), (340, 300, 499, 419, (0, 130, 255)),
                                  (540, 100, 619, 179, (255, 0, 0))))


def fx_frame(background, rects):
    p = Picture(640, 512, background)
    for left, top, right, bottom, colour in rects:
        p.rect(left, top, right, bottom, colour)
    return p


def kept565(c):
    return (widen(c[0] >> 3, 5), widen(c[1] >> 2, 6), widen(c[2] >> 3, 5))


def sample(texel, width, height, s, t):
    """Bilinear, clamped, as bilinear() for a texture of width x height."""
    cu, cv = s * width - 0.5, t * height - 0.5
    x0, y0 = math.floor(cu), math.floor(cv)
    fx, fy = int((cu - x0) * 255 + 0.5), int((cv - y0) * 255 + 0.5)
    xa, xb = min(max(x0, 0), width - 1), min(max(x0 + 1, 0), width - 1)
    ya, yb = min(max(y0, 0), height - 1), min(max(y0 + 1, 0), height - 1)
    t00, t10, t01, t11 = texel(xa, ya), texel(xb, ya), texel(xa, yb), texel(xb, yb)
    return tuple(weighted(weighted(t00[c], t10[c], fx), weighted(t01[c], t11[c], fx), fy) for c in range(3))


def fx_composite(frame, first, second, c0, c1, second_s):
    """The viewport's pixels: first (the copy) x c0 + second x c1 x 4; second_s is the s range of the second."""
    for y in range(FX_SIDE):
        for x in range(FX_SIDE):
            s, t = (x + 0.5) / FX_SIDE, (y + 0.5) / FX_SIDE
            b = second(s * second_s, t)
            a = first(x, y)
            frame.rows[y][x] = tuple(min(255, min(255, 4 * weighted(0, b[c], c1)) + weighted(0, a[c], c0))
                                     for c in range(3))


def dof_frame():
    p = fx_frame(FX_DOF_BACKGROUND, FX_DOF_RECTS)
    left, top, right, bottom = FX_CHECKER
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            cell = (x - left) // 16 + (y - top) // 16
            p.rows[y][x] = (255, 255, 255) if cell % 2 == 0 else (0, 0, 0)
    return p


def depth_of_field():
    p = dof_frame()
    copy = [[kept565(p.rows[y][x]) for x in range(FX_SIDE)] for y in range(FX_SIDE)]
    square = [[kept565(sample(lambda u, v: copy[v][u], FX_SIDE, FX_SIDE, (i + 0.5) / 256, (j + 0.5) / 256))
               for i in range(256)] for j in range(256)]
    fx_composite(p, lambda x, y: copy[y][x], lambda s, t: sample(lambda u, v: square[v][u], 256, 256, s, t),
                 0, 44, 1.0)
    return p


def motion_blur():
    previous = fx_frame(*FX_BLUR_PREVIOUS)
    half = [[kept565(tuple((sum(previous.rows[2 * j + dy][2 * i + dx][c] for dx in (0, 1) for dy in (0, 1)) + 2) // 4
                           for c in range(3)))
             for i in range(320)] for j in range(256)]
    p = fx_frame(*FX_BLUR_CURRENT)
    copy = [[kept565(p.rows[y][x]) for x in range(FX_SIDE)] for y in range(FX_SIDE)]
    fx_composite(p, lambda x, y: copy[y][x], lambda s, t: sample(lambda u, v: half[v][u], 320, 256, s, t),
                 76, 44, 0.8)
    return p


# ---- Scene "bloom" ------------------------------------------------------------------------------------------

BLOOM_BRIGHT = (191, 95, 223)                 # frame amplification, threshold, bloom amplification as bytes
BLOOM_C0, BLOOM_C1 = 191, 63


def bright(c):
    amp, threshold, bloom = BLOOM_BRIGHT
    return tuple(weighted(0, max(0, weighted(0, v, amp) - threshold), bloom) for v in c)


def bloom():
    p = dof_frame()
    copy = [[kept565(p.rows[y][x]) for x in range(FX_SIDE)] for y in range(FX_SIDE)]
    square = [[kept565(bright(sample(lambda u, v: copy[v][u], FX_SIDE, FX_SIDE, (i + 0.5) / 128, (j + 0.5) / 128)))
               for i in range(128)] for j in range(128)]
    fx_composite(p, lambda x, y: copy[y][x], lambda s, t: sample(lambda u, v: square[v][u], 128, 128, s, t),
                 BLOOM_C0, BLOOM_C1, 1.0)
    return p


# ---- Scene "wall-room-highlight" ---------------------------------------------------------------------------

HIGHLIGHT_ORIGIN = LIT_CUBE_ORIGIN
HIGHLIGHT_UNIT = 40
# The room's runs in the wall set's order (lists of edges 8, 4, 2, 1): edge, first tile, last tile.
HIGHLIGHT_RUNS = ((8, (1, 2), (2, 2)), (4, (2, 1), (2, 2)), (2, (1, 1), (2, 1)), (1, (1, 1), (1, 2)))
# The moves of a run's face ends A and B (world x, y) by edge.
HIGHLIGHT_ENDS = {8: ((Fraction("0.45"), Fraction("-0.55")), (Fraction("0.45"), Fraction("0.55"))),
                  4: ((Fraction("-0.55"), Fraction("0.45")), (Fraction("0.55"), Fraction("0.45"))),
                  1: ((Fraction("-0.55"), Fraction("-0.45")), (Fraction("0.55"), Fraction("-0.45"))),
                  2: ((Fraction("-0.45"), Fraction("-0.55")), (Fraction("-0.45"), Fraction("0.55")))}


def highlight_pixel(x, y, z):
    return (HIGHLIGHT_ORIGIN[0] + HIGHLIGHT_UNIT * (x + y / 2), HIGHLIGHT_ORIGIN[1] - HIGHLIGHT_UNIT * (z + y / 2))


def highlight_blend(old):
    return tuple((HIGHLIGHT_COLOUR * HIGHLIGHT_ALPHA + c * (255 - HIGHLIGHT_ALPHA) + 127) // 255 for c in old)


HIGHLIGHT_COLOUR, HIGHLIGHT_ALPHA = 128, 128


def wall_room_highlight():
    p = Picture(640, 512, (0, 0, 0))
    turns = {1: (1, 0), 2: (0, -1), 4: (-1, 0), 8: (0, 1)}   # (cos t, sin t) for t = -o x 90 degrees
    for x, y, edge in wall_faces(1, 2):
        c, s = turns[edge]
        for k in WALL_MODE_PARTS[0]:
            u0, u1, v0, v1 = Fraction(-25 + 10 * k, 64), Fraction(-15 + 10 * k, 64), Fraction(-32, 64), Fraction(-26, 64)
            corners = [(u * c - v * s + y + Fraction(1, 2), u * s + v * c + x + Fraction(1, 2))
                       for u, v in ((u0, v0), (u1, v0), (u1, v1), (u0, v1))]
            a, b, cc, d = (highlight_pixel(wx, wy, 0) for wx, wy in corners)
            p.triangle(a, b, cc, WALL_PART_COLOURS[k])
            p.triangle(a, cc, d, WALL_PART_COLOURS[k])
    for edge, first, last in HIGHLIGHT_RUNS:
        ends = []
        for (tx, ty), move in zip((first, last), HIGHLIGHT_ENDS[edge]):
            ends.append([ty + Fraction(1, 2) + move[0], tx + Fraction(1, 2) + move[1]])
        a, b = ends
        length = abs(b[0] - a[0]) + abs(b[1] - a[1])   # the runs are straight
        d = ((b[0] - a[0]) / length, (b[1] - a[1]) / length)
        n = (-d[1], d[0]) if edge in (8, 1) else (d[1], -d[0])
        for point in (a, b):
            point[0] += Fraction("0.04") * n[0]
            point[1] += Fraction("0.04") * n[1]
        top_a, top_b = highlight_pixel(a[0], a[1], 3), highlight_pixel(b[0], b[1], 3)
        low_a, low_b = highlight_pixel(a[0], a[1], 0), highlight_pixel(b[0], b[1], 0)
        p.triangle(top_a, top_b, low_a, highlight_blend)
        p.triangle(top_b, low_a, low_b, highlight_blend)
    return p


# ---- Scenes "lot-camera-zoom4" and "lot-camera-zoom15-yaw90" ------------------------------------------------

LOT_CAMERA_SCREEN = (640, 512)       # the renderer's screen, which is also the view's viewport
LOT_CAMERA_ASPECT = 4.0 / 3.0        # the renderer's aspect answer
LOT_CAMERA_SHOTS = {"lot-camera-zoom4": (4.0, 0.0, (1.1, -2.58)),
                    "lot-camera-zoom15-yaw90": (15.0, 90.0, (4.6, 1.17))}
LOT_CAMERA_SNAP_MARGIN = 0.08        # sixteenths of a pixel: the least distance of a corner from a rounding tie


def normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def crossed(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def lot_camera_view(zoom, yaw, focus):
    """The lot camera's eye, look-at point, field of view and near plane for a zoom and yaw with the
    tuning's defaults; the focus is (x, y, focus height 1.25)."""
    f = (zoom - 4.0) / (15.0 - 4.0)
    pitch = math.radians(6.0 + (35.0 - 6.0) * f)
    field_of_view = (55.0 * (1.0 - f) + 65.0 * f) * LOT_CAMERA_SCREEN[1] / LOT_CAMERA_SCREEN[0]
    near = 3.0 * f + 2.0 * (1.0 - f)
    base = normalised((0.0 - 10.0, 0.0 - 10.0, 0.0))
    raised = (base[0] * math.cos(pitch), base[1] * math.cos(pitch), math.sin(pitch))
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    direction = (raised[0] * c - raised[1] * s, raised[0] * s + raised[1] * c, raised[2])
    look = (focus[0], focus[1], 1.25)
    eye = tuple(p + d * zoom for p, d in zip(look, direction))
    return eye, look, field_of_view, near


def lot_camera_side(zoom, yaw, focus):
    """The lot camera's side (its matrix's first row): the unit vector across the view to the right."""
    return view_side(*lot_camera_view(zoom, yaw, focus)[:2])


def view_side(eye, look):
    """The side of a view from `eye` toward `look`: the unit vector across it to the right."""
    back = normalised(tuple(e - l for e, l in zip(eye, look)))
    return normalised(crossed((0.0, 0.0, 1.0), back))


def lot_camera_projection(zoom, yaw, focus, margin=LOT_CAMERA_SNAP_MARGIN):
    """The lot camera's view for a zoom, yaw and focus (lot_camera_view) as what the pixel pipeline does with a
    point: (eye, view depth w of a point, the pixel of a point, snapped to the nearest sixteenth). The pixel
    of a point needs w above the near plane; it may lie off the screen."""
    eye, look, field_of_view, near = lot_camera_view(zoom, yaw, focus)
    back = normalised(tuple(e - l for e, l in zip(eye, look)))
    side = normalised(crossed((0.0, 0.0, 1.0), back))
    up = normalised(crossed(back, side))
    cot = 1.0 / math.tan(math.radians(field_of_view) / 2.0)
    width, height = LOT_CAMERA_SCREEN

    def depth(point):
        return -dot(tuple(p - e for p, e in zip(point, eye)), back)

    def pixel(point, name, corner=True, ties="refuse"):
        """corner=False: a point that only bounds a region off the screen (no tie to keep clear of); ties:
        what to do with a coordinate near a tie: "refuse" it, round it to the "nearest" or the "other" way."""
        rel = tuple(p - e for p, e in zip(point, eye))
        w = -dot(rel, back)
        if w <= near:
            sys.exit("%s: a corner lies before the near plane" % name)
        x = width * 0.5 * (1.0 + dot(rel, side) * cot / LOT_CAMERA_ASPECT / w)
        y = height * 0.5 * (1.0 - dot(rel, up) * cot / w)
        # The pixel pipeline snaps corners to sixteenths of a pixel (to the nearest); a corner must not lie
        # so near the middle between two sixteenths that the float pipeline could round it the other way.
        snapped = []
        for v in x, y:
            sixteenths = round(v * 16.0)
            if corner and abs(v * 16.0 - math.floor(v * 16.0) - 0.5) < margin:
                if ties == "refuse":
                    sys.exit("%s: a corner lies between two sixteenths of a pixel; move the focus" % name)
                if ties == "other":
                    sixteenths = math.floor(v * 16.0) if sixteenths > v * 16.0 else math.ceil(v * 16.0)
            snapped.append(Fraction(sixteenths, 16))
        return tuple(snapped)

    return eye, near, depth, pixel


def lot_camera_picture(name):
    zoom, yaw, focus = LOT_CAMERA_SHOTS[name]
    eye, near, depth, project = lot_camera_projection(zoom, yaw, focus)
    width, height = LOT_CAMERA_SCREEN

    def pixel(point):
        x, y = project(point, name)
        if not (0 <= x <= width and 0 <= y <= height):
            sys.exit("%s: a corner lies off the screen" % name)
        return x, y

    key = day_key(12.0)
    pitch, sun_yaw = math.radians(key["pitch"][0]), math.radians(key["yaw"][0])
    sun_direction = (math.cos(pitch) * math.cos(sun_yaw), math.cos(pitch) * math.sin(sun_yaw), math.sin(pitch))
    sun = [c * key["sun_light"][3] for c in key["sun_light"][:3]]
    ambient = [c * key["ambient"][3] for c in key["ambient"][:3]]
    room = [c * key["room"][3] * 1.0 for c in key["room"][:3]]
    p = Picture(width, height, (0, 0, 0))
    side_length = LIT_CUBE_MODEL_SCALE
    cubes = [(1.0, ambient, [(sun, sun_direction)]), (6.0, room, [])]
    # Farthest cube first; the cubes do not overlap on the screen, and a box shows only the faces that face
    # the eye.
    cubes.sort(key=lambda cube: -math.dist(eye, (cube[0] + 1.0, 1.0, 1.0)))
    for world_x, ambient_light, lights in cubes:
        x0, x1, y0, y1, z0, z1 = world_x, world_x + side_length, 0.0, side_length, 0.0, side_length
        faces = (((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)), (0, -1, 0)), \
                (((x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)), (0, 1, 0)), \
                (((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)), (0, 0, 1)), \
                (((x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)), (0, 0, -1)), \
                (((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)), (1, 0, 0)), \
                (((x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)), (-1, 0, 0))
        for corners, normal in faces:
            if dot(normal, tuple(e - c for e, c in zip(eye, corners[0]))) <= 0.0:
                continue
            a, b, c, d = (pixel(corner) for corner in corners)
            colour = lit_face_colour(ambient_light, lights, normal)
            p.triangle(a, b, c, colour)
            p.triangle(a, c, d, colour)
    return p


# ---- Scenes "selection-marker-near" and "selection-marker-far" ----------------------------------------------

MARKER_REST = (Fraction(4), Fraction(2), Fraction(2))
MARKER_COLOUR = (0.51, 1.22, 1.99)           # player 2's colour row of the marker tuning
MARKER_AMBIENT_FACTOR = 0.3
MARKER_HEIGHT = Fraction("0.62") + Fraction("-0.03")   # the tuning's height at the low end of the bob
MARKER_ZOOM_SCALE = Fraction("2.25")
MARKER_BOX = (Fraction("0.2"), Fraction("0.5"))        # half the side, the height
MARKER_VIEW = (0.9, 1.2, -4.0)               # the camera's focus - eye


def selection_marker(zoom_fraction):
    p = Picture(640, 512, (0, 0, 0))
    s = 1 + (MARKER_ZOOM_SCALE - 1) * zoom_fraction
    half, height = MARKER_BOX
    base = MARKER_REST[2] + MARKER_HEIGHT + (height / 2 * (s - 1) if s > 1 else 0)
    x, y = MARKER_REST[0], MARKER_REST[1]
    direction = (-MARKER_VIEW[1], MARKER_VIEW[0], float(MARKER_REST[2]))
    length = math.sqrt(sum(c * c for c in direction))
    direction = tuple(c / length for c in direction)
    ambient = [c * MARKER_AMBIENT_FACTOR for c in MARKER_COLOUR]
    lit_box(p, (x - half * s, y - half * s, base), (x + half * s, y + half * s, base + height * s), ambient,
            [(MARKER_COLOUR, direction)])
    return p


# ---- Scene "hedge-row-and-sofa" -----------------------------------------------------------------------------

HEDGE_HALF, HEDGE_HEIGHT, HEDGE_STRETCH = Fraction("0.3"), Fraction("0.5"), Fraction("1.32")
HEDGE_TILES = ((3, 1), (3, 2), (3, 3))
SOFA_HALF_LENGTH, SOFA_HALF_DEPTH, SOFA_HEIGHT = Fraction("0.8"), Fraction("0.3"), Fraction("0.4")
SOFA_CENTRE = (Fraction("2.5"), Fraction("7.0"))   # world x, y: tile (7.0, 2.5) exchanged


def hedge_row_and_sofa():
    p = Picture(640, 512, (0, 0, 0))
    ambient, lights = list(OBJECT_AMBIENT), [OBJECT_SUN]
    for tile_x, tile_y in HEDGE_TILES:
        half_x = HEDGE_STRETCH * HEDGE_HALF
        cx, cy = tile_y + Fraction(1, 2), tile_x + Fraction(1, 2)
        lit_box(p, (cx - half_x, cy - HEDGE_HALF, 0), (cx + half_x, cy + HEDGE_HALF, HEDGE_HEIGHT), ambient, lights)
    cx, cy = SOFA_CENTRE
    lit_box(p, (cx - SOFA_HALF_DEPTH, cy - SOFA_HALF_LENGTH, 0), (cx + SOFA_HALF_DEPTH, cy + SOFA_HALF_LENGTH, SOFA_HEIGHT),
            ambient, lights)
    return p


# ---- Scene "drawn-balloons" ---------------------------------------------------------------------------------

BALLOON_SCALE, BALLOON_LEFT, BALLOON_TOP = 800, Fraction("320.25"), Fraction("256.25")
BALLOON_WHITE = (128, 128, 128)
# Each sprite: centre (x, z) in world units and half size, as the drawn balloons place them: the number "07"
# 0.8 above a head at (-0.2, -0.6), its digits 0.03 to either side; the sprite icon over a head at (0.2, -0.1).
BALLOON_SPRITES = ((("-0.23", "0.2"), ("0.03", "0.0875")), (("-0.17", "0.2"), ("0.03", "0.0875")),
                   (("0.2", "-0.1"), ("0.1", "0.1")))


def drawn_balloons():
    p = Picture(640, 512, (0, 0, 0))
    for (x, z), (w, h) in BALLOON_SPRITES:
        x, z, w, h = Fraction(x), Fraction(z), Fraction(w), Fraction(h)
        left, right = BALLOON_LEFT + BALLOON_SCALE * (x - w), BALLOON_LEFT + BALLOON_SCALE * (x + w)
        top, bottom = BALLOON_TOP - BALLOON_SCALE * (z + h), BALLOON_TOP - BALLOON_SCALE * (z - h)
        # The pixels whose centres lie inside.
        p.rect(math.ceil(left - Fraction(1, 2)), math.ceil(top - Fraction(1, 2)),
               math.ceil(right - Fraction(1, 2)) - 1, math.ceil(bottom - Fraction(1, 2)) - 1, BALLOON_WHITE)
    return p


# ---- Scene "sample-lot" -------------------------------------------------------------------------------------

SAMPLE_DISC_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample_disc")
# The state of the run at the frame compared (tests/gamehost/lotframe_test.cpp), not content of the disc:
#   the lot camera: zoom 4 and yaw 0 (the summary of a run ending at that frame says "camera zoom 4.00 yaw
#   0.0"), and the focus its reset gives it, the tuning's orbit base end (10, 10) at the focus height: the
#   first player takes a person once the lot has settled (after both frames compared), and the camera then
#   follows the player's direct control, a stand-in whose cursor stands at the camera's focus, so it keeps
#   that focus;
#   the game clock: the family's day starts at neighborhood.txt's "morning" (the first member's starting tree
#   sets the clock as the person is made, as live play begins); the frame compared comes 70 game seconds
#   later (a run ending there says "day 0 11:59" for a morning of 11:58), and the afternoon frame of the same
#   run 182 seconds later (12:01:02), the lighting's hour, a few frames before the first player's selection
#   reaches the HUD's panels. The lot lights by the clock's second (its day table is read at hour + minute /
#   60 + second / 3600), which the run's clock moves about 2 a frame: a whole minute would be up to half a
#   minute off, enough to move a lit surface across a rounding step.
SAMPLE_LOT_CAMERA = (4.0, 0.0, (10.0, 10.0))
SAMPLE_LOT_SECONDS_IN = 70
SAMPLE_LOT_AFTERNOON_SECONDS_IN = 182
# What the HUD's clock and reputation fields show at those frames: the clock the HUD last wrote (at its
# construction and every 30 frames of live play, the hour on a 12-hour dial and the minutes as a plain number),
# and the reputation 0 (no player has taken a person); the mode panel's clock is the disc's HUD string "time"
# ("<hour>:<minutes> <meridian>", hud_strings.txt) over the same clock, and its money is empty until the first
# player has taken a person.
SAMPLE_LOT_HUD_TEXTS = {
    SAMPLE_LOT_SECONDS_IN: {"clockHours": "11", "clockMins": "59", "clockMeridian": "am", "rep": "0",
                            "timeText": "11:59 am", "moneyText": ""},
    SAMPLE_LOT_AFTERNOON_SECONDS_IN: {"clockHours": "12", "clockMins": "0", "clockMeridian": "pm", "rep": "0",
                                      "timeText": "12:00 pm", "moneyText": ""},
}
# The people where the run has them at those frames, their facings and poses: tools/reference_lot_people.py.


def sample_lot_morning():
    """The hour (with its fraction) the family's day starts: the "morning" line of neighborhood.txt."""
    with open(os.path.join(SAMPLE_DISC_SOURCES, "neighborhood.txt")) as f:
        for line in f:
            words = line.split("#")[0].rstrip("\n").split("\t")
            if words[0] == "morning":
                hour, minute = words[1].split(":")
                return int(hour) + int(minute) / 60.0
    sys.exit("neighborhood.txt gives no morning line")


def sample_lot_size():
    """The lot's width and height in tiles: the "lot" line of house.txt."""
    with open(os.path.join(SAMPLE_DISC_SOURCES, "house.txt")) as f:
        for line in f:
            words = line.split("#")[0].split()
            if words and words[0] == "lot":
                return int(words[1]), int(words[2])
    sys.exit("house.txt gives no lot line")


def f32(v):
    """v rounded to a 32-bit float, as the pixel pipeline holds it."""
    return struct.unpack("f", struct.pack("f", v))[0]


def clip_space(zoom, yaw, focus):
    """The lot camera's view as the pixel pipeline's clip coordinates (x, y, z, w) of a world point, each held
    as a 32-bit float: the projection maps the near plane to z = -w and the far plane (2000) to z = 0."""
    return view_clip_space(*lot_camera_view(zoom, yaw, focus))


def view_clip_space(eye, look, field_of_view, near, up=(0.0, 0.0, 1.0)):
    """clip_space for a view given by its eye, look-at point, field of view, near plane and up (straight up but
    for a camera that is not kept level, such as a shot's, tools/reference_arrival.py): the view and
    projection matrices and each point's transform in 32-bit floats, as the game and the pixel pipeline round
    them (tools/reference_f32_view.py)."""
    matrix = reference_f32_view.view_matrix(eye, look, up)
    projection = reference_f32_view.perspective(field_of_view, LOT_CAMERA_ASPECT, near, 2000.0)
    return lambda point: reference_f32_view.clip(matrix, projection, point)


def plane_distance(v, plane):
    """A clip-space vertex's distance to one of the six planes of the clip volume, in the pipeline's order."""
    x, y, z, w = v[:4]
    return f32((w - x, w + x, w - y, w + y, -z, z + w)[plane])


def clip_triangle(triangle):
    """The pixel pipeline's clipping of a triangle (clip coordinates): a triangle inside every plane is kept
    whole, any other is cut against the six planes in turn (Sutherland-Hodgman) in 32-bit floats."""
    if all(plane_distance(v, k) >= 0.0 for v in triangle for k in range(6)) and all(v[3] > 0.0 for v in triangle):
        return list(triangle)
    poly = list(triangle)
    for plane in range(6):
        if not poly:
            break
        out = []
        for i, a in enumerate(poly):
            b = poly[(i + 1) % len(poly)]
            da, db = plane_distance(a, plane), plane_distance(b, plane)
            if da >= 0.0:
                out.append(a)
            if (da >= 0.0) != (db >= 0.0):
                t = f32(da / f32(da - db))
                out.append(tuple(f32(pa + f32(f32(pb - pa) * t)) for pa, pb in zip(a, b)))
        poly = out
    return poly


def to_screen(v):
    """A clip-space vertex on the screen as the pipeline holds it: its pixel position, its depth in 24-bit
    units (the depth range 0..1), all 32-bit floats."""
    inv = f32(1.0 / v[3])
    x = f32(f32(LOT_CAMERA_SCREEN[0] * 0.5) * f32(1.0 + f32(v[0] * inv)))
    y = f32(f32(LOT_CAMERA_SCREEN[1] * 0.5) * f32(1.0 - f32(v[1] * inv)))
    return x, y, f32(f32(1.0 + f32(v[2] * inv)) * 16777215.0)


def snapped(c):
    """A pixel coordinate snapped to the nearest sixteenth, as the pipeline does (halves away from zero)."""
    c = f32(c * 16.0)
    return int(math.copysign(math.floor(abs(c) + 0.5), c))


def pipeline_depth(v0, v1, v2):
    """The pixel pipeline's depth over a triangle of screen vertices (to_screen): the plane through the
    corners' depths, set up and evaluated at a pixel's centre in 32-bit floats, rounded to a 24-bit unit,
    as a function of the pixel (x, y)."""
    xs = [snapped(v[0]) for v in (v0, v1, v2)]
    ys = [snapped(v[1]) for v in (v0, v1, v2)]
    area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0])
    if area < 0:
        v1, v2, area = v2, v1, -area
    area = f32(f32(area) / 256.0)
    x0, y0 = v0[0], v0[1]
    dx1, dy1, dx2, dy2 = f32(v1[0] - x0), f32(v1[1] - y0), f32(v2[0] - x0), f32(v2[1] - y0)
    d1, d2 = f32(v1[2] - v0[2]), f32(v2[2] - v0[2])
    a = f32(f32(f32(d1 * dy2) - f32(d2 * dy1)) / area) if area else 0.0
    b = f32(f32(f32(d2 * dx1) - f32(d1 * dx2)) / area) if area else 0.0
    c = f32(f32(v0[2] - f32(a * x0)) - f32(b * y0))

    def at(x, y):
        z = f32(f32(f32(a * (x + 0.5)) + f32(b * (y + 0.5))) + c)
        return 0 if z <= 0.0 else 0xFFFFFF if z >= 16777215.0 else int(f32(z + 0.5))
    return at


def strip_triangles(corners):
    """A strip of corners as the pipeline's triangles (every second one turned round)."""
    return [(corners[i + 1], corners[i], corners[i + 2]) if i % 2 else (corners[i], corners[i + 1], corners[i + 2])
            for i in range(len(corners) - 2)]


def sample_disc_rows(name):
    """The rows of a source file of the sample disc: the words of each line, comments and blank lines left out."""
    with open(os.path.join(SAMPLE_DISC_SOURCES, name)) as f:
        return [words for words in (line.split("#")[0].split("\t") for line in f) if words and words[0].strip()]


def sample_house():
    """The rooms of house.txt as (x0, y0, x1, y1, floor pattern), tile coordinates, in order (room k + 1)."""
    return [tuple(int(w) for w in row[1:6]) for row in sample_disc_rows("house.txt") if row[0] == "room"]


def sample_grounds():
    """The ground lines of house.txt as (x0, y0, x1, y1, floor pattern), in order (a later one lies over an
    earlier one)."""
    return [tuple(int(w) for w in row[1:6]) for row in sample_disc_rows("house.txt") if row[0] == "ground"]


def sample_lot_looks():
    """lot.txt: the wall pieces' (height, cut, thickness, face colour, cap colour) and the floor patterns'
    colours by pattern."""
    wall, floors = None, {}
    for row in sample_disc_rows("lot.txt"):
        if row[0] == "wall":
            height, cut, thickness = (float(w) for w in row[1:4])
            wall = (height, cut, thickness, tuple(int(w) for w in row[4:7]), tuple(int(w) for w in row[7:10]))
        elif row[0] == "floor":
            floors[int(row[1])] = tuple(int(w) for w in row[2:5])
    return wall, floors


def sample_lot_textures():
    """lot.txt's textures (tools/reference_textures.py): the wall faces' and each floor pattern's by pattern."""
    wall, floors = None, {}
    for row in sample_disc_rows("lot.txt"):
        if row[0] == "wall":
            wall = reference_textures.texture(SAMPLE_DISC_SOURCES, row[10].strip())
        elif row[0] == "floor":
            floors[int(row[1])] = reference_textures.texture(SAMPLE_DISC_SOURCES, row[5].strip())
    return wall, floors


def sample_opening_holes():
    """lot.txt's "opening" lines: each opening kind's hole (width, bottom, top) by kind."""
    return {int(row[1]): tuple(f32(float(w)) for w in row[2:5]) for row in sample_disc_rows("lot.txt")
            if row[0] == "opening"}


def sample_openings():
    """The doors and windows: objects.txt's "opening" lines placed by house.txt's, as (kind, depth, colour,
    tile (x, y), edge), in the order of objects.txt."""
    places = {row[1]: (int(row[2]), int(row[3]), int(row[4])) for row in sample_disc_rows("house.txt")
              if row[0] == "opening"}
    openings = []
    for row in sample_disc_rows("objects.txt"):
        if row[0] != "opening":
            continue
        x, y, edge = places[row[1]]
        colour = tuple(int(row[6].strip()[i:i + 2], 16) for i in (0, 2, 4))
        openings.append((int(row[3]), f32(float(row[5])), colour, (x, y), edge))
    return openings


def sample_opening_names():
    """objects.txt's door and window names, in the order of sample_openings()."""
    return [row[1] for row in sample_disc_rows("objects.txt") if row[0] == "opening"]


def opening_edge(tile, edge):
    """A tile edge (1 x-minus, 2 y-minus, 4 x-plus, 8 y-plus) as the sample lot's walls name it: ("y", world y
    of the line, world x where it starts) or ("x", world x of the line, world y where it starts)."""
    x, y = tile
    return {1: ("y", x, y), 4: ("y", x + 1, y), 2: ("x", y, x), 8: ("x", y + 1, x)}[edge]


def opening_piece_quads(height, cut, thickness, hole, spans):
    """An opening's wall piece in the piece's own space (as the sample disc writes it): (part, four corners as
    a strip, outward normal) for the face beside, below and above the hole in the two bands (part 0 below the
    cut, 1 above), the hole's jambs, sill and lintel on the part of their height, and the caps (2 at the cut, 3
    at the top), split beside the hole where it passes their height. `spans` holds the piece's x ranges of
    its face and of its caps (see sample_lot's piece_ends)."""
    width, b, t = hole
    half = f32(thickness / 2.0)
    (x0, x1), (c0, c1) = spans
    edge, face = -0.5, f32(-0.5 + half)
    h0, h1 = f32(-width / 2.0), f32(width / 2.0)
    quads = []

    def face_quad(part, a0, a1, z0, z1):
        if a1 > a0 and z1 > z0:
            quads.append((part, [(a1, face, z0), (a0, face, z0), (a1, face, z1), (a0, face, z1)], (0, 1, 0)))
    for part, (lo, hi) in enumerate(((0.0, cut), (cut, height))):
        face_quad(part, x0, h0, lo, hi)
        face_quad(part, h0, h1, lo, min(hi, b))
        face_quad(part, h0, h1, max(lo, t), hi)
        face_quad(part, h1, x1, lo, hi)
        j0, j1 = max(lo, b), min(hi, t)
        if j0 < j1:
            quads.append((part, [(h0, face, j0), (h0, edge, j0), (h0, face, j1), (h0, edge, j1)], (1, 0, 0)))
            quads.append((part, [(h1, edge, j0), (h1, face, j0), (h1, edge, j1), (h1, face, j1)], (-1, 0, 0)))
        if b > 0.0 and lo <= b < hi:
            quads.append((part, [(h0, edge, b), (h1, edge, b), (h0, face, b), (h1, face, b)], (0, 0, 1)))
        if t < height and lo < t <= hi:
            quads.append((part, [(h1, edge, t), (h0, edge, t), (h1, face, t), (h0, face, t)], (0, 0, -1)))
    for part, z in ((2, cut), (3, height)):
        split = b < z <= t
        for a0, a1 in (((c0, h0), (h1, c1)) if split else ((c0, c1),)):
            quads.append((part, [(a0, edge, z), (a1, edge, z), (a0, face, z), (a1, face, z)], (0, 0, 1)))
    return quads


def sample_objects():
    """objects.txt: each object's tile (x, y), box (width, depth, height) and colour (those in the house: a tile
    of "-" is an object only the catalogue offers)."""
    objects = []
    for row in sample_disc_rows("objects.txt"):
        if row[0] == "opening" or row[2] == "-":
            continue
        x, y = int(row[2]), int(row[3])
        width, depth, height = (float(w) for w in row[8:11])
        colour = tuple(int(row[11].strip()[i:i + 2], 16) for i in (0, 2, 4))
        objects.append(((x, y), (width, depth, height), colour))
    return objects


def sample_object_parts():
    """object_shapes.txt: each object's parts by the object's name, in order, as (box in model space
    (x0, y0, z0, x1, y1, z1), colour); an object not named has none (it is its one box)."""
    parts = {}
    for row in sample_disc_rows("object_shapes.txt"):
        if row[0] != "part":
            continue    # the colour entries do not change how the lot draws it
        box = tuple(float(v) for v in row[2].split())
        colour = tuple(int(row[3].strip()[i:i + 2], 16) for i in (0, 2, 4))
        parts.setdefault(row[1], []).append((box, colour))
    return parts


def sample_object_names():
    """objects.txt's object names, in the order of sample_objects()."""
    return [row[0] for row in sample_disc_rows("objects.txt") if row[0] != "opening" and row[2] != "-"]


def lit_material_colour(material, ambient, lights, normal):
    """A lit pass's colour for a face: the channel's ambient register is the halved ambient light times the
    material's ambient colour, each light's colour register the halved light times its diffuse colour (both
    cut to bytes); the face takes 255 x min(1, ambient + sum of light x max(0, normal . -direction))."""
    m = [c / 255.0 for c in material]
    total = [cut_byte(0.5 * a * k) / 255.0 for a, k in zip(ambient, m)]
    for colour, direction in lights:
        facing = max(0.0, -dot(normal, direction))
        total = [t + cut_byte(0.5 * c * k) / 255.0 * facing for t, c, k in zip(total, colour, m)]
    return tuple(int(round(255.0 * min(1.0, t))) for t in total)


# The portal lights a window (an opening without a passage tree) carries, one on either side of its wall: each
# stands 0.8 from the part's tile centre along its front (across the edge: side 0 outside the lead's room, side
# 1 inside it) at height 2.0 (the door-and-window kind 1 of the object manager), in the room of its own side;
# facing a room it has outer radius 14 and intensity 0.4, facing the outdoors 7 and 0.24; its range is a
# quarter of the radius. Its colour is what the far side lends (the far room's ambient when it stands outdoors,
# the sun when the far side is the outdoors), divided by its largest channel when that exceeds 1, times the
# intensity.
PORTAL_STAND_OFF = 0.8
PORTAL_HEIGHT = 2.0
PORTAL_RADIUS = (7.0, 14.0)
PORTAL_INTENSITY = (0.24, 0.4)


def sample_windows():
    """The openings of objects.txt without a passage tree, as (lead tile (x, y), edge)."""
    places = {row[1]: (int(row[2]), int(row[3]), int(row[4])) for row in sample_disc_rows("house.txt")
              if row[0] == "opening"}
    windows = []
    for row in sample_disc_rows("objects.txt"):
        if row[0] == "opening" and int(row[7].split()[0]) == 0:
            x, y, edge = places[row[1]]
            windows.append(((x, y), edge))
    return windows


def edge_across(tile, edge):
    """The tile across edge `edge` of `tile`."""
    dx, dy = {1: (-1, 0), 2: (0, -1), 4: (1, 0), 8: (0, 1)}[edge]
    return tile[0] + dx, tile[1] + dy


def lit_vertex(material, ambient, lights, points, normal, at):
    """A lit pass's colour at a vertex (before rounding): as lit_material_colour, with each point light
    (colour, position, range) of the set: its colour register the halved colour times the diffuse colour (cut
    to a byte), times the cosine to the direction toward it and 1 / (0.8 + 2 d^2 / range^2) at distance d."""
    m = [c / 255.0 for c in material]
    total = [cut_byte(0.5 * a * k) / 255.0 for a, k in zip(ambient, m)]
    for colour, direction in lights:
        facing = max(0.0, -dot(normal, direction))
        total = [t + cut_byte(0.5 * c * k) / 255.0 * facing for t, c, k in zip(total, colour, m)]
    for colour, position, reach in points:
        to = tuple(p - a for p, a in zip(position, at))
        d = math.sqrt(dot(to, to))
        if d <= 0.0:
            continue
        facing = max(0.0, dot(normal, to) / d)
        attenuation = 1.0 / (0.8 + 2.0 / (reach * reach) * d * d)
        total = [t + cut_byte(0.5 * c * k) / 255.0 * facing * attenuation for t, c, k in zip(total, colour, m)]
    return tuple(255.0 * min(1.0, max(0.0, t)) for t in total)


# A person's lights (the character drawing's usual look): the lights gathered at its place, (ambient,
# directional lights, point lights), with the ambient lifted to the least luminance when below it (0.3 R +
# 0.59 G + 0.11 B, in 32-bit floats: scaled up to it, or made that grey when the luminance is below 1e-6), and
# the key light, KIN_KEY_INTENSITY grey, along the view camera's first row (its side), joining the directional
# lights (replacing the fourth when four are there).
KIN_LEAST_LUMINANCE = 0.2
KIN_KEY_INTENSITY = 0.8
WHITE = (255, 255, 255)


def kin_light_set(lights, key_direction):
    ambient, directional, points = lights
    a = [f32(c) for c in ambient]
    luminance = f32(f32(f32(0.3 * a[0]) + f32(0.59 * a[1])) + f32(0.11 * a[2]))
    if luminance < KIN_LEAST_LUMINANCE:
        if luminance >= 1e-6:
            lift = f32(KIN_LEAST_LUMINANCE / luminance)
            a = [f32(c * lift) for c in a]
        else:
            a = [KIN_LEAST_LUMINANCE] * 3
    key = ((KIN_KEY_INTENSITY,) * 3, key_direction)
    directional = list(directional[:3]) + [key] if len(directional) >= 4 else list(directional) + [key]
    return (a, directional, points)


def textured(lit, page):
    """A lit pass's colour through a texture stage that doubles: min(255, 2 x the lit colour times the texel)."""
    return tuple(min(255, 2 * ((a * (t + t // 128) + 128) // 256)) for a, t in zip(lit, page))


class Shade:
    """A colour given at each corner of what is drawn (a function of the world point), interpolated across
    each triangle with perspective as the pixel pipeline does and rounded to bytes; `blend`, when given, takes
    the frame's old colour and the shaded one to the new. With `uv` (texture coordinates at a world point) and
    `texture` (reference_textures.Texture), the coordinates are interpolated with perspective too and the
    shaded colour is the rounded one doubled with the texture's sample there (see textured)."""
    def __init__(self, at, blend=None, uv=None, texture=None):
        self.at = at
        self.blend = blend
        self.uv = uv
        self.texture = texture


def shaded_pixel(corners, texture=None):
    """The pixel function of a screen triangle whose corners are (x, y, w, colour) (the pixel position as the
    pipeline holds it, before snapping): the colour interpolated with perspective at the pixel's centre as the
    pixel pipeline does it, in 32-bit floats: 1 / w and each channel over w as planes set up from the corners'
    positions over the area of the snapped triangle (as pipeline_depth), the channel's plane at the centre
    times the w its 1 / w plane gives there, rounded as the pipeline's colour channel is. With a texture, each
    corner also holds its (u, v): s, t and q (1) over w are planes alike, each times the w there, s and t then
    times the reciprocal of that q, and the rounded colour is doubled with the texture's sample at (s, t)."""
    xs = [snapped(c[0]) for c in corners]
    ys = [snapped(c[1]) for c in corners]
    area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0])
    if area < 0:
        corners = [corners[0], corners[2], corners[1]]
        area = -area
    area = f32(f32(area) / 256.0)
    (x0, y0, *_), (x1, y1, *_), (x2, y2, *_) = corners
    dx1, dy1, dx2, dy2 = f32(x1 - x0), f32(y1 - y0), f32(x2 - x0), f32(y2 - y0)
    inverse = [f32(1.0 / f32(c[2])) for c in corners]

    def plane(values):
        d1, d2 = f32(values[1] - values[0]), f32(values[2] - values[0])
        a = f32(f32(f32(d1 * dy2) - f32(d2 * dy1)) / area) if area else 0.0
        b = f32(f32(f32(d2 * dx1) - f32(d1 * dx2)) / area) if area else 0.0
        return a, b, f32(f32(values[0] - f32(a * x0)) - f32(b * y0))
    w_plane = plane(inverse)
    colour_planes = [plane([f32(f32(c[3][k]) * q) for c, q in zip(corners, inverse)]) for k in range(3)]
    if texture is not None:
        uv_planes = [plane([f32(f32(c[4][k]) * q) for c, q in zip(corners, inverse)]) for k in range(2)]

    def evaluate(p, px, py):
        return f32(f32(f32(p[0] * px) + f32(p[1] * py)) + p[2])

    def at(x, y):
        px, py = f32(x + 0.5), f32(y + 0.5)
        w = f32(1.0 / evaluate(w_plane, px, py))
        out = []
        for p in colour_planes:
            v = f32(evaluate(p, px, py) * w)
            out.append(0 if v <= 0.0 else 255 if v >= 254.5 else int(f32(v + 0.5)))
        if texture is None:
            return tuple(out)
        q = f32(evaluate(w_plane, px, py) * w)
        inv_q = f32(1.0 / q) if q != 0.0 else 0.0
        s, t = (f32(f32(evaluate(p, px, py) * w) * inv_q) for p in uv_planes)
        return textured(out, texture.sample(s, t))
    return at


WALL_SHADOW_ALPHA = 127     # the shadow colour's alpha: black at half opacity


def wall_shadow_darken(old):
    """A pixel under one of the walls' shadow quads: black blended over it at the shadow colour's alpha."""
    return tuple((c * (255 - WALL_SHADOW_ALPHA) + 127) // 255 for c in old)


def wall_face_reach(axis, at, start, side, piece_ends):
    """A wall face along its edge (axis, at, start) on `side`: the step along its piece (1.0 or -1.0: the
    piece's +x runs from the edge's first end to its second), how far its face and its caps reach past those
    ends (the piece the game picks: piece_ends) and where they end along the edge."""
    turn = -side if axis == "x" else side
    first, second = (start + 1, start) if turn < 0 else (start, start + 1)
    step = 1.0 if second > first else -1.0
    reach0, reach1, cap_reach0, cap_reach1 = reaches = piece_ends(axis, at, start, side, first, second)
    return step, reaches, (first - step * reach0, second + step * reach1, first - step * cap_reach0,
                           second + step * cap_reach1)


def draw_wall_shadows(edges, room_of, piece_ends, half, height, cut_height, sun_direction, draw_triangles):
    """The walls' shadows (see sample_lot): for each face of each wall edge, its plain piece's four quads
    leaned along the sun, drawn without the depth test."""
    dx, dy, dz = f32(sun_direction[0]), f32(sun_direction[1]), f32(f32(sun_direction[2]) - f32(0.4))
    length = f32(math.sqrt(f32(f32(f32(dx * dx) + f32(dy * dy)) + f32(dz * dz))))
    if length > 0.0:
        dx, dy, dz = f32(dx / length), f32(dy / length), f32(dz / length)
    k = f32(-1.0 / dz)
    shear = (f32(dx / k), f32(dy / k))

    def leaned(point):
        x, y, z = point
        return (f32(x + f32(z * shear[0])), f32(y + f32(z * shear[1])), z)
    for axis, at, start in sorted(edges):
        for side in (-1, 1):
            if axis == "x":
                own, across = room_of(start, at if side > 0 else at - 1), room_of(start, at - 1 if side > 0 else at)
                normal = (side, 0)

                def place(along, off):
                    return (off, along)
            else:
                own, across = room_of(at if side > 0 else at - 1, start), room_of(at - 1 if side > 0 else at, start)
                normal = (0, side)

                def place(along, off):
                    return (along, off)
            if own:
                continue
            if own != across and normal[0] * dx + normal[1] * dy < 0.0:
                continue
            plane = at + side * half
            face0, face1, cap0, cap1 = wall_face_reach(axis, at, start, side, piece_ends)[2]

            def corner(along, off, z, place=place):
                return leaned(place(along, off) + (z,))
            quads = [[corner(face1, plane, low), corner(face0, plane, low), corner(face1, plane, high),
                      corner(face0, plane, high)] for low, high in ((0.0, cut_height), (cut_height, height))]
            quads += [[corner(cap0, at, z), corner(cap1, at, z), corner(cap0, plane, z), corner(cap1, plane, z)]
                      for z in (cut_height, height)]
            for quad in quads:
                draw_triangles(strip_triangles(quad), wall_shadow_darken, depth_test=False)


def sample_lot(seconds_in=SAMPLE_LOT_SECONDS_IN, moment=None):
    """The lot at `seconds_in` game seconds after the morning. Without `moment`, seen from the camera's reset
    view with the people of reference_lot_people.py, the title card and the HUD over it; a moment of the run
    (tools/reference_lot_cursor.py) gives its own view, cutaway, people and cursor draw, and no UI, unless it
    gives the HUD's texts and mood meter and draws the face cameras (tools/reference_lot_arrival.py)."""
    hour = sample_lot_morning() + seconds_in / 3600.0
    # The sky behind the lot: the clear colour of the hour, wherever nothing of the lot is drawn.
    p = Picture(*LOT_CAMERA_SCREEN, reference_sky.sky_clear(SAMPLE_DISC_SOURCES, hour))
    view = moment.view if moment else reference_f32_view.lot_camera_view(*SAMPLE_LOT_CAMERA)
    eye = view[0]
    people = moment.people if moment else reference_lot_people.people(seconds_in)
    # The cutaway: the band and the cull volume from the eye toward the cursor record's point (the camera's
    # focus while no tool keeps one), the volume across the camera's view direction.
    cut_focus, cut_width, cut_top = moment.cutaway if moment else (SAMPLE_LOT_CAMERA[2], 1.0, 1.25)
    key = day_blend(hour)
    pitch, sun_yaw = math.radians(key["pitch"][0]), math.radians(key["yaw"][0])
    sun_direction = (math.cos(pitch) * math.cos(sun_yaw), math.cos(pitch) * math.sin(sun_yaw), math.sin(pitch))
    facing = max(0.0, -sun_direction[2])
    ambient = [c * key["ambient"][3] for c in key["ambient"][:3]]
    sun = [c * key["sun_light"][3] for c in key["sun_light"][:3]]
    # A room's light: the room light's colour x intensity x the room's portal factor, as ambient alone. The
    # portal factor is 1 + 0.25 x min(1, the room's tiles holding a door or window part / its area in tiles),
    # a tile counting when the object the tile registers is that part: a person standing on a door's tile
    # registers it instead (tools/reference_lot_people.py: the tile under each person's place).
    portal_tiles = set()
    for _, _, _, (tx, ty), edge in sample_openings():
        across = {1: (tx - 1, ty), 2: (tx, ty - 1), 4: (tx + 1, ty), 8: (tx, ty + 1)}[edge]
        portal_tiles |= {(tx, ty), across}
    portal_tiles -= {(math.floor(y), math.floor(x)) for _, (x, y), _, _ in people}

    def room_lights(k):
        x0, y0, x1, y1, _ = sample_house()[k - 1]
        portals = sum(1 for tx, ty in portal_tiles if x0 <= tx <= x1 and y0 <= ty <= y1)
        area = (x1 - x0 + 1) * (y1 - y0 + 1)
        factor = f32(1.0 + f32(min(f32(portals / area), 1.0) * 0.25))
        intensity = f32(key["room"][3] * factor)
        return ([c * intensity for c in key["room"][:3]], [])
    room_light_sets = {k: room_lights(k) for k in range(1, len(sample_house()) + 1)}
    outdoors = (ambient, [(sun, sun_direction)])

    def room_at(tile):
        for k, (x0, y0, x1, y1, _) in enumerate(sample_house()):
            if x0 <= tile[0] <= x1 and y0 <= tile[1] <= y1:
                return k + 1
        return 0

    # The windows' portal lights (see PORTAL_STAND_OFF) by the room they stand in; every cell of a room's light
    # grid takes its room's portal lights, so each surface of the room is lit by all of them.
    room_points = {k: [] for k in range(0, len(sample_house()) + 1)}
    for tile, edge in sample_windows():
        across = edge_across(tile, edge)
        front = (across[1] - tile[1], across[0] - tile[0])      # in world terms
        centre = (tile[1] + 0.5, tile[0] + 0.5)
        for sign, own, far in ((1.0, room_at(across), room_at(tile)), (-1.0, room_at(tile), room_at(across))):
            if own == far:
                continue
            lent = [0.0, 0.0, 0.0]
            if own == 0 and far > 0:
                lent = [l + a for l, a in zip(lent, room_light_sets[far][0])]
            if far == 0:
                lent = [l + c for l, c in zip(lent, sun)]
            largest = max(1.0, *lent)
            index = 1 if own != 0 else 0
            colour = [f32(f32(l / largest) * PORTAL_INTENSITY[index]) for l in lent]
            position = (centre[0] + sign * PORTAL_STAND_OFF * front[0], centre[1] + sign * PORTAL_STAND_OFF * front[1],
                        PORTAL_HEIGHT)
            room_points[own].append((colour, position, PORTAL_RADIUS[index] * 0.25))

    def room_set(k):
        """A room's lights: (ambient, directional lights, point lights)."""
        return (room_light_sets[k] if k else outdoors) + (room_points[k],)

    def floor_vertex(material, lights, at):
        """A floor vertex's colour: each channel 128 x (pattern colour x (ambient + sun x f) + pattern colour x
        the sum of the point lights' colours x their weights), cut to a whole number (at most 255); a point
        light's weight is the cosine to the light at the vertex (its height over its distance) times
        min(1, (range / distance)^2)."""
        ambient_light, directional, points = lights
        # The point lights' sums in 32-bit floats, as the floor sums them: each weight from the reciprocal of
        # the distance, each light's colour times its weight added in the cell's order.
        sums = [0.0, 0.0, 0.0]
        for colour, position, reach in points:
            dx, dy, dz = f32(f32(position[0]) - f32(at[0])), f32(f32(position[1]) - f32(at[1])), f32(position[2])
            squared = f32(f32(f32(dx * dx) + f32(dy * dy)) + f32(dz * dz))
            if not squared > 0.0:
                continue
            k = f32(1.0 / f32(math.sqrt(squared)))
            near = f32(f32(reach) * k)
            weight = f32(max(0.0, f32(dz * k)) * min(1.0, f32(near * near)))
            sums = [f32(t + f32(f32(c) * weight)) for t, c in zip(sums, colour)]
        sun_part = [0.0, 0.0, 0.0]
        for colour, direction in directional:
            sun_part = [t + c * max(0.0, -direction[2]) for t, c in zip(sun_part, colour)]
        m = [c / 255.0 for c in material]
        return tuple(float(min(int(128.0 * (k * a + k * l + k * q)), 255)) if 128.0 * (k * a + k * l + k * q) > 0 else 0.0
                     for k, a, l, q in zip(m, ambient_light, sun_part, sums))

    def lit_shade(material, lights, normal, uv=None, texture=None):
        return Shade(lambda at: lit_vertex(material, *lights, normal, at), uv=uv, texture=texture)

    clip = view_clip_space(*view)
    view_matrix = reference_f32_view.view_matrix(view[0], view[1], *view[4:5])
    view_projection = reference_f32_view.perspective(view[2], LOT_CAMERA_ASPECT, view[3], 2000.0)

    def view_lit_shade(material, lights, normal_matrix, normal, view_at, blend=None):
        """A model's face lit as the substitute lights its vertices, in view space and 32-bit floats (see
        reference_f32_view.lit_channels): the light set's registers (as lit_vertex forms them) with its lights in
        their slots, the model's stored normal (127 a unit, read as a fraction of 64) through the draw's normal
        matrix, each corner at the view position `view_at` gives it."""
        ambient_light, directional, points = lights
        m = [c / 255.0 for c in material]
        ambient_bytes = [cut_byte(0.5 * a * k) for a, k in zip(ambient_light, m)]
        slots = [([cut_byte(0.5 * c * k) for c, k in zip(colour, m)],)
                 + reference_f32_view.directional_light(view_matrix, direction) for colour, direction in directional]
        slots += [([cut_byte(0.5 * c * k) for c, k in zip(colour, m)],)
                  + reference_f32_view.point_light(view_matrix, position, reach) for colour, position, reach in points]
        unit = reference_f32_view.view_normal(normal_matrix, tuple(127.0 / 64.0 * v for v in normal))
        return Shade(lambda at: reference_f32_view.lit_channels(ambient_bytes, slots, view_at(at), unit), blend)

    def view_at(at):
        return reference_f32_view.transform(view_matrix, at)

    def draw_triangles(triangles, colour, depth_test=True, placed=None):
        """Triangles (world corners) clipped and drawn as the pixel pipeline does, through the depth buffer
        (without depth_test, over whatever the frame holds, leaving the buffer alone); a Shade's colour is given
        at each corner and interpolated (see Shade). `placed`, when given, takes a world corner to its clip
        coordinates instead of the view alone (an object model's corners go through its own position matrix)."""
        to_clip = placed or clip
        for triangle in triangles:
            if isinstance(colour, Shade) and colour.uv:
                cut = clip_triangle([to_clip(q) + tuple(colour.at(q)) + tuple(f32(c) for c in colour.uv(q))
                                     for q in triangle])
            elif isinstance(colour, Shade):
                cut = clip_triangle([to_clip(q) + tuple(colour.at(q)) for q in triangle])
            else:
                cut = clip_triangle([to_clip(q) for q in triangle])
            if len(cut) < 3:
                continue
            screen = [to_screen(v) for v in cut]
            for i in range(1, len(screen) - 1):
                a, b, c = screen[0], screen[i], screen[i + 1]
                corners = [(Fraction(snapped(q[0]), 16), Fraction(snapped(q[1]), 16)) for q in (a, b, c)]
                if isinstance(colour, Shade):
                    shade = shaded_pixel([(s[0], s[1], v[3], v[4:7], v[7:9])
                                          for s, v in ((a, cut[0]), (b, cut[i]), (c, cut[i + 1]))],
                                         colour.texture if colour.uv else None)
                    p.triangle(*corners, colour.blend, pipeline_depth(a, b, c), shade=shade)
                else:
                    p.triangle(*corners, colour, pipeline_depth(a, b, c) if depth_test else None)

    def draw(corners, colour):
        """A convex polygon (world corners, in turn round it) as a fan of triangles."""
        draw_triangles([(corners[0], corners[i], corners[i + 1]) for i in range(1, len(corners) - 1)], colour)

    def faces_eye(corners, normal):
        return dot(normal, tuple(e - c for e, c in zip(eye, corners[0]))) > 0.0

    # The tile/world exchange: tile (x, y) covers world x from y to y + 1 and y from x to x + 1 (origins 0.5).
    rooms = sample_house()
    wall, patterns = sample_lot_looks()
    height, cut_height, thickness, wall_colour, cap_colour = wall
    wall_texture, pattern_textures = sample_lot_textures()

    def room_of(tx, ty):
        for k, (x0, y0, x1, y1, _) in enumerate(rooms):
            if x0 <= tx <= x1 and y0 <= ty <= y1:
                return k + 1
        return 0

    # The walls: a wall on every tile edge between two different rooms (or a room and the outdoors), a face
    # on either side, each in the plane half a thickness off the edge into its own tile, reaching half a
    # thickness past an end of the edge where the wall does not go on (see piece_ends), lit by its tile's
    # room; the cap (unlit) over the half thickness at the top. Wall faces that face away from the eye are not
    # drawn.
    half = thickness / 2.0
    width, length = sample_lot_size()
    edges = set()
    for tx in range(0, width):
        for ty in range(0, length):
            if tx + 1 < width and room_of(tx, ty) != room_of(tx + 1, ty):
                edges.add(("y", tx + 1, ty))       # the edge at world y = tx + 1, world x from ty to ty + 1
            if ty + 1 < length and room_of(tx, ty) != room_of(tx, ty + 1):
                edges.add(("x", ty + 1, tx))       # the edge at world x = ty + 1, world y from tx to tx + 1
    # The walls a moment's build has added since the disc was written, named as above.
    edges |= set(getattr(moment, "built_walls", ()))

    def piece_ends(axis, at, start, side, first, second):
        """The wall piece the game picks for the face of edge (axis, at, start) on `side` (its first end at
        `first` along the edge, its second at `second`), as the reaches past the edge's ends of its face and of
        its cap: none at an end where the wall goes on (the same line goes on past the end, or a wall meets the
        corner on the face's own side), half a thickness at a free or joined end, but the cap none at a second
        end joined to a corner (a wall meets it on the far side)."""
        other = "y" if axis == "x" else "x"
        own, far = (at, at - 1) if side > 0 else (at - 1, at)

        def goes_on(end):
            beyond = end if end > start else end - 1
            return (axis, at, beyond) in edges or (other, end, own) in edges
        face0 = 0.0 if goes_on(first) else half
        face1 = 0.0 if goes_on(second) else half
        cap1 = 0.0 if face1 and (other, second, far) in edges else face1
        return face0, face1, face0, cap1
    # The outdoor floor first: the tiles inside the lot's outermost ring that no room covers. Its tiles without
    # a ground pattern have no pattern shader of their own, their vertex colours blended over black at alpha
    # 128 (see above); the ground's patterns (house.txt's "ground" lines: grass, a path) draw through their
    # lit shaders under the outdoors' light as a room's floor does under its room's, before and after any
    # build alike.
    grounds = sample_grounds()

    def ground_of(tx, ty):
        pattern = 0
        for x0, y0, x1, y1, floor in grounds:
            if x0 <= tx <= x1 and y0 <= ty <= y1:
                pattern = floor
        return pattern

    def bare_ground_colour():
        vertex = [min(int(128.0 * (a + s * facing)), 255) for a, s in zip(ambient, sun)]
        return tuple((v * 128 + 127) // 255 for v in vertex)
    width, length = sample_lot_size()

    # The tiles a moment's build has painted since the disc was written: tile (x, y) to its floor pattern.
    painted = getattr(moment, "painted_floors", {})

    def floor_runs(room, rows, columns, pattern=None, pattern_of=None):
        """The floor strips of a room: in each row (tile x) a run along world x over each stretch of the room's
        tiles (of the outdoors: of one ground pattern; with `pattern_of`, of the tiles it gives `pattern`), a
        strip of corner pairs (the near side at world y = row, the far side at row + 1)."""
        pattern_of = pattern_of or ground_of
        for tx in rows:
            stretch = []
            for ty in list(columns) + [None]:
                if ty is not None and room_of(tx, ty) == room and (pattern is None or pattern_of(tx, ty) == pattern):
                    stretch.append(ty)
                    continue
                if stretch:
                    corners = []
                    for x in range(stretch[0], stretch[-1] + 2):
                        corners += [(float(x), float(tx), 0.0), (float(x), float(tx + 1), 0.0)]
                    # The run's texture coordinates: u counts the tiles from minus half the run's length
                    # (rounded down) along it, v is 0 on the near side and 1 on the far one.
                    first = stretch[0] + len(stretch) // 2
                    yield strip_triangles(corners), (lambda at, first=first, tx=tx: (at[0] - first, at[1] - tx))
                stretch = []
    ground = bare_ground_colour()
    for pattern in sorted({0} | {g[4] for g in grounds}):
        for triangles, uv in floor_runs(0, range(1, width - 1), range(1, length - 1), pattern):
            if pattern:
                draw_triangles(triangles, Shade(lambda at, pattern=pattern: floor_vertex(patterns[pattern], room_set(0),
                                                                                         at),
                                                uv=uv, texture=pattern_textures[pattern]))
                continue
            draw_triangles(triangles,
                           lambda old, ground=ground: tuple((ground[k] * 128 + old[k] * 127 + 127) // 255
                                                            for k in range(3)))
    # The walls' shadows, in the outdoor room's pass right after its ground: each wall face on an outdoor tile
    # casts the plain piece of its ends (its faces below and above the cut and its two caps), leaned along the
    # sun (its direction with 0.4 taken from z, normalised): each point moves by its height times (-d.x d.z,
    # -d.y d.z). A face on a room's tile casts nothing (the piece finds itself in a room and loads no shadow),
    # and one with a room across it only when it faces along the light. The quads draw flat black at
    # half opacity over whatever the frame holds, without the depth test, so that each overlap darkens again;
    # the rooms' floors, the walls and all else drawn later cover them.
    draw_wall_shadows(edges, room_of, piece_ends, half, height, cut_height, sun_direction, draw_triangles)
    # The rooms' floors: each pattern's lit shader under its room's light (the floor faces up).
    # A room's tiles painted with another pattern break its runs (a run holds one pattern).
    for k, (x0, y0, x1, y1, room_pattern) in enumerate(rooms):
        def tile_pattern(tx, ty, room_pattern=room_pattern):
            return painted.get((tx, ty), room_pattern)
        for pattern in sorted({tile_pattern(tx, ty) for tx in range(x0, x1 + 1) for ty in range(y0, y1 + 1)}):
            for triangles, uv in floor_runs(k + 1, range(x0, x1 + 1), range(y0, y1 + 1), pattern, tile_pattern):
                draw_triangles(triangles, Shade(lambda at, k=k, pattern=pattern: floor_vertex(patterns[pattern],
                                                                                              room_set(k + 1), at),
                                                uv=uv, texture=pattern_textures[pattern]))

    # The people's shadows, each in the pass of the room the person stands in (every person here stands in a
    # room): the level's shadow quad under the body centre, darkening the floor it lies on before the walls
    # and anything that stands there are drawn (tools/reference_kin_shadow.py).
    for _second, place, facing, layers in people:
        moved = reference_lot_people.bone_offsets(SAMPLE_DISC_SOURCES, layers)
        centre = reference_kin_shadow.shadow_centre(SAMPLE_DISC_SOURCES, moved, place, f32(math.cos(f32(facing))),
                                                    f32(math.sin(f32(facing))))
        draw_triangles(strip_triangles(reference_kin_shadow.quad_corners(centre)), reference_kin_shadow.darken,
                       depth_test=False)

    # The cutaway's fade (see wall_fade): a face that stands (fade 1) draws its parts at once; a cut-away face
    # (fade 0) draws the face below the cut and the cap at the cut height; a fading face waits for the end of
    # the level, where the faded faces draw back to front (see draw_faded_walls).
    fade_of = wall_fade(eye, cut_focus)
    faded = []

    def wall_piece_placement(axis, at, start, side, step, place):
        """A wall piece's corners to clip coordinates as the game draws the piece: its model through its own
        position matrix, the view times the piece's turn and the move to its tile's centre. The turn is `o`
        quarter turns back (model +x along world +x, -y, -x, +y for o = 0 to 3), the angle -o times half of
        pi and its cosine and sine in 32-bit floats, so that a quarter turn keeps a cosine a little off 0. A
        world corner comes back to the model's x along the piece and y across it (from the edge's line at
        -0.5 towards the tile's centre at 0), taken from the tile's centre."""
        along_axis = (0, 1) if axis == "x" else (1, 0)
        direction = (along_axis[0] * step, along_axis[1] * step)
        o = {(1, 0): 0, (0, -1): 1, (-1, 0): 2, (0, 1): 3}[direction]
        angle = f32(-f32(o) * f32(f32(math.pi) / 2.0))
        c, s = f32(math.cos(angle)), f32(math.sin(angle))
        mid_along, mid_off = start + 0.5, at + side * 0.5
        origin = place(mid_along, mid_off)
        piece = ((c, -s, 0.0, f32(origin[0])), (s, c, 0.0, f32(origin[1])), (0.0, 0.0, 1.0, 0.0))
        matrix = reference_f32_view.concat(view_matrix, piece)

        def placed(q):
            along, off = (q[1], q[0]) if axis == "x" else (q[0], q[1])
            return reference_f32_view.clip(matrix, view_projection,
                                           ((along - mid_along) * step, (off - mid_off) * side, q[2]))
        return placed

    # The doors and windows: the wall edges they stand in take their kind's opening pieces on both faces.
    openings = sample_openings()
    kind_holes = sample_opening_holes()
    holes = {opening_edge(tile, edge): kind_holes[kind] for kind, _, _, tile, edge in openings}
    for axis, at, start in sorted(edges):
        for side in (-1, 1):
            plane = at + side * half
            # World (x, y) of a point `along` the edge at `off` across it (the edge's line at off = at).
            if axis == "x":
                tile_room = room_of(start, at if side > 0 else at - 1)
                normal = (side, 0, 0)
                place = lambda along, off: (off, along)
            else:
                tile_room = room_of(at if side > 0 else at - 1, start)
                normal = (0, side, 0)
                place = lambda along, off: (along, off)
            # The piece's ends: x1 lies along normal x up from x0 (the piece's +x). end0 and end1 are a piece's
            # that reaches half a thickness past both ends of the edge (the texture's and an opening's quads
            # are placed from end0); the face and its caps reach as far as the piece the game picks (piece_ends).
            turn = -side if axis == "x" else side
            end0, end1 = (start + 1 + half, start - half) if turn < 0 else (start - half, start + 1 + half)
            step, reaches, (face0, face1, cap0, cap1) = wall_face_reach(axis, at, start, side, piece_ends)
            reach0, reach1, cap_reach0, cap_reach1 = reaches

            def corner(along, off, z, place=place):
                return place(along, off) + (z,)
            if not faces_eye([corner(end0, plane, 0.0)], normal):
                continue
            # The face's lights: its room's ambient and sun, the point lights of its room's light-grid cell at the
            # edge's -x end (the piece's own x) and those of the outdoors' cell at its +x end (a wall piece has
            # no second room, so its second look-up is the outdoors'), each end 0.05 into its tile. A cell holds
            # the rooms of the tiles round its lower corner.
            def cell_rooms(point):
                cx, cy = math.floor(point[0]), math.floor(point[1])
                return {room_of(ty, tx) for tx in (cx - 1, cx) for ty in (cy - 1, cy)}
            along_a, along_b = (start + 1, start) if turn < 0 else (start, start + 1)
            end_a, end_b = place(along_a, at + side * 0.05), place(along_b, at + side * 0.05)
            own_points = room_points[tile_room] if tile_room in cell_rooms(end_a) else []
            outdoor_points = room_points[0] if 0 in cell_rooms(end_b) else []
            lights = room_set(tile_room)[:2] + (own_points + [q for q in outdoor_points if q not in own_points
                                                               and max(q[0]) > 1.0 / 255.0],)
            # The face's texture coordinates: its x in the piece's space (from end0 at x0 along the piece) plus
            # 0.5, and its height.
            x0 = -0.5 - half

            def face_uv(at, axis=axis, end0=end0, step=step, x0=x0):
                along = at[1] if axis == "x" else at[0]
                return (f32(x0 + (along - end0) * step) + 0.5, at[2])
            colour = lit_shade(wall_colour, lights, normal, face_uv, wall_texture)
            # The piece's parts: the face below the cut and above it (each a strip from the x1 end along the
            # bottom first), the cap at the cut and the cap at the top (each a strip from the edge's line to the
            # face); each part a list of (triangles, colour).
            hole = holes.get((axis, at, start))
            if hole is None:
                parts = [[(strip_triangles([corner(face1, plane, low), corner(face0, plane, low),
                                            corner(face1, plane, high), corner(face0, plane, high)]), colour)]
                         for low, high in ((0.0, cut_height), (cut_height, height))]
                for z in (cut_height, height):
                    parts.append([(strip_triangles([corner(cap0, at, z), corner(cap1, at, z),
                                                    corner(cap0, plane, z), corner(cap1, plane, z)]), cap_colour)])
            else:
                # An opening's piece: its quads in the piece's space, x along the piece from end0 (x0) to end1
                # (x1), y across it from the edge's line (-0.5) to the face, each lit by its own normal.
                parts = [[], [], [], []]
                spans = tuple((f32(-0.5 - f32(r0)), f32(0.5 + f32(r1)))
                              for r0, r1 in ((reach0, reach1), (cap_reach0, cap_reach1)))
                for part, corners, (nx, ny, nz) in opening_piece_quads(height, cut_height, thickness, hole, spans):
                    world = [corner(end0 + (mx - x0) * step, at + side * (my + 0.5), mz) for mx, my, mz in corners]
                    if axis == "x":
                        turned = (ny * side, nx * step, nz)
                    else:
                        turned = (nx * step, ny * side, nz)
                    part_colour = (lit_shade(wall_colour, lights, turned, face_uv, wall_texture) if part < 2
                                   else cap_colour)
                    parts[part].append((strip_triangles(world), part_colour))
            lower, upper, cut_cap, top_cap = parts
            placed = wall_piece_placement(axis, at, start, side, step, place)
            centre = place(start + 0.5, at + side * half / 2.0)
            fade = fade_of(centre)
            if fade >= 1.0:
                for part in (lower, upper, top_cap):
                    for triangles, part_colour in part:
                        draw_triangles(triangles, part_colour, placed=placed)
            elif fade > 0.0:
                faded.append((order_table_distance(centre, eye), (0,) + wall_piece_order(axis, at, start, side),
                              lambda draw, fade=fade, parts=(lower, upper, cut_cap, top_cap), placed=placed:
                              draw_faded_wall(fade, parts, lambda t, c: draw(t, c, placed=placed))))
            else:
                for part in (lower, cut_cap):
                    for triangles, part_colour in part:
                        draw_triangles(triangles, part_colour, placed=placed)

    # The objects: each a box on its tile, lit by its room's light; every face (turned_model_faces). An object
    # whose box lies inside the cutaway's cull volume is not drawn.
    # Each is drawn as its parts (object_shapes.txt), in order, each a box in the part's colour: model x (the
    # width) along world y, model y (the depth) along world x, about the tile's centre; the cutaway tests the
    # object's whole box.
    inside_cutaway = cutaway_cull_test(eye, cut_focus, cut_width, cut_top, view[1])
    shapes = sample_object_parts()
    for name, ((tx, ty), (w, d, h), colour) in zip(sample_object_names(), sample_objects()):
        cx, cy = ty + 0.5, tx + 0.5
        x0, x1, y0, y1 = cx - d / 2, cx + d / 2, cy - w / 2, cy + w / 2
        # A moment may give an object's alpha where the level's fading in the cutaway's region volume has taken
        # it (see tools/reference_lot_arrival.py): gone at 0, and between its parts queue in the order table
        # with the faded wall faces at the model's centre (its sphere's, over the tile's centre), each blended
        # over the frame as a faded wall's part is; such an object is not tested against the cull volume (in
        # the run the camera's test does not hold it).
        alphas = getattr(moment, "object_alphas", {})
        if name not in alphas and inside_cutaway((x0, y0, 0.0, x1, y1, h)):
            continue
        alpha = int(f32(f32(alphas.get(name, 1.0)) * 255.0))
        if alpha <= 0:
            continue
        lights = room_set(room_of(tx, ty))
        parts = shapes.get(name, [((-w / 2, -d / 2, 0.0, w / 2, d / 2, h), colour)])
        # The model's corners through the object's own position matrix (world x less cx is model y, world y
        # less cy model x: exact, the corners being sums of the tile centre and the model's sixteenths); each
        # face a strip of its second, first, third and fourth corners, as the model holds it (the triangle's
        # first corner is the origin of its planes: it moves their rounding).
        object_matrix = reference_f32_view.object_view(view_matrix, (cx, cy, 0.0))

        def placed(q, object_matrix=object_matrix, cx=cx, cy=cy):
            return reference_f32_view.clip(object_matrix, view_projection, (q[1] - cy, q[0] - cx, q[2]))

        # Its vertices are lit at their view positions through the same matrix, its normals through that
        # matrix's inverse transpose.
        normal_matrix = reference_f32_view.inverse_transpose(object_matrix)

        def model_at(at, object_matrix=object_matrix, cx=cx, cy=cy):
            return reference_f32_view.transform(object_matrix, (at[1] - cy, at[0] - cx, at[2]))

        def draw_model(draw, parts=parts, cx=cx, cy=cy, lights=lights, alpha=alpha, placed=placed,
                       normal_matrix=normal_matrix, model_at=model_at):
            for (mx0, my0, mz0, mx1, my1, mz1), part_colour in parts:
                for corners, normal in turned_model_faces((mx0, my0, mz0), (mx1, my1, mz1), 0, (cx, cy)):
                    shade = view_lit_shade(part_colour, lights, normal_matrix, (normal[1], normal[0], normal[2]),
                                           model_at)
                    draw(strip_triangles(corners), blended(shade, alpha), placed=placed)
        if alpha < 255:
            faded.append((order_table_distance((cx, cy), eye), (1, name), draw_model))
        else:
            draw_model(draw_triangles)
    # The doors and windows: each lead part's box (sample_openings.h), in the model space of its part, whose
    # origin stands at the tile's centre as an object's does; the box fills its kind's hole, `depth` thick,
    # centred on the edge's line; lit by the room its wall piece has on its far side, the side of the wall's line
    # toward +x or +y (the model asks its wall piece for its room). A moment may give one an alpha as it gives an
    # object's: the level fades the model by its bounds (a box about the model's origin from the floor up that
    # holds the part, so it covers the lead's whole tile), so one near the cutaway's region fades while its box
    # is not in the cull volume; it then queues in the order table at its tile's centre as a fading object does.
    for name, (kind, depth, colour, (tx, ty), edge) in zip(sample_opening_names(), openings):
        width, bottom, top = kind_holes[kind]
        # The box stands 0.02 tile inside its hole's sides and top (sample_openings.cpp), in 32-bit floats.
        width = 2.0 * f32(f32(f32(width) / 2.0) - f32(OPENING_INSET))
        top = f32(f32(top) - f32(OPENING_INSET))
        along_x = edge in (2, 8)
        cx = {1: -0.5, 4: 0.5}.get(edge, 0.0)
        cy = {2: -0.5, 8: 0.5}.get(edge, 0.0)
        hx, hy = (width / 2.0, depth / 2.0) if along_x else (depth / 2.0, width / 2.0)
        mx0, my0, mx1, my1 = cx - hx, cy - hy, cx + hx, cy + hy
        x0, x1, y0, y1 = ty + 0.5 + my0, ty + 0.5 + my1, tx + 0.5 + mx0, tx + 0.5 + mx1
        alphas = getattr(moment, "object_alphas", {})
        if name not in alphas and inside_cutaway((x0, y0, bottom, x1, y1, top)):
            continue
        alpha = int(f32(f32(alphas.get(name, 1.0)) * 255.0))
        if alpha <= 0:
            continue
        lights = room_set(room_at(edge_across((tx, ty), edge) if edge in (4, 8) else (tx, ty)))
        # In its model's space the box is `width` wide about the origin and `depth` thick about the edge's line,
        # half a tile along +y.
        faces = turned_model_faces((-width / 2.0, 0.5 - depth / 2.0, bottom), (width / 2.0, 0.5 + depth / 2.0, top),
                                   OPENING_FACINGS[edge], (ty + 0.5, tx + 0.5))

        # Its normals through the inverse transpose of the view times its tile matrix (model +x to world
        # (sin, cos), model +y to world (cos, -sin) of its facing's angle, about the tile's centre).
        angle = OPENING_FACINGS[edge] * math.pi / 4
        c, s = round(math.cos(angle)), round(math.sin(angle))
        tile_matrix = ((s, c, 0.0, ty + 0.5), (c, -s, 0.0, tx + 0.5), (0.0, 0.0, 1.0, 0.0))
        normal_matrix = reference_f32_view.inverse_transpose(reference_f32_view.concat(view_matrix, tile_matrix))

        def draw_opening(draw_triangles, faces=faces, colour=colour, lights=lights, alpha=alpha,
                         normal_matrix=normal_matrix, c=c, s=s):
            for corners, (nx, ny, nz) in faces:
                shade = view_lit_shade(colour, lights, normal_matrix, (s * nx + c * ny, c * nx - s * ny, nz), view_at)
                draw_triangles(strip_triangles(corners), blended(shade, alpha))
        if alpha < 255:
            faded.append((order_table_distance((ty + 0.5, tx + 0.5), eye), (1, name), draw_opening))
        else:
            draw_opening(draw_triangles)
    # The people's bodies posed by the animation they play at the frame, each box's faces a strip through the
    # depth test, lit by the person's lights (kin_light_set: its room's, as the objects') in white material
    # colours, the page's colour (as its palette holds it: reference_body.page_colour) doubled with the lit
    # colour.
    # The key light along the camera's side, as the character drawing turns it (through the camera's frame).
    key_direction = reference_f32_view.key_light_direction(reference_f32_view.look_frame(view[0], view[1],
                                                                                        *view[4:5]))
    for second, (x, y), facing, layers in people:
        moved = reference_lot_people.bone_offsets(SAMPLE_DISC_SOURCES, layers)
        # The controller's matrix: a turn by the facing about z (row vectors: (x, y) to (x c - y s, x s + y c)),
        # then the move to the person's place (engine x and y: tile y and tile x); its lights are those of the
        # room of the tile it stands on. The facing, its cosine and sine are the controller's 32-bit floats (at a
        # quarter turn the cosine is -4.37e-8, not 0: it decides the pixels on a box's edge).
        c, s = f32(math.cos(f32(facing))), f32(math.sin(f32(facing)))
        place = (x, y, 0.0)
        lights = kin_light_set(room_set(room_of(math.floor(y), math.floor(x))), key_direction)
        # Each part's normals through the inverse transpose of the view times its bone's matrix: the person's
        # turn, at the pose scale (the parts hold 4096 units a body unit).
        pose = f32(1.0 / 4096.0)
        bone_matrix = ((f32(c * pose), f32(-s * pose), 0.0, x), (f32(s * pose), f32(c * pose), 0.0, y),
                       (0.0, 0.0, pose, 0.0))
        normal_matrix = reference_f32_view.inverse_transpose(reference_f32_view.concat(view_matrix, bone_matrix))
        for corners, colour, normal in reference_body.person_faces(SAMPLE_DISC_SOURCES, second, moved):
            turned = [(f32(f32(f32(x) * c) - f32(f32(y) * s)), f32(f32(f32(x) * s) + f32(f32(y) * c)), f32(z))
                      for x, y, z in corners]
            world = [tuple(f32(f32(p) + q) for p, q in zip(place, corner)) for corner in turned]
            shade = view_lit_shade(WHITE, lights, normal_matrix, normal, view_at,
                                   lambda _old, lit, page=reference_body.page_colour(colour): textured(lit, page))
            draw_triangles(strip_triangles(world), shade)
    # The deferred draws (the cursor tool's) join the order table after the people; the faded walls follow.
    if moment:
        moment.draw_cursor(p, draw_triangles, view)
    for _distance, _tie, draw_entry in sorted(faded, key=lambda entry: (-entry[0], entry[1])):
        draw_entry(draw_triangles)
    # While the camera director plays a shot its letterbox covers the lot's top and bottom (see
    # "letterbox-grey"), under the UI.
    if getattr(moment, "letterbox", False):
        draw_letterbox(p)
    if moment and not hasattr(moment, "hud_texts"):
        return p
    # The UI host draws the sample root movie's title card over every frame while the UI is on (see
    # "sample-boot-card"), live play too.
    draw_root_card(p)
    # Over it the HUD's movie on "_level1", which the root movie loads as live play begins and the HUD shows
    # at once: its panel in the top-right corner, shown (see "sample-lot"), and player 0's mode panel, which
    # the game shows as the HUD comes up; at the reset view's frames its mood meter stays empty, as nobody is
    # selected yet (the motives panel, which feeds it, reads no one), and its clips keep their first frames.
    draw_movie(p, movie_source(os.path.join(SAMPLE_DISC_SOURCES, "movies", "q7x_hud.txt")), [1, 0, 0, 512 / 448, 0, 0],
               reference_shapes.drawer_fill, moment.hud_texts if moment else SAMPLE_LOT_HUD_TEXTS[seconds_in],
               shown={"hud", "0MOD"}, labels=moment.hud_labels if moment else None)
    # The movie's last shape, player 1's head ("0MOD_head"), has the mode panel draw the faces of the players'
    # selections through their face cameras, over the panel's backdrop (a moment once player 1 has taken a
    # person: tools/reference_lot_arrival.py); nobody is selected at the reset view's frames.
    if moment:
        moment.draw_faces(p)
    # No copyright line: the run's road through the main menu stays past the 5 s after which the start screen
    # and the main menu fade it out.
    return p


# The walls' cutaway fade in live play: the tuning the lot uses while the player steers no one (the wall fade
# tuning "Classic": near -1.71, far 1.5, ground mode, stand at 1, cut below 0.05 to 0, the band 2.55 wide).
WALL_FADE_NEAR = -1.71
WALL_FADE_FAR = 1.5
WALL_FADE_WIDTH = 2.55
WALL_FADE_STAND = 1.0
WALL_FADE_CUT_BELOW = 0.05
# A faded face's parts (the face below the cut, above it, the cap at the cut, the cap at the top) draw from the
# last to the first, each at its opacity: whole, the fade, 1 - the fade, 0.4 x the fade.
WALL_FADE_PART_OPACITY = (lambda f: 1.0, lambda f: f, lambda f: f32(1.0 - f), lambda f: f32(0.4 * f))


def wall_fade(eye, focus, top=1.25):
    """The fade of a wall face in live play, as a function of the world centre (x, y) of its piece's box: the
    band from the eye to the stand-in cursor at the focus (`top` high) on the ground, its three planes (the two
    sides half the band's width off the line from the eye to the focus, and the far end one unit past the
    focus); the largest signed distance of the centre, taken from the eye, less the tuning's near, over the
    tuning's range: 1 (standing) from the stand value up, 0 (cut away) below the cut value, the value itself
    between."""
    del top                                       # the ground band ignores heights
    ax, ay = f32(eye[0]), f32(eye[1])
    dx, dy = f32(focus[0] - ax), f32(focus[1] - ay)
    length = math.sqrt(dx * dx + dy * dy)
    n = (dx / length, dy / length)
    far_plane = (n, -math.sqrt(dx * dx + dy * dy + 1.0))
    perp = (n[1], -n[0])
    h = WALL_FADE_WIDTH / 2.0
    pa_minus, pb_minus = (-perp[0] * h, -perp[1] * h), (dx - perp[0] * h, dy - perp[1] * h)
    pa_plus, pb_plus = (perp[0] * h, perp[1] * h), (dx + perp[0] * h, dy + perp[1] * h)

    def side_plane(e, through):
        k = math.hypot(e[1], -e[0])
        normal = (e[1] / k, -e[0] / k)
        return normal, -(through[0] * normal[0] + through[1] * normal[1])
    planes = (side_plane((pa_minus[0] - pb_minus[0], pa_minus[1] - pb_minus[1]), pa_minus), far_plane,
              side_plane((pb_plus[0] - pa_plus[0], pb_plus[1] - pa_plus[1]), pa_plus))
    scale = f32(1.0 / f32(WALL_FADE_FAR - WALL_FADE_NEAR))

    def fade(centre):
        c = (f32(centre[0]) - ax, f32(centre[1]) - ay)
        m = max(nx * c[0] + ny * c[1] + d - WALL_FADE_NEAR for (nx, ny), d in planes)
        v = f32(m * scale)
        return 1.0 if v >= WALL_FADE_STAND else 0.0 if v < WALL_FADE_CUT_BELOW else v
    return fade


def order_table_distance(point, eye):
    """The level's order table sorts its records back to front by this distance of a record's point from the
    eye, on the ground, in 32-bit floats."""
    dx, dy = f32(f32(point[0]) - f32(eye[0])), f32(f32(point[1]) - f32(eye[1]))
    return f32(math.sqrt(f32(f32(dx * dx) + f32(dy * dy))))


def wall_piece_order(axis, at, start, side):
    """Where two records of the order table lie at the same distance, the one of the lower object address draws
    first: of two wall pieces, the one the lot made first. The lot makes its wall pieces by the edge of their
    tile, the faces toward world -y (on the edges along world x, their tile's edge 1), then toward +y (edge 4),
    then toward -x (edge 2) and toward +x (edge 8), each kind along its wall lines in turn and along each line."""
    return (0 if axis == "y" else 1, 0 if side > 0 else 1, at, start)


def blended(colour, alpha):
    """A colour (a flat colour or a Shade) drawn at `alpha` (a byte): as itself at 255, else blended over the
    frame as source alpha over its inverse, rounded."""
    if alpha >= 255:
        return colour
    if isinstance(colour, Shade):
        return Shade(colour.at, lambda old, new, alpha=alpha: tuple(
            (new[k] * alpha + old[k] * (255 - alpha) + 127) // 255 for k in range(3)), colour.uv, colour.texture)
    return lambda old, colour=colour, alpha=alpha: tuple(
        (colour[k] * alpha + old[k] * (255 - alpha) + 127) // 255 for k in range(3))


def draw_faded_wall(fade, parts, draw_triangles):
    """A faded wall face (its fade, its parts, each a list of (triangles, colour)), which the level draws from
    the order table after the rest of the level: each part blended over the frame at its opacity as a byte
    (cut); every part tests and writes depth."""
    for part, opacity in reversed(list(zip(parts, WALL_FADE_PART_OPACITY))):
        alpha = int(f32(opacity(fade) * 255.0))
        for triangles, colour in part:
            draw_triangles(triangles, blended(colour, alpha))


def cutaway_cull_test(eye, focus, width=1.0, top=1.25, look=None):
    """The lot cutaway's cull volume as a test of a box (x0, y0, z0, x1, y1, z1): the volume from the eye
    through the upright rectangle across the view at the focus (the stand-in cursor: `width` wide, `top`
    high). True for a box the volume holds (its object is not drawn): inside its planes on the eye's side of
    the rectangle, and not over the rectangle's foot."""
    def sub(a, b):
        return tuple(x - y for x, y in zip(a, b))

    toward = look if look is not None else focus
    view = (toward[0] - eye[0], toward[1] - eye[1])
    across = normalised((view[1], -view[0], 0.0))
    half = width / 2.0
    p0 = (focus[0] - across[0] * half, focus[1] - across[1] * half, 0.0)
    p1 = (focus[0] + across[0] * half, focus[1] + across[1] * half, 0.0)
    p2, p3 = (p1[0], p1[1], top), (p0[0], p0[1], top)
    a, b, c = sub(p1, eye), sub(p2, eye), sub(p3, eye)
    n0 = normalised(crossed(a, b))
    n1 = normalised(crossed(n0, b))
    n2 = normalised(crossed(n1, c))
    n3 = normalised(crossed(n0, sub(p1, p2)))
    n4 = normalised(crossed(a, n0))
    planes = {0: (n0, -dot(eye, n0)), 4: (n1, -dot(eye, n1)), 1: (n2, -dot(eye, n2)), 2: (n3, -dot(p1, n3)),
              3: (n4, -dot(eye, n4))}
    footprint = ((p0[0] + p1[0]) / 2.0, (p0[1] + p1[1]) / 2.0)

    def outside(plane, box):
        n, d = plane
        return sum(n[i] * (box[i] if n[i] > 0.0 else box[i + 3]) for i in range(3)) + d > 0.0

    def holds(box):
        if outside(planes[1], box) or outside(planes[0], box):
            return False
        for i in range(2):
            sign = 1.0 if planes[2][0][i] > 0.0 else -1.0
            if (box[i] if sign > 0.0 else box[i + 3]) * sign - sign * footprint[i] > 0.0:
                return False
        if outside(planes[3], box) or outside(planes[4], box):
            return False
        return not (box[0] <= footprint[0] <= box[3] and box[1] <= footprint[1] <= box[4])

    return holds


# The facing (in eighths of a turn) of a door's or window's lead part by the wall edge it stands in
# (sample_openings.cpp): its model's +y points across the edge.
OPENING_FACINGS = {1: 2, 2: 4, 4: 6, 8: 0}
OPENING_INSET = 0.02


def turned_model_faces(low, high, facing, origin):
    """The faces of a box model of the sample disc (the box from `low` to `high` in model space) turned by `facing`
    eighths and standing at world (x, y) `origin`, in the order its model draws them (its faces toward model -y,
    +y, +z, -z, +x, -x): each a strip of four world corners as the model holds them (see strip_triangles: the
    strip's corners decide the triangles' shared edge and the first corner of each, the origin of its planes'
    rounding), with its outward world normal. The tile matrix takes model +x to world (sin, cos) and model +y to
    world (cos, -sin) of the facing's angle: at facing 0 model x runs along world y and model y along world x.
    Every face is given, those turned away from the eye too: the game draws the models without culling, so
    such a face shows where it ties the depth of the face before it at their shared edge, and a fading model's
    faces blend over its own far faces."""
    angle = facing * math.pi / 4
    c, s = round(math.cos(angle)), round(math.sin(angle))

    def world(q):
        # Each product is 0 or one model coordinate, so each sum is the origin plus one coordinate: exact but
        # for that one rounding, as the corners of an unturned model are the tile's centre plus its sixteenths.
        return (origin[0] + (q[0] * s + q[1] * c), origin[1] + (q[0] * c - q[1] * s), q[2])
    faces = reference_lot_cursor.lit_box_faces(low[0], high[0], low[1], high[1], low[2], high[2])
    return [(tuple(world(q) for q in corners), (n[0] * s + n[1] * c, n[0] * c - n[1] * s, n[2])) for corners, n in faces]


def box_faces(x0, x1, y0, y1, z0, z1):
    """The six faces of a box as (corners, outward normal)."""
    return ((((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)), (0, -1, 0)),
            (((x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)), (0, 1, 0)),
            (((x0, y1, z1), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1)), (0, 0, 1)),
            (((x1, y1, z0), (x1, y0, z0), (x0, y0, z0), (x0, y1, z0)), (0, 0, -1)),
            (((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)), (1, 0, 0)),
            (((x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)), (-1, 0, 0)))



TEST_MOVIES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "movies")


def movie_source(path):
    """What a drawing needs of a movie source (tests/support/jot_movie_source.h): the stage colour, the shapes'
    items and the bitmaps (read as tools/reference_shapes.py reads them), and each timeline's first-frame
    place items (depth, character, matrix, colour bytes, clip depth of a mask), with what the
    first frame's script sets of their properties through SetProperty applied (apply_property), the text
    fields (tools/reference_movie_text.py), and the places and sprites that script hides ("NAME._visible =
    false", "this._visible = false": "hidden" on the place item, the sprite's name in "hidden"), which
    draw_movie leaves out unless the game shows them. Text fields without a size and buttons without an up
    state draw nothing: their places are left out."""
    lines = []
    for line in open(path):
        words = re.findall(r'"[^"]*"|[^\s]+', line.split("#")[0])
        lines.append(words)
    movie = {"background": (0, 0, 0), "shapes": {}, "bitmaps": {}, "timelines": {}, "unseen": set(), "texts": {},
             "hidden": set(), "frames": {}}
    i = 0

    def number(w):
        return int(w, 16) if w.lower().startswith("0x") else float(w)

    def place(w):
        item = {"depth": int(w[1]), "character": w[2], "matrix": [1, 0, 0, 1, 0, 0], "colour": None, "name": None,
                "clip": None}
        k = 3
        while k < len(w):
            if w[k] == "name":
                item["name"] = w[k + 1]
                k += 2
            elif w[k] == "mask":
                item["clip"] = int(w[k + 1])
                k += 2
            elif w[k] == "ratio":
                k += 2
            elif w[k] == "at":
                item["matrix"][4:6] = [number(w[k + 1]), number(w[k + 2])]
                k += 3
            elif w[k] == "scale":
                item["matrix"][0], item["matrix"][3] = number(w[k + 1]), number(w[k + 2])
                k += 3
            elif w[k] == "colour":
                item["colour"] = [int(b) / 255 for b in w[k + 1:k + 9]]
                k += 9
            else:
                raise ValueError("%s: place option %s is not drawn here" % (path, w[k]))
        return item

    def pushed(v):
        """A pushed operand: a string, a number, or (as its word) one of another kind (c:1, r:2, true...)."""
        if v.startswith('"'):
            return v[1:-1]
        try:
            return number(v)
        except ValueError:
            return ("word", v)

    def timeline(i, name):
        first, frame = [], -1
        hidden_self = [False]
        frames = movie["frames"].setdefault(name, [])
        while True:
            w = lines[i]
            i += 1
            if not w:
                continue
            if w[0] == "end":
                if hidden_self[0]:
                    movie["hidden"].add(name)
                return first, i
            if w[0] != "frame":
                raise ValueError("%s: %s is not drawn here" % (path, w[0]))
            frame += 1
            frames.append((w[1] if len(w) > 1 else None, []))
            while True:
                w = lines[i]
                i += 1
                if not w:
                    continue
                if w[0] == "end":
                    break
                if w[0] == "remove":
                    frames[-1][1].append(("remove", int(w[1])))
                elif w[0] == "place" and frame == 0:
                    first.append(place(w))
                    frames[-1][1].append(("place", first[-1]))
                elif w[0] == "place":
                    frames[-1][1].append(("place", place(w)))
                elif w[0] == "actions":
                    # A frame's script draws nothing itself; the property sets of the first frame's apply.
                    stack = []
                    while lines[i][:1] != ["end"]:
                        a = lines[i]
                        i += 1
                        if not a:
                            continue
                        if a[0] == "push":
                            stack += [pushed(v) for v in a[1:]]
                        elif a[0] == "getVariable" and stack and isinstance(stack[-1], str):
                            stack[-1] = ("var", stack[-1])
                        elif (a[0] == "setMember" and frame == 0 and len(stack) >= 3 and
                              isinstance(stack[-3], tuple) and stack[-3][0] == "var" and stack[-2] == "_visible" and
                              stack[-1] == ("word", "false")):
                            # NAME._visible = false (or this._visible = false): hidden until the game shows it.
                            target = stack[-3][1]
                            del stack[-3:]
                            if target == "this":
                                hidden_self[0] = True
                            elif target.startswith("_level"):
                                pass   # another level's movie, which this movie does not draw
                            else:
                                named = [it for it in first if it["name"] == target]
                                if not named:
                                    raise ValueError("%s: %s hidden, which frame 0 does not place" % (path, target))
                                named[-1]["hidden"] = True
                        elif a[0] == "setProperty" and frame == 0:
                            if len(stack) < 3 or not isinstance(stack[-3], str):
                                raise ValueError("%s: a setProperty not of pushed values is not drawn here" % path)
                            target, which, value = stack[-3:]
                            del stack[-3:]
                            named = [it for it in first if it["name"] == target]
                            if not named:
                                raise ValueError("%s: setProperty on %s, which frame 0 does not place" % (path, target))
                            apply_property(named[-1], int(which), value)
                        else:
                            stack = []   # what other actions leave is not followed
                    i += 1
                elif w[0] == "clip":
                    # A clip action runs on an event of its clip and draws nothing itself.
                    while lines[i][:1] != ["end"]:
                        i += 1
                    i += 1
                elif w[0] not in ("place", "remove"):
                    raise ValueError("%s: %s is not drawn here" % (path, w[0]))

    while i < len(lines):
        w = lines[i]
        i += 1
        if not w:
            continue
        if w[0] == "stage":
            c = number(w[4])
            movie["background"] = ((c >> 16) & 255, (c >> 8) & 255, c & 255)
        elif w[0] == "shape":
            items = []
            while lines[i][:1] != ["end"]:
                if lines[i]:
                    items.append(reference_shapes.shape_item(lines[i], number))
                i += 1
            movie["shapes"][w[1]] = items
            i += 1
        elif w[0] == "bitmap":
            movie["bitmaps"][w[1]], i = reference_shapes.read_bitmap(w, lines, i, number)
        elif w[0] in ("sprite", "movie"):
            name = w[1] if w[0] == "sprite" else ""
            movie["timelines"][name], i = timeline(i, name)
        elif w[0] == "export":
            pass
        elif w[0] == "text":
            field, i = reference_movie_text.read_field(lines, i, path)
            if reference_movie_text.shows(field):
                movie["texts"][w[1]] = field
            else:
                movie["unseen"].add(w[1])
        elif w[0] == "button":
            movie["unseen"].add(w[1])
            while lines[i][:1] != ["end"]:
                if lines[i][:1] == ["state"] and int(lines[i][1], 0) & 1:
                    raise ValueError("%s: a button's up state is not drawn here" % path)
                if lines[i][:1] == ["on"]:   # a button action, up to its own end
                    while lines[i][:1] != ["end"]:
                        i += 1
                i += 1
            i += 1
        else:
            raise ValueError("%s: %s is not drawn here" % (path, w[0]))
    return movie


def apply_property(item, which, v):
    """A SetProperty of a place item's property (the action's numbers: 0 _x, 1 _y, 2 _xscale, 3 _yscale,
    6 _alpha, 10 _rotation) on its matrix or colour, as the player's MovieClip properties apply it."""
    m = item["matrix"]
    pure = m[1] == 0 and m[2] == 0
    length = m[0] if pure else math.hypot(m[0], m[1])
    cos0 = 1.0 if pure else (m[0] / length if length else 0.0)
    if which in (0, 1):
        m[4 + which] = v
    elif which == 2:
        s = v * 0.01
        if pure:
            m[0] = s
        else:
            m[0], m[1] = s * m[0] / length, s * m[1] / length
    elif which == 3:
        s = v * 0.01
        if pure:
            m[3] = s
        else:
            m[2], m[3] = -s * m[1] / length, s * m[0] / length
    elif which == 6:
        colour = item["colour"] or [1, 1, 1, 1, 0, 0, 0, 0]
        colour[0] = max(v, 0) * 0.01
        item["colour"] = colour
    elif which == 10:
        if v > 180 or v < -180:
            v = math.fmod(v, 360)
        if v > 180:
            v -= 360
        sx, sy = m[0] / cos0, m[3] / cos0
        r = v * 0.017453290
        m[0:4] = [sx * math.cos(r), sx * math.sin(r), -sy * math.sin(r), sy * math.cos(r)]
    else:
        raise ValueError("property %d is not drawn here" % which)


def display_list(movie, sprite, label):
    """The place items a sprite shows at its frame `label` (a movie's gotoAndStop): its frames' places and
    removes from the first up to that frame, by depth."""
    shown = {}
    for frame_label, ops in movie["frames"][sprite]:
        for op, value in ops:
            if op == "remove":
                shown.pop(value, None)
            else:
                shown[value["depth"]] = value
        if frame_label == label:
            return list(shown.values())
    raise ValueError("sprite %s has no frame %s" % (sprite, label))


def draw_movie(p, movie, stage, fill_colour=reference_shapes.full_scale, texts=None, shown=(), labels=None,
               moves=None, hide=(), no_text=False, no_bitmaps=False):
    """Draws a movie source's first frame over the picture, the stage mapped to pixels by `stage`. A place
    with a mask (clip depth D) marks the pixels its fills cover and draws nothing of its own; the places after
    it in its timeline up to depth D show only there (tools/reference_shapes.py draws their items). Fills take
    their colours from `fill_colour`: a host's own pass at full scale, or the game's UI host's shape drawer
    (reference_shapes.drawer_fill). Text fields show the text `texts` holds for their variable, else their
    initial text (tools/reference_movie_text.py), or nothing with `no_text` (a host without a font); with
    `no_bitmaps` (a host that serves the movie no bitmap) a bitmap fill draws nothing. A place
    its first frame's script hides, or of a sprite that hides itself, is left out unless its name is in
    `shown` (the game showed it). What the game's commands changed is given by the places' paths (their names
    from the top, joined by "/", as "0MOD/MOD_meter_swf"): `labels` the frame a sprite was sent to, `moves`
    the x and y it was moved to (None: unchanged), `hide` the places made invisible."""
    labels = labels or {}
    moves = moves or {}

    def draw(places, m, colour, inside, prefix):
        masks = []   # (clip depth, marked pixels), innermost last
        for item in sorted(places, key=lambda it: it["depth"]):
            while masks and masks[-1][0] < item["depth"]:
                masks.pop()
            path = prefix + item["name"] if item["name"] else None
            l = list(item["matrix"])
            if path in moves:
                x, y = moves[path]
                l[4] = l[4] if x is None else x
                l[5] = l[5] if y is None else y
            world = [l[0] * m[0] + l[1] * m[2], l[0] * m[1] + l[1] * m[3], l[2] * m[0] + l[3] * m[2],
                     l[2] * m[1] + l[3] * m[3], l[4] * m[0] + l[5] * m[2] + m[4], l[4] * m[1] + l[5] * m[3] + m[5]]
            t = item["colour"] or [1, 1, 1, 1, 0, 0, 0, 0]
            c = [colour[k] * t[k] for k in range(4)] + [colour[k] + t[k] for k in range(4, 8)]
            name = item["character"]
            if (item.get("hidden") or name in movie["hidden"]) and item["name"] not in shown:
                continue
            if path in hide:
                continue
            shown_in = masks[-1][1] if masks else inside
            if item["clip"] is not None:
                if name not in movie["shapes"] or masks or inside is not None:
                    raise ValueError("masks other than a shape, or nested masks, are not drawn here")
                masks.append((item["clip"], reference_shapes.mask_pixels(Picture, p, movie["shapes"][name], world)))
                continue
            if name in movie["unseen"]:
                continue
            if name in movie["texts"]:
                if no_text:
                    continue
                if shown_in is not None or item["colour"] is not None:
                    raise ValueError("masked or tinted text fields are not drawn here")
                reference_movie_text.draw_field(p, SAMPLE_DISC_SOURCES, movie["texts"][name], world, texts)
                continue
            if name in movie["timelines"]:
                inner = movie["timelines"][name] if path not in labels else display_list(movie, name, labels[path])
                draw(inner, world, c, shown_in, path + "/" if path else prefix + "?/")
                continue
            items = movie["shapes"][name]
            if no_bitmaps:
                items = [item for item in items if item[0] != "bitmap"]
            reference_shapes.draw_items(Picture, p, items, movie["bitmaps"], world, c, shown_in, fill_colour)

    draw(movie["timelines"][""], stage, [1, 1, 1, 1, 0, 0, 0, 0], None, "")


def jot_render_scene():
    movie = movie_source(os.path.join(TEST_MOVIES, "render-scene.txt"))
    p = Picture(320, 240, movie["background"])
    draw_movie(p, movie, [1, 0, 0, 1, 0, 0])
    return p


def jot_properties_scene():
    movie = movie_source(os.path.join(TEST_MOVIES, "properties-scene.txt"))
    p = Picture(320, 240, movie["background"])
    draw_movie(p, movie, [1, 0, 0, 1, 0, 0])
    return p


def ui_text():
    """Scene "ui-text": tests/data/movies/ui-text.txt as the UI host draws it, its stage stretched over a
    640 x 512 frame; the clock field shows the text the movie's first frame sets its variable to."""
    movie = movie_source(os.path.join(TEST_MOVIES, "ui-text.txt"))
    p = Picture(640, 512, movie["background"])
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], texts={"clock": "9:41 pm"})
    return p


def draw_root_card(p):
    """The sample root movie's title card as the game's UI host draws it over a frame: its shapes through the
    shape drawer, the 640 x 448 stage stretched over the 640 x 512 frame."""
    draw_movie(p, movie_source(os.path.join(SAMPLE_DISC_SOURCES, "movies", "q7x_root.txt")), [1, 0, 0, 512 / 448, 0, 0],
               reference_shapes.drawer_fill)


def sample_boot_card():
    p = Picture(640, 512)
    draw_root_card(p)
    return p

# ---- Scene "loading-overlay" --------------------------------------------------------------------------------

LOADING_SCREEN_SOURCE = os.path.join(SAMPLE_DISC_SOURCES, "loading_screen.txt")


def loading_backdrop_source():
    """loading_screen.txt: the texture's (width, height) and its gradient stops as (place, (r, g, b))."""
    size, stops = None, []
    with open(LOADING_SCREEN_SOURCE) as source:
        for line in source:
            fields = line.split("#")[0].rstrip().split("\t")
            if fields[0] == "size":
                size = (int(fields[1]), int(fields[2]))
            elif fields[0] == "stop":
                stops.append((f32(float(fields[1])), tuple(int(v) for v in fields[2].split())))
    if not size or len(stops) < 2:
        sys.exit("loading_screen.txt gives no size or fewer than two stops")
    return size, stops


def round_half_away(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def loading_backdrop_rows():
    """The backdrop texture's row colours, first row first, as the sample disc's writer computes them."""
    (_, height), stops = loading_backdrop_source()
    rows = []
    for row in range(height):
        place = f32(row / (height - 1)) if height > 1 else 0.0
        k = 0
        while k + 2 < len(stops) and place > stops[k + 1][0]:
            k += 1
        (a_place, a), (b_place, b) = stops[k], stops[k + 1]
        f = min(max(f32(f32(place - a_place) / f32(b_place - a_place)), 0.0), 1.0)
        rows.append(tuple(round_half_away(f32(a[c] + f32(f32(b[c] - a[c]) * f))) for c in range(3)))
    return rows


def loading_overlay():
    rows = loading_backdrop_rows()
    height = len(rows)
    p = Picture(640, 512, (0, 0, 0))
    for y in range(512):
        t = 1.0 - (y + 0.5) / 512
        cv = t * height - 0.5
        y0 = math.floor(cv)
        fy = int((cv - y0) * 255 + 0.5)
        ta, tb = rows[min(max(y0, 0), height - 1)], rows[min(max(y0 + 1, 0), height - 1)]
        texel = tuple(weighted(ta[c], tb[c], fy) for c in range(3))
        colour = tuple(min(255, 2 * weighted(0, 127, c)) for c in texel)
        p.rows[y] = [colour] * 640
    return p


# ---- Scene "start-screen" -----------------------------------------------------------------------------------

# The title rectangle in screen fractions, and the prompt: its UI string, size, colour, anchor and shadow offset.
START_TITLE = (0.3, 0.2142857, 0.7, 0.78571427)
START_PROMPT = ("press_start_ngc", 25, (0.47, 0.78431, 0.35, 1.0), (0.5, 0.775), 2)


def start_screen():
    p = loading_overlay()
    x0, y0, x1, y1 = START_TITLE[0] * 640, START_TITLE[1] * 512, START_TITLE[2] * 640, START_TITLE[3] * 512
    grey = (127, 127, 127)
    p.triangle((x0, y0), (x0, y1), (x1, y0), grey)
    p.triangle((x0, y1), (x1, y0), (x1, y1), grey)
    key, size, colour, (ax, ay), offset = START_PROMPT
    reference_text.draw_text_shadowed(p, reference_text.page_alpha(SAMPLE_DISC_SOURCES),
                                      reference_text.ui_string(SAMPLE_DISC_SOURCES, key), size,
                                      (ax * 640, ay * 512), colour, 1.0, (640, 512), offset)
    draw_root_card(p)
    # The copyright line faded in (2 a second) when the screen came up, 4 s before the prompt first shows.
    reference_text.copyright_line(p, SAMPLE_DISC_SOURCES, 1.0)
    return p

SCENES = {"raster-scene": (raster_scene, DEVICE_TAPS), "scene-squares": (scene_squares, DEVICE_TAPS),
          "raster-textured": (raster_textured, DEVICE_TAPS),
          "scene-floor-noon": (lambda: scene_floor("scene-floor-noon"), DEVICE_TAPS),
          "scene-floor-night": (lambda: scene_floor("scene-floor-night"), DEVICE_TAPS),
          "texture-classes": (texture_classes, None), "floor-patterns": (floor_patterns, None),
          "static-models": (static_models, None),
          "wall-runs-mode0": (lambda: wall_runs(0), None), "wall-runs-mode2": (lambda: wall_runs(2), None),
          "anim-bar": (anim_bar, None),
          "emitter-sprites": (emitter_sprites, None),
          "lot-lit-cubes": (lot_lit_cubes, None),
          "particle-burst": (particle_burst, None),
          "object-models-lit": (object_models_lit, None),
          "level-shadows": (level_shadows, None),
          "letterbox-grey": (letterbox_grey, None),
          "depth-of-field": (depth_of_field, None),
          "motion-blur": (motion_blur, None),
          "wall-room-highlight": (wall_room_highlight, None),
          "lot-camera-zoom4": (lambda: lot_camera_picture("lot-camera-zoom4"), None),
          "lot-camera-zoom15-yaw90": (lambda: lot_camera_picture("lot-camera-zoom15-yaw90"), None),
          "selection-marker-near": (lambda: selection_marker(0), None),
          "selection-marker-far": (lambda: selection_marker(1), None),
          "hedge-row-and-sofa": (hedge_row_and_sofa, None),
          "object-models-on-floor": (object_models_on_floor, None),
          "drawn-balloons": (drawn_balloons, None),
          "bloom": (bloom, None),
          "ui-frame-callbacks": (ui_frame_callbacks, None),
          "ui-sprite-quads": (ui_sprite_quads, None),
          "jot-render-scene": (jot_render_scene, None),
          "jot-properties-scene": (jot_properties_scene, None),
          "sample-boot-card": (sample_boot_card, DEVICE_TAPS)}

SCENES["loading-overlay"] = (loading_overlay, DEVICE_TAPS)
SCENES["start-screen"] = (start_screen, DEVICE_TAPS)
SCENES["sample-body"] = (lambda: reference_body.sample_body(Picture, SAMPLE_DISC_SOURCES), None)
SCENES["sample-body-turned"] = (lambda: reference_body.sample_body(Picture, SAMPLE_DISC_SOURCES, True), None)
SCENES["face-camera"] = (lambda: reference_face_camera.face_camera(sys.modules[__name__], SAMPLE_DISC_SOURCES), None)
SCENES["cak-stage"] = (lambda: reference_cak_stage.cak_stage(sys.modules[__name__], SAMPLE_DISC_SOURCES), None)
SCENES["cak-stage-person"] = (lambda: reference_cak_stage.cak_stage_person(sys.modules[__name__], SAMPLE_DISC_SOURCES),
                              None)
SCENES["cak-stage-mirror"] = (lambda: reference_cak_stage.cak_stage_mirror(sys.modules[__name__], SAMPLE_DISC_SOURCES),
                              None)
SCENES["cak-stage-mirror-screen"] = (lambda: reference_cak_stage.cak_stage_mirror_screen(sys.modules[__name__],
                                                                                         SAMPLE_DISC_SOURCES), None)
SCENES["kin-lit-body"] = (lambda: reference_kin.kin_lit_body(Picture, lit_material_colour), None)
SCENES["view-item-static"] = (lambda: reference_view_item.view_item_static(Picture, lit_material_colour), None)
SCENES["capture-raw"] = (lambda: reference_capture.capture_picture(Picture, False), None)
SCENES["capture-filter-1"] = (lambda: reference_capture.capture_picture(Picture, True), None)
SCENES["camera-panel"] = (lambda: reference_camera_pictures.camera_panel(Picture), None)
SCENES["camera-panel-none"] = (lambda: reference_camera_pictures.camera_panel_none(Picture), None)
SCENES["pda-camera"] = (lambda: reference_camera_pictures.pda_camera(Picture), None)
SCENES["censor-boxes"] = (lambda: reference_censor.censor_boxes(Picture), None)
SCENES["kin-alternate-marker"] = (lambda: reference_marker.kin_alternate_marker(Picture, lit_material_colour), None)
SCENES["household-marker"] = (lambda: reference_household_marker.household_marker(Picture, lit_box), None)
SCENES["cursor-visuals"] = (lambda: reference_cursor.cursor_visuals(Picture, lit_material_colour), None)
SCENES["cursor-wall-strip"] = (lambda: reference_cursor.cursor_wall_strip(Picture), None)
SCENES["floor-painter-quad"] = (lambda: reference_build_tools.floor_painter_quad(Picture, lit_material_colour), None)
SCENES["wall-build-strip"] = (lambda: reference_build_tools.wall_build_strip(Picture, lit_material_colour), None)
SCENES["wall-painter-run"] = (lambda: reference_build_tools.wall_painter_run(Picture), None)
SCENES["direct-marker"] = (lambda: reference_cursor.direct_marker(Picture, lit_material_colour), None)
SCENES["grab-cursor"] = (lambda: reference_grab_cursor.grab_cursor(Picture, lit_material_colour), None)
SCENES["sample-lot-cursor"] = (lambda: reference_lot_cursor.sample_lot_cursor(sys.modules[__name__],
                                                                              SAMPLE_DISC_SOURCES), "shown")
for _name in reference_lot_arrival.MOMENTS:
    SCENES[_name] = ((lambda name=_name: reference_lot_arrival.sample_lot_arrival(sys.modules[__name__],
                                                                                 SAMPLE_DISC_SOURCES, name)),
                     DEVICE_TAPS)
for _name, _shot in (("sample-lot-build-wall", reference_build_run.WALL_SHOT),
                     ("sample-lot-build-floor", reference_build_run.FLOOR_SHOT)):
    for _built, _suffix in ((True, ""), (False, "-unbuilt")):
        SCENES[_name + _suffix] = ((lambda shot=_shot, built=_built: reference_build_run.sample_lot_build_run(
            sys.modules[__name__], shot, built)), "shown")
SCENES["sample-lot-buy-grass"] = (lambda: reference_buy_grass.sample_lot_buy_grass(sys.modules[__name__]), "shown")
reference_text.PictureType = Picture
SCENES["ui-text-fields"] = (lambda: reference_text.ui_text_fields(SAMPLE_DISC_SOURCES), None)
SCENES["ui-text-fields-boxes"] = (lambda: reference_text.ui_text_fields(SAMPLE_DISC_SOURCES, True), None)
SCENES["ui-text-effects"] = (lambda: reference_text.ui_text_effects(SAMPLE_DISC_SOURCES), None)
SCENES["ui-text"] = (ui_text, None)
SCENES["ui-shapes"] = (lambda: reference_shapes.draw_ui_shapes(Picture, os.path.join(TEST_MOVIES, "ui-shapes.txt")), None)
SCENES["ui-3d-view"] = (lambda: reference_shapes.ui_3d_view(Picture, (0x20, 0x30, 0x50)), None)
SCENES["hud-two-players"] = (lambda: reference_hud_panels.two_players(Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie,
                                                                     reference_shapes.drawer_fill), None)
SCENES["hud-interaction-menu"] = (lambda: reference_hud_menu.interaction_menu(Picture, SAMPLE_DISC_SOURCES, movie_source,
                                                                             draw_movie, reference_shapes.drawer_fill),
                                  None)
SCENES["sample-lot-queue-entry"] = (lambda: reference_hud_menu.queue_entry(Picture, SAMPLE_DISC_SOURCES, movie_source,
                                                                         draw_movie, reference_shapes.drawer_fill,
                                                                         shown, DEVICE_TAPS), "shown")
SCENES["menu-dev-hint"] = (lambda: reference_menu.dev_hint(Picture, SAMPLE_DISC_SOURCES), None)
SCENES["options-screen-offset"] = (lambda: reference_menu.dev_hint(Picture, SAMPLE_DISC_SOURCES, (19, 0)), None)


def sample_main_menu(box):
    """A part of the main menu's frame as shown (tools/reference_menu.py)."""
    whole = shown(reference_menu.main_menu_frame(Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie), DEVICE_TAPS)
    return reference_menu.crop(Picture, whole, box)


SCENES["sample-main-menu"] = (lambda: sample_main_menu(reference_menu.MENU_BOX), "shown")
SCENES["sample-main-menu-hint"] = (lambda: sample_main_menu(reference_menu.HINT_BOX), "shown")
SCENES["cak-main-menu"] = (lambda: reference_cak_main.cak_main_menu(Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie,
                                                                 shown, DEVICE_TAPS), "shown")
SCENES["family-lot-choice"] = (lambda: reference_family.family_lot_choice(Picture, SAMPLE_DISC_SOURCES, movie_source,
                                                                        draw_movie, shown, DEVICE_TAPS), "shown")
SCENES["sample-dialog-box"] = (lambda: reference_menu.dialog_box(Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie),
                               None)
SCENES["career-panel"] = (lambda: reference_pause_career.career_panel(Picture, SAMPLE_DISC_SOURCES, movie_source,
                                                                       draw_movie), None)
SCENES["build-buy-hud"] = (lambda: reference_bbh.build_buy_hud(Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie),
                            None)
SCENES["credits-box"] = (lambda: reference_credits.credits_box(Picture, SAMPLE_DISC_SOURCES), None)
SCENES["panel-label"] = (lambda: reference_panels.panel_label(Picture, SAMPLE_DISC_SOURCES), None)
SCENES["pda-skins-page1"] = (lambda: reference_pda_skins.pda_skins_page1(
    Picture, SAMPLE_DISC_SOURCES, os.path.join(os.path.dirname(SAMPLE_DISC_SOURCES), "..", "tests", "data")), None)
SCENES["sample-catalogue-page"] = (lambda: reference_catalogue.catalogue_page(
    Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie, reference_shapes.drawer_fill, shown, DEVICE_TAPS), "shown")
SCENES["pda-main-menu"] = (lambda: reference_pda_shell.pda_main_menu(Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie,
                                                                     reference_shapes.drawer_fill, shown, DEVICE_TAPS),
                           "shown")
SCENES["recipe-book-tab4"] = (lambda: reference_recipe_book.recipe_book_tab4(
    Picture, os.path.join(os.path.dirname(SAMPLE_DISC_SOURCES), "..", "tests", "data")), None)
SCENES["pda-messages-list"] = (lambda: reference_pda_messages.pda_messages_list(
    Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie, reference_shapes.drawer_fill, shown, DEVICE_TAPS), "shown")
SCENES["pda-inventory-tab0"] = (lambda: reference_inventory.pda_inventory_tab0(
    Picture, SAMPLE_DISC_SOURCES, movie_source, draw_movie, reference_shapes.drawer_fill, shown, DEVICE_TAPS), "shown")
SCENES["pda-inventory-cells"] = (lambda: reference_inventory.pda_inventory_cells(
    Picture, movie_source, draw_movie, os.path.join(os.path.dirname(SAMPLE_DISC_SOURCES), "..", "tests", "data")), None)
for _name in reference_pause_career.CROPS:
    SCENES[_name] = ((lambda name=_name: reference_pause_career.pause_career_part(
        sys.modules[__name__], SAMPLE_DISC_SOURCES, reference_shapes.drawer_fill, name)), "shown")
SCENES["sample-logo"] = (lambda: reference_panels.sample_logo(Picture, SAMPLE_DISC_SOURCES, draw_root_card), DEVICE_TAPS)


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    out, chosen = sys.argv[1], sys.argv[2:]
    unknown = [name for name in chosen if name not in SCENES]
    if unknown:
        sys.exit("no scene named %s; the scenes are:\n  %s" % (", ".join(unknown), "\n  ".join(SCENES)))
    os.makedirs(out, exist_ok=True)
    for name, (draw, taps) in SCENES.items():
        if chosen and name not in chosen:
            continue
        efb = draw()
        if taps == "shown":   # the scene draws the picture as shown
            pictures = [("shown", efb)]
        else:
            pictures = [("efb", efb)] + ([("shown", shown(efb, taps))] if taps else [])
        for suffix, picture in pictures:
            with open(os.path.join(out, "%s-%s.png" % (name, suffix)), "wb") as f:
                f.write(png(picture))


if __name__ == "__main__":
    main()
