// The instance base shared by the characters and the object models (see kininstance.h).
#include "characters/kininstance.h"

E_STORABLE_DEFINE(IKinInstance, EIStaticModel, 0)

ELightSet IKinInstance::sFixedLightSet = {};

bool IKinInstance::GetCarry(f32* position, f32* forward, EMatrix4& carry) const
{
    (void)position;
    (void)forward;
    (void)carry;
    return false;
}
