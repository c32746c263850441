// A growable array of 80-byte plain records.
//
// Three fields: the records (null when the vector holds no storage), the size (records in use) and the
// capacity (records the storage holds). Storage comes from MainHeap, 16-byte aligned. Records are plain
// data: they are neither constructed nor destroyed, and records beyond the old size are left as the storage
// had them. When new storage cannot be allocated, `Resize` changes nothing.
#pragma once

#include "base/e_types.h"

struct Record80 {
    u8 bytes[80];
};
static_assert(sizeof(Record80) == 80, "records are 80 bytes");

class Record80Vector {
public:
    Record80Vector() { Init(); }
    Record80Vector(const Record80Vector& other);
    ~Record80Vector() { Destroy(); }
    Record80Vector& operator=(const Record80Vector& other);   // Resize (other size, 0), then the records

    void    Init();                                    // all three fields 0; holds nothing
    void    Destroy();                                 // frees the storage; all three fields 0
    void    Resize(s32 n, s32 capacityHint);           // size n; capacity the hint, or n when the hint is 0

    // The element operations of the engine's vector: records need no work.
    static void DestroyRange(Record80* first, s32 count) { (void)first; (void)count; }

    Record80*       Data()                   { return mData; }
    const Record80* Data() const             { return mData; }
    s32             Size() const             { return mSize; }
    s32             Capacity() const         { return mCapacity; }
    Record80&       operator[](s32 i)        { return mData[i]; }
    const Record80& operator[](s32 i) const  { return mData[i]; }

private:
    Record80* mData;
    s32       mSize;
    s32       mCapacity;
};
