"""The HUD's interaction menu and action queue as reference pictures (tools/make_reference_pictures.py draws them
into its Picture).

Scene "hud-interaction-menu", a 640 x 512 frame over black of a one-player game's open interaction menu as the
UI host draws it (tests/game/hudpanels/pictures/panelspicture_test.cpp): the sample root movie (tools/
sample_disc/movies/q7x_root.txt) and over it the HUD's movie (q7x_hud.txt, on "_level1"), drawn through the UI
host's shape drawer, the 640 x 448 stage stretched over the frame; the test's UI host has no font, so no text
field draws. The HUD's own panels stay hidden (the HUD is not shown); the menu holds five items of one object
with the cursor on the first, so that player 0's context menu ("0CXM") shows its list: the icon over its
backdrop, the three choice lines, the name line and the down arrow (more than two items lie after the cursor);
the up arrow stays hidden (the cursor is above 2), and so does player 1's list (a one-player game has no
context menu of player 1).

Scene "sample-lot-queue-entry", the queued snack's entry as `make run` shows it (tests/gamehost/queueframe_test.cpp,
the last frame dumped of the recorded run, tools/sample_disc/run_input.txt): once A has chosen the fridge's "Have
a snack" with the character cursor active, Ben's queue holds two entries, his running action at the column's
place 0 and the snack at place 1, at rest: player 0's action queue ("0ACT", x 0) shows the entries of slots 0
and 1 ("ACT_item0" at y 246, "ACT_item1" at y 205, each x 0). The scene is the inside of the snack's square,
as shown (the display's filter), where nothing of the lot shows: the frame's pixels x 592 to 627, y 350 to 388
(the square covers the stage's x 592 to 628, y 305 to 341, stretched over the frame's rows; the rows next to
its edges blend with the lot through the filter and are left out).
"""

import os


def interaction_menu(Picture, sources, movie_source, draw_movie, fill):
    p = Picture(640, 512)
    stage = [1, 0, 0, 512 / 448, 0, 0]
    draw_movie(p, movie_source(os.path.join(sources, "movies", "q7x_root.txt")), stage, fill, no_text=True)
    draw_movie(p, movie_source(os.path.join(sources, "movies", "q7x_hud.txt")), stage, fill,
               shown={"CXM_list", "CXM_arrow_down"}, hide={"1CXM/CXM_list"}, no_text=True)
    return p


QUEUE_ENTRY_BOX = (592, 350, 628, 389)


def queue_entry(Picture, sources, movie_source, draw_movie, fill, shown, taps):
    p = Picture(640, 512)
    stage = [1, 0, 0, 512 / 448, 0, 0]
    movie = movie_source(os.path.join(sources, "movies", "q7x_hud.txt"))
    # The column's mask shows the places 0 to 6 whole (x 560 to 640, y 0 to 282 of the panel): the entries at
    # places 0 and 1 draw the same without it.
    movie["timelines"]["act_panel"] = [item for item in movie["timelines"]["act_panel"] if item["clip"] is None]
    draw_movie(p, movie, stage, fill, shown={"0ACT", "ACT_item0", "ACT_item1"}, moves={"0ACT/ACT_item1": (0, 205)},
               no_text=True)
    whole = shown(p, taps)
    left, top, right, bottom = QUEUE_ENTRY_BOX
    out = Picture(right - left, bottom - top)
    for y in range(top, bottom):
        out.rows[y - top] = list(whole.rows[y][left:right])
    return out
