/*
 * Sets one object's eight default arguments aside on the first Save and writes them back in the
 * destructor, with mSavedObject as the mark that a copy is held.
 */
#include "simulator/objectstateguard.h"

#include "simulator/objects/worldobjectimpl.h"

ObjectStateGuard::ObjectStateGuard(WorldObjectImpl* owner, WorldObjectImpl* object)
    : mOwner(owner), mValue(object ? object->GetGuardValue() : 0)
{
}

ObjectStateGuard::ObjectStateGuard(WorldObjectImpl* owner, s32 value) : mOwner(owner), mValue(value) {}

ObjectStateGuard::~ObjectStateGuard()
{
    // Without a copy, the initial zeros in mTemporaries must not reach an object.
    if (!mSavedObject)
        return;
    for (s32 i = 0; i < 8; ++i)
        mSavedObject->SetDefaultArgument(i, mTemporaries[i]);
    mSavedObject = nullptr;
}

void ObjectStateGuard::Save(WorldObjectImpl* object, WorldObjectImpl* parameterObject)
{
    if (mSavedObject || !object)
        return;
    mParameterObject = parameterObject;
    for (s32 i = 0; i < 8; ++i)
        mTemporaries[i] = object->GetDefaultArgument(i);
    mSavedObject = object;
}
