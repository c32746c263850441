// The one accessor layer over prepared object data: the relocated quick-data image of the object data set.
//
// Prepared records are big-endian, and every pointer in them is a relocated 32-bit console address. Code of
// this folder never casts a struct over the image and never follows an address by itself: it asks a
// `PreparedData` view, which resolves an address only when the bytes asked for lie wholly inside the image,
// and reads every number with its byte order named. A counted array keeps its element count in the word
// just before its first element; the view hands out the array only when the count word and every element
// lie inside the image, so no count or address read from an image can lead a reader outside it.
#pragma once

#include "base/e_types.h"

class ERQuickData;

// An array of equal elements inside the image; empty when the array is absent or would leave the image.
struct PreparedArray {
    const u8* first = nullptr;
    u32       count = 0;
    u32       elementBytes = 0;

    const u8* At(u32 index) const { return index < count ? first + u64(index) * elementBytes : nullptr; }
    // Bisection over elements sorted ascending by the signed field of `fieldBytes` (2 or 4) at `fieldOffset`:
    // the position of the element whose field equals `wanted`, or -1.
    s32 FindSorted(u32 fieldOffset, u32 fieldBytes, s32 wanted) const;
};

// A UTF-16 text inside the image: big-endian units, zero-terminated inside the image. `units` is null for
// no text.
struct PreparedWideText {
    const u8* units = nullptr;
    u32       length = 0;   // units before the terminator

    bool     IsNull() const { return units == nullptr; }
    char16_t At(u32 index) const;   // 0 at and beyond the length
    // Static texts for readers that answer a text of their own: the empty text and "?".
    static PreparedWideText Empty();
    static PreparedWideText Question();
};

class PreparedData {
public:
    PreparedData() : mBase(nullptr), mSize(0) {}
    PreparedData(const u8* base, u32 size) : mBase(base), mSize(base ? size : 0) {}
    static PreparedData Of(const ERQuickData* data);   // empty for null or a resource without an image

    bool        IsEmpty() const { return mBase == nullptr; }
    bool        Holds(const void* at, u64 bytes) const;        // [at, at + bytes) lies inside the image
    const u8*   Resolve(EAddr32 address, u64 bytes) const;     // null for 0 or outside the image
    EAddr32     AddressOf(const void* at) const;               // 0 outside the image

    // Reads inside the image; 0 when the field would leave it.
    u32         Word(const u8* at) const;
    u16         Half(const u8* at) const;
    s16         SignedHalf(const u8* at) const { return s16(Half(at)); }

    // The address stored at `at`, resolved for `bytes` bytes.
    const u8*   Follow(const u8* at, u64 bytes) const { return Resolve(Word(at), bytes); }
    // The counted array whose first element is at the address stored at `at`.
    PreparedArray FollowArray(const u8* at, u32 elementBytes) const { return Array(Word(at), elementBytes); }
    PreparedArray Array(EAddr32 first, u32 elementBytes) const;
    // A text ended inside the image, or null.
    const char* Text(EAddr32 address) const;
    // The big-endian UTF-16 units of a text whose zero unit lies inside the image, their count (terminator
    // not counted) in *length; null when absent.
    const u8*   WideText(EAddr32 address, u32* length) const;
    // The same text as a wide-text value (the null text when absent).
    PreparedWideText WideTextValue(EAddr32 address) const
    {
        PreparedWideText text;
        text.units = WideText(address, &text.length);
        if (!text.units)
            text.length = 0;
        return text;
    }

private:
    const u8* mBase;
    u32       mSize;
};
