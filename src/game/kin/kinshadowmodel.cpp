// The shadow model of a character (see kin/kinshadowmodel.h).
#include "kin/kinshadowmodel.h"

#include "simulator/people/person.h"
#include "kin/kinanimcontroller.h"

void KinShadowModel::GetShadowCenter(f32* out) const
{
    if (!out)
        return;
    out[0] = out[1] = out[2] = 0.0f;
    if (auto* controller = mPerson ? dynamic_cast<KinAnimController*>(mPerson->GetAnimController()) : nullptr)
        controller->GetTrackedPoint(2, out);
    out[2] = 0.0f;
}

void KinShadowModel::DrawShadow(ERenderContext* context)
{
    EIStaticModel::DrawShadow(context);
    // The props go only where the model's own shadow was cast: outside every room it sets no shadow matrix.
    s16 floor = 0, room = 0;
    Locate(0, &floor, &room);
    if (!model || !context || room < 0)
        return;
    if (auto* controller = mPerson ? dynamic_cast<KinAnimController*>(mPerson->GetAnimController()) : nullptr)
        controller->CastAttachedShadows(context);
}
