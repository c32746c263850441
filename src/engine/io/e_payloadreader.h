// Field-by-field reading of a resource payload whose stored counts and lengths must fit in it.
//
// A reader is given the stream standing at the payload and the payload's size; it never reads past the
// smaller of that size and what the stream still holds. Every read names the byte order it uses; a read
// that does not fit fails without consuming anything, and `Left` lets a reader refuse a stored count
// before it sizes storage by it.
//
// A payload read by the object-graph readers (which bound every stored count by the bytes their stream has
// left) is handed to them through an EPayloadStream: a view of the payload's bytes alone, so that no count
// can reach into what follows the payload in an archive.
#pragma once

#include "io/e_stream.h"

class EPayloadReader {
public:
    EPayloadReader(EStream& stream, u32 size)
        : mStream(stream), mLeft(size < stream.Remaining() ? size : stream.Remaining())
    {
    }

    bool Bytes(void* out, u32 n) { return Take(n) && mStream.Read(out, n) == n; }
    bool Skip(u32 n)
    {
        if (!Take(n))
            return false;
        mStream.Seek(s32(n), 1);
        return true;
    }
    bool U8(u8& v) { return Take(1) && mStream.ReadU8(v); }
    bool BE16(u16& v) { return Take(2) && mStream.ReadBE16(v); }
    bool BE32(u32& v) { return Take(4) && mStream.ReadBE32(v); }
    bool BEF32(f32& v) { return Take(4) && mStream.ReadBEF32(v); }
    // Counts n bytes that another reader consumes from the stream (an embedded resource's own reader); the
    // stream is not moved here.
    bool Claim(u32 n) { return Take(n); }
    u32  Left() const { return mLeft; }
    // True when `count` records of at least `minimumBytes` each can still fit.
    bool Fits(u32 count, u32 minimumBytes) const { return minimumBytes == 0 || count <= mLeft / minimumBytes; }

private:
    bool Take(u32 n)
    {
        if (n > mLeft)
            return false;
        mLeft -= n;
        return true;
    }

    EStream& mStream;
    u32      mLeft;
};

// The next `size` bytes of another stream (fewer when it holds fewer), as a stream of their own: positions
// count from the first of them, reads stop at the last. Closing it leaves the underlying stream open.
class EPayloadStream : public EStream {
public:
    EPayloadStream(EStream& base, u32 size) : mBase(base), mStart(base.Tell())
    {
        u32 left = base.Remaining();
        mSize = size < left ? size : left;
    }

    void  Close() override {}
    u32   Read(void* buffer, u32 count) override
    {
        u32 left = Remaining();
        return mBase.Read(buffer, count < left ? count : left);
    }
    u32   Write(const void*, u32) override { return 0; }
    u32   Seek(s32 offset, s32 whence) override      // a target outside the view stops at its start or end
    {
        u32 target = SeekTarget(Tell(), mSize, offset, whence);
        mBase.Seek(s32(mStart + target), 0);
        return Tell();
    }
    u32   Tell() override
    {
        u32 position = mBase.Tell();
        return position > mStart ? position - mStart : 0;
    }
    void* GetHandle() override { return mBase.GetHandle(); }

private:
    EStream& mBase;
    u32      mStart;
};
