// The censor boxes of a person (see kin/kincensor.h) and the animation controller's censor update and draw.
#include "kin/kincensor.h"

#include <cmath>

#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"
#include "graphics/e_screenboxes.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"

namespace kincensor {

namespace {

// The four numbers that follow are indexes and values of the person's data and of the world
// globals. They must match what the simulation stores under them, as nothing here checks them.
constexpr u32 kFieldCensor = 30;
constexpr u32 kFieldOutfit = 8;
constexpr s32 kOutfitNaked = 1;
constexpr s32 kGlobalPeriod = 4;
constexpr s16 kPeriodNight = 2;                 // the boxes' mode flag
constexpr u32 kViewWordCensored = 2;            // holds the camera fade (kin/kindraw.h)

// Each region: its centre from A and B (a A + b B) or the point C or D, and its half-sizes in size units.
struct Region {
    // The weights count only while point is -1. For 2 or 3 the centre is C or D itself and the
    // weights are ignored.
    u32 bit;
    f32 weightA, weightB;
    s32 point;                                   // -1: the blend of A and B; 2: C; 3: D
    f32 halfWidth, halfHeight;
};
// Table order is the order of the boxes. Each blended row's weights add up to 1, so the centre
// stays on the line through A and B. With A at y 300 and B at y 200, the groin box is centred at
// 295 and the wide box at 320, beyond A on the side away from B.
constexpr Region kRegions[kRegionCount] = {
    {kRegionGroin, 0.95f, 0.05f, -1, 0.39f, 0.36f},
    {kRegionChest, 0.2f, 0.8f, -1, 0.41f, 0.34f},
    {kRegionWide, 1.2f, -0.2f, -1, 0.67f, 0.67f},
    {kRegionBoneC, 0.0f, 0.0f, 2, 0.37f, 0.37f},
    {kRegionBoneD, 0.0f, 0.0f, 3, 0.37f, 0.37f},
};

// A bone's place moved along its own axes (the first three rows of its matrix; the fourth is its place).
void Offset(const EMatrix4& bone, f32 alongFirst, f32 alongSecond, f32* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = bone.At(3, i) + alongFirst * bone.At(0, i) + alongSecond * bone.At(1, i);
}

// The clip w of a world point (row vectors: w = p . column 3 + m33).
f32 ClipW(const EViewCamera& camera, const f32* p)
{
    const EMatrix4& m = camera.GetViewProjection();
    return p[0] * m.At(0, 3) + p[1] * m.At(1, 3) + p[2] * m.At(2, 3) + m.At(3, 3);
}

} // namespace

u32 RegionBits(u32 field, bool naked, bool female)
{
    // The mask drops 0x80, which asks for no region. A field of 0x80 alone gives 0 for a dressed
    // person, 0x1 for a naked man and 0x3 for a naked woman.
    u32 bits = field & kRegionBits;
    if (naked) {
        bits |= kRegionGroin;
        if (female)
            bits |= kRegionChest;
    }
    return bits;
}

u32 ModeFlag()
{
    // Before the world globals exist the flag is 0, as by day.
    return gWorldGlobals && gWorldGlobals->GetGlobal(kGlobalPeriod) == kPeriodNight ? 1 : 0;
}

f32 SizeUnit(f32 projectionScale, f32 depth)
{
    // A projection scale of 640 at depth 8 gives 1.1 x 640 / 8 = 88, so the groin box is 34.32
    // wide to each side of its centre. The absolute value keeps half-sizes from turning negative.
    return depth != 0.0f ? std::fabs(kUnitFactor * projectionScale / depth) : 0.0f;
}

u32 LayOutBoxes(u32 bits, const f32* a, const f32* b, const f32* c, const f32* d, f32 unit, Box* out)
{
    u32 count = 0;
    for (const Region& region : kRegions) {
        if ((bits & region.bit) == 0)
            continue;
        // Boxes are packed without gaps, so out needs room for kRegionCount entries when every bit
        // is set.
        Box& box = out[count++];
        box.bit = region.bit;
        for (int i = 0; i < 2; ++i)
            box.centre[i] = region.point == 2   ? c[i]
                            : region.point == 3 ? d[i]
                                                : region.weightA * a[i] + region.weightB * b[i];
        box.half[0] = region.halfWidth * unit;
        box.half[1] = region.halfHeight * unit;
    }
    return count;
}

f32 ProjectionScale(const EViewCamera& camera)
{
    return camera.GetProjectionMatrix().m[0] * camera.GetLogicalViewportTransform()[0];
}

bool BodyPoints(const EMatrix4* bones, u32 boneCount, f32 out[4][3])
{
    // The count is tested before any bone is read, since bone 51 is indexed below.
    if (!bones || boneCount < kMinBones)
        return false;
    Offset(bones[kBoneA], 0.0f, 0.1f, out[0]);
    Offset(bones[kBoneB], -0.1f, 0.05f, out[1]);
    Offset(bones[kBoneC], 0.0f, 0.1f, out[2]);
    Offset(bones[kBoneD], 0.0f, 0.1f, out[3]);
    return true;
}

u32 AddBoxes(const EMatrix4* bones, u32 boneCount, const EViewCamera& camera, u32 bits, u32 mode,
             EScreenBoxList& list)
{
    f32 points[4][3];
    // The region test comes first, so a field with nothing to draw costs no bone work. The points
    // are filled only once BodyPoints has answered true.
    if ((bits & kRegionBits) == 0 || !BodyPoints(bones, boneCount, points))
        return 0;
    f32 screen[4][3];
    // All four points must project, even when the chosen regions use just one of them.
    for (int i = 0; i < 4; ++i)
        if (!camera.ProjectToScreenDepth(points[i], screen[i], 0.0f))
            return 0;
    f32 middle[3];
    for (int i = 0; i < 3; ++i)
        middle[i] = 0.5f * (points[0][i] + points[1][i]);
    // One unit, taken at the midpoint of A and B, sizes every box, including those centred on C
    // and D.
    const f32 unit = SizeUnit(ProjectionScale(camera), ClipW(camera, middle));
    // All boxes share the smaller of the depths of A and B.
    const f32 depth = screen[0][2] < screen[1][2] ? screen[0][2] : screen[1][2];
    Box boxes[kRegionCount];
    const u32 count = LayOutBoxes(bits, screen[0], screen[1], screen[2], screen[3], unit, boxes);
    u32 added = 0;
    for (u32 i = 0; i < count; ++i) {
        const Box& box = boxes[i];
        const f32 corner0[2] = {box.centre[0] - box.half[0], box.centre[1] - box.half[1]};
        const f32 corner1[2] = {box.centre[0] + box.half[0], box.centre[1] + box.half[1]};
        added += list.Add(corner0, corner1, depth, mode) ? 1 : 0;
    }
    return added;
}

} // namespace kincensor

// ---- The controller's side ---------------------------------------------------------------------------------

namespace {

bool HasCensorSkeleton(const EKin& kin)
{
    const EAnimPlayer& player = kin.animPlayer;
    return player.GetCharacter() && player.GetBoneCount() >= kincensor::kMinBones;
}

} // namespace

void KinAnimController::UpdateCensor()
{
    EKin*   kin = InstanceKin();
    Person* person = OwnerPerson();
    // Bone 51 places a box: a shorter skeleton is left alone (and drawn as it is).
    if (!kin || !person || !HasCensorSkeleton(*kin))
        return;
    kin->SetBodyDrawSuppressed(false);
    // The cast keeps the low 16 bits, so a negative value does not spread its sign into higher
    // bits.
    const u32 field = u16(person->GetPersonData(kincensor::kFieldCensor));
    censorActive = (field & kincensor::kActiveBits) != 0 ? 1 : 0;
    // Any set bit of the field holds the camera fade, even one outside kActiveBits. A field of
    // 0x20 leaves censorActive at 0, yet sets the view word to 2.
    kin->GetDrawRecords().censorViewWord = field != 0 ? kincensor::kViewWordCensored : 0;
}

void KinAnimController::DrawCensor(ERenderDevice* device)
{
    EKin*        kin = InstanceKin();
    Person*      person = OwnerPerson();
    EViewCamera* camera = ECamera::GetCurrentView();
    // censorActive comes from the last UpdateCensor, so being naked is not enough by itself: with
    // a field of 0 this returns here.
    if (!kin || !person || kin->IsBusy() || censorActive == 0 || !camera || !device || !gRenderer)
        return;
    if (!HasCensorSkeleton(*kin))
        return;
    const u32  field = u16(person->GetPersonData(kincensor::kFieldCensor));
    const bool naked = person->GetPersonData(kincensor::kFieldOutfit) == kincensor::kOutfitNaked;
    const bool female = kin->GetRigIndex() == 0;
    const u32  bits = kincensor::RegionBits(field, naked, female);
    const u32  mode = kincensor::ModeFlag();
    const EAnimPlayer& player = kin->animPlayer;
    EScreenBoxList&    boxes = gRenderer->GetScreenBoxes();
    if (kincensor::AddBoxes(player.GetBoneMatrices(), player.GetBoneCount(), *camera, bits, mode, boxes) == 0)
        return;
    boxes.Draw(device);
    // The camera is applied again after the boxes, so that what is drawn next starts from this
    // view's camera.
    camera->Apply(device);
}
