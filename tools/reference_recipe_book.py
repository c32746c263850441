"""Scene "recipe-book-tab4" of the reference pictures (tools/make_reference_pictures.py draws it with its Picture).

A 640 x 512 frame of the movie tests/data/movies/recipe-book.txt (tests/game/cooking/pictures/
rcppicture_test.cpp): over the stage's colour, custom picture shapes placed at their "at" positions, which the
UI's shape drawing puts on the same pixel numbers (a shape of w x h at (x, y) covers pixels x .. x + w - 1 by
y .. y + h - 1), drawn in the order they are placed, each over what lies below. The recipe book, its tab count
read, turned to tab 4 (recipes 13, 14 and 15): recipe 13 unlocked, 14 locked, 15 unlocked and new. Each shape
shows the picture the book binds to it; the blank picture draws nothing. Every picture is one colour, the
generator's flat texture of its id (flat_colour), drawn unlit at full strength.

What the book binds, row by row: each column holding an ingredient the ingredient background and the
ingredient's small icon (the test kitchen's 0x1C000000 + ingredient id; a locked recipe's placeholder instead);
the preparation icons of the recipe's kind (a locked recipe's placeholder for each it has) and as many plus signs
as the kind shows; the lock mark of a locked recipe or the new mark of a new one. The current tab shows its
selected icon, the others their plain ones.
"""

import os
import re

TAB = 4
ROWS = 3
# Recipes 13 .. 15 (numbered from 1): ingredient ids, preparation kind, locked, new.
RECIPES = {13: ((4, 20, 24, 37), 4, False, False),
           14: ((2, 26, 47, 63), 3, True, False),
           15: ((19, 35, 61, 0), 6, False, True)}
# Each kind's first and second preparation icons (0: none) and its plus signs.
KIND_LOOKS = [((0, 0), 0), ((0xFF68C9A3, 0), 1), ((0xBD9374A1, 0), 1), ((0x0598FCA0, 0), 1),
              ((0xFF68C9A3, 0x0598FCA0), 2), ((0xBD9374A1, 0x0598FCA0), 2), ((0xA34D844B, 0), 1)]
TAB_ICONS = [(0xB7A62AAD, 0x2E7F88D7), (0x2EAF7B17, 0x3CCA2739), (0x59A84B81, 0x8476405C), (0xC7CCDE22, 0x19A178E5),
             (0xB0CBEEB4, 0xA11D1F80), (0x29C2BF0E, 0xB3A8B06E), (0x5EC58F98, 0x0B14D70B), (0xCE7A9209, 0x5377C75D)]
BLANK = 0x9F93FF74
LOCKED_MARK, NEW_MARK = 0x88EE512F, 0x332085A9
INGREDIENT_BACK, LOCKED_INGREDIENT, LOCKED_PROCESS, PLUS_SIGN = 0x1BE5DBC9, 0x2EE2D2EA, 0xE88D3840, 0x9F932AD0


def small_icon(ingredient):
    return 0x1C000000 + ingredient


def flat_colour(picture_id):
    """The colour of a picture's flat texture: the top three bytes of the id times 0x9E3779B1 (32 bits)."""
    mixed = (picture_id * 0x9E3779B1) & 0xFFFFFFFF
    return (mixed >> 24 & 255, mixed >> 16 & 255, mixed >> 8 & 255)


def bindings():
    """Each shape's picture id as the book binds it on tab 4."""
    bound = {}
    for t, (plain, selected) in enumerate(TAB_ICONS):
        bound["RCP_TabIcon%d" % t] = selected if t == TAB else plain
    for r in range(ROWS):
        ingredients, kind, locked, new = RECIPES[TAB * ROWS + r + 1]
        for c, ingredient in enumerate(ingredients):
            bound["RCP_ItemBack%d%d" % (c, r)] = INGREDIENT_BACK if ingredient else BLANK
            icon = (LOCKED_INGREDIENT if locked else small_icon(ingredient)) if ingredient else BLANK
            bound["RCP_ItemIng%d%d" % (c, r)] = icon
        processes, plus_signs = KIND_LOOKS[kind]
        for sign in range(2):
            process = processes[sign]
            if process and locked:
                process = LOCKED_PROCESS
            bound["RCP_ItemProc%d%d" % (sign, r)] = process or BLANK
            bound["RCP_ItemPlus%d%d" % (sign, r)] = PLUS_SIGN if sign < plus_signs else BLANK
        bound["RCP_ItemLocked%d" % r] = LOCKED_MARK if locked else NEW_MARK if new else BLANK
    return bound


def movie_shapes(path):
    """The stage colour and the placed shapes in order: (name, x, y, width, height)."""
    stage, sizes, sprite_shape, placed = None, {}, {}, []
    shape, sprite = None, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#")[0].split()
            if not words:
                continue
            if words[0] == "stage":
                argb = int(words[4], 16)
                stage = (argb >> 16 & 255, argb >> 8 & 255, argb & 255)
            elif words[0] == "shape":
                shape = words[1]
            elif words[0] == "fill" and shape:
                xs, ys = [int(v) for v in words[2::2]], [int(v) for v in words[3::2]]
                sizes[shape] = (max(xs) - min(xs), max(ys) - min(ys))
            elif words[0] == "sprite":
                sprite = words[1]
            elif words[0] == "end":
                shape = None
            elif words[0] == "place":
                match = re.match(r"\s*place \d+ (\w+) name (\w+) at (\d+) (\d+)", line)
                if match:
                    width, height = sizes[sprite_shape[match.group(1)]]
                    placed.append((match.group(2), int(match.group(3)), int(match.group(4)), width, height))
                elif sprite and len(words) == 3:
                    sprite_shape[sprite] = words[2]
    return stage, placed


def recipe_book_tab4(picture, test_data):
    stage, placed = movie_shapes(os.path.join(test_data, "movies", "recipe-book.txt"))
    bound = bindings()
    p = picture(640, 512, stage)
    for name, x, y, width, height in placed:
        if bound[name] != BLANK:
            p.rect(x, y, x + width - 1, y + height - 1, flat_colour(bound[name]))
    return p
