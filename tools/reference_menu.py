"""The main menu's reference pictures (tools/make_reference_pictures.py draws them into its Picture).

Scene "menu-dev-hint", a 640 x 512 frame over black: the main menu's development hint as its render callback
draws it while the debug option "enable_development_menu" is set, "Press O Key for Development Menu" in the
sample disc's UI font (the default font's copy on the disc, tools/reference_text.py), white, size 15, its
top-left corner at (0.02, 0.02) of the screen: the anchor (12.8, 10.24) rounded to whole pixels (halves up).

Scene "options-screen-offset", the same frame with the player's screen position moved right by 19 pixels (the
options screen's slider at 0.875): every viewport and scissor of the frame moves with the display offset, so
the hint is drawn 19 pixels further right and the rest stays black.

Scene "sample-main-menu", the menu's part of a frame of `make run` in the main menu's gameplay state, before
any press reaches the menu (tests/gamehost/menuframe_test.cpp): the frame's pixels x 160 to 479, y 192 to 351,
which hold the main menu's movie (tools/sample_disc/movies/q7x_mmu.txt, loaded by the root movie on "_level2")
and nothing else: its card, the gold bar behind the first entry (story, the choice the menu starts on) and the
gameplay container's three entries, drawn through the UI host's shape drawer with the 640 x 448 stage
stretched over the 640 x 512 frame; the other containers, the development lists and their bar are hidden by
the movie's script. The entries' text fields show the UI strings the menu answers for their "getloc:" names
(ENTRY_STRINGS: ui_strings.txt's keys), centred in gold at size 16 as their source gives them
(tools/reference_movie_text.py). Scene "sample-main-menu-hint", the frame's top
left, x 0 to 255, y 0 to 24: the development hint as in "menu-dev-hint" over the black the menu's frame has
there (the main menu scene's title stand-in and the root movie's title card start two rows below it, out of
the reach of the display copy's filter).

Scene "sample-dialog-box", a 640 x 512 frame of the sample disc's dialog box
(tools/sample_disc/movies/q7x_g2d.txt) served alone to the UI host, with the text provider and the text drawing
installed, over its stage colour, drawn by the host's own pass with the stage stretched over the frame
(tests/game/ui/framework/text/pictures/uitextpicture_test.cpp): the box, its icon's place and three option
bars, and the texts the screen answers for its fields (DIALOG_TEXTS: the main menu's new-game question, two
options, the third bar without a text) as the source sizes, colours and aligns them.
"""

import os

import reference_shapes
import reference_text

HINT = "Press O Key for Development Menu"
HINT_SIZE = 15
HINT_AT = (0.02, 0.02)
MENU_BOX = (160, 192, 480, 352)      # x0, y0, x1, y1 of the frame's pixels
HINT_BOX = (0, 0, 256, 25)
MENU_SHOWN = ("mmu_card", "highlight", "MMU_SELECT_GAMEPLAY_CONTAINER")
# The UI string the menu answers for each entry's name (ui_strings.txt's key).
ENTRY_STRINGS = {"MMU_Top_Level_Choice_Text_0": "front_game_load", "MMU_Top_Level_Choice_Text_1": "front_game_new",
                 "MMU_Credits_Text": "front_credits", "MMU_Story_Mode_Text": "front_story",
                 "MMU_Freeplay_Text": "front_freeplay", "MMU_One_Player_Text": "front_one_player",
                 "MMU_Two_Player_Text": "front_two_player"}
DIALOG_TEXTS = {"getloc:0G2D_title_text": "New Game", "getloc:0G2D_body_text": "Start a new game?",
                "getloc:0G2D_sel0": "No", "getloc:0G2D_sel1": "Yes"}


def draw_hint(picture, sources, offset=(0, 0)):
    reference_text.draw_text(picture, reference_text.page_alpha(sources), HINT, HINT_SIZE,
                             (HINT_AT[0] * 640 + offset[0], HINT_AT[1] * 512 + offset[1]), (1.0, 1.0, 1.0, 1.0),
                             (640, 512), centred=False)


def dev_hint(Picture, sources, offset=(0, 0)):
    p = Picture(640, 512)
    draw_hint(p, sources, offset)
    return p


def crop(Picture, p, box):
    out = Picture(box[2] - box[0], box[3] - box[1])
    for y in range(box[1], box[3]):
        out.rows[y - box[1]] = list(p.rows[y][box[0]:box[2]])
    return out


def main_menu_frame(Picture, sources, movie_source, draw_movie):
    """The menu's and the hint's pixels of the frame as the frame buffer holds them (the crops are cut from
    the frame as shown)."""
    movie = movie_source(os.path.join(sources, "movies", "q7x_mmu.txt"))
    movie["timelines"][""] = [item for item in movie["timelines"][""]
                              if item["name"] in MENU_SHOWN or item["character"] in MENU_SHOWN]
    p = Picture(640, 512)
    texts = {"getloc:" + name: reference_text.ui_string(sources, key) for name, key in ENTRY_STRINGS.items()}
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], reference_shapes.drawer_fill, texts)
    draw_hint(p, sources)
    return p


def dialog_box(Picture, sources, movie_source, draw_movie):
    movie = movie_source(os.path.join(sources, "movies", "q7x_g2d.txt"))
    p = Picture(640, 512, movie["background"])
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], texts=DIALOG_TEXTS)
    return p
