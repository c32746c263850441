// Static sub-model instances: one sub-model record of a model resource shown as an instance of its own
// (levels store parts of a model this way).
//
// The instance binds the model by id, builds the group table of the one record (scene/e_istaticmodel.h),
// draws at the model's scale matrix and keeps the bounding sphere it was given. Groups with pass flag 0x2000
// draw with the level's sky lights; groups with 0x400 are drawn at once with the pass argument; the others go
// through the order table while the instance is faded, marked sorted or the group has 0x8000. A sub-model
// index at or above the model's record count builds no table.
//
// Groups with either bit of pass flags 0xC face the camera: they are authored facing -y with z up, and
// draw at the scale matrix turned about the group's pivot (the centre of its vertex positions' box) so that
// model x runs along the camera's right, model z along its up and model y away from the eye. Without a
// current camera they draw at the scale matrix as the others do.
//
// Stored body (class version 0, after the `EInstance` body), every word big-endian: u32 model id, u32
// sub-model index, the bounding sphere as 4 x f32 (24 bytes). Reading binds the model. A body of another
// version, or one cut short, leaves the instance as it was.
//
// Application thread only.
#pragma once

#include "scene/e_istaticmodel.h"

class EIStaticSubModel : public EIGameInstance {
    E_STORABLE_DECLARE(EIStaticSubModel)

public:
    static constexpr s32 kKind = 4;
    static constexpr u32 kStoredBytes = 24;

    EIStaticSubModel() = default;
    ~EIStaticSubModel() override;

    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;
    bool ReadSubModelBody(EStorableStream& stream);
    bool ReadSubModelBody(EStream& stream);
    void WriteSubModelBody(EStorableStream& stream) const;

    // Binds the record `index` of the model `id` (a new id or index drops the previous binding), waiting
    // for the model's load when it is not resident.
    void Bind(u32 id, s32 index);

    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override;
    void        ReleaseResources() override;
    const char* GetTypeName(s32* kind) const override;
    void        GetBoundingSphere(f32* out) const override;
    bool        HasFlaggedShader() const override;
    void        SetPassArgument(u32 argument) override { passArgument = argument; }
    void        Refresh() override { ReleaseResources(); }
    u32         GetModelId() const override { return modelId; }
    u32         GetPassArgument() const { return passArgument; }

    ERModel* GetModel() const { return model; }
    s32      GetGroupCount() const { return table.count; }
    const EStaticModelGroup& GetGroup(s32 index) const { return table.entries[index]; }

    s32 subModel = 0;
    f32 sphere[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    u32 modelId = 0;
    u32 passArgument = 0;
    u32 sorted = 0;          // nonzero: every group goes through the order table

private:
    template <typename Stream> bool ReadFields(Stream& stream);
    void ReleaseModel();
    void DrawGroup(ERenderContext* context, s32 index, const ELightSet* lightSet, bool deferred);
    static void DrawDeferredGroup(ERenderContext* context, EOrderRecord* record);
    // Loads the matrix the group draws at: the facing matrix for a camera-facing group, else the scale
    // matrix (unless the context holds it already).
    void LoadGroupMatrix(ERenderContext* context, const EStaticModelGroup& entry);

public:
    // The world matrix of a camera-facing group: `scale` turned about the model-space pivot so that the
    // model's x, y and z axes run along the camera's right, forward and up.
    static void FacingMatrix(const EMatrix4& scale, const f32* pivot, const EMatrix4& cameraMatrix, EMatrix4& out);
    // The centre of the box of the group's vertex positions (model space); false when it has none.
    static bool GroupPivot(const ESubModelShader& group, f32* out);

private:
    EMatrix4          facing;   // the last facing matrix loaded (the device may read it after the call)

    ERModel*          model = nullptr;
    EStaticGroupTable table;
};
