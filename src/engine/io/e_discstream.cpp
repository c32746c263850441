// Disc and host streams.
#include "io/e_discstream.h"

#include <cstring>
#include "memory/e_heap.h"
#include "sdk_hostfile.h"

namespace {

constexpr s32 kDiscReadPriority = 2;

u32 RoundUp32(u32 n) { return (n + 31u) & ~31u; }

// Access key 2 (write without read): the only key the host opener is chosen for.
bool ModeWrites(const char* mode)
{
    bool read = false;
    bool write = false;
    for (const char* c = mode ? mode : ""; *c; ++c) {
        if (*c == 'r')
            read = true;
        else if (*c == 'w' || *c == 'a')
            write = true;
        else if (*c == '+')
            read = write = true;
    }
    return write && !read;
}

u32 BytesLeft(u32 position, u32 size) { return position < size ? size - position : 0; }

// Both streams read through a buffer of `bufferBytes` in which the stream position lies at `bufferOffset`;
// they differ only in how the buffer is filled. Copies `count` bytes to `out`, calling `refillBuffer`
// whenever `refill` is set, and sets it when the buffer runs out.
template <class RefillFn>
u32 CopyThroughBuffer(u8* out, u32 count, const u8* buffer, u32 bufferBytes, u32& bufferOffset, u32& position,
                      u32& refill, RefillFn refillBuffer)
{
    u32 copied = 0;
    while (copied < count) {
        if (refill)
            refillBuffer();
        u32 available = bufferBytes - bufferOffset;
        u32 take = count - copied;
        if (take > available) {
            take = available;
            refill = 1;
        }
        std::memcpy(out + copied, buffer + bufferOffset, take);
        bufferOffset += take;
        position += take;
        copied += take;
    }
    return copied;
}

} // namespace

// ---- Disc stream --------------------------------------------------------------------------------------

EDiscStream::EDiscStream()
    : mFileOpen(false), mPosition(0), mBuffer(nullptr), mBufferOffset(0), mRefill(1)
{
    std::memset(&mFile, 0, sizeof(mFile));
}

EDiscStream::~EDiscStream()
{
    EHeap::GetMainHeap()->Free(mBuffer);
}

EStream* EDiscStream::Open(u32, const char* path, const char*, u32 device, u32 variant, u32)
{
    EDiscStream* stream = new EDiscStream();
    if (!stream)
        return nullptr;
    stream->mBuffer = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(kBufferBytes, kBlockAlign));
    if (!stream->mBuffer || !DVDOpen(path, &stream->mFile)) {
        delete stream;
        return nullptr;
    }
    stream->mFileOpen = true;
    stream->SetKeys(device, variant, kStreamKeyUnset);
    stream->mSize = u32(stream->mFile.length);
    stream->SetPath(path);
    return stream;
}

void EDiscStream::Close()
{
    if (mFileOpen)
        DVDClose(&mFile);
    mFileOpen = false;
    delete this;
}

void EDiscStream::Refill()
{
    mBufferOffset = mPosition % kBlockAlign;
    u32 blockStart = mPosition - mBufferOffset;
    u32 length = kBufferBytes;
    if (mSize - blockStart < kBufferBytes)
        length = RoundUp32(mSize - blockStart);
    DVDReadPrio(&mFile, mBuffer, s32(length), s32(blockStart), kDiscReadPriority);
    mRefill = 0;
}

u32 EDiscStream::Read(void* buffer, u32 count)
{
    // The drive would deliver the zero fill of the last block and then whatever the buffer held: stop at
    // the file's size, so that readers looking for the end see a read that delivers nothing.
    u32 left = BytesLeft(mPosition, mSize);
    if (count > left)
        count = left;
    return CopyThroughBuffer(static_cast<u8*>(buffer), count, mBuffer, kBufferBytes, mBufferOffset, mPosition,
                             mRefill, [this] { Refill(); });
}

u32 EDiscStream::Write(const void*, u32)
{
    return 0;
}

u32 EDiscStream::Seek(s32 offset, s32 whence)
{
    u32 target = SeekTarget(mPosition, mSize, offset, whence);
    // The buffer offset moves by the same distance; outside the buffer the next read refills it.
    mBufferOffset += target - mPosition;
    if (mBufferOffset >= kBufferBytes)
        mRefill = 1;
    mPosition = target;
    return mPosition;
}

// ---- Host file service --------------------------------------------------------------------------------

// The host's file service keeps its files in one folder of the development host; where the host program
// gives it none, every operation answers -1 and every host open fails.
namespace EHostFile {
s32 Init() { return HostFileInit(); }
s32 Open(const char* name, bool write) { return HostFileOpen(name, write ? TRUE : FALSE); }
s32 Create(const char* name) { return HostFileCreate(name); }
s32 Close(s32 handle) { return HostFileClose(handle); }
s32 Read(s32 handle, void* buffer, u32 length) { return HostFileRead(handle, buffer, length); }
s32 Write(s32 handle, const void* buffer, u32 length) { return HostFileWrite(handle, buffer, length); }
s32 Seek(s32 handle, s32 offset, s32 whence) { return HostFileSeek(handle, offset, whence); }
s32 Rename(const char* from, const char* to) { return HostFileRename(from, to); }
} // namespace EHostFile

// ---- Host stream --------------------------------------------------------------------------------------

namespace {
bool sHostServiceStarted = false;
}

EHostStream::EHostStream() : mHandle(-1), mPosition(0), mBuffer(nullptr), mBufferOffset(0), mRefill(1) {}

EHostStream::~EHostStream()
{
    EHeap::GetMainHeap()->Free(mBuffer);
}

EStream* EHostStream::Open(u32, const char* path, const char* mode, u32 device, u32 variant, u32)
{
    EHostStream* stream = new EHostStream();
    if (!stream)
        return nullptr;
    if (!sHostServiceStarted) {
        sHostServiceStarted = true;
        EHostFile::Init();
    }
    stream->mBuffer = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(kBufferBytes, 32));
    // A write open of a mode with 'w' empties the file (a copy written there starts from nothing); an
    // append open keeps what the file holds and stands at its end.
    const bool write = ModeWrites(mode);
    const bool empties = write && mode && std::strchr(mode, 'w');
    s32 handle = -1;
    if (stream->mBuffer)
        handle = empties ? EHostFile::Create(path) : EHostFile::Open(path, write);
    if (handle < 0 && write && !empties && stream->mBuffer)
        handle = EHostFile::Create(path);
    if (handle < 0) {
        delete stream;
        return nullptr;
    }
    stream->mHandle = handle;
    s32 end = EHostFile::Seek(handle, 0, 2);
    EHostFile::Seek(handle, 0, 0);
    stream->mSize = end > 0 ? u32(end) : 0;
    if (write && !empties)
        stream->mPosition = stream->mSize;
    stream->SetKeys(device, variant, kStreamKeyUnset);
    return stream;
}

void EHostStream::Close()
{
    if (mHandle >= 0)
        EHostFile::Close(mHandle);
    mHandle = -1;
    delete this;
}

void EHostStream::Refill()
{
    mBufferOffset = mPosition & 3u;
    u32 blockStart = mPosition - mBufferOffset;
    u32 length = mSize < kBufferBytes ? mSize : kBufferBytes;
    if (mSize - blockStart < kBufferBytes)
        length = RoundUp32(mSize - blockStart);
    if (length > kBufferBytes)
        length = kBufferBytes;
    EHostFile::Seek(mHandle, s32(blockStart), 0);
    EHostFile::Read(mHandle, mBuffer, length);
    mRefill = 0;
}

u32 EHostStream::Read(void* buffer, u32 count)
{
    u32 left = BytesLeft(mPosition, mSize);
    bool shortened = count > left;
    if (shortened)
        count = left;
    u32 copied = CopyThroughBuffer(static_cast<u8*>(buffer), count, mBuffer, kBufferBytes, mBufferOffset,
                                   mPosition, mRefill, [this] { Refill(); });
    return shortened ? 0 : copied;
}

u32 EHostStream::Write(const void* buffer, u32 count)
{
    // Bytes go at the stream's position, which moves past them; the file grows with what is written
    // beyond its end, and the next read fetches the written bytes from the file.
    if (EHostFile::Seek(mHandle, s32(mPosition), 0) != s32(mPosition))
        return 0;
    s32 written = EHostFile::Write(mHandle, buffer, count);
    if (written <= 0)
        return 0;
    mPosition += u32(written);
    if (mPosition > mSize)
        mSize = mPosition;
    mRefill = 1;
    return u32(written);
}

u32 EHostStream::Seek(s32 offset, s32 whence)
{
    mPosition = SeekTarget(mPosition, mSize, offset, whence);
    mRefill = 1;
    return mPosition;
}
