// Models ("MODL" versions 57 and 58): attachment points, morph groups, transform tables, transform sets,
// point records, sub-model records, bounds and option bits, read as the models set makes a model and read
// again in place; then what the stored indexes reach: the attachment matrix over a bone palette (the points'
// bone indexes and vertex references), the sorted draw over the sub-models' bone indexes, the bounds and
// the footprint, and the shaders given back and taken again as the set's cache does.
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
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
