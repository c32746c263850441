// Model resources: morph targets and their references, weights and the four morph steps, morph channels,
// and the shaders the groups give up and take again.
#include "model_test_support.h"

using namespace modeltest;

namespace {

using SubOp = ESubModelShaderList::Call::Op;

class ModelMorphTest : public ModelTest {
protected:
    // A set-less model of `records` sub-models, with its one reference.
    static ERModel* Model(u32 records)
    {
        ModelSpec spec;
        spec.bones.assign(records, -1);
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
};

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

TEST_F(ModelMorphTest, TheMorphStepsRunOncePerChangeAndStopAtARefusingSubModel)
{
    ERModel* model = Model(2);
    model->GetMorphGroups().Resize(1);
    model->GetMorphGroups()[0].SetChannelCount(2);
    RunMorph(*model);
    EXPECT_EQ(Order(*model, SubOp::kApplyMorph), (std::vector<int>{ 0, 1 }));
    EXPECT_EQ(model->GetMorphGroups()[0].GetUpdateCount(), 1u);

    ESubModelShaderList::GetCalls().clear();
    RunMorph(*model);                    // clean: nothing
    EXPECT_TRUE(ESubModelShaderList::GetCalls().empty());

    model->SetMorphWeight(0, 1.0f);
    model->GetSubModel(0).refuseMorph = true;
    EXPECT_FALSE(RunMorph(*model));
    EXPECT_EQ(Order(*model, SubOp::kBeginMorph), (std::vector<int>{ 0, 1 }));
    EXPECT_EQ(Order(*model, SubOp::kComputeMorph), (std::vector<int>{ 0 }));
    EXPECT_EQ(Order(*model, SubOp::kUpdateMorph), (std::vector<int>{ 0, 1 }));
    EXPECT_EQ(model->GetMorphGroups()[0].GetUpdateCount(), 2u);

    // The streams are freed whatever the weights.
    ESubModelShaderList::GetCalls().clear();
    model->FreeVertexStreams();
    model->FreeMorphStreams();
    EXPECT_EQ(Order(*model, SubOp::kFreeStreams), (std::vector<int>{ 0, 1 }));
    EXPECT_EQ(Order(*model, SubOp::kFreeMorphStreams), (std::vector<int>{ 0, 1 }));
    model->Destroy();
}

TEST_F(ModelMorphTest, ChannelsChangeThroughTheirGroupAndMarkTheWeightsDirty)
{
    ERModel* model = Model(1);
    model->GetMorphGroups().Resize(2);
    model->GetMorphGroups()[1].SetChannelCount(3);
    RunMorph(*model);
    EXPECT_EQ(model->GetMorphGroupCount(), 2u);
    EXPECT_EQ(model->GetMorphChannelCount(1), 3);
    EXPECT_EQ(model->GetMorphChannelCount(2), 0);

    EXPECT_FALSE(model->SetMorphChannel(1, 2, 0.0f));    // unchanged
    EXPECT_FALSE(model->SetMorphChannel(2, 0, 1.0f));    // no such group
    EXPECT_FALSE(model->AreWeightsDirty());
    EXPECT_TRUE(model->SetMorphChannel(1, 2, 0.75f));
    EXPECT_TRUE(model->AreWeightsDirty());
    RunMorph(*model);

    model->ResetMorphChannels();
    EXPECT_EQ(model->GetMorphGroups()[1].GetChannel(2), 0.0f);
    EXPECT_TRUE(model->AreWeightsDirty());

    model->BindMorphGroups();
    EXPECT_EQ(Order(*model, SubOp::kBindMorphGroups), (std::vector<int>{ 0 }));
    model->ResetMorphs(true);
    EXPECT_EQ(model->GetMorphGroupCount(), 0u);
    EXPECT_EQ(Order(*model, SubOp::kResetMorph), (std::vector<int>{ 0 }));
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
        EXPECT_EQ(model->GetSubModel(i).GetMorphTarget(5), &target->GetSubModel(i));

    // Deltas are made only against a model of the same layout.
    model->MakeDeltaFrom(*wider);
    EXPECT_TRUE(Order(*model, SubOp::kMakeDelta).empty());
    model->MakeDeltaFrom(*target);
    EXPECT_EQ(Order(*model, SubOp::kMakeDelta), (std::vector<int>{ 0, 1 }));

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
    EXPECT_EQ(model->GetSubModel(0).GetMorphTarget(3), &target->GetSubModel(0));

    model->RemoveMorphTargetByPointer(target);
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_EQ(model->GetMorphTarget(3), nullptr);
    EXPECT_EQ(model->GetMorphWeight(3), 0.0f);
    EXPECT_EQ(model->GetSubModel(0).GetMorphTarget(3), nullptr);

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
    EXPECT_EQ(model->GetSubModel(0).GetMorphTarget(0), nullptr);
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

class ModelShaderTest : public ModelMorphTest {
protected:
    void TearDown() override
    {
        while (gShaderSet.GetTable().Count() != 0) {
            EResource* r = gShaderSet.GetTable().At(0).resource;
            gShaderSet.GetTable().Remove(r->GetId());
            r->Destroy();
        }
    }

    // A shader entered in the shaders set under `id`; the test holds its reference.
    static ERShader* AddShader(u32 id)
    {
        ERShader* shader = MakeShader(0);
        gShaderSet.AddResource(shader, id);
        return shader;
    }
};

TEST_F(ModelShaderTest, GroupsGiveUpTheirShadersAndTakeThemAgainAllOrNone)
{
    ERModel* model = Model(2);
    model->GetSubModel(0).AddGroup(Group(1, 0xA));
    model->GetSubModel(0).AddGroup(Group(2, 0));       // no shader: always fine
    model->GetSubModel(1).AddGroup(Group(3, 0xB));
    ERShader* a = AddShader(0xA);

    // B is not loaded: A, taken first, goes back again.
    EXPECT_FALSE(model->TryAcquireDependencies());
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).shader, nullptr);

    ERShader* b = AddShader(0xB);
    EXPECT_TRUE(model->TryAcquireDependencies());
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).shader, a);
    EXPECT_EQ(model->GetSubModel(1).GetGroup(0).shader, b);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 2);

    model->ReleaseDependencies();
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).shader, nullptr);
    EXPECT_EQ(model->GetSubModel(1).GetGroup(0).shaderId, 0xBu);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);

    model->AcquireDependencies();
    EXPECT_EQ(model->GetSubModel(1).GetGroup(0).shader, b);
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(model->GetSubModel(0).GetGroup(1).shader, nullptr);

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

} // namespace
