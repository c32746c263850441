/*
 * Turns big-endian console addresses and counts into host pointers that stay within one image.
 * Holds and Resolve do the bounds checks, and the array and text readers pass through them before
 * touching a byte. A failed check comes back as null, 0 or an empty array, which the next reader
 * accepts in turn, so lookups can be chained without testing each step. The view owns nothing: the
 * image must outlive every pointer taken from it.
 */
#include "simulator/objectdata/prepareddata.h"

#include <cstring>

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "sdk_memory.h"
#include "simulator/core/sortedtable.h"

PreparedData PreparedData::Of(const ERQuickData* data)
{
    return data ? PreparedData(data->GetImage(), data->GetImageSize()) : PreparedData();
}

bool PreparedData::Holds(const void* at, u64 bytes) const
{
    const u8* p = static_cast<const u8*>(at);
    if (!mBase || !p || p < mBase)
        return false;
    u64 offset = u64(p - mBase);
    // Subtracting after the first test avoids an overflowing sum. With size 100 and offset 96, 4
    // bytes pass and 5 fail; offset 100 passes for 0 bytes only.
    return offset <= mSize && bytes <= mSize - offset;
}

const u8* PreparedData::Resolve(EAddr32 address, u64 bytes) const
{
    if (!mBase || address == 0)
        return nullptr;
    // Unsigned distance from the image's own console address: an address below it wraps far beyond.
    u32 offset = address - ToAddr32(mBase);
    // Unlike Holds, this refuses an offset equal to the size even when 0 bytes are asked for.
    if (offset >= mSize || bytes > mSize - offset)
        return nullptr;
    return mBase + offset;
}

EAddr32 PreparedData::AddressOf(const void* at) const
{
    return Holds(at, 0) ? ToAddr32(at) : 0;
}

u32 PreparedData::Word(const u8* at) const { return Holds(at, 4) ? EBE::Read32(at) : 0; }

u16 PreparedData::Half(const u8* at) const { return Holds(at, 2) ? EBE::Read16(at) : 0; }

PreparedArray PreparedData::Array(EAddr32 first, u32 elementBytes) const
{
    PreparedArray array;
    const u8* start = Resolve(first, 0);
    if (!start || start < mBase + 4)
        return array;
    u32 count = EBE::Read32(start - 4);
    // The product needs 64 bits: a count of 0x40000000 with 4-byte elements would wrap to 0 in 32
    // bits and pass.
    if (!Holds(start, u64(count) * elementBytes))
        return array;
    array.first = start;
    array.count = count;
    array.elementBytes = elementBytes;
    return array;
}

const char* PreparedData::Text(EAddr32 address) const
{
    const u8* text = Resolve(address, 1);
    if (!text || !std::memchr(text, 0, mSize - u32(text - mBase)))
        return nullptr;
    return reinterpret_cast<const char*>(text);
}

const u8* PreparedData::WideText(EAddr32 address, u32* length) const
{
    const u8* text = Resolve(address, 2);
    if (!text)
        return nullptr;
    const u64 room = mSize - u64(text - mBase);
    // An odd last byte is not read: with 5 bytes of room, only the units at 0 and 2 are tested.
    for (u64 at = 0; at + 2 <= room; at += 2) {
        if (EBE::Read16(text + at) == 0) {
            if (length)
                *length = u32(at / 2);
            return text;
        }
    }
    return nullptr;
}

s32 PreparedArray::FindSorted(u32 fieldOffset, u32 fieldBytes, s32 wanted) const
{
    if ((fieldBytes != 2 && fieldBytes != 4) || u64(fieldOffset) + fieldBytes > elementBytes)
        return -1;
    return s32(FindSortedIndex(count, wanted, [&](u64 index) {
        const u8* field = At(u32(index)) + fieldOffset;
        // Widening through s16 makes 0xFFFF compare as -1, in keeping with the signed sort order.
        return fieldBytes == 2 ? s32(s16(EBE::Read16(field))) : s32(EBE::Read32(field));
    }));
}

char16_t PreparedWideText::At(u32 index) const
{
    return units && index < length ? char16_t(EBE::Read16(units + 2 * u64(index))) : char16_t(0);
}

PreparedWideText PreparedWideText::Empty()
{
    static const u8 kUnits[2] = {0, 0};
    return PreparedWideText{kUnits, 0};
}

PreparedWideText PreparedWideText::Question()
{
    static const u8 kUnits[4] = {0, '?', 0, 0};
    return PreparedWideText{kUnits, 1};
}
