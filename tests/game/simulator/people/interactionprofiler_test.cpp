// The interaction profiling log: runs closed when the interaction changes, the tick counts, motive changes,
// the tab-separated table with its 17 columns, "failed" rows, names, and a person observed for real.
#include <gtest/gtest.h>

#include <string>

#include "foundation/debugstream.h"
#include "person_fixture.h"
#include "simulator/people/interactionprofiler.h"

namespace interactionprofiler_test {

// The sink gets its target through the context pointer, which the fixtures set to their own
// string. Appending by length means the text needs no terminator, and pieces from several calls
// join in the order they arrive.
void Collect(const char* text, u32 length, void* context)
{
    static_cast<std::string*>(context)->append(text, length);
}

const std::string kHeader = "Object\tInteraction\tStart Time\tTotal Ticks\tAnim Ticks\tRouting Ticks\tResult\tMood\t"
                            "Energy\tComfort\tHunger\tHygiene\tBladder\tRoom\tSocial\tFun\tPerson Running\t\n";

// Knows one person. For any other id it answers false and leaves the buffer alone, which is why
// person 9's row below ends in the bare number 9 while person 7's ends in Pat.
bool NameOf(u32 id, char* out, u32 capacity)
{
    if (id != 7)
        return false;
    std::snprintf(out, capacity, "Pat");
    return true;
}

// Builds a sample without a real person. Type 0 stands for no object: both names are left as the
// sample was constructed, and such a run is still expected to print as Self and Idle. The slot is
// fixed at 1, so samples differing only in time belong to one run.
InteractionProfiler::Sample Sample(u32 person, u32 type, s32 interaction, u32 now)
{
    InteractionProfiler::Sample s;
    s.personId = person;
    s.key.objectTypeId = type;
    s.key.interactionId = interaction;
    s.key.slot = 1;
    if (type) {
        std::snprintf(s.objectName, sizeof(s.objectName), "Fridge");
        std::snprintf(s.interactionName, sizeof(s.interactionName), "Eat");
    }
    s.now = now;
    return s;
}

class Profiler : public testing::Test {
protected:
    void SetUp() override { DebugStream::SetSink(&Collect, &text); }
    // The sink holds a pointer to this fixture's string, so it must be taken away before the
    // string is destroyed.
    void TearDown() override { DebugStream::SetSink(nullptr, nullptr); }
    std::string  text;
    InteractionProfiler profiler;
};

TEST_F(Profiler, NothingIsCountedWhileSwitchedOffAndADumpOfNothingIsTheHeader)
{
    profiler.TickSample(Sample(7, 0x10, 2, 5));
    profiler.Tick(nullptr);
    EXPECT_EQ(profiler.GetTrackedPeople(), 0u);
    profiler.Dump();
    EXPECT_EQ(text, kHeader);
}

// Five samples of person 7 make the first row: 5 ticks in total, the starting one included, 1 of
// them routing and 2 animating. The change columns are the closing sample minus the starting one:
// mood 12.5 - 10 = 2.5, energy 40 - 50 = -10, fun -2 - (-5) = 3.
TEST_F(Profiler, ARunClosesWhenTheInteractionChangesWithItsTicksAndMotiveChanges)
{
    profiler.SetActive(true);
    profiler.SetNameLookup(&NameOf);
    InteractionProfiler::Sample s = Sample(7, 0x10, 2, 100);
    s.mood = 10.0f;
    s.motives[0] = 50.0f;      // energy
    s.motives[7] = -5.0f;      // fun
    profiler.TickSample(s);    // starts the run: snapshot, start time 100
    s.routing = true;
    profiler.TickSample(s);
    s.routing = false;
    s.opcode = InteractionProfiler::kAnimateNew;
    profiler.TickSample(s);
    s.opcode = InteractionProfiler::kIdleAnimate;
    profiler.TickSample(s);
    // An opcode that is neither of the two animation ones adds to the total but not to the
    // animation ticks.
    s.opcode = 3;
    profiler.TickSample(s);

    // The person is idle now (no object type): the fridge run closes with the changes since its start.
    InteractionProfiler::Sample idle = Sample(7, 0, -1, 140);
    idle.mood = 12.5f;
    idle.motives[0] = 40.0f;
    idle.motives[7] = -2.0f;
    profiler.TickSample(idle);
    profiler.TickSample(idle);
    // Another person on the fridge, then back to idle: that idle run of person 7 closes as failed.
    profiler.TickSample(Sample(9, 0x10, 2, 141));
    // This sample has zero mood and motives, so the idle run it closes shows the negated start
    // values: mood -12.5, energy -40, fun 2.
    profiler.TickSample(Sample(7, 0x10, 2, 150));
    profiler.TickSample(Sample(9, 0x10, 3, 151));

    // Two entries hold three closed runs, as both fridge runs share one. This has to be checked
    // before the dump, which empties the statistics.
    ASSERT_EQ(profiler.GetStatistics().size(), 2u);
    profiler.Dump();
    const std::string fridge = "Fridge\tEat\t100\t5\t2\t1\t\t2.500000\t-10.000000\t0.000000\t0.000000\t0.000000\t"
                               "0.000000\t0.000000\t0.000000\t3.000000\tPat\t\n";
    const std::string idleRow = "Self\tIdle\t140\t2\t0\t0\tfailed\t-12.500000\t-40.000000\t0.000000\t0.000000\t"
                                "0.000000\t0.000000\t0.000000\t0.000000\t2.000000\tPat\t\n";
    const std::string other = "Fridge\tEat\t141\t1\t0\t0\t\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t"
                              "0.000000\t0.000000\t0.000000\t0.000000\t9\t\n";
    // Rows are grouped by interaction, so person 9's fridge row comes before the idle row although
    // the idle run closed first. The runs opened at 150 and 151 are still open and give no row.
    EXPECT_EQ(text, kHeader + fridge + other + idleRow);
    EXPECT_FALSE(profiler.IsActive()) << "a dump switches the profiler off";
    EXPECT_TRUE(profiler.GetStatistics().empty());
    EXPECT_EQ(profiler.GetTrackedPeople(), 0u);
}

TEST_F(Profiler, RunsOfTheSameInteractionAreToldApartByTheActionsSlot)
{
    profiler.SetActive(true);
    InteractionProfiler::Sample a = Sample(7, 0x10, 2, 1);
    profiler.TickSample(a);
    a.key.slot = 2;
    a.now = 2;
    profiler.TickSample(a);
    a.key.slot = 3;
    profiler.TickSample(a);
    // Slots 1, 2 and 3 make three runs, of which the third is still open. The two closed ones
    // share an entry because the slot separates runs but not statistics.
    ASSERT_EQ(profiler.GetStatistics().size(), 1u);
    EXPECT_EQ(profiler.GetStatistics()[0].runs.size(), 2u);
}

class ProfiledPerson : public persontest::PersonTest {
protected:
    void SetUp() override
    {
        PersonTest::SetUp();
        // Set after the base set-up and removed before the base tear-down, so the string collects
        // what is written during the test body.
        DebugStream::SetSink(&Collect, &text);
    }
    void TearDown() override
    {
        DebugStream::SetSink(nullptr, nullptr);
        PersonTest::TearDown();
    }
    std::string text;
};

// The tick made while switched off is not counted, so the idle run has 2 ticks. The handmade
// sample closes it, and its zero motives turn the hunger of 30 into a change of -30; its own run
// stays open and is not printed.
TEST_F(ProfiledPerson, APersonIsObservedThroughItsMotivesRouteStackAndClock)
{
    Person* person = MakePerson(12);
    ASSERT_NE(person, nullptr);
    *person->GetMotivePtr(Motives::kHunger) = 30.0f;
    const InteractionProfiler::Sample s = InteractionProfiler::Observe(*person);
    EXPECT_EQ(s.personId, 12u);
    EXPECT_EQ(s.key.objectTypeId, 0u);
    EXPECT_STREQ(s.objectName, "Self");
    EXPECT_STREQ(s.interactionName, "Idle");
    EXPECT_EQ(s.motives[2], 30.0f);
    EXPECT_FALSE(s.routing);
    EXPECT_EQ(s.now, globals->GetTickCount());

    InteractionProfiler profiler;
    profiler.Tick(person);
    EXPECT_EQ(profiler.GetTrackedPeople(), 0u) << "switched off";
    profiler.SetActive(true);
    profiler.Tick(person);
    profiler.Tick(person);
    InteractionProfiler::Sample other = Sample(12, 0x44, 1, 9);
    profiler.TickSample(other);
    profiler.Dump();
    char name[InteractionProfiler::kNameCapacity] = {};
    ASSERT_TRUE(InteractionProfiler::LookUpPersonName(12, name, sizeof(name))) << "found through the object module";
    EXPECT_FALSE(InteractionProfiler::LookUpPersonName(99, name, sizeof(name)));
    // Looked up again so that the buffer holds person 12's name whatever the failed call for 99
    // did to it.
    ASSERT_TRUE(InteractionProfiler::LookUpPersonName(12, name, sizeof(name)));
    const std::string row = "Self\tIdle\t" + std::to_string(s.now) + "\t2\t0\t0\tfailed\t0.000000\t0.000000\t" +
                            "0.000000\t-30.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t" + name + "\t\n";
    EXPECT_EQ(text, kHeader + row);
}

} // namespace interactionprofiler_test
