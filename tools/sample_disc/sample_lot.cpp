// The sample lot's look (see sample_lot.h).
#include "sample_lot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "lot/lotsky.h"
#include "lot/wallparts.h"
#include "lot/wallselection.h"
#include "material_builders.h"
#include "model_builders.h"
#include "quickdata_builders.h"
#include "graphics/e_shaderpass.h"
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

// A lit shader whose diffuse and ambient colours are `colour`, its one stage sampling texture `textureId`
// and doubling the lit colour with it (a texel of half intensity keeps the lit colour); it tests and writes
// depth.
Bytes LitTexturedShader(const u8 colour[3], u32 textureId)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    for (u32 c = 0; c < 3; ++c)
        spec.DiffuseColor[c] = spec.AmbientColor[c] = Unit(colour[c]);
    spec.Stages[0].Texture = textureId;
    spec.Stages[0].TextureColourOnly = 0;
    spec.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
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

// Strips of four corners through the shader, one block each, with a normal a corner and, when `colour` is
// given, a vertex colour a corner, else texture coordinates (x + 0.5, z) a corner.
Bytes Strips(u32 shader, const std::vector<const PieceQuad*>& quads, const u8* colour)
{
    using namespace modeltest;
    const u32 flags = kNormals | (colour ? kColours : kUvs);
    std::vector<Bytes> records;
    for (const PieceQuad* quad : quads) {
        BlockSpec block;
        block.vertices = 4;
        for (u32 v = 0; v < 4; ++v) {
            const f32* c = quad->corners[v];
            block.positions.insert(block.positions.end(), {c[0], c[1], c[2], 1.0f});
            block.normals.insert(block.normals.end(), {u8(quad->normal[0]), u8(quad->normal[1]), u8(quad->normal[2]), 0});
            if (colour)
                block.colours.insert(block.colours.end(), {colour[0], colour[1], colour[2], 255});
            else
                block.uvs.insert(block.uvs.end(), {c[0] + 0.5f, c[2]});
        }
        records.push_back(BlockRecord(block, flags));
    }
    return EntryPayload(flags, shader, u32(records.size()), records);
}

PieceQuad MakeQuad(u32 part, const f32 corners[4][3], const s8 normal[3])
{
    PieceQuad quad;
    quad.part = part;
    std::copy(&corners[0][0], &corners[0][0] + 12, &quad.corners[0][0]);
    std::copy(normal, normal + 3, quad.normal);
    return quad;
}

// A piece model of the quads: one group a part (0..3) in part order, each through its part's shader; parts 2
// and 3 (the caps) carry the cap colour. Its bounds are those of a piece reaching past both ends whatever its
// ends are, so that every piece's box (and the cutaway's fade, which looks at the box's centre) is the same.
Bytes PieceModel(const LotSource& lot, const std::vector<PieceQuad>& quads)
{
    const f32 half = lot.wallThickness / 2.0f;
    const f32 x0 = -0.5f - half, x1 = 0.5f + half;
    const f32 edge = -0.5f, face = -0.5f + half;
    const f32 top = lot.wallHeight;
    const u32* part = EIWallPart::kPartIds;
    modeltest::ModelSpec spec;
    spec.bones = {-1};
    std::vector<Bytes> groups;
    for (u32 k = 0; k < 4; ++k) {
        std::vector<const PieceQuad*> mine;
        for (const PieceQuad& quad : quads)
            if (quad.part == k)
                mine.push_back(&quad);
        if (!mine.empty())
            groups.push_back(Strips(part[k], mine, k >= 2 ? lot.capColour : nullptr));
    }
    spec.entries.push_back(groups);
    const f32 box[6] = {x0, edge, 0.0f, x1, face, top};
    std::copy(std::begin(box), std::end(box), spec.box);
    std::copy(std::begin(box), std::end(box), spec.secondBox);
    const f32 radius = 0.5f * std::sqrt((x1 - x0) * (x1 - x0) + half * half + top * top);
    const f32 sphere[4] = {0.0f, (edge + face) / 2.0f, top / 2.0f, radius};
    std::copy(std::begin(sphere), std::end(sphere), spec.sphere);
    return modeltest::ModelFile(modeltest::Payload(spec));
}

// The plain piece's quads: the face below and above the cut, the caps at the cut and the top.
std::vector<PieceQuad> PlainPieceQuads(const LotSource& lot, u32 piece)
{
    const PieceSpan span = WallPieceSpan(lot, piece);
    const f32 x0 = span.face[0], x1 = span.face[1], c0 = span.cap[0], c1 = span.cap[1];
    const f32 half = lot.wallThickness / 2.0f;
    const f32 edge = -0.5f, face = -0.5f + half;
    const f32 cut = lot.cutHeight, top = lot.wallHeight;
    const s8 intoTile[3] = {0, kUp, 0}, up[3] = {0, 0, kUp};
    // The face's quads run from x1 to x0 along the bottom first, as a box's +y face does.
    const f32 lower[4][3] = {{x1, face, 0.0f}, {x0, face, 0.0f}, {x1, face, cut}, {x0, face, cut}};
    const f32 upper[4][3] = {{x1, face, cut}, {x0, face, cut}, {x1, face, top}, {x0, face, top}};
    const f32 cutCap[4][3] = {{c0, edge, cut}, {c1, edge, cut}, {c0, face, cut}, {c1, face, cut}};
    const f32 topCap[4][3] = {{c0, edge, top}, {c1, edge, top}, {c0, face, top}, {c1, face, top}};
    return {MakeQuad(0, lower, intoTile), MakeQuad(1, upper, intoTile), MakeQuad(2, cutCap, up),
            MakeQuad(3, topCap, up)};
}

} // namespace

bool ReadLotSource(const std::string& sources, LotSource* out, std::string* problem)
{
    *out = LotSource();
    if (!ReadTextureSources(sources, &out->textures, problem))
        return false;
    bool haveLevel = false, haveWall = false;
    const bool read = ReadSourceFields(sources + "/lot.txt", problem, [&](const std::vector<std::string>& f,
                                                                          const std::string& where) {
        if (f[0] == "level" && f.size() == 2 && !f[1].empty() && !haveLevel) {
            out->levelName = f[1];
            haveLevel = true;
            return true;
        }
        if (f[0] == "wall" && f.size() == 11 && !haveWall && Length(f[1], &out->wallHeight) &&
            Length(f[2], &out->cutHeight) && Length(f[3], &out->wallThickness) && Colour(f, 4, out->wallColour) &&
            Colour(f, 7, out->capColour) && out->cutHeight > 0.0f && out->cutHeight < out->wallHeight &&
            out->wallThickness > 0.0f && out->wallThickness < 1.0f && FindTexture(out->textures, f[10])) {
            out->wallTexture = f[10];
            haveWall = true;
            return true;
        }
        LotSource::Floor floor;
        long long pattern = 0;
        if (f[0] == "floor" && f.size() == 6 && ParseWhole(f[1], 10, 1, kHighestPattern, &pattern)) {
            floor.pattern = u32(pattern);
            floor.texture = f[5];
            const bool ascending = out->floors.empty() || out->floors.back().pattern < floor.pattern;
            if (ascending && Colour(f, 2, floor.colour) && FindTexture(out->textures, floor.texture)) {
                out->floors.push_back(floor);
                return true;
            }
        }
        LotSource::Opening opening;
        long long kind = 0;
        if (f[0] == "opening" && f.size() == 5 && ParseWhole(f[1], 10, 0, WallPiece::kOpeningKinds - 1, &kind) &&
            Length(f[2], &opening.width) && Length(f[3], &opening.bottom) && Length(f[4], &opening.top) &&
            opening.width > 0.0f && opening.width < 1.0f && opening.bottom < opening.top &&
            (out->openings.empty() || out->openings.back().kind < u32(kind))) {
            opening.kind = u32(kind);
            out->openings.push_back(opening);
            return true;
        }
        LotSource::Sky sky;
        if (f[0] == "sky" && f.size() == 8 && ParseReal(f[1], 0.0f, 24.0f, &sky.hour) && sky.hour < 24.0f &&
            (out->skies.empty() || out->skies.back().hour < sky.hour) && out->skies.size() < LotSky::kMaxKeys &&
            Colour(f, 2, sky.colours[0]) && Colour(f, 5, sky.colours[1])) {
            out->skies.push_back(sky);
            return true;
        }
        *problem = where + "not a \"level\", \"wall\", \"floor\", \"opening\" or \"sky\" line of lot.txt's "
                           "form, given twice or out of order, or naming a texture textures.txt does not give";
        return false;
    });
    if (!read)
        return false;
    if (!haveLevel || !haveWall) {
        *problem = sources + "/lot.txt: a \"level\" and a \"wall\" line are needed";
        return false;
    }
    for (const LotSource::Opening& opening : out->openings)
        if (opening.top > out->wallHeight) {
            *problem = sources + "/lot.txt: opening " + std::to_string(opening.kind) + " reaches over the wall";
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

PieceSpan WallPieceSpan(const LotSource& lot, u32 piece)
{
    // The end mask the selection turned into this piece: the first whose piece it is (mask 0 for piece 0 and
    // for an index beyond the nine, as the selection answers piece 0 for any mask it does not list).
    u32 mask = 0;
    for (u32 m = 0; m < 16; ++m)
        if (WallPiece::MaskToPiece(m) == piece) {
            mask = m;
            break;
        }
    const f32 half = lot.wallThickness / 2.0f;
    const bool firstGoesOn = (mask & 5u) == 0, secondGoesOn = (mask & 10u) == 0;
    PieceSpan span;
    span.face[0] = firstGoesOn ? -0.5f : -0.5f - half;
    span.face[1] = secondGoesOn ? 0.5f : 0.5f + half;
    span.cap[0] = span.face[0];
    // At an outer corner the two outer faces' caps would both cover the square beyond the corner: the piece
    // whose first end turns there keeps it, the one whose second end turns there (the joined bit 2) stops its
    // cap at the edge's end.
    span.cap[1] = (mask & 2u) != 0 ? 0.5f : span.face[1];
    return span;
}

Bytes WallPieceModel(const LotSource& lot, u32 piece) { return PieceModel(lot, PlainPieceQuads(lot, piece)); }

std::vector<PieceQuad> OpeningPieceQuads(const LotSource& lot, const LotSource::Opening& opening, u32 piece)
{
    const PieceSpan span = WallPieceSpan(lot, piece);
    const f32 x0 = span.face[0], x1 = span.face[1];
    const f32 half = lot.wallThickness / 2.0f;
    const f32 edge = -0.5f, face = -0.5f + half;
    const f32 cut = lot.cutHeight, top = lot.wallHeight;
    const f32 h0 = -opening.width / 2.0f, h1 = opening.width / 2.0f;
    const f32 b = opening.bottom, t = opening.top;
    const s8 intoTile[3] = {0, kUp, 0}, up[3] = {0, 0, kUp}, down[3] = {0, 0, -kUp};
    const s8 towardsX1[3] = {kUp, 0, 0}, towardsX0[3] = {-kUp, 0, 0};
    std::vector<PieceQuad> quads;
    // A rectangle of the face from x = a1 down to a0 (as the plain face runs) and z = z0 up to z1.
    auto faceQuad = [&](u32 part, f32 a0, f32 a1, f32 z0, f32 z1) {
        if (a1 <= a0 || z1 <= z0)
            return;
        const f32 c[4][3] = {{a1, face, z0}, {a0, face, z0}, {a1, face, z1}, {a0, face, z1}};
        quads.push_back(MakeQuad(part, c, intoTile));
    };
    // The face in two bands (below and above the cut): beside the hole the whole band, over the hole what
    // lies below the sill and above the lintel.
    const f32 bands[2][2] = {{0.0f, cut}, {cut, top}};
    for (u32 part = 0; part < 2; ++part) {
        const f32 lo = bands[part][0], hi = bands[part][1];
        faceQuad(part, x0, h0, lo, hi);
        faceQuad(part, h0, h1, lo, std::min(hi, b));
        faceQuad(part, h0, h1, std::max(lo, t), hi);
        faceQuad(part, h1, x1, lo, hi);
        // The hole's sides in this band: the jambs face into the hole, from the wall's line to the face.
        const f32 j0 = std::max(lo, b), j1 = std::min(hi, t);
        if (j0 < j1) {
            const f32 left[4][3] = {{h0, face, j0}, {h0, edge, j0}, {h0, face, j1}, {h0, edge, j1}};
            const f32 right[4][3] = {{h1, edge, j0}, {h1, face, j0}, {h1, edge, j1}, {h1, face, j1}};
            quads.push_back(MakeQuad(part, left, towardsX1));
            quads.push_back(MakeQuad(part, right, towardsX0));
        }
        // The sill faces up, the lintel down, each on the part of the band it lies in.
        if (b > 0.0f && b >= lo && b < hi) {
            const f32 sill[4][3] = {{h0, edge, b}, {h1, edge, b}, {h0, face, b}, {h1, face, b}};
            quads.push_back(MakeQuad(part, sill, up));
        }
        if (t < top && t > lo && t <= hi) {
            const f32 lintel[4][3] = {{h1, edge, t}, {h0, edge, t}, {h1, face, t}, {h0, face, t}};
            quads.push_back(MakeQuad(part, lintel, down));
        }
    }
    // The caps: whole, or beside the hole where the hole passes their height.
    const struct {
        u32 part;
        f32 z;
    } caps[2] = {{2, cut}, {3, top}};
    for (const auto& [part, z] : caps) {
        const bool split = b < z && z <= t;
        const f32 c0 = span.cap[0], c1 = span.cap[1];
        const f32 spans[2][2] = {{c0, split ? h0 : c1}, {h1, c1}};
        for (u32 s = 0; s < (split ? 2u : 1u); ++s) {
            const f32 a0 = spans[s][0], a1 = spans[s][1];
            const f32 c[4][3] = {{a0, edge, z}, {a1, edge, z}, {a0, face, z}, {a1, face, z}};
            quads.push_back(MakeQuad(part, c, up));
        }
    }
    return quads;
}

Bytes OpeningPieceModel(const LotSource& lot, const LotSource::Opening& opening, u32 piece)
{
    return PieceModel(lot, OpeningPieceQuads(lot, opening, piece));
}

std::vector<Resource> LotResources(const LotSource& lot)
{
    std::vector<Resource> all;
    all.push_back({"levels", LotLevelId(lot), EmptyLevel(), "the house's level (lot.txt)"});
    for (u32 p = 0; p < WallPiece::kPieces; ++p)
        all.push_back({"models", WallPiece::kPlainWallModels[p], WallPieceModel(lot, p), "plain wall piece (lot.txt)"});
    for (const LotSource::Opening& opening : lot.openings)
        for (u32 p = 0; p < WallPiece::kPieces; ++p)
            all.push_back({"models", WallPiece::kOpeningWallModels[opening.kind].ids[p],
                           OpeningPieceModel(lot, opening, p), "wall piece of a door or window opening (lot.txt)"});
    // The textures the faces and floors sample, each once, before the shaders that name them.
    std::vector<std::string> used = {lot.wallTexture};
    for (const LotSource::Floor& floor : lot.floors)
        if (std::find(used.begin(), used.end(), floor.texture) == used.end())
            used.push_back(floor.texture);
    for (const std::string& name : used)
        all.push_back({"textures", TextureId(name), TextureResource(*FindTexture(lot.textures, name)),
                       "a texture of the lot's walls or floors (textures.txt)"});
    const u32 wallTexture = TextureId(lot.wallTexture);
    all.push_back({"shaders", EIWallPart::kPartIds[0], LitTexturedShader(lot.wallColour, wallTexture),
                   "wall face, lower part (lot.txt)"});
    all.push_back({"shaders", EIWallPart::kPartIds[1], LitTexturedShader(lot.wallColour, wallTexture),
                   "wall face, upper part (lot.txt)"});
    all.push_back({"shaders", EIWallPart::kPartIds[2], UnlitShader(), "wall cap, cut away (lot.txt)"});
    all.push_back({"shaders", EIWallPart::kPartIds[3], UnlitShader(), "wall cap, standing (lot.txt)"});
    for (const LotSource::Floor& floor : lot.floors)
        all.push_back({"shaders", FloorPatternShaderId(floor.pattern),
                       LitTexturedShader(floor.colour, TextureId(floor.texture)), "floor pattern (lot.txt)"});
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
    if (!lot.skies.empty())
        all.push_back({"quickdatas", EResourceNameToId(LotSky::kResourceName), LotSkyQuickData(lot),
                       "the sky behind the lot \"lotsky\" (its \"SkyKeys\": the sky lines of lot.txt)"});
    return all;
}

Bytes LotSkyQuickData(const LotSource& lot)
{
    std::vector<u32> records;
    quicktest::Area image = KeyedImage({{LotSky::kElementName, LotSky::kRecordBytes, {}, u32(lot.skies.size())}},
                                       &records);
    auto writeFloat = [&image](u32 at, f32 value) {
        u32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        quicktest::WriteBE32(image.bytes, at, bits);
    };
    for (u32 k = 0; k < lot.skies.size(); ++k) {
        const LotSource::Sky& sky = lot.skies[k];
        const u32 record = records[0] + LotSky::kRecordBytes * k;
        writeFloat(record, sky.hour);
        for (u32 c = 0; c < 6; ++c)
            writeFloat(record + 4 + 4 * c, Unit(sky.colours[c / 3][c % 3]));
    }
    return quicktest::Resource(image);
}

} // namespace sampledisc
