"""Scene "cak-main-menu" of the reference pictures (tools/make_reference_pictures.py draws it into its Picture).

The main create-a-character screen (screen 4) as the new-game road of `make run INPUT=newgame` shows it
(tests/gamehost/roadframe_test.cpp): the left part of its panel, the frame's pixels x 200 to 253, y 112 to
255, where the panel lies over nothing but the black above the stage's floor (the stage's mirror starts right
of it, the floor below it). The screen's movie (tools/sample_disc/movies/cak_main.txt, loaded by the root
movie on "_level6") is drawn through the UI host's shape drawer with the 640 x 448 stage stretched over the
640 x 512 frame: the panel, the gold bar beside the first option (the screen starts on it), the title and the
six option labels, whose texts are the UI strings the screen answers for their "getloc:" names (LABEL_STRINGS:
ui_strings.txt's keys), as the source sizes and colours them (tools/reference_movie_text.py). The crop is cut
from the frame as shown (after the display copy), its edges away from anything else the frame holds.
"""

import os

import reference_menu
import reference_shapes
import reference_text

BOX = (200, 112, 254, 256)     # x0, y0, x1, y1 of the frame's pixels
# The UI string the screen answers for each name of its movie (ui_strings.txt's key).
LABEL_STRINGS = {"CAK_ScreenTitle": "cak_main", "CAK_SubselectName0": "cak_body",
                 "CAK_SubselectName1": "cak_title_fashion", "CAK_SubselectName2": "cak_title_aspirations",
                 "CAK_SubselectName3": "cak_title_personality", "CAK_SubselectName4": "cak_title_name",
                 "CAK_SubselectName5": "cak_enter_game"}


# The game's UI host stretches the movies' 640 x 448 stage over the 640 x 512 frame.
STAGE = [1, 0, 0, 512 / 448, 0, 0]


def draw_screen(picture, sources, movie_source, draw_movie, texts=None, no_text=False):
    """The screen's movie drawn over the frame `picture` holds, as the UI host draws it."""
    movie = movie_source(os.path.join(sources, "movies", "cak_main.txt"))
    draw_movie(picture, movie, STAGE, reference_shapes.drawer_fill, texts, no_text=no_text)


def cak_main_frame(Picture, sources, movie_source, draw_movie):
    """The screen's movie over black, as the frame buffer holds it."""
    p = Picture(640, 512)
    texts = {"getloc:" + name: reference_text.ui_string(sources, key) for name, key in LABEL_STRINGS.items()}
    draw_screen(p, sources, movie_source, draw_movie, texts)
    return p


def cak_main_menu(Picture, sources, movie_source, draw_movie, shown, taps):
    whole = shown(cak_main_frame(Picture, sources, movie_source, draw_movie), taps)
    return reference_menu.crop(Picture, whole, BOX)
