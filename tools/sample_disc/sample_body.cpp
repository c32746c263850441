// The people's body parts on the sample disc (see sample_body.h).
#include "sample_body.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "body/kinpartatlas.h"
#include "description/kinparts.h"
#include "material/e_rshader.h"
#include "material_builders.h"
#include "model_builders.h"
#include "resource/e_resource.h"

namespace sampledisc {

namespace {

// An empty item between two separators is kept, but one after the last separator is not: "a,,b,"
// gives "a", "" and "b". Empty text gives no items at all, so a caller must not read the first
// item unchecked.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::stringstream split(text);
    for (std::string item; std::getline(split, item, separator);)
        items.push_back(item);
    return items;
}

// Cuts at the first '#', then drops trailing blanks, tabs and the carriage return of a CRLF line.
// Leading blanks stay. A line that is only a comment becomes empty, and empty cells at the end of
// a line disappear with their tabs.
std::string WithoutComment(const std::string& line)
{
    const size_t hash = line.find('#');
    std::string text = hash == std::string::npos ? line : line.substr(0, hash);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// True only for exactly `count` numbers with nothing else behind them: the loop stops at the first
// word that is not a number, and the stream is then not at its end. `out` holds what was read even
// on failure.
bool ReadNumbers(const std::string& text, std::vector<f32>* out, size_t count)
{
    std::istringstream in(text);
    out->clear();
    for (f32 v; in >> v;)
        out->push_back(v);
    return out->size() == count && in.eof();
}

// The fields of bodyparts.txt that hold no model: icons, unlock goals, flags and lists of bytes.
bool NotAModelField(const std::string& field)
{
    static const std::set<std::string> kOthers = {"icon", "unlock", "bare", "region", "armover", "uncovered",
                                                  "hidesplayer"};
    // rfind with position 0 tests for a prefix, so any field that begins with either word counts.
    return kOthers.count(field) != 0 || field.rfind("collarhood", 0) == 0 || field.rfind("torsohood", 0) == 0;
}

// Decided by the end of the field's name alone: a field ending in "tex" or "mask" names textures,
// and ReadNames takes the remaining fields as models.
bool TextureField(const std::string& field)
{
    auto endsWith = [&](const char* end) {
        const std::string e = end;
        // The length is compared first, since the subtraction would wrap around for a field
        // shorter than the ending.
        return field.size() >= e.size() && field.compare(field.size() - e.size(), e.size(), e) == 0;
    };
    return endsWith("tex") || endsWith("mask");
}

// Fills the shapes, colours and skins of `out` in the file's order. That order matters to the
// lookups, which settle ties between lines by position.
bool ReadShapes(const std::string& path, BodySource* out, std::string* problem)
{
    std::ifstream file(path);
    if (!file) {
        *problem = "cannot read " + path;
        return false;
    }
    u32 number = 0;
    for (std::string line; std::getline(file, line);) {
        // Blank and comment lines are counted too, so the number in a message is the line's place
        // in the file.
        ++number;
        const std::string text = WithoutComment(line);
        if (text.empty())
            continue;
        const std::vector<std::string> cells = Split(text, '\t');
        const std::string where = path + ":" + std::to_string(number) + ": ";
        std::vector<f32> values;
        // At least four cells, so a shape has one box or more; BodyPartModel needs that for its
        // bounds.
        if (cells[0] == "shape" && cells.size() >= 4) {
            BodyShape shape{cells[1], cells[2], {}};
            for (size_t i = 3; i < cells.size(); ++i) {
                // The bone is checked here because BodyPartModel uses it as an index into
                // kSkeletonBoneOfShape without a test of its own.
                if (!ReadNumbers(cells[i], &values, 7) || values[0] < 0 || values[0] > 6) {
                    *problem = where + "a box is a bone 0..6 and six coordinates";
                    return false;
                }
                BodyBox box;
                box.bone = u32(values[0]);
                // Seven numbers make a box: "2 -1 0 3 1 2 6" is bone 2 with its low corner at (-1,
                // 0, 3) and its high corner at (1, 2, 6).
                std::copy_n(values.begin() + 1, 3, box.low);
                std::copy_n(values.begin() + 4, 3, box.high);
                shape.boxes.push_back(box);
            }
            out->shapes.push_back(shape);
        } else if (cells[0] == "colour" && cells.size() == 3 && ReadNumbers(cells[2], &values, 4)) {
            BodyColour colour;
            colour.word = cells[1];
            // Values outside a byte are brought to its nearest end instead of failing the line, so
            // 300 becomes 255. The clamp has to precede the cast, as converting a float that does
            // not fit is undefined.
            for (u32 c = 0; c < 4; ++c)
                colour.rgba[c] = u8(std::clamp(values[c], 0.0f, 255.0f));
            out->colours.push_back(colour);
        } else if (cells[0] == "skin" && cells.size() == 5 && (cells[1] == "female" || cells[1] == "male") &&
                   ReadNumbers(cells[2] + " " + cells[3] + " " + cells[4], &values, 5)) {
            // The joined cells are the tone, the body type and the three colours, so "3", "1" and
            // "220 180 150" arrive as five values. A tone above 10 or a body type above 2 is
            // clamped, not refused.
            BodySkin skin;
            skin.isMale = cells[1] == "male" ? 1 : 0;
            skin.tone = u32(std::clamp(values[0], 0.0f, 10.0f));
            skin.bodyType = u32(std::clamp(values[1], 0.0f, 2.0f));
            for (u32 c = 0; c < 3; ++c)
                skin.rgb[c] = u8(std::clamp(values[2 + c], 0.0f, 255.0f));
            out->skins.push_back(skin);
        } else {
            *problem = where + "not a shape, colour or skin line";
            return false;
        }
    }
    return true;
}

// Collects the asset names from the "field=name,name" cells of each line, sorted into models and
// textures by the field's name. Cells without '=' and fields that hold no model are passed over,
// so this fails only when the file cannot be opened.
bool ReadNames(const std::string& path, BodySource* out, std::string* problem)
{
    std::ifstream file(path);
    if (!file) {
        *problem = "cannot read " + path;
        return false;
    }
    std::set<std::string> models, textures;
    for (std::string line; std::getline(file, line);) {
        const std::vector<std::string> cells = Split(WithoutComment(line), '\t');
        // Also skips blank and comment lines, which leave no cells, before cells[0] is read.
        if (cells.size() < 2 || cells[0] == "gender")
            continue;
        // The region is found in a pass of its own because its cell may come after the texture it
        // applies to. It stays -1 when the line gives none.
        s32 region = -1;
        for (size_t i = 1; i < cells.size(); ++i)
            if (cells[i].rfind("region=", 0) == 0)
                region = std::atoi(cells[i].c_str() + 7);
        for (size_t i = 1; i < cells.size(); ++i) {
            const size_t equals = cells[i].find('=');
            if (equals == std::string::npos)
                continue;
            const std::string field = cells[i].substr(0, equals);
            if (NotAModelField(field))
                continue;
            const bool texture = TextureField(field) || (cells[0] == "tattoo" && field == "tex");
            for (const std::string& name : Split(cells[i].substr(equals + 1), ',')) {
                BodyAssetName asset{cells[0], field, name, region};
                // A name is kept at its first appearance, so an asset shared by several lines is
                // written once. The array and field of that first line then decide its shape or
                // its atlas slot.
                if (texture ? textures.insert(name).second : models.insert(name).second)
                    (texture ? out->textures : out->models).push_back(asset);
            }
        }
    }
    return true;
}

// The bare arms' models are known by id, not by a name from bodyparts.txt, so AddBodyResources
// adds them separately from the named models.
constexpr u32 kBareArmIds[2] = {KinParts::kFemaleBareArm, KinParts::kMaleBareArm};

} // namespace

// Success means that BodyShapeOf finds a shape for every model collected and for the bare arms.
// AddBodyResources relies on this and uses the returned pointers without testing them.
bool ReadBodySource(const std::string& sources, BodySource* out, std::string* problem)
{
    *out = BodySource{};
    if (!ReadShapes(sources + "/body_shapes.txt", out, problem) || !ReadNames(sources + "/bodyparts.txt", out, problem))
        return false;
    for (const BodyAssetName& model : out->models)
        if (BodyShapeOf(*out, model) == nullptr) {
            *problem = "body_shapes.txt gives no shape to " + model.array + " " + model.field + " (" + model.name + ")";
            return false;
        }
    // The bare arms are looked up under the field "*", so body_shapes.txt must have a barearm line
    // with exactly that field.
    if (BodyShapeOf(*out, BodyAssetName{"barearm", "*", "", -1}) == nullptr) {
        *problem = "body_shapes.txt gives no shape to the bare arms (barearm)";
        return false;
    }
    return true;
}

// A line with the model's own field wins over a "*" line wherever the two stand in the file, and
// among equals the first wins. Null means neither exists. The pointer leads into source.shapes and
// lasts only as long as that list is unchanged.
const BodyShape* BodyShapeOf(const BodySource& source, const BodyAssetName& model)
{
    const BodyShape* any = nullptr;
    for (const BodyShape& shape : source.shapes) {
        if (shape.array != model.array)
            continue;
        if (shape.field == model.field)
            return &shape;
        if (shape.field == "*" && any == nullptr)
            any = &shape;
    }
    return any;
}

// Three steps, each overriding the one before: a built-in grey, the "*" colour, then the first
// word of the name that has a colour. With colours for both blue and red, "top_red_blue" comes out
// red, because the words are tried in the name's order and not in the file's.
void BodyTextureColour(const BodySource& source, const std::string& name, u8 rgba[4])
{
    const u8 grey[4] = {200, 200, 200, 255};
    std::copy_n(grey, 4, rgba);
    for (const BodyColour& colour : source.colours)
        if (colour.word == "*")
            std::copy_n(colour.rgba, 4, rgba);
    for (const std::string& word : Split(name, '_'))
        for (const BodyColour& colour : source.colours)
            if (colour.word == word) {
                std::copy_n(colour.rgba, 4, rgba);
                return;
            }
}

// Picks the atlas rectangle a texture fills, and AddBodyResources takes the texture's size from
// it. A wrong slot would therefore give a texture of the wrong size.
u32 BodyTextureSlot(const BodyAssetName& texture)
{
    const std::string& a = texture.array;
    const std::string& f = texture.field;
    // Sleeve textures are told by how their field begins. The inner, middle and outer arrays keep
    // their sleeves in a slot apart from the rest of the garment.
    const bool sleeve = f.rfind("long", 0) == 0 || f.rfind("rolled", 0) == 0 || f.rfind("short", 0) == 0;
    // Region 0 goes to slot 8 and region 1 to slot 7, the same slots as the inner sleeve and inner
    // body. Other regions, and a line with no region (-1), go to slot 15.
    if (a == "tattoo")
        return texture.region == 0 ? 8 : texture.region == 1 ? 7 : 15;
    if (a == "inner")
        return sleeve ? 8 : 7;
    if (a == "middle")
        return sleeve ? 11 : 9;
    if (a == "outer")
        return sleeve ? 14 : 12;
    static const std::map<std::string, u32> kSlots = {{"glasses", 0}, {"hair", 2},  {"lower", 15},   {"shoes", 16},
                                                      {"facial", 18}, {"hat", 19},  {"necklace", 20}, {"arm", 21},
                                                      {"belt", 22},   {"vest", 25}};
    const auto found = kSlots.find(a);
    // An array the table does not know falls back to slot 1.
    return found != kSlots.end() ? found->second : 1;
}

// Turns each box into six quads that follow one bone, grouped by bone, and then derives the
// model's bounds from all the boxes. Expects a shape with at least one box.
Bytes BodyPartModel(const BodyShape& shape)
{
    const u32 shader = EResourceNameToId(kBodyPartShaderName);
    modeltest::ModelSpec spec;
    // Stored in the pose's units: the character instance draws its parts with bone matrices scaled by the
    // pose scale, 1/4096, so a part holds 4096 units a body unit.
    spec.scale = 1.0f / kBodyPartUnits;
    // Not marked for welding: the boxes of neighbouring parts meet exactly, so a weld would move nothing and
    // only give the shared corners the mean of both parts' face normals, shading a flat face unevenly.
    spec.optionBits = 0;
    // They start inside out, so the first box replaces both whatever its coordinates are. They
    // stay in body units until the bounds are written.
    f32 low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    // One sub-model record a bone, in the order the boxes name them; one entry a box, a block a face, each
    // block taking its bone's matrix from the palette the body is drawn with. (One entry a box, not a face:
    // the body gives each entry a shader clone of its own, and a clone name is one of 99 a shader.)
    for (const BodyBox& box : shape.boxes) {
        // The shape file numbers its bones 0 to 6; the table gives the skeleton's own number for
        // each.
        const s32 bone = s32(kSkeletonBoneOfShape[box.bone]);
        auto record = std::find(spec.bones.begin(), spec.bones.end(), bone);
        if (record == spec.bones.end()) {
            spec.bones.push_back(bone);
            spec.entries.emplace_back();
            // push_back may move the list and leave the old iterator dangling, so it is taken
            // again. The bones and entries lists grow together, which lets one index serve both.
            record = spec.bones.end() - 1;
        }
        const f32 u = kBodyPartUnits;
        const f32 x0 = u * box.low[0], y0 = u * box.low[1], z0 = u * box.low[2], x1 = u * box.high[0],
                  y1 = u * box.high[1], z1 = u * box.high[2];
        // The faces in the order -y, +y, +z, -z, +x, -x, each with its normal (x 127, as stored).
        const s8 normals[6][3] = {{0, -127, 0}, {0, 127, 0}, {0, 0, 127}, {0, 0, -127}, {127, 0, 0}, {-127, 0, 0}};
        // The faces must stay in the order of the normals above, as one index reads both. Within a
        // face the corners run in a zigzag, two along one edge and then the two facing them. They
        // wind so that (second - first) x (third - first) points outward: for -y, (1, 0, 0) x (0,
        // 0, 1) = (0, -1, 0).
        const f32 corners[6][4][3] = {
            {{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}}, {{x1, y1, z0}, {x0, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
            {{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}, {{x0, y1, z0}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}},
            {{x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}}, {{x0, y1, z0}, {x0, y0, z0}, {x0, y1, z1}, {x0, y0, z1}},
        };
        std::vector<modeltest::Bytes>& entries = spec.entries[size_t(record - spec.bones.begin())];
        std::vector<modeltest::Bytes> faces;
        constexpr u32 kFormat = modeltest::kUvs | modeltest::kNormals;
        for (u32 f = 0; f < std::size(corners); ++f) {
            modeltest::BlockSpec block;
            block.vertices = 4;
            for (const auto& c : corners[f]) {
                block.positions.insert(block.positions.end(), {c[0], c[1], c[2], 1.0f});
                block.uvs.insert(block.uvs.end(), {0.5f, 0.5f});   // the middle of the part's rectangle
                // The cast keeps the bits of a signed byte, so -127 is stored as 129.
                block.normals.insert(block.normals.end(),
                                     {u8(normals[f][0]), u8(normals[f][1]), u8(normals[f][2]), 0x55});
            }
            // The bone record goes before the block it applies to. The six faces thus give twelve
            // records, while the count handed to EntryPayload is that of the faces, six.
            faces.push_back(modeltest::BoneRecord(u16(bone), 0));
            faces.push_back(modeltest::BlockRecord(block, kFormat));
        }
        entries.push_back(modeltest::EntryPayload(kFormat, shader, u32(std::size(corners)), faces));
        for (u32 a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], box.low[a]);
            high[a] = std::max(high[a], box.high[a]);
        }
    }
    for (u32 a = 0; a < 3; ++a) {
        // The first three values are the low corner and the last three the high one, scaled to the
        // same units as the vertices. Both boxes get the same extents.
        spec.box[a] = spec.secondBox[a] = kBodyPartUnits * low[a];
        spec.box[3 + a] = spec.secondBox[3 + a] = kBodyPartUnits * high[a];
        spec.sphere[a] = kBodyPartUnits * 0.5f * (low[a] + high[a]);
    }
    // Holds the squared diagonal of the bounds until the square root below; half the diagonal,
    // from the middle of the box, reaches every corner. A part of 2 by 3 by 6 has the diagonal 7
    // and so a radius of 3.5 body units.
    f32 radius = 0.0f;
    for (u32 a = 0; a < 3; ++a)
        radius += (high[a] - low[a]) * (high[a] - low[a]);
    spec.sphere[3] = kBodyPartUnits * 0.5f * std::sqrt(radius);
    return modeltest::ModelFile(modeltest::Payload(spec));
}

Bytes FlatTexture(u32 width, u32 height, const u8 rgba[4])
{
    // 8 bits a texel, every texel index 0, a palette of 256 32-bit entries whose first is the colour.
    mattest::TextureSpec spec;
    // The descriptor holds sixteen-bit sizes, so a side must stay below 65536 or it would no
    // longer agree with the texel count below.
    spec.width = u16(width);
    spec.height = u16(height);
    spec.format = 138;
    spec.hasPalette = 1;
    spec.bitsPerTexel = 8;
    spec.paletteBits = 32;
    spec.paletteEntries = 256;
    Bytes image = mattest::Descriptor(spec);
    // Adds one zero byte a texel behind the descriptor. The cast comes before the product so that
    // it is computed in size_t.
    image.resize(image.size() + size_t(width) * height, 0);
    Bytes palette(256 * 4, 0);
    // Only entry 0 is coloured, as every texel points to it; the other 255 stay zero. The palette
    // goes last, behind the texels.
    std::copy_n(rgba, 4, palette.begin());
    image.insert(image.end(), palette.begin(), palette.end());
    return mattest::TextureFile(image);
}

namespace {

// One shader serves all the parts: each entry BodyPartModel builds refers to it by the id of
// kBodyPartShaderName, the id AddBodyResources stores it under.
Bytes PartShader()
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.MaterialFlags = EMaterialState::kLit; // lit by the person's lights, white material colours
    spec.Stages[0].TextureColourOnly = 0;      // the page's colour doubled with the lit colour
    spec.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
    return mattest::ShaderFile(mattest::Record(spec));
}

} // namespace

// Expects a source that ReadBodySource accepted, and appends to `all` without touching what is
// there. The skins come as pages first and then the data set made from them.
void AddBodyResources(const BodySource& source, std::vector<Resource>* all)
{
    all->push_back({"shaders", EResourceNameToId(kBodyPartShaderName), PartShader(),
                    "the people's part shader (body_shapes.txt)"});
    // Each part at both details: the game's (the names with "_LOD" and "_GAME"), which people in play wear,
    // and the full detail (the bare names, textures twice the size a side), which create-a-character's
    // preview wears.
    for (u32 fullDetail : {0u, 1u}) {
        // Scales the textures' sides; the models' geometry is the same at both details and only
        // their ids differ. A rectangle of 64 by 32 gives a texture of 64 by 32 for the game and
        // 128 by 64 at full detail.
        const u32 factor = fullDetail ? 2 : 1;
        for (const BodyAssetName& model : source.models)
            all->push_back({"models", KinLodModelId(EResourceNameToId(model.name.c_str()), fullDetail),
                            BodyPartModel(*BodyShapeOf(source, model)),
                            fullDetail ? "a body part's full-detail model (body_shapes.txt)"
                                       : "a body part's game-detail model (body_shapes.txt)"});
        // Both ids, female and male, get the same "barearm" shape.
        for (u32 id : kBareArmIds)
            all->push_back({"models", KinLodModelId(id, fullDetail),
                            BodyPartModel(*BodyShapeOf(source, {"barearm", "*", "", -1})),
                            fullDetail ? "the bare arms' full-detail model (body_shapes.txt)"
                                       : "the bare arms' game-detail model (body_shapes.txt)"});
        for (const BodyAssetName& texture : source.textures) {
            // The colour comes from the texture's name, but its size comes from the slot's
            // rectangle.
            const KinAtlasRect& rect = KinPartAtlas(BodyTextureSlot(texture));
            u8 rgba[4];
            BodyTextureColour(source, texture.name, rgba);
            all->push_back({"textures", KinGameTextureId(EResourceNameToId(texture.name.c_str()), fullDetail),
                            FlatTexture(factor * (rect.x1 - rect.x0), factor * (rect.y1 - rect.y0), rgba),
                            fullDetail ? "a body part's full-detail texture (body_shapes.txt)"
                                       : "a body part's game-detail texture (body_shapes.txt)"});
        }
        for (const BodySkin& skin : source.skins) {
            const u8   rgba[4] = {skin.rgb[0], skin.rgb[1], skin.rgb[2], 255};
            KinParts   names(nullptr);   // no record: only the gender, which is all the skin names need
            // The gender and the detail have to be set before any id is asked for, since the page
            // and data set ids below are taken from this object.
            names.Load(skin.isMale);
            names.SetGameAssets(fullDetail ? 0 : 1);   // the names with "_GAME" for the game's detail
            // An index and not a pointer, because the pages added next may move the whole list.
            const size_t first = all->size();
            for (u32 page = 0; page < kKinPages; ++page)
                all->push_back({"textures", names.GetSkinPageTextureId(s32(skin.tone), s32(skin.bodyType), s32(page)),
                                FlatTexture(factor * kKinPageUnits, factor * kKinPageUnits, rgba),
                                fullDetail ? "a base skin page, full-detail (body_shapes.txt)"
                                           : "a base skin page (body_shapes.txt)"});
            // The pointers are gathered once the last page is in the list, when it no longer
            // grows. They are used up by Dataset before the data set itself is appended, which may
            // move the resources and leave the pointers dangling.
            std::vector<const Resource*> pages;
            for (size_t i = first; i < all->size(); ++i)
                pages.push_back(&(*all)[i]);
            const Bytes dataset = Dataset(pages);
            all->push_back({"datasets", names.GetSkinTextureId(s32(skin.tone), s32(skin.bodyType)), dataset,
                            fullDetail ? "a skin's full-detail data set: its four base pages (body_shapes.txt)"
                                       : "a skin's data set: its four base pages (body_shapes.txt)"});
        }
    }
}

} // namespace sampledisc
