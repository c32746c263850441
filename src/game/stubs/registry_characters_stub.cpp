// Stand-in characters: records the instances, selections and markers the registry asks for.
#include "stubs/registry_characters_stub.h"

#include "stubs/registry_ui_stub.h"

u32 KinSharedResources::sTaken;
u32 KinSharedResources::sLoads;

void KinSharedResources::Load()
{
    sTaken = 1;
    ++sLoads;
}

void KinSharedResources::Release() { sTaken = 0; }

void KinModel::SetSelected(KinModel* model, u32 on)
{
    if (!model)
        return;
    model->selected = on;
    ++model->changes;
}

