// A fresh directory under the test's temporary folder, with helpers to put files in it. Left behind on
// purpose: a failing test's files can be looked at afterwards.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <filesystem>
#include <vector>
#include <gtest/gtest.h>

inline std::string MakeScratchDir(const char* tag)
{
    std::string pattern = testing::TempDir() + "/" + tag + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* dir = mkdtemp(buf.data());
    EXPECT_NE(dir, nullptr) << pattern;
    return dir ? std::string(dir) : std::string();
}

inline void WriteHostFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<unsigned char> ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes 0, 1, 2, ... wrapping at 251, so that every offset of a file can be told apart.
inline std::vector<unsigned char> CountingBytes(size_t n)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (unsigned char)(i % 251);
    return v;
}
