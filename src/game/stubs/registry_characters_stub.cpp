// Stand-in characters: records the instances, selections and markers the registry asks for.
#include "stubs/registry_characters_stub.h"


void KinModel::SetSelected(KinModel* model, u32 on)
{
    if (!model)
        return;
    model->selected = on;
    ++model->changes;
}

