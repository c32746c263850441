// Stand-in scene level (replaced by the scene work): one list of the linked instances.
#include "graphics/e_level.h"

#include <algorithm>

// Keeps a list of linked instances and each one's mLevel pointer in step with it, so that an
// instance belongs to one level at a time. Destruction unlinks the instances without deleting
// them.
ERLevel::~ERLevel()
{
    for (ERInstance* instance : mInstances)
        instance->mLevel = nullptr;
}

void ERLevel::AddInstance(ERInstance* instance, u32)
{
    if (!instance || Contains(instance))
        return;
    // Must precede the assignment below, since RemoveInstance clears mLevel.
    if (instance->mLevel)
        instance->mLevel->RemoveInstance(instance);
    mInstances.push_back(instance);
    instance->mLevel = this;
}

void ERLevel::RemoveInstance(ERInstance* instance)
{
    auto at = std::find(mInstances.begin(), mInstances.end(), instance);
    if (at == mInstances.end())
        return;
    mInstances.erase(at);
    instance->mLevel = nullptr;
}

bool ERLevel::Contains(const ERInstance* instance) const
{
    return std::find(mInstances.begin(), mInstances.end(), instance) != mInstances.end();
}
