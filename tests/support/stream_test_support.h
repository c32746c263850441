// Helpers for the stream, graph and resource tests: the byte builders, an in-memory file stream, and a
// scratch disc folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "io/e_stream.h"
#include "sub_host.h"

namespace streamtest {

// A file stream over bytes in host memory: reads stop at the end, writes append or overwrite.
class ByteStream : public EStream {
public:
    explicit ByteStream(Bytes data = {}) : mData(std::move(data)), mPosition(0) { mSize = u32(mData.size()); }

    void  Close() override { delete this; }
    u32   Read(void* buffer, u32 count) override
    {
        u32 left = mPosition < mData.size() ? u32(mData.size()) - mPosition : 0;
        if (count > left)
            count = left;
        if (count)
            std::memcpy(buffer, mData.data() + mPosition, count);
        mPosition += count;
        return count;
    }
    u32   Write(const void* buffer, u32 count) override
    {
        if (mPosition + count > mData.size())
            mData.resize(mPosition + count);
        if (count)
            std::memcpy(mData.data() + mPosition, buffer, count);
        mPosition += count;
        mSize = u32(mData.size());
        return count;
    }
    u32   Seek(s32 offset, s32 whence) override { return mPosition = SeekTarget(mPosition, mSize, offset, whence); }
    u32   Tell() override { return mPosition; }
    void* GetHandle() override { return nullptr; }

    const Bytes& Data() const { return mData; }

private:
    Bytes mData;
    u32   mPosition;
};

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
