// Stand-in character instance base of the lot presentation (see stubs/lotp_instance_stub.h).
#include "stubs/lotp_instance_stub.h"

#include "simulator/objects/worldobjectimpl.h"

// Answers questions about the owning object through kinOwner and keeps the display-flag word.
// Writing the word and applying it are separate steps: a new value reaches appliedFlags only at
// the next ApplyDisplayFlags.
E_STORABLE_DEFINE(IKinInstance, EIStaticModel, 0)

ELightSet IKinInstance::sFixedLightSet = {};

const u8* IKinInstance::GetOwnerDefinition() const
{
    // Id 0 stands for no related object, so the owner is not searched for it.
    WorldObjectImpl* related = kinOwner && relatedId != 0 ? kinOwner->FindObjectById(relatedId) : nullptr;
    return related ? related->GetDefinitionData() : nullptr;
}

bool IKinInstance::IsOwnerPerson() const { return kinOwner && kinOwner->IsPerson(); }

void IKinInstance::SetDisplayFlags(u32 flags)
{
    displayFlags = flags;
    ++flagWrites;
}

void IKinInstance::ApplyDisplayFlags()
{
    appliedFlags = displayFlags;
    ++applies;
}

bool IKinInstance::GetCarry(f32* position, f32* forward, EMatrix4& carry) const
{
    (void)position;
    (void)forward;
    (void)carry;
    return false;
}
