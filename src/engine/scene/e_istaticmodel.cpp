// Static model instances: binding, bounds, the stored body and drawing (see scene/e_istaticmodel.h).
#include "scene/e_istaticmodel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_submodelshader.h"
#include "io/e_stream.h"
#include "material/e_rshader.h"
#include "memory/e_heap.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"
#include "scene/e_timeofday.h"
#include "text/e_crc.h"

// Shows a shared model resource in the scene through a per-instance table that pairs each drawable
// group with a shader reference and its pass flags. Binding fills the table and rescales the draw
// matrix; the world sphere and box are then worked out from that matrix and serve culling, light
// gathering and sorting. Drawing walks the table and either sends a group to the device at once or
// queues a record whose callback finds the entry again later. The render context remembers the
// last matrix, pass and light set by address, so code that changes device state behind it has to
// clear those fields. The table points into the model, so it goes before the model does.
E_STORABLE_DEFINE(EIStaticModel, EIGameInstance, 0)

u32 EIStaticModel::sWallMode = 1;

namespace {


// The caller owns the returned reference and gives it back with GiveShader. Id 0 means no shader
// and yields null, which the table accepts as an entry without a pass.
ERShader* TakeShader(u32 id)
{
    return id ? EStorableCast<ERShader>(gShaderSet.GetAndWait(id)) : nullptr;
}

// Takes the pointer by reference and clears it, so giving back the same slot twice releases only
// once.
void GiveShader(ERShader*& shader)
{
    if (shader)
        shader->Release();
    shader = nullptr;
}

// The 3 x 3 part of the matrix times s.
void ScaleAxes(EMatrix4& m, f32 s)
{
    // Only the axes are touched: the translation in the fourth row and the fourth column keep
    // their values, so scaling never moves the instance.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.At(r, c) *= s;
}

} // namespace

// ---- Group table ---------------------------------------------------------------------------------------

u32 EStaticGroupTable::PassFlagsOf(const ERShader* shader)
{
    // A missing shader and a shader without a pass both give 0, which means drawn at once,
    // unsorted and part of the shadow pass.
    const EShaderPass* pass = shader ? shader->GetPass() : nullptr;
    if (!pass)
        return 0;
    u32 flags = pass->PassFlags;
    const EShaderStage& first = pass->Stages[0];
    const u8* blend = first.BlendEquation;
    // Blending counts only when the first, second or fourth term is 1; the third is not looked at.
    // With PassFlags 0x200 and terms 0, 1, 2, 1 the result is 0x8200; with PassFlags 0xA00 the
    // no-sort bit holds it at 0xA00.
    const bool blends = (first.BlendFlags & EShaderStage::kBlend) != 0 &&
                        (blend[0] == 1 || blend[1] == 1 || blend[3] == 1);
    if (blends && !(flags & kNoSort))
        flags |= kOrderTable;
    return flags;
}

// Works in two passes over the model: the first counts groups to size one block, the second fills
// it. The `only` filter must be the same in both, or the block could be too small for the entries
// written.
bool EStaticGroupTable::Build(ERModel& model, u32 only, EInstance& instance)
{
    // The old shader references go first, and the room flag is cleared because the second pass
    // sets it again if a room-pass group turns up. A rebuild therefore leaves no stale flag, even
    // when it finds no groups.
    Release();
    instance.flags &= ~EInstance::kRoomNotify;
    u32 total = 0;
    for (u32 s = 0; s < model.GetSubModelCount(); ++s)
        if (only == kAllSubModels || s == only)
            total += model.GetSubModel(s).GetGroupCount();
    // Nothing to draw is a success: the table stays null with count 0 and no empty block is
    // requested.
    if (total == 0)
        return true;
    // The total is an upper limit, since room-pass groups take no slot. A model with 5 groups, 2
    // of them room-pass, gets space for 5 entries and ends with count 3.
    void* memory = EHeap::GetMainHeap()->AllocAligned(u32(sizeof(EStaticModelGroup)) * total, 16);
    if (!memory)
        return false;
    entries = static_cast<EStaticModelGroup*>(memory);
    for (u32 s = 0; s < model.GetSubModelCount(); ++s) {
        if (only != kAllSubModels && s != only)
            continue;
        ESubModelShaderList& record = model.GetSubModel(s);
        for (u32 g = 0; g < record.GetGroupCount(); ++g) {
            ESubModelShader& group = record.GetGroup(g);
            group.SetOwner(&record);
            ERShader* shader = TakeShader(group.GetShaderId());
            const u32 passFlags = PassFlagsOf(shader);
            // Tested before the room-pass case, so a group with flags 0x420 still marks the
            // instance as joining two rooms although it gets no entry.
            if (passFlags & kJoinsRooms)
                instance.twoRooms = 1;
            if (passFlags & kRoomPass) {
                // Drawn in its room's pass: the level hands the room to OnRoomAssigned.
                GiveShader(shader);
                instance.flags |= EInstance::kRoomNotify;
                continue;
            }
            // The reference from TakeShader passes to the entry. The group is a bare pointer into
            // the model, so the model must stay bound for as long as the table exists.
            entries[count++] = EStaticModelGroup{u16(s), 0, shader, passFlags, &group};
        }
    }
    return true;
}

// Resets the fields to the empty state, so it can be called on a table that was never built or was
// already released.
void EStaticGroupTable::Release()
{
    for (s32 i = 0; i < count; ++i)
        GiveShader(entries[i].shader);
    if (entries)
        EHeap::GetMainHeap()->Free(entries);
    entries = nullptr;
    count = 0;
}

// ---- Construction --------------------------------------------------------------------------------------

EIStaticModel::EIStaticModel()
{
    EMatrix4::SetIdentity(drawMatrix);
    EMatrix4::SetIdentity(placementMatrix);
    flags |= kModel;
}

EIStaticModel::~EIStaticModel() { ReleaseModel(); }

// ---- Stored body ---------------------------------------------------------------------------------------

template <typename Stream> bool EIStaticModel::ReadModelFields(Stream& stream)
{
    // Checked before anything is read from the stream, so a body of another version is not
    // consumed here.
    if (EIStaticModel::sClassRecord.loadedVersion != 0)
        return false;
    // Everything is read into locals first and stored only once all 68 bytes have arrived, so a
    // short stream cannot leave half a matrix in the instance.
    u32 id = 0;
    EMatrix4 matrix;
    if (!stream.ReadBE32(id))
        return false;
    for (f32& value : matrix.m)
        if (!stream.ReadBEF32(value))
            return false;
    modelId = id;
    drawMatrix = matrix;
    // Derives the placement from the stored matrix and binds the model. Going from no model to one
    // of scale 2, the binding would turn stored axes of length 2 into length 4.
    Rebind(0, nullptr);
    // The stored draw matrix carries the model's scale already: binding must not scale it again.
    drawMatrix = matrix;
    // Rebind placed the bounds with the matrix it had rescaled, so they are taken again from the
    // restored one.
    UpdateBoundsFromModel();
    return true;
}

bool EIStaticModel::ReadModelBody(EStorableStream& stream) { return ReadModelFields(stream); }

bool EIStaticModel::ReadModelBody(EStream& stream) { return ReadModelFields(stream); }

void EIStaticModel::Read(EStorableStream& stream)
{
    // The model's fields follow the instance's: a body whose instance part was not read is not aligned.
    if (ReadBody(stream, EInstance::sClassRecord.loadedVersion))
        ReadModelBody(stream);
}

void EIStaticModel::ReadFromFile(EStream& stream)
{
    if (ReadBody(stream, EInstance::sClassRecord.loadedVersion))
        ReadModelBody(stream);
}

// The order must match ReadModelFields. The placement matrix is not written, because Rebind
// derives it from the draw matrix on loading.
void EIStaticModel::WriteModelBody(EStorableStream& stream) const
{
    stream.WriteBE32(modelId);
    for (f32 value : drawMatrix.m)
        stream.WriteBEF32(value);
}

void EIStaticModel::Write(EStorableStream& stream) const
{
    EInstance::Write(stream);
    WriteModelBody(stream);
}

// ---- Binding -------------------------------------------------------------------------------------------

void EIStaticModel::SetModel(u32 id, void* newOwner, u32 drawMode, const ETextureMatrixSource* source)
{
    // The id has to be stored before Rebind, because BindModel compares it with the bound model's
    // id to decide whether there is anything to do.
    modelId = id;
    owner = newOwner;
    reservedA = 0;
    Rebind(drawMode, source);
}

void EIStaticModel::SetModelByName(const char* name) { SetModel(EResourceNameToId(name), nullptr, 0, nullptr); }

void EIStaticModel::Rebind(u32 drawMode, const ETextureMatrixSource* source)
{
    // The full copy brings the translation row along; the loop then replaces only the three axis
    // rows. A row of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8), which strips the model's
    // scale and any other scaling from the placement.
    placementMatrix = drawMatrix;
    for (int r = 0; r < 3; ++r) {
        const f32 x = drawMatrix.At(r, 0), y = drawMatrix.At(r, 1), z = drawMatrix.At(r, 2);
        const f32 length = std::sqrt(x * x + y * y + z * z);
        const f32 k = length > 0.0f ? 1.0f / length : 0.0f;   // a zero axis stays zero
        placementMatrix.At(r, 0) = x * k;
        placementMatrix.At(r, 1) = y * k;
        placementMatrix.At(r, 2) = z * k;
        placementMatrix.At(r, 3) = 0.0f;
    }
    BindModel(drawMode, source);
    // Needed even when BindModel returned early with the same model, since the draw matrix may
    // have been changed before the call.
    UpdateBoundsFromModel();
}

// Swaps the bound model for the one named by modelId and carries the draw matrix from the old
// scale to the new. An id of 0 just unbinds. The old scale must be read before ReleaseModel drops
// the model it comes from.
void EIStaticModel::BindModel(u32 drawMode, const ETextureMatrixSource* source)
{
    // A stored scale of 0 counts as 1, so that rebinding never divides by zero.
    const f32 oldScale = model ? model->UniformScale() : 1.0f;
    // With the id already bound the whole call is skipped, including the new draw mode and texture
    // source.
    if (model && model->GetId() == modelId)
        return;
    reservedB = drawMode;
    textureSource = source;
    ReleaseModel();
    if (modelId != 0) {
        // Bound tables are built from the model at once: the bind waits for its load (see EIStaticSubModel).
        EResource* resource = gModelSet.GetAndWait(modelId);
        model = EStorableCast<ERModel>(resource);
        // A resource of another type fails the cast; its reference is given back here because
        // ReleaseModel only knows about `model`.
        if (!model && resource)
            resource->Release();
        if (model) {
            // Morphing writes into the model: an instance that morphs owns its copy.
            if (model->GetMorphGroupCount() != 0)
                gModelSet.RemoveFromTable(model);
            // If the table cannot be allocated it stays empty, and the drawing loops then simply
            // run zero times.
            table.Build(*model, EStaticGroupTable::kAllSubModels, *this);
            // The vertex colour switch is set either way for each model, while the other three
            // options can only turn a behaviour off here.
            const u32* options = model->GetOptionWords();
            vertexColour = options[EStaticModelOptions::kVertexColours] != 0 ? 1 : 0;
            if (options[EStaticModelOptions::kNoFade])
                fadeMode = 0;
            if (options[EStaticModelOptions::kNoCutaway])
                cutaway = 0;
            if (options[EStaticModelOptions::kNoCullTest])
                cullTest = 0;
        }
    }
    // Going from scale 2 to scale 3 multiplies the axes by 1.5, so axes of length 2 become 3.
    // Unbinding counts as scale 1 and brings them back to length 1.
    const f32 newScale = model ? model->UniformScale() : 1.0f;
    if (newScale != oldScale)
        ScaleAxes(drawMatrix, newScale / oldScale);
    if (model && model->HasFlaggedShader())
        passArgument = 0;
}

// The table goes first because its entries point at groups inside the model, which may be
// destroyed with its last reference.
void EIStaticModel::ReleaseModel()
{
    table.Release();
    if (model)
        model->Release();
    model = nullptr;
    passArgument = 0;
}

// Without a model the previous sphere and box stay as they are. Call it after every change to the
// draw matrix, as the bounds do not follow on their own.
void EIStaticModel::UpdateBoundsFromModel()
{
    if (!model)
        return;
    EBoundSphere placed;
    model->GetBoundingSphere(drawMatrix, placed);
    sphere[0] = placed.centre.x;
    sphere[1] = placed.centre.y;
    sphere[2] = placed.centre.z;
    sphere[3] = placed.radius;
    EBoundBox box;
    EBoundBox::TransformTo(model->GetBox(), drawMatrix, box);
    SetBounds(box.v);
}

// Matches on the id in the model's group record, not on the shader the entry holds now, so a group
// that was replaced once can be found and replaced again by the same id.
void EIStaticModel::ReplaceGroupShader(u32 groupShaderId, u32 newShaderId)
{
    for (s32 i = 0; i < table.count; ++i) {
        EStaticModelGroup& entry = table.entries[i];
        if (entry.group->GetShaderId() != groupShaderId)
            continue;
        ERShader* shader = TakeShader(newShaderId);
        // The new shader is taken before the old one is given back, so a failed load keeps the
        // group drawing as before.
        if (!shader)
            continue;
        GiveShader(entry.shader);
        entry.shader = shader;
    }
}

// ---- Matrices and queries ------------------------------------------------------------------------------

// The bounds and the sphere follow the draw matrix: taken only when the model was bound, they would stay
// where the instance stood then (the lot's origin for every model placed after binding), and the instance
// would be culled, lit and faded there.
void EIStaticModel::SetMatrix(const EMatrix4& matrix)
{
    // The incoming matrix is taken as the placement, without the model's scale. With a model of
    // scale 0.5, unit axes become 0.5 in the draw matrix and the translation is unchanged.
    placementMatrix = matrix;
    drawMatrix = matrix;
    const f32 scale = model ? model->UniformScale() : 1.0f;
    if (scale != 1.0f)
        ScaleAxes(drawMatrix, scale);
    UpdateBoundsFromModel();
}

// No scale is applied here: the caller's draw matrix must already include the model's scale.
void EIStaticModel::SetMatrices(const EMatrix4& draw, const EMatrix4& placement)
{
    drawMatrix = draw;
    placementMatrix = placement;
    UpdateBoundsFromModel();
}

// Hands out the placement without the model's scale, so the result can be passed back to SetMatrix
// without scaling twice.
void EIStaticModel::GetMatrix(EMatrix4& out) const { out = placementMatrix; }

void EIStaticModel::GetPosition(f32* out) const
{
    out[0] = placementMatrix.At(3, 0);
    out[1] = placementMatrix.At(3, 1);
    out[2] = placementMatrix.At(3, 2);
}

void EIStaticModel::GetBoundingSphere(f32* out) const { std::memcpy(out, sphere, sizeof sphere); }

// Without a camera the instance counts as visible.
s32 EIStaticModel::IsCulled(const EViewCamera* camera) { return camera ? camera->IsBoxCulled(bounds) : 0; }

const char* EIStaticModel::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = kKind;
    return model ? "N/A" : "Unnamed Model";
}

bool EIStaticModel::HasFlaggedShader() const { return model && model->HasFlaggedShader(); }

// Keeps the model bound and rebuilds the table at once, so every group returns to the shader its
// record names; replacements and texture clones held by the entries are dropped.
void EIStaticModel::ReleaseResources()
{
    table.Release();
    if (model)
        table.Build(*model, EStaticGroupTable::kAllSubModels, *this);
}

// The rebuild comes first because it sets the room flag afresh, and reassigning the room relies on
// that flag to reach OnRoomAssigned.
void EIStaticModel::Refresh()
{
    ReleaseResources();
    if (level)
        level->ReassignRoom(this);
}

// Walks the model's own records instead of the table, because Build left the room-pass groups out
// of it.
void EIStaticModel::OnRoomAssigned()
{
    if (!model || !level)
        return;
    for (u32 s = 0; s < model->GetSubModelCount(); ++s) {
        ESubModelShaderList& record = model->GetSubModel(s);
        for (u32 g = 0; g < record.GetGroupCount(); ++g) {
            ESubModelShader& group = record.GetGroup(g);
            if (!group.IsShaderLoaded())
                continue;
            ERShader* shader = group.GetShader();
            const u32 passFlags = EStaticGroupTable::PassFlagsOf(shader);
            if (!(passFlags & EStaticGroupTable::kRoomPass))
                continue;
            EOrderRecord record;
            record.sortKey = passFlags;
            record.object = &group;
            // The record points at the matrix and sphere inside this instance rather than at
            // copies, so the instance must outlive the queued record.
            record.matrix = &drawMatrix;
            record.point = sphere;
            record.callback = DrawDeferredGroup;
            record.words[0] = 0xFFFFFFFFu;   // not a table entry: the record's object is the group
            record.instance = this;
            level->QueueRoomRecord(record);
        }
    }
}

// ---- Drawing -------------------------------------------------------------------------------------------

void EIStaticModel::SetBonePalette(const EMatrix4* bones, u32 count)
{
    // A null pointer or a count of 0 clears both fields, so testing the pointer alone tells
    // whether a pose is set.
    bonePalette = bones && count ? bones : nullptr;
    bonePaletteCount = bonePalette ? count : 0;
}

// Skips the upload when the context already holds this matrix. The test compares addresses, not
// contents, so whoever changes the device's matrices must reset lastMatrix, as DrawShadow does.
void EIStaticModel::LoadMatrix(ERenderContext* context, bool forShadow)
{
    ERenderDevice* device = context->device;
    if (!forShadow && bonePalette && model) {
        if (context->lastMatrix != bonePalette) {
            context->lastMatrix = bonePalette;
            model->LoadBonePalette(device, bonePalette, bonePaletteCount);
        }
        return;
    }
    const ETextureMatrixSource* source = textureSource;
    const bool useSource = source && source->textureMatrix &&
                           (!forShadow || (source->flags & ETextureMatrixSource::kInShadows));
    // A texture matrix in use forces the world matrix to be sent again even if the context already
    // holds it.
    if (context->lastMatrix != &drawMatrix || useSource) {
        context->lastMatrix = &drawMatrix;
        device->SetWorldMatrix(&drawMatrix);
    }
    if (useSource)
        device->SetTextureProjection(source->textureMatrix, 0, vertexColour != 0, false, 0);
}

void EIStaticModel::Draw(ERenderContext* context)
{
    if (!model || !context || !context->device)
        return;
    // Models without an owner are still drawn in wall mode 2.
    if (owner && sWallMode == 2)
        return;
    const f32 alpha = GetViewAlpha();
    // A draw mode other than 0 makes the instance unlit: no lights are gathered and the groups get
    // a null light set.
    const bool lit = reservedB == 0;
    if (lit && level) {
        level->lightGrid.GatherLights(this, sphere, &lights[0], false);
        // Gathered anew: what the context sent from this set before is out of date.
        if (context->lastLightSet == &lights[0])
            context->lastLightSet = nullptr;
    }
    for (s32 i = 0; i < table.count; ++i)
        DrawGroup(context, i, lit ? &lights[0] : nullptr, alpha);
}

// Sends one group now or queues it. Fading instances are queued whatever their flags say.
void EIStaticModel::DrawGroup(ERenderContext* context, s32 index, ELightSet* set, f32 alpha)
{
    ERenderDevice* device = context->device;
    EStaticModelGroup& entry = table.entries[index];
    EShaderPass* pass = entry.shader ? entry.shader->GetPass() : nullptr;
    if (alpha < 1.0f || (entry.passFlags & EStaticGroupTable::kOrderTable)) {
        EOrderRecord record;
        // Keeps only the key bits: flags of 0x8620 give a sort key of 0x0600.
        record.sortKey = entry.passFlags & EStaticGroupTable::kSortKeyMask;
        record.priority = pass ? s32(pass->state2) : 0;
        record.point = sphere;
        // A posed group loads its palette in the callback.
        record.matrix = bonePalette ? nullptr : &drawMatrix;
        record.lightSet = set;
        if (!set)
            record.flags |= EOrderRecord::kNoLightSet;
        record.callback = DrawDeferredGroup;
        record.object = entry.group;
        // The index alone could go stale if the table is rebuilt before the callback runs, so the
        // record carries the group pointer too and the callback checks one against the other.
        record.words[0] = u32(index);
        record.words[1] = vertexColour;
        record.instance = this;
        AddToOrderTable(record);
        return;
    }
    // Consecutive groups of one instance share the light set, so it is sent once and the later
    // groups skip it.
    if (set && context->lastLightSet != set) {
        context->lastLightSet = set;
        if (EOrderTable::sLoadLightSet)
            EOrderTable::sLoadLightSet(device, set);
    }
    LoadMatrix(context, false);
    if (pass && context->lastPass != pass) {
        context->lastPass = pass;
        pass->Apply(device, 0);
    }
    // The pass was applied just above or is still current from the previous group, so the group is
    // told not to apply its own.
    entry.group->Draw(device, ESubModelShader::kDrawNoPass);
}

// Runs when the order table or the room's records are drawn, possibly after the instance's table
// has changed, so it trusts the record only after matching it with the current entry.
void EIStaticModel::DrawDeferredGroup(ERenderContext* context, EOrderRecord* record)
{
    EIStaticModel* self = static_cast<EIStaticModel*>(record->instance);
    ERenderDevice* device = context->device;
    if (!self || !device)
        return;
    const ESubModelShader* group = static_cast<const ESubModelShader*>(record->object);
    const ERShader* shader = group ? group->GetShader() : nullptr;
    // A table entry draws with the entry's shader (which may have been replaced); a room record with the
    // group's own. An entry gone since the record was queued draws nothing.
    if (record->words[0] != 0xFFFFFFFFu) {
        const s32 index = s32(record->words[0]);
        if (index >= self->table.count || self->table.entries[index].group != group)
            return;
        shader = self->table.entries[index].shader;
    }
    if (!group)
        return;
    if (self->bonePalette && record->words[0] != 0xFFFFFFFFu)
        self->LoadMatrix(context, false);
    // Applied without comparing it with lastPass, because the pass also takes this instance's own
    // argument. Storing it still lets later groups see which pass is current.
    if (EShaderPass* pass = shader ? shader->GetPass() : nullptr) {
        context->lastPass = pass;
        pass->Apply(device, self->passArgument);
    }
    group->Draw(device, ESubModelShader::kDrawNoPass);
}

// Flattens the model by changing the device's matrices and then drawing the opaque groups. A
// negative room from Locate means no shadow is drawn.
void EIStaticModel::DrawShadow(ERenderContext* context)
{
    if (!model || !context || !context->device)
        return;
    s16 floor = 0, room = 0;
    Locate(0, &floor, &room);
    if (room < 0)
        return;
    ERenderDevice* device = context->device;
    // Room 0 uses the shadow matrix already prepared in the context; other rooms build one from
    // their own light, with the direction preset to straight down before the light grid is asked.
    if (room == 0) {
        device->SetMatrices(&context->shadowMatrix, 1);
    } else if (level) {
        f32 direction[3] = {0.0f, 0.0f, -1.0f};
        level->lightGrid.GetShadowLightDirection(this, direction, room);
        f32 shadowDirection[3];
        ERLevel::ShadowDirection(direction, shadowDirection);
        EMatrix4 shear;
        ERLevel::ShadowMatrix(shadowDirection, shear);
        EMatrix4 combined;
        EMatrix4::Multiply(combined, shear, context->matrix);
        device->SetMatrices(&combined, 1);
    }
    // The device's matrices were just replaced, so forgetting the last one makes LoadMatrix send
    // the draw matrix again.
    context->lastMatrix = nullptr;
    DrawOpaque(context);
}

void EIStaticModel::DrawOpaque(ERenderContext* context)
{
    if (Query() != 0)
        return;
    ERenderDevice* device = context->device;
    LoadMatrix(context, true);
    for (s32 i = 0; i < table.count; ++i) {
        const EStaticModelGroup& entry = table.entries[i];
        // Either bit of 0x401 is enough to leave the group out, as is the entry's own state bit.
        if ((entry.passFlags & EStaticGroupTable::kNotOpaque) || (entry.state & EStaticModelGroup::kNoOpaque))
            continue;
        if (EShaderPass* pass = entry.shader ? entry.shader->GetPass() : nullptr)
            pass->ApplyUntextured(device);
        entry.group->Draw(device, ESubModelShader::kDrawNoPass);
    }
    // The untextured setup differs from the full pass, so the next DrawGroup must not take its
    // pass as already applied.
    context->lastPass = nullptr;
}

// Works without a render context: it loads no matrix and gathers no lights, so the caller sets
// those on the device beforehand.
void EIStaticModel::DrawWithDevice(ERenderDevice* device, const u16* mask)
{
    if (!device || Query() != 0)
        return;
    for (s32 i = 0; i < table.count; ++i) {
        const EStaticModelGroup& entry = table.entries[i];
        // The mask needs one word for each sub-model record of the model, not one for each table
        // entry.
        if (mask && (mask[entry.subModel] & EStaticModelGroup::kNoOpaque))
            continue;
        if (EShaderPass* pass = entry.shader ? entry.shader->GetPass() : nullptr)
            pass->Apply(device, passArgument);
        entry.group->Draw(device, ESubModelShader::kDrawNoPass);
    }
}

void EIStaticModel::DrawSilhouette(ERenderDevice* device, const u16* mask)
{
    constexpr u32 kSilhouetteTuning = 13;
    constexpr u32 kCutOutBit = 0x10;
    constexpr u8  kBlendOn = 64;                       // the second state word's blending bit
    constexpr u8  kSource = 0, kFrame = 1, kFixed = 2;  // blend terms: (A - B) x C + D
    constexpr u8  kDepthGreater = 6, kAlphaAtLeast = 5;
    if (!device || Query() != 0)
        return;
    // Set once ahead of the loop, since no pass is applied that could change it between groups. At
    // a share of 0.16, a source of 1.0 over a frame of 0.5 gives 0.58.
    device->SetTexture(nullptr, 0);
    device->SetStates2(kBlendOn, 0);
    device->SetBlendEquation(kSource, kFrame, kFixed, kFrame, 0,
                             gLevelLightSettings.tunings[kSilhouetteTuning]);
    device->SetDepthState(1, kDepthGreater, 1);
    for (s32 i = 0; i < table.count; ++i) {
        const EStaticModelGroup& entry = table.entries[i];
        if (mask && (mask[entry.subModel] & EStaticModelGroup::kNoOpaque))
            continue;
        const EShaderPass* pass = entry.shader ? entry.shader->GetPass() : nullptr;
        const bool cutOut = pass && ((pass->PassFlags | pass->MaterialFlags) & kCutOutBit);
        // Set for every group, on or off, so that a cut-out group's test does not carry over to
        // the solid group after it.
        device->SetAlphaTest(cutOut ? 1 : 0, kAlphaAtLeast, 0, 0.5f);
        entry.group->Draw(device, ESubModelShader::kDrawNoPass);
    }
}

// ---- Copies --------------------------------------------------------------------------------------------

EIStaticModel* EIStaticModel::Clone() const
{
    EIStaticModel* copy = new (std::nothrow) EIStaticModel();
    if (!copy)
        return nullptr;
    // The matrices and bounds are copied directly; going through Rebind would apply the model's
    // scale to a matrix that already has it.
    copy->drawMatrix = drawMatrix;
    copy->placementMatrix = placementMatrix;
    std::memcpy(copy->sphere, sphere, sizeof sphere);
    copy->modelId = modelId;
    copy->owner = owner;
    // Must come before Build, which clears and sets the room flag on the copy.
    copy->flags = flags;
    copy->reservedB = reservedB;
    copy->textureSource = textureSource;
    copy->vertexColour = vertexColour;
    copy->lights[0] = lights[0];
    copy->lights[1] = lights[1];
    for (u32 i = 0; i < 6; ++i)
        copy->bounds[i] = bounds[i];
    if (model) {
        // The copy needs its own reference because its destructor releases the model. Build takes
        // shaders by the ids in the model's records, so shaders replaced in the source instance
        // are not carried over.
        model->AddRef();
        copy->model = model;
        copy->table.Build(*model, EStaticGroupTable::kAllSubModels, *copy);
    }
    return copy;
}

bool EIStaticModel::SetTextureOnShaderClones(ERTexture* texture, u32 specialShaderId, ERTexture* special)
{
    constexpr u32 kLastClone = 99;
    for (s32 i = 0; i < table.count; ++i) {
        EStaticModelGroup& entry = table.entries[i];
        ERShader* shader = entry.shader;
        const EShaderPass* pass = shader ? shader->GetPass() : nullptr;
        // Switch shaders, shaders without a pass and animated ones keep what they show.
        if (!shader || (shader->GetFlags() & ERShader::kSwitch) || !pass ||
            (pass->PassFlags & EMaterialState::kAnimated))
            continue;
        ERTexture* wanted = shader->GetId() == specialShaderId ? special : texture;
        // Already showing the wanted texture, so repeated calls with the same texture use up no
        // further clone names.
        if (shader->GetStageTexture(0) == wanted)
            continue;
        // The first free name of "clone1" .. "clone99" seeded with the shader's id; one purge of the
        // shaders nobody holds when all are taken, then the search ends.
        u32 cloneId = 0;
        for (u32 round = 0; round < 2 && cloneId == 0; ++round) {
            if (round == 1)
                gShaderSet.PurgeAll();
            for (u32 n = 1; n <= kLastClone; ++n) {
                char name[12];
                std::snprintf(name, sizeof name, "clone%u", n);
                // Seeding with the shader's id lets different shaders each have a "clone1" of
                // their own. A hash of 0 is passed over because 0 stands for "none found" in
                // cloneId.
                const u32 id = ECrc32::OfIdentifier(name, shader->GetId());
                if (id != 0 && !gShaderSet.IsLoaded(id)) {
                    cloneId = id;
                    break;
                }
            }
        }
        // Stops at this entry; the ones handled before it keep their new clones.
        if (cloneId == 0)
            return false;
        ERShader* clone = shader->Duplicate(cloneId);
        if (!clone)
            continue;
        // Registering the clone under its id makes IsLoaded report the name as taken for the next
        // search.
        gShaderSet.AddResource(clone, cloneId);
        clone->SetTexture(wanted, 0);
        // The entry holds the clone's one reference; the model's group record, which other instances of
        // the model share, keeps its own shader.
        GiveShader(entry.shader);
        entry.shader = clone;
    }
    return true;
}
