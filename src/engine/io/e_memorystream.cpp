// Memory streams: the paged growable write stream and the streams over a caller's buffer.
#include <cstring>
#include "io/e_storable.h"
#include "memory/e_heap.h"

// ---- EMemoryStream ------------------------------------------------------------------------------------

EMemoryStream::EMemoryStream() : mSize(0) {}

EMemoryStream::~EMemoryStream()
{
    // Write took each page from the main heap, so it goes back there. A block from ToContiguous is
    // a separate copy and is not freed here.
    for (u32 i = 0; i < mPages.Count(); ++i)
        EHeap::GetMainHeap()->Free(mPages[i]);
}

// Fills the last page, then adds pages as needed. When no page can be had, the bytes already
// copied stay in the stream and the count returned is short.
u32 EMemoryStream::Write(const void* buffer, u32 count)
{
    const u8* in = static_cast<const u8*>(buffer);
    u32 written = 0;
    while (written < count) {
        u32 offset = mSize % kPageBytes;
        // Also true for an empty stream without pages, so the first write allocates one.
        if (mSize == mPages.Count() * kPageBytes) {
            // The position reached the end of the last page: a new page, or the write stops here.
            u8* page = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(kPageBytes));
            if (!page)
                break;
            u32 before = mPages.Count();
            mPages.PushBack(page);
            // An unchanged count means the table did not take the page, which must be freed here
            // because nothing else points to it.
            if (mPages.Count() == before) {
                EHeap::GetMainHeap()->Free(page);
                break;
            }
        }
        // With 10 bytes left in the page and 25 to write, this pass takes 10 and the next starts a
        // new page at offset 0.
        u32 take = kPageBytes - offset;
        if (take > count - written)
            take = count - written;
        std::memcpy(mPages[mSize / kPageBytes] + offset, in + written, take);
        mSize += take;
        written += take;
    }
    return written;
}

u8 EMemoryStream::ByteAt(u32 index) const
{
    return mPages[index / kPageBytes][index % kPageBytes];
}

// The pointer is good only up to the end of its page, since the next page is a separate block.
u8* EMemoryStream::PointerAt(u32 index) const
{
    return mPages[index / kPageBytes] + index % kPageBytes;
}

void* EMemoryStream::ToContiguous() const
{
    // An empty stream still asks for one byte, so null means a failed allocation.
    u8* block = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(mSize ? mSize : 1));
    if (!block)
        return nullptr;
    for (u32 done = 0; done < mSize;) {
        u32 take = mSize - done < kPageBytes ? mSize - done : kPageBytes;
        std::memcpy(block + done, mPages[done / kPageBytes], take);
        done += take;
    }
    return block;
}

void EMemoryStream::FreeContiguous(void* block)
{
    EHeap::GetMainHeap()->Free(block);
}

void EMemoryStream::CopyTo(EStorableStream& target, u32 start, u32 length) const
{
    if (start > mSize)
        return;
    // Subtracting avoids the overflow that start + length could have. Size 100, start 90 and
    // length 50 give 10.
    if (length > mSize - start)
        length = mSize - start;
    while (length != 0) {
        u32 offset = start % kPageBytes;
        u32 take = kPageBytes - offset;
        if (take > length)
            take = length;
        target.Write(mPages[start / kPageBytes] + offset, take);
        start += take;
        length -= take;
    }
}

// ---- Streams over a caller's buffer -------------------------------------------------------------------

EMemoryReadStream::EMemoryReadStream(const void* data, u32 length)
    : mData(static_cast<const u8*>(data)), mPosition(0), mLength(length)
{
}

u32 EMemoryReadStream::Read(void* buffer, u32 count)
{
    if (mLength != kUnbounded) {
        // A position beyond the length gives 0 instead of wrapping to a huge count.
        u32 left = mPosition < mLength ? mLength - mPosition : 0;
        if (count > left)
            count = left;
    }
    if (count != 0)
        std::memcpy(buffer, mData + mPosition, count);
    mPosition += count;
    return count;
}

u32 EMemoryReadStream::Remaining()
{
    if (mLength == kUnbounded)
        return kUnbounded;
    return mPosition < mLength ? mLength - mPosition : 0;
}

EMemoryWriteStream::EMemoryWriteStream(void* data, u32 length)
    : mData(static_cast<u8*>(data)), mPosition(0), mLength(length)
{
}

u32 EMemoryWriteStream::Write(const void* buffer, u32 count)
{
    // Unlike the read stream, the length is always a limit: at position 12 of 16, writing 10 bytes
    // stores 4 and returns 4.
    u32 left = mPosition < mLength ? mLength - mPosition : 0;
    if (count > left)
        count = left;
    if (count != 0)
        std::memcpy(mData + mPosition, buffer, count);
    mPosition += count;
    return count;
}
