// Models ("MODL" versions 57 and 58): attachment points, morph lattices, transform tables, transform sets,
// point records, sub-model records, bounds and option bits, read as the models set makes a model and read
// again in place; then what the stored indexes reach: the attachment matrix over a bone palette (the points'
// bone indexes and vertex references), the sorted draw over the sub-models' bone indexes, the bounds and
// the footprint, the lattices bound and the morph steps over the sub-model entries' vertex blocks, and the
// shaders given back and taken again as the set's cache does.
#include <string>

#include "fuzz_graphs.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "graphics/e_camera.h"
#include "recording_render_device.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_submodelshader.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kBones = 4;

// The device and camera live outside console memory, where the leak checker sees what they hold.
RecordingRenderDevice gDevice;
EViewCamera gCamera;

void SetUp()
{
    gModelSet.Init("models");
    gShaderSet.Init("shaders");
    ERModel::InstallReader();
    ERShader::InstallReader();
    gCamera.SetLookAt(EVector3{1.0f, 2.0f, 3.0f}, EVector3{1.0f, 2.5f, 2.0f}, EVector3{0.0f, 1.0f, 0.0f});
}

void Exercise(ERModel& model)
{
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    EMatrix4 bones[kBones];
    for (u32 i = 0; i < kBones; ++i) {
        bones[i] = identity;
        bones[i].At(3, 2) = f32(i);
    }
    EModelBoneState states[kBones] = {};
    states[1].flags = EModelBoneState::kHidden;

    model.GetScaleMatrix();
    model.GetGroupCount();
    EBoundSphere sphere;
    model.GetBoundingSphere(identity, sphere);
    EBoundBox box{};
    model.GetBounds(identity, box);
    box.v[5] = 10.0f;
    model.GetFootprint(box);
    for (u32 i = 0; i < model.GetAttachmentCount(); ++i) {
        u32 found = 0;
        if (!model.FindAttachmentPoint(model.GetAttachmentPoint(i).id, found) || found > i)
            fuzz::Fail("an attachment point is not found by its id");
    }
    // The model as its own child: placed at the point its attach id names, over a palette of four bones.
    EMatrix4 placed;
    model.SetAttachIndex(-1);
    model.GetAttachmentMatrix(placed, model, bones, kBones, nullptr);
    for (ECamera* camera : {static_cast<ECamera*>(nullptr), static_cast<ECamera*>(&gCamera)}) {
        ECamera::SetCurrent(camera);
        model.DrawSorted(&gDevice, bones, states, kBones, &gDevice);
    }
    ECamera::SetCurrent(nullptr);
    model.HasFlaggedShader();
    EModelLight light{};
    for (u32 i = 0; i <= model.GetLightCount(); ++i)
        if (model.GetLight(i, light) != (i < model.GetLightCount()))
            fuzz::Fail("a light is read past the point records, or one of them is not read");
    // Every frame node's records in place, and none past its list.
    const auto& nodes = model.GetTransformSets();
    for (u32 i = 0; i < nodes.Count(); ++i) {
        const EModelTransformSet& node = nodes[i];
        for (s32 r = -1; r <= node.GetRecordCount(); ++r)
            if ((node.FindRecord(r) != nullptr) != (r >= 0 && r < node.GetRecordCount()))
                fuzz::Fail("a frame node's record is found outside its list, or one inside is not");
    }

    // Morphing: every lattice channel moved, the lattices bound, the four morph steps, the morph data freed.
    for (u32 g = 0; g < model.GetMorphGroupCount(); ++g)
        for (s32 c = 0; c < model.GetMorphChannelCount(g) && c < 4; ++c)
            model.SetMorphChannel(g, c, 0.5f + f32(c));
    model.BindMorphGroups();
    model.SetMorphWeight(0, 0.5f);
    model.BeginMorph();
    model.ComputeMorph();
    model.UpdateMorphGroups();
    model.EndMorph();
    model.BindSubModelShaders(&gDevice);
    for (u32 s = 0; s < model.GetSubModelCount(); ++s) {
        ESubModelShaderList& record = model.GetSubModel(s);
        for (u32 e = 0; e < record.GetGroupCount(); ++e) {
            ESubModelShader& entry = record.GetGroup(e);
            f32 low = 1e8f, high = -1e8f;
            entry.GetFirstComponentRange(low, high);
            const f32 other[4] = {2.0f, 0.5f, 0.25f, 0.0f}, own[4] = {1.0f, 1.0f, 0.0f, 0.0f};
            entry.TransformTexcoords(entry.GetShaderId(), other, own, "fuzz", false);
            entry.TransformTexcoords(entry.GetShaderId() + 1, other, own, "fuzz", false);
            for (u32 b = 0; b < entry.GetBlockCount(); ++b) {
                EVector3 p;
                entry.GetDeformPosition(b, 0, p);
            }
        }
    }
    model.FreeMorphStreams();
}

void Input(const u8* data, size_t size)
{
    gDevice.ClearCalls();
    const fuzz::Bytes bytes(data, data + size);
    ERModel* model = fuzz::Make<ERModel>(gModelSet, bytes, 8);
    if (!model)
        return;
    if (model->GetSize() > size)
        fuzz::Fail("a model larger than its bytes was accepted");
    Exercise(*model);
    fuzz::Reload(*model, bytes);
    Exercise(*model);
    fuzz::CycleDependencies(*model);
    model->Release();
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace modeltest;
    ModelSpec plain;
    out.Add("empty", ModelFile(Payload(plain)));
    ModelSpec full;
    full.attachId = 2;
    PointSpec point;
    point.id = 2;
    point.bones[1] = 3;
    point.weights[1] = 0.5f;
    full.points = {point, PointSpec()};
    full.sets = {StoredSet("left hand", 2), StoredSet("none", 0)};
    full.records = {PointRecord(1), PointRecord(2)};
    full.bones = {0, 3, -1, 7};
    full.optionBits = 0x47;
    full.sort = 1;
    out.Add("attachments-sets-records", ModelFile(Payload(full)));
    out.Add("version-57", ModelFile(Payload(full), 57));
    // A transform table as the model stores it: marker, 64-byte name, tag, count, 80-byte records.
    ETransformTable table;
    table.SetName("bones");
    table.SetTag(7);
    ETransformRecord record = {};
    record.id = 100;
    EMatrix4::SetIdentity(record.matrix);
    table.SetRecord(0, record);
    table.SetCount(1);
    EMemoryStream memory;
    table.Write(memory);
    ModelSpec tables;
    tables.tables = {fuzz::BytesOf(memory)};
    out.Add("transform-table", ModelFile(Payload(tables)));
    ModelSpec lamp;
    lamp.records = {LightRecord(EModelLight::kPoint, 1, EVector3{1.0f, 0.9f, 0.5f}, 1.2f, 3.0f),
                    LightRecord(EModelLight::kDirectional, 70000, EVector3{0.2f, 0.3f, 0.4f}, 0.5f, 0.0f)};
    lamp.bones = {-1, 1};
    out.Add("lights", ModelFile(Payload(lamp)));

    // Sub-model entries of every stream kind, a compressed one with display data, and lattices bound by colour.
    BlockSpec wide;
    wide.vertices = 3;
    wide.positions = {1.5f, 1.5f, 1.5f, 1.0f, 2.0f, 2.0f, 2.0f, 1.0f, 2.5f, 1.0f, 2.0f, 1.0f};
    wide.uvs = {0.0f, 0.5f, 0.25f, 1.0f, 1.0f, 0.0f};
    wide.colours = {5, 0, 0, 0, 0, 1, 2, 3, 6, 0, 0, 0};
    wide.normals = {0, 127, 0, 0, 127, 0, 0, 0, 0, 0, 127, 0};
    wide.weights = {255, 0, 0, 0, 0, 128, 127, 0, 0, 0, 0, 255};
    const u32 wideFlags = kUvs | kColours | kNormals;
    BlockSpec compact;
    compact.vertices = 4;
    compact.positions = {100, 200, 300, 0, 7, 8, 9, 0, 100, 200, 300, 0, 7, 8, 9, 0};
    compact.uvs = {0, 4096, 0, 4096, 2048, 0, 2048, 0};
    compact.display = DisplayRows({{3, 3}, {2, 2}, {1, 1}, {0, 0}}, 0x98 | 6);
    compact.indexCount = 4;
    compact.displayOffset = 3;
    const u32 compactFlags = kCompressed | kDisplay | kUvs;
    ModelSpec entries;
    entries.bones = {-1, 0};
    entries.entries = {{EntryPayload(wideFlags, 0x5, 1, {Tag(2), BlockRecord(wide, wideFlags), Tag(3)}, 0.5f),
                        EntryPayload(0, 0, 2, {BoneRecord(0x0102, 1), BlockRecord(wide, 0), BlockRecord(wide, 0)})},
                       {EntryPayload(compactFlags, 0, 1, {BlockRecord(compact, compactFlags)})}};
    for (u32 id : {10u, 12u})
        entries.lattices.push_back(LatticeRecord(id, 4, 4, 5, 3, [](u32 f, u32 x, u32 y, u32 z) {
            return EVector3{f32(x) + 0.5f * f32(f), f32(y), f32(z)};
        }));
    entries.optionBits = 0x20;
    out.Add("entries-lattices", ModelFile(Payload(entries)));
    ModelSpec old = entries;
    wide.normals.resize(9);
    old.entries[0][0] = EntryPayload(wideFlags, 0x5, 1, {Tag(4), BlockRecord(wide, wideFlags)});
    out.Add("entries-version-57", ModelFile(Payload(old), 57));
    // Blocks with an index count draw when the model is set up: recorded in place, as a strip and compact.
    ModelSpec drawn = entries;
    wide.normals.resize(12);
    wide.indexCount = 3;
    wide.weights.clear();
    BlockSpec strip = compact;
    strip.display.clear();
    strip.displayOffset = 0;
    drawn.entries = {{EntryPayload(wideFlags, 0, 1, {BlockRecord(wide, wideFlags)})},
                     {EntryPayload(kCompressed | kUvs, 0, 1, {BlockRecord(strip, kCompressed | kUvs)})}};
    out.Add("entries-drawn", ModelFile(Payload(drawn)));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
