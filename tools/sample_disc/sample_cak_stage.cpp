// The sample disc's create-a-character stage (see sample_cak_stage.h).
#include "sample_cak_stage.h"

#include <algorithm>
#include <set>

#include "cak/cakmode.h"
#include "cak/cakpreview.h"
#include "description/kinparts.h"
#include "graphics/e_materialstate.h"
#include "io/e_storable.h"
#include "material_builders.h"
#include "quickdata_builders.h"
#include "sample_object_models.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_level.h"

namespace sampledisc {

namespace {

// Turns the lines of cak_stage.txt into a CakStageSource and that into the bytes the stage loads.
// ReadCakStageSource fills the source and sorts its light sets by name; the builders after it only
// read it. CreateAKinQuickData packs the light sets beside the body-parts catalogue and returns
// the result to its caller, while AddCakStageResources appends the level, models, shaders and
// idles to a shared resource list. The floor takes two halves that must agree: FloorObject shapes
// the slab around its own origin and CakStageLevel moves it into place.
constexpr f32 kMaxColour = 4.0f;
constexpr f32 kMaxCoordinate = 1000.0f;

bool Colour(const std::string& text, f32* out) { return ParseReals(text, 3, 0.0f, kMaxColour, out); }
bool Vector(const std::string& text, f32* out) { return ParseReals(text, 3, -kMaxCoordinate, kMaxCoordinate, out); }

// Stores each value as its big-endian bit pattern, four bytes apart: `at` 12 with `count` 3 fills
// bytes 12 to 23. Callers size the record first and pass offsets inside it.
void PutFloats(Bytes& bytes, u32 at, const f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        quicktest::WriteBE32(bytes, at + 4 * i, kinpartstest::FloatBits(values[i]));
}

// The mirror frame: two posts at the mirror's lower corners and a sill under it, in the stage's metres.
ObjectSource MirrorFrame()
{
    ObjectSource frame;
    frame.name = "cak_mirror_frame";
    frame.size[0] = frame.size[1] = 1.0f;
    frame.size[2] = 2.0f;
    frame.colour[0] = 0x6B, frame.colour[1] = 0x4A, frame.colour[2] = 0x2F;
    // Each box gives its low corner, then its high corner. The posts stand at opposite corners of
    // the rectangle x -1.02..-0.53, y 0.09..0.56, and the sill fills that whole rectangle,
    // reaching 0.03 into the feet of the posts (z 0.2 to 0.23) so that no gap shows.
    const ObjectSource::Part posts[] = {
        {{-1.02f, 0.09f, 0.2f, -0.96f, 0.15f, 1.98f}, {0x6B, 0x4A, 0x2F}},
        {{-0.59f, 0.50f, 0.2f, -0.53f, 0.56f, 1.98f}, {0x6B, 0x4A, 0x2F}},
        {{-1.02f, 0.09f, 0.17f, -0.53f, 0.56f, 0.23f}, {0x8A, 0x66, 0x44}},
    };
    frame.parts.assign(std::begin(posts), std::end(posts));
    return frame;
}

// Names the floor's object, gives its model id and names the level's instance, so the three stay
// in step only while they all use this constant.
constexpr const char* kFloorName = "cak_stage_floor";

// The floor as an object's shape: one slab of its colour filling the object's bounds (centred on the
// model's origin, standing on it); the level's instance puts it in place.
ObjectSource FloorObject(const CakFloorSource& floor)
{
    // Only the floor's extent survives here, not its position: corners -2 -1 and 4 3 give a size
    // of 6 by 4 and a box of -3..3 by -2..2.
    ObjectSource object;
    object.name = kFloorName;
    object.size[0] = floor.high[0] - floor.low[0];
    object.size[1] = floor.high[1] - floor.low[1];
    object.size[2] = kCakFloorThickness;
    std::copy(std::begin(floor.colour), std::end(floor.colour), object.colour);
    ObjectSource::Part slab;
    const f32 box[6] = {-0.5f * object.size[0], -0.5f * object.size[1], 0.0f,
                        0.5f * object.size[0],  0.5f * object.size[1],  kCakFloorThickness};
    std::copy(std::begin(box), std::end(box), slab.box);
    std::copy(std::begin(floor.colour), std::end(floor.colour), slab.colour);
    object.parts.push_back(slab);
    return object;
}

} // namespace

u32 CakFloorModelId() { return ObjectModelId(kFloorName); }

// Handles one line at a time by its first field. "floor" and "mirror" stand alone, while
// "ambient", "directional" and "point" add to the newest light set. `out` is reset first, so after
// a failure it holds just what came before the refused line.
bool ReadCakStageSource(const std::string& sources, CakStageSource* out, std::string* problem)
{
    *out = CakStageSource();
    // Kept for the whole file, so a repeated name is caught even when other sets lie between the
    // two.
    std::set<std::string> names;
    const bool read = ReadSourceFields(sources + "/cak_stage.txt", problem, [&](const auto& f, const std::string& where) {
        // The comma expression stores the reason and yields false, so a refusal is a single
        // return.
        auto fail = [&](const std::string& why) { return *problem = where + why, false; };
        if (f[0] == "lightset") {
            if (f.size() != 2 || !names.insert(f[1]).second || f[1].size() >= 64)
                return fail("not \"lightset<tab>NAME\" with a new name of at most 63 characters");
            // The new set stays open until the next "lightset" line; a "floor" or "mirror" line in
            // between does not close it.
            out->lightSets.push_back({});
            out->lightSets.back().name = f[1];
            return true;
        }
        if (f[0] == "floor") {
            CakFloorSource& floor = out->floor;
            f32 corners[4];
            long long colour = 0;
            // The field count is tested first because the later tests read f[1] and f[2]. The
            // strict comparisons refuse a floor without width or depth.
            if (f.size() != 3 || out->hasFloor || !ParseReals(f[1], 4, -kMaxCoordinate, kMaxCoordinate, corners) ||
                !ParseWhole(f[2], 16, 0, 0xFFFFFF, &colour) || corners[0] >= corners[2] || corners[1] >= corners[3])
                return fail("not \"floor<tab>X0 Y0 X1 Y1<tab>RRGGBB\" with X0 < X1 and Y0 < Y1, or a second floor");
            // Takes the bytes from the top down: 6B4A2F shifted by 16, 8 and 0 gives 0x6B, 0x4A
            // and 0x2F, the cast dropping the higher bits.
            for (int c = 0; c < 3; ++c)
                floor.colour[c] = u8(colour >> (16 - 8 * c));
            floor.low[0] = corners[0], floor.low[1] = corners[1];
            floor.high[0] = corners[2], floor.high[1] = corners[3];
            out->hasFloor = true;
            return true;
        }
        if (f[0] == "mirror") {
            // hasMirror is tested before the parse, so a second mirror line is refused before it
            // can overwrite the first opacity.
            if (f.size() != 2 || out->hasMirror || !ParseReal(f[1], 0.0f, 1.0f, &out->mirrorOpacity))
                return fail("not \"mirror<tab>OPACITY\" with an opacity of 0..1, or a second mirror");
            out->hasMirror = true;
            return true;
        }
        // Everything below writes to the newest set, so one must exist. An unknown word ahead of
        // the first set is refused here too, with this reason.
        if (out->lightSets.empty())
            return fail("a light before any \"lightset\" line");
        CakLightSetSource& set = out->lightSets.back();
        if (f[0] == "ambient") {
            if (f.size() != 2 || !Colour(f[1], set.ambient))
                return fail("not \"ambient<tab>R G B\"");
            return true;
        }
        if (f[0] == "directional") {
            CakLightSetSource::Directional d;
            // The limit is tested before the push, so a fourth light is refused.
            // CakLightSetRecordBytes relies on this: it writes every light it is given into a
            // record with a fixed number of slots.
            if (f.size() != 3 || !Colour(f[1], d.colour) || !Vector(f[2], d.direction) ||
                set.directionals.size() >= CakLightSetRecord::kDirectionals)
                return fail("not \"directional<tab>R G B<tab>X Y Z\", or more than 3 in the set");
            set.directionals.push_back(d);
            return true;
        }
        if (f[0] == "point") {
            CakLightSetSource::Point p;
            if (f.size() != 4 || !Colour(f[1], p.colour) || !Vector(f[2], p.position) ||
                !ParseReal(f[3], 0.0f, kMaxCoordinate, &p.parameter) || set.points.size() >= CakLightSetRecord::kPoints)
                return fail("not \"point<tab>R G B<tab>X Y Z<tab>PARAMETER\", or more than 4 in the set");
            set.points.push_back(p);
            return true;
        }
        return fail("unknown line \"" + f[0] + "\"");
    });
    // Sorting has to wait until the file is read, since the light lines find their set as the last
    // one in the vector.
    std::sort(out->lightSets.begin(), out->lightSets.end(),
              [](const CakLightSetSource& a, const CakLightSetSource& b) { return a.name < b.name; });
    return read;
}

// The size adds up as 12 bytes of ambient, 3 directionals of 24, 4 points of 28 and 2 count bytes:
// 198. The record starts zeroed, so unfilled slots stay zero and the counts tell how many are in
// use.
Bytes CakLightSetRecordBytes(const CakLightSetSource& lights)
{
    Bytes record(CakLightSetRecord::kBytes, 0);
    PutFloats(record, 0, lights.ambient, 3);
    for (u32 d = 0; d < lights.directionals.size(); ++d) {
        const u32 at = CakLightSetRecord::kDirectionalsAt + 24 * d;
        PutFloats(record, at, lights.directionals[d].colour, 3);
        PutFloats(record, at + 12, lights.directionals[d].direction, 3);
    }
    for (u32 p = 0; p < lights.points.size(); ++p) {
        // A point takes 28 bytes: colour at 0, position at 12 and the parameter at 24.
        const u32 at = CakLightSetRecord::kPointsAt + 28 * p;
        PutFloats(record, at, lights.points[p].colour, 3);
        PutFloats(record, at + 12, lights.points[p].position, 3);
        PutFloats(record, at + 24, &lights.points[p].parameter, 1);
    }
    record[CakLightSetRecord::kCountsAt] = u8(lights.directionals.size());
    record[CakLightSetRecord::kCountsAt + 1] = u8(lights.points.size());
    return record;
}

Bytes CreateAKinQuickData(const BodyPartsSource& catalogue, const CakStageSource& stage)
{
    // Elements in name order: "Kin::KinPartsQ7X" before "QDLightSet".
    std::vector<KeyedElement> elements = {{kinpartstest::kElement, 4 * KinParts::kGenderRecordWords, {"female", "male"}}};
    // Without light sets the element is left out altogether; the copy loop below then runs zero
    // times and records[1] is not touched.
    if (!stage.lightSets.empty()) {
        KeyedElement lights{"QDLightSet", CakLightSetRecord::kBytes, {}};
        // The keys go in by the same order as the records are copied below, so key i belongs to
        // record i.
        for (const CakLightSetSource& set : stage.lightSets)
            lights.keys.push_back(set.name);
        elements.push_back(lights);
    }
    std::vector<u32> records;
    quicktest::Area image = KeyedImage(elements, &records);
    // records[] holds the byte offset of each element's first record. The genders follow the order
    // of the keys, female then male, the second lying one record further on.
    kinpartstest::WriteGender(image, records[0], catalogue.genders[0]);
    kinpartstest::WriteGender(image, records[0] + 4 * KinParts::kGenderRecordWords, catalogue.genders[1]);
    for (u32 i = 0; i < stage.lightSets.size(); ++i) {
        const Bytes record = CakLightSetRecordBytes(stage.lightSets[i]);
        std::copy(record.begin(), record.end(), image.bytes.begin() + records[1] + CakLightSetRecord::kBytes * i);
    }
    return quicktest::Resource(image);
}

// The glass is black, so the blend leaves the reflection times (1 - opacity): at 0.25 three
// quarters of it remains.
Bytes CakMirrorShader(f32 opacity)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.Stages[0].Texture = 0;
    spec.MaterialFlags = 0;   // the surface's own corner colours
    spec.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
    spec.Stages[0].BlendFlags |= EShaderStage::kBlend;
    // (source - destination) x fixed + destination: the fixed factor is the opacity.
    const u8 equation[4] = {0, 1, 2, 1};
    std::copy(std::begin(equation), std::end(equation), spec.Stages[0].BlendEquation);
    // The added half rounds to the nearest step: 0.3 gives 38.9 and is stored as 38. Full opacity
    // gives 128.5, which the minimum holds at 128.
    spec.Stages[0].BlendFix = u8(std::min(opacity * 128.0f + 0.5f, 128.0f));   // stored at half scale
    return mattest::ShaderFile(mattest::Record(spec));
}

Bytes CakStageLevel(const CakStageSource& stage)
{
    if (!stage.hasFloor)
        return EmptyLevel();
    // One instance showing the floor's model moved to the floor's middle and down by its thickness.
    ERLevel level;
    // This function destroys the instance itself. It is taken out of the level first, because the
    // level lives on until the function returns. If adding or writing fails, the result is empty
    // bytes.
    EIStaticModel* floor = new EIStaticModel();
    floor->nameId = EResourceNameToId(kFloorName);
    floor->modelId = CakFloorModelId();
    EMatrix4::SetIdentity(floor->drawMatrix);
    // Elements 12 to 14 hold the translation. For corners -2 -1 and 4 3 the middle is (1, 1),
    // which puts the centred slab back over its source rectangle.
    floor->drawMatrix.m[12] = 0.5f * (stage.floor.low[0] + stage.floor.high[0]);
    floor->drawMatrix.m[13] = 0.5f * (stage.floor.low[1] + stage.floor.high[1]);
    // The slab's own z runs from 0 to 0.05, so lowering it by its thickness puts the top at z 0.
    floor->drawMatrix.m[14] = -kCakFloorThickness;
    Bytes bytes;
    if (level.AddInstance(floor)) {
        EMemoryStream file;
        if (level.WriteLevelFile(file))
            for (u32 i = 0; i < file.GetSize(); ++i)
                bytes.push_back(file.ByteAt(i));
        level.RemoveInstance(floor);
    }
    floor->Destroy();
    return bytes;
}

void AddCakStageResources(const CakStageSource& stage, std::vector<Resource>* all)
{
    // The frame and the floor with their shaders: the stage asks for the frame by its own id, the level's
    // instance for the floor by the floor's, which must be in before the level that binds it. (The preview's
    // shadow is the people's, kin.txt.)
    const ObjectSource frame = MirrorFrame();
    std::vector<ObjectSource> objects = {frame};
    if (stage.hasFloor)
        objects.push_back(FloorObject(stage.floor));
    AddObjectModels(objects, all);
    all->push_back({"levels", CakMode::kLevelId, CakStageLevel(stage),
                    stage.hasFloor ? "the create-a-character stage's level (its floor, cak_stage.txt)"
                                   : "the create-a-character stage's level (empty)"});
    // The same frame as in `objects`, stored here under the fixed id the stage asks for.
    all->push_back({"models", CakMode::kMirrorFrameModel, ObjectModel(frame),
                    "the create-a-character stage's mirror frame"});
    all->push_back({"shaders", EResourceNameToId(CakMode::kMirrorShader),
                    stage.hasMirror ? CakMirrorShader(stage.mirrorOpacity) : WhiteShader(),
                    stage.hasMirror ? "the create-a-character stage's mirror glass (cak_stage.txt)"
                                    : "the create-a-character stage's mirror (white: no mirror line)"});
    // The preview's idles: each holds the person still for two seconds (the people's rigs are the skeletons
    // of kin.txt, which the preview binds by the same ids).
    AnimationSpec still;
    still.frames = 60;
    still.framesPerSecond = 30.0f;
    still.startWeight = 1.0f;   // a main track starts at the animation's own weight: shown at once
    // Built once and copied to each entry, as the idles differ only in their ids.
    const Bytes idle = AnimationFile(still);
    for (const u32* table : {CakPreviewScene::kFemaleIdles, CakPreviewScene::kMaleIdles})
        for (u32 i = 0; i < CakPreviewScene::kIdleEntries; ++i)
            all->push_back({"animations", table[i], idle, "a create-a-character idle (still)"});
}

} // namespace sampledisc
