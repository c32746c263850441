"""Scene "pda-skins-page1" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture).

A 640 x 512 frame of the movie tests/data/movies/pda-skins.txt (tests/game/pda/skins/pictures/
sknpicture_test.cpp): over the stage's colour, twelve cells, each a custom picture shape of 80 x 105 stage units
placed at its "at" position. The host's camera stretches the 640 x 448 stage over the 640 x 512 frame, custom
shapes too, so a cell at (x, y) covers pixels x .. x + 79 by y x 8 / 7 .. (y + 105) x 8 / 7 - 1 (the movie's y
coordinates are multiples of 7: whole pixels). The skins screen of player 0 on page 1 binds cells 0 to 6 to the thumbnails of
skins 12 to 18 and leaves cells 7 to 11 with those page 0 bound, skins 7 to 11. Each thumbnail is a picture of one
colour, the skin's of tools/sample_disc/pda_skins.txt, drawn unlit at full strength.
"""

import os
import re

CELL_WIDTH, CELL_HEIGHT = 80, 105
STAGE_HEIGHT, FRAME_HEIGHT = 448, 512
PAGE = 1
CELLS = 12
SKINS = 19


def skin_colours(sources):
    colours = {}
    with open(os.path.join(sources, "pda_skins.txt"), encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells and cells[0] == "skin":
                colours[int(cells[1])] = tuple(int(c) for c in cells[2:5])
    return colours


def movie_cells(path):
    """The stage colour and each cell's position, by cell number, from the movie's source."""
    stage, cells = None, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words[:1] == ["stage"]:
                argb = int(words[4], 16)
                stage = (argb >> 16 & 255, argb >> 8 & 255, argb & 255)
            match = re.match(r"\s*place \d+ cell name 0SKN_Item_(\d+) at (\d+) (\d+)", line)
            if match:
                cells[int(match.group(1))] = (int(match.group(2)), int(match.group(3)))
    return stage, cells


def skin_of_cell(page, cell):
    """The skin a cell shows on a page (every skin available: position n is skin n), or None past the last."""
    position = page * CELLS + cell
    return position if position < SKINS else None


def pda_skins_page1(picture, sources, test_data):
    stage, cells = movie_cells(os.path.join(test_data, "movies", "pda-skins.txt"))
    colours = skin_colours(sources)
    p = picture(640, 512, stage)
    for cell, (x, y) in sorted(cells.items()):
        skin = skin_of_cell(PAGE, cell)
        if skin is None:
            skin = skin_of_cell(0, cell)   # the cell keeps the thumbnail page 0 bound
        top, bottom = y * FRAME_HEIGHT // STAGE_HEIGHT, (y + CELL_HEIGHT) * FRAME_HEIGHT // STAGE_HEIGHT
        p.rect(x, top, x + CELL_WIDTH - 1, bottom - 1, colours[skin])
    return p
