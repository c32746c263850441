// The create-a-character stage: its light sets read from the generated disc's "createakin" records, the view
// lights, the renderer's parameter sets, the scene it loads (level, mirror, frame, score), the camera moves of
// the focus table with their restarts, the stick zoom, the spots, the camera's set-up and the draw order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "cak/cakmode.h"
#include "cak/cakscreen.h"
#include "cak_fixture.h"
#include "data/e_rcharacter.h"
#include "e_system.h"
#include "effects/e_mirror.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "scene/e_istaticmodel.h"
#include "model/e_rmodel.h"
#include "recording_render_device.h"
#include "sample_body.h"
#include "sample_kin.h"
#include "sample_cak_stage.h"
#include "scene/e_level.h"
#include "cak/cakpreview.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "resource_set_drain.h"
#include "sdk_gx.h"
#include "sdk_raster.h"
#include "sdk_gxregs.h"
#include "sdk_test.h"
#include "tree_paths.h"

namespace cakmode_test {

using caktest::CakFixture;
using caktest::CakStageLoaders;

// This is an absolute tolerance, not a relative one. Checks against figures rounded to four
// decimals, such as the mirror normals, pass a looser value instead.
constexpr f32 kTolerance = 1e-4f;

// Each component is checked on its own and a mismatch doesn't stop the test, so one run can report
// all three. The pointer must lead to at least three consecutive floats.
void ExpectVector(const f32* actual, f32 x, f32 y, f32 z, const char* what, f32 tolerance = kTolerance)
{
    EXPECT_NEAR(actual[0], x, tolerance) << what;
    EXPECT_NEAR(actual[1], y, tolerance) << what;
    EXPECT_NEAR(actual[2], z, tolerance) << what;
}

// The editor screen as the stage asks it.
class ScreenDouble : public CakScreen {
public:
    // The flag is read on each call rather than cached, so a test can turn the mirror on or off
    // between two draws of the same stage.
    bool IsMirrorShown() const override { return mirror; }
    bool IsGeneticsShown() const override { return false; }
    u32  GetShownPreviews() const override { return 1; }
    bool HasDescriptionEditor() const override { return false; }
    bool mirror = false;
};

// The fixture owns the dispatcher, the screen double and the layer value whose addresses are
// handed out in SetUp. Test bodies create their stage, editor and preview as locals, which die
// before these members do, so whatever a test hooks onto the dispatcher has to come off again
// before the body ends.
class CakModeTest : public CakFixture {
protected:
    void SetUp() override
    {
        CakFixture::SetUp();
        CakStageLoaders::GiveHeaps();
        std::string problem;
        // A failed assertion returns from SetUp here, so the steps below never run with a
        // half-read stage. Google Test then skips the test body but still calls TearDown.
        ASSERT_TRUE(sampledisc::ReadCakStageSource(treepaths::SampleDiscSources(), &stage, &problem)) << problem;
        EnterCreateAKin();
        CakStageLoaders::EnterStage(stage);
        dispatcher.SetModeOwner(&screen);
        dispatcher.SetPlayerObject(&layer, 0);
    }
    void TearDown() override
    {
        // By now the stage that a test started is gone, while the system may still point at the
        // level it loaded. The pointer is cleared first, before the stage data and the base
        // fixture are taken down. The null check covers a run without a system object.
        if (gSystem)
            gSystem->SetCurrentLevel(nullptr);
        CakStageLoaders::Release(savedHooks);
        pad.Release();
        CakFixture::TearDown();
    }

    // The create-a-character quick data as the generator writes it: the catalogue and the stage's light sets.
    void EnterCreateAKin() { CakStageLoaders::EnterCreateAKin(source, stage); }

    // An unknown name is reported as a failure without ending the test, and the first set is
    // returned so that the caller still holds a valid reference. This needs at least one light set
    // in the source. The reference points into the fixture's stage and lives as long as it.
    const sampledisc::CakLightSetSource& Source(const char* name) const
    {
        for (const auto& set : stage.lightSets)
            if (set.name == name)
                return set;
        ADD_FAILURE() << name;
        return stage.lightSets.front();
    }

    void Pad() { pad.Connect(); }
    void Stick(f32 x, f32 y) { pad.Frame(0, x, y); }

    // This calls the stage's handler directly instead of posting through the dispatcher, so it
    // also works on a stage that was never added as a listener, and no other listener sees the
    // change.
    void Focus(CakMode& mode, s32 control) { mode.OnChangeFocus(CakEventChangeFocus(0, control)); }

    static void ExpectLightParams(f32 a, f32 b, f32 c, f32 d, const char* when)
    {
        const f32* p = gRenderer->GetLightParams();
        EXPECT_FLOAT_EQ(p[0], a) << when;
        EXPECT_FLOAT_EQ(p[1], b) << when;
        EXPECT_FLOAT_EQ(p[2], c) << when;
        EXPECT_FLOAT_EQ(p[3], d) << when;
    }

    // The hooks passed here are the ones TearDown passes to Release, so both calls must use the
    // same member.
    void EnterBodies() { CakStageLoaders::EnterBodies(savedHooks); }
    void EnterRigs() { CakStageLoaders::EnterRigs(); }

    // The default stage, the edit controller and a preview on `dispatcher`, as the screen wires them, taken
    // off it again at the end of the case.
    struct Editing {
        // Only the editor and the preview become listeners here. A test that wants the stage to
        // listen too, or the preview registered through SetPreview, does that itself.
        explicit Editing(CakEventDispatcher& on) : dispatcher(on)
        {
            dispatcher.SetPreviewScene(&mode);
            dispatcher.SetEditRecord(&editor);
            dispatcher.AddListener(&editor);
            dispatcher.AddListener(&preview);
        }
        // The body runs before the members are destroyed, so the dispatcher lets go of them while
        // they still exist. Removing all listeners also drops those the test added itself. A
        // preview set through SetPreview is not cleared here and stays the test's duty.
        ~Editing()
        {
            dispatcher.RemoveAllListeners();
            dispatcher.SetEditRecord(nullptr);
            dispatcher.SetPreviewScene(nullptr);
        }
        // Held by reference: the dispatcher belongs to the fixture and has to outlive this object,
        // whose destructor still calls it.
        CakEventDispatcher& dispatcher;
        CakLightRigDefault  mode;
        CakEditController   editor;
        CakPreviewScene     preview;
    };

    sampledisc::CakStageSource stage;
    // Taken while the fixture is being constructed, which is before SetUp or any EnterBodies call,
    // so it holds the hooks as they were before the test began.
    KinDescriptionHooks        savedHooks = GetKinDescriptionHooks();
    CakEventDispatcher         dispatcher;
    ScreenDouble               screen;
    // The dispatcher is given this variable's address, not its value, so it has to be a member
    // that lasts for the whole test rather than a local of SetUp.
    u32                        layer = kNoFocus;
    caktest::CakPad            pad;
};

TEST_F(CakModeTest, TheDefaultClothingRecordFillsViewZeroNormalisedAndAMissingRecordChangesNothing)
{
    CakLightRigDefault mode;
    mode.LoadLightSet("default_clothing", 0);
    const RenderLightSet& lights = mode.GetViewLights(0);
    const auto& source = Source("default_clothing");
    ExpectVector(lights.ambient, source.ambient[0], source.ambient[1], source.ambient[2], "ambient");
    ASSERT_EQ(lights.directionalCount, source.directionals.size());
    ASSERT_EQ(lights.pointCount, source.points.size());
    for (u32 d = 0; d < lights.directionalCount; ++d) {
        const f32* v = source.directionals[d].direction;
        // The source keeps directions at whatever length they were written, so the expected value
        // is normalised here. A direction of (0, 3, 4), for example, has length 5 and is expected
        // as (0, 0.6, 0.8). A zero direction in the source would make this division fail; that
        // case has its own test below.
        const f32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        ExpectVector(lights.directional[d].direction, v[0] / length, v[1] / length, v[2] / length, "direction");
        ExpectVector(lights.directional[d].colour, source.directionals[d].colour[0], source.directionals[d].colour[1],
                     source.directionals[d].colour[2], "colour");
    }
    ExpectVector(lights.directional[3].colour, 0, 0, 0, "the fourth directional light stays dark");
    ExpectVector(lights.directional[3].direction, 0, 0, 0, "the fourth directional light stays dark");
    ExpectVector(lights.points[0].position, source.points[0].position[0], source.points[0].position[1],
                 source.points[0].position[2], "point position");
    EXPECT_FLOAT_EQ(lights.points[0].range, source.points[0].parameter);

    mode.LoadLightSet("default_genetics", 2);
    // This is a copy, not a reference, since the comparison needs the old bytes after the second
    // load. View 2 is filled from a real record first, so a missing record that cleared the view
    // would be noticed as well as one that wrote to it.
    const RenderLightSet before = mode.GetViewLights(2);
    mode.LoadLightSet("default_nowhere", 2);
    EXPECT_EQ(std::memcmp(&before, &mode.GetViewLights(2), sizeof before), 0) << "a missing record";
    mode.LoadLightSet("default_clothing", 7);   // no such view: nothing written
}

TEST_F(CakModeTest, StoredCountsAboveTheRecordsLightsAreHeldAndAZeroDirectionStaysZero)
{
    sampledisc::CakLightSetSource lights;
    lights.directionals.push_back({{1, 1, 1}, {0, 0, 0}});
    sampledisc::Bytes record = sampledisc::CakLightSetRecordBytes(lights);
    ASSERT_EQ(record.size(), CakLightSetRecord::kBytes);
    // Bytes 196 and 197 of the record are its directional and point counts. They are raised to 200
    // and 9, and the reader is expected to hold them to 3 and 4, so a bad count cannot carry the
    // loops beyond the lights the record stores.
    record[196] = 200;
    record[197] = 9;
    RenderLightSet out;
    CakLightSetRecord::Read(record.data(), &out);
    EXPECT_EQ(out.directionalCount, 3u);
    EXPECT_EQ(out.pointCount, 4u);
    ExpectVector(out.directional[0].direction, 0, 0, 0, "a zero direction is not normalised");
    // Dividing a zero vector by its zero length gives NaN in every component, which would then
    // spread through any lighting sum that uses it.
    EXPECT_FALSE(std::isnan(out.directional[0].direction[0]));
}

TEST_F(CakModeTest, EachViewHasItsSunAndAmbientLight)
{
    CakLightRigDefault mode;
    mode.Start();
    for (s32 view = 0; view < CakMode::kLightViews; ++view) {
        const EIDirLight& sun = mode.GetViewSun(view);
        // Views 0 to 2 share one sun of practically unit length, as 0.5773 is about 1 / sqrt(3).
        // The mirror view's direction has a length of about 1.84 and must stay that way;
        // normalising it would change the expected numbers.
        if (view < 3) {
            ExpectVector(sun.direction, 0.5773f, 0.5773f, -0.5773f, "sun");
            EXPECT_FLOAT_EQ(sun.intensity, 1.5f);
        } else {
            ExpectVector(sun.direction, 1.5f, -0.75f, -0.75f, "the mirror's sun, unnormalised");
            EXPECT_FLOAT_EQ(sun.intensity, 0.85f);
        }
        ExpectVector(sun.colour, 1, 1, 1, "sun colour");
        ExpectVector(mode.GetViewAmbient(view).colour, 0.9f, 0.9f, 1.0f, "ambient");
        EXPECT_FLOAT_EQ(mode.GetViewAmbient(view).intensity, 0.3f);
    }
    // An index above the last view is clamped here, unlike in LoadLightSet, which ignores a view
    // that doesn't exist. The effect shows in two places: the level's sun takes the mirror's
    // intensity and the current lights become the mirror's set.
    mode.ApplyViewLights(9);   // held to the mirror view
    ASSERT_NE(mode.GetLevel(), nullptr);
    EXPECT_FLOAT_EQ(mode.GetLevel()->sun.intensity, 0.85f);
    EXPECT_EQ(mode.GetCurrentLights().directionalCount, Source("default_mirror").directionals.size());
}

TEST_F(CakModeTest, TheStageSetsTheRenderersParameterSetsWhileItExistsAndAfter)
{
    ASSERT_NE(gRenderer, nullptr);
    f32 v[4];
    {
        // The constructor alone sets the environment, without Start. The enclosing block exists to
        // end the stage's life, so that the checks after it see what the destructor leaves in the
        // renderer.
        CakLightRigDefault mode;
        gRenderer->GetEnvironment(&v[0], &v[1], &v[2], &v[3]);
        EXPECT_FLOAT_EQ(v[0], 1.0f);
        EXPECT_FLOAT_EQ(v[1], 10.0f);
        EXPECT_FLOAT_EQ(v[2], 0.0f);
        EXPECT_FLOAT_EQ(v[3], 0.0f);
    }
    gRenderer->GetEnvironment(&v[0], &v[1], &v[2], &v[3]);
    for (f32 value : v)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(gRenderer->IsEnvironmentSet(), 0u);
    f32 result[4];
    gRenderer->GetEnvironmentResult(result);
    EXPECT_FLOAT_EQ(result[0], 2.0f) << "the default set";
    EXPECT_FLOAT_EQ(result[1], 0.25f);
    EXPECT_FLOAT_EQ(result[2], 2.0f);
    EXPECT_FLOAT_EQ(result[3], 1.0f / 3.0f);
}

TEST_F(CakModeTest, StartLoadsTheLevelTheMirrorAndItsFrameTakesViewZeroAndPlaysTheScore)
{
    CakLightRigDefault mode;
    mode.Start();
    ERLevel* level = mode.GetLevel();
    ASSERT_NE(level, nullptr) << "level 0x94A667AF";
    if (gSystem) {
        EXPECT_EQ(gSystem->GetCurrentLevel(), level);
    }
    EXPECT_GE(level->lightGrid.rebuildCount, 1u) << "the light grid was reset";
    // The generated level is the floor of cak_stage.txt: one instance showing the floor's slab, its top at 0.
    ASSERT_TRUE(stage.hasFloor);
    ASSERT_EQ(level->GetInstanceCount(), 1u);
    // The cast gives null when the level's only instance is of another type, and the next
    // assertion stops the test before it is used.
    auto* floor = dynamic_cast<EIStaticModel*>(level->GetDrawArray()[0]);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetModelId(), sampledisc::CakFloorModelId());
    ASSERT_NE(floor->GetModel(), nullptr) << "bound to the floor's model";
    // The model's box placed by the instance's matrix (unit axes, a translation) is the floor's extent.
    const f32* box = floor->GetModel()->GetBox().v;
    // The box stores its low corner in entries 0 to 2 and its high corner in 3 to 5, and the
    // matrix keeps its translation in entries 12 to 14. Adding the translation is enough only
    // while the axes are unit axes; a turned floor would need its corners transformed.
    EMatrix4 place;
    floor->GetDrawMatrix(place);
    f32 low[3], high[3];
    for (int i = 0; i < 3; ++i)
        low[i] = box[i] + place.m[12 + i], high[i] = box[3 + i] + place.m[12 + i];
    ExpectVector(low, stage.floor.low[0], stage.floor.low[1], -sampledisc::kCakFloorThickness, "the floor's low corner");
    ExpectVector(high, stage.floor.high[0], stage.floor.high[1], 0.0f, "the floor's top corner");
    EXPECT_NE(mode.GetMirrorFrame(), nullptr) << "model 0xCA9378D8";
    ASSERT_NE(mode.GetMirror(), nullptr);
    EXPECT_EQ(mode.GetMirror()->GetCornerCount(), 4);
    // This is the corner before the stage moves the mirror out along its normal. Subtracting it
    // from the finished corner and dividing by the offset gives the normal back. The expected
    // result has unit length: 0.482 + 0.513 + 0.005 is 1. The comparison is looser because the
    // subtraction loses digits.
    const f32 corner0[3] = {-0.989f, 0.119f, 0.235f};
    f32 moved[3];
    for (int i = 0; i < 3; ++i)
        moved[i] = (mode.GetMirrorCorner(0)[i] - corner0[i]) / CakMode::kMirrorOffset;
    ExpectVector(moved, 0.6944f, -0.7162f, 0.0697f, "the default rig's normal", 2e-3f);
    EXPECT_EQ(mode.GetView(), 0);
    ExpectVector(mode.GetEye(), 0.3f, -3.96f, 1.83f, "view 0's eye");
    ExpectVector(mode.GetTarget(), -0.91f, 1.22f, 0.61f, "view 0's target");
    ASSERT_NE(mode.GetScore(), nullptr);
    EXPECT_STREQ(mode.GetScore()->playing, "scoreCAK");
    mode.Update(1.0f / 60.0f);
    EXPECT_EQ(mode.GetScore()->updates, 1u);

    CakLightRigConsole console;
    console.Start();
    CakLightRigPersonal personal;
    personal.Start();
    const f32 consoleCorner0[3] = {0.318f, 0.616f, 0.06f};
    for (int i = 0; i < 3; ++i)
        moved[i] = (console.GetMirrorCorner(0)[i] - consoleCorner0[i]) / CakMode::kMirrorOffset;
    ExpectVector(moved, -0.7194f, -0.6945f, 0.0f, "the console rig's normal", 2e-3f);
    // The comparison covers four corners of three floats in one run of bytes, so it relies on the
    // corners lying one after another in memory. It demands identical bits, not merely close
    // values.
    EXPECT_EQ(std::memcmp(console.GetMirrorCorner(0), personal.GetMirrorCorner(0), 4 * 3 * sizeof(f32)), 0)
        << "console and personal build the same mirror";
    f32 corners[4][3];
    // The default rig has one mirror and one level, both at index 0. Asking for index 1 gives
    // false for the corners and 0 for the level id.
    EXPECT_FALSE(mode.GetMirrorCorners(1, corners));
    EXPECT_EQ(mode.GetLevelId(1), 0u);
}

// The sample mirror's glass (cak_stage.txt's mirror line): an unlit stage that lays the surface's black corners
// over the reflection at the fixed opacity (stored at half scale, doubled on load), depth tested and written.
TEST_F(CakModeTest, TheMirrorsShaderIsADarkenedGlassThatWritesItsDepth)
{
    ASSERT_TRUE(stage.hasMirror);
    CakLightRigDefault mode;
    mode.Start();
    // The shader is looked up by the id made from its name, in the global shader table. Either a
    // missing entry or an entry of another type ends as null and stops the test at the assertion.
    EResource* found = gShaderSet.GetTable().Find(EResourceNameToId(CakMode::kMirrorShader));
    auto* shader = found ? EStorableCast<ERShader>(found) : nullptr;
    ASSERT_NE(shader, nullptr);
    EShaderPass* pass = shader->GetPass();
    ASSERT_NE(pass, nullptr);
    const EMaterialState& state = pass->GetState();
    EXPECT_EQ(state.MaterialFlags & EMaterialState::kLit, 0u) << "unlit: the surface's own corner colours";
    const EShaderStage& glass = state.Stages[0];
    EXPECT_NE(glass.BlendFlags & EShaderStage::kBlend, 0u);
    EXPECT_EQ(std::vector<u8>(glass.BlendEquation, glass.BlendEquation + 4), (std::vector<u8>{0, 1, 2, 1}))
        << "(source - destination) x fixed + destination";
    // With an opacity of 0.25 the stored half-scale value is 0.25 x 128 + 0.5 = 32.5, cut to 32,
    // and doubling gives 64. The rounding happens before the doubling, so the result is always
    // even.
    EXPECT_EQ(glass.BlendFix, 2 * u32(stage.mirrorOpacity * 128.0f + 0.5f));
    EXPECT_EQ(glass.BlendFix, 64u) << "a quarter";
    EXPECT_EQ(glass.StateFlags & (EShaderStage::kDepthTest | EShaderStage::kDepthWrite),
              EShaderStage::kDepthTest | EShaderStage::kDepthWrite);
}

TEST_F(CakModeTest, AFocusChangeMovesTheCameraAfterItsDelayWithItsLightsAndScore)
{
    struct Case {
        s32 control;
        s32 view;
        s32 lightSet;
        f32 listener[3];
    };
    // Each row gives the focused control, the view it leads to, the light set published and where
    // the score's listener goes. Only the rows for views 8 and 9 use another light set and move
    // the listener; the others stay with set 0 and the origin.
    const Case cases[] = {
        {48, 5, 0, {0, 0, 0}},           {67, 9, 1, {-4.11f, -5.77f, 0.04f}}, {2, 8, 2, {-0.47f, 2.99f, 0}},
        {21, 1, 0, {0, 0, 0}},           {40, 4, 0, {0, 0, 0}},               {64, 2, 0, {0, 0, 0}},
        {65, 3, 0, {0, 0, 0}},           {51, 6, 0, {0, 0, 0}},               {52, 7, 0, {0, 0, 0}},
    };
    // Indexed by view number, not by the order of the cases above, so a new view needs its row at
    // the matching position.
    static const f32 kEyes[CakMode::kViews][3] = {
        {0.3f, -3.96f, 1.83f}, {0.3f, -3.05f, 1.52f}, {-0.7f, -1.9f, 1.35f},  {0.61f, -2.44f, 0.61f},
        {0.61f, -1.83f, 1.83f}, {0.91f, -1.83f, 0.61f}, {0.61f, -1.83f, 1.22f}, {0.61f, -1.83f, 1.83f},
        {0.75f, 1.15f, 1.52f}, {-1.18f, -1.29f, 1.74f}};
    // Every case gets a fresh stage, so each move starts from view 0 at rest and takes the full
    // delay. A shared stage would still carry the previous case's move.
    for (const Case& c : cases) {
        CakLightRigDefault mode;
        mode.Start();
        Focus(mode, c.control);
        EXPECT_EQ(mode.GetView(), c.view) << c.control;
        EXPECT_EQ(mode.GetPublishedLightSet(), c.lightSet) << c.control;
        EXPECT_FLOAT_EQ(mode.GetStartDelay(), 0.4f) << c.control;
        ExpectVector(mode.GetScore()->listener, c.listener[0], c.listener[1], c.listener[2], "listener");
        ExpectVector(mode.GetScore()->listenerFacing, 0, 1, 0, "listener facing");
        // This uses up 0.3 of the 0.4 seconds of delay, so the eye must not have left view 0.
        mode.UpdateCamera(0.3f);
        ExpectVector(mode.GetEye(), 0.3f, -3.96f, 1.83f, "still waiting");
        // Only 0.1 seconds of delay are left, yet the fraction becomes 0.6 and not 0.5: the part
        // of the frame spent waiting is not subtracted from the one-second move.
        mode.UpdateCamera(0.6f);   // the delay runs out, and the frame's whole time goes to the move
        EXPECT_NEAR(mode.GetTransitionFraction(), 0.6f, kTolerance) << c.control;
        mode.UpdateCamera(0.4f);
        EXPECT_EQ(mode.GetTransitionFraction(), 1.0f);
        ExpectVector(mode.GetEye(), kEyes[c.view][0], kEyes[c.view][1], kEyes[c.view][2], "the preset's eye");
    }
    // The stage is first sent to view 5, so an ignored control can be told apart from one that
    // falls back to view 0. The list includes a negative number, which must be ignored like the
    // others and not be used as a table index.
    for (s32 control : {26, 54, 22, 66, 0, 1, -3, 71}) {
        CakLightRigDefault mode;
        mode.Start();
        Focus(mode, 48);
        Focus(mode, control);
        EXPECT_EQ(mode.GetView(), 5) << control << " changes nothing";
        EXPECT_EQ(mode.GetPublishedLightSet(), 0) << control;
    }
}

TEST_F(CakModeTest, AMoveEasesAndAFocusChangeRestartsFromThePresentEyeWithTheFractionMirrored)
{
    CakLightRigDefault mode;
    mode.SetView(1);
    mode.MoveCamera(2, 1.0f, 0.0f);
    mode.UpdateCamera(0.25f);
    // A quarter of the way through, the easing 3t² - 2t³ gives 0.1875 - 0.03125 = 0.15625. The
    // eye's x runs from 0.3 to -0.7, so it stands at 0.3 - 0.15625 = 0.14375.
    ExpectVector(mode.GetEye(), 0.14375f, -2.87031f, 1.49344f, "eye at 0.25 s");
    ExpectVector(mode.GetTarget(), -1.2825f, 2.49938f, 0.71f, "target at 0.25 s");

    struct Case {
        f32 done, restart;
    };
    // A redirected move continues from the smaller of the fraction done and what remained of it.
    // Hence 0.8 restarts at 0.2 and 0.7 at 0.3, while 0.3 stays at 0.3.
    for (const Case& c : {Case{0.8f, 0.2f}, Case{0.3f, 0.3f}, Case{0.7f, 0.3f}}) {
        mode.SetView(1);
        mode.MoveCamera(2, 1.0f, 0.0f);
        mode.UpdateCamera(c.done);
        f32 eye[3];
        // GetEye points at the stage's live position, so the present eye is copied before the next
        // move and update change it.
        std::memcpy(eye, mode.GetEye(), sizeof eye);
        mode.MoveCamera(4, 1.0f, 0.4f);
        EXPECT_NEAR(mode.GetTransitionFraction(), c.restart, kTolerance) << c.done;
        EXPECT_EQ(mode.GetStartDelay(), 0.0f) << "a move under way takes no new delay";
        // An update of zero seconds recomputes the eye without advancing the fraction, so the
        // position can be compared at exactly the restart value. For 0.2 the easing gives 0.12 -
        // 0.016 = 0.104, so the eye is already about a tenth of the way to the new end.
        mode.UpdateCamera(0.0f);
        const f32 s = 3 * c.restart * c.restart - 2 * c.restart * c.restart * c.restart;
        const f32 end[3] = {0.61f, -1.83f, 1.83f};
        ExpectVector(mode.GetEye(), eye[0] + s * (end[0] - eye[0]), eye[1] + s * (end[1] - eye[1]),
                     eye[2] + s * (end[2] - eye[2]), "from the present eye");
    }

    // Here the first move is still waiting, with 0.1 seconds left, when the second arrives. Unlike
    // a move under way, it takes the new delay in full.
    mode.SetView(1);
    mode.MoveCamera(2, 1.0f, 0.4f);
    mode.UpdateCamera(0.3f);
    mode.MoveCamera(3, 1.0f, 0.4f);
    EXPECT_FLOAT_EQ(mode.GetStartDelay(), 0.4f) << "a change during the delay starts it again";
    mode.MoveCamera(11, 1.0f, 0.4f);
    EXPECT_EQ(mode.GetView(), 3) << "views from 10 on are ignored";
    mode.SetView(10);
    EXPECT_EQ(mode.GetView(), 3);
    // With no duration the fraction and the eye are final as soon as the call returns; no
    // UpdateCamera is needed in between.
    mode.MoveCamera(6, 0.0f, 0.0f);
    EXPECT_EQ(mode.GetTransitionFraction(), 1.0f) << "a move of no duration is a cut";
    ExpectVector(mode.GetEye(), 0.61f, -1.83f, 1.22f, "cut");
}

TEST_F(CakModeTest, TheStickZoomsOnlyAtRestWithTheMovingLightParameters)
{
    Pad();
    CakLightRigDefault mode;
    dispatcher.AddListener(&mode);
    mode.Start();
    Focus(mode, 21);
    // The moving parameters are set as soon as the focus changes, while the move is still in its
    // delay.
    ExpectLightParams(0.5f, 0.9f, 1.0f, 0.15f, "a move begins");
    Stick(0.0f, -0.5f);
    mode.UpdateCamera(0.4f);
    mode.UpdateCamera(0.5f);
    EXPECT_EQ(mode.GetZoomFraction(), 0.0f) << "the stick does nothing while the camera moves";
    mode.UpdateCamera(0.5f);
    EXPECT_EQ(mode.GetTransitionFraction(), 1.0f);
    const f32 frame = 1.0f / 60.0f;
    mode.UpdateCamera(frame);
    // Half a stick for one frame of 1/60 second adds about 1/60, so at this deflection the whole
    // zoom takes about a second.
    EXPECT_NEAR(mode.GetZoomFraction(), 0.016667f, 1e-5f);
    ExpectLightParams(0.5f, 0.9f, 1.0f, 0.15f, "zooming");
    // Another 120 frames are two seconds, roughly twice what the zoom needs, so the fraction would
    // pass 1 if it were not held.
    for (int i = 0; i < 120; ++i)
        mode.UpdateCamera(frame);
    EXPECT_EQ(mode.GetZoomFraction(), 1.0f) << "held within 0..1";
    ExpectVector(mode.GetEye(), 0.3f, -3.96f, 1.83f, "the zoom preset's eye");
    Stick(0.0f, 0.0f);
    // Releasing the stick brings the first two parameters back to 0 and leaves the other two
    // alone. It must not undo the zoom, which the eye check below confirms.
    mode.UpdateCamera(frame);
    ExpectLightParams(0.0f, 0.0f, 1.0f, 0.15f, "at rest");
    ExpectVector(mode.GetEye(), 0.3f, -3.96f, 1.83f, "the zoomed place was published and is kept");
    dispatcher.RemoveListener(&mode);
}

// SetView is the only call that places the camera here, so the zoom has to find a valid eye and
// target without a MoveCamera or Start having prepared them.
TEST_F(CakModeTest, ZoomingBeforeAnyMoveKeepsTheEyeOffTheTarget)
{
    Pad();
    CakLightRigDefault mode;
    dispatcher.AddListener(&mode);
    mode.SetView(1);
    Stick(0.0f, -1.0f);
    for (int i = 0; i < 60; ++i)
        mode.UpdateCamera(1.0f / 60.0f);
    // This is the squared distance between eye and target. At zero the camera would have no
    // direction to look in.
    f32 d = 0.0f;
    for (int i = 0; i < 3; ++i)
        d += (mode.GetEye()[i] - mode.GetTarget()[i]) * (mode.GetEye()[i] - mode.GetTarget()[i]);
    EXPECT_GT(d, 1.0f);
    ExpectVector(mode.GetEye(), 0.3f, -3.96f, 1.83f, "zoomed from view 1 to the zoom preset");
    dispatcher.RemoveListener(&mode);
}

TEST_F(CakModeTest, TheCameraSpotsAndTheDrawOrder)
{
    // The expected field of view below is computed from the renderer's width and height, so
    // graphics must be up before the camera is set up.
    ASSERT_EQ(gRenderer->InitGraphics(), 1);
    CakLightRigDefault mode;
    dispatcher.AddListener(&mode);
    mode.Start();
    mode.SetupCamera(nullptr);
    // 45 x height / width: 31.5 on a 640 x 448 display, 36 on the 640 x 512 frame the host's device opens.
    const f32 expected = 45.0f * f32(gRenderer->GetHeight()) / f32(gRenderer->GetWidth());
    EXPECT_NEAR(mode.GetViewCamera()->GetFieldOfView(), expected, 1e-4f);
    EXPECT_NEAR(mode.GetViewCamera()->GetAspect(), gRenderer->GetAspectRatio(), 1e-6f);
    EXPECT_FLOAT_EQ(mode.GetViewCamera()->GetNear(), 0.25f);
    EXPECT_FLOAT_EQ(mode.GetViewCamera()->GetFar(), 50.0f);

    // The nines are marks that match none of the expected values, so the checks prove that GetSpot
    // wrote all four outputs. The facing is in radians: -0.785398 is minus a quarter of pi.
    f32 position[3] = {9, 9, 9}, facing = 9;
    ASSERT_TRUE(mode.GetSpot(3, position, &facing));
    ExpectVector(position, -3.7f, -6.4f, 0.04f, "spot 3");
    EXPECT_FLOAT_EQ(facing, -0.785398f);
    // The mark is put back after the successful call, so that a write by either of the two refused
    // calls would show. Only x is watched.
    position[0] = 9;
    EXPECT_FALSE(mode.GetSpot(7, position, &facing));
    EXPECT_FALSE(mode.GetSpot(-1, position, &facing));
    EXPECT_EQ(position[0], 9.0f) << "nothing written";

    CakPreviewScene preview;   // shown: the screen shows slot 0
    dispatcher.SetPreview(&preview);
    dispatcher.SetPreviewScene(&mode);
    preview.SetOwner(&dispatcher);
    Focus(mode, 21);   // the clothing lights selected
    for (bool mirror : {false, true}) {
        // The stage asks the screen during Draw, so the flag must be set before it. The recording
        // device is new in each round and holds the calls of one draw only.
        screen.mirror = mirror;
        RecordingRenderDevice device;
        mode.Draw(&device);
        std::vector<RecordedCall> calls(device.GetCalls().begin(), device.GetCalls().end());
        // The checks below index the first six calls directly, so a shorter recording must end the
        // test here instead of being read past its end.
        ASSERT_GE(calls.size(), 7u);
        EXPECT_EQ(calls[0].op, RecordedCall::kSetTexture);
        EXPECT_EQ(calls[0].object, nullptr);
        EXPECT_EQ(calls[1].op, RecordedCall::kSetStates2);
        EXPECT_EQ(calls[1].value, 0x48u);
        EXPECT_EQ(calls[2].op, RecordedCall::kSetBlendEquation);
        // Four fields of two bits each are packed with the first one lowest: 2 + 8 + 32 + 64 =
        // 106.
        EXPECT_EQ(calls[2].value, 2u | 2u << 2 | 2u << 4 | 1u << 6);
        EXPECT_EQ(calls[3].op, RecordedCall::kSetDepthState);
        EXPECT_EQ(calls[3].value, 1u << 16 | 1u << 8);
        EXPECT_EQ(calls[4].op, RecordedCall::kSetAlphaTest);
        EXPECT_EQ(calls[4].value, 5u << 8);
        EXPECT_FLOAT_EQ(calls[4].number, 0.5f);
        EXPECT_EQ(calls[5].op, RecordedCall::kSetStageOption);
        // The level's floor (the generated level's one instance) loads the lights its light grid gathers for
        // it: the level's sun alone. The matrices loaded after the last lights are the floor's, then the
        // mirror frame's.
        std::vector<u32> lights;
        // The count returns to zero at every light load, so after the loop it holds only the
        // matrices loaded after the last one. With the mirror that is the floor and the frame,
        // without it the floor alone.
        u32 placedAfterLights = 0;
        for (const RecordedCall& call : calls) {
            if (call.op == RecordedCall::kSetLights)
                lights.push_back(call.value), placedAfterLights = 0;
            if (call.op == RecordedCall::kSetMatrices)
                ++placedAfterLights;
        }
        EXPECT_EQ(placedAfterLights, mirror ? 2u : 1u) << "the frame is drawn, after the level, only with the mirror";
        const auto& mirrorSet = Source("default_mirror");
        const auto& clothing = Source("default_clothing");
        // A light load is recorded as the directional count times 256 plus the point count, so
        // three directional lights and two points would read as 0x302. Sets with equal counts
        // cannot be told apart by this value.
        const u32 mirrorCounts = u32(mirrorSet.directionals.size()) << 8 | u32(mirrorSet.points.size());
        const u32 clothingCounts = u32(clothing.directionals.size()) << 8 | u32(clothing.points.size());
        constexpr u32 kFloorsSun = 1u << 8;
        if (mirror) {
            EXPECT_EQ(lights, (std::vector<u32>{mirrorCounts, kFloorsSun, clothingCounts, clothingCounts, kFloorsSun}))
                << "the reflection's level in view 3's lights, its floor, the preview drawn into the reflection in "
                   "the selected lights, then the level in them and its floor";
        } else {
            EXPECT_EQ(lights, (std::vector<u32>{clothingCounts, kFloorsSun}))
                << "no reflection (the preview is the screen's to draw): the selected set, the floor";
        }
    }
    // The preview and the stage are locals while the dispatcher belongs to the fixture, so every
    // pointer to them is taken back before they go out of scope.
    dispatcher.SetPreview(nullptr);
    dispatcher.SetPreviewScene(nullptr);
    preview.SetOwner(nullptr);
    dispatcher.RemoveListener(&mode);
}

// The stage as the editor first shows it: view 0, the clothing lights, no mirror; the generated level's floor
// drawn through the console frame device and the substitute's pixel pipeline, compared with the generator's
// picture of the same view (tools/reference_cak_stage.py, scene "cak-stage").
TEST_F(CakModeTest, TheStagesFloorFromViewZeroMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    // The picture tests need the console renderer to be the active one. The cast to the base type
    // makes both sides the same kind of pointer before their addresses are compared.
    ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
    ASSERT_NE(gGXDevice, nullptr);
    ASSERT_EQ(gNgcRenderer->InitGraphics(), 1);
    CakLightRigDefault mode;
    dispatcher.AddListener(&mode);
    mode.Start();
    ASSERT_EQ(mode.GetView(), 0);
    ASSERT_EQ(mode.GetPublishedLightSet(), 0) << "the clothing lights";
    CakStageLoaders::DrawAndCompare([&mode](ERenderDevice* device) { mode.Draw(device); }, "cak-stage-efb",
                                    "cak-stage");
    dispatcher.RemoveListener(&mode);
}

// The roommate view with the sample's first person on the first roommate spot: the stage's floor, then the
// preview posed by its idle (which holds the body at rest), in the roommate lights, drawn through the console
// frame device and the substitute's pixel pipeline, compared with the generator's picture of the same view
// (tools/reference_cak_stage.py, scene "cak-stage-person"). The mirror is not shown on this view.
TEST_F(CakModeTest, TheFirstPersonOnTheRoommateSpotMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
    ASSERT_EQ(gNgcRenderer->InitGraphics(), 1);
    // Bodies and rigs are entered before the kin event is posted, as the preview builds its person
    // from them when the event arrives. The assertion on the head part further down guards this.
    EnterBodies();
    EnterRigs();
    Editing editing(dispatcher);
    CakLightRigDefault& mode = editing.mode;
    CakPreviewScene& preview = editing.preview;
    dispatcher.AddListener(&mode);
    dispatcher.SetPreview(&preview);
    mode.Start();
    dispatcher.Post(CakEventInitKin(Person(0)));
    Focus(mode, 67);
    // The move waits 0.4 s and takes 1.0 s: 90 frames bring the camera to rest on view 9.
    for (int frame = 0; frame < 90; ++frame) {
        mode.Update(1.0f / 60.0f);
        preview.Update(1.0f / 60.0f);
    }
    ASSERT_EQ(mode.GetView(), 9);
    ASSERT_EQ(mode.GetPublishedLightSet(), 1) << "the roommate lights";
    ExpectVector(preview.position, -3.7f, -6.4f, 0.04f, "slot 0 on spot 3");
    ASSERT_NE(preview.GetBody().GetPart(kKinHead), nullptr) << "the person's game-detail parts";
    CakStageLoaders::DrawAndCompare(
        [&](ERenderDevice* device) {
            // The stage draws first: it loads the selected lights, and the person has to be drawn
            // over a finished floor.
            mode.Draw(device);
            preview.Draw(device);
        },
        "cak-stage-person-efb", "cak-stage-person");
    // The Editing destructor doesn't clear this pointer, and its preview is destroyed right after
    // this line.
    dispatcher.SetPreview(nullptr);
}

TEST_F(CakModeTest, TheSamplesFirstPersonStandsOnTheStageIdlesAndIsLitByIt)
{
    // Only the rigs are entered, not the bodies, as this test looks at the animation and the light
    // loads and never at the person's parts.
    EnterRigs();
    CakLightRigDefault mode;
    dispatcher.AddListener(&mode);
    dispatcher.SetPreviewScene(&mode);
    mode.Start();
    Focus(mode, 21);
    CakEditController editor;
    dispatcher.SetEditRecord(&editor);
    dispatcher.AddListener(&editor);
    CakPreviewScene preview;
    dispatcher.AddListener(&preview);
    dispatcher.SetPreview(&preview);
    dispatcher.Post(CakEventInitKin(Person(0)));
    EXPECT_EQ(preview.GetCharacterId(), CakPreview::kFemaleCharacter);
    EXPECT_EQ(preview.GetPendingAnimation(), 0u) << "the generated idle is resident: it starts at once";
    const EAnimPlayer& player = preview.GetAnimPlayer();
    ASSERT_NE(player.GetCharacter(), nullptr) << "the woman's rig";
    EXPECT_EQ(player.GetFreeTrackCount(), 3) << "bound with three tracks";
    EXPECT_TRUE(preview.HoldsShadowModel());
    preview.Update(1.0f / 60.0f);
    ExpectVector(preview.position, -3.7f, -6.4f, 0.04f, "slot 0 on spot 3");
    EXPECT_EQ(player.GetTrackAnimId(EAnimPlayer::kMainTrack), CakPreviewScene::kFemaleIdles[0]) << "idling";
    // The idle is two seconds long: when it has played out the machine picks the next A idle (a draw of 10:
    // the second entry; 10 is not divisible by 20, so no flourish).
    CakPreviewScene::SetRandomSource([] { return 10u; });
    // 150 frames of 1/60 second are 2.5 seconds, enough to play out the two-second idle once but
    // not the one that follows it.
    for (int frame = 0; frame < 150; ++frame)
        preview.Update(1.0f / 60.0f);
    // The random source is static and would carry over into later tests, so it is put back before
    // anything else is checked.
    CakPreviewScene::SetRandomSource(nullptr);
    EXPECT_EQ(player.GetTrackAnimId(EAnimPlayer::kMainTrack), CakPreviewScene::kFemaleIdles[1]);
    RecordingRenderDevice device;
    mode.Draw(&device);
    preview.Draw(&device);
    u32 loads = 0;
    for (const RecordedCall& call : device.GetCalls())
        loads += call.op == RecordedCall::kSetLights ? 1 : 0;
    EXPECT_EQ(loads, 3u) << "the stage's lights, the floor's own (its light grid's), the person in the stage's";
    // The person is drawn last, so the lights still loaded are the ones used for it. Their count
    // has to be the clothing set's and not the floor's single sun.
    EXPECT_EQ(device.GetLoadedLights().count, s32(Source("default_clothing").directionals.size()));
    dispatcher.RemoveAllListeners();
    dispatcher.SetPreview(nullptr);
    dispatcher.SetPreviewScene(nullptr);
    dispatcher.SetEditRecord(nullptr);
}

// Body type 2 has skins of its own: a change into or out of it paints the skin pages again, one between
// types 0 and 1 leaves them as they are.
TEST_F(CakModeTest, ABodyTypeChangeAcrossTypeTwoRecomposesTheSkin)
{
    EnterBodies();
    Editing editing(dispatcher);
    CakEditController& editor = editing.editor;
    CakPreviewScene& preview = editing.preview;
    KinDescription woman = Person(0);
    // The person's own body type is overridden, so the first composition starts from a known type
    // whatever the sample holds.
    woman.bodyType = 0;
    dispatcher.Post(CakEventInitKin(woman));
    ETexture* page = preview.GetBody().GetPage(0) ? preview.GetBody().GetPage(0)->GetPlatformTexture() : nullptr;
    ASSERT_NE(page, nullptr) << "the skin's first page";
    u32 rowBytes = 0, rows = 0;
    // The pointer is fetched once and used for every case, so the test depends on a recomposition
    // painting into the same pixel storage. A new texture would leave this memory unchanged or
    // invalid.
    u8* pixels = static_cast<u8*>(page->GetLevelPixels(0, &rowBytes, &rows));
    ASSERT_NE(pixels, nullptr);
    const size_t bytes = size_t(rowBytes) * rows;
    ASSERT_GT(bytes, 0u);
    // A mark no composition paints: all of the page's bytes 0xA5.
    auto mark = [&] { std::memset(pixels, 0xA5, bytes); };
    // The page counts as untouched only while every byte still has the mark, so a single painted
    // byte is enough to show a recomposition.
    auto marked = [&] { return std::all_of(pixels, pixels + bytes, [](u8 b) { return b == 0xA5; }); };

    struct Case {
        s32  from, to;
        bool recomposed;
    };
    for (const Case& c : {Case{0, 1, false}, Case{1, 2, true}, Case{2, 1, true}, Case{1, 0, false}}) {
        // The starting type is written straight into the working record without an event. The mark
        // is then laid down, so only the change posted next can disturb it.
        editor.GetWorking().bodyType = u8(c.from);
        mark();
        dispatcher.Post(CakEventChangeKin(41, kCakChangeSet, c.to, c.from));
        ASSERT_EQ(editor.GetWorking().bodyType, c.to);
        EXPECT_EQ(!marked(), c.recomposed) << c.from << " -> " << c.to;
    }
}

TEST_F(CakModeTest, AFaceMorphWeighsTheThreeTargetsOfItsGroupOnTheHead)
{
    EnterBodies();
    Editing editing(dispatcher);
    CakPreviewScene& preview = editing.preview;
    dispatcher.Post(CakEventInitKin(Person(0)));
    EIStaticModel* head = preview.GetBody().GetPart(kKinHead);
    ASSERT_NE(head, nullptr) << "the sample's head, in game detail";
    ERModel* model = head->GetModel();
    ASSERT_NE(model, nullptr);
    // The weights start at 0.5, so the zeros expected below prove that the event resets the other
    // targets of its group instead of leaving them alone.
    for (u32 target : {6u, 7u, 8u})
        model->SetMorphWeight(target, 0.5f);
    // Group 5 owns targets 6 to 8, while group 4 below owns 0 to 2, so a group's targets can't be
    // worked out by multiplying its number by three. The value 1.25 leaves the first and third
    // targets at 0 and gives the second the fraction, 0.25.
    dispatcher.Post(CakEventMorphKin(5, 1.25f));   // the nose
    EXPECT_FLOAT_EQ(model->GetMorphWeight(6), 0.0f);
    EXPECT_FLOAT_EQ(model->GetMorphWeight(7), 0.25f);
    EXPECT_FLOAT_EQ(model->GetMorphWeight(8), 0.0f);
    // At 2.5 the value lies midway between the second and third targets, so each gets 0.5 and the
    // first stays at 0.
    dispatcher.Post(CakEventMorphKin(4, 2.5f));    // the eyes: the second and third target
    EXPECT_FLOAT_EQ(model->GetMorphWeight(0), 0.0f);
    EXPECT_FLOAT_EQ(model->GetMorphWeight(1), 0.5f);
    EXPECT_FLOAT_EQ(model->GetMorphWeight(2), 0.5f);
    EXPECT_FLOAT_EQ(model->GetMorphWeight(7), 0.25f) << "another group untouched";
}

} // namespace cakmode_test
