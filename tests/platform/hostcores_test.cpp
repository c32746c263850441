// The console's OS threads share one host processor; the pixel pipeline's threads take the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "program_run.h"

#include "sdk_os.h"
#include "sdk_raster.h"
#include "sub_hostcores.h"
#include "sub_rasterthreads.h"

namespace hostcores_test {

struct SplitCase {
    const char*      rule;
    std::vector<int> allowed;
    int              preferred;
    int              console;
    std::vector<int> others;
};

TEST(HostCores, TheConsoleTakesItsOwnProcessorAndTheHelpersTheRest)
{
    const SplitCase cases[] = {
        {"the processor it runs on", {0, 1, 2, 3, 4, 5, 6, 7}, 3, 3, {0, 1, 2, 4, 5, 6, 7}},
        {"a set that does not start at 0", {5, 6, 7}, 6, 6, {5, 7}},
        {"the first when it runs on one not allowed", {2, 4, 9}, 5, 2, {4, 9}},
        {"the first when the host does not say", {2, 4}, -1, 2, {4}},
        {"the last one", {0, 1}, 1, 1, {0}},
        {"nothing pinned on one processor", {4}, 4, -1, {4}},
        {"nothing pinned when none is known", {}, 0, -1, {}},
    };
    for (const SplitCase& c : cases) {
        const SubCoreSplit split = SubSplitCores(c.allowed, c.preferred);
        EXPECT_EQ(split.console, c.console) << c.rule;
        EXPECT_EQ(split.others, c.others) << c.rule;
    }
}

std::vector<int> gCreatedCores;

void* NoteCores(void*)
{
    gCreatedCores = SubThreadCores();
    return nullptr;
}

std::vector<int> gWorkerCores[8];

void NoteWorkerCores(u32 index, void*) { gWorkerCores[index] = SubThreadCores(); }

struct ThreadsBack {
    ~ThreadsBack() { SubRasterSetThreads(0); }
};

// Through the real scheduler and pool: a created OS thread runs on the main thread's one processor, and the
// pool's tasks that do not run on the calling thread run on processors beside it.
TEST(HostCores, CreatedThreadsShareTheConsoleProcessorAndThePoolRunsBesideIt)
{
    OSThread record{};
    static u8 stack[16 * 1024];
    ASSERT_TRUE(OSCreateThread(&record, NoteCores, nullptr, stack + sizeof stack, sizeof stack, 5,
                               OS_THREAD_ATTR_DETACH));
    OSResumeThread(&record);   // more urgent than the main thread: it runs before this returns
    ASSERT_TRUE(OSIsThreadTerminated(&record));
    // Pinned, or the process may run on one processor only.
    const std::vector<int> mainCores = SubThreadCores();
    ASSERT_EQ(mainCores.size(), 1u);
    EXPECT_EQ(gCreatedCores, mainCores);
    ThreadsBack back;
    SubRasterSetThreads(8);
    for (auto& cores : gWorkerCores)
        cores.clear();
    SubRasterParallel(8, &NoteWorkerCores, nullptr);
    for (const std::vector<int>& cores : gWorkerCores) {
        ASSERT_FALSE(cores.empty());
        // A task the calling thread took, or a host of one processor; else one of the pool's.
        if (cores != mainCores) {
            EXPECT_EQ(std::count(cores.begin(), cores.end(), mainCores[0]), 0);
        }
    }
}

// The test program run again as its own child, on the processors the parent chooses, holds the count it was
// given here.
constexpr const char* kChildCores = "HOSTCORES_CHILD_CORES";

// A process started on a few of the host's processors (`taskset -c 5 game`) counts those, and the pixel
// pipeline starts no more threads than it may run: eight threads on one processor only take turns.
TEST(HostCores, TheDefaultPixelThreadsAreTheProcessorsTheProcessMayRunOn)
{
    if (const char* given = std::getenv(kChildCores)) {
        const unsigned expected = unsigned(std::atoi(given));
        EXPECT_EQ(SubProcessCoreCount(), expected);
        EXPECT_EQ(SubProcessCores().size(), expected);
        EXPECT_EQ(SubRasterThreads(), std::min(expected, 8u));
        return;
    }
    const std::vector<int> mine = SubProcessCores();
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(SubProcessCoreCount(), mine.size());
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    // One processor, two, and the last three of the test's own (as many as it has).
    const std::vector<std::vector<int>> sets = {
        {mine.front()},
        {mine.begin(), mine.begin() + std::min<size_t>(2, mine.size())},
        {mine.end() - std::min<size_t>(3, mine.size()), mine.end()},
    };
    for (const std::vector<int>& set : sets) {
        programtest::Launch launch;
        launch.processors = set;
        launch.environment = {std::string(kChildCores) + "=" + std::to_string(set.size())};
        const programtest::Outcome run = programtest::RunProgram(
            self, {"--gtest_filter=HostCores.TheDefaultPixelThreadsAreTheProcessorsTheProcessMayRunOn"}, launch);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 0) << set.size() << " processors\n" << run.out;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    }
}

} // namespace hostcores_test
