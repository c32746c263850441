// Static model bodies: the static model's part (u32 model id, 16 x f32 draw matrix) and the static
// sub-model's part (u32 model id, u32 sub-model index, 4 x f32 sphere), read alone from a storable stream or
// a plain file stream into a fresh instance. The first byte picks the class (bit 0) and the stream kind
// (bit 1). A body read whole must write back the same bytes; one that is not must leave the instance as
// constructed. Every instance read is drawn once through a level, so that an index or matrix taken from the
// bytes reaches the model's group table and the order table. One model (id 0xA1, two groups on one
// sub-model record) is resident; any other id is looked up on a disc without an index and found nowhere.
#include <cstring>
#include <string>
#include <type_traits>

#include "byte_builders.h"
#include "fuzz_graphs.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "material/e_rshader.h"
#include "material_builders.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "recording_render_device.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_istaticsubmodel.h"
#include "scene/e_level.h"

namespace {

constexpr u32 kModelId = 0xA1;
constexpr u32 kShaderId = 0x5100;

RecordingRenderDevice gDevice;
// One level for the whole run, made at set-up: its room arrays are made once and never given back, so that
// a run in console blocks does not free their one-byte blocks through the small-object pools.
ERLevel* gLevel = nullptr;

void SetUp()
{
    gModelSet.Init("models");
    gShaderSet.Init("shaders");
    ERModel::InstallReader();
    ERShader::InstallReader();
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
    mattest::RecordSpec blend;
    blend.Stages[0].BlendFlags = 0x40 | 8;
    fuzz::Enter<ERShader>(gShaderSet, fuzz::Resource(ERShader::kSignature, ERShader::kVersion, mattest::Record(blend)),
                          kShaderId);
    modeltest::ModelSpec spec;
    spec.scale = 2.0f;
    spec.bones = {-1};
    modeltest::BlockSpec block;
    block.vertices = 1;
    block.positions = {0.0f, 0.0f, 0.0f, 1.0f};
    const fuzz::Bytes blockRecord = modeltest::BlockRecord(block, 0);
    spec.entries.push_back({modeltest::EntryPayload(0, kShaderId, 1, {blockRecord}),
                            modeltest::EntryPayload(0, 0, 1, {blockRecord})});
    const fuzz::Bytes model = modeltest::ModelFile(modeltest::Payload(spec));
    fuzz::Enter<ERModel>(gModelSet, model, kModelId);
    for (EClassRecord* record : {&EIStaticModel::sClassRecord, &EIStaticSubModel::sClassRecord})
        record->loadedVersion = 0;
    gLevel = new ERLevel;
    gLevel->renderContext.device = &gDevice;
}

fuzz::Bytes ClassPart(const EInstance& instance)
{
    EMemoryStream memory;
    instance.Write(memory);
    const fuzz::Bytes all = fuzz::BytesOf(memory);
    return fuzz::Bytes(all.begin() + EInstance::kBodyBytes, all.end());
}

template <typename Instance, typename Stream> bool ReadPart(Instance& instance, Stream& stream)
{
    if constexpr (std::is_same_v<Instance, EIStaticModel>)
        return instance.ReadModelBody(stream);
    else
        return instance.ReadSubModelBody(stream);
}

template <typename Instance> void Exercise(u8 mode, const u8* data, size_t size)
{
    Instance instance;
    const fuzz::Bytes fresh = ClassPart(instance);
    bool read;
    if (mode & 2) {
        streamtest::ByteStream file(fuzz::Bytes(data, data + size));
        read = ReadPart(instance, file);
    } else {
        fuzz::ExactCopy copy(data, size);
        EMemoryReadStream stream(copy.Data(), u32(copy.Size()));
        read = ReadPart(instance, stream);
    }
    const fuzz::Bytes written = ClassPart(instance);
    if (read && (size < written.size() || std::memcmp(written.data(), data, written.size()) != 0))
        fuzz::Fail("a body read does not write back the same bytes");
    if (!read && written != fresh)
        fuzz::Fail("a body not read changed the instance");

    ERLevel& level = *gLevel;
    if (level.AddInstance(&instance)) {
        for (f32 alpha : {1.0f, 0.5f}) {
            instance.SetViewAlpha(alpha);
            instance.Draw(&level.renderContext);
            level.FlushOrderTable();
        }
        level.RemoveInstance(&instance);
    }
    gDevice.ClearCalls();
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    if (data[0] & 1)
        Exercise<EIStaticSubModel>(data[0], data + 1, size - 1);
    else
        Exercise<EIStaticModel>(data[0], data + 1, size - 1);
    gResourceLoader->Flush();
}

void Seeds(const fuzz::Seeds& out)
{
    streamtest::BE model;
    model.u32v(kModelId);
    for (int i = 0; i < 16; ++i)
        mattest::F32(model, i % 5 == 0 ? 2.0f : 0.0f);
    streamtest::BE sub;
    sub.u32v(kModelId).u32v(0);
    for (f32 v : {1.0f, 2.0f, 3.0f, 4.0f})
        mattest::F32(sub, v);
    for (u8 stream : {0, 2}) {
        fuzz::Bytes a = {stream};
        a.insert(a.end(), model.bytes.begin(), model.bytes.end());
        out.Add("model-" + std::to_string(stream), a);
        fuzz::Bytes b = {u8(stream | 1)};
        b.insert(b.end(), sub.bytes.begin(), sub.bytes.end());
        out.Add("submodel-" + std::to_string(stream), b);
    }
}

} // namespace

// The order table's pool links its entries by console address: its blocks must be console memory.
const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
