// The subsystem registry: ascending-priority initialisation that resumes after a failure, reverse shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/e_subsystem.h"

namespace subsystem_test {

// Shared by the probes of a test, so its order shows the order of calls across different
// subsystems. SetUp empties it, and tests clear it between phases to compare one phase alone.
std::vector<std::string> gTrace;

// The priority stored here only labels the trace lines. What orders the calls is the number passed
// to Register, so the tests pass the same value to both.
struct Probe : ESubsystem {
    s32  priority;
    bool fail = false;
    explicit Probe(s32 p) : priority(p) {}
    ~Probe() override {}
    int Init() override
    {
        // Traced before the result is known, so a failing Init leaves its line too.
        gTrace.push_back("init " + std::to_string(priority));
        return fail ? 0 : 1;
    }
    void Shutdown() override { gTrace.push_back("shutdown " + std::to_string(priority)); }
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is static and outlives each test, so it is reset on both sides: no test
        // starts with the registrations of another.
        ESubsystem::ResetForTest();
        gTrace.clear();
    }
    void TearDown() override { ESubsystem::ResetForTest(); }
};

TEST_F(Registry, InitialisesInAscendingPriorityAndResumesAfterAFailure)
{
    // Declared and registered in the order 5, 2, 4, 3, so neither order can pass for ascending
    // priority.
    Probe p5(5), p2(2), p4(4), p3(3);
    for (Probe* p : {&p5, &p2, &p4, &p3})
        ESubsystem::Register(p, p->priority);
    p4.fail = true;
    EXPECT_EQ(ESubsystem::InitAll(), 0);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"init 2", "init 3", "init 4"}));
    // Only 2 and 3 succeeded. The failed 4 was called but does not count, and 5 was never reached.
    EXPECT_EQ(ESubsystem::GetInitialisedCount(), 2);
    EXPECT_FALSE(ESubsystem::IsInitialised());

    p4.fail = false;
    gTrace.clear();
    EXPECT_EQ(ESubsystem::InitAll(), 1);
    // The second run begins with the one that failed: 4 is tried again, while 2 and 3 are not
    // initialised twice.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"init 4", "init 5"}));
    EXPECT_EQ(ESubsystem::InitAll(), 1) << "a second call returns at once";
    EXPECT_EQ(gTrace.size(), 2u);

    gTrace.clear();
    ESubsystem::ShutdownAll();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"shutdown 5", "shutdown 4", "shutdown 3", "shutdown 2"}));
    ESubsystem::ShutdownAll();
    EXPECT_EQ(gTrace.size(), 4u) << "shutting down twice does nothing";
}

TEST_F(Registry, OnlyInitialisedSubsystemsAreShutDown)
{
    Probe a(1), b(2);
    b.fail = true;
    ESubsystem::Register(&a, 1);
    ESubsystem::Register(&b, 2);
    ESubsystem::InitAll();
    gTrace.clear();
    ESubsystem::ShutdownAll();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"shutdown 1"}));
}

TEST_F(Registry, ADestroyedSubsystemLeavesTheRegistry)
{
    Probe kept(1);
    ESubsystem::Register(&kept, 1);
    {
        // The inner scope ends the life of this probe while the other stays registered.
        Probe gone(2);
        ESubsystem::Register(&gone, 2);
        ASSERT_EQ(ESubsystem::InitAll(), 1);
    }
    EXPECT_EQ(gTrace, (std::vector<std::string>{"init 1", "init 2", "shutdown 1"}))
        << "the destructor shuts the registry down; the dying subsystem's own Shutdown is its base's";
    ASSERT_EQ(ESubsystem::GetCount(), 1);
    EXPECT_EQ(ESubsystem::GetEntry(0), &kept);

    gTrace.clear();
    // The destruction also shut down the surviving probe, so InitAll has to initialise it again
    // instead of returning at once.
    EXPECT_EQ(ESubsystem::InitAll(), 1);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"init 1"})) << "the destroyed one is never called again";
    EXPECT_EQ(ESubsystem::GetInitialisedCount(), 1);
}

TEST_F(Registry, AThirtyThirdRegistrationIsRefused)
{
    // Owns the probes. They are deleted at the end, after the reset, so the registered pointers
    // still point to live probes when the registry is reset.
    std::vector<Probe*> probes;
    for (int i = 0; i < ESubsystem::kCapacity; ++i) {
        probes.push_back(new Probe(i));
        EXPECT_EQ(ESubsystem::Register(probes.back(), i), 1);
    }
    Probe extra(99);
    // The loop filled the registry to kCapacity. One more returns 0 and must leave the count as it
    // was.
    EXPECT_EQ(ESubsystem::Register(&extra, 99), 0);
    EXPECT_EQ(ESubsystem::GetCount(), ESubsystem::kCapacity);
    ESubsystem::ResetForTest();
    for (Probe* p : probes)
        delete p;
}

} // namespace subsystem_test
