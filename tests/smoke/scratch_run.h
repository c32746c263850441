// A test of the start-up program run as a user runs it: a scratch folder of its own (removed afterwards) and
// the test disc.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/smoke-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        disc = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    std::string scratch, disc;
};
