// The kin data set's stream that moves no data (see kindatanullstream.h).
#include "characters/kindatanullstream.h"

u32 KinDataNullStream::Read(void* buffer, u32 count)
{
    (void)buffer;
    return count;
}

u32 KinDataNullStream::Write(const void* buffer, u32 count)
{
    (void)buffer;
    return count;
}

u32 KinDataNullStream::Seek(s32 offset, s32 whence)
{
    (void)whence;   // the stream has no size and no position of its own to count from
    mOffset = u32(offset);
    return mOffset;
}

KinDataNullStream& KinDataNullStream::Get()
{
    static KinDataNullStream stream;
    return stream;
}
