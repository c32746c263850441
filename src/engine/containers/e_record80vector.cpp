// A growable array of 80-byte plain records.
#include "containers/e_record80vector.h"

#include <cstring>

#include "memory/e_heap.h"

Record80Vector::Record80Vector(const Record80Vector& other)
{
    // Assignment goes through Resize, which reads the fields and may free mData, so they must be
    // set first.
    Init();
    *this = other;
}

Record80Vector& Record80Vector::operator=(const Record80Vector& other)
{
    if (this == &other)
        return *this;
    // A source with size 3 and capacity 10 gives a copy of capacity 3.
    Resize(other.mSize, 0);
    // Resize reports no failure, so the size tells whether the records fit.
    if (mSize == other.mSize && mSize > 0)
        std::memcpy(mData, other.mData, size_t(mSize) * sizeof(Record80));
    return *this;
}

void Record80Vector::Init()
{
    mData = nullptr;
    mSize = 0;
    mCapacity = 0;
}

void Record80Vector::Destroy()
{
    DestroyRange(mData, mSize);
    EHeap::GetMainHeap()->Free(mData);
    Init();
}

void Record80Vector::Resize(s32 n, s32 capacityHint)
{
    if (n < 0 || capacityHint < 0)
        return;
    // Resize(5, 8) gives capacity 8, Resize(5, 3) gives 5, and Resize(2, 0) moves the records to
    // storage for 2.
    s32 capacity = capacityHint != 0 ? capacityHint : n;
    // A hint below the size would leave records in use past the storage.
    if (capacity < n)
        capacity = n;
    if (capacity == 0) {
        Destroy();
        return;
    }
    if (capacity != mCapacity) {
        // Computed in 64 bits: 53687092 records need 4294967360 bytes, which would wrap to 64 in a
        // u32.
        u64 bytes = u64(capacity) * sizeof(Record80);
        Record80* fresh = bytes <= 0xFFFFFFFFu
                              ? static_cast<Record80*>(EHeap::GetMainHeap()->AllocAligned(u32(bytes), 16))
                              : nullptr;
        if (!fresh)
            return;
        // When shrinking, only the records that still fit are copied.
        s32 kept = n < mSize ? n : mSize;
        if (kept > 0)
            std::memcpy(fresh, mData, size_t(kept) * sizeof(Record80));
        DestroyRange(mData, mSize);
        EHeap::GetMainHeap()->Free(mData);
        mData = fresh;
        mCapacity = capacity;
    }
    mSize = n;
}
