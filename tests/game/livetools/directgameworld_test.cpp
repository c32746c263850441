// What the direct control reads and changes of the game through the game's own world, on real persons of the
// object module: the hold a live tool clears as it enters, the two-player hand-over it runs each frame, the
// menu refusal of data field 0, and the lot's people.
#include <gtest/gtest.h>

#include "../simulator/world/objectmodule_fixture.h"
#include "livetools/kincursorworld.h"
#include "simulator/action.h"
#include "simulator/people/actionqueue.h"
#include "simulator/people/person.h"

namespace directgameworld_test {

constexpr s32 kHoldField = 40;

class DirectGameWorldTest : public objmtest::ObjectModuleTest {
protected:
    KinCursorWorld game;   // the game's own answers, not installed
};

TEST_F(DirectGameWorldTest, EnteringALiveToolClearsThePendingStopAndTheHold)
{
    Person* person = PlacePerson(1);
    ASSERT_NE(person, nullptr);
    person->SetPendingStop(1);
    person->SetObjectData(kHoldField, 7);
    game.ClearPersonHold(person);
    EXPECT_EQ(person->GetPendingStop(), 0u);
    EXPECT_EQ(person->GetObjectData(kHoldField), 0);
}

TEST_F(DirectGameWorldTest, TheHandOverReleasesThePersonThenStopsItOnceItDoesNothing)
{
    Person* person = PlacePerson(1);
    ASSERT_NE(person, nullptr);
    person->SetBusy(1);
    person->SetPendingRelease(1);
    person->SetPendingStop(1);
    person->SetObjectData(kHoldField, 7);
    game.RunPendingHandOver(person);
    EXPECT_EQ(person->GetPendingRelease(), 0u);
    EXPECT_EQ(person->IsBusy(), 0u) << "released: the hand-shake's busy word goes";
    EXPECT_EQ(person->GetPendingStop(), 0u);
    EXPECT_EQ(person->GetObjectData(kHoldField), 0);

    // Nothing pending: nothing changes.
    person->SetBusy(1);
    person->SetObjectData(kHoldField, 7);
    game.RunPendingHandOver(person);
    EXPECT_EQ(person->IsBusy(), 1u);
    EXPECT_EQ(person->GetObjectData(kHoldField), 7);
    game.RunPendingHandOver(nullptr);
}

TEST_F(DirectGameWorldTest, DataField0Of3RefusesTheMenu)
{
    Person* person = PlacePerson(1);
    ASSERT_NE(person, nullptr);
    for (s16 value : {0, 1, 2, 3, 4}) {
        person->SetPersonData(0, value);
        EXPECT_EQ(game.RefusesMenu(person), value == 3) << value;
    }
    EXPECT_FALSE(game.RefusesMenu(nullptr));
}

TEST_F(DirectGameWorldTest, ThePeopleOfTheLotComeInTheModulesPersonOrderWithoutOtherObjects)
{
    Person* first = PlacePerson(5);
    ASSERT_NE(PlaceGeneric(3), nullptr);
    Person* second = PlacePerson(2);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(module.PersonCount(), 2);
    std::vector<WorldObjectImpl*> people;
    game.People(&people);
    EXPECT_EQ(people, (std::vector<WorldObjectImpl*>{module.GetPerson(0), module.GetPerson(1)}));
    EXPECT_NE(people[0], people[1]);
    EXPECT_EQ(game.Controller(first), nullptr) << "a person without a controller of the characters";
}

// A chosen action goes to its target object, which hands it to the performer's queue under the queue's rules:
// an action of no interaction is refused and queues nothing.
TEST_F(DirectGameWorldTest, AChosenActionGoesThroughItsTargetAndTheQueuesRules)
{
    Person* person = PlacePerson(1);
    WorldObjectImpl* cup = PlaceGeneric(2);
    ASSERT_TRUE(person && cup);
    EXPECT_FALSE(game.SubmitAction(Action(person, nullptr, 0, 100))) << "no target";
    EXPECT_FALSE(game.SubmitAction(Action(person, cup, 5, 100))) << "the cup's type offers no such interaction";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);
}

} // namespace directgameworld_test
