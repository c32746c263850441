// Frame effect objects: the fade states, the parameter fades of the three kinds, the colour constants and
// reduction sizes their passes are drawn with, and the pass runner they hand the passes to.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/e_effectgroup.h"

namespace effectgroup_test {

// Filled in step with gArgs: index i in both belongs to the same call of the runner.
std::vector<EFrameEffectPass> gPasses;
std::vector<void*>            gArgs;

void RecordPass(void* arg, const EFrameEffectPass& pass)
{
    // The pass is copied, so the cases can still inspect it after Update has returned.
    gPasses.push_back(pass);
    gArgs.push_back(arg);
}

class EffectGroup : public testing::Test {
protected:
    void SetUp() override
    {
        gPasses.clear();
        gArgs.clear();
        EFrameEffectPasses::Install(&RecordPass);
    }
    // The runner is installed globally, so it is taken out again before another test can draw into
    // these vectors.
    void TearDown() override { EFrameEffectPasses::Install(nullptr); }

    EEffectGroup group;
};

// As a vector the four bytes compare in one expectation, and a failure prints them all.
std::vector<int> Bytes(const u8 (&c)[4]) { return {c[0], c[1], c[2], c[3]}; }

TEST_F(EffectGroup, TheGroupHoldsMotionBlurBloomAndDepthOfFieldOffWithTheirDefaults)
{
    // The three getters return different effect types, so each is cast to the common base to share
    // one loop.
    for (EEffectObject* e : {static_cast<EEffectObject*>(group.GetFirst()),
                             static_cast<EEffectObject*>(group.GetSecond()),
                             static_cast<EEffectObject*>(group.GetThird())}) {
        EXPECT_EQ(e->state, EEffectObject::kOff);
        // -1 marks a timer that is not running. It has to differ from 0, which is where a fade
        // starts.
        EXPECT_EQ(e->timer, -1.0f);
        EXPECT_EQ(e->fadeInTime, 0.0f);
        EXPECT_FALSE(e->IsActive());
    }
    EXPECT_EQ(group.GetFirst()->current.previousFrameBlendAmount, 0.7f);
    EXPECT_EQ(group.GetSecond()->current.bloomThreshold, 0.9f);
    EXPECT_EQ(group.GetThird()->current.blurFactor, 1.0f);
}

TEST_F(EffectGroup, AZeroFadeInReachesTheTargetAndOnAtTheFirstUpdate)
{
    EDepthOfFieldEffect& dof = *group.GetThird();
    // The values are the down-sample level, the three tint components and the blur factor, in that
    // order.
    dof.target = {2, {0.1f, 0.2f, 0.3f}, 0.5f};
    dof.SetVisible(true);
    EXPECT_EQ(dof.state, EEffectObject::kFadingIn);
    EXPECT_EQ(dof.timer, 0.0f);
    int arg = 0;
    // With a fade-in time of 0 the first step already reaches the end, whatever its length, and
    // the pass is drawn in that same update.
    dof.Update(&arg, 1.0f / 60.0f);
    EXPECT_EQ(dof.state, EEffectObject::kOn);
    EXPECT_EQ(dof.current.downSampleLevel, 2);
    EXPECT_EQ(dof.current.tint[2], 0.3f);
    EXPECT_EQ(dof.current.blurFactor, 0.5f);
    ASSERT_EQ(gPasses.size(), 1u) << "an effect not off draws";
    EXPECT_EQ(gArgs[0], &arg) << "the argument is passed through";
    EXPECT_EQ(gPasses[0].kind, u32(EFrameEffectPass::kDepthOfField));
}

TEST_F(EffectGroup, AFadeInBlendsFromTheStartAndHoldsTheTargetWithinAMillisecondOfTheEnd)
{
    EMotionBlurEffect& blur = *group.GetFirst();
    blur.fadeInTime = 2.0f;
    blur.current = {0.0f, 0.0f, 0};
    blur.target = {1.0f, 0.5f, 3};
    blur.SetVisible(true);
    // 0.5 of 2 seconds is a quarter of the way: 0 to 1 gives 0.25 and 0 to 0.5 gives 0.125.
    blur.Update(nullptr, 0.5f);
    EXPECT_FLOAT_EQ(blur.current.colorOffset, 0.25f);
    EXPECT_FLOAT_EQ(blur.current.previousFrameBlendAmount, 0.125f);
    EXPECT_EQ(blur.current.downSampleLevel, 3) << "the level takes the target at once";
    EXPECT_EQ(blur.state, EEffectObject::kFadingIn);
    // The timer now stands at 1.9995, half a millisecond short. The values must equal the target
    // exactly, while the state still waits for the full 2 seconds.
    blur.Update(nullptr, 2.0f - 0.0005f - 0.5f);
    EXPECT_EQ(blur.current.colorOffset, 1.0f);
    EXPECT_EQ(blur.current.previousFrameBlendAmount, 0.5f);
    EXPECT_EQ(blur.state, EEffectObject::kFadingIn) << "not done before the fade-in time";
    // This brings the timer to about 2.0005, past the fade-in time, so the state changes too.
    blur.Update(nullptr, 0.001f);
    EXPECT_EQ(blur.state, EEffectObject::kOn);
}

TEST_F(EffectGroup, HidingAnEffectThatIsOffDoesNothing)
{
    EBloomEffect& bloom = *group.GetSecond();
    bloom.SetVisible(false);
    EXPECT_EQ(bloom.state, EEffectObject::kOff);
    EXPECT_EQ(bloom.timer, -1.0f);
    bloom.Update(nullptr, 0.1f);
    EXPECT_TRUE(gPasses.empty()) << "an effect that is off draws nothing";
}

TEST_F(EffectGroup, ABloomFadingOutKeepsItsAmplitudesWhileItsThresholdRisesToOne)
{
    EBloomEffect& bloom = *group.GetSecond();
    bloom.target.frameAmp = 2.0f;
    bloom.target.bloomAmp = 3.0f;
    bloom.target.bloomThreshold = 0.5f;
    bloom.SetVisible(true);
    // The fade-in time is still 0, so one update copies the target into the current values and
    // turns the bloom on. The fade-out below needs that starting point.
    bloom.Update(nullptr, 0.01f);
    ASSERT_EQ(bloom.state, EEffectObject::kOn);
    bloom.fadeOutTime = 1.0f;
    bloom.SetVisible(false);
    EXPECT_EQ(bloom.fadeStart.bloomThreshold, 0.5f) << "the fade starts from the current values";
    bloom.Update(nullptr, 0.5f);
    // Halfway from 0.5 to 1 is 0.75. The amplitudes are not blended at all.
    EXPECT_FLOAT_EQ(bloom.current.bloomThreshold, 0.75f);
    EXPECT_EQ(bloom.current.frameAmp, 2.0f);
    EXPECT_EQ(bloom.current.bloomAmp, 3.0f);
    // The timer reaches the whole fade-out second: the threshold arrives at 1 and the state goes
    // to off in the same update.
    bloom.Update(nullptr, 0.5f);
    EXPECT_EQ(bloom.current.bloomThreshold, 1.0f);
    EXPECT_EQ(bloom.current.frameAmp, 2.0f);
    EXPECT_EQ(bloom.state, EEffectObject::kOff);
}

TEST_F(EffectGroup, MotionBlurAndDepthOfFieldFadeOutToNoEffect)
{
    EMotionBlurEffect& blur = *group.GetFirst();
    blur.target.downSampleLevel = 2;
    blur.SetVisible(true);
    // A step of 0 seconds is enough to switch the effect on, since its fade-in time is 0.
    blur.Update(nullptr, 0.0f);
    blur.fadeOutTime = 1.0f;
    blur.SetVisible(false);
    blur.Update(nullptr, 0.5f);
    // The blend amount was 0.7 and is halfway to 0. The level is an integer and is not blended: it
    // drops from 2 to 0 at once.
    EXPECT_FLOAT_EQ(blur.current.previousFrameBlendAmount, 0.35f);
    EXPECT_EQ(blur.current.downSampleLevel, 0);

    EDepthOfFieldEffect& dof = *group.GetThird();
    dof.SetVisible(true);
    dof.Update(nullptr, 0.0f);
    dof.fadeOutTime = 1.0f;
    dof.SetVisible(false);
    dof.Update(nullptr, 0.5f);
    // The tint fades towards 1 and the blur factor towards 0, so halfway a tint of 0.7 reads 0.85
    // and a factor of 1 reads 0.5.
    EXPECT_FLOAT_EQ(dof.current.tint[0], 0.85f);
    EXPECT_FLOAT_EQ(dof.current.blurFactor, 0.5f);
    // Showing while fading out restarts a fade-in from where the values are.
    dof.fadeInTime = 1.0f;
    dof.SetVisible(true);
    // The new fade-in begins at the half-faded 0.5 rather than at a default, so the picture does
    // not jump.
    EXPECT_FLOAT_EQ(dof.fadeStart.blurFactor, 0.5f);
    EXPECT_EQ(dof.timer, 0.0f);
}

TEST_F(EffectGroup, TheRemapSnapsNearBothEnds)
{
    struct Case { f32 t0, t1, t, expected; };
    // Times within a millisecond of an end take that end's value: 0.9995 gives 20, not 19.995, and
    // 0.0005 gives 10, not 10.005. An interval shorter than a millisecond, an empty one included,
    // gives the end value, which also avoids a division by zero.
    for (const Case& c : {Case{0, 1, 0.5f, 15}, Case{0, 1, 0.9995f, 20}, Case{0, 1, 0.0005f, 10},
                          Case{0, 1, 2.0f, 20}, Case{1, 1.0005f, 0.0f, 20}, Case{0, 0, 0, 20}})
        EXPECT_FLOAT_EQ(EEffectRemap(10, 20, c.t0, c.t1, c.t), c.expected) << c.t0 << " " << c.t1 << " " << c.t;
}

TEST_F(EffectGroup, ThePassesCarryTheirColourConstants)
{
    EMotionBlurEffect& blur = *group.GetFirst();
    blur.current.previousFrameBlendAmount = 0.7f;
    // The first constant holds what is left of the blend amount: (1 - 0.7) * 255 = 76.5, cut to
    // 76. The fourth byte is the same in every case here, 0xFF in the first constant and 0x40 in
    // the second.
    EXPECT_EQ(Bytes(blur.Pass().constant0), (std::vector<int>{76, 76, 76, 0xFF}));
    EXPECT_EQ(Bytes(blur.Pass().constant1), (std::vector<int>{44, 44, 44, 0x40}));

    EBloomEffect& bloom = *group.GetSecond();
    EXPECT_EQ(Bytes(bloom.Pass().constant0), (std::vector<int>{255, 255, 255, 0xFF}));
    EXPECT_EQ(Bytes(bloom.Pass().constant1), (std::vector<int>{31, 31, 31, 0x40}));

    EDepthOfFieldEffect& dof = *group.GetThird();
    dof.current.blurFactor = 1.0f;
    EXPECT_EQ(Bytes(dof.Pass().constant0), (std::vector<int>{0, 0, 0, 0xFF}));
    EXPECT_EQ(Bytes(dof.Pass().constant1), (std::vector<int>{44, 44, 44, 0x40}));

    // Values outside 0..1 clamp rather than wrap.
    blur.current.previousFrameBlendAmount = 2.0f;
    // 1 - 2 is negative and has to end at 0. Converted to a byte without the clamp it would come
    // out as some other value.
    EXPECT_EQ(Bytes(blur.Pass().constant0), (std::vector<int>{0, 0, 0, 0xFF}));
    EXPECT_EQ(Bytes(blur.Pass().constant1), (std::vector<int>{127, 127, 127, 0x40}));
}

TEST_F(EffectGroup, TheReductionsFollowTheDownSampleLevels)
{
    EMotionBlurEffect& blur = *group.GetFirst();
    EDepthOfFieldEffect& dof = *group.GetThird();
    struct Case { s32 level; u32 blur, dof; };
    // Blur is 512 shifted right by the level and depth of field 256, so level 2 gives 128 and 64.
    // At level 0 or below blur asks for no reduction and depth of field for 256. At level 12 both
    // shifts would give 0 and are held at 1.
    for (const Case& c : {Case{-1, 0, 256}, Case{0, 0, 256}, Case{1, 256, 128}, Case{2, 128, 64}, Case{3, 64, 32},
                          Case{12, 1, 1}}) {
        blur.current.downSampleLevel = c.level;
        dof.current.downSampleLevel = c.level;
        EXPECT_EQ(blur.Pass().reduction, c.blur) << c.level;
        EXPECT_EQ(dof.Pass().reduction, c.dof) << c.level;
    }
    // Bloom gives 128 without any level having been set.
    EXPECT_EQ(group.GetSecond()->Pass().reduction, 128u);
}

TEST_F(EffectGroup, TuningRecordsFillTheTargetBlocksInRecordOrder)
{
    const f32 bloom[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Record values are matched by position: the third is the bloom amplitude, and the frame
    // blends start at the fourth, so blend 7 is the eleventh and last value.
    group.GetSecond()->SetTuning(bloom, 11);
    EXPECT_EQ(group.GetSecond()->target.bloomAmp, 3.0f);
    EXPECT_EQ(group.GetSecond()->target.bloomFrameBlends[7], 11.0f);
    const f32 dof[5] = {2, 0.1f, 0.2f, 0.3f, 0.4f};
    // The level travels as a float like the rest of the record and becomes the integer 2.
    group.GetThird()->SetTuning(dof, 5);
    EXPECT_EQ(group.GetThird()->target.downSampleLevel, 2);
    EXPECT_EQ(group.GetThird()->target.tint[1], 0.2f);
    EXPECT_EQ(group.GetThird()->target.blurFactor, 0.4f);
    EXPECT_EQ(group.GetThird()->current.blurFactor, 1.0f) << "the current values wait for a fade";
}

} // namespace effectgroup_test
