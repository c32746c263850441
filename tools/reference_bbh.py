"""Scene "build-buy-hud" of the reference pictures (tools/make_reference_pictures.py draws it into its Picture).

The build and buy HUD with its fire-code meter as the game's UI host draws them (tests/game/buildbuy/pictures/
bbhpicture_test.cpp), the 640 x 448 stage stretched over the 640 x 512 frame, over the HUD movie's stage colour:
- the HUD's movie (tools/sample_disc/movies/q7x_bbh.txt) served as the root movie: its panel, the price tag and
  piggy bank marks and its three fields in the UI font (tools/reference_movie_text.py) with the texts the HUD
  answers (TEXTS: the place tool's name, a price of 300 with the money symbol, the household's 1000 without it;
  the sample UI font has no "$" glyph, so the price draws its digits only);
- the meter's movie (q7x_fcm.txt) on its level above, shown, with the bar laid out for a lot at 62 % of its
  fire-code limit (BAR: the full bar 103 high centred at 275, the cap at 224; the player scales the bar's
  clip by 103 / 12, its drawn shape being 12 high) and the fire faded out;
- the reward display's movie (q7x_rmd.txt) on its level above that, shown, with its two plates laid out for a
  title 251.5 wide and a button text 61.3 wide (PLATES: each plate's place, its middle piece's centre and width
  and its right end's place); the middle piece, drawn upright 16 high round its centre, is stretched to the width
  and turned flat (a quarter turn of a rectangle centred on its origin: the turn's direction does not show). The
  fields have no text: nothing answers them here.
"""

import os

TEXTS = {"modeText": "Place", "priceText": "$300", "fundsText": "1,000"}
BAR = {"height": 103, "bar_y": 275, "cap_y": 224}
PLATES = {"title": ("rmd_title_plate", "RMD_title_container", "RMD_title_", 182, 340, 138, 238, 266),
          "button": ("rmd_button_plate", "RMD_btn_container", "RMD_btn_", 259, 382, 61, 78, 111)}
STAGE = [1, 0, 0, 512 / 448, 0, 0]


def build_buy_hud(Picture, sources, movie_source, draw_movie):
    hud = movie_source(os.path.join(sources, "movies", "q7x_bbh.txt"))
    p = Picture(640, 512, hud["background"])
    draw_movie(p, hud, STAGE, texts=TEXTS, shown=("0BBH", "BBH_piggy"))
    meter = movie_source(os.path.join(sources, "movies", "q7x_fcm.txt"))
    for item in meter["timelines"]["fcm_container"]:
        if item["name"] == "FCM_fullbar":
            item["matrix"][3] = BAR["height"] / 12
    draw_movie(p, meter, STAGE, shown=("0FCM",),
               moves={"0FCM/FCM_fullbar": (None, BAR["bar_y"]), "0FCM/FCM_cap": (None, BAR["cap_y"])},
               hide=("0FCM/FCM_fire",), no_text=True)
    display = movie_source(os.path.join(sources, "movies", "q7x_rmd.txt"))
    moves = {}
    for timeline, name, piece, x, y, middle_x, middle_width, right_x in PLATES.values():
        for item in display["timelines"][timeline]:
            if item["name"] == piece + "A2":
                item["matrix"] = [0, -1, middle_width / 16, 0, middle_x, 0]
            elif item["name"] == piece + "A3":
                item["matrix"][4] = right_x
        moves["0RMD/" + name] = (x, y)
    draw_movie(p, display, STAGE, shown=("0RMD",), moves=moves, no_text=True)
    return p
