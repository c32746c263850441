// Stand-in simulation objects: what the interaction menus and availability tests ask of an object (see
// stubs/world_treeobject_stub.h).
#include "stubs/world_treeobject_stub.h"

#include "simulator/objectdata/objecttype.h"

s16 WorldObjectImpl::GetLeadParameterFlag() const
{
    ObjectType* type = GetObjectType();
    ObjectType* lead = type ? type->GetGroupLead() : nullptr;
    return lead ? lead->GetDefinition().Field16(Objd::kLeadParameterFlag) : 0;
}

s32 WorldObjectImpl::GetValueByNumber(s32 number) const
{
    const auto found = values.find(number);
    return found != values.end() ? found->second : 0;
}

TreeSource* WorldObjectImpl::GetTreeSource() const
{
    return GetObjectType() ? GetObjectType()->GetTreeSource() : nullptr;
}
