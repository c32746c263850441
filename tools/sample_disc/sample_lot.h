// The sample lot's look (lot.txt): the house's level and its "HouseData" row, the wall piece models and their
// part shaders, the floor patterns' shaders and the build sets' "FloorSet" that names them, and the sky behind
// the lot by the hour, in the stored forms the engine's and the game's readers take.
#pragma once

#include <string>
#include <vector>

#include "sample_resources.h"
#include "sample_textures.h"

namespace sampledisc {

struct LotSource {
    struct Floor {
        u32 pattern = 0;
        u8  colour[3] = {0, 0, 0};
        std::string texture;   // a texture of textures.txt
    };
    // A door or window opening of one kind: the hole its wall pieces leave, centred on the piece.
    struct Opening {
        u32 kind = 0;        // the opening kind (0..3), the row of the single-tile opening table
        f32 width = 0.0f;    // across the piece, in tiles
        f32 bottom = 0.0f;   // its sill's height (0 for a door)
        f32 top = 0.0f;      // its lintel's height
    };
    std::string        levelName;
    f32                wallHeight = 0.0f;
    f32                cutHeight = 0.0f;
    f32                wallThickness = 0.0f;
    u8                 wallColour[3] = {0, 0, 0};
    u8                 capColour[3] = {0, 0, 0};
    std::string        wallTexture;   // the faces' texture (textures.txt)
    std::vector<Floor> floors;   // in ascending pattern order
    std::vector<Opening> openings;   // in ascending kind order
    std::vector<TextureSource> textures;   // textures.txt, which the faces and floors name
    // The sky at an hour: the scene level's background and second colours.
    struct Sky {
        f32 hour = 0.0f;
        u8  colours[2][3] = {};
    };
    std::vector<Sky>   skies;    // in ascending hour order
};

// Reads `sources`/lot.txt; false (with the reason) when it cannot be read, a line is malformed, a line is
// missing or given twice, a number is out of its range (0 < CUT < HEIGHT, 0 < THICKNESS < 1, colours
// 0..255, patterns 1..71 each once, opening kinds 0..3 each once, 0 < WIDTH < 1, 0 <= BOTTOM < TOP <= HEIGHT,
// sky hours ascending from 0 up to (not including) 24), or a texture it names is not one of
// `sources`/textures.txt (read with it).
bool ReadLotSource(const std::string& sources, LotSource* out, std::string* problem);

// The level id of the house's level: its name as an identifier.
u32 LotLevelId(const LotSource& lot);
// The shader id of a floor pattern: the identifier of "lot-floor-N".
u32 FloorPatternShaderId(u32 pattern);

// The "HouseData" row of the house's level (the UI text holds it).
HouseDataRow LotHouseRow(const LotSource& lot);

// How far a wall piece (0..8, the piece index the selection picks from the wall's two ends) reaches along its
// edge, in the piece's own space (the edge from x = -0.5 to 0.5; the first end, whose end bits are 1 and 4,
// at x = -0.5). An end past which the wall goes on stops at the edge's end, so that two pieces in one line
// meet there and never lie over each other in the face's plane (where a faded face would blend twice); a free
// end or a corner reaches half the thickness past it, so that the faces of an outer corner meet. The caps
// follow the face but at an outer corner, whose square beyond the corner the first end's cap covers alone.
struct PieceSpan {
    f32 face[2] = {};   // the face's x range
    f32 cap[2] = {};    // the caps' x range
};
PieceSpan WallPieceSpan(const LotSource& lot, u32 piece);

// The model plain wall piece `piece` shows ("MODL" version 58): parts 0 and 1 the lit, textured face (each
// corner's texture coordinates its x + 0.5 and its z in the piece's space: the wall's texture repeats once a
// tile along it and once a tile's height up it, lined up across the pieces), parts 2 and 3 the unlit caps at
// the cut and full heights, over the piece's span.
Bytes WallPieceModel(const LotSource& lot, u32 piece);

// One flat rectangle of a piece: its part (0..3), its four corners as a strip, its outward normal.
struct PieceQuad {
    u32 part = 0;
    f32 corners[4][3] = {};
    s8  normal[3] = {};
};
// The rectangles of the model an opening's wall piece `piece` shows: the plain piece's face and caps with the
// opening's hole left out, and the hole's sides (jambs, sill, lintel) through the half thickness, each on the
// part of its height (below the cut part 0, above it part 1).
std::vector<PieceQuad> OpeningPieceQuads(const LotSource& lot, const LotSource::Opening& opening, u32 piece);
Bytes OpeningPieceModel(const LotSource& lot, const LotSource::Opening& opening, u32 piece);

// The lot's resources that its preload data sets bring back: the level, the wall pieces (the plain ones and
// the nine of each opening kind given) and their part shaders, the floor shaders, and the textures the faces
// and floors sample (before the shaders that name them).
std::vector<Resource> LotResources(const LotSource& lot);
// The tables the game's start takes: the build sets (their "FloorSet") and the floors' data set
// "floortiles" (empty); and the sky table each lot level reads (the quick data "lotsky", lot/lotsky.h), when
// lot.txt gives a sky.
std::vector<Resource> LotTables(const LotSource& lot);
// The sky table: the quick data "lotsky" with its element "SkyKeys" of the sky lines in hour order.
Bytes LotSkyQuickData(const LotSource& lot);

} // namespace sampledisc
