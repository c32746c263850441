"""The HUD's interaction menu as a reference picture (tools/make_reference_pictures.py draws it into its Picture).

Scene "hud-interaction-menu", a 640 x 512 frame over black of a one-player game's open interaction menu as the
UI host draws it (tests/game/hudpanels/pictures/panelspicture_test.cpp): the sample root movie (tools/
sample_disc/movies/q7x_root.txt) and over it the HUD's movie (q7x_hud.txt, on "_level1"), drawn through the UI
host's shape drawer, the 640 x 448 stage stretched over the frame; the test's UI host has no font, so no text
field draws. The HUD's own panels stay hidden (the HUD is not shown); the menu holds five items of one object
with the cursor on the first, so that player 0's context menu ("0CXM") shows its list: the icon over its
backdrop, the three choice lines, the name line and the down arrow (more than two items lie after the cursor);
the up arrow stays hidden (the cursor is above 2), and so does player 1's list (a one-player game has no
context menu of player 1).
"""

import os


def interaction_menu(Picture, sources, movie_source, draw_movie, fill):
    p = Picture(640, 512)
    stage = [1, 0, 0, 512 / 448, 0, 0]
    draw_movie(p, movie_source(os.path.join(sources, "movies", "q7x_root.txt")), stage, fill, no_text=True)
    draw_movie(p, movie_source(os.path.join(sources, "movies", "q7x_hud.txt")), stage, fill,
               shown={"CXM_list", "CXM_arrow_down"}, hide={"1CXM/CXM_list"}, no_text=True)
    return p
