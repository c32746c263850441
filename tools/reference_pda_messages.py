"""Scene "pda-messages-list" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture).

The handheld's messages list as the game program shows it (tests/gamehost/pdaframe_test.cpp, `make run
INPUT=pda_messages`): the page of the handheld's movie (tools/sample_disc/movies/q7x_pda.txt, the sprite
"msg_page" placed as "messages" in the handheld's body, which stands at (40, 112) of the stage) once the game's
inbox screen answers "0MSG_exists": its opaque screen, the title the movie gives the messages ("Messages") and
the first three rows, row 0 the list text of the welcome message the sample trees put into the inbox (message 1
of tools/sample_disc/pda_tables.txt), the others empty; no message opened yet. The stage's 640 x 448 units cover
the 640 x 512 frame; the frame is taken as shown (the device's taps) and cropped to CROP, inside the page's opaque
screen, so that nothing of the lot and the handheld's body round the page reaches the pixels compared.
"""

import os

WELCOME_MESSAGE = 1
# The frame's pixels compared (left, top, right, bottom): the page's screen covers stage x 56 .. 208 and y
# 128 .. 304 (pixels 146 .. 347), less two pixels on each side for the taps' reach across rows.
CROP = (58, 149, 206, 345)


def message_list_text(sources, message):
    with open(os.path.join(sources, "pda_tables.txt"), encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "message" and int(cells[1]) == message:
                return cells[2]
    raise ValueError("no message %d in pda_tables.txt" % message)


def page_alone(movie):
    """The movie with the messages' page alone on its top timeline, where the handheld's body puts it."""
    body = next(item for item in movie["timelines"][""] if item["name"] == "pda")
    page = next(item for item in movie["timelines"]["pda_body"] if item["name"] == "messages")
    if body["matrix"][:4] != [1, 0, 0, 1] or page["matrix"][:4] != [1, 0, 0, 1]:
        raise ValueError("the handheld's body or page is scaled: not drawn here")
    placed = dict(page)
    placed["matrix"] = [1, 0, 0, 1, body["matrix"][4] + page["matrix"][4], body["matrix"][5] + page["matrix"][5]]
    movie["timelines"][""] = [placed]
    return movie


def page_picture(Picture, sources, movie_source, draw_movie, fill, shown, taps, texts, crop, draw_over=None):
    """The handheld's page alone with its fields' `texts`, as shown (the device's taps), cropped to `crop`;
    `draw_over(p)`, when given, draws on the frame before it is shown (what the page's custom shapes show)."""
    movie = page_alone(movie_source(os.path.join(sources, "movies", "q7x_pda.txt")))
    p = Picture(640, 512)
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], fill, texts=texts, shown={"messages"})
    if draw_over:
        draw_over(p)
    whole = shown(p, taps)
    left, top, right, bottom = crop
    out = Picture(right - left, bottom - top)
    out.rows = [list(row[left:right]) for row in whole.rows[top:bottom]]
    return out


def pda_messages_list(Picture, sources, movie_source, draw_movie, fill, shown, taps):
    texts = {"pageTitle": "Messages", "row0": message_list_text(sources, WELCOME_MESSAGE), "row1": " ", "row2": " "}
    return page_picture(Picture, sources, movie_source, draw_movie, fill, shown, taps, texts, CROP)
