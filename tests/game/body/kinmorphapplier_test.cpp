// The body-morph applier: the body, head and face weight rules and the (slot, group) pairs of each kind, on
// part instances bound to models of the models set.
#include <cmath>
#include <limits>
#include <memory>

#include "../../engine/model/model_test_support.h"
#include "body/kinmorphapplier.h"
#include "description/kindescription.h"
#include "scene/e_istaticmodel.h"

using namespace modeltest;

namespace kinmorphapplier_test {

// Comparisons with NaN are false, so it probes how each rule treats a value that falls in no
// range.
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kPreset = 0.3f;   // a weight no rule gives, so that a rule's zeros show

// A lattice of 4 points an axis whose morph group offers `targets` targets (its channels).
Bytes Group(u32 targets)
{
    // The count passed is one more than the number of targets: a group of 3 targets passes 4. Each
    // step of f shifts the points by 1 along x, so no two shapes are alike.
    return LatticeRecord(10, 4, 4, 4, targets + 1, [](u32 f, u32 x, u32 y, u32 z) {
        return EVector3{ f32(x) + f32(f), f32(y), f32(z) };
    });
}

// The models set ready; parts are instances bound to models entered under ids, each model with morph groups
// of the given target counts, every channel preset to kPreset.
class MorphApplierTest : public ModelTest {
protected:
    // The base fixture must be ready before the models set is opened on top of it.
    void SetUp() override
    {
        ModelTest::SetUp();
        ERModel::InstallReader();
        gModelSet.Init("models");
    }

    // Teardown runs from the users to the used: the instances go first because they are bound to
    // models in the set, then the set's contents, and the base fixture last.
    void TearDown() override
    {
        for (auto& part : owned)
            part.reset();
        gModelSet.PurgeAll();
        gShaderSet.PurgeAll();
        DestroyTableResources(gModelSet);
        gModelSet.Shutdown();
        ModelTest::TearDown();
    }

    // Builds a model with one morph group per entry of groupTargets, enters it in the set and
    // binds a new instance to it in `slot`. Reusing a slot replaces the old instance, so pointers
    // returned earlier for that slot no longer hold. `slot` must be below kSlots.
    EIStaticModel* Part(u32 slot, std::vector<u32> groupTargets)
    {
        ModelSpec spec;
        spec.bones = { -1 };
        spec.entries.push_back({ Entry(0, { 1.5f, 1.5f, 1.5f }) });
        for (u32 targets : groupTargets)
            spec.lattices.push_back(Group(targets));
        ERModel* model = ReadModel(spec);
        EXPECT_NE(model, nullptr);
        const u32 id = nextId++;   // a fresh id a model: a case may bind a slot again
        // SetModel looks the model up by id, so it has to be entered first.
        gModelSet.AddResource(model, id);
        owned[slot] = std::make_unique<EIStaticModel>();
        owned[slot]->SetModel(id, nullptr, 0, nullptr);
        EXPECT_EQ(owned[slot]->GetModel(), model);
        // The weights live in the model, not in the instance. As each call makes its own model,
        // writing to one slot cannot show up in another.
        for (u32 g = 0; g < groupTargets.size(); ++g)
            for (u32 t = 0; t < groupTargets[g]; ++t)
                model->SetMorphChannel(g, s32(t), kPreset);
        parts[slot] = owned[slot].get();
        return parts[slot];
    }

    // Reads without checks, so the slot must have been filled by Part and the group must exist.
    f32 Weight(u32 slot, u32 group, u32 target) const
    {
        return parts[slot]->GetModel()->GetMorphGroups()[group].GetChannel(s32(target));
    }

    u32                            nextId = 0xB0D0;
    // The plain table handed to the applier, with null for an empty slot. The instances themselves
    // belong to `owned`.
    EIStaticModel*                 parts[KinMorphApplier::kSlots] = {};
    std::unique_ptr<EIStaticModel> owned[KinMorphApplier::kSlots];
};

// ---- Body rule -------------------------------------------------------------------------------------------

TEST_F(MorphApplierTest, TheBodyRuleShowsOneTargetAndClearsTheOthers)
{
    // Below 1 target 1 gets 1 - value, so 0.25 gives 0.75; above 1 and up to 2 target 0 gets value
    // - 1, so 1.5 gives 0.5. At exactly 1, outside 0 to 2 and for NaN, all three targets are
    // cleared.
    struct Case {
        f32 value;
        f32 weights[3];
    } const cases[] = {
        { 0.25f, { 0.0f, 0.75f, 0.0f } }, { 0.0f, { 0.0f, 1.0f, 0.0f } }, { 1.5f, { 0.5f, 0.0f, 0.0f } },
        { 1.0f, { 0.0f, 0.0f, 0.0f } },   { 2.0f, { 1.0f, 0.0f, 0.0f } }, { -0.5f, { 0.0f, 0.0f, 0.0f } },
        { 2.5f, { 0.0f, 0.0f, 0.0f } },   { kNaN, { 0.0f, 0.0f, 0.0f } },
    };
    for (const Case& c : cases) {
        // A new part for each case brings the preset 0.3 back, so an expected 0 proves that the
        // rule wrote it.
        Part(12, { 3 });   // torso pair (12, 0)
        KinMorphApplier applier;
        applier.SetParts(parts);
        applier.ApplyBodyKind(KinMorphApplier::kTorso, c.value);
        for (u32 t = 0; t < 3; ++t)
            EXPECT_FLOAT_EQ(Weight(12, 0, t), c.weights[t]) << "value " << c.value << " target " << t;
    }
}

TEST_F(MorphApplierTest, TheBodyRuleReportsWhetherItsTargetExistsAndSkipsMissingGroupsAndParts)
{
    Part(12, { 1 });     // only target 0
    Part(1, { 7 });      // no group 1
    KinMorphApplier applier;
    applier.SetParts(parts);
    // 0.25 asks for target 1, which a group of one target lacks. The result is false, but target 0
    // has still changed from the preset to 0.
    EXPECT_FALSE(applier.ApplyBodyRule(12, 0, 0.25f)) << "target 1 does not exist";
    EXPECT_FLOAT_EQ(Weight(12, 0, 0), 0.0f) << "the other targets are still cleared";
    EXPECT_TRUE(applier.ApplyBodyRule(12, 0, 1.5f));
    EXPECT_FLOAT_EQ(Weight(12, 0, 0), 0.5f);

    // The part is there but has only group 0, so asking for group 1 must fail without falling back
    // to another group.
    EXPECT_FALSE(applier.ApplyBodyRule(1, 1, 0.25f));
    for (u32 t = 0; t < 7; ++t)
        EXPECT_FLOAT_EQ(Weight(1, 0, t), kPreset) << "group 0 is not the pair's";

    EXPECT_FALSE(applier.ApplyBodyRule(7, 1, 0.25f)) << "an empty slot";
    EXPECT_FALSE(applier.ApplyBodyRule(26, 0, 0.25f)) << "past the table";
    KinMorphApplier without;
    EXPECT_FALSE(without.ApplyBodyRule(12, 0, 1.5f)) << "no table";
}

// Each kind touches its own pairs: a part in every slot with two groups of three targets shows which.
TEST_F(MorphApplierTest, EachBodyKindTouchesItsOwnSlotsAndGroups)
{
    // Slot 15 is shared: its group 0 follows the torso and its group 1 the legs. The head kind and
    // the unknown kind 7 have no pairs under the body rule, so they must leave everything at the
    // preset.
    struct Case {
        s32                                    kind;
        std::vector<std::pair<u32, u32>>       pairs;
    } const cases[] = {
        { KinMorphApplier::kTorso, { { 1, 1 }, { 7, 1 }, { 9, 1 }, { 12, 0 }, { 20, 1 }, { 24, 1 }, { 10, 0 },
                                     { 13, 0 }, { 22, 0 }, { 23, 0 }, { 25, 0 }, { 15, 0 } } },
        { KinMorphApplier::kArms, { { 8, 0 }, { 11, 0 }, { 14, 0 }, { 21, 0 }, { 8, 1 }, { 11, 1 }, { 14, 1 }, { 21, 1 } } },
        { KinMorphApplier::kLegs, { { 15, 1 }, { 17, 0 } } },
        { KinMorphApplier::kHead, {} },
        { 7, {} },
    };
    for (const Case& c : cases) {
        // All slots are rebuilt for each kind, or the weights written for the previous kind would
        // still be showing.
        for (u32 slot = 0; slot < KinMorphApplier::kSlots; ++slot)
            Part(slot, { 3, 3 });
        KinMorphApplier applier;
        applier.SetParts(parts);
        applier.ApplyBodyKind(c.kind, 0.25f);
        for (u32 slot = 0; slot < KinMorphApplier::kSlots; ++slot)
            for (u32 g = 0; g < 2; ++g) {
                bool listed = false;
                for (const auto& p : c.pairs)
                    listed = listed || (p.first == slot && p.second == g);
                // The value 0.25 puts 0.75 on target 1, so that one target tells a touched group
                // from one still at 0.3.
                EXPECT_FLOAT_EQ(Weight(slot, g, 1), listed ? 0.75f : kPreset)
                    << "kind " << c.kind << " slot " << slot << " group " << g;
            }
    }
}

// ---- Head rule -------------------------------------------------------------------------------------------

TEST_F(MorphApplierTest, TheHeadRuleBlendsTwoNeighbouringShapesAroundTheBaseShape)
{
    // The base shape sits at value 3 and has no target. Below it, whole value k is target k; above
    // it, target k - 1. So 5.5 lies between 5 and 6 and gives targets 4 and 5 half each, while
    // 3.25 gives target 3 just 0.25. Values beyond either end are held at the last shape, and NaN
    // clears all seven.
    struct Case {
        f32 value;
        f32 weights[7];
    } const cases[] = {
        { 5.5f, { 0, 0, 0, 0, 0.5f, 0.5f, 0 } }, { 3.25f, { 0, 0, 0, 0.25f, 0, 0, 0 } },
        { 8.0f, { 0, 0, 0, 0, 0, 0, 1.0f } },    { 7.5f, { 0, 0, 0, 0, 0, 0, 1.0f } },
        { 2.5f, { 0, 0, 0.5f, 0, 0, 0, 0 } },    { 3.0f, { 0, 0, 0, 0, 0, 0, 0 } },
        { 0.0f, { 1.0f, 0, 0, 0, 0, 0, 0 } },    { -2.0f, { 1.0f, 0, 0, 0, 0, 0, 0 } },
        { 6.0f, { 0, 0, 0, 0, 0, 1.0f, 0 } },    { kNaN, { 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        Part(1, { 7 });
        KinMorphApplier applier;
        applier.SetParts(parts);
        applier.ApplyHead(c.value);
        for (u32 t = 0; t < 7; ++t)
            EXPECT_FLOAT_EQ(Weight(1, 0, t), c.weights[t]) << "value " << c.value << " target " << t;
    }
}

TEST_F(MorphApplierTest, TheHeadRuleLeavesShortGroupsAndOtherSlotsAlone)
{
    // The rule needs seven targets. A shorter group is left wholly untouched, unlike the body
    // rule, which clears what it finds.
    Part(1, { 6 });      // a head group of 6 targets
    Part(12, { 7 });     // takes the rule, but is not among the head kind's slots
    Part(10, { 7 });     // does not take the rule
    KinMorphApplier applier;
    applier.SetParts(parts);
    applier.ApplyHead(5.5f);
    for (u32 t = 0; t < 6; ++t)
        EXPECT_FLOAT_EQ(Weight(1, 0, t), kPreset) << t;
    for (u32 t = 0; t < 7; ++t) {
        EXPECT_FLOAT_EQ(Weight(12, 0, t), kPreset) << t;
        EXPECT_FLOAT_EQ(Weight(10, 0, t), kPreset) << t;
    }
    // Called directly, the rule does work on slot 12, so the preset seen above came from the head
    // kind's slot list. Slot 10 is refused by the rule itself, even with seven targets.
    EXPECT_TRUE(applier.ApplyHeadRule(12, 0, 5.5f));
    EXPECT_FLOAT_EQ(Weight(12, 0, 4), 0.5f);
    EXPECT_FALSE(applier.ApplyHeadRule(10, 0, 5.5f));
    EXPECT_FALSE(applier.ApplyHeadRule(1, 0, 5.5f));
}

TEST_F(MorphApplierTest, TheHeadKindTakesGroupZeroOfItsThirteenSlots)
{
    for (u32 slot = 0; slot < KinMorphApplier::kSlots; ++slot)
        Part(slot, { 7 });
    KinMorphApplier applier;
    applier.SetParts(parts);
    // At value 0 the rule gives target 0 full weight, so one target per slot is enough to see who
    // was visited.
    applier.ApplyHead(0.0f);
    const u32 headSlots[] = { 0, 1, 2, 3, 4, 5, 6, 7, 9, 18, 19, 20, 24 };
    for (u32 slot = 0; slot < KinMorphApplier::kSlots; ++slot) {
        bool listed = false;
        for (u32 s : headSlots)
            listed = listed || s == slot;
        EXPECT_FLOAT_EQ(Weight(slot, 0, 0), listed ? 1.0f : kPreset) << "slot " << slot;
    }
}

// ---- A whole description ---------------------------------------------------------------------------------

TEST_F(MorphApplierTest, ABodyTakesTorsoArmsLegsAndHeadFromTheDescription)
{
    // Slot 1 carries both uses at once, so the head and torso results must not overwrite each
    // other. The slots left empty are simply passed over.
    Part(1, { 7, 3 });   // head: head group 0, torso group 1
    Part(8, { 3, 3 });   // arms
    Part(17, { 3 });     // legs
    KinDescription description{};
    // Traced through the rules, torso 1.5 gives target 0 a weight of 0.5, arms 0.25 give target 1
    // a weight of 0.75 in both groups, legs 2.0 give target 0 full weight, and head 4.0 gives
    // target 3 full weight.
    description.morphTorso = 1.5f;
    description.morphArms = 0.25f;
    description.morphLegs = 2.0f;
    description.morphHead = 4.0f;
    KinMorphApplier applier;
    applier.SetParts(parts);
    applier.ApplyBody(description);
    EXPECT_FLOAT_EQ(Weight(1, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(Weight(8, 0, 1), 0.75f);
    EXPECT_FLOAT_EQ(Weight(8, 1, 1), 0.75f);
    EXPECT_FLOAT_EQ(Weight(17, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(Weight(1, 0, 3), 1.0f);
    EXPECT_TRUE(parts[1]->GetModel()->AreWeightsDirty()) << "the model's morph steps pick the weights up";
}

// ---- Face rule -------------------------------------------------------------------------------------------

TEST(KinMorphApplierFace, TheFaceRulePicksUpToTwoTargets)
{
    // Below 1 target 0 gets 1 - value; from 1 target 1 gets value - 1. Near the top two targets
    // share: 2.75 gives target 1 a weight of 3 - 2.75 = 0.25 and target 2 a weight of 0.75. A
    // target with weight 0 still counts, as at 1.0 and 3.0. Outside 0 to 3, and for NaN, the count
    // is 0.
    struct Case {
        f32 value;
        u32 count;
        s32 first;
        f32 firstWeight;
        s32 second;
        f32 secondWeight;
    } const cases[] = {
        { 0.25f, 1, 0, 0.75f, -1, 0.0f }, { 1.25f, 1, 1, 0.25f, -1, 0.0f }, { 1.0f, 1, 1, 0.0f, -1, 0.0f },
        { 2.75f, 2, 1, 0.25f, 2, 0.75f }, { 3.0f, 2, 1, 0.0f, 2, 1.0f },     { -0.1f, 0, -1, 0.0f, -1, 0.0f },
        { 3.5f, 0, -1, 0.0f, -1, 0.0f },  { kNaN, 0, -1, 0.0f, -1, 0.0f },
    };
    for (const Case& c : cases) {
        // The outputs start at 99, a value no case expects, so the test also proves that unused
        // ones are set to target -1 and weight 0.
        s32 first = 99, second = 99;
        f32 firstWeight = 99, secondWeight = 99;
        EXPECT_EQ(KinMorphApplier::FaceWeights(c.value, first, firstWeight, second, secondWeight), c.count) << c.value;
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_FLOAT_EQ(firstWeight, c.firstWeight) << c.value;
        EXPECT_EQ(second, c.second) << c.value;
        EXPECT_FLOAT_EQ(secondWeight, c.secondWeight) << c.value;
    }
}

}   // namespace kinmorphapplier_test
