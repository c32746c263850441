// Stand-in characters: records the instances, selections and markers the registry asks for.
#include "stubs/registry_characters_stub.h"

#include "lot/lotlevel.h"
#include "simulator/objects/worldobjectimpl.h"
#include "stubs/chars_kinmarker_stub.h"
#include "stubs/registry_ui_stub.h"

void KinModel::SetSelected(KinModel* model, u32 on)
{
    if (!model)
        return;
    model->selected = on;
    ++model->changes;
}

bool KinHeadPoint(const WorldObjectImpl* person, f32 out[3])
{
    const f32 originY = gLotLevel ? gLotLevel->GetOriginY() : LotLevel::kOriginDefault;
    const f32 originX = gLotLevel ? gLotLevel->GetOriginX() : LotLevel::kOriginDefault;
    if (!KinMarker::StandPoint(person, originY, originX, out))
        return false;
    out[2] += kKinHeadHeight;
    return true;
}
