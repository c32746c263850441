// Resizable arrays whose storage comes from one resource set's heap.
//
// Resource kinds keep their sub-records (a model's parts, an animation's tracks, a character's bones, ...)
// in these arrays, so that all of a kind's memory comes from the heap of its set and is reclaimed with it.
// The set is part of the array's type: `SetOf` returns it. Storage is aligned to `Alignment` bytes (16
// unless the kind asks for another). Elements are default-constructed, copy-assigned and destroyed one by
// one, so an element that owns storage of its own looks after it in its constructor, assignment and
// destructor.
//
// A resize that needs more room than the array has and cannot get it (or whose size in bytes does not fit
// in 32 bits) fails as a whole: the array is left as it was.
#pragma once

#include <new>

#include "resource/e_resourceset.h"

template <typename T, EResourceSet* (*SetOf)(), u32 Alignment = 16>
class ESetHeapArray {
public:
    static constexpr u32 kAlignment = Alignment;

    ESetHeapArray() : mData(nullptr), mCount(0), mCapacity(0) {}
    ~ESetHeapArray() { DestroyAll(); }

    // Destroys every element, frees the storage and empties the array.
    void DestroyAll()
    {
        for (u32 i = 0; i < mCount; ++i)
            mData[i].~T();
        SetOf()->Free(mData);
        mData = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

    // Makes the array hold `count` elements in storage for `capacity` (for `count` when capacity is 0 or
    // smaller): the first ones are kept, the ones beyond the old count default-constructed. False, with the
    // array unchanged, when new storage is needed and cannot be had.
    bool Resize(u32 count, u32 capacity = 0)
    {
        u32 target = capacity > count ? capacity : count;
        T*  storage = mData;
        if (target != 0 && target != mCapacity) {
            // A size beyond 32 bits would wrap to a small block that the elements then overrun.
            const u64 bytes = u64(target) * sizeof(T);
            storage = bytes > 0xFFFFFFFFu ? nullptr : static_cast<T*>(SetOf()->Alloc(u32(bytes), kAlignment));
            if (!storage) {
                if (count > mCapacity)
                    return false;
                storage = mData;   // shrinking still fits the storage held
                target = mCapacity;
            }
        }
        for (u32 i = count; i < mCount; ++i)
            mData[i].~T();
        u32 kept = count < mCount ? count : mCount;
        if (target == 0) {
            SetOf()->Free(mData);
            mData = nullptr;
            mCapacity = 0;
        } else if (storage != mData) {
            for (u32 i = 0; i < kept; ++i) {
                new (&storage[i]) T();
                storage[i] = mData[i];
                mData[i].~T();
            }
            SetOf()->Free(mData);
            mData = storage;
            mCapacity = target;
        }
        for (u32 i = mCount; i < count; ++i)
            new (&mData[i]) T();
        mCount = count;
        return true;
    }

    u32      Count() const { return mCount; }
    u32      Capacity() const { return mCapacity; }
    T*       Data() { return mData; }
    T&       operator[](u32 index) { return mData[index]; }
    const T& operator[](u32 index) const { return mData[index]; }

    ESetHeapArray(const ESetHeapArray&) = delete;
    ESetHeapArray& operator=(const ESetHeapArray&) = delete;

private:
    T*  mData;
    u32 mCount;
    u32 mCapacity;
};
