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
