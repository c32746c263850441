/*
 * Keeps a whole file as an image in memory: Open loads it and closes the file, Read, Write, Seek
 * and SetSize work on the image, and Flush or Close writes a changed image back by reopening the
 * path. The image pointer doubles as the open state. Capacity, which Grow raises in steps, is kept
 * apart from the file's size. Create and Delete act on a path and need the stream to be closed.
 */
#include "foundation/filestream.h"

#include <cstring>

#include "foundation/ctgfile.h"
#include "memory/e_heap.h"

namespace {
u8* AllocImage(u32 capacity)
{
    // Images come from the main heap and must be freed to it, as Close and Grow do.
    return static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(capacity, FileStream::kBufferAlign));
}
} // namespace

FileStream::FileStream()
    : mPath(mPathText, kPathCapacity), mOpened(false), mDirty(false), mBuffer(nullptr), mCapacity(0), mPosition(0),
      mSize(0)
{
}

FileStream::~FileStream()
{
    // The result of this Close is lost; an owner that must know whether its changes were saved
    // calls Flush or Close itself.
    if (IsOpen())
        Close();
}

u32 FileStream::CapacityFor(u32 length)
{
    // Rounds to the next multiple strictly above length, which needs a power of two as step. With
    // a step of 16, 0 gives 16, 15 gives 16 and 16 gives 32. An empty file thus still gets a
    // buffer and counts as open.
    return (length + kGrowStep) & ~(kGrowStep - 1);
}

s32 FileStream::Open(const char* path)
{
    if (IsOpen())
        return kAlreadyOpen;
    mOpened = true;
    mDirty = false;
    CtgFile* file = CtgFileSystem::Open(path, false);
    if (!file)
        return kBadRequest;
    SetPath(path);
    const u32 size = file->Size();
    u8* buffer = size <= kMaxBytes ? AllocImage(CapacityFor(size)) : nullptr;
    // The whole file must arrive: a short read would leave bytes of the image that the file never filled.
    if (!buffer || (size != 0 && file->Read(buffer, size) != size)) {
        EHeap::GetMainHeap()->Free(buffer);
        CtgFileSystem::Close(file);
        return kBadRequest;
    }
    CtgFileSystem::Close(file);
    mCapacity = CapacityFor(size);
    // Clears the spare room, so that unwritten bytes taken in by a later SetSize or a write past
    // the end are zero and not old heap contents.
    std::memset(buffer + size, 0, mCapacity - size);
    mBuffer = buffer;
    mSize = size;
    mPosition = 0;
    return kOk;
}

s32 FileStream::Create(const char* path)
{
    if (IsOpen())
        return kAlreadyOpen;
    if (CtgFileSystem::Exists(path))
        return kFileExists;
    return CtgFileSystem::Create(path) ? kOk : kCreateFailed;
}

s32 FileStream::Delete(const char* path)
{
    if (IsOpen())
        return kAlreadyOpen;
    if (!CtgFileSystem::Exists(path))
        return kNoSuchFile;
    return CtgFileSystem::Delete(path) ? kOk : kDeleteFailed;
}

s32 FileStream::Close()
{
    if (!IsOpen())
        return kNotOpen;
    s32 result = kOk;
    if (mOpened && mDirty)
        result = Flush();
    // The image goes even when the flush failed, so a caller who wants to retry must call Flush
    // before Close.
    EHeap::GetMainHeap()->Free(mBuffer);
    mBuffer = nullptr;
    mCapacity = 0;
    return result;
}

s32 FileStream::Flush()
{
    if (!IsOpen())
        return kNotOpen;
    if (!(mOpened && mDirty))
        return kOk;
    CtgFile* file = CtgFileSystem::Open(mPath.CStr(), true);
    if (!file) {
        // One more attempt: the path is created and opened again before the flush gives up.
        CtgFileSystem::Create(mPath.CStr());
        file = CtgFileSystem::Open(mPath.CStr(), true);
    }
    // A file that cannot be reached, or that takes fewer bytes than the image holds, keeps the image dirty
    // so that a later flush can try again; the caller learns of it.
    if (!file)
        return kBadRequest;
    const u32 written = file->Write(mBuffer, mSize);
    if (written != mSize) {
        CtgFileSystem::Close(file);
        return kBadRequest;
    }
    file->SetLength(mSize);
    CtgFileSystem::Close(file);
    mDirty = false;
    return kOk;
}

s32 FileStream::Read(void* destination, u32& count)
{
    if (!IsOpen())
        return kNotOpen;
    const u32 position = u32(mPosition);
    // A position past the end leaves 0 bytes, where a plain subtraction would wrap. With size 10,
    // position 8 and count 5, two bytes are copied, count becomes 2 and the answer is kShortRead.
    const u32 left = position < mSize ? mSize - position : 0;
    const u32 requested = count;
    const u32 moved = requested < left ? requested : left;
    if (moved)
        std::memcpy(destination, mBuffer + position, moved);
    mPosition += s32(moved);
    count = moved;
    return moved < requested ? kShortRead : kOk;
}

bool FileStream::Grow(u32 length)
{
    if (length <= mCapacity)
        return true;
    if (length > kMaxBytes)
        return false;
    const u32 capacity = CapacityFor(length);
    u8* buffer = AllocImage(capacity);
    if (!buffer)
        return false;
    // The old image is released only after the new one is filled, so a failed allocation leaves
    // the stream as it was.
    std::memcpy(buffer, mBuffer, mCapacity);
    std::memset(buffer + mCapacity, 0, capacity - mCapacity);
    EHeap::GetMainHeap()->Free(mBuffer);
    mBuffer = buffer;
    mCapacity = capacity;
    return true;
}

s32 FileStream::Write(const void* source, u32& count)
{
    if (!IsOpen())
        return kNotOpen;
    if (!mOpened)
        return kNotOpened;
    s32 result = kOk;
    // Summed in 64 bits, so that a large count cannot wrap round and pass the capacity test.
    const u64 end = u64(u32(mPosition)) + count;
    if (end > mCapacity && !(end <= kMaxBytes && Grow(u32(end)))) {
        // The write is cut by the growth that failed and the rest still goes in: what fits below the
        // current capacity.
        const u64 wanted = end <= kMaxBytes ? CapacityFor(u32(end)) : end + kGrowStep;
        // wanted lies above end, so the reduced count always ends inside the present image. With a
        // step of 16, capacity 16, position 0 and count 20, wanted is 32, missing is 16 and 4
        // bytes go in.
        const u64 missing = wanted - mCapacity;
        count = count > missing ? u32(count - missing) : 0;
        result = kGrowFailed;
    }
    if (count) {
        std::memcpy(mBuffer + mPosition, source, count);
        mPosition += s32(count);
        if (u32(mPosition) > mSize)
            mSize = u32(mPosition);
        mDirty = true;
    }
    return result;
}

s32 FileStream::Seek(s32 position)
{
    if (!IsOpen())
        return kNotOpen;
    if (position < 0)
        return kBadRequest;
    // Positions past the end are accepted: a read there copies nothing, and a write grows the
    // image.
    mPosition = position;
    return kOk;
}

s32 FileStream::GetSize(u32& out) const
{
    if (!IsOpen())
        return kNotOpen;
    out = mSize;
    return kOk;
}

s32 FileStream::SetSize(s32 size)
{
    if (!IsOpen())
        return kNotOpen;
    if (!mOpened)
        return kNotOpened;
    if (size < 0 || !Grow(u32(size)))
        return kBadRequest;
    mSize = u32(size);
    // The position follows to the new end, so the next write appends.
    mPosition = size;
    return kOk;
}

s32 FileStream::IsOpen() const
{
    return mBuffer ? 1 : 0;
}

s32 FileStream::GetPath(FixedString& out) const
{
    if (!IsOpen())
        return kNotOpen;
    out.AssignFixed(mPath);
    return kOk;
}

void FileStream::SetPath(const char* path)
{
    mPath.Assign(path);
}
