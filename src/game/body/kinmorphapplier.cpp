/*
 * Turns shape values into channel weights on the morph groups of a body's part models. The body
 * kinds walk fixed tables of slot and group pairs and the head walks a list of slots; each entry
 * goes through a rule that looks up the model, picks targets and writes their weights. The table
 * of parts is the only state, so it must be set before applying, or every rule answers false and
 * nothing is written.
 */
#include "body/kinmorphapplier.h"

#include <cmath>

#include "description/kindescription.h"
#include "model/e_rmodel.h"
#include "scene/e_istaticmodel.h"

namespace {

struct MorphPair {
    u8 slot;
    u8 group;
};

// Slots 1, 7, 9, 20 and 24 also take the head shape, which is written to group 0, so the torso
// uses their group 1. Slot 15 is likewise split: group 0 for the torso, group 1 for the legs.
// Moving a pair to the other group would make one kind overwrite another.
constexpr MorphPair kTorsoPairs[] = { { 1, 1 },  { 7, 1 },  { 9, 1 },  { 12, 0 }, { 20, 1 }, { 24, 1 },
                                      { 10, 0 }, { 13, 0 }, { 22, 0 }, { 23, 0 }, { 25, 0 }, { 15, 0 } };
constexpr MorphPair kArmsPairs[] = { { 8, 0 }, { 11, 0 }, { 14, 0 }, { 21, 0 },
                                     { 8, 1 }, { 11, 1 }, { 14, 1 }, { 21, 1 } };
constexpr MorphPair kLegsPairs[] = { { 15, 1 }, { 17, 0 } };
constexpr u8        kHeadSlots[] = { 0, 2, 3, 4, 5, 6, 18, 19, 1, 7, 9, 20, 24 };

constexpr u32 kBodyTargets = 3;
constexpr u32 kHeadTargets = 7;   // shapes 0..7 without the base shape 3

// Only these slots carry a head-shaped morph group.
bool TakesHeadShape(u32 slot)
{
    return slot <= 7 || slot == 9 || slot == 12 || slot == 18 || slot == 19 || slot == 20 || slot == 24;
}

// The head shape's target: shape 3 is the base and has none.
s32 HeadTargetOf(s32 shape)
{
    if (shape == 3)
        return -1;
    // Shapes above the base move down one to close its gap: 4 gives target 3, 7 gives target 6.
    return shape < 3 ? shape : shape - 1;
}

template <size_t N>
void ApplyPairs(const KinMorphApplier& applier, const MorphPair (&pairs)[N], f32 value)
{
    for (const MorphPair& pair : pairs)
        applier.ApplyBodyRule(pair.slot, pair.group, value);
}

}   // namespace

void KinMorphApplier::ApplyBody(const KinDescription& description)
{
    ApplyBodyKind(kTorso, description.morphTorso);
    ApplyBodyKind(kArms, description.morphArms);
    ApplyBodyKind(kLegs, description.morphLegs);
    ApplyHead(description.morphHead);
}

void KinMorphApplier::ApplyBodyKind(s32 kind, f32 value)
{
    switch (kind) {
    case kTorso: ApplyPairs(*this, kTorsoPairs, value); break;
    case kArms: ApplyPairs(*this, kArmsPairs, value); break;
    case kLegs: ApplyPairs(*this, kLegsPairs, value); break;
    default: break;
    }
}

void KinMorphApplier::ApplyHead(f32 value)
{
    for (u8 slot : kHeadSlots)
        ApplyHeadRule(slot, 0, value);
}

// A value of 0.25 gives target 1 the weight 0.75; 1.5 gives target 0 the weight 0.5; exactly 1
// leaves every target at 0.
bool KinMorphApplier::ApplyBodyRule(u32 slot, u32 group, f32 value) const
{
    if (mParts == nullptr || slot >= kSlots || mParts[slot] == nullptr)
        return false;
    ERModel* model = mParts[slot]->GetModel();
    if (model == nullptr || group >= model->GetMorphGroupCount())
        return false;

    // Below 1 the first target thins, from 1 up the zeroth one fattens; 1 is the base shape. A value out of
    // range (a NaN included) shows the base shape.
    u32 target = 0;
    f32 weight = 0.0f;
    if (value >= 0.0f && value < 1.0f) {
        target = 1;
        weight = 1.0f - value;
    } else if (value >= 1.0f && value <= 2.0f) {
        weight = value - 1.0f;
    }

    // The targets not chosen are written as 0, which clears what an earlier value left. A group
    // with fewer than three channels gets only those it has, and the answer is false when the
    // chosen one is missing.
    const s32 channels = model->GetMorphChannelCount(group);
    for (u32 t = 0; t < kBodyTargets; ++t)
        if (s32(t) < channels)
            model->SetMorphChannel(group, s32(t), t == target ? weight : 0.0f);
    return s32(target) < channels;
}

// Blends the two shapes on either side of the value. At 4.25, shape 4 weighs 0.75 on target 3 and
// shape 5 weighs 0.25 on target 4. At 2.5 only target 2 is set, to 0.5, since the base shape makes
// up the rest.
bool KinMorphApplier::ApplyHeadRule(u32 slot, u32 group, f32 value) const
{
    if (mParts == nullptr || slot >= kSlots || !TakesHeadShape(slot) || mParts[slot] == nullptr)
        return false;
    ERModel* model = mParts[slot]->GetModel();
    if (model == nullptr || model->GetMorphGroupCount() == 0 || model->GetMorphChannelCount(group) < s32(kHeadTargets))
        return false;

    // A NaN would give no shape index at all: it shows the base head, as the neutral value does.
    if (std::isnan(value))
        value = 3.0f;
    // The clamp comes before the conversion to an integer, so the shape stays within 0..7 and the
    // target indexes inside the weights array.
    value = value < 0.0f ? 0.0f : value > 7.0f ? 7.0f : value;
    const s32 shape = s32(std::floor(value));
    const f32 weight = 1.0f - (value - f32(shape));

    f32 weights[kHeadTargets] = {};
    if (const s32 t = HeadTargetOf(shape); t >= 0)
        weights[t] = weight;
    // At exactly 7 the last shape has full weight and there is no next one to blend in.
    if (shape < 7)
        if (const s32 t = HeadTargetOf(shape + 1); t >= 0)
            weights[t] = 1.0f - weight;
    for (u32 t = 0; t < kHeadTargets; ++t)
        model->SetMorphChannel(group, s32(t), weights[t]);
    return true;
}

// At 0.25 target 0 weighs 0.75; at 2.25 target 1 weighs 0.75 and target 2 weighs 0.25. At exactly
// 1 the count is 1 though the weight is 0. A value outside 0..3, or a NaN, gives 0 targets.
u32 KinMorphApplier::FaceWeights(f32 value, s32& firstTarget, f32& firstWeight, s32& secondTarget,
                                 f32& secondWeight)
{
    firstTarget = secondTarget = -1;
    firstWeight = secondWeight = 0.0f;
    if (value >= 0.0f && value < 1.0f) {
        firstTarget = 0;
        firstWeight = 1.0f - value;
        return 1;
    }
    if (value >= 1.0f && value < 2.0f) {
        firstTarget = 1;
        firstWeight = value - 1.0f;
        return 1;
    }
    if (value >= 2.0f && value <= 3.0f) {
        firstTarget = 1;
        firstWeight = 3.0f - value;
        secondTarget = 2;
        secondWeight = value - 2.0f;
        return 2;
    }
    return 0;
}
