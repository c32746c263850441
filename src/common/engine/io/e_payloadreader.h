// Field-by-field reading of a resource payload whose stored counts and lengths must fit in it.
//
// A reader is given the stream standing at the payload and the payload's size; it never reads past the
// smaller of that size and what the stream still holds. Every read names the byte order it uses; a read
// that does not fit fails without consuming anything, and `Left` lets a reader refuse a stored count
// before it sizes storage by it.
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
