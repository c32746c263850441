// Movie descriptions for the player's tests and fuzz seeds, written with the movie writer of
// jot_movie_builder.h. No test framework here.
#pragma once

#include "jot_movie_builder.h"

namespace jotmovie {

// A movie with one of every construct: constant items of each kind, a constant pool, Push lists, the
// string-pointer actions, the byte-operand actions, With, Try, both function records, labels, place items
// with a name and clip actions, remove and init-action items, and characters of every type, with an empty
// index, an export and an import.
inline Movie EveryConstructMovie()
{
    Movie m;
    m.items = {
        {1, 0, "hello"}, {6, 0x40490FDB, nullptr}, {7, 5, nullptr}, {1, 0, "onPress"},
        {8, 0, nullptr}, {4, 1, nullptr}, {5, 1, nullptr}, {3, 0, nullptr},
    };
    Stream script = {
        ConstantPool({0, 3}),
        Push({0, 1, 2}),
        Push({}),
        OpWords(0x8C, {Text("start")}),
        OpWords(0x83, {Text("http://example.invalid"), Text("_self")}),
        OpWords(0xA4, {Text("counter")}),
        OpBytes(0xA3, {0x00, 0x01}),
        OpBytes(0xB4, {0x40, 0x49, 0x0F, 0xDB}),
        OpBytes(0xB6, {0xFF, 0xFE}),
        OpBytes(0xB7, {0x00, 0x01, 0x00, 0x00}),
        OpBytes(0xB0, {0x01}),
        OpWords(0x94, {Value(1)}),
        Op(0x07),
        OpWords(0x8F, {Value(1), Value(1), Value(0), Value(0x01000000), Text("error")}),
        Op(0x07),
        Op(0x07),
        OpWords(0x9B, {Text("f"), Value(2), Names({"a", "b"}), Value(1), Value(0), Value(0)}),
        Op(0x3E),
        OpWords(0x8E, {Text("g"), Value(1), Value(0x00010002), Records({1}, {"x"}), Value(1), Value(0), Value(0)}),
        Op(0x3E),
        OpWords(0x99, {Value(0)}),
        Op(0x07),
    };
    FrameItem title = Place(1, 1, "title");
    title.clipActions = {{0x1, 0, {Push({5, 6, 7}), Op(0x17)}}};
    FrameItem init;
    init.kind = 8;
    init.word = 1;
    init.stream = {Push({4})};
    m.frames = {{Label("start"), Actions(script), title}, {Remove(1), init, Label("end")}};

    Character sprite;
    sprite.type = 5;
    sprite.frames = {{Place(1, 2), Actions({Op(0x06)})}, {}};
    Character shape;
    shape.type = 1;
    Character edit;
    edit.type = 2;
    edit.initialText = "Name";
    edit.variable = "playerName";
    Character font;
    font.type = 3;
    font.glyphs = {2, 2};
    Character button;
    button.type = 4;
    button.buttonRecords = {{1 | 2 | 4 | 8, 2, {1, 0, 0, 1, 0, 0}}};
    button.buttonActions = {{0x08, {Push({3}), Op(0x07)}}};
    button.hasSounds = true;
    button.sounds[2] = 9;
    Character empty;
    Character morph;
    morph.type = 8;
    morph.morphStart = 2;
    morph.morphEnd = 2;
    Character text;
    text.type = 10;
    text.textRecords = {{4, 0, 10, 1, {{0, 20}, {1, 20}}}, {4, 0, 10, 1, {{0, 20}}}};
    Character sound;
    sound.type = 6;
    Character bitmap;
    bitmap.type = 7;
    m.characters = {sprite, shape, edit, font, button, empty, morph, text, sound, bitmap};
    m.exports = {{"title", 1}};
    m.imports = {{"q7x_other", "thing", 6}};
    return m;
}

}   // namespace jotmovie
