// Model resources: morph targets and their references, weights and the four morph steps, morph channels,
// and the shaders the groups give up and take again.
#include "model_test_support.h"

using namespace modeltest;

namespace rmodel_morph_test {

class ModelMorphTest : public ModelTest {
protected:
    // A set-less model of `records` sub-models, with its one reference; each record holds one entry of one
    // vertex at `at`.
    static ERModel* Model(u32 records, EVector3 at = EVector3{ 1.0f, 1.0f, 1.0f }, std::vector<Bytes> lattices = {})
    {
        ModelSpec spec;
        spec.bones.assign(records, -1);
        for (u32 i = 0; i < records; ++i)
            spec.entries.push_back({ Entry(0, { at.x, at.y, at.z }) });
        spec.lattices = std::move(lattices);
        ERModel* model = ReadModel(spec);
        EXPECT_NE(model, nullptr);
        return model;
    }

    // The four morph steps in turn, as the character code runs them.
    static bool RunMorph(ERModel& model)
    {
        model.BeginMorph();
        const bool computed = model.ComputeMorph();
        model.UpdateMorphGroups();
        model.EndMorph();
        return computed;
    }

    static EVector3 Deformed(ERModel& model, u32 record)
    {
        EVector3 p{ -99, -99, -99 };
        EXPECT_TRUE(model.GetSubModel(record).GetGroup(0).GetDeformPosition(0, 0, p));
        return p;
    }

    static EVector3 Position(ERModel& model, u32 record)
    {
        EVector3 p{ -99, -99, -99 };
        EXPECT_TRUE(model.GetSubModel(record).GetVertexPosition(0, p, 0, 0));
        return p;
    }
};

// A lattice of 4 points an axis with `frames` frames and id byte 10.
Bytes Lattice(u32 frames)
{
    return LatticeRecord(10, 4, 4, 4, frames, [](u32 f, u32 x, u32 y, u32 z) {
        return EVector3{ f32(x) + f32(f), f32(y), f32(z) };
    });
}

TEST_F(ModelMorphTest, WeightsAboveIndexElevenAreRefusedAndEqualWeightsChangeNothing)
{
    ERModel* model = Model(1);
    RunMorph(*model);                    // a new model starts dirty
    ASSERT_FALSE(model->AreWeightsDirty());

    EXPECT_FALSE(model->SetMorphWeight(12, 1.0f));
    EXPECT_FALSE(model->AreWeightsDirty());
    EXPECT_TRUE(model->SetMorphWeight(11, 0.5f));
    EXPECT_EQ(model->GetMorphWeight(11), 0.5f);
    EXPECT_TRUE(model->AreWeightsDirty());
    RunMorph(*model);
    EXPECT_TRUE(model->SetMorphWeight(11, 0.5f));
    EXPECT_FALSE(model->AreWeightsDirty());
    model->Destroy();
}

TEST_F(ModelMorphTest, AWeightedTargetDeltaIsAddedToTheBaseOncePerChange)
{
    ERModel* model = Model(2);
    ERModel* target = Model(2, EVector3{ 3.0f, 1.0f, 1.0f });
    target->MakeDeltaFrom(*model);
    EXPECT_FLOAT_EQ(Position(*target, 1).x, 2.0f) << "the target holds its delta";
    target->MakeDeltaFrom(*model);
    EXPECT_FLOAT_EQ(Position(*target, 1).x, 2.0f) << "only once";
    ASSERT_TRUE(model->AddMorphTarget(target, 3));
    model->SetMorphWeight(3, 0.5f);
    EXPECT_TRUE(RunMorph(*model));
    for (u32 r = 0; r < 2; ++r) {
        const EVector3 p = Deformed(*model, r);
        EXPECT_FLOAT_EQ(p.x, 2.0f) << r;
        EXPECT_FLOAT_EQ(p.y, 1.0f) << r;
        EXPECT_FLOAT_EQ(p.z, 1.0f) << r;
    }
    EXPECT_FLOAT_EQ(Position(*model, 0).x, 1.0f) << "the base stays";

    // Clean weights: the steps leave the deform positions alone, even with a new delta in the target.
    EXPECT_FALSE(model->AreWeightsDirty());
    ESubModelShader& t = target->GetSubModel(0).GetGroup(0);
    const f32 moved[4] = { 10.0f, 0.0f, 0.0f, 0.0f };
    std::memcpy(t.GetBlock(0).positions, moved, sizeof moved);
    RunMorph(*model);
    EXPECT_FLOAT_EQ(Deformed(*model, 0).x, 2.0f);
    model->SetMorphWeight(3, 1.0f);
    RunMorph(*model);
    EXPECT_FLOAT_EQ(Deformed(*model, 0).x, 11.0f);
    model->SetMorphWeight(3, 0.0f);
    RunMorph(*model);
    EXPECT_FLOAT_EQ(Deformed(*model, 0).x, 1.0f) << "a weight of 0 skips the slot";

    // The morph streams and then the vertex streams are freed whatever the weights.
    model->FreeMorphStreams();
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetDeformBlockCount(), 0u);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetMorphTarget(3), nullptr);
    model->FreeVertexStreams();
    EXPECT_EQ(model->GetSubModel(1).GetStreamCount(0), 0u);
    model->Destroy();
}

TEST_F(ModelMorphTest, LatticeChannelsChangeThroughTheirLatticeAndMarkTheWeightsDirty)
{
    ERModel* model = Model(1, EVector3{ 1.5f, 1.5f, 1.5f }, { Lattice(1), Lattice(4) });
    RunMorph(*model);
    EXPECT_EQ(model->GetMorphGroupCount(), 2u);
    EXPECT_EQ(model->GetMorphChannelCount(0), 0);
    EXPECT_EQ(model->GetMorphChannelCount(1), 3);
    EXPECT_EQ(model->GetMorphChannelCount(2), 0);

    EXPECT_FALSE(model->SetMorphChannel(1, 2, 0.0f));    // unchanged
    EXPECT_FALSE(model->SetMorphChannel(2, 0, 1.0f));    // no such lattice
    EXPECT_FALSE(model->AreWeightsDirty());
    EXPECT_TRUE(model->SetMorphChannel(1, 2, 0.75f));
    EXPECT_TRUE(model->AreWeightsDirty());
    RunMorph(*model);
    EXPECT_FALSE(model->GetMorphGroups()[1].IsDirty()) << "the morph steps update the lattices";

    model->ResetMorphChannels();
    EXPECT_EQ(model->GetMorphGroups()[1].GetChannel(2), 0.0f);
    EXPECT_TRUE(model->AreWeightsDirty());
    model->ResetMorphs(true);
    EXPECT_EQ(model->GetMorphGroupCount(), 0u);
    model->Destroy();
}

TEST_F(ModelMorphTest, ATargetOfAnotherLayoutOrPastTheSlotsIsRefused)
{
    ERModel* model = Model(2);
    ERModel* wider = Model(3);
    ERModel* target = Model(2);
    EXPECT_FALSE(model->AddMorphTarget(wider, 0));
    EXPECT_FALSE(model->AddMorphTarget(target, 12));
    EXPECT_FALSE(model->AddMorphTarget(nullptr, 0));
    EXPECT_EQ(wider->GetRefCount(), 1);
    EXPECT_EQ(target->GetRefCount(), 1);

    model->SetMorphWeight(5, 0.3f);
    ASSERT_TRUE(model->AddMorphTarget(target, 5));     // takes over the test's reference
    EXPECT_EQ(model->GetMorphTarget(5), target);
    EXPECT_EQ(model->GetMorphWeight(5), 0.0f);
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(model->GetSubModel(i).GetGroup(0).GetMorphTarget(5), &target->GetSubModel(i).GetGroup(0));

    // Deltas are made only against a model of the same layout.
    model->MakeDeltaFrom(*wider);
    EXPECT_FLOAT_EQ(Position(*model, 1).x, 1.0f);
    model->MakeDeltaFrom(*target);
    EXPECT_FLOAT_EQ(Position(*model, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(Position(*model, 1).x, 0.0f);

    wider->Destroy();
    model->Destroy();                    // gives the slot's reference back: the target goes with it
}

TEST_F(ModelMorphTest, RemovingATargetTheSlotHoldsTwiceKeepsTheSlotUntilItsLastReference)
{
    ERModel* model = Model(1);
    ERModel* target = Model(1);
    target->AddRef();
    target->AddRef();                    // the test's, and two for the model
    ASSERT_TRUE(model->AddMorphTarget(target, 3));
    ASSERT_TRUE(model->AddMorphTarget(target, 3));     // the filled slot keeps the second one too
    model->SetMorphWeight(3, 0.6f);
    EXPECT_EQ(target->GetRefCount(), 3);

    model->RemoveMorphTarget(3);
    EXPECT_EQ(target->GetRefCount(), 2);
    EXPECT_EQ(model->GetMorphTarget(3), target);
    EXPECT_EQ(model->GetMorphWeight(3), 0.6f);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetMorphTarget(3), &target->GetSubModel(0).GetGroup(0));

    model->RemoveMorphTargetByPointer(target);
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_EQ(model->GetMorphTarget(3), nullptr);
    EXPECT_EQ(model->GetMorphWeight(3), 0.0f);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetMorphTarget(3), nullptr);

    model->RemoveMorphTarget(3);         // an empty slot: nothing
    EXPECT_EQ(target->GetRefCount(), 1);
    target->Release();
    model->Destroy();
}

TEST_F(ModelMorphTest, ATargetHeldElsewhereLeavesNoLinkBehindWhenTheModelRemovesIt)
{
    ERModel* model = Model(1);
    ERModel* target = Model(1);
    target->AddRef();                    // the test keeps one reference of its own
    ASSERT_TRUE(model->AddMorphTarget(target, 0));
    EXPECT_EQ(target->GetRefCount(), 2);

    model->RemoveMorphTarget(0);
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_EQ(model->GetMorphTarget(0), nullptr);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetMorphTarget(0), nullptr);
    target->Release();                   // the last reference: the target is gone, nothing points at it
    model->Destroy();
}

TEST_F(ModelMorphTest, AnotherTargetOnAFilledSlotIsGivenBackAndRemovingAllMakesTheWeightsDirty)
{
    ERModel* model = Model(1);
    ERModel* first = Model(1);
    ERModel* second = Model(1);
    second->AddRef();
    ASSERT_TRUE(model->AddMorphTarget(first, 1));
    ASSERT_TRUE(model->AddMorphTarget(second, 1));
    EXPECT_EQ(model->GetMorphTarget(1), first);
    EXPECT_EQ(second->GetRefCount(), 1);

    RunMorph(*model);
    model->RemoveAllMorphTargets(true);
    EXPECT_FALSE(model->AreWeightsDirty());
    ASSERT_TRUE(model->AddMorphTarget(second, 2));
    model->RemoveAllMorphTargets(false);
    EXPECT_TRUE(model->AreWeightsDirty());
    EXPECT_EQ(model->GetMorphTarget(2), nullptr);
    model->Destroy();
}

TEST_F(ModelMorphTest, TargetsByIdComeFromTheModelsSet)
{
    gModelSet.Init("models");
    ERModel* model = Model(1);
    ERModel* target = Model(1);
    ERModel* wider = Model(2);
    gModelSet.AddResource(target, 0x77);
    gModelSet.AddResource(wider, 0x78);

    EXPECT_EQ(model->AddMorphTargetById(0x77, 4), target);
    EXPECT_EQ(target->GetRefCount(), 2);
    EXPECT_EQ(model->AddMorphTargetById(0x78, 5), nullptr);
    EXPECT_EQ(wider->GetRefCount(), 1);
    EXPECT_EQ(model->GetMorphTarget(5), nullptr);

    model->RemoveMorphTarget(4);
    EXPECT_EQ(target->GetRefCount(), 1);
    model->Destroy();
    for (ERModel* m : { target, wider }) {
        gModelSet.GetTable().Remove(m->GetId());
        m->Destroy();
    }
}

// ---- Shaders of the groups ------------------------------------------------------------------------------

using ModelShaderTest = ModelMorphTest;

TEST_F(ModelShaderTest, GroupsGiveUpTheirShadersAndTakeThemAgainAllOrNone)
{
    ModelSpec spec;
    spec.bones = { -1, -1 };
    spec.entries = { { Entry(0xA, { 0, 0, 0 }), Entry(0, { 0, 0, 0 }) },   // no shader: always fine
                     { Entry(0xB, { 0, 0, 0 }) } };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ERShader* a = AddShader(0xA);

    // B is not loaded: A, taken first, goes back again.
    EXPECT_FALSE(model->TryAcquireDependencies());
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetShader(), nullptr);

    ERShader* b = AddShader(0xB);
    EXPECT_TRUE(model->TryAcquireDependencies());
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetShader(), a);
    EXPECT_EQ(model->GetSubModel(1).GetGroup(0).GetShader(), b);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 2);

    model->ReleaseDependencies();
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetShader(), nullptr);
    EXPECT_EQ(model->GetSubModel(1).GetGroup(0).GetShaderId(), 0xBu);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);

    model->AcquireDependencies();
    EXPECT_EQ(model->GetSubModel(1).GetGroup(0).GetShader(), b);
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(1).GetShader(), nullptr);

    // Drawing with the pass of each group's shader.
    device.ClearCalls();
    model->BindSubModelShaders(&device);
    u32 passStates = 0;
    for (const RecordedCall& c : device.GetCalls())
        passStates += c.op == RecordedCall::kSetPassState;
    EXPECT_EQ(passStates, 2u);

    model->Destroy();                    // the groups' references go with the model
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
}

} // namespace rmodel_morph_test
