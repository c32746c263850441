// The prop models attached to a person's body, as the suit primitive changes them (kin/kinanimcontroller.h).
//
// A suit request names one model id: attaching replaces any record of it and appends a new one, so a model
// is worn once and the latest is drawn last; the test asks whether the model is resident and, when it is not,
// has the loader bring it in so that a later test finds it; taking off removes the first record of the id.
//
// Drawing: each prop is a model posed by the person's bones (the palette of the instance's animation player),
// drawn after the body by the attachments record (or the stand-alone routine). A record whose model was not
// resident when it was attached takes it from the models set at the first draw that finds it loaded.
#include "kin/kinanimcontroller.h"

#include <algorithm>
#include <iterator>

#include "graphics/e_shaderpass.h"
#include "kin/kin.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_ordertable.h"

namespace {


// The record's model, taken from the set (with the record's reference) once it is resident.
ERModel* Resolve(KinAttachedModel& record)
{
    if (!record.model && gModelSet.IsInitialised() && gModelSet.IsLoaded(record.id))
        record.model = gModelSet.GetAndWait(record.id);
    return static_cast<ERModel*>(record.model);
}

} // namespace

bool KinAnimController::IsSpecialModel(u32 id)
{
    return std::find(std::begin(kSpecialModels), std::end(kSpecialModels), id) != std::end(kSpecialModels);
}

void KinAnimController::DrawAttachedModels(ERenderDevice* device, bool flaggedOnly, EShaderPass* shaderPass)
{
    EKin* kin = InstanceKin();
    if (!device || !kin || kin->IsBusy())
        return;
    const EAnimPlayer& player = kin->animPlayer;
    const EMatrix4*    bones = player.GetBoneMatrices();
    const u32          boneCount = bones ? player.GetBoneCount() : 0;
    // The caller's pass is applied before the first special prop and again after an ordinary prop, whose
    // own shaders replaced it.
    bool passApplied = false;
    for (KinAttachedModel& record : saved.models) {
        if (flaggedOnly && record.flag == 0)
            continue;
        ERModel* model = Resolve(record);
        if (!model)
            continue;
        if (boneCount != 0)
            model->LoadBonePalette(device, bones, boneCount);
        if (shaderPass && IsSpecialModel(record.id)) {
            if (!passApplied)
                shaderPass->Apply(device, 0);
            passApplied = true;
            model->SubmitSubModels(device);
        } else {
            model->BindSubModelShaders(device);
            passApplied = false;
        }
    }
}

void KinAnimController::CastAttachedShadows(ERenderContext* pass)
{
    EKin* kin = InstanceKin();
    if (!pass || !pass->device || !kin || kin->IsBusy())
        return;
    for (KinAttachedModel& record : saved.models)
        if (record.flag != 0)
            if (ERModel* model = Resolve(record))
                model->SubmitSubModels(pass->device);
}

bool KinAnimController::HasSortedModels() const
{
    constexpr u32 kSortWord = 2;   // the model's sorted-drawing option word
    for (const KinAttachedModel& record : saved.models)
        if (const ERModel* model = static_cast<const ERModel*>(record.model))
            if (model->GetOptionWords()[kSortWord] != 0)
                return true;
    return false;
}

void KinAnimController::AddModel(u32 id, u32 flag)
{
    if (!saved.AddModel(id, flag))
        saved.models.push_back(KinAttachedModel{id, flag, nullptr});
}

void KinAnimController::RemoveModelAt(u32 index)
{
    if (index >= saved.models.size())
        return;
    if (EResource* model = saved.models[index].model; model && gModelSet.IsInitialised())
        gModelSet.Release(model, true);
    saved.models.erase(saved.models.begin() + index);
}

void KinAnimController::AttachModel(s32 model)
{
    const u32 id = u32(model);
    for (s32 at = FindModel(id); at >= 0; at = FindModel(id))
        RemoveModelAt(u32(at));
    AddModel(id, 0);
}

s32 KinAnimController::HasModel(s32 model)
{
    const u32 id = u32(model);
    if (!gModelSet.IsInitialised())
        return 0;
    if (gModelSet.IsLoaded(id))
        return 1;
    gModelSet.Preload(id);   // requested only: the answer stays false until a later test
    return 0;
}

void KinAnimController::DetachModel(s32 model)
{
    if (const s32 at = FindModel(u32(model)); at >= 0)
        RemoveModelAt(u32(at));
}
