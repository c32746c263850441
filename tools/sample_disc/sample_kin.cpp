// The characters' own resources of the sample disc (see sample_kin.h).
#include "sample_kin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "graphics/e_materialstate.h"
#include "material_builders.h"
#include "sample_object_models.h"
#include "text/e_crc.h"

namespace sampledisc {

namespace {

using streamtest::BE;

// Reads kin.txt into a KinSource and builds from it the skeleton, models and shaders that the
// people need. ReadKinSource enforces the bone order that KinPivots and KinSkeleton rely on:
// indexes without gaps, and each parent before its children. A model with shape lines is turned
// into a house object and written by the object model code, under a name that also yields its
// shader's id. AddKinResources comes last, handing each resource to the caller's `add` and using
// the caller's fillers where kin.txt gives no content.
constexpr u32 kCharacterVersion = 9;
constexpr u32 kNoParent = 0xFFFFFFFFu;

// Hands the float's bit pattern to the integer writer, so 1.0f goes out as 0x3F800000 and not as
// the number 1.
void F32(BE& out, f32 value)
{
    u32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out.u32v(bits);
}

// Hexadecimal ids from 1 up; 0 is refused, and `out` is written only on success.
bool ParseId(const std::string& text, u32* out)
{
    long long value = 0;
    if (!ParseWhole(text, 16, 1, 0xFFFFFFFFll, &value))
        return false;
    *out = u32(value);
    return true;
}

} // namespace

// Clears `out` first, so a second read does not add to the first. Each line is tried against the
// kinds in turn, and what matches none is judged as a bone: a "rig" line with a field too few
// therefore gets the bone message. After a failure `out` still holds the lines read so far.
bool ReadKinSource(const std::string& sources, KinSource* out, std::string* problem)
{
    *out = KinSource{};
    const bool read = ReadSourceFields(sources + "/kin.txt", problem, [&](const auto& fields, const std::string& where) {
        if (fields.size() == 3 && fields[0] == "rig") {
            long long rig = 0;
            u32 id = 0;
            if (!ParseWhole(fields[1], 10, 0, 1, &rig) || !ParseId(fields[2], &id)) {
                *problem = where + "not \"rig<tab>0|1<tab>ID\"";
                return false;
            }
            out->rigs.emplace_back(u32(rig), id);
            return true;
        }
        if (fields.size() == 3 && (fields[0] == "model" || fields[0] == "pose")) {
            KinSource::Named named;
            if (!ParseId(fields[1], &named.id) || fields[2].empty()) {
                *problem = where + "not \"" + fields[0] + "<tab>ID<tab>WHAT\"";
                return false;
            }
            named.what = fields[2];
            (fields[0] == "model" ? out->models : out->poses).push_back(named);
            return true;
        }
        if (fields.size() == 3 && fields[0] == "shape") {
            u32 id = 0;
            std::array<f32, 6> box{};
            const bool parsed = ParseId(fields[1], &id);
            // A shape belongs to a model already listed, so its line must come after the model's.
            // The `parsed` guard keeps a bad id from matching anything.
            auto named = std::find_if(out->models.begin(), out->models.end(),
                                      [&](const KinSource::Named& m) { return parsed && m.id == id; });
            // Each low coordinate must be strictly below its high one, so a box flat on some axis
            // is refused too. The corners are compared only after all six numbers have parsed.
            if (named == out->models.end() || !ParseReals(fields[2], 6, -10.0f, 10.0f, box.data()) ||
                box[0] >= box[3] || box[1] >= box[4] || box[2] >= box[5]) {
                *problem = where + "not \"shape<tab>ID<tab>X0 Y0 Z0 X1 Y1 Z1\" of a model given before, low corner "
                                   "below the high one";
                return false;
            }
            // Several shape lines may name the same model; each adds one more box.
            named->boxes.push_back(box);
            return true;
        }
        if (fields.size() == 2 && fields[0] == "shadow") {
            if (fields[1].empty()) {
                *problem = where + "not \"shadow<tab>NAME\"";
                return false;
            }
            out->shadows.push_back(fields[1]);
            return true;
        }
        KinSource::Bone bone;
        long long index = -1, parent = -1;
        std::vector<std::string> place;
        if (fields.size() == 5) {
            // The position is a single tab field holding three numbers parted by white space.
            std::stringstream words(fields[4]);
            for (std::string word; words >> word;)
                place.push_back(word);
        }
        // The order of these tests matters: `index` must be parsed before it is compared with the
        // count of bones and before it bounds the parent. Bone 2 may name parent 0 or 1. Bone 0
        // must use "-", as the range 0 to -1 admits no number, and "-" is refused once a bone
        // exists, so there is exactly one root.
        bool ok = fields.size() == 5 && fields[0] == "bone" && ParseWhole(fields[1], 10, 0, 63, &index) &&
                  size_t(index) == out->bones.size() && !fields[2].empty() && place.size() == 3 &&
                  (fields[3] == "-" ? out->bones.empty() : ParseWhole(fields[3], 10, 0, index - 1, &parent));
        // `ok` guards the indexing: `place` is known to have three entries only when the tests
        // above held.
        for (size_t i = 0; ok && i < 3; ++i)
            ok = ParseReal(place[i], -10.0f, 10.0f, &bone.position[i]);
        if (!ok) {
            *problem = where + "not \"bone<tab>INDEX<tab>NAME<tab>PARENT<tab>X Y Z\" of the next index, the root "
                               "first and every parent before its children";
            return false;
        }
        bone.name = fields[2];
        // Still -1 for the root, which KinPivots and KinSkeleton recognise by its negative parent.
        bone.parent = s32(parent);
        out->bones.push_back(bone);
        return true;
    });
    if (!read)
        return false;
    // Can only be judged once the whole file is read. Models, poses and shadows may all be
    // missing.
    if (out->rigs.empty() || out->bones.empty()) {
        *problem = sources + "/kin.txt: no rig or no bones";
        return false;
    }
    return true;
}

Bytes KinShadowShader()
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.Stages[0].Texture = 0;   // no texture: a draw with it unbinds the one the draw before it used
    // No depth test: the level draws it on the floor before anything standing there, and a test against the
    // floor's depths would pass and fail by turns across the quad (the two planes' depths round differently).
    spec.Stages[0].StateFlags = 0;
    // Added to the flags the stage starts with, so its other blend settings stay.
    spec.Stages[0].BlendFlags |= EShaderStage::kBlend;   // blends by alpha
    for (u32 c = 0; c < 3; ++c)
        spec.DiffuseColor[c] = spec.AmbientColor[c] = 0.0f;
    spec.DiffuseColor[3] = spec.AmbientColor[3] = 1.0f;
    return mattest::ShaderFile(mattest::Record(spec));
}

std::vector<std::array<f32, 3>> KinPivots(const KinSource& source)
{
    std::vector<std::array<f32, 3>> pivots(source.bones.size());
    for (size_t i = 0; i < source.bones.size(); ++i) {
        const KinSource::Bone& bone = source.bones[i];
        for (size_t axis = 0; axis < 3; ++axis)   // a parent comes before its children
            pivots[i][axis] = (bone.parent < 0 ? 0.0f : pivots[size_t(bone.parent)][axis]) + bone.position[axis];
    }
    return pivots;
}

Bytes KinSkeleton(const KinSource& source)
{
    const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<std::array<f32, 3>> pivots = KinPivots(source);
    BE out;
    out.u32v(u32(source.bones.size()));
    for (size_t i = 0; i < source.bones.size(); ++i) {
        const KinSource::Bone& bone = source.bones[i];
        // Bones store only their parent, so the children are found by scanning the whole list, and
        // come out in ascending index order. The reader's limit of 64 bones keeps this small.
        std::vector<u32> children;
        for (size_t j = 0; j < source.bones.size(); ++j)
            if (source.bones[j].parent == s32(i))
                children.push_back(u32(j));
        // The count goes before the child indexes because a bone's record varies in length with
        // it. A root's -1 is written as kNoParent.
        out.u32v(bone.parent < 0 ? kNoParent : u32(bone.parent)).u32v(u32(children.size()));
        for (u32 child : children)
            out.u32v(child);
        for (f32 v : {pivots[i][0], pivots[i][1], pivots[i][2], 0.0f, 0.0f, 0.0f, 1.0f})
            F32(out, v);                        // pivot, quaternion (x, y, z, w)
        out.u8v(0);                             // turns as well as moves
        // Two identity matrices of 16 floats, 128 bytes for each bone.
        for (int matrix = 0; matrix < 2; ++matrix)
            for (f32 v : identity)
                F32(out, v);
        out.text(bone.name.c_str());
    }
    for (int i = 0; i < 3; ++i)
        F32(out, 0.0f);                         // vector C
    out.u32v(0).u32v(0);                        // words D and E
    return Stored(ESignature("CHRC"), kCharacterVersion, out.bytes);
}

namespace {

// The one source of the name for both the object and its shader id; change it here only, or the
// two part.
std::string ShapedKinName(u32 modelId)
{
    char name[32];
    std::snprintf(name, sizeof name, "kin_model_%08X", modelId);
    return name;
}

// The model's boxes as a house object's shape: one black part each, its bounds centred on the person's axis.
ObjectSource ShapedKinObject(const KinSource::Named& model)
{
    ObjectSource object;
    object.name = ShapedKinName(model.id);
    for (const std::array<f32, 6>& box : model.boxes) {
        ObjectSource::Part part;
        std::copy(box.begin(), box.end(), part.box);
        object.parts.push_back(part);
        // The bounds are symmetric about the axis, so the farther side counts twice: a box from
        // -0.2 to 0.5 across needs a width of 1.0, not 0.7. The largest need of all the boxes
        // wins.
        object.size[0] = std::max({object.size[0], 2.0f * std::fabs(box[0]), 2.0f * std::fabs(box[3])});
        object.size[1] = std::max({object.size[1], 2.0f * std::fabs(box[1]), 2.0f * std::fabs(box[4])});
        // Height is measured up from zero, so only the top counts and it is not doubled: a box
        // from 0.1 to 1.8 needs 1.8.
        object.size[2] = std::max(object.size[2], box[5]);
    }
    return object;
}

} // namespace

Bytes ShapedKinModel(const KinSource::Named& model) { return ObjectModel(ShapedKinObject(model)); }

Bytes ShapedKinShader()
{
    const u8 black[3] = {0, 0, 0};
    return PartShader(black);
}

// Goes through ShapedKinName just as ShapedKinObject does, so the id comes from the name the
// model's object bears.
u32 ShapedKinShaderId(u32 modelId) { return ObjectShaderId(ShapedKinName(modelId)); }

std::string KinDatasetName(u32 typeId)
{
    // "kin_" with eight digits and the terminator takes 13 of the 16 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "kin_%08X", typeId);
    return name;
}

void AddKinResources(const KinSource& source, const NeighborhoodSource& neighborhood, const KinFillers& fillers,
                     const std::function<void(const char* set, u32 id, Bytes bytes, const char* what)>& add)
{
    // Built once and added under every rig's id, as kin.txt has a single list of bones for all
    // rigs.
    const Bytes skeleton = KinSkeleton(source);
    for (const auto& rig : source.rigs)
        add("characters", rig.second, skeleton, "a rig's skeleton (kin.txt)");
    for (const KinSource::Named& model : source.models) {
        // Without shape lines a model gets the empty filler and no shader of its own.
        if (model.boxes.empty()) {
            add("models", model.id, fillers.emptyModel, "a model of the people (kin.txt)");
            continue;
        }
        add("shaders", ShapedKinShaderId(model.id), ShapedKinShader(), "a shaped model's shader of the people (kin.txt)");
        add("models", model.id, ShapedKinModel(model), "a shaped model of the people (kin.txt, its shape lines)");
    }
    // A shadow is listed by name, and its id is derived from that name; all of them get the same
    // shader content.
    for (const std::string& shadow : source.shadows)
        add("shaders", EResourceNameToId(shadow.c_str()), KinShadowShader(),
            "the people's shadow indoors (kin.txt)");
    for (const KinSource::Named& pose : source.poses)
        add("animations", pose.id, fillers.stillAnimation, "a portrait pose (kin.txt)");
    // The people come from the neighborhood source, not kin.txt, so a person added there gets a
    // data set without any change here.
    for (const NeighborhoodSource::Person& person : neighborhood.people)
        add("datasets", EResourceNameToId(KinDatasetName(person.personId).c_str()), fillers.emptyDataset,
            "a person's data set \"kin_%08X\"");
}

} // namespace sampledisc
