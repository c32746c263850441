// Stand-in characters: records the instances, selections and markers the registry asks for.
#include "stubs/registry_characters_stub.h"

#include "stubs/registry_ui_stub.h"

u32 EKin::sSharedResources;
u32 EKin::sSharedLoads;
u32 EKin::sCachedBodies;
void* Beacon::sFollowed[2];
u32   Beacon::sMade[2];

void EKin::LoadSharedResources()
{
    sSharedResources = 1;
    ++sSharedLoads;
}

void EKin::ReleaseSharedResources() { sSharedResources = 0; }

void KinModel::SetSelected(KinModel* model, u32 on)
{
    if (!model)
        return;
    model->selected = on;
    ++model->changes;
}

void Beacon::FollowForPlayer(s32 player, void* presentation)
{
    if (player < 0 || player > 1)
        return;
    if (!sFollowed[player])
        ++sMade[player];
    sFollowed[player] = presentation;
}

void EKin::FreeCachedBodies()
{
    sCachedBodies = 0;
    RegistryStubTrace("EKin FreeCachedBodies");
}
