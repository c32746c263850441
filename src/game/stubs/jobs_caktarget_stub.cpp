// Stand-in for the create-a-character screen (see stubs/jobs_caktarget_stub.h).
#include "stubs/jobs_caktarget_stub.h"

#include "marker/beaconmodel.h"

u32 CAKTarget::sLive = 0;

CAKTarget::CAKTarget(s32 screenMode) : mode(screenMode) { ++sLive; }

CAKTarget::~CAKTarget()
{
    delete marker;
    --sLive;
}

bool CAKTarget::IsGeneticsArrangement() const
{
    if (focusScreen == kFamilyView || focusScreen == kGeneticsView)
        return false;
    return focusControl >= 2 && focusControl <= 8;
}

bool CAKTarget::IsMirrorShown() const
{
    if (focusScreen == kFamilyView)
        return false;
    return focusControl > 8 || focusControl < 2;
}

u32 CAKTarget::GetShownPreviews() const { return focusScreen == kFamilyView ? 0xFu : 1u << (currentPreview & 3); }

void CAKTarget::DrawMarker(ERenderDevice* device, const f32 position[3])
{
    // Made at its first draw, on the Application thread: the load jobs construct the screen on the
    // Background thread, where the models set is not asked.
    if (!marker) {
        marker = new BeaconModel();
        if (!marker)
            return;
        marker->SetModel(kMarkerModel);
        marker->spinEnabled = 1;
    }
    for (int i = 0; i < 3; ++i)
        marker->position[i] = position[i];
    marker->Draw(device);
}
