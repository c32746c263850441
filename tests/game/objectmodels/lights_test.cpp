// Object model lights and highlight: the object light a lamp brings and its light state, the highlight
// tint and its timers per view, the fixed light sets, and the room callbacks of the lights.
#include "objectmodel_fixture.h"

#include <cmath>

namespace lights_test {

using namespace objmodeltest;

constexpr u32 kSkyShader = 0x5300, kSkyModel = 0xA300;

// Adds two things to the common fixture: a model whose shader carries pass flag 0x2000, for the
// level's fixed light set, and a lamp description whose two graphics are light off and light on.
class LightsTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        mattest::RecordSpec r;
        // The group made from this shader reports the flag in its passFlags, which is what has a
        // sub-model lit by the level's skyLights instead of the gathered lights.
        r.PassFlags = 0x2000;
        r.Stages[0].StateFlags = 24;
        ERShader* shader = new ERShader();
        mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(r)));
        shader->ReadFromFile(stream);
        gShaderSet.AddResource(shader, kSkyShader);
        modeltest::ModelSpec spec;
        spec.bones = {-1};
        spec.entries.emplace_back();
        spec.entries[0].push_back(modeltest::Entry(kSkyShader, {0, 0, 0}, {}, false, 1.0f));
        ERModel* model = modeltest::ReadModel(spec);
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without the model.
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, kSkyModel);
    }

    // Both states show the same model and differ in their key and their last value, the light
    // state: graphic 0 has the lamp off, graphic 1 has it on.
    GraphicsSpec Lamp(u8 kind = ObjectLightDescription::kPoint) const
    {
        GraphicsSpec spec;
        spec.states = {State(kModelA, 0, 0, 0, 0, 0, 0), State(kModelA, 1, 0, 0, 0, 0, 1)};
        spec.hasLight = true;
        spec.light.kind = kind;
        spec.light.colour[0] = 255;
        spec.light.colour[1] = 128;
        spec.light.colour[2] = 0;
        spec.light.position[2] = 1.0f;
        spec.light.direction[0] = 2.0f;   // along tile x, not normalised
        spec.light.innerAngle = 30.0f;
        spec.light.outerAngle = 60.0f;
        spec.light.innerRadius = 2.0f;
        spec.light.outerRadius = 4.0f;
        return spec;
    }

    // Apart from the ambient the set is zero, with no directional light and no points, so the
    // strength of a tint depends on the ambient alone.
    static ELightSet Grey(f32 ambient)
    {
        ELightSet set = {};
        for (f32& c : set.ambient)
            c = ambient;
        return set;
    }
};

TEST_F(LightsTest, ALampSwitchedOffAndOnTwiceKeepsExactlyOneObjectLight)
{
    RecordingObject* lamp = Object(2, Lamp());
    IKinsObjectModel* model = Attached(lamp, 3, 5, 0);
    EILight* light = model->GetObjectLight();
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->GetLightType(), EILight::kKindPoint);
    EXPECT_EQ(light->enabled, 0u) << "starts off";
    // No field of the description sets an intensity; 1.1 comes from the object model itself.
    EXPECT_FLOAT_EQ(light->intensity, 1.1f);
    EXPECT_FLOAT_EQ(light->colour[0], 1.0f);
    EXPECT_FLOAT_EQ(light->colour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(light->colour[2], 0.0f);
    EXPECT_EQ(light->flagA, 1u);
    EXPECT_EQ(light->locate, &IKinsObjectModel::GetRoomFromOwner);
    EXPECT_EQ(light->level, level);
    EXPECT_NE(level->instanceList.Find(uintptr_t(light)), nullptr) << "listed, so that the light grid takes it";
    auto* point = static_cast<EIPointLight*>(light);
    EXPECT_FLOAT_EQ(point->innerRadius, 2.0f);
    EXPECT_FLOAT_EQ(point->outerRadius, 4.0f);
    // The centre of tile (3, 5) is (3.5, 5.5). The engine exchanges the two axes, so x is 5.5 and
    // y is 3.5; the description's height of 1 is added to the floor's 0.
    EXPECT_FLOAT_EQ(point->position[0], 5.5f) << "the description's position through the model matrix";
    EXPECT_FLOAT_EQ(point->position[1], 3.5f);
    EXPECT_FLOAT_EQ(point->position[2], 1.0f);
    // Counted after the lamp's own light has joined, so any later growth would be a second light.
    const u32 instances = level->GetInstanceCount();

    // The light starts off, so beginning with 1 makes every step a real switch.
    const s16 graphics[] = {1, 0, 1, 0, 1};
    for (s16 g : graphics) {
        lamp->SetObjectData(kFieldGraphic, g);
        model->Update();
        EXPECT_EQ(model->GetObjectLight(), light);
        EXPECT_EQ(light->enabled, g == 1 ? 1u : 0u) << "graphic " << g;
    }
    EXPECT_EQ(level->GetInstanceCount(), instances) << "no second light joined the level";
    model->ReleaseLevelResources(level);
    // The light is destroyed by now; its pointer serves only as a number to search for and must
    // not be followed.
    EXPECT_EQ(level->instanceList.Find(uintptr_t(light)), nullptr) << "a destroyed light leaves the list";
}

TEST_F(LightsTest, ASpotLightTakesTheConeInRadiansAndTheTurnedDirection)
{
    RecordingObject* lamp = Object(2, Lamp(ObjectLightDescription::kSpot));
    // The last argument, 2, is the quarter turn that the direction check below relies on.
    IKinsObjectModel* model = Attached(lamp, 3, 5, 2);
    auto* spot = EStorableCast<EISpotLight>(model->GetObjectLight());
    ASSERT_NE(spot, nullptr);
    // Degrees times pi / 180: 30 becomes about 0.5236 and 60 about 1.0472.
    EXPECT_NEAR(spot->innerAngle, 30.0f * 0.017453292f, 1e-6f);
    EXPECT_NEAR(spot->outerAngle, 60.0f * 0.017453292f, 1e-6f);
    // Tile x turned a quarter is tile y, which is the engine's x after the exchange; normalised.
    EXPECT_NEAR(spot->direction[0], 1.0f, 1e-6f);
    EXPECT_NEAR(spot->direction[1], 0.0f, 1e-6f);
    EXPECT_NEAR(spot->direction[2], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(spot->position[2], 1.0f);
}

TEST_F(LightsTest, TheFlashTintsTheAmbientTowardTheViewColour)
{
    IKinsObjectModel model;
    // With weight w, each channel becomes ambient + (colour x w - ambient) x w. The colour is (1,
    // 1, 0.65) for view 0 and (1.1, 0.65, 0.65) for view 1. For ambient 0.2 and w 0.78, view 0's
    // red is 0.2 + (0.78 - 0.2) x 0.78 = 0.6524. The weight falls evenly from 0.78 at timer 0 to
    // nothing at 0.35: at 0.175 it is 0.39, and at 0.36 the ambient stays as it was.
    const struct {
        f32 ambient;
        u32 views;
        f32 timer;
        f32 expected[3];
        const char* what;
    } cases[] = {
        {0.2f, 1, 0.0f, {0.6524f, 0.6524f, 0.43946f}, "view 0 at timer 0: weight 0.78"},
        {0.0f, 1, 0.0f, {0.78f * 0.78f, 0.78f * 0.78f, 0.507f * 0.78f}, "black: weight 0.78"},
        {0.2f, 2, 0.0f, {0.71324f, 0.43946f, 0.43946f}, "view 1's colour"},
        {0.2f, 1, 0.36f, {0.2f, 0.2f, 0.2f}, "faded out after 1.75 s"},
        {0.2f, 1, 0.175f, {0.2f + (0.39f - 0.2f) * 0.39f, 0.2f + (0.39f - 0.2f) * 0.39f,
                           0.2f + (0.2535f - 0.2f) * 0.39f}, "half way: weight 0.39"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ELightSet set = Grey(c.ambient);
        // Both timers go back to 0, so that the single update below leaves exactly one frame's
        // step in them.
        model.ResetHighlight(0);
        model.ResetHighlight(1);
        // The timers advance only through the update; set them by frames of a known length.
        EFrameClock::sFrameTime = c.timer / 0.2f;
        // Here c.views is a mask, with 1 for view 0 and 2 for view 1, while SetActiveView takes
        // the index. The cursor flags have their own bits: 0x1 highlights for view 0 and 0x8 for
        // view 1.
        EInstance::SetActiveView(c.views == 1 ? 0 : 1);
        model.SetCursorFlags(c.views == 1 ? 0x1 : 0x8);
        model.UpdateHighlightTimers();
        ASSERT_NEAR(model.GetHighlightTimer(c.views == 1 ? 0 : 1), c.timer, 1e-6f);
        model.TintLightSet(set, c.views);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(set.ambient[i], c.expected[i], 1e-4f) << i;
    }
}

TEST_F(LightsTest, TheWeightsOfBothViewsAddUpToOneAndDimTheLights)
{
    IKinsObjectModel model;
    ELightSet set = Grey(0.0f);
    set.hasDirectional = 1;
    set.directionalColour[0] = 1.0f;
    set.pointCount = 1;
    set.points[0].colour[1] = 2.0f;
    // m = 0 + 1 + 2 = 3: each view weighs 3 x 0.6 = 1.8, together at most 1: the lights go dark.
    model.TintLightSet(set, 3);
    EXPECT_FLOAT_EQ(set.directionalColour[0], 0.0f);
    EXPECT_FLOAT_EQ(set.points[0].colour[1], 0.0f);
    // Only the share taken from the old light is capped at 1. The tints themselves add up
    // uncapped: red is 1.8 + 1.98 = 3.78 and blue 1.17 + 1.17 = 2.34.
    EXPECT_NEAR(set.ambient[0], 1.8f * 1.0f + 1.8f * 1.1f, 1e-5f);
    EXPECT_NEAR(set.ambient[2], 1.8f * 0.65f + 1.8f * 0.65f, 1e-5f);
}

TEST_F(LightsTest, TheTimersRunOnlyWhileTheirViewIsActiveAndHighlighted)
{
    IKinsObjectModel* model = Attached(Object(2, Lamp()), 3, 5, 0);
    // Each update adds 0.25 x 0.2 = 0.05 to a running timer, so two updates give 0.1.
    EFrameClock::sFrameTime = 0.25f;
    model->SetCursorFlags(0x1 | 0x8);
    model->Update();
    model->Update();
    EXPECT_FLOAT_EQ(model->GetHighlightTimer(0), 0.1f);
    EXPECT_FLOAT_EQ(model->GetHighlightTimer(1), 0.0f) << "view 1 is not active";
    // Both highlight flags stay set; the change of view alone stops view 0's timer and sends it
    // back to 0 at the next update.
    EInstance::SetActiveView(1);
    model->Update();
    EXPECT_FLOAT_EQ(model->GetHighlightTimer(0), 0.0f);
    EXPECT_FLOAT_EQ(model->GetHighlightTimer(1), 0.05f);
    model->SetCursorFlags(0);
    model->Update();
    EXPECT_FLOAT_EQ(model->GetHighlightTimer(1), 0.0f);
}

TEST_F(LightsTest, GatheringTintsOnlyTheActiveHighlightedViewAndTheSwitchTurnsItOff)
{
    IKinsObjectModel* model = Attached(Object(2, Lamp()), 3, 5, 0);
    ASSERT_TRUE(level->AddInstance(model));
    model->lights[0] = Grey(0.25f);
    // No cursor flag is set yet, so this gathering gives the untinted lights that each case is
    // compared with.
    model->GatherLighting();
    const ELightSet plain = model->lights[0];
    // A tint needs the bit of the active view: 0x1 for view 0, 0x8 for view 1. The last case
    // repeats the first with the switch on.
    const struct {
        s32 view;
        u32 flags;
        u32 off;
        bool tinted;
    } cases[] = {
        {0, 0x1, 0, true}, {1, 0x1, 0, false}, {1, 0x8, 0, true}, {0, 0x8, 0, false}, {0, 0x1, 1, false},
    };
    // The lambda captures nothing, so what it returns needs static storage. It is asked again
    // while gathering, so a new value of sOff works from the next case on.
    static u32 sOff = 0;
    IKinsObjectModel::SetHighlightOffSource([] { return sOff; });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " flags " << c.flags << " off " << c.off);
        sOff = c.off;
        EInstance::SetActiveView(c.view);
        model->SetCursorFlags(c.flags);
        // At timer 0 the tint is at its strongest, so a missing one can't be mistaken for one that
        // has faded.
        model->ResetHighlight(0);
        model->ResetHighlight(1);
        // Gathering changes the set in place; without this a tint from the case before would still
        // be there.
        model->lights[0] = plain;
        model->GatherLighting();
        const bool changed = model->lights[0].ambient[0] != plain.ambient[0];
        EXPECT_EQ(changed, c.tinted);
    }
}

TEST_F(LightsTest, FixedLightSetsReplaceTheGatheredLights)
{
    // Display flag 0x4: the shared fixed set, untinted even while highlighted.
    IKinsObjectModel* model = Attached(Object(2, Lamp()), 3, 5, 0);
    // The set is static and shared by all instances, so the test puts the old one back when it is
    // done.
    const ELightSet savedFixed = IKinInstance::sFixedLightSet;
    IKinInstance::sFixedLightSet = Grey(0.3f);
    model->SetCursorFlags(0x4 | 0x1);
    model->GatherLighting();
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(model->lights[i].ambient[0], 0.3f);
    IKinInstance::sFixedLightSet = savedFixed;

    // A first sub-model lit by the level's fixed set ignores the lamp beside it.
    GraphicsSpec sky;
    sky.states = {State(kSkyModel, 0)};
    RecordingObject* lamp = static_cast<RecordingObject*>(model->GetOwnerObject());
    // The lamp is switched on first and checked: if it were dark, the statue on the next tile
    // would show no light from it anyway and the test would prove nothing.
    lamp->SetObjectData(kFieldGraphic, 1);
    model->Update();
    ASSERT_EQ(model->GetObjectLight()->enabled, 1u);
    IKinsObjectModel* statue = Attached(Object(3, sky), 3, 6, 0);
    ASSERT_GT(statue->GetGroupCount(), 0);
    // The pass flag of the first group is the condition for the level's fixed set, so it is
    // checked before the result is.
    ASSERT_NE(statue->GetGroup(0).passFlags & 0x2000u, 0u);
    ASSERT_TRUE(level->AddInstance(statue));
    ASSERT_TRUE(level->AddInstance(model));
    level->skyLights = Grey(0.125f);
    level->skyLights.pointCount = 0;
    statue->GatherLighting();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(statue->lights[i].ambient[1], 0.125f);
        // The lamp's point light would raise this count if the statue had gathered its lights.
        EXPECT_EQ(statue->lights[i].pointCount, 0u);
    }
}

TEST_F(LightsTest, TheRoomOfTheOwnerIsItsFieldAndTheMergedRoom)
{
    Room* room = scorer->GetOrCreateRoom(7);
    ASSERT_NE(room, nullptr);
    // Room 7 now belongs to group 70, so an object in room 7 answers 70, while room 12 has no such
    // group and answers itself. 65531 and 65535 become -5 and -1 as s16 and pass through
    // unchanged.
    room->SetGroup(70);
    RecordingObject* lamp = Object(2, Lamp());
    // The callback gets the owner's id, not a pointer, and looks the object up at every call.
    const u32 context = u32(lamp->GetObjectId());
    const struct {
        u16 field;
        s16 room;
    } cases[] = {{7, 70}, {12, 12}, {65531, s16(65531)}, {65535, s16(65535)}};
    for (const auto& c : cases) {
        lamp->SetObjectData(kFieldRoom, s16(c.field));
        s16 floor = 0, answer = 0;
        // The first result is the room field as the object holds it, the second the room after
        // merging.
        IKinsObjectModel::GetRoomFromOwner(context, 0, &floor, &answer);
        EXPECT_EQ(floor, s16(c.field));
        EXPECT_EQ(answer, c.room) << c.field;
    }
    scorer.reset();
    lamp->SetObjectData(kFieldRoom, 7);
    s16 floor = 0, answer = 0;
    IKinsObjectModel::GetRoomFromOwner(context, 0, &floor, &answer);
    EXPECT_EQ(answer, 7) << "without a scorer: the number itself";
}

} // namespace lights_test
