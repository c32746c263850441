// The Recon stream's set-up, numbers, packed bits and chained records (texts are in reconstrings.cpp).
#include "simulator/core/recon.h"

#include <cstring>

#include "base/e_endian.h"

namespace {

constexpr u32 SignMask(u32 width) { return ~0u << (width - 1); }

} // namespace

// Widths of the four classes of each table; a value takes the first class whose width holds it as a
// two's-complement number.
const Recon::WidthClass Recon::kBytesClasses[4] = {
    {2, SignMask(2)}, {4, SignMask(4)}, {6, SignMask(6)}, {8, SignMask(8)}};
const Recon::WidthClass Recon::kShortsClasses[4] = {
    {5, SignMask(5)}, {8, SignMask(8)}, {13, SignMask(13)}, {16, SignMask(16)}};
const Recon::WidthClass Recon::kWordsClasses[4] = {
    {6, SignMask(6)}, {11, SignMask(11)}, {21, SignMask(21)}, {32, SignMask(32)}};

Recon::Recon()
    : mBuffer(nullptr), mSize(0), mPosition(0), mMode(kMeasure), mPacked(false), mBitMask(0), mLastMarker(0),
      mRecordStart(0), mError(0)
{
}

void Recon::Init(void* buffer, u32 size, u32 mode)
{
    mBuffer = static_cast<u8*>(buffer);
    mSize = buffer ? size : 0;
    mPosition = 0;
    mMode = mode;
    mPacked = false;
    mBitMask = 0;
    mLastMarker = 0;
    mRecordStart = 0;
    mError = 0;
}

void Recon::InitMeasure()
{
    Init(nullptr, 0, kMeasure);
}

void Recon::EnablePacking()
{
    mPacked = true;
}

void Recon::AlignToByte()
{
    if (mPacked)
        mBitMask = 0;
}

u8* Recon::Span(u32 at, u32 count)
{
    if (mMode == kMeasure)
        return nullptr;
    if (at > mSize || count > mSize - at) {
        Fail();
        return nullptr;
    }
    return mBuffer + at;
}

// One bit at the bit mask of the current byte; a mask of 0 first starts a new byte (cleared when saving).
u32 Recon::TransferBit(u32 bit)
{
    if (mBitMask == 0) {
        if (u8* fresh = Span(mPosition, 1); fresh && mMode == kSave)
            *fresh = 0;
        ++mPosition;
        mBitMask = 0x80;
    }
    const u32 index = mPosition - 1;
    const bool inside = mMode != kMeasure && index < mSize;   // a byte outside has already set the error
    if (mMode == kSave) {
        if (inside && bit)
            mBuffer[index] |= u8(mBitMask);
    } else if (mMode == kLoad) {
        bit = inside && (mBuffer[index] & mBitMask) != 0;
    }
    mBitMask >>= 1;
    return bit ? 1 : 0;
}

// `count` bits of a value, most significant first.
u32 Recon::TransferBits(u32 value, u32 count)
{
    u32 result = 0;
    for (u32 bit = count; bit-- > 0;)
        result = (result << 1) | TransferBit((value >> bit) & 1);
    return result;
}

u32 Recon::TransferPacked(u32 value, const WidthClass* classes)
{
    if (TransferBit(value != 0) == 0)
        return 0;
    u32 c = 0;
    if (mMode != kLoad)
        while (c < 3 && (value & classes[c].signMask) != 0 && (value & classes[c].signMask) != classes[c].signMask)
            ++c;
    c = TransferBits(c, 2);
    const WidthClass& width = classes[c];
    const u32 lowBits = width.width == 32 ? ~0u : (1u << width.width) - 1;
    u32 bits = TransferBits(value & lowBits, width.width);
    if (mMode == kLoad && (bits & width.signMask) != 0)
        bits |= width.signMask;
    return mMode == kLoad ? bits : value;
}

// `bytes` holds the value least significant byte first, as the stream stores it.
void Recon::TransferWord(u8* bytes, u32 size)
{
    if (u8* at = Span(mPosition, size)) {
        for (u32 i = 0; i < size; ++i) {
            if (mMode == kSave)
                at[i] = bytes[i];
            else
                bytes[i] = at[i];
        }
    } else if (mMode == kLoad) {
        std::memset(bytes, 0, size);
    }
    mPosition += size;
}

void Recon::StreamBytes(u8* bytes, u32 count)
{
    if (mPacked) {
        for (u32 i = 0; i < count; ++i)
            bytes[i] = u8(TransferPacked(u32(s32(s8(bytes[i]))), kBytesClasses));
        return;
    }
    if (u8* at = Span(mPosition, count)) {
        if (mMode == kSave)
            std::memcpy(at, bytes, count);
        else
            std::memcpy(bytes, at, count);
    } else if (mMode == kLoad) {
        std::memset(bytes, 0, count);
    }
    mPosition += count;
}

void Recon::StreamBytes(s8* bytes, u32 count)
{
    StreamBytes(reinterpret_cast<u8*>(bytes), count);
}

// The word 256 would keep only its low byte 0 and load as false: any nonzero word is saved as 1.
void Recon::StreamBool(u32& flag)
{
    u8 byte = flag != 0 ? 1 : 0;
    StreamBytes(&byte, 1);
    if (mMode == kLoad)
        flag = byte != 0 ? 1 : 0;
}

void Recon::StreamBool(s32& flag)
{
    u32 word = u32(flag);
    StreamBool(word);
    flag = s32(word);
}

void Recon::StreamShorts(u16* values, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        if (mPacked) {
            values[i] = u16(TransferPacked(u32(s32(s16(values[i]))), kShortsClasses));
        } else {
            u8 bytes[2];
            ELE::Write16(bytes, values[i]);
            TransferWord(bytes, 2);
            values[i] = ELE::Read16(bytes);
        }
    }
}

void Recon::StreamShorts(s16* values, u32 count)
{
    StreamShorts(reinterpret_cast<u16*>(values), count);
}

void Recon::StreamWords(u32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        if (mPacked) {
            values[i] = TransferPacked(values[i], kWordsClasses);
        } else {
            u8 bytes[4];
            ELE::Write32(bytes, values[i]);
            TransferWord(bytes, 4);
            values[i] = ELE::Read32(bytes);
        }
    }
}

void Recon::StreamLongs(s32* values, u32 count)
{
    StreamWords(reinterpret_cast<u32*>(values), count);
}

void Recon::StreamFloats(f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        u32 bits;
        std::memcpy(&bits, &values[i], 4);
        StreamWords(&bits, 1);
        std::memcpy(&values[i], &bits, 4);
    }
}

void Recon::BeginRecord()
{
    AlignToByte();
    if (mMode == kSave) {
        if (mLastMarker != 0)
            if (u8* marker = Span(mLastMarker, 4))
                ELE::Write32(marker, mPosition);
        mLastMarker = mPosition;
        if (u8* marker = Span(mPosition, 4))
            ELE::Write32(marker, 0);
    } else if (mMode == kLoad) {
        mRecordStart = mPosition;
        const u8* marker = Span(mPosition, 4);
        mLastMarker = marker ? ELE::Read32(marker) : 0;
    }
    mPosition += 4;
}

// A marker must lead forward from its own record and stay inside the buffer; anything else would send a
// reader back over records it has read (or past the end), so the pass stops there with the error set.
void Recon::SkipToNextRecord()
{
    AlignToByte();
    if (mMode != kLoad)
        return;
    if (u64(mLastMarker) < u64(mRecordStart) + 4 || mLastMarker > mSize) {
        Fail();
        mPosition = mSize;
        return;
    }
    mPosition = mLastMarker;
}
