// Test main shared by every test program: the console substitute runs on its virtual clock, so threaded and
// timed code runs deterministically, and death tests re-run the program instead of forking a threaded one.
// The cases of a program also run one after another in one process, in any order: each case starts with the
// host configuration the program started with, and ends with the main thread back at its starting priority,
// the resets of the helpers it used run (case_reset.h) and the substitute's devices put back as a fresh
// process has them (SubResetForNextCase). The substitute records the SDK calls (the GX trace and the call
// counts) for the tests to read.
#include <gtest/gtest.h>
#include "case_reset.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "sub_host.h"

namespace {

constexpr s32 kMainThreadPriority = 16;   // the console's main thread starts at this priority

class ProcessStateReset : public testing::EmptyTestEventListener {
public:
    ProcessStateReset() : mConfig(SubConfig()) {}
    void OnTestStart(const testing::TestInfo&) override { SubConfig() = mConfig; }
    void OnTestEnd(const testing::TestInfo&) override
    {
        casereset::RunAll();
        SubResetForNextCase();   // after the helpers' resets, which may still call the substitute
        OSThread* self = OSGetCurrentThread();
        if (OSGetThreadPriority(self) != kMainThreadPriority)
            OSSetThreadPriority(self, kMainThreadPriority);
    }

private:
    SubHostConfig mConfig;
};

} // namespace

int main(int argc, char** argv)
{
    SubConfig().virtualClock = true;
    SubRecordCalls(true);   // the tests read the GX trace and the call counts
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset());
    return RUN_ALL_TESTS();
}
