// The wall cutaway region (see lot/cutawayregion.h).
#include "lot/cutawayregion.h"

#include <cmath>

#include "lot/walls.h"
#include "math/e_cullvolume.h"
#include "math/e_vector.h"

// Turns the inputs of one view into a segment on the floor and derives the shared cutaway records
// from it. Update asks the installed source for the inputs and hands them to Compute, which picks
// the segment from the cursor, from the steered person, or from the person and a nearby object.
// Raised to the cursor's height, the segment becomes the quad for gCullVolume, while its focus
// point ends the sight line and the fade band. The records are overwritten in place, so they
// describe the last computed view and nothing earlier.
CutawayState gCutawayState;

namespace {

void (*gSource)(s32 view, CutawayInputs* out) = nullptr;

constexpr f32 kSteeringNear = 0.25f;
constexpr f32 kPlainNear = 1.5f;
constexpr f32 kPlainFar = 0.25f;
constexpr f32 kObjectReach = 2.0f;     // an object within this of the person on both axes joins the region
constexpr f32 kWidening = 0.4f;
constexpr f32 kPointHeight = 0.5f;
constexpr s32 kNotSteering[2] = {0, 8};

// Keeps the four switches in step. Switching off leaves the geometry of the last computed view in
// place, so a reader has to test the switch first.
void SetEnabled(s32 enabled)
{
    gCullVolume.SetEnabled(enabled);
    gLineSegment.SetEnabled(enabled);
    gFadeVolume.enabled = enabled;
    gCutawayState.enabled = u32(enabled);
}

} // namespace

namespace CutawayRegion {

void SetSource(void (*source)(s32 view, CutawayInputs* out)) { gSource = source; }

void Update(s32 view)
{
    CutawayInputs in;
    if (!gSource) {
        SetEnabled(0);
        return;
    }
    // The source starts from the struct's default values, so a field it leaves alone counts as
    // option on, no camera and nothing steered.
    gSource(view, &in);
    Compute(in);
}

void Compute(const CutawayInputs& in)
{
    CutawayState& s = gCutawayState;
    SetEnabled(in.directorBusy || in.nestedState ? 0 : 1);
    // Returning here leaves the last view's geometry and its `changed` flag as they were.
    if (!in.optionEnabled || !in.hasCamera) {
        SetEnabled(0);
        return;
    }
    WallFadeTuning* tuning = in.directControl ? &WallFadeTuning::sDirectControl : &WallFadeTuning::sClassic;
    WallFadeTuning::sActive = tuning;
    tuning->Recompute();
    s.volumeLength = tuning->volumeLength;
    s.volumeWidth = tuning->volumeWidth;
    s.range = tuning->range;
    s.near = tuning->near;
    s.invRange = tuning->invRange;
    s.standAt = tuning->standAt;
    s.cutBelow = tuning->cutBelow;
    s.cutValue = tuning->cutValue;
    s.mode = tuning->mode;
    s.kind = 3;
    for (s32 i = 0; i < 3; ++i) {
        s.eye[i] = in.eye[i];
        s.cameraFocus[i] = in.cameraFocus[i];
    }

    // The cursor's segment across the view.
    f32 across[2] = {in.viewDirection[1], -in.viewDirection[0]};
    // `across` is the view direction turned by a quarter: a view along (1, 0) gives (0, -1). With
    // a cursor at (10, 20) and width 2 the segment runs from (10, 21) to (10, 19). A zero view
    // direction is not normalised, which avoids a division by zero and shrinks the segment to the
    // cursor point.
    const f32 length = std::sqrt(across[0] * across[0] + across[1] * across[1]);
    if (length > 0.0f) {
        across[0] /= length;
        across[1] /= length;
    }
    const f32 half = in.cursor[2] / 2.0f;
    f32 centre[2] = {in.cursor[0], in.cursor[1]};
    f32 a[2] = {centre[0] - across[0] * half, centre[1] - across[1] * half};
    f32 b[2] = {centre[0] + across[0] * half, centre[1] + across[1] * half};
    f32 top = in.cursor[3];
    f32 focus[2] = {centre[0], centre[1]};
    s.singleTarget = 1;
    s.instances[0] = in.hasFocusedObject ? in.focused : nullptr;
    s.instances[1] = in.hasFocusedObject ? in.container : nullptr;

    // A focus effect makes modes 0 and 8 count as steering, but without a control object the view
    // stays idle and keeps the cursor's segment.
    const bool idle = !in.hasControl || ((in.controlMode == kNotSteering[0] || in.controlMode == kNotSteering[1]) &&
                                         !in.focusEffect);
    if (idle) {
        s.nearFactor = kPlainNear;
    } else {
        s.nearFactor = kSteeringNear;
        if (in.steersPerson && !in.hasFocusedObject) {
            a[0] = in.person[0] - across[0] * half;
            a[1] = in.person[1] - across[1] * half;
            b[0] = in.person[0] + across[0] * half;
            b[1] = in.person[1] + across[1] * half;
            focus[0] = in.person[0];
            focus[1] = in.person[1];
        } else if (in.steersPerson && std::fabs(in.objectCentre[0] - in.person[0]) <= kObjectReach &&
                   std::fabs(in.objectCentre[1] - in.person[1]) <= kObjectReach) {
            const f32* p = in.person;
            const f32* o = in.objectCentre;
            // The ends are ordered along `across`, so `a` has the smaller projection, as in the
            // cursor's segment, and the quad keeps its winding whichever side the object is on.
            // With an object more than 2 units away on either axis this branch is not taken and
            // the cursor's segment stays.
            const bool objectFirst = o[0] * across[0] + o[1] * across[1] < p[0] * across[0] + p[1] * across[1];
            const f32* first = objectFirst ? o : p;
            const f32* second = objectFirst ? p : o;
            a[0] = first[0];
            a[1] = first[1];
            b[0] = second[0];
            b[1] = second[1];
            focus[0] = (p[0] + o[0]) / 2.0f;
            focus[1] = (p[1] + o[1]) / 2.0f;
            s.singleTarget = 0;
        }
    }
    if (in.focusEffect) {
        // Both ends move outward and the top rises, so a segment of length 2 becomes 2.8 long.
        a[0] -= across[0] * kWidening;
        a[1] -= across[1] * kWidening;
        b[0] += across[0] * kWidening;
        b[1] += across[1] * kWidening;
        top += kWidening;
        s.widened = 1;
        s.farFactor = 0.0f;
    } else {
        s.widened = 0;
        s.farFactor = kPlainFar;
    }

    s.baseStart[0] = a[0];
    s.baseStart[1] = a[1];
    s.baseEnd[0] = b[0];
    s.baseEnd[1] = b[1];
    const EVector3 eye{in.eye[0], in.eye[1], in.eye[2]};
    const EVector3 quad[4] = {{a[0], a[1], 0.0f}, {b[0], b[1], 0.0f}, {b[0], b[1], top}, {a[0], a[1], top}};
    gCullVolume.exempt1 = s.instances[0];
    gCullVolume.exempt2 = s.instances[1];
    gCullVolume.BuildFromEye(eye, quad);
    const f32 point[3] = {focus[0], focus[1], kPointHeight};
    gLineSegment.Set(in.eye, point);

    // The fade band the wall faces read: from the eye to the focus, the tuning's constants.
    for (s32 i = 0; i < 3; ++i)
        gFadeVolume.pointA[i] = in.eye[i];
    gFadeVolume.pointB[0] = focus[0];
    gFadeVolume.pointB[1] = focus[1];
    gFadeVolume.pointB[2] = top;
    gFadeVolume.up[0] = gFadeVolume.up[1] = 0.0f;
    gFadeVolume.up[2] = 1.0f;
    gFadeVolume.widthA = tuning->volumeWidth;
    gFadeVolume.widthB = tuning->volumeWidth;
    gFadeVolume.margin = tuning->volumeLength;
    gFadeVolume.distanceBias = tuning->near;
    gFadeVolume.fadeScale = tuning->invRange;
    gFadeVolume.opaqueLimit = tuning->standAt;
    gFadeVolume.lowerLimit = tuning->cutBelow;
    gFadeVolume.floorAlpha = tuning->cutValue;
    gFadeVolume.spatialMode = s32(tuning->mode);
    gFadeVolume.planeCount = 3;
    gFadeVolume.dirty = 1;

    s.focus[0] = focus[0];
    s.focus[1] = focus[1];
    s.focus[2] = top;
    s.changed = 1;
}

} // namespace CutawayRegion
