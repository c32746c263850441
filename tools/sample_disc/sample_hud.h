// What the sample disc holds for the HUD beside its strings and sounds (hud_tables.txt): the houses' display
// texts of the UI text's "HouseData" table, the reputation titles of its "RepTitleTable", and the pictures the
// HUD binds by shader id, each a flat colour.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

struct HudHouseSource {
    std::string key;      // a house's level name ("house 01")
    std::string name;     // its display text (word 0)
    std::string second;   // its second text (word 3)
};

// A row of "RepTitleTable": seven words, the texts as string representations.
struct RepTitleSource {
    u32         threshold = 0;
    std::string level;
    std::string title;
    u32         thresholdA = 0;
    std::string titleA;
    u32         thresholdC = 0;
    std::string titleC;
};

struct HudPictureSource {
    u32 id = 0;
    u8  colour[3] = {};
};

// An entry of "WantCategory": the text of a sub-id of a category.
struct WantNameSource {
    u32         category = 0;
    u32         subId = 0;
    std::string text;
};

struct HudTablesSource {
    std::vector<HudHouseSource>   houses;
    std::vector<RepTitleSource>   titles;     // ascending thresholds
    std::vector<HudPictureSource> pictures;
    std::vector<WantNameSource>     wantNames;
};

// Reads `sources`/hud_tables.txt; false (with the reason) when it cannot be read, a line is malformed, a
// house or a picture is given twice, or the titles' thresholds do not ascend.
bool ReadHudTables(const std::string& sources, HudTablesSource* out, std::string* problem);
// A source's "picture<tab>0xID<tab>R<tab>G<tab>B" line into `out`; false (with the reason) for a bad line or
// an id already in `seen`.
bool ReadPictureLine(const std::vector<std::string>& fields, const std::string& where, std::set<u32>* seen,
                     std::vector<HudPictureSource>* out, std::string* problem);

// A shader that draws one flat colour: no texture (its one stage unbinds the texture the draw before used),
// unlit, diffuse and ambient colour `colour`, fully opaque.
streamtest::Bytes FlatShader(const u8 colour[3]);

// A picture of one colour as the UI's custom shapes draw it (they take a picture's texture, not its material
// colour): a 4 x 4 texture of the colour, and the picture's shader, one unlit stage sampling it.
streamtest::Bytes FlatPictureTexture(const u8 colour[3]);
// The id of the texture of picture `id` ("flat-picture-XXXXXXXX", the id in upper-case hexadecimal).
u32 FlatPictureTextureId(u32 id);
// Adds picture `id` of `colour` to `all`: its texture, then its shader under `id`, each described by `what`.
struct Resource;
void AddFlatPicture(u32 id, const u8 colour[3], const char* what, std::vector<Resource>* all);

} // namespace sampledisc
