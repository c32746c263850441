// The animation player drawing a skinned model: the model receives the player's bone matrices as its
// palette, and a bone the animation hides leaves its sub-model out.
#include <gtest/gtest.h>

#include "../model/model_test_support.h"
#include "anim/e_animplayer.h"
#include "anim_player_builders.h"

namespace animplayer_model_test {

using namespace modeltest;

// Joins the model fixture's recording device with an animation player and the resources it plays.
class AnimPlayerModelTest : public ModelTest {
protected:
    void TearDown() override
    {
        // The player gives up its references before the resources are released, and the base
        // fixture is taken down last.
        player.FreeAll();
        made.Release();
        ModelTest::TearDown();
    }

    // Members are destroyed in reverse order, so the player also goes before the resources it
    // points to.
    animtest::Resources made;
    EAnimPlayer player;
};

TEST_F(AnimPlayerModelTest, TheModelDrawsWithThePosedMatricesAndHiddenBonesStayOut)
{
    animtest::SetFrame(300);
    made.Character(0xC1, {{-1, {0, 0, 0}}, {0, {1, 0, 0}}});
    ERAnim* a = made.Anim(0xA1, 10, 2);
    a->valueE = 0;
    ModelSpec spec = WithEntries({0, 1});
    spec.skinned = 1;
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsSkinned());
    ASSERT_TRUE(player.SetCharacter(0xC1, 0, 0));
    player.StartTrack(1, 0xA1);
    EMatrix4 root;
    // Bone 1 is offset from bone 0 along x only, so its z translation, element (3, 2), has to be
    // exactly the root's 4.
    EMatrix4::SetTranslation(root, EVector3{0.0f, 0.0f, 4.0f});
    const int context = 0;

    player.ApplyToModel(&device, model, root, &context);
    EXPECT_EQ(Drawn(), (std::vector<int>{0, 1}));
    ASSERT_FALSE(device.GetCalls().empty());
    EXPECT_EQ(device.GetCalls()[0].op, RecordedCall::kSetMatrixPalette);
    EXPECT_EQ(device.GetCalls()[0].object, player.GetBoneMatrices()) << "the palette is the player's";
    EXPECT_EQ(device.GetCalls()[0].value, 2u);
    EXPECT_EQ(player.GetBoneMatrixRef(1).At(3, 2), 4.0f) << "posed under the root";

    // The next frame the animation hides bone 1.
    animtest::SetConstant(*a, 1, EAnimNodeDataPos::kFlag, {0.0f});
    // Starting an animation the main track already plays changes nothing, so the track is stopped
    // first to make the start a real one.
    player.StopAllTracks();
    player.StartTrack(1, 0xA1);
    device.ClearCalls();
    animtest::SetFrame(301);
    player.ApplyToModel(&device, model, root, &context);
    EXPECT_EQ(Drawn(), (std::vector<int>{0}));
    // The whole call list has to stay empty here, so even the palette is not sent.
    player.poseEnabled = 0;
    device.ClearCalls();
    player.ApplyToModel(&device, model, root, &context);
    EXPECT_TRUE(device.GetCalls().empty()) << "pose disabled: nothing drawn";
    model->Destroy();
}

} // namespace animplayer_model_test
