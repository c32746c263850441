// The sample lot's look (see sample_lot.h).
#include "sample_lot.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "lot/wallparts.h"
#include "lot/wallselection.h"
#include "material_builders.h"
#include "model_builders.h"
#include "quickdata_builders.h"
#include "resource/e_resource.h"

namespace sampledisc {

namespace {

constexpr u32 kHighestPattern = 71;
constexpr u32 kBuildSetsId = 0x8C8DB1C0;   // "buildsets"
constexpr u32 kFloorEntryWords = 5;
constexpr u32 kFloorShaderWord = 3;
constexpr s8  kUp = 127;

// A length of the source: any number not below 0 (the lines' own checks bound it).
bool Length(const std::string& text, f32* out)
{
    return ParseReal(text, 0.0f, std::numeric_limits<f32>::max(), out);
}

bool Colour(const std::vector<std::string>& fields, size_t first, u8 out[3])
{
    for (size_t c = 0; c < 3; ++c) {
        long long value = 0;
        if (!ParseWhole(fields[first + c], 10, 0, 255, &value))
            return false;
        out[c] = u8(value);
    }
    return true;
}

f32 Unit(u8 value) { return f32(value) / 255.0f; }

// A lit, untextured shader whose diffuse and ambient colours are `colour`; it tests and writes depth.
Bytes LitShader(const u8 colour[3])
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    for (u32 c = 0; c < 3; ++c)
        spec.DiffuseColor[c] = spec.AmbientColor[c] = Unit(colour[c]);
    return mattest::ShaderFile(mattest::Record(spec));
}

// An unlit, untextured shader that draws its vertex colours; it tests and writes depth.
Bytes UnlitShader()
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    spec.MaterialFlags = 0;
    return mattest::ShaderFile(mattest::Record(spec));
}

// A strip of four corners through the shader, with a normal a corner and, when `colour` is given, a vertex
// colour a corner.
Bytes Quad(u32 shader, const f32 corners[4][3], const s8 normal[3], const u8* colour)
{
    using namespace modeltest;
    BlockSpec block;
    block.vertices = 4;
    for (u32 v = 0; v < 4; ++v) {
        block.positions.insert(block.positions.end(), {corners[v][0], corners[v][1], corners[v][2], 1.0f});
        block.normals.insert(block.normals.end(), {u8(normal[0]), u8(normal[1]), u8(normal[2]), 0});
        if (colour)
            block.colours.insert(block.colours.end(), {colour[0], colour[1], colour[2], 255});
    }
    const u32 flags = kNormals | (colour ? kColours : 0);
    return EntryPayload(flags, shader, 1, {BlockRecord(block, flags)});
}

} // namespace

bool ReadLotSource(const std::string& sources, LotSource* out, std::string* problem)
{
    *out = LotSource();
    bool haveLevel = false, haveWall = false;
    const bool read = ReadSourceFields(sources + "/lot.txt", problem, [&](const std::vector<std::string>& f,
                                                                          const std::string& where) {
        if (f[0] == "level" && f.size() == 2 && !f[1].empty() && !haveLevel) {
            out->levelName = f[1];
            haveLevel = true;
            return true;
        }
        if (f[0] == "wall" && f.size() == 10 && !haveWall && Length(f[1], &out->wallHeight) &&
            Length(f[2], &out->cutHeight) && Length(f[3], &out->wallThickness) && Colour(f, 4, out->wallColour) &&
            Colour(f, 7, out->capColour) && out->cutHeight > 0.0f && out->cutHeight < out->wallHeight &&
            out->wallThickness > 0.0f && out->wallThickness < 1.0f) {
            haveWall = true;
            return true;
        }
        LotSource::Floor floor;
        long long pattern = 0;
        if (f[0] == "floor" && f.size() == 5 && ParseWhole(f[1], 10, 1, kHighestPattern, &pattern)) {
            floor.pattern = u32(pattern);
            const bool ascending = out->floors.empty() || out->floors.back().pattern < floor.pattern;
            if (ascending && Colour(f, 2, floor.colour)) {
                out->floors.push_back(floor);
                return true;
            }
        }
        *problem = where + "not a \"level\", \"wall\" or \"floor\" line of lot.txt's form, or given twice";
        return false;
    });
    if (!read)
        return false;
    if (!haveLevel || !haveWall) {
        *problem = sources + "/lot.txt: a \"level\" and a \"wall\" line are needed";
        return false;
    }
    return true;
}

u32 LotLevelId(const LotSource& lot) { return EResourceNameToId(lot.levelName.c_str()); }

u32 FloorPatternShaderId(u32 pattern)
{
    return EResourceNameToId(("lot-floor-" + std::to_string(pattern)).c_str());
}

HouseDataRow LotHouseRow(const LotSource& lot)
{
    HouseDataRow row;
    row.key = lot.levelName;
    row.levelId = LotLevelId(lot);
    return row;
}

Bytes WallPieceModel(const LotSource& lot)
{
    const f32 half = lot.wallThickness / 2.0f;
    const f32 x0 = -0.5f - half, x1 = 0.5f + half;
    const f32 edge = -0.5f, face = -0.5f + half;
    const f32 cut = lot.cutHeight, top = lot.wallHeight;
    const s8 intoTile[3] = {0, kUp, 0}, up[3] = {0, 0, kUp};
    // The face's quads run from x1 to x0 along the bottom first, as a box's +y face does.
    const f32 lower[4][3] = {{x1, face, 0.0f}, {x0, face, 0.0f}, {x1, face, cut}, {x0, face, cut}};
    const f32 upper[4][3] = {{x1, face, cut}, {x0, face, cut}, {x1, face, top}, {x0, face, top}};
    const f32 cutCap[4][3] = {{x0, edge, cut}, {x1, edge, cut}, {x0, face, cut}, {x1, face, cut}};
    const f32 topCap[4][3] = {{x0, edge, top}, {x1, edge, top}, {x0, face, top}, {x1, face, top}};
    const u32* part = EIWallPart::kPartIds;
    modeltest::ModelSpec spec;
    spec.bones = {-1};
    spec.entries.push_back({Quad(part[0], lower, intoTile, nullptr), Quad(part[1], upper, intoTile, nullptr),
                            Quad(part[2], cutCap, up, lot.capColour), Quad(part[3], topCap, up, lot.capColour)});
    const f32 box[6] = {x0, edge, 0.0f, x1, face, top};
    std::copy(std::begin(box), std::end(box), spec.box);
    std::copy(std::begin(box), std::end(box), spec.secondBox);
    const f32 radius = 0.5f * std::sqrt((x1 - x0) * (x1 - x0) + half * half + top * top);
    const f32 sphere[4] = {0.0f, (edge + face) / 2.0f, top / 2.0f, radius};
    std::copy(std::begin(sphere), std::end(sphere), spec.sphere);
    return modeltest::ModelFile(modeltest::Payload(spec));
}

std::vector<Resource> LotResources(const LotSource& lot)
{
    std::vector<Resource> all;
    all.push_back({"levels", LotLevelId(lot), EmptyLevel(), "the house's level (lot.txt)"});
    const Bytes piece = WallPieceModel(lot);
    for (u32 id : WallPiece::kPlainWallModels)
        all.push_back({"models", id, piece, "plain wall piece (lot.txt)"});
    all.push_back({"shaders", EIWallPart::kPartIds[0], LitShader(lot.wallColour), "wall face, lower part (lot.txt)"});
    all.push_back({"shaders", EIWallPart::kPartIds[1], LitShader(lot.wallColour), "wall face, upper part (lot.txt)"});
    all.push_back({"shaders", EIWallPart::kPartIds[2], UnlitShader(), "wall cap, cut away (lot.txt)"});
    all.push_back({"shaders", EIWallPart::kPartIds[3], UnlitShader(), "wall cap, standing (lot.txt)"});
    for (const LotSource::Floor& floor : lot.floors)
        all.push_back({"shaders", FloorPatternShaderId(floor.pattern), LitShader(floor.colour),
                       "floor pattern (lot.txt)"});
    return all;
}

std::vector<Resource> LotTables(const LotSource& lot)
{
    std::vector<Resource> all;

    // The build sets: "FloorSet" a counted list of entry addresses, each entry five words {price, two
    // words, shader id, category}. Entry n is floor pattern n.
    const u32 entries = lot.floors.empty() ? 1 : lot.floors.back().pattern + 1;
    std::vector<u32> records;
    quicktest::Area image = KeyedImage({{"FloorSet", 4 * (entries + 1), {"FloorSet"}}}, &records);
    const u32 list = records[0];
    quicktest::WriteBE32(image.bytes, list, entries);
    for (u32 n = 0; n < entries; ++n) {
        Bytes entry(4 * kFloorEntryWords, 0);
        for (const LotSource::Floor& floor : lot.floors)
            if (floor.pattern == n)
                quicktest::WriteBE32(entry, 4 * kFloorShaderWord, FloorPatternShaderId(n));
        image.Pointer(list + 4 + 4 * n, image.Append(entry));
    }
    all.push_back({"quickdatas", kBuildSetsId, quicktest::Resource(image),
                   "build sets \"buildsets\" (its \"FloorSet\": the floor patterns of lot.txt)"});
    all.push_back({"datasets", EResourceNameToId("floortiles"), EmptyDataset(), "the floors' data set \"floortiles\""});
    return all;
}

} // namespace sampledisc
