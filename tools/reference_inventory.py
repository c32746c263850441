"""Scenes "pda-inventory-tab0" and "pda-inventory-cells" of the reference pictures (tools/make_reference_pictures.py
draws them with its Picture).

Tab 0 of the sample family's inventory as the game program shows it (tests/gamehost/inventoryframe_test.cpp,
`make run INPUT=pda_inventory`): the page of the handheld's movie (tools/sample_disc/movies/q7x_pda.txt, the
sprite "msg_page" placed as "messages" in the handheld's body) once the game's inventory screen answers
"0INV_exists": its opaque screen, the title the movie gives the inventory ("Inventory") and the first three rows,
the count texts of the family's first three objects (tools/sample_disc/neighborhood.txt's "inventory object"
lines, in their order: a count above 1 as its number, 1 as no text), and the page's first three cells
("0InvItem_00" .. "02" of its cells sprite, custom shapes of kind "CCR2D" over the movie's 10 x 10 part scaled),
each bound to its object's catalogue icon ("NAME-icon": one unlit stage sampling a 4 x 4 texture of the object's
one colour, objects.txt; the icon of an object offered in colours, the chair's, an animated pass of that one
texture held on its one frame, which draws the same). A cell draws as the catalogue's cells do
(tools/reference_catalogue.py): a screen quad over its rectangle, covering the pixels whose centres lie inside
it, in the quad's white times the texture's colour, doubled by the textured stage. The stage's 640 x 448 units
cover the 640 x 512 frame; the frame is taken as shown (the device's taps) and cropped to CROP: inside the page's
opaque screen, so that nothing of the handheld's body or the lot reaches the pixels compared.

"pda-inventory-cells": tab 0 of the inventory through the game's UI host (tests/game/pdainventory/pictures/
invpicture_test.cpp): a 640 x 512 frame of the movie tests/data/movies/pda-inventory.txt over its stage's colour,
three cells, custom picture shapes of CELL x CELL stage units at their "at" positions, each showing the thumbnail
of the object the inventory screen put there, and below each its count text. The test's family holds HELD (the
thumbnail ids and units of its three objects, in inventory order); each thumbnail is a picture of one colour, the
id's low three bytes as red, green and blue, drawn unlit at full strength. The host's camera stretches the 640 x
448 stage over the 640 x 512 frame, custom shapes too, so a cell at (x, y) covers pixels x .. x + CELL - 1 by
y x 8 / 7 .. (y + CELL) x 8 / 7 - 1 (the movie's y coordinates are multiples of 7: whole pixels).
"""

import os
import re

import reference_catalogue
import reference_pda_messages
import reference_pda_shell

# The frame's pixels compared (left, top, right, bottom): the page's screen covers stage x 56 .. 208 and y
# 128 .. 304 (pixels 146 .. 347), less two pixels on each side for the taps' reach across rows; its cells lie
# inside it (stage y 248 .. 280, pixels 283 .. 319).
CROP = (58, 149, 206, 345)
PART_AREA = 10   # the movie's cell part ("pda_part_area"), stage units square before its place's scale


CELL = 112
STAGE_HEIGHT, FRAME_HEIGHT = 448, 512
HELD = [(0x01D04030, 2), (0x0140B050, 1), (0x015060D0, 3)]


def count_text(count):
    """A cell's count text: the number above 1, nothing for 1."""
    return str(count) if count > 1 else ""


def inventory_objects(sources):
    """The type ids and counts of the family's inventory objects, in the order neighborhood.txt lists them."""
    held = []
    with open(os.path.join(sources, "neighborhood.txt"), encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "inventory" and cells[1] == "object":
                held.append((int(cells[2], 16), int(cells[3])))
    return held


def object_types(sources):
    """Each object's name by its type id (objects.txt)."""
    return {int(fields[1], 16): fields[0] for fields in reference_catalogue.object_lines(sources)}


def page_cells(sources, movie_source):
    """The stage rectangles (x, y, width, height) of the inventory's first three cells: the places "0InvItem_00"
    .. "02" in the page's cells sprite (placed unmoved on the page), the page standing where the handheld's body
    puts it."""
    path = os.path.join(sources, "movies", "q7x_pda.txt")
    page_x, page_y = (round(v) for v in
                      reference_pda_messages.page_alone(movie_source(path))["timelines"][""][0]["matrix"][4:6])
    cells = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = re.match(r"\s*place \d+ pda_part name 0InvItem_(\d+) at (\d+) (\d+) scale ([0-9.]+) ([0-9.]+)",
                             line)
            if match:
                cells[int(match.group(1))] = (int(match.group(2)), int(match.group(3)),
                                              round(PART_AREA * float(match.group(4))),
                                              round(PART_AREA * float(match.group(5))))
    return [(page_x + x, page_y + y, w, h) for x, y, w, h in (cells[k] for k in sorted(cells))]


def pda_inventory_tab0(Picture, sources, movie_source, draw_movie, fill, shown, taps):
    held = inventory_objects(sources)
    if len(held) < 3:
        raise ValueError("the sample family holds fewer than three objects")
    texts = {"pageTitle": "Inventory"}
    for row, (_, count) in enumerate(held[:3]):
        texts["row%d" % row] = count_text(count)
    names = object_types(sources)
    colours = reference_catalogue.object_colours(sources)

    def draw_cells(p):
        # Each cell a custom shape showing its object's icon: a screen quad over the cell's rectangle, covering
        # the pixels whose centres lie inside it, the quad's white times the icon's one colour, doubled.
        for (x, y, w, h), (type_id, _) in zip(page_cells(sources, movie_source), held):
            first, last = reference_pda_shell.stage_rows(y, y + h)
            p.rect(x, first, x + w - 1, last, reference_pda_shell.textured(colours[names[type_id]]))

    return reference_pda_messages.page_picture(Picture, sources, movie_source, draw_movie, fill, shown, taps, texts,
                                               CROP, draw_cells)


def movie_cells(path):
    """Each cell's position, by cell number, from the movie's source."""
    cells = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = re.match(r"\s*place \d+ cell name 0InvItem_(\d+) at (\d+) (\d+)", line)
            if match:
                cells[int(match.group(1))] = (int(match.group(2)), int(match.group(3)))
    return cells


def pda_inventory_cells(Picture, movie_source, draw_movie, test_data):
    path = os.path.join(test_data, "movies", "pda-inventory.txt")
    movie = movie_source(path)
    p = Picture(640, 512, movie["background"])
    for cell, (x, y) in sorted(movie_cells(path).items()):
        thumbnail = HELD[cell][0]
        colour = (thumbnail >> 16 & 255, thumbnail >> 8 & 255, thumbnail & 255)
        top, bottom = y * FRAME_HEIGHT // STAGE_HEIGHT, (y + CELL) * FRAME_HEIGHT // STAGE_HEIGHT
        p.rect(x, top, x + CELL - 1, bottom - 1, colour)
    texts = {"count%d" % cell: count_text(units) for cell, (_, units) in enumerate(HELD)}
    draw_movie(p, movie, [1, 0, 0, FRAME_HEIGHT / STAGE_HEIGHT, 0, 0], texts=texts)
    return p
