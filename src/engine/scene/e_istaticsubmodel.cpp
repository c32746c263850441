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

// Shows one sub-model record of a shared model as an instance. Reading a stored body ends in Bind,
// which takes a reference on the model and has the group table built. Draw walks that table, and
// DrawGroup either draws a group at once or queues a record that comes back later through
// DrawDeferredGroup. Matrix loads are skipped by way of the context's lastMatrix, so code that
// loads another matrix must change that pointer too.
E_STORABLE_DEFINE(EIStaticSubModel, EIGameInstance, 0)

namespace {
} // namespace

EIStaticSubModel::~EIStaticSubModel() { ReleaseModel(); }

// ---- Stored body ---------------------------------------------------------------------------------------

template <typename Stream> bool EIStaticSubModel::ReadFields(Stream& stream)
{
    // Another version is refused before a word is taken, so nothing of the stream is consumed.
    if (EIStaticSubModel::sClassRecord.loadedVersion != 0)
        return false;
    u32 id = 0, index = 0;
    // The floats go to a local array first: a stream that ends at the third value returns false
    // with the sphere and the binding untouched.
    f32 s[4];
    if (!stream.ReadBE32(id) || !stream.ReadBE32(index))
        return false;
    for (f32& value : s)
        if (!stream.ReadBEF32(value))
            return false;
    std::memcpy(sphere, s, sizeof sphere);
    // A stored index of 0xFFFFFFFF becomes -1 here; the model is bound all the same, but no table
    // is built for it.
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

// Writes the words in the order ReadFields takes them, 4 + 4 + 4 x 4 = 24 bytes, which is
// kStoredBytes. The three must change together.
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
    // The test on model lets a bind that found no model be tried again with the same id and index.
    if (model && id == modelId && index == subModel)
        return;
    ReleaseModel();
    // Both are stored before the load is tried, so Write gives them back even when no model was
    // found.
    modelId = id;
    subModel = index;
    if (id == 0)
        return;
    // The model's tables are built from it at once: the bind waits for its load (at once on the loader
    // thread). A get that did not wait would answer null for a model still to be read and leave the queued
    // load's reference to nobody.
    EResource* resource = gModelSet.GetAndWait(id);
    // A resource of another class casts to null. Its reference is then given back here, because
    // ReleaseModel can only release through model.
    model = EStorableCast<ERModel>(resource);
    if (!model && resource)
        resource->Release();
    ReleaseResources();
}

void EIStaticSubModel::ReleaseModel()
{
    // The table was built from the model, so it goes before the reference that keeps the model
    // alive.
    table.Release();
    if (model)
        model->Release();
    model = nullptr;
}

// Drops the table and builds it again from the bound model. Without a model, or with an index
// outside 0 to count - 1, it stays empty and Draw returns early.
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

// A bound model does not imply a valid index, so the range is tested again before the record is
// read.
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
        // Group pointer and index travel together so that DrawDeferredGroup can tell whether the
        // table still holds this group at that place.
        record.object = entry.group;
        record.words[0] = u32(index);
        record.instance = this;
        AddToOrderTable(record);
        return;
    }
    ERenderDevice* device = context->device;
    LoadGroupMatrix(context, entry);
    if (EShaderPass* pass = entry.shader ? entry.shader->GetPass() : nullptr) {
        context->lastPass = pass;
        pass->Apply(device, passArgument);
    }
    entry.group->Draw(device, ESubModelShader::kDrawNoPass);
}

// Takes the middle of the box around the readable positions. The flag makes the first position
// replace the zeros: x values 2 and 6 give 0.5 * (2 + 6) = 4, where a box started at 0 would give
// 3.
bool EIStaticSubModel::GroupPivot(const ESubModelShader& group, f32* out)
{
    f32 low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.0f, 0.0f, 0.0f};
    bool any = false;
    for (u32 b = 0; b < group.GetBlockCount(); ++b) {
        const ESubModelBlock& block = group.GetBlock(b);
        for (u32 v = 0; v < block.positionCount; ++v) {
            EVector3 p;
            if (!group.GetPosition(b, v, p))
                continue;
            const f32 c[3] = {p.x, p.y, p.z};
            for (u32 i = 0; i < 3; ++i) {
                low[i] = any && low[i] < c[i] ? low[i] : c[i];
                high[i] = any && high[i] > c[i] ? high[i] : c[i];
            }
            any = true;
        }
    }
    for (u32 i = 0; i < 3; ++i)
        out[i] = 0.5f * (low[i] + high[i]);
    // With no position the output is the origin and the result false, on which LoadGroupMatrix
    // falls back to the scale matrix.
    return any;
}

void EIStaticSubModel::FacingMatrix(const EMatrix4& scale, const f32* pivot, const EMatrix4& cameraMatrix,
                                    EMatrix4& out)
{
    // Rows of the turn: the images of the model's axes. The camera matrix's rows are its right, up and
    // backward axes in the world.
    EMatrix4 turn;
    EMatrix4::SetIdentity(turn);
    for (int c = 0; c < 3; ++c) {
        turn.At(0, c) = cameraMatrix.At(0, c);
        // Row 2 of the camera points backward, so its negative is forward. Model y then runs away
        // from the eye and the side authored toward -y looks at it.
        turn.At(1, c) = -cameraMatrix.At(2, c);
        turn.At(2, c) = cameraMatrix.At(1, c);
    }
    // v -> (v - pivot) x turn x scale + pivot x scale: the pivot stays where the scale matrix puts it.
    EMatrix4 shifted;
    EMatrix4::SetIdentity(shifted);
    for (int c = 0; c < 3; ++c)
        shifted.At(3, c) = -pivot[c];
    EMatrix4 turned;
    EMatrix4::Multiply(turned, shifted, turn);
    EMatrix4::Multiply(out, turned, scale);
    // The multiply has already brought the scale matrix's translation row into out. Only the 3x3
    // part is applied to the pivot, or the translation would count twice.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.At(3, c) += pivot[r] * scale.At(r, c);
}

void EIStaticSubModel::LoadGroupMatrix(ERenderContext* context, const EStaticModelGroup& entry)
{
    ERenderDevice* device = context->device;
    const EMatrix4* scale = &model->GetScaleMatrix();
    const EViewCamera* camera = context->camera ? context->camera : ECamera::GetCurrentView();
    // Sky-lit and room-pass records draw as they are.
    const u32 first = table.entries[0].passFlags;
    const bool faces = (entry.passFlags & EStaticGroupTable::kFacesCamera) &&
                       !(first & (EStaticGroupTable::kSkyLit | EStaticGroupTable::kRoomPass));
    f32 pivot[3];
    if (faces && camera && GroupPivot(*entry.group, pivot)) {
        FacingMatrix(*scale, pivot, camera->GetCameraMatrix(), facing);
        device->SetWorldMatrix(&facing);
        // The next group must load its own matrix again.
        context->lastMatrix = nullptr;
        return;
    }
    if (context->lastMatrix != scale) {
        context->lastMatrix = scale;
        device->SetWorldMatrix(scale);
    }
}

void EIStaticSubModel::DrawDeferredGroup(ERenderContext* context, EOrderRecord* record)
{
    EIStaticSubModel* self = static_cast<EIStaticSubModel*>(record->instance);
    const s32 index = s32(record->words[0]);
    // The table may have been rebuilt between queueing and drawing; a record whose index or group
    // no longer matches is dropped.
    if (!self || !context->device || index >= self->table.count || self->table.entries[index].group != record->object)
        return;
    // Passing false for deferred draws the group now; true would queue it again.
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
    // A faded instance or a nonzero sorted sends each group to the order table; otherwise the
    // group's own flag decides.
    auto deferred = [&](s32 i) {
        return alpha < 1.0f || sorted != 0 || (table.entries[i].passFlags & EStaticGroupTable::kOrderTable);
    };
    // The flags of entry 0 choose the path for the whole instance, not group by group.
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
    // Room-pass groups are drawn at once even when faded, and so are all groups once
    // renderFinished is set.
    for (s32 i = 0; i < table.count; ++i)
        DrawGroup(context, i, nullptr, !inRoomPass && !context->renderFinished && deferred(i));
}
