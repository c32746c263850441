// The character cursor's trail markers (see livetools/trailmarker.h).
#include "livetools/trailmarker.h"

#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"

// One timer drives both the size and the fade of the marker: Place fills it, Update drains it only
// once fading is set, and zero hides the marker, which is the state Reset sets up.
TrailMarker::TrailMarker()
{
    if (gModelSet.IsInitialised())
        model = EStorableCast<ERModel>(gModelSet.GetAndWait(kModel));
    referenced = model != nullptr;
}

TrailMarker::~TrailMarker()
{
    if (referenced && gModelSet.IsInitialised())
        gModelSet.ReleaseById(kModel);
}

void TrailMarker::Place(const f32 point[3], bool isRipple)
{
    for (int i = 0; i < 3; ++i)
        position[i] = point[i];
    timer = kLife;
    fading = 0;
    ripple = isRipple ? 1 : 0;
}

void TrailMarker::Reset()
{
    fading = 1;
    timer = 0.0f;
}

void TrailMarker::Update(f32 dt)
{
    // A model that became resident later is used without a reference of the marker's own.
    if (!model && gModelSet.IsInitialised())
        model = EStorableCast<ERModel>(gModelSet.FindById(kModel));
    if (!fading)
        return;
    timer -= dt;
    // The overshoot carries into the plain fade: a timer of 0.01 less a dt of 0.03 is -0.02, then
    // 0.48. Both scale formulas give about 1 here, so the size does not jump.
    if (ripple && timer <= 0.0f) {
        ripple = 0;
        timer += kLife;
    }
}

void TrailMarker::GetMatrix(EMatrix4* out) const
{
    EMatrix4::SetIdentity(*out);
    EMatrix4::ScaleRotation(*out, DrawScale());
    out->At(3, 0) = position[0];
    out->At(3, 1) = position[1];
    out->At(3, 2) = position[2];
}
