// A fresh directory under the test's temporary folder, with helpers to put files in it. The folders a test
// program made are removed when it ends with every case passed; after a failure they stay, so that the
// failing case's files can be looked at.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <filesystem>
#include <vector>
#include <gtest/gtest.h>

#include "../support/scratch_folder.h"

inline std::string MakeScratchDir(const char* tag)
{
    return scratchdir::Make(tag);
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
