"""Scene "sample-catalogue-page" of the reference pictures (tools/make_reference_pictures.py draws it into its
Picture).

The buy catalogue's first page as `make run INPUT=buy` shows it (tests/gamehost/catalogueframe_test.cpp): the
catalogue's movie (tools/sample_disc/movies/q7x_pct.txt, loaded by the root movie on "_level6") drawn through
the UI host's shape drawer, its 640 x 448 stage stretched over the 640 x 512 frame, as shown (the display's
filter). The catalogue opens on its first tab, seating, with its cheapest entry selected: the seat of
tools/sample_disc/catalog.txt with the lowest price (buy category 1; of equal prices the first in the object
data, objects.txt's order). Its text fields show what the catalogue answers (tools/reference_movie_text.py):
the tab's name ("cat_tab_seating" of pda_strings.txt), the seat's catalogue name and description (its "text"
row) and its price as the money text without the symbol (ui_strings.txt's "money_less_than_1000_no_symbol" or
"money_greater_than_999_no_symbol", "<100s>" the hundreds and units, "<1000s>" the thousands). On the panel's
right the grid's first column, cells 0 to 5 (the movie holds one column of the twelve cells the catalogue binds,
cell N in column N / 6, row N % 6), shows the tab's entries by price (equal
prices in the object data's order), each cell's thumbnail a custom shape of kind "CCR2D" drawing the entry's
icon: a screen quad over the rectangle of its place (18 x 18 stage units), covering the pixels whose centres
lie inside it, in the quad's white times the icon's texture of the object's one colour (objects.txt), doubled
by the textured stage (tools/reference_pda_shell.py's `textured`); the cells past the tab's entries show the
blank picture, which the sample disc holds as a white untextured shader (a create-a-character grid's default
tile): the custom shape draws it as the quad's colour alone, grey (BLANK_GREY). The scene is the
inside of the catalogue's opaque panel, the frame's pixels x 24 to 615, y 348 to 487 (PAGE_BOX): the panel
covers the stage's x 20 to 620 and y 300 to 432, and the rows next to its edges blend with the lot through the
filter and are left out.
"""

import os

import reference_menu
import reference_pda_shell

PAGE_BOX = (24, 348, 616, 488)   # x0, y0, x1, y1 of the frame's pixels
SEATING = 0x1
CELL_AREA = 18                    # a cell's custom shape, stage units square
CELL_ORIGIN, CELL_STEP = (552, 310), (24, 20)   # cell 0's place; the step to the next column, the next row
COLUMN_CELLS = 6
COLUMNS = 1                       # the movie's columns of cells
BLANK_GREY = (reference_pda_shell.QUAD_WHITE,) * 3


def read_rows(path, kind):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].rstrip("\t \n")
            fields = line.split("\t")
            if fields and fields[0] == kind:
                rows.append(fields[1:])
    return rows


def string_of(path, key):
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2 and fields[0] == key:
                return fields[1]
    return ""


def object_lines(sources):
    """The objects' lines of objects.txt, in its order, as their twelve fields (the openings are not objects the
    catalogue offers)."""
    with open(os.path.join(sources, "objects.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].rstrip("\t \n").split("\t")
            if len(fields) == 12 and fields[0] != "opening":
                yield fields


def object_order(sources):
    """The objects' names in objects.txt's order."""
    return [fields[0] for fields in object_lines(sources)]


def money(sources, amount):
    path = os.path.join(sources, "ui_strings.txt")
    key = "money_less_than_1000" if amount <= 999 else "money_greater_than_999"
    pattern = string_of(path, key + "_no_symbol")
    return pattern.replace("<1000s>", str(amount // 1000)).replace(
        "<100s>", "%03d" % (amount % 1000) if amount > 999 else str(amount))


def seats_by_price(sources):
    """The seating tab's entries as the catalogue orders them: (price, place in the object data, name)."""
    catalog = os.path.join(sources, "catalog.txt")
    order = object_order(sources)
    return sorted((int(row[1]), order.index(row[0]), row[0]) for row in read_rows(catalog, "object")
                  if int(row[2], 16) & SEATING and int(row[3]) == 0)


def object_colours(sources):
    """Each object's colour (objects.txt's last field, RRGGBB)."""
    return {fields[0]: tuple(int(fields[11][k:k + 2], 16) for k in (0, 2, 4)) for fields in object_lines(sources)}


def draw_cells(p, sources):
    colours = object_colours(sources)
    seats = seats_by_price(sources)
    for cell in range(COLUMNS * COLUMN_CELLS):
        x = CELL_ORIGIN[0] + CELL_STEP[0] * (cell // COLUMN_CELLS)
        y = CELL_ORIGIN[1] + CELL_STEP[1] * (cell % COLUMN_CELLS)
        first, last = reference_pda_shell.stage_rows(y, y + CELL_AREA)
        colour = reference_pda_shell.textured(colours[seats[cell][2]]) if cell < len(seats) else BLANK_GREY
        p.rect(x, first, x + CELL_AREA - 1, last, colour)


def first_page_texts(sources):
    catalog = os.path.join(sources, "catalog.txt")
    price, _, name = seats_by_price(sources)[0]
    texts = {row[0]: (row[1], row[2]) for row in read_rows(catalog, "text")}
    title, description = texts[name]
    return {"getloc:PCT_TabName": string_of(os.path.join(sources, "pda_strings.txt"), "cat_tab_seating"),
            "getloc:PCT_ObjName": title, "getloc:PCT_ObjCost": money(sources, price),
            "getloc:PCT_ObjDescription": description}


def catalogue_page(Picture, sources, movie_source, draw_movie, fill, shown, taps):
    movie = movie_source(os.path.join(sources, "movies", "q7x_pct.txt"))
    p = Picture(640, 512)
    draw_movie(p, movie, [1, 0, 0, 512 / 448, 0, 0], fill, first_page_texts(sources))
    draw_cells(p, sources)
    return reference_menu.crop(Picture, shown(p, taps), PAGE_BOX)
