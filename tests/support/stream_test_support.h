// Helpers for the stream, graph and resource tests: the byte builders and the in-memory file stream
// (byte_builders.h), and a scratch disc folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "sub_host.h"

namespace streamtest {

// A fresh folder that stands for the game disc of this test process.
class ScratchDisc {
public:
    ScratchDisc()
    {
        std::string pattern = testing::TempDir() + "/discXXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* dir = mkdtemp(buffer.data());
        EXPECT_NE(dir, nullptr);
        mRoot = dir ? dir : "";
        SubConfig().discRoot = mRoot;
    }
    void Put(const std::string& path, const Bytes& bytes) const
    {
        std::filesystem::path full = std::filesystem::path(mRoot) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string& Root() const { return mRoot; }

private:
    std::string mRoot;
};

} // namespace streamtest
