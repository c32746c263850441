// Big-endian byte builders for fixtures, what the tests and the fuzz targets' seeds write byte by byte in a
// stored layout, and a file stream over bytes in host memory. No test framework here, so that the fuzz
// build can use them too.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "base/e_types.h"
#include "io/e_stream.h"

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

// Bytes 0, 1, 2, ... wrapping at 251, so that every offset of a file can be told apart.
inline Bytes CountingBytes(size_t n)
{
    Bytes v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = u8(i % 251);
    return v;
}

} // namespace streamtest
