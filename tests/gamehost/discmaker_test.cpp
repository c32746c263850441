// The sample disc's maker run as the build runs it, into a scratch folder: the maker holds every resource of the
// disc at once on the console's heaps, and operator new logs the first request MainHeap cannot meet before it
// turns to the host's allocator, so a maker whose heap is too small for the disc says so in its output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_run.h"
#include "sample_disc_support.h"
#include "sample_neighborhood.h"
#include "tree_paths.h"

namespace discmaker_test {

TEST(DiscMaker, TheMakerWritesTheDiscFromItsConsoleHeapsAlone)
{
    char pattern[] = "/tmp/disc-maker-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    programtest::Launch launch;
    launch.limitSeconds = 300;   // a hang, not a time check: the sanitizer tree writes the disc several times slower
    const programtest::Outcome run = programtest::RunProgram(
        treepaths::BuildRoot() + "/" + DISC_MAKER_FROM_BUILD,
        {treepaths::SampleDiscSources(), scratch + "/resources", scratch + "/disc"}, launch);
    EXPECT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("is exhausted"), std::string::npos) << run.out;
    // What it wrote last, the default neighbourhood, is the build's disc's, byte for byte.
    const std::string file = std::string("/") + sampledisc::kDefaultNeighborhoodFile;
    const sampletest::Bytes written = sampletest::ReadFile(scratch + "/disc" + file);
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(written == sampletest::ReadFile(treepaths::SampleDisc() + file));
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace discmaker_test
