// Motives: the decay of one update with the default tuning and the aspiration factor, clamping and the
// last-tick values, the decay switch, the mood curves (and the mood of a person whose curve set has no
// points), the want/fear event of a motive reaching 90, and the motive and autonomy tuning tables.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../world/neighbor_fixture.h"
#include "person_fixture.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/tuningtable.h"
#include "simulator/people/curve.h"

using namespace persontest;

namespace motives_test {

// Gives each test one person and short access to its motive arrays. The indices used below are 0
// for the aspiration meter, 3 mood, 5 energy, 6 comfort, 7 hunger, 9 bladder, 11 sleep (negative
// while asleep), 14 social and 15 fun.
class MotivesTest : public PersonTest {
protected:
    void SetUp() override
    {
        PersonTest::SetUp();
        person = MakePerson(1);
        ASSERT_NE(person, nullptr);
    }
    // Both accessors return references into the person's motives, so a test can set up a value and
    // read the result through the same expression.
    f32& M(u32 i) { return person->GetMotives().motives[i]; }
    f32& P(u32 i) { return person->GetMotives().lastTick[i]; }

    Person* person = nullptr;
};

TEST_F(MotivesTest, TheDefaultTuningGivesTheDerivedConstants)
{
    const MotiveTuning& t = MotiveTuning::Get();
    EXPECT_TRUE(t.IsLoaded()) << "the first person's motive reset loads it, here without a table";
    // Derived from the wake hour 7 and 16 hours awake: 7 + 16 = 23, and 24 - 16 = 8 hours of
    // sleep. An energy span of 180 over 16 hours, divided by 30, gives the 0.375 lost awake; over
    // 8 hours it gives the 0.75 gained asleep.
    EXPECT_EQ(t.bedtimeHour, 23);
    EXPECT_EQ(t.sleepHours, 8);
    EXPECT_FLOAT_EQ(t.energyAwake, -0.375f);
    EXPECT_FLOAT_EQ(t.energyAsleep, 0.75f);
    EXPECT_FLOAT_EQ(t.comfortSlope, -0.0002f);
    // Levels 0 to 3 are red, green, gold and platinum. A level outside that range, here 4 and -1,
    // has a factor of 1 for all three multipliers.
    const struct {
        s32 level;
        f32 decay, satisfaction, cost;
    } cases[] = {{0, 1.0f, 0.75f, 1.25f}, {1, 1.0f, 1.0f, 1.0f}, {2, 0.75f, 1.25f, 1.0f},
                 {3, 0.25f, 1.5f, 0.5f},  {4, 1.0f, 1.0f, 1.0f}, {-1, 1.0f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(t.DecayMultiplier(c.level), c.decay) << c.level;
        EXPECT_FLOAT_EQ(t.SatisfactionMultiplier(c.level), c.satisfaction) << c.level;
        EXPECT_FLOAT_EQ(t.CostMultiplier(c.level), c.cost) << c.level;
    }
}

// From hour 8 to 22 the gain is smaller by the energy drift of 0.01, so 0.75 becomes 0.74. Hours 7
// and 23 themselves still get the full step, which is why the cases sit on both sides of each
// limit.
TEST_F(MotivesTest, AsleepEnergyGainsTheFullStepOnlyAtTheWakeAndBedtimeHoursAndBeyond)
{
    const struct {
        s16 hour;
        f32 gain;
    } cases[] = {{0, 0.75f}, {6, 0.75f}, {7, 0.75f}, {8, 0.74f}, {15, 0.74f}, {22, 0.74f}, {23, 0.75f}};
    for (const auto& c : cases) {
        SetHour(c.hour);
        M(11) = -1.0f;   // asleep
        // Energy starts from 0 in each round, so the value read back is the gain of that single
        // update.
        M(5) = 0.0f;
        person->GetMotives().DecayTick();
        EXPECT_NEAR(M(5), c.gain, 1e-6f) << "hour " << c.hour;
    }
    // The hour is still 23 from the last case. Awake, the plain rate of -0.375 applies with no
    // drift.
    M(11) = 0.0f;   // awake
    M(5) = 0.0f;
    person->GetMotives().DecayTick();
    EXPECT_NEAR(M(5), -0.375f, 1e-6f);
}

// The loss is the distance from -100 divided by 700, times the factor of the aspiration level. At
// hunger 100 that is 200 / 700 = 0.2857 for green, 0.2143 for gold and 0.0714 for platinum; at
// -100 the distance is 0 and nothing is lost.
TEST_F(MotivesTest, HungerFallsInProportionToItsDistanceFromTheFloorScaledByTheDecayFactor)
{
    struct Case {
        f32 aspiration;   // motive 0: the level and its decay factor
        f32 hunger;
        f32 expected;
    };
    const Case cases[] = {
        {0.0f, -100.0f, -100.0f},                                  // green: nothing left to fall
        {0.0f, 100.0f, 100.0f - 200.0f / 700.0f},                  // green, D 1
        {50.0f, 100.0f, 100.0f - 200.0f / 700.0f * 0.75f},         // gold, D 0.75
        {90.0f, 100.0f, 100.0f - 200.0f / 700.0f * 0.25f},         // platinum, D 0.25
    };
    for (const Case& c : cases) {
        M(0) = c.aspiration;
        M(7) = c.hunger;
        // A hunger above its last-tick value counts as food eaten and drains the bladder. Keeping
        // the two equal leaves the plain decay rule as the one at work.
        P(7) = c.hunger;   // nothing eaten since the last update
        person->GetMotives().DecayTick();
        EXPECT_NEAR(M(7), c.expected, 1e-4f) << c.aspiration << " " << c.hunger;
    }
}

// Hunger rose from 0 to 10 since the last tick, so the bladder loses 10 x 0.25 = 2.5 for the food
// and 0.3 for being awake, 2.8 together.
TEST_F(MotivesTest, EatenHungerDrainsTheBladderOnTopOfItsOwnRule)
{
    M(7) = 10.0f;
    P(7) = 0.0f;
    M(9) = 0.0f;
    person->GetMotives().DecayTick();
    EXPECT_NEAR(M(9), -2.5f - 0.3f, 1e-5f) << "10 points eaten x 0.25, then the awake bladder rule";
}

TEST_F(MotivesTest, FunHalvesWhileAsleepAndTheAspirationMeterStopsAtMinusEighty)
{
    M(11) = -5.0f;
    M(15) = -40.0f;
    person->GetMotives().DecayTick();
    EXPECT_FLOAT_EQ(M(15), -20.0f);

    M(0) = -80.0f;
    person->GetMotives().DecayTick();
    EXPECT_FLOAT_EQ(M(0), -80.0f) << "at -80 the meter does not decay";
    // Above -80 the meter loses 0.1 / 150 an update, which may take it below -80.
    M(0) = -79.99f;
    person->GetMotives().DecayTick();
    EXPECT_NEAR(M(0), -79.99f - 0.1f / 150.0f, 1e-5f);
    // The limit is tested before the loss is taken and the result is not clamped: -79.9999 is
    // still above -80, so the full 0.000667 comes off and the meter ends near -80.00057.
    M(0) = -79.9999f;
    person->GetMotives().DecayTick();
    EXPECT_LT(M(0), -80.0f);
    EXPECT_NEAR(M(0), -79.9999f - 0.1f / 150.0f, 1e-5f);
}

// Comfort loss runs in a straight line from 0.6 at an active trait of 0 to 0.4 at 1000. Social
// loss awake is 0.0004 x 500 + 0.1 = 0.3.
TEST_F(MotivesTest, ComfortAndSocialFollowTheTraitsAndSocialRestsWhileAsleep)
{
    person->SetPersonData(Person::kFieldActiveTrait, 1000);   // fully active
    person->SetPersonData(Person::kFieldSocialScale, 500);
    person->GetMotives().DecayTick();
    EXPECT_NEAR(M(6), -0.4f, 1e-6f);
    EXPECT_NEAR(M(14), -(0.0004f * 500.0f + 0.1f), 1e-6f);
    M(11) = -1.0f;
    person->SetPersonData(Person::kFieldActiveTrait, 0);   // fully lazy
    const f32 social = M(14);
    person->GetMotives().DecayTick();
    // Comfort keeps falling during sleep, so the second update adds the lazy rate to the first:
    // -0.4 - 0.6 = -1.0.
    EXPECT_NEAR(M(6), -0.4f - 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(M(14), social);
}

TEST_F(MotivesTest, ClampingKeepsEveryMotiveInRangeAndFlagBitTwoZeroesAllButTheMeter)
{
    M(3) = 150.0f;
    M(12) = -130.0f;
    M(0) = 120.0f;
    person->GetMotives().ClampAndRemember();
    EXPECT_FLOAT_EQ(M(3), 100.0f);
    EXPECT_FLOAT_EQ(M(12), -100.0f);
    EXPECT_FLOAT_EQ(P(12), -100.0f) << "the clamped value is remembered";
    // The value 4 is bit 2 of the flags. Motive 0 is exempt from the zeroing, and the zeros are
    // remembered as last-tick values like any clamped value.
    person->SetPersonData(Person::kFieldFlags, 4);
    M(0) = 30.0f;
    M(9) = 30.0f;
    person->GetMotives().ClampAndRemember();
    EXPECT_FLOAT_EQ(M(0), 30.0f);
    EXPECT_FLOAT_EQ(M(9), 0.0f);
    EXPECT_FLOAT_EQ(P(9), 0.0f);
}

// The switch skips only the decay step of an update. Each start value shows one remaining step:
// 150 for the clamp, 10 for the missing decay, and hunger at -100 for the mood, which would be 0
// if the motives were all 0.
TEST_F(MotivesTest, TheDecaySwitchKeepsTheMotivesButStillClampsRemembersAndComputesTheMood)
{
    M(7) = -100.0f;
    M(5) = 150.0f;
    M(15) = 10.0f;
    person->SetPersonData(Person::kFieldDecayOff, 1);
    person->UpdateMotives();
    EXPECT_FLOAT_EQ(M(15), 10.0f) << "no decay";
    EXPECT_FLOAT_EQ(M(5), 100.0f) << "clamped";
    EXPECT_FLOAT_EQ(P(5), 100.0f);
    EXPECT_FLOAT_EQ(P(7), -100.0f);
    EXPECT_NE(M(3), 0.0f) << "the mood is computed";

    person->SetPersonData(Person::kFieldDecayOff, 0);
    person->UpdateMotives();
    EXPECT_LT(M(15), 10.0f) << "with the switch off the motives decay";
    const f32 fun = M(15);
    person->SetObjectData(34, 1);   // away: nothing happens
    // A value outside the range shows that an away person's update stops before the clamp too: it
    // stays 120.
    M(5) = 120.0f;
    person->UpdateMotives();
    EXPECT_FLOAT_EQ(M(15), fun);
    EXPECT_FLOAT_EQ(M(5), 120.0f);
}

// Each motive's curve gives its weight at the motive's present value, and the mood is the sum of
// weight times value over the sum of weights. Hunger at -100 weighs 15 and the other six weigh 8
// together, giving -1500 / 23 = -65.217.
TEST_F(MotivesTest, TheMoodIsTheCurveWeightedMeanOfSevenMotives)
{
    person->ComputeMood();
    EXPECT_FLOAT_EQ(M(3), 0.0f);
    M(7) = -100.0f;
    person->ComputeMood();
    EXPECT_NEAR(M(3), -100.0f * 15.0f / 23.0f, 1e-3f);
    EXPECT_NEAR(M(3), -65.217f, 1e-3f);
    M(7) = 0.0f;
    // Hunger is back at 0 here, so fun is the only motive adding to the upper sum: 5 x 100 over a
    // total weight of 12 is 41.667.
    M(15) = 100.0f;   // fun weighs 5 at 100
    person->ComputeMood();
    EXPECT_NEAR(M(3), 500.0f / 12.0f, 1e-3f) << "weights 1, 1, 1, 1, 5, 1, 2";
}

// The second curve set has no points, so its weights add up to 0 and the mean would be 0 / 0. The
// first set is used instead, which gives the same -65.217 an adult has with this hunger.
TEST_F(MotivesTest, AChildWhoseCurveSetHasNoPointsTakesTheFirstSetsMoodInsteadOfNaN)
{
    static const ObjectType::PersonRecordB child{0, 1};
    person->GetObjectType()->SetPersonRecords(nullptr, &child);
    ASSERT_TRUE(person->IsLifeStage1());
    M(7) = -100.0f;
    person->ComputeMood();
    EXPECT_NEAR(M(3), -65.217f, 1e-3f);
    // Taken off again because the record was put on the object type, not on the person, and could
    // otherwise affect whatever uses the type next.
    person->GetObjectType()->SetPersonRecords(nullptr, nullptr);
}

// The mood curves are static and shared by all persons. Freeing them leaves the existing person
// with a mood of 0, and setting up a second person builds them for both, so the first person's
// mood is right again without a new set-up.
TEST_F(MotivesTest, FreedMoodCurvesAreBuiltAgainByTheNextSetUp)
{
    ASSERT_TRUE(Person::AreMotiveCurvesBuilt());
    EXPECT_EQ(Person::GetMoodCurve(0, 0).GetMotive(), 7);
    EXPECT_EQ(Person::GetMoodCurve(0, 0).GetCount(), 5);
    EXPECT_EQ(Person::GetMoodCurve(1, 0).GetCount(), 0);
    Person::FreeMotiveCurves();
    EXPECT_FALSE(Person::AreMotiveCurvesBuilt());
    M(7) = -100.0f;
    person->ComputeMood();
    EXPECT_FLOAT_EQ(M(3), 0.0f) << "no weights at all: mood 0";
    Person* other = MakePerson(2);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(Person::AreMotiveCurvesBuilt());
    person->ComputeMood();
    EXPECT_NEAR(M(3), -65.217f, 1e-3f);
}

// A tuning table answering named values; every other name gets the caller's default.
class NamedValues : public TuningTable {
public:
    f32 GetValue(const char* name, f32 fallback) const override
    {
        // The map is keyed by string, so names are compared by their text and not by the address
        // of the literal. The name must not be null.
        auto found = values.find(name);
        return found != values.end() ? found->second : fallback;
    }
    std::map<std::string, f32> values;
};

// The 14.9 wake hours become 14 before anything is derived: bedtime is 6 + 14 = 20 and 10 hours
// remain for sleep. The energy rates are then 210 / 14 / 30 = 0.5 lost awake and 210 / 10 / 30 =
// 0.7 gained asleep.
TEST(MotiveTuningTable, EveryKeyIsReadWithItsDefaultAndTheConstantsAreDerivedAgain)
{
    NamedValues table;
    table.values = {{"wake hours", 14.9f},           {"wake hour", 6.0f},
                    {"energy span", 210.0f},         {"comfort decrement active", 0.2f},
                    {"gold aspiration motive decay multiplier", 0.5f},
                    {"platinum aspiration motive cost multiplier", 0.3f},
                    {"red aspiration motive satisfaction multiplier", 0.6f},
                    {"interest increment", 0.9f}};
    MotiveTuning tuning;
    tuning.LoadFrom(table);
    EXPECT_TRUE(tuning.IsLoaded());
    EXPECT_EQ(tuning.wakeHours, 14) << "stored as an integer";
    EXPECT_EQ(tuning.bedtimeHour, 20);
    EXPECT_FLOAT_EQ(tuning.energyAwake, -(210.0f / 14.0f) / 30.0f);
    EXPECT_FLOAT_EQ(tuning.energyAsleep, (210.0f / 10.0f) / 30.0f);
    EXPECT_FLOAT_EQ(tuning.comfortSlope, (0.2f - 0.6f) / 1000.0f);
    EXPECT_FLOAT_EQ(tuning.DecayMultiplier(2), 0.5f);
    EXPECT_FLOAT_EQ(tuning.CostMultiplier(3), 0.3f);
    EXPECT_FLOAT_EQ(tuning.SatisfactionMultiplier(0), 0.6f);
    EXPECT_FLOAT_EQ(tuning.interestIncrement, 0.9f);
    EXPECT_FLOAT_EQ(tuning.hungerRatio, 0.0014285714f) << "a key the table lacks keeps its default";
    EXPECT_FLOAT_EQ(tuning.aspirationPointsPerMeterPoint, 1.0f);

    // A table that leaves no hours awake or asleep gives no energy rate for that half, not a division by 0.
    table.values = {{"wake hours", 24.0f}};
    // Loading again returns the keys this table lacks to their defaults instead of keeping the
    // earlier table's values: the awake rate is 180 / 24 / 30 = 0.25, with the span back from 210
    // to 180. With 24 hours awake none are left for sleep, so that rate is 0.
    tuning.LoadFrom(table);
    EXPECT_FLOAT_EQ(tuning.energyAsleep, 0.0f);
    EXPECT_FLOAT_EQ(tuning.energyAwake, -7.5f / 30.0f);
}

// Copies every tuned value of the autonomy tuning.
void CopyAutonomyValues(const AutonomyTuning& from, AutonomyTuning& to)
{
    to.minScoreFamily = from.minScoreFamily;
    to.minScoreVisitors = from.minScoreVisitors;
    to.lowAttenuation = from.lowAttenuation;
    to.moderateAttenuation = from.moderateAttenuation;
    to.highAttenuation = from.highAttenuation;
    to.visitorLowAttenuation = from.visitorLowAttenuation;
    to.visitorModerateAttenuation = from.visitorModerateAttenuation;
    to.visitorHighAttenuation = from.visitorHighAttenuation;
    to.minScoreSitting = from.minScoreSitting;
    to.randomSelectionCount = from.randomSelectionCount;
    to.functionalDistanceAttenuation = from.functionalDistanceAttenuation;
}

TEST(AutonomyTuningTable, TheAttenuationOfTheInteractionsFollowsTheTableOnceItIsReached)
{
    AutonomyTuning& tuning = AutonomyTuning::Get();
    // The tuning is the program's: the case starts from the values a fresh one has and leaves the values it
    // found, as the table it reads below would otherwise stay for every later case.
    struct ValuesKept {
        AutonomyTuning values;
        ValuesKept() { CopyAutonomyValues(AutonomyTuning::Get(), values); }
        ~ValuesKept() { CopyAutonomyValues(values, AutonomyTuning::Get()); }
    } kept;
    CopyAutonomyValues(AutonomyTuning(), tuning);
    EXPECT_FLOAT_EQ(AttenuationFor(0, 3, 0.0f), 0.02f);
    NamedValues table;
    table.values = {{"moderate attenuation", 0.3f},          {"visitor moderate attenuation", 0.6f},
                    {"visitor high attenuation", 0.9f},      {"random selection count", 7.8f},
                    {"min autonomy score for sitting", 0.4f}};
    tuning.LoadFrom(table);
    // The first argument picks the set, 0 for the family and 1 for visitors; the second is the
    // code, with 2 low, 3 moderate and 4 high. The third is used for code 0 only.
    EXPECT_FLOAT_EQ(AttenuationFor(0, 3, 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(AttenuationFor(1, 3, 0.0f), 0.6f);
    EXPECT_FLOAT_EQ(AttenuationFor(1, 4, 0.0f), 0.9f);
    EXPECT_FLOAT_EQ(AttenuationFor(0, 4, 0.0f), 0.1f) << "a name the table lacks keeps its default";
    EXPECT_FLOAT_EQ(AttenuationFor(1, 2, 0.0f), 0.002f);
    // The moderate values are 0.3 and 0.6 by now, so this 0.02 is a fixed fallback and not the
    // moderate default read again.
    EXPECT_FLOAT_EQ(AttenuationFor(1, 7, 0.0f), 0.02f) << "any other code stays 0.02";
    EXPECT_FLOAT_EQ(AttenuationFor(1, 0, 0.25f), 0.25f) << "code 0 is the interaction's own value";
    EXPECT_EQ(tuning.randomSelectionCount, 7);
    EXPECT_FLOAT_EQ(tuning.minScoreSitting, 0.4f);
    EXPECT_FLOAT_EQ(tuning.minScoreFamily, 0.2f);
    EXPECT_FLOAT_EQ(tuning.minScoreVisitors, 0.05f);
    EXPECT_FLOAT_EQ(tuning.functionalDistanceAttenuation, 3.0f);
}

// The loaded state means that loading was done, not that a table was found: without a database it
// is set all the same and the defaults remain.
TEST(TuningHolders, WithoutADatabaseLoadingKeepsEveryDefaultAndNeverFails)
{
    MotiveTuning motive;
    EXPECT_EQ(motive.GetTableId(), 1);
    EXPECT_EQ(motive.GetResFile(), -1);
    motive.Load();
    EXPECT_TRUE(motive.IsLoaded());
    EXPECT_EQ(motive.wakeHour, 7);
    EXPECT_FLOAT_EQ(motive.energyDrift, 0.01f);
    EXPECT_FLOAT_EQ(motive.sleepiness, 0.001f);
    AutonomyTuning autonomy;
    EXPECT_EQ(autonomy.GetTableId(), 2);
    autonomy.Load();
    EXPECT_TRUE(autonomy.IsLoaded());
    EXPECT_FLOAT_EQ(autonomy.highAttenuation, 0.1f);
    EXPECT_EQ(autonomy.randomSelectionCount, 10);
}

// ---- The want/fear event of a motive that reaches 90 ----

class MotiveEventTest : public nbrtest::NeighborTest {};

// The event is sent when the last-tick value is below 90 and the present one is 90 or more. From
// 89 to 91 it fires, from 91 to 91 it does not, and from 89.99 to exactly 90 it fires again,
// taking the want's count from 5 to 4 and then 3.
TEST_F(MotiveEventTest, AMotiveCrossingNinetyTellsTheNeighboursWantsAndFearsOnce)
{
    // A hidden want that needs 5 events of category 0xDFBB about motive 5 with value -1, and nothing else.
    wftest::Definition& definition = Define(40).definitions[0];
    definition.category = 0xDFBB;
    definition.target = 5;
    definition.amount = -1;
    definition.comparison = 3;   // equal
    book.CategoryOf(0xDFBB);
    book.Rebuild();
    Neighbor* neighbor = AddNeighbor(0x301);
    ASSERT_NE(neighbor, nullptr);
    // A reference to the neighbour's own first entry, so the count read later is the one the
    // events change. It is filled from the book's definition 40 before its count is set to 5.
    WantFear& listening = neighbor->GetWantsFears().GetEntry(0);
    listening = book.Entry(40);
    listening.SetCount(5);
    // The recording makers are removed for this one creation and installed again before the first
    // check that could end the test, so a failure does not leave them out.
    recording::RemoveMakers();
    Person* person = PersonFacetOf(module.CreateObject(neighbor->GetPersonType(), nullptr));
    recording::InstallMakers();
    ASSERT_NE(person, nullptr);
    ASSERT_EQ(module.AddObject(person, 1, 1), 1);
    // Links the person to the neighbour whose wants are listening, so that an event from the
    // person's motives can reach them.
    person->SetPersonNeighborId(neighbor->GetId());
    *person->GetPosition() = {40, 40};
    person->GetMotives().owner = person;

    // Each event {0xDFBB, motive 5, -1} takes one from the want's count.
    auto events = [&] { return 5 - listening.GetCount(); };
    person->GetMotives().lastTick[5] = 89.0f;
    person->GetMotives().motives[5] = 91.0f;
    // With decay off an update leaves the motive at the value set here, so the crossings depend
    // only on the numbers the test writes. Remembering the last-tick value still happens.
    person->SetPersonData(Person::kFieldDecayOff, 1);
    person->UpdateMotives();
    EXPECT_EQ(events(), 1);
    person->UpdateMotives();   // still 91: the last-tick value is 91 now
    EXPECT_EQ(events(), 1);
    person->GetMotives().motives[5] = 90.0f;
    person->GetMotives().lastTick[5] = 89.99f;
    person->UpdateMotives();
    EXPECT_EQ(events(), 2) << "exactly 90 counts";
}

} // namespace motives_test
