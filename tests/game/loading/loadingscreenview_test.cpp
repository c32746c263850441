// The loading screen's view: what it draws once its resources are resident (backdrop, two pulse copies, the
// marker, the text for kinds 0 to 5), nothing while they are missing or a movie plays, the camera
// director's glow, the pulse motion, and the references it gives back.
#include "loading_fixture.h"

#include <algorithm>

#include "e_application.h"
#include "graphics/e_effectgroup.h"
#include "marker/beaconmodel.h"
#include "simulator/people/personkin.h"

using namespace loadingtest;

namespace loadingscreenview_test {

using Machine = LoadingScreenStateMachine;
using View = LoadingScreenView;

// An application whose movie flag at the start of the frame the test sets.
class MovieApplication : public EApplication {
public:
    void SetMovieAtFrameStart(u32 state) { mMovieStateAtStart = state; }
};

// How many sub-model entries of the model the frame drew (each hands the model's id as its parameter).
u32 DrawsOf(const FrameDraw& d, u32 id)
{
    return u32(std::count(d.floatOptions.begin(), d.floatOptions.end(), f32(id & 0xFFFF)));
}

TEST_F(LoadingTest, AViewWhoseResourcesNeverLoadDrawsNothingWhileTheFadeRunsItsFullTime)
{
    LoadingScreen::Request(1);
    Frame();
    u32 drawn = 0;
    u32 in = 0;
    for (FrameDraw d = Frame(); machine->CurrentStateId() == Machine::kFadeIn && in < 100; d = Frame()) {
        ++in;
        drawn += u32(d.opcodes.size() > 1);   // anything besides the list's end
    }
    EXPECT_NEAR(f32(in) * 0.02f, 0.75f, 0.02f);
    LoadingScreen::Hide();
    const u32 out = FramesIn(Machine::kFadeOut);
    EXPECT_NEAR(f32(out) * 0.02f, 0.75f, 0.02f);
    EXPECT_EQ(drawn, 0u);
    EXPECT_TRUE(Services::Keys().empty()) << "no text either";
    EXPECT_TRUE(director->GetEffects()->GetThird()->IsOff()) << "never ready: the glow stays off";
}

TEST_F(LoadingTest, AReadyViewDrawsTheBackdropTwoPulseCopiesTheMarkerAndTheText)
{
    MakeResourcesResident();
    ERModel* pulse = static_cast<ERModel*>(gModelSet.FindById(View::kPulseModelId));
    ERModel* markerModel = static_cast<ERModel*>(gModelSet.FindById(View::kMarkerModelId));
    LoadingScreen::Request(2);
    Frame();
    const FrameDraw d = Frame();
    ASSERT_TRUE(machine->GetView()->IsReady());
    const f32 a = 0.02f / 0.75f;

    ASSERT_EQ(d.rectAlphas.size(), 1u);
    EXPECT_NEAR(d.rectAlphas[0], a, 1e-5f);
    // The pulse copies and the marker at the fade's alpha, then back to opaque after the marker and the text.
    ASSERT_EQ(d.opacities.size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(d.opacities[i], a, 1e-5f) << i;
    EXPECT_EQ(d.opacities[3], 1.0f);
    EXPECT_EQ(d.opacities[4], 1.0f);
    EXPECT_EQ(d.lightSets, 3u) << "one light set for each pulse copy, one for the marker";
    EXPECT_EQ(DrawsOf(d, View::kPulseModelId), 2 * pulse->GetSubModelCount());
    EXPECT_EQ(DrawsOf(d, View::kMarkerModelId), markerModel->GetSubModelCount());
    EXPECT_EQ(machine->GetView()->GetMarker()->draws, 1u);
    EXPECT_EQ(machine->GetView()->GetMarker()->spinEnabled, 1u) << "the loading screen's marker spins";
    EXPECT_EQ(machine->GetView()->GetMarker()->bobEnabled, 1u);
    EXPECT_EQ(Services::Keys(), (std::vector<std::string>{"loading_please_wait"}));
    // The order: the camera's matrices, the backdrop, then the models.
    const auto first = [&](u8 op) { return std::find(d.opcodes.begin(), d.opcodes.end(), op) - d.opcodes.begin(); };
    EXPECT_LT(first(ERenderCmd::kSetProjectionMatrix), first(ERenderCmd::kDrawRect));
    EXPECT_LT(first(ERenderCmd::kDrawRect), first(ERenderCmd::kSetLights));
}

TEST_F(LoadingTest, OnlyKindsZeroToFiveShowTheText)
{
    MakeResourcesResident();
    struct Case {
        s32  kind;
        bool text;
    };
    const Case cases[] = {{-1, false}, {0, true}, {4, true}, {5, true}, {6, false}};
    for (const Case& c : cases) {
        Services::Keys().clear();
        LoadingScreen::Request(c.kind);
        Frame();
        Frame();
        EXPECT_EQ(Services::Keys().size(), c.text ? 1u : 0u) << "kind " << c.kind;
        LoadingScreen::Cancel();
        Frame();
    }
}

TEST_F(LoadingTest, NothingIsDrawnWhileAMoviePlays)
{
    MakeResourcesResident();
    MovieApplication app;
    app.SetMovieAtFrameStart(2);
    LoadingScreen::Request(1);
    Frame();
    const FrameDraw d = Frame();
    EXPECT_TRUE(machine->GetView()->IsReady());
    EXPECT_TRUE(d.rectAlphas.empty());
    EXPECT_TRUE(d.opacities.empty());
    app.SetMovieAtFrameStart(0);
    EXPECT_EQ(Frame().rectAlphas.size(), 1u);
}

TEST_F(LoadingTest, TheGlowGoesOnWhenReadyAndOffWithTheView)
{
    MakeResourcesResident();
    EDepthOfFieldEffect* glow = director->GetEffects()->GetThird();
    LoadingScreen::Request(1);
    Frame();
    EXPECT_TRUE(glow->IsOff()) << "not before the view is ready";
    Frame();
    EXPECT_EQ(glow->state, EEffectObject::kFadingIn);
    EXPECT_EQ(glow->target.downSampleLevel, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(glow->target.tint[i], 0.7f) << i;
    EXPECT_EQ(glow->target.blurFactor, 0.3f);
    LoadingScreen::Cancel();
    EXPECT_EQ(glow->state, EEffectObject::kFadingOut);

    // A glow already on keeps its parameters.
    glow->SetVisible(true);
    glow->target.blurFactor = 9.0f;
    LoadingScreen::Request(1);
    Frame();
    Frame();
    EXPECT_EQ(glow->target.blurFactor, 9.0f);
}

TEST_F(LoadingTest, TheViewGivesBackItsReferencesAlsoForALoadThatCompletedBeforeItLooked)
{
    // Resident from the start: each taken by the view and given back.
    ERShader* shader = MakeShaderResident();
    LoadingScreen::Request(1);
    EXPECT_EQ(shader->GetRefCount(), 2);
    // The models arrive later, as a completed load does: the set holds them with a reference for each request
    // the load answered. The pulse was asked for once, by the view; the marker twice, by the view and by the
    // view's marker, so its load delivers two. One more reference is the test's, to watch the count.
    ERModel* marker = MakeModelResident(View::kMarkerModelId);
    ERModel* pulse = MakeModelResident(View::kPulseModelId);
    marker->AddRef();   // the marker's request
    marker->AddRef();
    pulse->AddRef();
    LoadingScreen::Cancel();   // before any update looked for them
    EXPECT_EQ(shader->GetRefCount(), 1);
    EXPECT_EQ(marker->GetRefCount(), 1) << "both of the load's references are given back";
    EXPECT_EQ(pulse->GetRefCount(), 1);

    // Found by an update: given back once.
    LoadingScreen::Request(1);
    Frame();
    Frame();
    ASSERT_TRUE(machine->GetView()->IsReady());
    LoadingScreen::Cancel();
    EXPECT_EQ(shader->GetRefCount(), 1);
    EXPECT_EQ(marker->GetRefCount(), 1);
    EXPECT_EQ(pulse->GetRefCount(), 1);
}

TEST(LoadingScreenPulseTest, APulseSwingsBetweenItsExtremesAndSpinsWithinATurn)
{
    struct Case {
        s32 copy;
        f32 phase, angle;
        s32 direction;
        f32 time;
        f32 wantPhase, wantScale, wantAngle;
        s32 wantDirection;
    };
    const f32 turn = 6.28318530717958f;
    const Case cases[] = {
        // copy 0: rate 0.9 x 0.75, spin 0.9
        {0, 0.0f, 0.0f, 0, 1.0f, 0.675f, 0.9f + 0.675f * 0.3f, 0.9f, 0},
        {0, 0.5f, 6.0f, 0, 1.0f, 0.0f, 1.2f, 0.0f, 1},            // past 1: back to 0 and turning round
        {0, 0.2f, 1.0f, 1, 0.0f, 0.2f, 1.2f - 0.2f * 0.3f, 1.0f, 1},
        // copy 1: rate 1.2 x 0.75, spin -1.2
        {1, 0.0f, 0.5f, 0, 0.5f, 0.45f, 0.9f + 0.45f * 0.3f, turn, 0},   // below 0: a whole turn
        {1, 0.0f, 2.0f, 1, 0.5f, 0.45f, 1.2f - 0.45f * 0.3f, 1.4f, 1},
    };
    for (const Case& c : cases) {
        LoadingScreenView::Pulse p;
        p.phase = c.phase;
        p.angle = c.angle;
        p.direction = c.direction;
        LoadingScreenView::AdvancePulse(p, c.copy, c.time);
        EXPECT_NEAR(p.phase, c.wantPhase, 1e-5f) << "copy " << c.copy << " phase " << c.phase;
        EXPECT_NEAR(p.scale, c.wantScale, 1e-5f) << "copy " << c.copy << " phase " << c.phase;
        EXPECT_NEAR(p.angle, c.wantAngle, 1e-5f) << "copy " << c.copy << " angle " << c.angle;
        EXPECT_EQ(p.direction, c.wantDirection);
    }
}

} // namespace loadingscreenview_test
