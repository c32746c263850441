// The marker model holder over real models of the models set: which model it holds, the top it reports to
// the cursor tools, and the spin, bob and lift of its draw as the device's world matrix shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "../../support/recording_render_device.h"
#include "marker_fixture.h"
#include "marker/beaconmodel.h"

namespace {

using namespace markertest;

// Checks BeaconModel alone, without a Beacon around it: a case sets the holder's public fields,
// draws to a recording device and reads the world matrix that the draw loaded. The fixture adds
// one model whose scale and two box heights all differ, so an expected number shows which of them
// went into it. Frame time starts at 0, so spin and bob stand still until a case sets a time, and
// each draw advances them before building its matrix.
constexpr u32 kTall = 0x7A11;    // scale 2; box 0.5 wide, 0.4 high; second box 0.6 high
constexpr f32 kTwoPi = 6.28318530717959f;

class BeaconModelTest : public MarkerTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first: it opens the model set that receives kTall and adds
        // the shader that the lit box refers to.
        MarkerTest::SetUp();
        modeltest::ModelSpec spec = obliqueview::LitBox(kShader, kLow, kHigh);
        spec.scale = 2.0f;
        const f32 box[6] = {-0.25f, -0.1f, 0.0f, 0.25f, 0.1f, 0.4f};
        const f32 second[6] = {-0.25f, -0.1f, 0.0f, 0.25f, 0.1f, 0.6f};
        std::copy(std::begin(box), std::end(box), std::begin(spec.box));
        std::copy(std::begin(second), std::end(second), std::begin(spec.secondBox));
        ERModel* model = modeltest::ReadModel(spec);
        ASSERT_NE(model, nullptr);
        model->AcquireDependencies();
        gModelSet.AddResource(model, kTall);
        EFrameClock::sFrameTime = 0.0f;
    }

    // The world matrix of the holder's last draw: 16 floats, translation in 12..14.
    static std::vector<f32> Drawn(BeaconModel& holder)
    {
        // A new device for each call, hiding the member of the same name, keeps earlier draws out
        // of the result, so 16 floats mean exactly one matrix. The result is returned by value
        // because the device ends with the call.
        RecordingRenderDevice device;
        holder.Draw(&device);
        return device.GetLoadedMatrices();
    }

    RecordingRenderDevice device;
};

TEST_F(BeaconModelTest, SetModelAnswersTheIdHeldBeforeAndKeepsTheResourceForTheSameId)
{
    BeaconModel holder;
    EXPECT_EQ(holder.SetModel(kTall), 0u);
    ERModel* model = holder.GetModel();
    ASSERT_NE(model, nullptr);
    // The count is taken while the holder has the model, so it includes the holder's own
    // reference. Setting the same id must leave it unchanged, and moving to another id must lower
    // it by exactly one.
    const u16 references = model->GetRefCount();
    EXPECT_EQ(holder.SetModel(kTall), kTall);
    EXPECT_EQ(holder.GetModel(), model);
    EXPECT_EQ(model->GetRefCount(), references) << "the same id is neither released nor requested again";
    EXPECT_EQ(holder.SetModel(Beacon::kMarkerModel), kTall);
    EXPECT_EQ(model->GetRefCount(), references - 1) << "a new id gives the old model back";
    EXPECT_EQ(holder.SetModel(0), Beacon::kMarkerModel);
    EXPECT_EQ(holder.GetModel(), nullptr);
    EXPECT_EQ(holder.SetSecondModel(kTall), 0u);
    EXPECT_EQ(holder.SetSecondModel(0), kTall);
}

TEST_F(BeaconModelTest, GetTopGivesTheScaledWidthAndTheTopOfTheGrownModel)
{
    BeaconModel holder;
    f32 width = -1.0f, top = -1.0f;
    holder.GetTop(&width, &top);
    EXPECT_EQ(width, -1.0f) << "without a model the outputs are left alone";
    EXPECT_EQ(top, -1.0f);
    holder.SetModel(kTall);
    holder.scale = 1.5f;
    holder.position[2] = 1.0f;
    holder.GetTop(&width, &top);
    // Width is box width x model scale x holder scale: 0.5 x 2 x 1.5 = 1.5. The vertical factor
    // set below changes only the top, which rises by 3.02 - 2.42 = 0.6.
    EXPECT_NEAR(width, 1.5f, 1e-6f);
    EXPECT_NEAR(top, 2.42f, 1e-6f);
    holder.verticalFactor = 2.0f;
    holder.GetTop(&width, &top);
    EXPECT_NEAR(top, 3.02f, 1e-6f) << "the vertical factor stretches the part above the base";
}

TEST_F(BeaconModelTest, TheBobRunsBetweenTheTableEndsAndFlipsAfterAFullPeriod)
{
    BeaconModel holder;
    holder.SetModel(kTall);
    holder.bobEnabled = 1;
    EFrameClock::sFrameTime = 0.25f;
    struct Step {
        f32 timer, height;
        u32 index;
    };
    // Index 0 rises from 0.59 to 0.65 over one second, so the first step gives 0.59 + 0.25 x 0.06
    // = 0.605. A timer of exactly 1.0 does not flip yet; the next step would reach 1.25, and then
    // the timer restarts at 0, dropping the remainder, and index 1 runs back down.
    const Step steps[] = {{0.25f, 0.605f, 0}, {0.5f, 0.62f, 0}, {0.75f, 0.635f, 0},
                          {1.0f, 0.65f, 0},   {0.0f, 0.65f, 1}, {0.25f, 0.635f, 1}};
    for (const Step& s : steps) {
        const std::vector<f32> m = Drawn(holder);
        ASSERT_EQ(m.size(), 16u);
        EXPECT_NEAR(holder.bobTimer, s.timer, 1e-6f);
        EXPECT_EQ(holder.bobIndex, s.index);
        EXPECT_NEAR(holder.currentHeight, s.height, 1e-6f);
        EXPECT_NEAR(m[14], s.height, 1e-6f);
    }
    EXPECT_EQ(holder.spin, 0.0f) << "spin stays where it was while disabled";
}

TEST_F(BeaconModelTest, TheSpinWrapsAboveTwoPiAndTurnsTheModelAboutZ)
{
    BeaconModel holder;
    holder.SetModel(kTall);
    holder.spinEnabled = 1;
    EFrameClock::sFrameTime = 0.1f;   // 0.3 rad a frame
    // 6.2 + 0.3 = 6.5 passes two pi, about 6.283, and the angle goes to 0 instead of keeping the
    // remainder of about 0.217.
    holder.spin = 6.2f;
    std::vector<f32> m = Drawn(holder);
    EXPECT_EQ(holder.spin, 0.0f);
    EXPECT_NEAR(m[0], 2.0f, 1e-6f) << "angle 0: only the model's own scale";
    EXPECT_NEAR(m[1], 0.0f, 1e-6f);
    EXPECT_NEAR(holder.currentHeight, 0.62f, 1e-6f) << "bob disabled: the base height";
    // The draw adds its 0.3 before it builds the matrix, so starting one step short gives exactly
    // a quarter turn. The sign of m[1] is left open, so the direction of the turn is not fixed
    // here.
    holder.spin = kTwoPi / 4.0f - 0.3f;
    m = Drawn(holder);
    EXPECT_NEAR(m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(m[1]), 2.0f, 1e-5f) << "a quarter turn moves x onto y";
    holder.spinEnabled = 0;
    const f32 before = holder.spin;
    Drawn(holder);
    EXPECT_EQ(holder.spin, before);
}

TEST_F(BeaconModelTest, WithoutAResidentModelNothingIsDrawnAndNoTimerMoves)
{
    BeaconModel holder;
    holder.bobEnabled = holder.spinEnabled = 1;
    EFrameClock::sFrameTime = 0.25f;
    holder.SetModel(0xBAD);   // not in the set
    EXPECT_TRUE(Drawn(holder).empty());
    holder.DrawSecond(&device);
    EXPECT_TRUE(device.GetLoadedMatrices().empty());
    EXPECT_EQ(holder.bobTimer, 0.0f);
    EXPECT_EQ(holder.spin, 0.0f);
    EXPECT_EQ(holder.draws, 0u);
}

TEST_F(BeaconModelTest, AGrownModelIsLiftedByHalfTheSecondBoxSoItsBaseStays)
{
    BeaconModel holder;
    holder.SetModel(kTall);
    holder.position[0] = 1.0f;
    holder.position[1] = 2.0f;
    holder.position[2] = 3.0f;
    holder.scale = 2.0f;
    holder.verticalFactor = 1.5f;
    const std::vector<f32> m = Drawn(holder);
    ASSERT_EQ(m.size(), 16u);
    // Lift: second box height 0.6 x model scale 2 x 0.5 x (scale - 1) = 0.6.
    EXPECT_NEAR(holder.currentHeight, 0.62f + 0.6f, 1e-6f);
    EXPECT_NEAR(m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(m[13], 2.0f, 1e-6f);
    EXPECT_NEAR(m[14], 3.0f + 1.22f, 1e-6f);
    EXPECT_NEAR(m[0], 4.0f, 1e-6f) << "scale x the model's own scale";
    EXPECT_NEAR(m[10], 6.0f, 1e-6f) << "z also takes the vertical factor";
}

TEST_F(BeaconModelTest, TheSecondModelStandsOnTheGroundUnderThePosition)
{
    BeaconModel holder;
    holder.SetSecondModel(kTall);
    holder.position[0] = 4.0f;
    holder.position[1] = 5.0f;
    holder.position[2] = 6.0f;
    // The scale of 3 and the height of 6 are there to be ignored: m[0] stays at the model's own 2
    // instead of 6, and m[14] is 0. Only x and y follow the holder.
    holder.scale = 3.0f;
    holder.DrawSecond(&device);
    const std::vector<f32>& m = device.GetLoadedMatrices();
    ASSERT_EQ(m.size(), 16u);
    EXPECT_NEAR(m[0], 2.0f, 1e-6f) << "its own scale only";
    EXPECT_NEAR(m[12], 4.0f, 1e-6f);
    EXPECT_NEAR(m[13], 5.0f, 1e-6f);
    EXPECT_EQ(m[14], 0.0f);
    EXPECT_EQ(holder.secondDraws, 1u);
}

} // namespace
