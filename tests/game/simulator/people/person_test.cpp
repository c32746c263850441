// The person object: its tag and interface, the tick (motive updates every 60 ticks, the tick counter, motive
// changes with the aspiration multipliers, god mode, the money-balloon request, the room motive), the
// aspiration scale and levels, the money balloon, the generic operations it replaces and its life cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinanim_double.h"
#include "person_fixture.h"
#include "simulator/core/iconidtable.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/placement.h"
#include "simulator/world/neighbor.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "../../support/recording_hud_link.h"

using namespace persontest;

namespace person_test {

// The object comes from the module's own maker, since MakePerson removes the recording makers
// around CreateObject. The type has kind 2 and no person records, and the values checked below are
// what Init leaves behind for such a type.
TEST_F(PersonTest, TheModuleMakesAPersonForAPersonTypeTaggedPERS)
{
    Person* person = MakePerson(1);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->GetTypeTag(), 0x50455253u);
    EXPECT_EQ(static_cast<WorldObject*>(person)->GetTypeTag(), 0x50455253u) << "through the object's table";
    EXPECT_TRUE(person->IsPerson());
    EXPECT_EQ(PersonFacetOf(module.GetObjectById(1)), person);
    // An ordinary object has no person side, so code that meets a mixed list of objects has to
    // test the answer of PersonFacetOf for null before using it.
    EXPECT_EQ(PersonFacetOf(PlaceGeneric(2)), nullptr);
    PersonInterface* iface = person;
    EXPECT_EQ(iface->GetPersonSelf(), iface);
    EXPECT_EQ(person->GetRoom(), -5);
    EXPECT_EQ(person->GetIdleCountdown(), -32768);
    EXPECT_EQ(person->GetPersonData(58), 20);
    EXPECT_EQ(person->GetPersonData(65), 1) << "no type records: operation 64 answers false";
    ASSERT_NE(AnimDouble(person), nullptr);
    EXPECT_EQ(AnimDouble(person)->person, iface) << "attached at set-up";
    ASSERT_NE(person->GetCurveSet(), nullptr);
    EXPECT_EQ(person->GetBalloons() != nullptr, true) << "set-up adds a balloon record";
}

// An update is due once at least 60 ticks have passed since lastUpdate, and lastUpdate then
// becomes the tick itself, not a multiple of 60. So 119 is 59 after 60 and does nothing, 200 is 80
// after 120 and updates late, and the next one is due at 260 rather than 240.
TEST_F(PersonTest, MotivesUpdateSixtyTicksAfterTheLastUpdateNotFiftyNine)
{
    Person* person = MakePerson(1);
    person->GetMotives().motives[15] = 50.0f;
    const struct {
        u32 tick;
        bool updated;
    } steps[] = {{59, false}, {60, true}, {119, false}, {120, true}, {200, true}, {259, false}, {260, true}};
    for (const auto& step : steps) {
        // The value is read again before each tick, so the comparison shows the fall of that one
        // tick. Starting at 50 leaves the motive plenty of room to fall through all the steps.
        const f32 before = person->GetMotives().motives[15];
        EXPECT_EQ(person->RunTick(step.tick), 1);
        EXPECT_EQ(person->GetMotives().motives[15] < before, step.updated) << "tick " << step.tick;
        if (step.updated) {
            EXPECT_EQ(person->GetMotives().lastUpdate, step.tick);
        }
    }
}

// The generic tick runs first and its failure ends the person's tick. Everything is primed to
// react at tick 60: the counter would go to 6, the balloon request would clear, the listed change
// would raise motive 15, and the motive update would be due.
TEST_F(PersonTest, AFailedGenericTickChangesNothingOfThePerson)
{
    Person* person = MakePerson(1);
    person->SetWaitFlag(0);   // no tree and no wait: the generic tick stops with a tree error
    person->SetPersonData(Person::kFieldTickCounter, 5);
    person->SetPersonData(Person::kFieldMoneyBalloon, 1);
    person->GetMotiveChanges().push_back({15, 1.0f, 80.0f});
    person->GetMotives().motives[15] = 50.0f;
    EXPECT_EQ(person->RunTick(60), 0);
    EXPECT_EQ(person->GetPersonData(Person::kFieldTickCounter), 5);
    EXPECT_EQ(person->GetPersonData(Person::kFieldMoneyBalloon), 1);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[15], 50.0f);
    EXPECT_EQ(person->GetMotives().lastUpdate, 0u);
}

// The counter stays within 0 to 32767 and does not overflow into the negative half of an s16. A
// negative value is replaced by 0, not counted up: -1 would reach 0 either way, but -32768 would
// become -32767 if it were merely incremented.
TEST_F(PersonTest, TheTickCounterWrapsAfter32767AndANegativeValueStartsAgainAtZero)
{
    Person* person = MakePerson(1);
    const struct {
        s16 before, after;
    } cases[] = {{0, 1}, {100, 101}, {32766, 32767}, {32767, 0}, {-1, 0}, {-32768, 0}};
    for (const auto& c : cases) {
        person->SetPersonData(Person::kFieldTickCounter, c.before);
        person->RunTick(1);
        EXPECT_EQ(person->GetPersonData(Person::kFieldTickCounter), c.after) << c.before;
    }
}

TEST_F(PersonTest, MotiveChangesStopAtTheirStopValueWithTheLevelsMultipliersAndStayListed)
{
    Person* person = MakePerson(1);
    struct Case {
        f32 aspiration;   // 0 green, 50 gold, -90 red
        f32 start;
        MotiveChange change;
        f32 expected;
    };
    // The multiplier scales the change and never the stop value. Gold turns a gain of 0.5 into
    // 0.625, so 10 becomes 10.625. Red turns a loss of 2 into 2.5, so 10 becomes 7.5, while 1
    // would become -1.5 and is held at the stop, 0. A motive already past its stop is left where
    // it is, not pulled back to it.
    const Case cases[] = {
        {0.0f, 49.8f, {15, 0.5f, 50.0f}, 50.0f},          // green, would pass the stop: exactly the stop
        {0.0f, 10.0f, {15, 0.5f, 50.0f}, 10.5f},
        {50.0f, 10.0f, {15, 0.5f, 50.0f}, 10.625f},       // gold satisfaction 1.25
        {-90.0f, 10.0f, {15, -2.0f, 0.0f}, 7.5f},         // red cost 1.25
        {-90.0f, 1.0f, {15, -2.0f, 0.0f}, 0.0f},
        {0.0f, 60.0f, {15, 0.5f, 50.0f}, 60.0f},          // already beyond the stop
        {0.0f, 20.0f, {15, 0.0f, 50.0f}, 20.0f},          // no change
        {0.0f, 20.0f, {16, 5.0f, 50.0f}, 20.0f},          // no such motive: nothing
    };
    for (const Case& c : cases) {
        // Entries stay listed after a tick, so the list is replaced for each case. Appending would
        // apply the changes of the earlier cases again.
        person->GetMotiveChanges().assign(1, c.change);
        // Motive 0 is the aspiration meter, and it must be set before the tick because the level
        // read from it picks the multiplier: 50 scales to 750, which is level 2, and -90 scales to
        // 50, which is level 0.
        person->GetMotives().motives[0] = c.aspiration;
        person->GetMotives().motives[15] = c.start;
        // Tick 1 is less than 60 ticks after the last update at 0, so no regular motive update
        // mixes into the exact values expected here.
        person->RunTick(1);
        EXPECT_FLOAT_EQ(person->GetMotives().motives[15], c.expected) << c.start << " " << c.change.change;
        EXPECT_EQ(person->GetMotiveChanges().size(), 1u) << "the entry stays until the running action changes";
    }
}

TEST_F(PersonTest, GodModeLiftsTheNegativeMotivesOfASelectedPersonOnly)
{
    Person* person = MakePerson(1);
    Person* other = MakePerson(2);
    PersonHooks hooks;
    hooks.godMode = [] { return 1u; };
    Person::SetHooks(hooks);
    // Both persons get the same motives, one below zero and one above, so a difference afterwards
    // can come only from the selection, and the positive motive shows that nothing but negative
    // values is raised to 0.
    for (Person* p : {person, other}) {
        p->GetMotives().motives[7] = -40.0f;
        p->GetMotives().motives[8] = 20.0f;
    }
    RegistrySelection::SetPlayerSelection(1, person);
    person->RunTick(1);
    other->RunTick(1);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[7], 0.0f);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[8], 20.0f);
    EXPECT_FLOAT_EQ(other->GetMotives().motives[7], -40.0f);
    Person::SetHooks(PersonHooks{});
    // The person is still selected here. That the motive now stays at -40 shows that being
    // selected is not enough without the option.
    person->GetMotives().motives[7] = -40.0f;
    person->RunTick(2);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[7], -40.0f) << "without the option";
}

TEST_F(PersonTest, TheRoomMotiveFollowsTheRoomScoreOrZeroForAnUnknownRoom)
{
    Person* person = MakePerson(1);
    RoomScorer scorer;
    Room* room = scorer.GetOrCreateRoom(3);
    // 33 is a marker, put in so that an untouched motive can be told apart from one that was set
    // to 0.
    person->GetMotives().motives[13] = 33.0f;
    person->RunTick(1);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[13], 33.0f) << "no room: untouched";
    // Object data 29 holds the room number, but the person goes by its own copy, which UpdateRoom
    // takes over. Changing the field without that call would leave GetRoom at the old room.
    person->SetObjectData(29, 3);
    person->UpdateRoom();
    EXPECT_EQ(person->GetRoom(), 3);
    EXPECT_NE(room->GetOccupiedMark(), 0u) << "the room the person moved into is occupied";
    person->RunTick(2);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[13], room->GetScore());
    person->SetObjectData(29, 9);
    person->UpdateRoom();
    // The marker is put back because the motive still holds the score of room 3. A room number
    // that the scorer has no room for gives 0, unlike the state without a room at the start, which
    // leaves the motive alone.
    person->GetMotives().motives[13] = 33.0f;
    person->RunTick(3);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[13], 0.0f) << "a room the scorer does not know";
}

// A person that writes down the trees it runs by name.
class TreeWatchingPerson : public Person {
public:
    using Person::Person;
    // Answering true lets the caller go on as if the tree had run, so the test needs no tree of
    // that name.
    bool RunOwnTree(const char* name) override
    {
        ran.push_back(name);
        return true;
    }
    std::vector<std::string> ran;
};

TEST_F(PersonTest, TheMoneyBalloonRequestRunsItsTreeOnceAndClears)
{
    // The person is built directly because the module's maker would make a plain Person, whose
    // tree runs are not written down. Init and the wait flag then repeat what MakePerson does, so
    // that the generic tick succeeds and the request is reached.
    TreeWatchingPerson person(AddType({.typeId = 0x320, .kind = 2}), &module);
    person.Init();
    person.SetWaitFlag(1);
    person.RunTick(1);
    EXPECT_TRUE(person.ran.empty());
    // Any nonzero value is a request, a negative one too. The tick sets the field back to 0, which
    // is why the third tick runs no tree.
    person.SetPersonData(Person::kFieldMoneyBalloon, -3);
    person.RunTick(2);
    EXPECT_EQ(person.ran, (std::vector<std::string>{"display money balloon"}));
    EXPECT_EQ(person.GetPersonData(Person::kFieldMoneyBalloon), 0);
    person.RunTick(3);
    EXPECT_EQ(person.ran.size(), 1u);
}

// The scaled value is (meter + 100) * 5, so -80 gives 100 and 0 gives 500. Setting goes the other
// way: 750 / 5 - 100 stores 50 in motive 0.
TEST_F(PersonTest, TheAspirationMeterScalesToAThousandAndGivesTheLevel)
{
    Person* person = MakePerson(1);
    const struct {
        f32 meter, scaled;
    } scale[] = {{-100.0f, 0.0f}, {0.0f, 500.0f}, {100.0f, 1000.0f}, {-80.0f, 100.0f}};
    for (const auto& c : scale) {
        person->GetMotives().motives[0] = c.meter;
        EXPECT_FLOAT_EQ(person->GetAspirationScaled(), c.scaled) << c.meter;
    }
    person->SetAspirationScaled(750.0f);
    EXPECT_FLOAT_EQ(person->GetMotives().motives[0], 50.0f);
    const struct {
        f32 scaled;
        s32 level;
    } levels[] = {{0.0f, 0}, {100.0f, 0}, {100.5f, 1}, {600.0f, 1}, {600.5f, 2}, {900.0f, 2}, {900.5f, 3}, {1000.0f, 3}};
    // Each limit belongs to the level below it: 100 is still level 0, 600 still level 1 and 900
    // still level 2. The value is stored as a meter and scaled back, 100.5 as about -79.9, so half
    // a unit past the limit leaves room for rounding.
    for (const auto& c : levels) {
        person->SetAspirationScaled(c.scaled);
        EXPECT_EQ(person->GetAspirationLevel(), c.level) << c.scaled;
    }
}

TEST_F(PersonTest, TheMoneyBalloonPicksItsIconByTheAmount)
{
    // The rows sit on both sides of each limit: below -200 is 37, -200 to -1 is 36, 0 to 199 is
    // 35, and 200 or more is 34. Zero counts with the gains, and large amounts stay with the
    // outermost icons.
    const struct {
        s32 amount, icon;
    } cases[] = {{-201, 37}, {-200, 36}, {-1, 36}, {0, 35}, {199, 35}, {200, 34}, {-100000, 37}, {100000, 34}};
    IconIdTable icons;
    icons.Select(6);
    for (const auto& c : cases) {
        EXPECT_EQ(Person::MoneyIcon(c.amount), c.icon) << c.amount;
        // Each row gets a fresh person with ids 10 to 17, so no balloon left by an earlier row can
        // influence the result. The pointer difference gives the row number because c is a
        // reference into the array; a copy would break it.
        Person* person = MakePerson(s16(10 + (&c - cases)));
        person->ShowMoneyBalloon(c.amount);
        const Balloon* balloon = person->GetBalloons();
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->icon, icons.GetId(c.icon)) << c.amount;
        // 45 is 1 + 4 + 8 + 32, one bit for each of the four behaviours.
        EXPECT_EQ(balloon->flags, 45u) << "rise, grow, fade, off when faded";
        EXPECT_EQ(balloon->priority, 2);
        EXPECT_FLOAT_EQ(balloon->peakScale, 1.5f);
        EXPECT_EQ(balloon->remaining, 20);
        EXPECT_EQ(balloon->frameCount, 3);
        EXPECT_EQ(balloon->frame, 0);
        EXPECT_EQ(balloon->frameStep, 1);
        EXPECT_EQ(balloon->owner, person);
    }
}

TEST_F(PersonTest, AMoneyBalloonNeverReplacesAMoreImportantOneAndNeedsABalloon)
{
    Person* person = MakePerson(1);
    Balloon* balloon = person->GetBalloons();
    // A balloon counts as showing while it has duration left, and its priority matters only then.
    // The money balloon has priority 2, so the 3 set here holds it off. The flags value 7 is a
    // marker that a replacement would overwrite with 45.
    balloon->SetDuration(100);
    balloon->priority = 3;
    balloon->flags = 7;
    person->ShowMoneyBalloon(50);
    EXPECT_EQ(balloon->flags, 7u);
    balloon->priority = 2;
    person->ShowMoneyBalloon(50);
    EXPECT_EQ(balloon->flags, 45u) << "equal priority is replaced";
    balloon->SetDuration(0);
    balloon->priority = 3;
    person->ShowMoneyBalloon(50);
    EXPECT_EQ(balloon->remaining, 20) << "a balloon that is off is replaced whatever its priority";

    Person bare;   // never set up: no balloon record
    bare.ShowMoneyBalloon(50);
    EXPECT_EQ(bare.GetBalloons(), nullptr);
}

// The queue is attached when the group bits go from zero to nonzero and detached when they return
// to zero. Which HUD queue it gets is decided at that first step from the player selection, so the
// selection has to be made before the bits are set.
TEST_F(PersonTest, GroupBitsAttachTheQueueToTheSelectingPlayersHudQueue)
{
    RecordingHUDLink hud;   // both players' action-queue screens exist
    gHUDLink = &hud;
    Person* person = MakePerson(1);
    ActionQueue& queue = person->GetActionQueue();
    EXPECT_TRUE(queue.IsDetached());
    RegistrySelection::SetPlayerSelection(1, person);
    person->SetGroupBits(2);
    EXPECT_EQ(person->GetGroupBits(), 2u);
    EXPECT_FALSE(queue.IsDetached());
    EXPECT_EQ(queue.GetHudQueue(), 1);
    person->SetGroupBits(4);   // nonzero to nonzero: no change
    EXPECT_EQ(queue.GetHudQueue(), 1);
    person->SetGroupBits(0);
    EXPECT_TRUE(queue.IsDetached());
    // 255 is what a detached queue answers in place of a player's queue number.
    EXPECT_EQ(queue.GetHudQueue(), 255);
    // The bits are zero again at this point, so the next call is a true step from zero to nonzero,
    // and the missing selection alone keeps the queue detached.
    RegistrySelection::SetPlayerSelection(1, nullptr);
    person->SetGroupBits(1);
    EXPECT_TRUE(queue.IsDetached()) << "selected by neither player";
    // The link is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    gHUDLink = nullptr;
}

TEST_F(PersonTest, PickingUpAPersonNeedsTheOptionAndTurnsItToAnEvenDirection)
{
    Person* person = MakePerson(1);
    // Direction 3 is odd, so the turn can be seen: a refused pick-up leaves it at 3, and with the
    // option on it goes down to 2, with the controller's stored angle following.
    person->SetObjectData(1, 3);
    EXPECT_FALSE(person->CanPickUp());
    EXPECT_EQ(person->GetObjectData(1), 3);
    PersonHooks hooks;
    hooks.allObjectsMoveable = [] { return 1u; };
    Person::SetHooks(hooks);
    gPlacementResult.code = 9;
    person->CanPickUp();
    EXPECT_EQ(person->GetObjectData(1), 2);
    EXPECT_FLOAT_EQ(AnimDouble(person)->GetStoredFacingAngle(), KinAnimControllerBase::GetFacingAngle(2));
}

TEST_F(PersonTest, TheFacingAngleFollowsTheDirection)
{
    // The angle is (2 - direction) * pi / 4, brought into the range from -pi up to but not
    // including pi. Direction 7 gives -5 pi / 4, which wraps to 3 pi / 4, while direction 6 stays
    // at -pi.
    const struct {
        s32 direction;
        f32 angle;
    } cases[] = {{2, 0.0f}, {0, 1.5707964f}, {4, -1.5707964f}, {6, -3.1415927f}, {7, 2.3561945f}, {1, 0.7853982f}};
    for (const auto& c : cases)
        EXPECT_NEAR(KinAnimControllerBase::GetFacingAngle(c.direction), c.angle, 1e-5f) << c.direction;
    Person* person = MakePerson(1);
    person->SetObjectData(1, 0);
    person->Rotate(1);
    // The expected angle is taken from the direction the person ends up with, so this checks that
    // object data and controller agree after a rotation, not how far one step turns.
    EXPECT_NEAR(AnimDouble(person)->GetStoredFacingAngle(),
                KinAnimControllerBase::GetFacingAngle(person->GetObjectData(1)), 1e-6f);
}

TEST_F(PersonTest, APositionChangeRefreshesTheControllerAndClearsField64)
{
    Person* person = MakePerson(1);
    person->SetPersonData(64, 7);
    // The count is taken beforehand because calls made during set-up may already be recorded. What
    // matters is that the position change adds exactly one.
    const u32 before = AnimDouble(person)->CountCalls(8);
    person->OnPositionChanged();
    EXPECT_EQ(person->GetPersonData(64), 0);
    EXPECT_EQ(AnimDouble(person)->CountCalls(8), before + 1);
}

TEST_F(PersonTest, PersonDataAndTheFlagWordAnswerTheirOperations)
{
    Person* person = MakePerson(1);
    // Person data has fields 0 to 79. Writing past the end is dropped and reading there gives 0,
    // so a bad number from a tree cannot touch memory behind the block.
    person->SetPersonData(79, 790);
    person->SetPersonData(80, 1);   // outside: nothing
    EXPECT_EQ(person->GetPersonData(79), 790);
    EXPECT_EQ(person->GetPersonData(80), 0);
    EXPECT_EQ(person->GetPersonDataAddress()[79], 790);
    person->SetPersonData(Person::kFieldFlags, 0x2D);   // bits 0, 2, 3, 5
    EXPECT_TRUE(person->GetFlagBit0());
    EXPECT_FALSE(person->GetFlagBit1());
    EXPECT_TRUE(person->GetFlagBit2());
    EXPECT_TRUE(person->GetFlagBit3());
    EXPECT_FALSE(person->GetFlagBit4());
    EXPECT_TRUE(person->GetFlagBit5());
    EXPECT_EQ(person->GetFlagWord(), 0x2D);
    person->SetPersonData(Person::kFieldVisitor, 1);
    EXPECT_TRUE(person->IsVisitor());
    // Social mode depends on the field alone, while the partner is looked up by id at each call.
    // So the person can be in social mode with no partner found, and the same field finds the
    // partner once object 4 exists. Callers must be ready for null.
    person->SetPersonData(Person::kFieldSocialPartner, 4);
    EXPECT_TRUE(person->IsInSocialMode());
    EXPECT_EQ(person->GetSocialPartner(), nullptr) << "no object 4";
    Person* partner = MakePerson(4);
    EXPECT_EQ(person->GetSocialPartner(), partner);
    PlaceGeneric(5);
    person->SetPersonData(Person::kFieldSocialPartner, 5);
    EXPECT_EQ(person->GetSocialPartner(), nullptr) << "not a person";
    person->SetPersonNeighborId(12);
    EXPECT_EQ(person->GetPersonData(31), 12);
    // The limit itself does not count as deep sleep: -30 is still false, and the motive has to be
    // below it.
    person->GetMotives().motives[11] = -30.0f;
    EXPECT_FALSE(person->IsDeeplyAsleep());
    person->GetMotives().motives[11] = -30.01f;
    EXPECT_TRUE(person->IsDeeplyAsleep());
    // There are 16 motives, numbered 0 to 15, so 16 is the first number outside and gives null
    // instead of a pointer past the array.
    EXPECT_EQ(person->GetMotivePtr(16), nullptr);
    EXPECT_EQ(person->GetLastMotivePtr(3), &person->GetMotives().lastTick[3]);
    EXPECT_EQ(person->GetMotiveBlock(), person->GetMotives().motives);
}

TEST_F(PersonTest, LifeStagesComeFromRecordBUnlessTheTypeHasRecordA)
{
    Person* person = MakePerson(1);
    ObjectType* type = person->GetObjectType();
    static const ObjectType::PersonRecordA adult{0x8};
    const struct {
        s32 stage;
        bool one, two, three, four, twoToFour;
    } cases[] = {{1, true, false, false, false, false}, {2, false, true, false, false, true},
                 {3, false, false, true, false, true},  {4, false, false, false, true, true},
                 {5, false, false, false, false, false}};
    for (const auto& c : cases) {
        const ObjectType::PersonRecordB record{0, c.stage};
        // Without record A the life stage is read from record B's second member. Stages 2 to 4
        // each answer their own question and also the combined one; 1 and 5 lie outside that
        // range.
        type->SetPersonRecords(nullptr, &record);
        EXPECT_EQ(person->IsLifeStage1(), c.one) << c.stage;
        EXPECT_EQ(person->IsLifeStage2(), c.two) << c.stage;
        EXPECT_EQ(person->IsLifeStage3(), c.three) << c.stage;
        EXPECT_EQ(person->IsLifeStage4(), c.four) << c.stage;
        EXPECT_EQ(person->IsLifeStage2To4(), c.twoToFour) << c.stage;
        EXPECT_EQ(person->GetTypeRecordFlag(), 1u) << "record B's word 0 is 0";
        // Record B is still there with the same stage, yet record A takes precedence: the stage
        // questions answer false, even in the rows where they were just true, and the flag comes
        // from A.
        type->SetPersonRecords(&adult, &record);
        EXPECT_FALSE(person->IsLifeStage1());
        EXPECT_FALSE(person->IsLifeStage2To4());
        EXPECT_EQ(person->GetTypeRecordFlag(), 0x8u) << "record A's flag word";
        EXPECT_EQ(person->GetLookRecord(), &adult);
    }
    // The type keeps the pointers it is given, as GetLookRecord shows by answering the same
    // address, and record B lived for a single pass of the loop. They are removed so that nothing
    // reads a dead record afterwards.
    type->SetPersonRecords(nullptr, nullptr);
}

TEST_F(PersonTest, ResetKeepsTheIdentityFieldsAndClearsTheRest)
{
    Person* person = MakePerson(1);
    // Each field gets its number plus 1, so none starts at 0 and a kept field is known by its own
    // value: field 32 must still hold 33 after the reset.
    for (u32 i = 0; i < Person::kPersonDataFields; ++i)
        person->SetPersonData(i, s16(i + 1));
    person->SetSocialWord2(5);
    person->SetPendingWord(person);
    person->Reset();
    for (u32 i = 0; i < Person::kPersonDataFields; ++i) {
        const bool kept = i == 32 || i == 34 || i == 35 || i == 58 || i == 65;
        EXPECT_EQ(person->GetPersonData(i), kept ? s16(i + 1) : 0) << i;
    }
    EXPECT_EQ(person->GetSocialWord2(), 0u);
    EXPECT_EQ(person->GetPendingWord(), nullptr);
    EXPECT_EQ(person->GetIdleCountdown(), -32768);
    EXPECT_EQ(AnimDouble(person)->CountCalls(5), 1u) << "pending loads aborted";
}

TEST_F(PersonTest, APersonLoadedAsTheFallbackTypeRestartsAndIsQueuedToLeaveTheLot)
{
    Person* kept = MakePerson(1);
    Person* lost = MakePerson(2, ObjectDatabase::kFallbackPersonTypeId);
    ASSERT_TRUE(kept && lost);
    // The error code serves as the sign of a restart: a restart clears it, so a 7 that survives
    // means none took place. Both persons get the same call and differ in their type.
    kept->SetErrorCode(7);
    kept->AfterLoad(97, false);
    EXPECT_TRUE(module.GetKillQueue().empty()) << "a person of its own type stays";
    EXPECT_EQ(kept->GetErrorCode(), 7) << "and does not restart";

    lost->SetErrorCode(7);
    lost->AfterLoad(97, false);
    EXPECT_EQ(lost->GetErrorCode(), 0) << "restarted";
    // The person is queued by id, not deleted at once, so the pointer is still valid and its
    // position can be read below. The move to -16, -16 takes it from 40, 40, where MakePerson put
    // it.
    EXPECT_EQ(module.GetKillQueue(), (std::vector<s16>{2}));
    EXPECT_EQ(lost->GetPosition()->first, -16) << "taken off the lot at once";
    EXPECT_EQ(lost->GetPosition()->second, -16);
}

TEST_F(PersonTest, ANeighbourRecordPassesToAnotherPersonOfItsTypeWhenItsPersonGoes)
{
    Neighborhood hood;
    gNeighborhood = &hood;
    ObjectType* type = AddType({.typeId = 0x310, .kind = 2});
    Neighbor* neighbor = hood.AddNeighborForType(type);
    ASSERT_NE(neighbor, nullptr);
    Person* first = MakePerson(1, 0x310);
    first->SetPersonNeighborId(neighbor->GetId());
    // Init runs a second time because MakePerson had already run it before the neighbor id was
    // known, and it is Init that connects the record to the person.
    first->Init();
    EXPECT_EQ(neighbor->GetLivePerson(), first) << "set-up points a free record at the person";
    Person* second = MakePerson(2, 0x310);
    second->SetPersonNeighborId(neighbor->GetId());
    second->Init();
    EXPECT_EQ(neighbor->GetLivePerson(), first) << "a record that has its person keeps it";
    // The stranger has the fixture's usual type, 0x300. It is still on the lot when both persons
    // of type 0x310 are gone, so the null at the end shows that a record is not handed to a person
    // of another type.
    Person* stranger = MakePerson(3);
    (void)stranger;
    module.KillObject(1);
    EXPECT_EQ(neighbor->GetLivePerson(), second);
    module.KillObject(2);
    EXPECT_EQ(neighbor->GetLivePerson(), nullptr);
    // The neighborhood is local to the test, so it is emptied and the global pointer cleared
    // before it goes out of scope.
    hood.Clear();
    gNeighborhood = nullptr;
}

TEST_F(PersonTest, KillingAnObjectThePersonUsesRestartsThePersonAndLeavesNothingOfTheObject)
{
    Person* person = MakePerson(1);
    WorldObjectImpl* sofa = PlaceGeneric(2);
    WorldObjectImpl* lamp = PlaceGeneric(3);
    person->GetInteractingWith() = {{sofa, 1, true}, {lamp, 2, false}};
    EXPECT_EQ(person->GetInteractingWithObject(), lamp);
    Action action;
    action.actor = person;
    action.target = sofa;
    action.iconObject = sofa;
    ASSERT_TRUE(person->PushAction(action));
    // Only the target changes, so the second action still has the sofa as its icon object. It must
    // go for that reason alone, although its target lives on.
    action.target = lamp;
    ASSERT_TRUE(person->PushAction(action));   // shows the sofa, about the lamp
    ASSERT_TRUE(person->PushAction(Action(person, lamp, -1, 10)));
    // With the flag set, the first entry counts as the running action. As it names the sofa,
    // killing the sofa restarts the person instead of merely thinning out the queue. Of the three
    // actions the third, which names just the lamp, remains.
    person->SetRunningFlag(1);
    person->SetPendingWord(sofa);
    module.KillObject(2);
    // The running action shows the sofa: the person restarts, its action ends, and what names the sofa goes.
    ASSERT_EQ(person->GetActionQueue().Count(), 1);
    EXPECT_EQ(person->GetActionQueue().GetEntry(0)->iconObject, static_cast<WorldObject*>(lamp));
    EXPECT_EQ(person->GetRunningFlag(), 0u);
    EXPECT_EQ(person->GetPendingWord(), nullptr);
    // The restart empties the whole list, the lamp's entry included, although the lamp was not
    // killed.
    EXPECT_TRUE(person->GetInteractingWith().empty());
    EXPECT_EQ(person->GetInteractingWithObject(), static_cast<WorldObject*>(person)) << "empty: the person itself";
}

TEST_F(PersonTest, TheQueueRulesWorkOnThePersonsOwnQueueFieldsAndMotives)
{
    Person* person = MakePerson(1);
    WorldObjectImpl* sofa = PlaceGeneric(2);
    EXPECT_FALSE(person->ShouldInterrupt());
    person->GetMotives().motives[7] = -99.5f;   // starving
    EXPECT_TRUE(person->ShouldInterrupt()) << "the rules read the person's hunger";
    person->SetPersonData(Person::kFieldNoInterrupt, 1);
    EXPECT_FALSE(person->ShouldInterrupt()) << "and its person data 71";
    person->SetPersonData(Person::kFieldNoInterrupt, 0);
    // Hunger is put back to 0 so that the later answers of ShouldInterrupt come from the queue and
    // the priorities.
    person->GetMotives().motives[7] = 0.0f;

    Action action;
    action.actor = person;
    action.target = sofa;
    action.iconObject = sofa;
    action.priority = 70;
    action.uniqueId = 31;
    ASSERT_TRUE(person->PushAction(action));
    // The queue holds its own copy of what was pushed, so the same local action can be changed and
    // pushed again; the first entry still answers 31 further down.
    action.uniqueId = 32;
    action.priority = 40;
    ASSERT_TRUE(person->PushAction(action));
    EXPECT_EQ(person->CountActions(true), 2);
    EXPECT_TRUE(person->HasNoRunningAction());
    EXPECT_EQ(person->GetRunningTarget(), nullptr) << "nothing runs while the running flag is clear";
    EXPECT_EQ(person->GetQueuedAction(2, true), nullptr);
    EXPECT_EQ(person->GetQueuedAction(-1, true), nullptr);
    person->SetRunningFlag(1);
    // The argument says whether the running action is counted too: of the two entries one is now
    // running, so false leaves one.
    EXPECT_EQ(person->CountActions(false), 1);
    EXPECT_EQ(person->GetRunningAction()->uniqueId, 31u);
    EXPECT_EQ(person->GetRunningTarget(), static_cast<WorldObject*>(sofa));
    EXPECT_EQ(person->GetCurrentAction(), person->GetRunningAction()) << "what joining another person reads";
    // The comparison uses this field, not the priority stored in the running action. The waiting
    // action has 40, which is above 30 but would be below the running action's own 70.
    person->SetPersonData(Person::kFieldRunningPriority, 30);
    EXPECT_TRUE(person->ShouldInterrupt()) << "a waiting action above the running priority";
    // Actions are cancelled by their unique id. What is left is the running action, and with
    // nothing waiting there is no longer a reason to interrupt.
    EXPECT_TRUE(person->CancelAction(32));
    EXPECT_EQ(person->CountActions(true), 1);
    EXPECT_FALSE(person->ShouldInterrupt());
}



// A person that keeps its own tree context, with the immediate runs of its tree runner recorded.
class ImmediatePerson : public Person {
public:
    struct Run {
        s16 stackObject;
        s16 tree;
        std::vector<s16> arguments;
    };
    // WorldObjectImpl is a virtual base, so the most derived class has to construct it, and
    // whatever Person passes on to it is ignored here. Leaving it out would lose the module.
    explicit ImmediatePerson(ObjectModuleImpl* module) : WorldObjectImpl(nullptr, module), Person(nullptr, module) {}
    bool RunTreeImmediate(TreeSource*, s16 stackObject, s16 treeId, s16* arguments) override
    {
        // The four arguments are copied, since the pointer need not outlive the call. A null
        // pointer is recorded as an empty list, which keeps it apart from four zeros.
        runs.push_back({stackObject, treeId, arguments ? std::vector<s16>(arguments, arguments + 4) : std::vector<s16>{}});
        return treeId != kFailingTree;
    }
    static constexpr s16 kFailingTree = 41;
    std::vector<Run> runs;
};


TEST_F(PersonTest, APersonsTestTreesRunAtOnceOnItsOwnTreeRunner)
{
    ImmediatePerson person(&module);
    TreeContext* context = person.GetTreeContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetContextObject(), &person) << "the person receives the results";

    const s16 parameters[4] = {1, 0, 7, -2};
    // The context passes the run to the person's RunTreeImmediate and turns its bool into 1 or 0.
    // The second run uses the tree number that the double refuses, so both answers are seen.
    EXPECT_EQ(context->RunImmediate(nullptr, 12, 40, parameters), 1u);
    EXPECT_EQ(context->RunImmediate(nullptr, 13, ImmediatePerson::kFailingTree, nullptr), 0u);
    ASSERT_EQ(person.runs.size(), 2u);
    EXPECT_EQ(person.runs[0].stackObject, 12);
    EXPECT_EQ(person.runs[0].tree, 40);
    EXPECT_EQ(person.runs[0].arguments, (std::vector<s16>{1, 0, 7, -2}));
    EXPECT_EQ(person.runs[1].stackObject, 13);
    EXPECT_TRUE(person.runs[1].arguments.empty()) << "no parameters: the runner's defaults";

    person.SetPersonData(36, 55);
    // The value number is the person data field number, and numbers outside 0 to 79, negative ones
    // too, answer 0.
    EXPECT_EQ(person.GetValueByNumber(36), 55) << "the interaction tests' autonomy value";
    EXPECT_EQ(person.GetValueByNumber(-1), 0);
    EXPECT_EQ(person.GetValueByNumber(80), 0);
}

} // namespace person_test
