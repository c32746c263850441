// The lights an object's model declares: made once when the graphic is first refreshed, switched on, in the
// lot's level with the owner's room callback; each follows the sampled state of the bone its record names
// after the pose is evaluated; a bone past the skeleton leaves its light alone; gone with the model.
#include "objectmodel_fixture.h"

#include <memory>
#include <vector>

#include "anim_player_builders.h"
#include "model/e_rmodel.h"
#include "scene/e_light.h"

namespace modellights_test {

using namespace objmodeltest;

constexpr u32 kLampModel = 0xA500, kSkeleton = 0xC100;
// A point light made from a record reaches twice as far as its radius: inner 1.5, outer 3.
constexpr f32 kBulbRadius = 1.5f;

// Sets up a lamp whose model carries four light records and whose type names a skeleton of two
// bones. Three of the records make lights; one of those names a bone that the skeleton doesn't
// have.
class ModelLightsTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
        made = std::make_unique<animtest::Resources>(false);
        // Bone 0 and bone 1 on it.
        made->Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {0, 0, 1}}});
        modeltest::ModelSpec spec;
        // The model itself has a single bone. The bone numbers in the light records count in the
        // skeleton, which is why a record can name bone 1.
        spec.bones = {-1};
        spec.entries.emplace_back();
        spec.entries[0].push_back(modeltest::Entry(kShader, {0, 0, 0}, {}, false, 1.0f));
        // The arguments are kind, bone, colour, intensity and radius. The second record has a kind
        // that makes no light, and the lights are numbered without a gap: lights 0, 1 and 2 come
        // from records 0, 2 and 3. Light 2 names bone 9 of a skeleton with bones 0 and 1.
        spec.records = {modeltest::LightRecord(EModelLight::kPoint, 1, EVector3{1.0f, 0.75f, 0.5f}, 1.25f, kBulbRadius),
                        modeltest::LightRecord(7, 0, EVector3{1.0f, 1.0f, 1.0f}, 1.0f, 1.0f),
                        modeltest::LightRecord(EModelLight::kDirectional, 0, EVector3{0.25f, 0.5f, 0.75f}, 0.5f, 0.0f),
                        modeltest::LightRecord(EModelLight::kPoint, 9, EVector3{0.5f, 0.5f, 0.5f}, 1.0f, 2.0f)};
        ERModel* model = modeltest::ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, kLampModel);
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();   // the models give their skeletons back first
        made.reset();
    }

    // Graphics 0 and 1 show the lamp model and graphic 2 another one, so a test can change the
    // model under lights that already exist.
    GraphicsSpec Lamp() const
    {
        GraphicsSpec spec;
        spec.states = {State(kLampModel, 0), State(kLampModel, 1), State(kModelA, 2)};
        spec.skeleton = kSkeleton;
        return spec;
    }

    // Holds the skeleton that the object models pose by, so it has to outlive them.
    std::unique_ptr<animtest::Resources> made;
};

TEST_F(ModelLightsTest, TheModelsLightsAreMadeOnceSwitchedOnInTheLevelAndGoWithTheModel)
{
    // Taken before the lamp is attached, so that the lights are counted against a level without
    // them.
    const u32 before = level->GetInstanceCount();
    RecordingObject* lamp = Object(2, Lamp());
    IKinsObjectModel* model = Attached(lamp, 3, 5, 0);
    ASSERT_EQ(model->GetModelLightCount(), 3u) << "a record of kind 7 makes no light";
    EXPECT_EQ(level->GetInstanceCount(), before + 3);

    auto* bulb = EStorableCast<EIPointLight>(model->GetModelLight(0));
    ASSERT_NE(bulb, nullptr);
    EXPECT_FLOAT_EQ(bulb->innerRadius, kBulbRadius);
    EXPECT_FLOAT_EQ(bulb->outerRadius, 2.0f * kBulbRadius);
    EXPECT_EQ(bulb->bounded, 1u);
    EXPECT_FLOAT_EQ(bulb->colour[1], 0.75f);
    EXPECT_FLOAT_EQ(bulb->intensity, 1.25f);
    for (EILight* light : {model->GetModelLight(0), model->GetModelLight(1), model->GetModelLight(2)}) {
        EXPECT_EQ(light->enabled, 1u);
        EXPECT_EQ(light->flagA, 1u);
        EXPECT_EQ(light->wordC, 0u);
        EXPECT_EQ(light->tintChanged, 0u);
        EXPECT_EQ(light->locate, &IKinsObjectModel::GetRoomFromOwner);
        // The context is the id given to Object above; the room callback finds the owner by it.
        EXPECT_EQ(light->locateContext, 2u) << "the owner's id";
        EXPECT_EQ(light->level, level);
        EXPECT_NE(level->instanceList.Find(uintptr_t(light)), nullptr) << "listed, so that the light grid takes it";
    }
    auto* sky = EStorableCast<EIDirLight>(model->GetModelLight(1));
    ASSERT_NE(sky, nullptr);
    EXPECT_FLOAT_EQ(sky->colour[2], 0.75f);
    EXPECT_FLOAT_EQ(sky->direction[2], 0.0f) << "made pointing nowhere until its bone turns it";

    // Other graphics, even of another model, keep the lights the model made first.
    for (s16 g : {1, 0, 2, 0}) {
        lamp->SetObjectData(kFieldGraphic, g);
        model->Update();
        EXPECT_EQ(model->GetModelLightCount(), 3u) << "graphic " << g;
        EXPECT_EQ(model->GetModelLight(0), bulb);
    }
    EXPECT_EQ(level->GetInstanceCount(), before + 3);

    // Taken before the release, since the model forgets its lights then. Afterwards the pointers
    // serve only as keys to search for. The array hides the fixture's member of the same name.
    const EInstance* made[3] = {model->GetModelLight(0), model->GetModelLight(1), model->GetModelLight(2)};
    model->ReleaseLevelResources(level);
    EXPECT_EQ(model->GetModelLightCount(), 0u);
    // Back at the count from before the lamp came: all three lights have left the level.
    EXPECT_EQ(level->GetInstanceCount(), before);
    for (const EInstance* light : made)
        EXPECT_EQ(level->instanceList.Find(uintptr_t(light)), nullptr) << "a destroyed light leaves the list";
}

// The level's light grid takes a model's lights when it rebuilds: its two point lights as the point lights of
// its owner's room, in the order made, the directional light as that room's own.
TEST_F(ModelLightsTest, TheLevelsLightGridTakesTheModelsLightsInItsOwnersRoom)
{
    RecordingObject* lamp = Object(2, Lamp());
    IKinsObjectModel* model = Attached(lamp, 3, 5, 0);
    ASSERT_EQ(model->GetModelLightCount(), 3u);
    // The room starts at -1, so a callback that wrote nothing would fail the range check below.
    s16 floor = 0, room = -1;
    model->GetModelLight(0)->Locate(0, &floor, &room);
    ASSERT_TRUE(room >= 0 && room < 8) << room;
    // Rooms count from 0, so the grid needs room + 1 of them to have a place for this one.
    level->SetRoomCount(room + 1);
    // The lights were only listed so far; the grid sorts them into rooms during the level's
    // update.
    level->Update();
    const ELightGrid& grid = level->lightGrid;
    ASSERT_EQ(grid.GetRebuiltRooms(), room + 1);
    // The room holds no lights of its own, only a range of indexes into the grid's entries, with
    // the end not included.
    const ELightGrid::RoomLights& own = grid.Room(room);
    std::vector<const EILight*> points;
    for (s32 i = own.pointRange[0]; i < own.pointRange[1]; ++i)
        points.push_back(grid.Entry(i).light);
    EXPECT_EQ(points, (std::vector<const EILight*>{model->GetModelLight(0), model->GetModelLight(2)}));
    EXPECT_EQ(own.directionalLight, model->GetModelLight(1));

    model->ReleaseLevelResources(level);
    // The grid takes notice of the removal only when it rebuilds, so a second update is needed.
    // The room is asked for anew after it instead of through the earlier reference.
    level->Update();
    EXPECT_EQ(grid.Room(room).pointRange[1] - grid.Room(room).pointRange[0], 0) << "gone with the model";
}

TEST_F(ModelLightsTest, AfterThePoseEachLightFollowsTheSampledStateOfItsBone)
{
    IKinsObjectModel* model = Attached(Object(2, Lamp()), 3, 5, 2);
    ASSERT_EQ(model->animPlayer.GetBoneCount(), 2u);
    // The pose comes first because it fills the samples. The test then overwrites some of them by
    // hand and calls UpdateModelLights directly; another evaluation in between could undo those
    // changes.
    model->animPlayer.EvaluatePose(model->placementMatrix, 1);
    EAnimSample* samples = model->animPlayer.GetSamples();
    ASSERT_NE(samples, nullptr);
    // The flags tell which sampled values count: the colour, scalar 0 as the intensity and scalar
    // 1 as the inner radius.
    samples[1].flags |= EAnimSample::kColour | EAnimSample::kScalar0 | EAnimSample::kScalar1;
    samples[1].colour = EVector3{0.1f, 0.2f, 0.3f};
    samples[1].scalars[0] = 0.8f;
    samples[1].scalars[1] = 4.0f;
    // With these flags cleared, bone 0 still turns the directional light but leaves its colour and
    // intensity to the record.
    samples[0].flags &= ~u32(EAnimSample::kColour | EAnimSample::kScalar0 | EAnimSample::kScalar1);
    model->UpdateModelLights();

    auto* bulb = static_cast<EIPointLight*>(model->GetModelLight(0));
    // Unanimated, bone 1 stands at the model's origin, the centre of tile (3, 5): (5.5, 3.5) after the
    // exchange.
    const EVector3 bone = model->animPlayer.GetBonePosition(1);
    EXPECT_FLOAT_EQ(bulb->position[0], samples[1].translation.x);
    EXPECT_FLOAT_EQ(bulb->position[1], samples[1].translation.y);
    EXPECT_FLOAT_EQ(bulb->position[2], samples[1].translation.z);
    EXPECT_NEAR(bone.x, 5.5f, 1e-5f);
    EXPECT_NEAR(bulb->position[0], 5.5f, 1e-5f);
    EXPECT_NEAR(bulb->position[1], 3.5f, 1e-5f);
    EXPECT_FLOAT_EQ(bulb->innerRadius, 4.0f) << "flag 0x80: the sampled radius";
    // The outer radius follows the sampled one by the same rule as at creation: 2 x 4 = 8.
    EXPECT_FLOAT_EQ(bulb->outerRadius, 8.0f);
    EXPECT_FLOAT_EQ(bulb->colour[2], 0.3f) << "flag 0x20: the sampled colour";
    EXPECT_FLOAT_EQ(bulb->intensity, 0.8f) << "flag 0x40: the sampled intensity";

    auto* sky = static_cast<EIDirLight*>(model->GetModelLight(1));
    // The quarter turn goes about the vertical axis, so a light that points down still points down
    // after it.
    EXPECT_NEAR(sky->direction[2], -1.0f, 1e-5f) << "bone 0's matrix turns the downward direction";
    EXPECT_FLOAT_EQ(sky->colour[0], 0.25f) << "without the flags the record's colour stays";
    EXPECT_FLOAT_EQ(sky->intensity, 0.5f);

    // This light was made at the origin with radius 2 and is skipped by each update, so both
    // values stay.
    auto* lost = static_cast<EIPointLight*>(model->GetModelLight(2));
    EXPECT_FLOAT_EQ(lost->position[0], 0.0f) << "bone 9 is past the skeleton's two";
    EXPECT_FLOAT_EQ(lost->innerRadius, 2.0f);
    model->UpdateModelLights();
    EXPECT_FLOAT_EQ(bulb->innerRadius, 4.0f) << "a second update changes nothing";
}

} // namespace modellights_test
