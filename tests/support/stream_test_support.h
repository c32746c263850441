// Helpers for the stream, graph and resource tests: big-endian byte builders, an in-memory file stream,
// and a scratch disc folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "sub_host.h"

namespace streamtest {

typedef std::vector<u8> Bytes;

// Appends fields in big-endian order.
struct BE {
    Bytes bytes;
    BE& u32v(u32 v)
    {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(u8(v >> s));
        return *this;
    }
    BE& u16v(u16 v)
    {
        bytes.push_back(u8(v >> 8));
        bytes.push_back(u8(v));
        return *this;
    }
    BE& u8v(u8 v)
    {
        bytes.push_back(v);
        return *this;
    }
    BE& text(const char* t, bool withNul = true)
    {
        bytes.insert(bytes.end(), t, t + std::strlen(t));
        if (withNul)
            bytes.push_back(0);
        return *this;
    }
    BE& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

inline u32 ReadBE32At(const Bytes& b, size_t at)
{
    return (u32(b.at(at)) << 24) | (u32(b.at(at + 1)) << 16) | (u32(b.at(at + 2)) << 8) | u32(b.at(at + 3));
}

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

// A write opener for the tests: the host opener has no service, so a test that saves registers this one.
// It wins every write-only open on the default device; what a stream held when it was closed is kept by
// path in Written().
class WriteCapture {
public:
    static std::map<std::string, Bytes>& Written()
    {
        static std::map<std::string, Bytes> files;
        return files;
    }
    // Initialises the file system if need be, then registers the opener (once).
    static void Register()
    {
        gFileSystem.Init(kStreamKeyUnset);
        gFileSystem.RegisterOpener(&Open, gFileSystem.GetDefaultDevice(), 2, kStreamKeyUnset, "");
    }

private:
    class Stream : public ByteStream {
    public:
        explicit Stream(const char* path) : mPath(path) {}
        void Close() override
        {
            Written()[mPath] = Data();
            delete this;
        }

    private:
        std::string mPath;
    };
    static EStream* Open(u32, const char* path, const char* mode, u32, u32, u32)
    {
        Written().erase(path);
        (void)mode;
        return new Stream(path);
    }
};

inline std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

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

// Bytes 0, 1, 2, ... wrapping at 251, so that every offset of a file can be told apart.
inline Bytes CountingBytes(size_t n)
{
    Bytes v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = u8(i % 251);
    return v;
}

} // namespace streamtest
