// Static sub-model instances (see scene/e_istaticsubmodel.h).
#include "scene/e_istaticsubmodel.h"

#include <cstring>

#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_submodelshader.h"
#include "io/e_stream.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"

E_STORABLE_DEFINE(EIStaticSubModel, EIGameInstance, 0)

namespace {
constexpr u32 kDrawNoPass = 2;   // ESubModelShader::Draw: the caller has applied the pass
} // namespace

EIStaticSubModel::~EIStaticSubModel() { ReleaseModel(); }

// ---- Stored body ---------------------------------------------------------------------------------------

template <typename Stream> bool EIStaticSubModel::ReadFields(Stream& stream)
{
    if (EIStaticSubModel::sClassRecord.loadedVersion != 0)
        return false;
    u32 id = 0, index = 0;
    f32 s[4];
    if (!stream.ReadBE32(id) || !stream.ReadBE32(index))
        return false;
    for (f32& value : s)
        if (!stream.ReadBEF32(value))
            return false;
    std::memcpy(sphere, s, sizeof sphere);
    Bind(id, s32(index));
    return true;
}

bool EIStaticSubModel::ReadSubModelBody(EStorableStream& stream) { return ReadFields(stream); }

bool EIStaticSubModel::ReadSubModelBody(EStream& stream) { return ReadFields(stream); }

void EIStaticSubModel::Read(EStorableStream& stream)
{
    if (ReadBody(stream, EInstance::sClassRecord.loadedVersion))
        ReadSubModelBody(stream);
}

void EIStaticSubModel::ReadFromFile(EStream& stream)
{
    if (ReadBody(stream, EInstance::sClassRecord.loadedVersion))
        ReadSubModelBody(stream);
}

void EIStaticSubModel::WriteSubModelBody(EStorableStream& stream) const
{
    stream.WriteBE32(modelId);
    stream.WriteBE32(u32(subModel));
    for (f32 value : sphere)
        stream.WriteBEF32(value);
}

void EIStaticSubModel::Write(EStorableStream& stream) const
{
    EInstance::Write(stream);
    WriteSubModelBody(stream);
}

// ---- Binding -------------------------------------------------------------------------------------------

void EIStaticSubModel::Bind(u32 id, s32 index)
{
    if (model && id == modelId && index == subModel)
        return;
    ReleaseModel();
    modelId = id;
    subModel = index;
    if (id == 0)
        return;
    EResource* resource = gModelSet.GetAsync(id, nullptr, 0);
    model = EStorableCast<ERModel>(resource);
    if (!model && resource)
        resource->Release();
    ReleaseResources();
}

void EIStaticSubModel::ReleaseModel()
{
    table.Release();
    if (model)
        model->Release();
    model = nullptr;
}

void EIStaticSubModel::ReleaseResources()
{
    table.Release();
    if (model && subModel >= 0 && u32(subModel) < model->GetSubModelCount())
        table.Build(*model, u32(subModel), *this);
}

// ---- Queries -------------------------------------------------------------------------------------------

s32 EIStaticSubModel::IsCulled(const EViewCamera* camera) { return camera ? camera->IsBoxCulled(bounds) : 0; }

const char* EIStaticSubModel::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = kKind;
    return model ? "N/A" : "Unnamed Model";
}

void EIStaticSubModel::GetBoundingSphere(f32* out) const { std::memcpy(out, sphere, sizeof sphere); }

bool EIStaticSubModel::HasFlaggedShader() const
{
    return model && subModel >= 0 && u32(subModel) < model->GetSubModelCount() &&
           model->GetSubModel(u32(subModel)).HasFlaggedShader();
}

// ---- Drawing -------------------------------------------------------------------------------------------

void EIStaticSubModel::DrawGroup(ERenderContext* context, s32 index, const ELightSet* lightSet, bool deferred)
{
    const EStaticModelGroup& entry = table.entries[index];
    if (deferred) {
        const EShaderPass* pass = entry.shader ? entry.shader->GetPass() : nullptr;
        EOrderRecord record;
        record.sortKey = entry.passFlags & EStaticGroupTable::kSortKeyMask;
        record.priority = pass ? s32(pass->state2) : 0;
        record.point = sphere;
        record.matrix = &model->GetScaleMatrix();
        record.lightSet = lightSet;
        if (!lightSet)
            record.flags |= EOrderRecord::kNoLightSet;
        record.callback = DrawDeferredGroup;
        record.object = entry.group;
        record.words[0] = u32(index);
        record.instance = this;
        AddToOrderTable(record);
        return;
    }
    ERenderDevice* device = context->device;
    if (EShaderPass* pass = entry.shader ? entry.shader->GetPass() : nullptr) {
        context->lastPass = pass;
        pass->Apply(device, passArgument);
    }
    entry.group->Draw(device, kDrawNoPass);
}

void EIStaticSubModel::DrawDeferredGroup(ERenderContext* context, EOrderRecord* record)
{
    EIStaticSubModel* self = static_cast<EIStaticSubModel*>(record->instance);
    const s32 index = s32(record->words[0]);
    if (!self || !context->device || index >= self->table.count || self->table.entries[index].group != record->object)
        return;
    self->DrawGroup(context, index, nullptr, false);
}

void EIStaticSubModel::Draw(ERenderContext* context)
{
    if (!model || !context || !context->device || table.count == 0)
        return;
    ERenderDevice* device = context->device;
    const EMatrix4* matrix = &model->GetScaleMatrix();
    if (context->lastMatrix != matrix) {
        context->lastMatrix = matrix;
        device->SetWorldMatrix(matrix);
    }
    const f32 alpha = GetViewAlpha();
    const u32 first = table.entries[0].passFlags;
    auto deferred = [&](s32 i) {
        return alpha < 1.0f || sorted != 0 || (table.entries[i].passFlags & EStaticGroupTable::kOrderTable);
    };
    if (first & EStaticGroupTable::kSkyLit) {
        const ELightSet* sky = level ? &level->skyLights : nullptr;
        if (sky && context->lastLightSet != sky) {
            context->lastLightSet = sky;
            if (EOrderTable::sLoadLightSet)
                EOrderTable::sLoadLightSet(device, sky);
        }
        for (s32 i = 0; i < table.count; ++i)
            DrawGroup(context, i, sky, deferred(i));
        return;
    }
    const bool inRoomPass = (first & EStaticGroupTable::kRoomPass) != 0;
    for (s32 i = 0; i < table.count; ++i)
        DrawGroup(context, i, nullptr, !inRoomPass && !context->renderFinished && deferred(i));
}
