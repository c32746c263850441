// Fresh folders under the test's temporary folder. The folders a test program made are removed when it ends
// with every case passed; after a failure they stay, so that the failing case's files can be looked at.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace scratchdir {

// Removes the folders made through Make at the program's end, unless a case failed.
class Sweeper : public testing::EmptyTestEventListener {
public:
    static std::vector<std::string>& Made()
    {
        static std::vector<std::string> made;
        return made;
    }

    void OnTestProgramEnd(const testing::UnitTest& unit) override
    {
        if (!unit.Passed())
            return;
        for (const std::string& dir : Made()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
        Made().clear();
    }
};

inline void Track(const std::string& dir)
{
    // The listener list owns the sweeper once appended.
    static const bool installed = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new Sweeper);
        return true;
    }();
    (void)installed;
    Sweeper::Made().push_back(dir);
}

// A fresh folder named TAG followed by six characters under the test's temporary folder; empty on failure.
inline std::string Make(const char* tag)
{
    std::string pattern = testing::TempDir() + "/" + tag + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* dir = mkdtemp(buf.data());
    EXPECT_NE(dir, nullptr) << pattern;
    if (!dir)
        return std::string();
    scratchdir::Track(dir);
    return std::string(dir);
}

} // namespace scratchdir
