// Model lights: the point records of a model read as the lights it declares, field by field, and no light
// past them; a record cut short refuses the model.
#include "model_test_support.h"

using namespace modeltest;

namespace rmodel_lights_test {

using ModelLightsTest = ModelTest;

TEST_F(ModelLightsTest, EachPointRecordReadsAsALightOfItsKindBoneColourIntensityAndRadius)
{
    ModelSpec spec;
    spec.bones = { -1 };
    spec.records = { LightRecord(EModelLight::kPoint, 3, EVector3{ 1.0f, 0.75f, 0.5f }, 1.25f, 2.5f),
                     LightRecord(EModelLight::kDirectional, 0x01020304u, EVector3{ 0.25f, 0.5f, -1.0f }, 0.5f, 0.0f) };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);

    ASSERT_EQ(model->GetLightCount(), 2u);
    EModelLight light{};
    ASSERT_TRUE(model->GetLight(0, light));
    EXPECT_EQ(light.kind, EModelLight::kPoint);
    EXPECT_EQ(light.bone, 3u);
    EXPECT_EQ(light.colour.x, 1.0f);
    EXPECT_EQ(light.colour.y, 0.75f);
    EXPECT_EQ(light.colour.z, 0.5f);
    EXPECT_EQ(light.intensity, 1.25f);
    EXPECT_EQ(light.radius, 2.5f);
    ASSERT_TRUE(model->GetLight(1, light));
    EXPECT_EQ(light.kind, EModelLight::kDirectional);
    EXPECT_EQ(light.bone, 0x01020304u) << "the bone is a big-endian word after the two kept bytes";
    EXPECT_EQ(light.colour.z, -1.0f);
    EXPECT_EQ(light.intensity, 0.5f);

    const EModelLight before = light;
    EXPECT_FALSE(model->GetLight(2, light));
    EXPECT_EQ(light.bone, before.bone) << "a light past the records leaves the output alone";
    model->Destroy();
}

TEST_F(ModelLightsTest, AModelWithoutRecordsHasNoLightsAndACutRecordRefusesTheModel)
{
    ModelSpec spec;
    spec.bones = { -1 };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetLightCount(), 0u);
    EModelLight light{};
    EXPECT_FALSE(model->GetLight(0, light));
    model->Destroy();

    // The count says one light, but the record is 27 bytes: the rest of the payload shifts and runs short.
    spec.records = { LightRecord(EModelLight::kPoint, 0, EVector3{ 1.0f, 1.0f, 1.0f }, 1.0f, 1.0f) };
    spec.records[0].pop_back();
    EXPECT_EQ(ReadModel(spec), nullptr);
}

} // namespace rmodel_lights_test
