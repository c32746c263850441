// What a person's body reads from the sample disc at game detail (body_shapes.txt with the names of
// bodyparts.txt): the part models, the part, tattoo and base skin textures and the skin data sets.
//
// Every model name of the catalogue (and the bare arms of sleeve style 0) becomes a model under the id of
// its name with "_LOD": boxes of its array's shape, each rigid to one bone of the sample skeleton (the
// sub-model record's bone, which each face's block also names in its first matrix slot, so that the body's
// bone matrices place it), stored in 4096 units a body unit, each box one group of six blocks (its faces)
// drawn with one textured, lit shader (each face carries its normal) whose texture the body replaces with its page (through a shader
// clone a group, of which a shader has 99 names: one group a face would run out of them with two people
// built twice); every vertex samples the middle of the part's rectangle, so that a part shows the colour
// the skin compositor painted there. Every texture name becomes an 8-bit palettised texture under the id of
// its name with "_GAME", one flat colour, as large as its part's rectangle on a game-detail page. A skin
// gives four 128 x 128 base pages and a data set holding them, under the catalogue's names with "_GAME".
#pragma once

#include <string>
#include <vector>

#include "sample_resources.h"

namespace sampledisc {

// The shader every body part is drawn with ("kin-part-shader"): lit, white material colours, one stage that
// doubles its texture's colour with the lit colour.
constexpr const char* kBodyPartShaderName = "kin-part-shader";

// The bone of the sample skeleton (kin.txt) a box's bone number of body_shapes.txt names: 0 pelvis, 1 chest,
// 2 head, 3 left upper arm, 4 right upper arm, 5 left thigh, 6 right thigh.
constexpr u32 kBodyShapeBones = 7;
constexpr u32 kSkeletonBoneOfShape[kBodyShapeBones] = {1, 13, 16, 40, 48, 3, 7};

// A part model's units a body unit: the pose scale's inverse (its model scale is 1/4096).
constexpr f32 kBodyPartUnits = 4096.0f;

struct BodyBox {
    u32 bone = 0;
    f32 low[3] = {};
    f32 high[3] = {};
};

struct BodyShape {
    std::string          array, field;    // field "*": the array's other model fields
    std::vector<BodyBox> boxes;
};

struct BodyColour {
    std::string word;                      // "*": names without a listed word
    u8          rgba[4] = {};
};

struct BodySkin {
    u32 isMale = 0, tone = 0, bodyType = 0;
    u8  rgb[3] = {};
};

// One model or texture name of bodyparts.txt, with where it was given.
struct BodyAssetName {
    std::string array, field, name;
    s32         region = -1;                // a tattoo's region
};

struct BodySource {
    std::vector<BodyShape>     shapes;
    std::vector<BodyColour>    colours;
    std::vector<BodySkin>      skins;
    std::vector<BodyAssetName> models;      // in bodyparts.txt's order, each name once
    std::vector<BodyAssetName> textures;
};

// Reads `sources`/body_shapes.txt and the names of `sources`/bodyparts.txt; false (with the reason) when a
// file cannot be read, a line is malformed, or a model name has no shape.
bool ReadBodySource(const std::string& sources, BodySource* out, std::string* problem);

// The colour of a texture name (its first listed word, else "*"'s; opaque grey without either).
void BodyTextureColour(const BodySource& source, const std::string& name, u8 rgba[4]);
// The body slot whose rectangle a texture of that array and field paints (a tattoo's by its region).
u32  BodyTextureSlot(const BodyAssetName& texture);
// The boxes of a model name's shape; null when it has none.
const BodyShape* BodyShapeOf(const BodySource& source, const BodyAssetName& model);

Bytes BodyPartModel(const BodyShape& shape);
Bytes FlatTexture(u32 width, u32 height, const u8 rgba[4]);

// Adds the part shader, the models, the textures, the base skin pages and the skin data sets to `all`.
void AddBodyResources(const BodySource& source, std::vector<Resource>* all);

} // namespace sampledisc
