"""Scene "career-panel" of the reference pictures (tools/make_reference_pictures.py draws it into its Picture).

The career panel (screen 35) as the game's UI host draws it (tests/game/pausescreens/pictures/
csppicture_test.cpp): the sample disc's career panel movie (tools/sample_disc/movies/q7x_csp.txt) served as the
root movie and drawn by the host's own pass, its 640 x 448 stage stretched over the 640 x 512 frame, over the
movie's stage colour: the panel and the career tab's texts as the source sizes and colours them (tools/reference_movie_text.py), each the text
the panel answers for its field (TEXTS: a male person at level 2 of career 22, "Town Hall", whose levels all pay
210 a day from 9 to 17; the salary in the test's money pattern "$<100s>" and its rate " a day").
"""

import os

TEXTS = {"getloc:CSP_TabName": "Career", "getloc:CSP_CareerName": "Town Hall",
         "getloc:CSP_CareerJobName": "2. Records Keeper", "getloc:CSP_CareerSalary": "$210 a day",
         "getloc:CSP_CareerHours": "9 AM - 5 PM",
         "getloc:CSP_CareerDescription": "Keeps the town's papers in order."}


def career_panel(Picture, sources, movie_source, draw_movie):
    movie = movie_source(os.path.join(sources, "movies", "q7x_csp.txt"))
    p = Picture(640, 512, movie["background"])
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], texts=TEXTS)
    return p
