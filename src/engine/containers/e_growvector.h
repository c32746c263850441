// Growable arrays.
//
// `EVector<T>` is the engine's growable array {data, count, capacity}, with storage from MainHeap. Elements
// are stored contiguously and moved only by assignment (never by byte copies of class types), so elements
// that own storage, like strings, keep it owned exactly once. Insertion grows the capacity to the smallest
// power of two that holds the new count; `Resize` and copy-assignment make it exact (and may shrink it).
// When new storage cannot be allocated an operation returns false and leaves the vector as it was.
//
// The element operations (construct, destroy, assign, storage alignment) come from `EVectorElement<T>`:
// plain data is neither constructed nor destroyed (new elements hold whatever the storage held) and is
// copied as words; class types use their constructors, destructor and assignment. Specialise it for a
// record that needs 16-byte-aligned storage.
//
// A vector belongs to one thread at a time.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "base/e_types.h"
#include "memory/e_heap.h"

template <typename T>
struct EVectorElement {
    static constexpr u32 kAlignment = alignof(T) > 8 ? u32(alignof(T)) : 8u;

    static void Construct(T* p)
    {
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            new (p) T();
    }
    static void Destroy(T* p)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            p->~T();
    }
    static void Assign(T* to, const T& from)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memcpy(static_cast<void*>(to), &from, sizeof(T));
        else
            *to = from;
    }
};

template <typename T, typename Element = EVectorElement<T>>
class EVector {
public:
    EVector() : mData(nullptr), mCount(0), mCapacity(0) {}
    EVector(const EVector& other) : EVector() { *this = other; }
    ~EVector() { Resize(0, 0); }

    // Resize (other count, 0), then element-wise assignment; unchanged when storage cannot be had.
    EVector& operator=(const EVector& other)
    {
        if (this != &other && Resize(other.mCount, 0))
            for (u32 i = 0; i < mCount; ++i)
                Element::Assign(mData + i, other.mData[i]);
        return *this;
    }

    bool    Resize(u32 count, u32 capacity = 0);                 // capacity 0: equal to the count
    bool    Insert(const T* source, u32 position, u32 n);       // n copies of source[0..n) before position
    bool    PushBack(const T& element) { return Insert(&element, mCount, 1); }
    void    Clear() { Resize(0, 0); }

    // Through a storable stream: the count, then every element, each a big-endian 4-byte value. The stream
    // type only needs WriteBE32, ReadBE32 and Remaining, so this layer does not depend on the streams'.
    // Elements must be 4-byte plain values. A count the stream cannot hold, a short count or storage that
    // cannot be had leaves the vector empty.
    template <typename Stream> Stream& Write(Stream& stream) const;
    template <typename Stream> Stream& Read(Stream& stream);

    T*       Data()                    { return mData; }
    const T* Data() const              { return mData; }
    u32      Count() const             { return mCount; }
    u32      Capacity() const          { return mCapacity; }
    bool     IsEmpty() const           { return mCount == 0; }
    T&       operator[](u32 i)         { return mData[i]; }
    const T& operator[](u32 i) const   { return mData[i]; }
    T*       begin()                   { return mData; }
    T*       end()                     { return mData + mCount; }
    const T* begin() const             { return mData; }
    const T* end() const               { return mData + mCount; }

private:
    static T* AllocStorage(u32 capacity)
    {
        u64 bytes = u64(capacity) * sizeof(T);
        if (bytes == 0 || bytes > 0xFFFFFFFFu)
            return nullptr;
        EHeap* main = EHeap::GetMainHeap();
        void* p = Element::kAlignment > 8 ? main->AllocAligned(u32(bytes), Element::kAlignment)
                                          : main->Alloc(u32(bytes));
        return static_cast<T*>(p);
    }
    static void FreeStorage(T* p) { EHeap::GetMainHeap()->Free(p); }

    T*  mData;
    u32 mCount;
    u32 mCapacity;
};

template <typename T, typename Element>
bool EVector<T, Element>::Resize(u32 count, u32 capacity)
{
    if (capacity == 0)
        capacity = count;
    // A capacity below the count would construct elements past the storage.
    if (capacity < count)
        capacity = count;

    // New storage first: on failure nothing has been destroyed yet.
    T* fresh = nullptr;
    if (capacity != 0 && capacity != mCapacity) {
        fresh = AllocStorage(capacity);
        if (!fresh)
            return false;
    }

    for (u32 i = count; i < mCount; ++i)
        Element::Destroy(mData + i);
    u32 kept = count < mCount ? count : mCount;

    if (capacity == 0) {
        FreeStorage(mData);
        mData = nullptr;
        mCount = 0;
        mCapacity = 0;
        return true;
    }

    if (fresh) {
        for (u32 i = 0; i < kept; ++i) {
            Element::Construct(fresh + i);
            Element::Assign(fresh + i, mData[i]);
        }
        for (u32 i = 0; i < kept; ++i)
            Element::Destroy(mData + i);
        FreeStorage(mData);
        mData = fresh;
        mCapacity = capacity;
    }

    for (u32 i = kept; i < count; ++i)
        Element::Construct(mData + i);
    mCount = count;
    return true;
}

template <typename T, typename Element>
bool EVector<T, Element>::Insert(const T* source, u32 position, u32 n)
{
    if (n == 0)
        return true;
    // Source elements inside this vector would move or be freed under the insertion: copy them first.
    const uintptr_t from = reinterpret_cast<uintptr_t>(source);
    if (mData && from + uintptr_t(n) * sizeof(T) > reinterpret_cast<uintptr_t>(mData) &&
        from < reinterpret_cast<uintptr_t>(mData + mCount)) {
        EVector copy;
        if (!copy.Resize(n, 0))
            return false;
        for (u32 i = 0; i < n; ++i)
            Element::Assign(copy.mData + i, source[i]);
        return Insert(copy.mData, position, n);
    }

    const u32 oldCount = mCount;
    u64 wanted = u64(oldCount) + n;
    if (wanted > 0xFFFFFFFFu)
        return false;
    const u32 newCount = u32(wanted);
    if (newCount > mCapacity) {
        u32 capacity = 1;
        while (capacity < newCount && capacity < 0x80000000u)
            capacity <<= 1;
        if (capacity < newCount)
            capacity = newCount;
        if (!Resize(newCount, capacity))
            return false;
    } else {
        for (u32 i = oldCount; i < newCount; ++i)
            Element::Construct(mData + i);
        mCount = newCount;
    }

    if (position != oldCount)
        for (u32 i = oldCount; i-- > position;)
            Element::Assign(mData + i + n, mData[i]);
    for (u32 i = 0; i < n; ++i)
        Element::Assign(mData + position + i, source[i]);
    return true;
}

template <typename T, typename Element>
template <typename Stream>
Stream& EVector<T, Element>::Write(Stream& stream) const
{
    static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>, "elements travel as 4-byte values");
    stream.WriteBE32(mCount);
    for (u32 i = 0; i < mCount; ++i) {
        u32 word;
        std::memcpy(&word, mData + i, 4);
        stream.WriteBE32(word);
    }
    return stream;
}

template <typename T, typename Element>
template <typename Stream>
Stream& EVector<T, Element>::Read(Stream& stream)
{
    static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>, "elements travel as 4-byte values");
    u32 count = 0;
    Clear();
    if (!stream.ReadBE32(count) || count > stream.Remaining() / 4 || !Resize(count, 0))
        return stream;
    for (u32 i = 0; i < count; ++i) {
        u32 word = 0;
        stream.ReadBE32(word);
        std::memcpy(mData + i, &word, 4);
    }
    return stream;
}

// A vector of pointers to objects it owns: `Clear` first destroys every pointed-to object through its
// (virtual) destructor. Destroying the vector itself leaves the objects alone, like any vector of pointers.
template <typename T>
class EOwnerVector : public EVector<T*> {
public:
    void Clear()
    {
        for (T* object : *this)
            delete object;
        EVector<T*>::Clear();
    }
};

class EString;
class EWString;
typedef EVector<EString>  EStringVector;
typedef EVector<EWString> EWStringVector;
