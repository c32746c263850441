// The prop models attached to a person's body, as the suit primitive changes them (kin/kinanimcontroller.h).
//
// A suit request names one model id: attaching replaces any record of it and appends a new one, so a model
// is worn once and the latest is drawn last; the test asks whether the model is resident and, when it is not,
// has the loader bring it in so that a later test finds it; taking off removes the first record of the id.
#include "kin/kinanimcontroller.h"

#include "resource/e_resourcesets.h"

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
