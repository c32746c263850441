// The world's small lookups: the game speed and the removal of the special objects.
#include "objectmodule_fixture.h"

#include "simulator/world/worldlookups.h"

namespace worldlookups_test {

using objmtest::ObjectModuleTest;

// Places objects in the fixture's module, runs the removal against the fixture's database and
// inspects what the module still holds; the speed lookup needs no module and is tested without the
// fixture.
class WorldLookupsTest : public ObjectModuleTest {};

TEST_F(WorldLookupsTest, EverySpecialObjectGoesAndOthersStay)
{
    RecordingObject* first = PlaceGeneric(0, kSpecialObjectTypeId);
    RecordingObject* other = PlaceGeneric(0, 0x300);
    // A second match placed after the ordinary object shows that removal goes on past the first
    // one found.
    RecordingObject* second = PlaceGeneric(0, kSpecialObjectTypeId);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(second, nullptr);
    // The id is read before the removal, so the lookup below does not depend on the object having
    // survived.
    const s16 otherId = other->GetObjectId();

    RemoveSpecialObjects(&module, &database);

    int special = 0, left = 0;
    for (WorldObjectImpl* o = module.GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        ++left;
        if (o->GetObjectType()->GetTypeId() == kSpecialObjectTypeId)
            ++special;
    }
    EXPECT_EQ(special, 0);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(module.GetObjectById(otherId), other);
}

TEST_F(WorldLookupsTest, WithoutTheTypeOrAModuleNothingHappens)
{
    PlaceGeneric(0, 0x300);
    RemoveSpecialObjects(&module, &database);    // the database has no special type
    RemoveSpecialObjects(nullptr, &database);
    RemoveSpecialObjects(&module, nullptr);
    EXPECT_NE(module.GetFirstObject(), nullptr);
}

TEST(WorldLookups, GameSpeedIsTheGlobalsSpeed)
{
    EXPECT_EQ(GetGameSpeed(nullptr), 0);
    // With no fixture here, the test supplies the main heap itself before making the globals.
    heaptest::GiveMainHeap();
    WorldGlobals globals;
    globals.Init();
    globals.SetSpeed(-2);
    EXPECT_EQ(GetGameSpeed(&globals), globals.GetSpeed());
    // The literal pins the sign: -2 must come back as -2, neither clamped to 0 nor made positive.
    EXPECT_EQ(GetGameSpeed(&globals), -2);
}

} // namespace worldlookups_test
