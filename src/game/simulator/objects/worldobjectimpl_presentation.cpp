// The object's drawn instance and the display flags a placement clears on it and on what it holds (see
// worldobjectimpl.h).
//
// A grab or an update request lifts an instance (flag bits 0x40 and 0x80); setting the object down clears
// them again and tells the instance it moved, and the objects stacked on it (each in container slot 0 of the one below) take the same word so
// that the stack is drawn alike. An instance whose owner names a related object with a definition belongs to
// that object's drawing and is left alone.
#include "simulator/objects/worldobjectimpl.h"

#include "characters/kininstance.h"
#include "simulator/people/personkin.h"
#include "simulator/world/objectmodule.h"

void InstancePresentation::RefreshModel()
{
    if (IKinInstance* instance = GetInstance())
        instance->RefreshModel();
}

PrimitiveAnimation* InstancePresentation::GetPrimitiveAnimation()
{
    IKinInstance* instance = GetInstance();
    return instance ? instance->GetPrimitiveAnimation() : nullptr;
}

const ERModel* InstancePresentation::GetPart(u32 slot)
{
    IKinInstance* instance = GetInstance();
    return instance && slot < kPartSlots ? instance->GetPart(slot) : nullptr;
}

const EMatrix4* InstancePresentation::GetTransformMatrix()
{
    IKinInstance* instance = GetInstance();
    return instance ? instance->GetTransformMatrix() : nullptr;
}

void WorldObjectImpl::SetCharacterInstance(PersonKin* instance)
{
    mCharacterInstance = instance;
    mInstanceFlags = instance ? instance->GetFlagsInterface() : nullptr;
}

IKinInstance* WorldObjectImpl::GetPresentationInstance()
{
    TreePresentation* presentation = GetPresentation();
    return presentation ? presentation->GetInstance() : nullptr;
}

const u8* WorldObjectImpl::RelatedDefinitionOf(const IKinInstance* instance)
{
    WorldObjectImpl* owner = instance ? instance->GetOwnerObject() : nullptr;
    WorldObjectImpl* related = owner && instance->relatedId != 0 ? owner->FindObjectById(instance->relatedId) : nullptr;
    return related ? related->GetDefinitionData() : nullptr;
}

void WorldObjectImpl::PropagateInstanceFlags(IKinInstance* instance)
{
    if (!instance || RelatedDefinitionOf(instance))
        return;
    const u32 flags = instance->GetCursorFlags() & ~(IKinInstance::kDisplayLifted | IKinInstance::kDisplayLiftedHigh);
    instance->SetCursorFlags(flags);
    instance->NotifyMoved();
    ShareDisplayFlagsWithStack(instance->GetOwnerObject(), flags);
}

void WorldObjectImpl::ShareDisplayFlagsWithStack(WorldObjectImpl* base, u32 flags)
{
    if (!base)
        return;
    // Slot-0 chains come from saved records; the guard cuts one that loops back on itself.
    ObjectModuleImpl* module = base->GetOwnerModule();
    s32 guard = module ? module->Count() : 0;
    for (WorldObjectImpl* held = base->GetContainerSlotOccupant(0); held && guard-- > 0;
         held = held->GetContainerSlotOccupant(0)) {
        if (IKinInstance* own = held->GetPresentationInstance()) {
            own->SetCursorFlags(flags);
            own->NotifyMoved();
        }
    }
}
