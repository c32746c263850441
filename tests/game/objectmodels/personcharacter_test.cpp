// A person's drawn character and the lot's level: persons of the object module join the lot's level with
// their shadows through the object manager's refresh, once, and only a level that exists.
#include "objectmodel_fixture.h"
#include "kin_double.h"

#include "objectmodels/objectmanager.h"
#include "simulator/people/personkin.h"

namespace personcharacter_test {

using namespace objmodeltest;

class PersonCharacterTest : public ObjectModelTest {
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

TEST_F(PersonCharacterTest, APersonsCharacterJoinsTheLevelWithItsShadowOnce)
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
}

// Without a maker a person has no character: the refresh passes it by, and the level holds nothing of it.
TEST_F(PersonCharacterTest, APersonWithoutACharacterIsPassedByOnARefresh)
{
    KinDouble::Remove();
    RecordingPerson* person = PersonAt(5, 20, 30, 4);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->GetKin(), nullptr);
    const u32 before = level->GetInstanceCount();
    Refresh();
    EXPECT_EQ(level->GetInstanceCount(), before);
}

TEST_F(PersonCharacterTest, ACharacterJoinsOnlyALevelThatExists)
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

} // namespace personcharacter_test
