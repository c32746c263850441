"""The HUD panels' reference pictures (tools/make_reference_pictures.py draws them into its Picture).

Scene "hud-two-players", a 640 x 512 frame over black of a two-player game's HUD as the UI host draws it
(tests/game/hudpanels/pictures/panelspicture_test.cpp): the sample root movie (tools/sample_disc/movies/
q7x_root.txt) and over it the HUD's movie (q7x_hud.txt, on "_level1"), drawn through the UI host's shape
drawer, the 640 x 448 stage stretched over the frame; the test's UI host has no font, so no text field draws.
The HUD's panel in the top-right corner is shown, and so are both players' mode and motives panels, each
player with a selected person and the motives view opened (d-pad left), as the game's panels leave them through
the root movie's reflows (PLAYERS below):
- each mode panel's d-pad: the left clip at "select" (the motives view chosen), the down clip at "a0" (it left
  the collapse view, its first), the others at their first frames; the mood meter at the segment of the
  person's mood: m = (mood + 100) / 20 on the meter's 0..10, s = m / 10 x 16, the segment floor(s), plus 1
  when the rest is 0.5 or more;
- each motives panel's eight bars snapped to the level of their motive, f = (motive + 100) / 20, the level
  f truncated plus 1 when the rest is above 0.5, at the steady frame "a" 22 + level, and the icons at "a0"
  (no level at 1 or below);
- player 1's mode and motives panels at x 320, its time and money box hidden; player 0's mode panel, in a
  two-player game, with that box at (120, 20), the chest at x 294 and the money at x 308.
"""

import os

# Each player's selected person: the eight motives in the panel's row order (social, bladder, hygiene, hunger,
# fun, energy, comfort, room) and the mood.
PLAYERS = (
    {"motives": (30, -85, 10, 50, 90, -30, 0, 70), "mood": 24},
    {"motives": (-50, 20, 60, -10, 40, 80, -70, 0), "mood": -40},
)


def bar_level(motive):
    f = (int(motive) + 100) / 20.0
    level = int(f) + (1 if f - int(f) > 0.5 else 0)
    return max(0, min(10, level))


def mood_segment(mood):
    m = max(0.0, min(10.0, (mood + 100) / 20.0))
    if int(m) == 10:
        return 16
    if int(m) == 0:
        return 0
    s = m / 10.0 * 16.0
    return int(s) + (1 if s - int(s) >= 0.5 else 0)


def two_players(Picture, sources, movie_source, draw_movie, fill):
    p = Picture(640, 512)
    stage = [1, 0, 0, 512 / 448, 0, 0]
    draw_movie(p, movie_source(os.path.join(sources, "movies", "q7x_root.txt")), stage, fill, no_text=True)
    labels, moves, hide = {}, {}, set()
    for player, person in enumerate(PLAYERS):
        mod, mot = "%dMOD" % player, "%dMOT" % player
        labels[mod + "/MOD_dpad_left_swf"] = "select"
        labels[mod + "/MOD_dpad_down_swf"] = "a0"
        labels[mod + "/MOD_meter_swf"] = "a%d" % mood_segment(person["mood"])
        for row, motive in enumerate(person["motives"]):
            level = bar_level(motive)
            labels["%s/MOT_bar%d" % (mot, row)] = "a%d" % (22 + level)
            labels["%s/MOT_icon%d" % (mot, row)] = "a1" if level <= 1 else "a0"
    moves["1MOD"] = (320, None)
    moves["1MOT"] = (320, None)
    hide.add("1MOD/MOD_time_money_container")
    moves["0MOD/MOD_time_money_container"] = (120, 20)
    moves["0MOD/MOD_chest_swf"] = (294, None)
    moves["0MOD/MOD_money"] = (308, None)
    draw_movie(p, movie_source(os.path.join(sources, "movies", "q7x_hud.txt")), stage, fill,
               shown={"hud", "0MOD", "1MOD", "0MOT", "1MOT"}, labels=labels, moves=moves, hide=hide, no_text=True)
    return p
