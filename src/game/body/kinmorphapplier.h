// The body-morph applier: turns a description's shape values into morph weights on a body's part models.
//
// A description holds morph values for the torso, arms and legs (0..2, neutral 1), the head (0..7, neutral
// 3) and four face features (0..3, neutral 1). The body and the editor's preview make an applier on the
// stack, hand it their table of 26 part instances (one a body-part slot, `KinPartCategory`; empty entries are
// skipped) and apply one or more kinds. Each kind touches a fixed list of (slot, morph group) pairs; a
// group's targets are the channels of the model's morph lattice of that index, so a weight written here is
// picked up by the model's morph steps (BeginMorph ... EndMorph), which the caller runs.
//
// The face features are applied by the body itself through morph-target models; `FaceWeights` is the rule
// that picks their targets. Application thread only.
#pragma once

#include "base/e_types.h"

class EIStaticModel;
struct KinDescription;

class KinMorphApplier {
public:
    static constexpr u32 kSlots = 26;

    enum Kind : s32 {
        kTorso = 0,
        kArms = 1,
        kHead = 2,
        kLegs = 3,
    };

    KinMorphApplier() = default;
    ~KinMorphApplier() { mParts = nullptr; }
    KinMorphApplier(const KinMorphApplier&) = delete;
    KinMorphApplier& operator=(const KinMorphApplier&) = delete;

    void SetParts(EIStaticModel* const* parts) { mParts = parts; }   // kSlots entries, or null for none

    void ApplyBody(const KinDescription& description);   // torso, arms, legs, then the head
    void ApplyBodyKind(s32 kind, f32 value);             // torso, arms or legs; any other kind: nothing
    void ApplyHead(f32 value);

    // The face rule: how many targets (0..2) the value shows, each as an index 0..2 with its weight; a
    // target not shown is -1 with weight 0.
    static u32 FaceWeights(f32 value, s32& firstTarget, f32& firstWeight, s32& secondTarget, f32& secondWeight);

    // The rules on one (slot, group) pair; each answers whether it set the weight it chose.
    bool ApplyBodyRule(u32 slot, u32 group, f32 value) const;
    bool ApplyHeadRule(u32 slot, u32 group, f32 value) const;

private:
    EIStaticModel* const* mParts = nullptr;
};
