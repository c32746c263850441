"""Scene "family-lot-choice" of the reference pictures (tools/make_reference_pictures.py draws it into its
Picture).

The free-play screen (screen 68) as the free-play road of `make run INPUT=freeplay` shows it
(tests/gamehost/roadframe_test.cpp): the frame's pixels x 64 to 575, y 100 to 447, the screen's panel below
the root movie's title card. The screen's movie (tools/sample_disc/movies/q7x_fam.txt, loaded by the root movie
on "_level6") is drawn through the UI host's shape drawer with the 640 x 448 stage stretched over the 640 x 512
frame, in the state the screen opens in (state 0, the lot choice): the panel, the lot choice's container (its
title and the four lot items, the other states' containers hidden by the movie's "updateStateFAM") and the gold
bar beside the first lot. The texts are what the screen answers: the title the UI string "free_select_lot", each
lot's item the name of its house (lots 13 to 16 of the sample neighbourhood: hud_tables.txt's "house" lines), as
the source sizes and colours them (tools/reference_movie_text.py). The crop is cut from the frame as shown (after
the display copy), its top edge far enough below the title card for the copy's filter.
"""

import os

import reference_menu
import reference_shapes
import reference_text

BOX = (64, 100, 576, 448)     # x0, y0, x1, y1 of the frame's pixels
FIRST_LOT_HOUSE = 13
HIDDEN = ("FAM_Occupied_Container", "FAM_Unoccupied_Container", "FAM_Manage_Container",
          "FAM_Select_Family_Container")


def house_name(sources, number):
    """The name of a house of hud_tables.txt ("house<TAB>house NN<TAB>NAME<TAB>...")."""
    with open(os.path.join(sources, "hud_tables.txt")) as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if len(cells) >= 3 and cells[0] == "house" and cells[1] == "house %02d" % number:
                return cells[2]
    raise SystemExit("hud_tables.txt names no house %d" % number)


def family_frame(Picture, sources, movie_source, draw_movie):
    """The screen's movie over black, as the frame buffer holds it."""
    movie = movie_source(os.path.join(sources, "movies", "q7x_fam.txt"))
    p = Picture(640, 512)
    texts = {"getloc:FAM_Menu_Title_Text": reference_text.ui_string(sources, "free_select_lot")}
    for lot in range(4):
        texts["getloc:FAM_Lot_%02d_Name_Text" % lot] = house_name(sources, FIRST_LOT_HOUSE + lot)
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], reference_shapes.drawer_fill, texts, hide=HIDDEN)
    return p


def family_lot_choice(Picture, sources, movie_source, draw_movie, shown, taps):
    whole = shown(family_frame(Picture, sources, movie_source, draw_movie), taps)
    return reference_menu.crop(Picture, whole, BOX)
