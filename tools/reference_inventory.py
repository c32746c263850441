"""Scenes "pda-inventory-tab0" and "pda-inventory-cells" of the reference pictures (tools/make_reference_pictures.py
draws them with its Picture).

Tab 0 of the sample family's inventory as the game program shows it (tests/gamehost/inventoryframe_test.cpp,
`make run INPUT=pda_inventory`): the page of the handheld's movie (tools/sample_disc/movies/q7x_pda.txt, the
sprite "msg_page" placed as "messages" in the handheld's body) once the game's inventory screen answers
"0INV_exists": its opaque screen, the title the movie gives the inventory ("Inventory") and the first three rows,
the count texts of the family's first three objects (tools/sample_disc/neighborhood.txt's "inventory object"
lines, in their order: a count above 1 as its number, 1 as no text). The stage's 640 x 448 units cover the
640 x 512 frame; the frame is taken as shown (the device's taps) and cropped to CROP: inside the page's screen,
above the three cells, whose pictures are the objects' catalogue icons (drawn by the catalogue's own scene).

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

import reference_pda_messages

# The frame's pixels compared (left, top, right, bottom): the page's screen covers stage x 56 .. 208 from y 128;
# the cells begin at stage y 248 (pixel 283); two pixels kept clear of each edge for the taps' reach.
CROP = (58, 149, 206, 272)


CELL = 112
STAGE_HEIGHT, FRAME_HEIGHT = 448, 512
HELD = [(0x01D04030, 2), (0x0140B050, 1), (0x015060D0, 3)]


def object_counts(sources):
    """The counts of the family's inventory objects, in the order neighborhood.txt lists them."""
    counts = []
    with open(os.path.join(sources, "neighborhood.txt"), encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "inventory" and cells[1] == "object":
                counts.append(int(cells[3]))
    return counts


def count_text(count):
    """A cell's count text: the number above 1, nothing for 1."""
    return str(count) if count > 1 else ""


def pda_inventory_tab0(Picture, sources, movie_source, draw_movie, fill, shown, taps):
    counts = object_counts(sources)
    if len(counts) < 3:
        raise ValueError("the sample family holds fewer than three objects")
    texts = {"pageTitle": "Inventory"}
    for row, count in enumerate(counts[:3]):
        texts["row%d" % row] = count_text(count)
    return reference_pda_messages.page_picture(Picture, sources, movie_source, draw_movie, fill, shown, taps, texts,
                                               CROP)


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
