"""Scene "career-panel" of the reference pictures (tools/make_reference_pictures.py draws it into its Picture).

The career panel (screen 35) as the game's UI host draws it (tests/game/pausescreens/pictures/
csppicture_test.cpp): the sample disc's career panel movie (tools/sample_disc/movies/q7x_csp.txt) served as the
root movie and drawn by the host's own pass, its 640 x 448 stage stretched over the 640 x 512 frame, over the
movie's stage colour: the panel and the career tab's texts as the source sizes and colours them (tools/reference_movie_text.py), each the text
the panel answers for its field (TEXTS: a male person at level 2 of career 22, "Town Hall", whose levels all pay
210 a day from 9 to 17; the salary in the test's money pattern "$<100s>" and its rate " a day").
"""

import os

import reference_build_run

TEXTS = {"getloc:CSP_TabName": "Career", "getloc:CSP_CareerName": "Town Hall",
         "getloc:CSP_CareerJobName": "2. Records Keeper", "getloc:CSP_CareerSalary": "$210 a day",
         "getloc:CSP_CareerHours": "9 AM - 5 PM",
         "getloc:CSP_CareerDescription": "Keeps the town's papers in order."}


def career_panel(Picture, sources, movie_source, draw_movie):
    movie = movie_source(os.path.join(sources, "movies", "q7x_csp.txt"))
    p = Picture(640, 512, movie["background"])
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], texts=TEXTS)
    return p


# ---- Scene "pause-career-panel": the panel over the paused lot in the game program ---------------------------
#
# `make run INPUT=pause_career` (tests/gamehost/screenframe_test.cpp) shows the panel over live play standing still
# once the pause menu's career tab has opened it: dump 1141, the game's frame 1141. The lot is drawn as the run's
# player 0 camera sees it there: Y (frame 1081) selected Ada, and the camera took her as its focus, turned to
# her (zoom 4, yaw 334.97 degrees, focus (12.5, 10.5)) and holds still while the game is paused: its eye and
# look-at point as the frame's view placement sets them (after the lot's arrival shot the camera rig's pitch sits
# a little off the settled camera's, so they are the run's, tools/reference_build_run.py). Over the lot the
# game's UI host draws the HUD and, on "_level6", the career panel's movie with the panel's answers for Ada, as
# in "career-panel"; the panel's fill lets 12 % of what lies below through. The parts compared (CROPS) are the
# panel's where nothing but the lot's walls and the dark beyond them lie below it: the band of the career's name
# and the job, between the HUD's top panels and the people's heads, and the tab's name between the HUD's top
# panels. The people stand lower in the frame, outside both parts, but where they stand still lights the rooms:
# a person on a door's tile takes that tile out of its room's portal factor, and the textured walls, lit and
# doubled by their texture, show the difference through the panel. They stand where the build run has them
# (that run takes the same road to the pause at frame 1091, and nobody moves while the game is paused), and the
# game clock stands where that run's does. The walls' cutaway is the live-play band toward the player's cursor
# record: with Ada selected the player holds the plain pointer, whose record rides on her selection marker's
# holder (two tiles wide, as high as the marker), a little off her tile's centre where the pause froze it, so
# the band's far end is the record's place and not the camera's focus (the run's values, PAUSED_CUTAWAY: its
# place, width and top).
PAUSED_EYE = (8.76117897, 9.14118767, 1.66815615)
PAUSED_LOOK = (9.69588375, 9.48089027, 1.56361711)
PAUSED_FOCUS = (12.5, 10.5)
PAUSED_CUTAWAY = ((12.5, 10.4914799), 2.0, 5.30340815)
CROPS = {"pause-career-panel-job": (62, 102, 578, 164), "pause-career-panel-tab": (268, 46, 406, 102)}


_paused_frames = {}


def paused_frame(g, sources, fill):
    """The whole frame as shown: the paused lot with the career panel over it."""
    if "frame" not in _paused_frames:
        moment = reference_build_run.Moment(PAUSED_EYE, PAUSED_LOOK, PAUSED_FOCUS, built=False,
                                            cutaway=PAUSED_CUTAWAY)
        p = g.sample_lot(reference_build_run.SECONDS_IN, moment)
        movie = g.movie_source(os.path.join(sources, "movies", "q7x_csp.txt"))
        g.draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], fill, texts=TEXTS)
        _paused_frames["frame"] = g.shown(p, g.DEVICE_TAPS)
    return _paused_frames["frame"]


def pause_career_part(g, sources, fill, name):
    whole = paused_frame(g, sources, fill)
    left, top, right, bottom = CROPS[name]
    out = g.Picture(right - left, bottom - top)
    out.rows = [list(row[left:right]) for row in whole.rows[top:bottom]]
    return out
