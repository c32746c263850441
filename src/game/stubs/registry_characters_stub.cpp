// Stand-in characters: records the instances, selections and markers the registry asks for.
#include "stubs/registry_characters_stub.h"

#include "simulator/objects/worldobjectimpl.h"
#include "stubs/registry_ui_stub.h"

u32 EKin::sSharedResources;
u32 EKin::sSharedLoads;
u32 EKin::sCachedBodies;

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

void EKin::FreeCachedBodies()
{
    sCachedBodies = 0;
    RegistryStubTrace("EKin FreeCachedBodies");
}

bool KinHeadPoint(const WorldObjectImpl* person, f32 out[3])
{
    if (!person || !person->IsOnLot())
        return false;
    FinePoint at{};
    person->GetPositionCopy(&at);
    // A floor level is three units high; level 1 stands on the ground.
    out[0] = f32(at.second) / 16.0f;
    out[1] = f32(at.first) / 16.0f;
    out[2] = f32(person->GetLevel() - 1) * 3.0f + kKinHeadHeight;
    return true;
}
