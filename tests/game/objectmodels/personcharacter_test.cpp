// The plain marker a person's drawn character draws until the characters' bodies come: persons of the object
// module join the lot's level through the object manager's refresh, their markers stand where the persons
// stand and face the way they face.
#include "objectmodel_fixture.h"
#include "kin_double.h"

#include <cmath>

#include "objectmodels/objectmanager.h"
#include "simulator/primitives/objectcreation.h"
#include "stubs/chars_kinmarker_stub.h"
#include "simulator/people/personkin.h"

namespace personmarker_test {

using namespace objmodeltest;

class PersonMarkerTest : public ObjectModelTest {
protected:
    void TearDown() override
    {
        manager.reset();
        ObjectModelTest::TearDown();
    }

    // A person of the object module standing on tile (x, y) facing `direction`.
    RecordingPerson* PersonAt(s32 id, s32 x, s32 y, s32 direction)
    {
        RecordingPerson* person = Make<RecordingPerson>(id, {}, WorldObjectImpl::kCategoryPerson);
        EXPECT_NE(person, nullptr);
        if (!person)
            return nullptr;
        person->SetObjectData(ObjectData::kFieldDirection, s16(direction));
        person->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return person;
    }

    // The lot's object manager refreshes its models: the persons' characters join the level.
    void Refresh()
    {
        manager = std::make_unique<EIObjectMan>(lot.get());
        manager->RefreshModels();
    }

    std::unique_ptr<EIObjectMan> manager;
};

TEST_F(PersonMarkerTest, APersonsCharacterJoinsTheLevelWithItsShadowAndItsMarkerFollowsThePerson)
{
    RecordingPerson* person = PersonAt(5, 2, 6, 4);
    ASSERT_NE(person, nullptr);
    KinDouble* kin = KinDoubleOf(person->GetKin());
    ASSERT_NE(kin, nullptr);
    EXPECT_EQ(kin->GetOwnerObject(), static_cast<WorldObjectImpl*>(person));
    EXPECT_FALSE(level->Contains(kin));
    Refresh();
    ASSERT_TRUE(level->Contains(kin));
    EXPECT_TRUE(level->Contains(&kin->shadow)) << "its shadow joins beside it";
    EXPECT_FLOAT_EQ(kin->origin[0], lot->GetOriginY());
    EXPECT_FLOAT_EQ(kin->origin[1], lot->GetOriginX());
    Refresh();   // a second refresh leaves it where it is
    EXPECT_TRUE(level->Contains(kin));

    // Tile (2, 6) with the lot's origin 0.5: the level's x runs along tile y.
    f32 base[3] = {-1.0f, -1.0f, -1.0f};
    f32 facing[2] = {0.0f, 0.0f};
    ASSERT_TRUE(KinMarker::StandPoint(person, 0.5f, 0.5f, base));
    KinMarker::Facing(ObjectCreation::DirectionOf(person), facing);
    EXPECT_FLOAT_EQ(base[0], 6.5f);
    EXPECT_FLOAT_EQ(base[1], 2.5f);
    EXPECT_FLOAT_EQ(base[2], 0.0f);
    EXPECT_FLOAT_EQ(facing[0], 1.0f);
    EXPECT_NEAR(facing[1], 0.0f, 1e-6f);

    // The person walks on and turns: the next placing follows.
    person->SetObjectData(ObjectData::kFieldDirection, 6);
    person->PlaceAt(Centre(4, 1), 1, nullptr, -1);
    ASSERT_TRUE(KinMarker::StandPoint(person, 0.5f, 0.5f, base));
    KinMarker::Facing(ObjectCreation::DirectionOf(person), facing);
    EXPECT_FLOAT_EQ(base[0], 1.5f);
    EXPECT_FLOAT_EQ(base[1], 4.5f);
    EXPECT_NEAR(facing[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(facing[1], -1.0f);

    // Off the lot, it has no place.
    person->SetFinePosition(kParkedFineCoordinate, kParkedFineCoordinate);
    EXPECT_FALSE(KinMarker::StandPoint(person, 0.5f, 0.5f, base));
}

// Without a maker a person has no character: the refresh passes it by, and the level holds nothing of it.
TEST_F(PersonMarkerTest, APersonWithoutACharacterIsPassedByOnARefresh)
{
    KinDouble::Remove();
    RecordingPerson* person = PersonAt(5, 20, 30, 4);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->GetKin(), nullptr);
    const u32 before = level->GetInstanceCount();
    Refresh();
    EXPECT_EQ(level->GetInstanceCount(), before);
}

TEST_F(PersonMarkerTest, ACharacterJoinsOnlyALevelThatExists)
{
    RecordingPerson* person = PersonAt(5, 1, 1, 0);
    ASSERT_NE(person, nullptr);
    PersonKin* kin = person->GetKin();
    ASSERT_NE(kin, nullptr);
    EXPECT_FALSE(kin->JoinLevel(nullptr, 0.5f, 0.5f)) << "no level";
    EXPECT_TRUE(kin->JoinLevel(level, 0.5f, 0.5f));
    EXPECT_TRUE(kin->JoinLevel(level, 0.5f, 0.5f)) << "in it already";
    EXPECT_TRUE(level->Contains(kin));
    level->RemoveInstance(kin);
}

// The facing of each direction: the step of the person's direction in the level's axes, unit length.
TEST_F(PersonMarkerTest, EachDirectionFacesItsStepInTheLevelsAxes)
{
    const f32 d = std::sqrt(0.5f);
    const struct {
        s32 direction;
        f32 x, y;
    } cases[] = {{0, -1, 0}, {1, -d, d}, {2, 0, 1}, {3, d, d}, {4, 1, 0}, {5, d, -d}, {6, 0, -1}, {7, -d, -d},
                 {12, 1, 0}};
    for (const auto& c : cases) {
        f32 facing[2];
        KinMarker::Facing(c.direction, facing);
        EXPECT_NEAR(facing[0], c.x, 1e-6f) << c.direction;
        EXPECT_NEAR(facing[1], c.y, 1e-6f) << c.direction;
    }
}

// The records: the top at the marker's height, the nose kNose ahead of the point along the facing, the sides
// from the floor to the top, in the documented colours.
TEST_F(PersonMarkerTest, TheMarkersRecordsStandOnThePointAndPointTheNoseAlongTheFacing)
{
    const f32 base[3] = {3.0f, 4.0f, 3.0f}, facing[2] = {0.0f, 1.0f};
    ERenderVertex v[KinMarker::kVertices];
    KinMarker::Build(base, facing, v);
    // The top's last corner is the nose.
    EXPECT_FLOAT_EQ(v[4].position[0], 3.0f);
    EXPECT_FLOAT_EQ(v[4].position[1], 4.0f + KinMarker::kNose);
    for (u32 i = 0; i < KinMarker::kTopCorners; ++i) {
        EXPECT_FLOAT_EQ(v[i].position[2], 3.0f + KinMarker::kHeight) << i;
        EXPECT_EQ(v[i].colour[0], KinMarker::kTopColour[0]) << i;
    }
    // The back corners lie kHalf behind, kHalf to either side: facing +y, the left is -x.
    EXPECT_FLOAT_EQ(v[0].position[0], 3.0f - KinMarker::kHalf);
    EXPECT_FLOAT_EQ(v[0].position[1], 4.0f - KinMarker::kHalf);
    EXPECT_FLOAT_EQ(v[1].position[0], 3.0f + KinMarker::kHalf);
    for (u32 side = 0; side < KinMarker::kSides; ++side) {
        const ERenderVertex* s = v + KinMarker::kTopCorners + 4 * side;
        EXPECT_FLOAT_EQ(s[0].position[2], 3.0f) << side;
        EXPECT_FLOAT_EQ(s[1].position[2], 3.0f + KinMarker::kHeight) << side;
        const u8* colour = side == 1 || side == 2 ? KinMarker::kNoseColour : KinMarker::kSideColour;
        for (u32 k = 0; k < 4; ++k)
            for (u32 c = 0; c < 3; ++c)
                EXPECT_EQ(s[k].colour[c], colour[c]) << side << " " << k;
    }
}

} // namespace personmarker_test
