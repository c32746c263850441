// Shared set-up of the console-layer tests: a disc folder, an empty folder of card images, the console's
// memory laid out as at start-up, and a log that a test can read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_reset.h"
#include "ngc/e_ngcsaveimage.h"
#include "ngc/e_ngcsystem.h"
#include "sdk_card.h"
#include "sub_host.h"

// Cases write their own comments and pictures into the save image: each case starts from a fresh one.
inline const bool kSaveImageReset = casereset::AfterEachCase(&ESaveHeaderImage::ResetForTest);

class NgcFixture : public ::testing::Test {
protected:
    // The disc is the bundled test data unless a test makes its own (MakeDisc) before SetUp's callers use it.
    void SetUp() override
    {
        char pattern[] = "/tmp/ngc-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mScratch = pattern;
        SubConfig().cardsDir = mScratch + "/cards";
        std::filesystem::create_directories(SubConfig().cardsDir);
        const char* data = std::getenv("ENGINE_TEST_DATA");
        ASSERT_NE(data, nullptr) << "ENGINE_TEST_DATA names the tests' data folder";
        SubConfig().discRoot = std::string(data) + "/disc";
        SubSetLogSink(&NgcFixture::CollectLog, this);
        // The card library's state is made before the heaps have memory, so that it lives in host memory
        // where the leak checker can see what it points to.
        CARDInit();
        ASSERT_EQ(ENgcSystem::InitMemory(), 1);
    }

    void TearDown() override
    {
        SubSetLogSink(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mScratch, ignored);
    }

    // Makes a disc folder of the given files (name, bytes) and uses it from now on. Call before the first
    // disc access of the test.
    void MakeDisc(const std::vector<std::pair<std::string, std::vector<u8>>>& files)
    {
        std::string root = mScratch + "/disc";
        std::filesystem::create_directories(root);
        for (const auto& [name, bytes] : files) {
            std::ofstream out(root + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        SubConfig().discRoot = root;
    }

    static std::vector<u8> ReadHostFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::string TestData(const std::string& name) { return std::string(std::getenv("ENGINE_TEST_DATA")) + "/" + name; }

    int CountLog(const std::string& fragment) const
    {
        int n = 0;
        for (size_t at = mLog.find(fragment); at != std::string::npos; at = mLog.find(fragment, at + 1))
            ++n;
        return n;
    }

    std::string mScratch;
    std::string mLog;

private:
    static void CollectLog(const char* text, void* user) { static_cast<NgcFixture*>(user)->mLog += text; }
};
