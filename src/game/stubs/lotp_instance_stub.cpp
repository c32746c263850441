// Stand-in drawn model instance of the lot presentation (see stubs/lotp_instance_stub.h).
#include "stubs/lotp_instance_stub.h"

#include "simulator/objects/worldobjectimpl.h"

const u8* IKinInstance::GetOwnerDefinition() const
{
    WorldObjectImpl* related = owner && relatedId != 0 ? owner->FindObjectById(relatedId) : nullptr;
    return related ? related->GetDefinitionData() : nullptr;
}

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
