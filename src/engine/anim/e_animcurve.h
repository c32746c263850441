// The window of two neighbouring keys that the compressed animation curves move along their key list.
//
// A curve is a bit-packed key list inside an animation's curve bits (an `EBitArray`), starting at the bit
// offset the animation gives for the channel:
//   20 bits key count K (at least 2), 5 bits time width T, 5 bits bias width S (0: no bias, bias 0),
//   5 bits value width (0 means 32), then the kind's own header fields, then K records of R bits each:
//   delta time (T bits, unsigned), bias (S bits, signed, x 1/(2^(S-1) - 1)), then the kind's value fields.
// Key 0 is at time 0; key k >= 1 at the time of key k - 1 plus its record's delta + 1. The total length is
// the sum of (delta + 1) over all K records.
//
// A decoder holds keys A and B (index A and A + 1) with the two controls between them, and moves them one
// key at a time, so that playback that advances slowly decodes only the new key. A long jump restarts from
// the first or the last key, whichever is nearer; a time before 0 or after the last key extrapolates the
// first or last segment. When one evaluation crosses a third of a segment or more, that segment is blended
// linearly and its controls are not decoded (the linear flag).
//
// `Init` checks the curve against the bits it is given: fewer than two keys, records that run past the
// array's size or a length beyond 32-bit times make the decoder invalid (Init answers false), and an invalid
// decoder evaluates to its kind's neutral value without reading anything. The widths are 5-bit fields, so
// no field is wider than 32 bits. A signed field of width 1 has no finite unit (2^0 - 1 is 0): its values
// count as 0, so a bias width of 1 gives bias 0 like a width of 0. A decoder is used by one thread at a
// time.
//
// `EAnimCurve` is the part the curve kinds share; a kind (CRTP `Derived`) supplies:
//   static constexpr u32 kHeaderBits;                      bits from the curve's offset to record 0
//   u32  ReadFormat(u32 offset, u32 width);                its header fields and units; value bits a record
//   void DecodeValue(u32 position, Value& out) const;      the value fields at a bit position
//   void ComputeControl(int mode, s32 index, Value& out) const;   mode 0 incoming, 1 outgoing control
#pragma once

#include <cfloat>

#include "base/e_types.h"
#include "math/e_bitarray.h"

template <class Derived, typename Value>
class EAnimCurve {
public:
    // What `ReadKey` decodes of one key.
    struct Key {
        Value value;
        s32   time;
        f32   bias;
    };

    // Modes of GetKey.
    static constexpr int kIncoming = 0;
    static constexpr int kOutgoing = 1;
    static constexpr int kValue    = 2;

    bool    IsValid() const        { return mKeyCount >= 2; }
    s32     GetKeyCount() const    { return mKeyCount; }
    s32     GetLength() const      { return mLength; }
    s32     GetIndex() const       { return mIndexA; }
    s32     GetTimeA() const       { return mTimeA; }
    s32     GetTimeB() const       { return mTimeB; }
    bool    IsLinear() const       { return mLinear != 0; }

    // Window moves. Rewind and SeekEnd keep the linear flag; the steps set it and stop at either end.
    void    Rewind();
    void    SeekEnd();
    void    StepForward(f32 t);
    void    StepBackward(f32 t);
    void    LoadKeys();
    // Time, bias and value of key `index`, walking the times from key A.
    void    ReadKey(s32 index, Key& key) const;
    // Mode 2 the value of key `index`; mode 1 its outgoing control, mode 0 its incoming control.
    void    GetKey(int mode, s32 index, Value& out) const;
    // The key reads answer zeros for an index outside 0 .. K - 1 and on an invalid decoder.
    bool    HasKey(s32 index) const { return index >= 0 && index < mKeyCount; }

protected:
    EAnimCurve() = default;

    // Reads the shared header and the kind's format, checks the extents and rewinds. False: invalid.
    bool    InitCurve(const EBitArray* bits, u32 offset);
    // Moves the window to t, records t as the last evaluation time and answers the fraction u of t between
    // keys A and B (outside 0..1 when extrapolating).
    f32     MoveTo(f32 t);
    u32     RecordPosition(s32 index) const { return mFirstRecord + u32(index) * mRecordWidth; }
    s32     Delta(s32 index) const  { return s32(EBitReader::ReadBits(*mBits, RecordPosition(index), mTimeWidth)); }
    f32     ReadBias(u32 record) const;
    // The unit of a signed field of `width` bits; 0 for widths 0 and 1, whose values count as 0.
    static f32 SignedUnit(u32 width) { return width > 1 ? EBitReader::SignedStep(width) : 0.0f; }
    // Whether a jump from the last evaluation time to t spans a third of the segment or more.
    bool    IsJump(f32 from, f32 to) const  { return f64(to) - f64(from) >= f64(mTimeB - mTimeA) / 3.0; }

    const EBitArray* mBits = nullptr;
    u32     mFirstRecord = 0;
    s32     mTimeA = 0;
    s32     mTimeB = 0;
    s32     mLength = 0;
    s32     mIndexA = 0;
    s32     mKeyCount = 0;          // 0 until Init succeeds
    u16     mRecordWidth = 0;
    u8      mTimeWidth = 0;
    u8      mBiasWidth = 0;
    u8      mLinear = 0;
    f32     mBiasUnit = 0.0f;
    f32     mLastTime = 0.0f;
    Value   mKeyA{};
    Value   mOutA{};            // A's outgoing control
    Value   mInB{};             // B's incoming control
    Value   mKeyB{};

private:
    Derived&       Self()       { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

template <class Derived, typename Value>
bool EAnimCurve<Derived, Value>::InitCurve(const EBitArray* bits, u32 offset)
{
    mBits = bits;
    mLinear = 0;
    mKeyCount = 0;
    if (!bits || u64(offset) + Derived::kHeaderBits > bits->Size())
        return false;
    const u32 keys = EBitReader::ReadBits(*bits, offset, 20);
    mTimeWidth = u8(EBitReader::ReadBits(*bits, offset + 20, 5));
    mBiasWidth = u8(EBitReader::ReadBits(*bits, offset + 25, 5));
    const u32 width = EBitReader::ReadBits(*bits, offset + 30, 5);
    mBiasUnit = SignedUnit(mBiasWidth);
    const u32 valueBits = Self().ReadFormat(offset, width == 0 ? 32 : width);
    mRecordWidth = u16(mTimeWidth + mBiasWidth + valueBits);
    mFirstRecord = offset + Derived::kHeaderBits;
    if (keys < 2 || u64(mFirstRecord) + u64(keys) * mRecordWidth > bits->Size())
        return false;

    // The pass over every record that gives the length; times must stay 32-bit.
    mKeyCount = s32(keys);
    s64 length = 0;
    for (s32 k = 0; k < mKeyCount; ++k)
        length += s64(Delta(k)) + 1;
    if (length > 0x7FFFFFFF) {
        mKeyCount = 0;
        return false;
    }
    mLength = s32(length);
    Rewind();
    return true;
}

template <class Derived, typename Value>
void EAnimCurve<Derived, Value>::Rewind()
{
    if (!IsValid())
        return;
    mIndexA = 0;
    mTimeA = 0;
    mTimeB = Delta(1) + 1;
    mLastTime = FLT_MAX;
    LoadKeys();
}

template <class Derived, typename Value>
void EAnimCurve<Derived, Value>::SeekEnd()
{
    if (!IsValid())
        return;
    mIndexA = mKeyCount - 2;
    mTimeB = mLength - 1;
    mTimeA = mTimeB - Delta(mKeyCount - 1) - 1;
    mLastTime = -FLT_MAX;
    LoadKeys();
}

template <class Derived, typename Value>
void EAnimCurve<Derived, Value>::LoadKeys()
{
    GetKey(kValue, mIndexA, mKeyA);
    GetKey(kOutgoing, mIndexA, mOutA);
    GetKey(kIncoming, mIndexA + 1, mInB);
    GetKey(kValue, mIndexA + 1, mKeyB);
}

// The jump is measured in double precision, so that the difference of two far-apart times (the extreme last
// time a restart sets) neither overflows nor rounds across the threshold; a jump of exactly a third counts.
template <class Derived, typename Value>
void EAnimCurve<Derived, Value>::StepForward(f32 t)
{
    if (mIndexA >= mKeyCount - 2)
        return;
    ++mIndexA;
    mTimeA = mTimeB;
    mTimeB = mTimeB + Delta(mIndexA + 1) + 1;
    mLinear = IsJump(mLastTime, t);
    if (!mLinear) {
        GetKey(kOutgoing, mIndexA, mOutA);
        GetKey(kIncoming, mIndexA + 1, mInB);
    }
    mKeyA = mKeyB;
    GetKey(kValue, mIndexA + 1, mKeyB);
}

template <class Derived, typename Value>
void EAnimCurve<Derived, Value>::StepBackward(f32 t)
{
    if (mIndexA <= 0)
        return;
    const s32 oldIndex = mIndexA--;
    mTimeB = mTimeA;
    mTimeA = mTimeA - (Delta(oldIndex) + 1);
    mLinear = IsJump(t, mLastTime);
    if (!mLinear) {
        GetKey(kOutgoing, mIndexA, mOutA);
        GetKey(kIncoming, mIndexA + 1, mInB);
    }
    mKeyB = mKeyA;
    GetKey(kValue, mIndexA, mKeyA);
}

template <class Derived, typename Value>
f32 EAnimCurve<Derived, Value>::MoveTo(f32 t)
{
    // The steps stop at either end of the key list, so a time outside the curve cannot run them off it.
    if (t > f32(mTimeB)) {
        if (t - f32(mTimeB) <= f32(mLength - 1) - t) {
            while (f32(mTimeB) < t && mIndexA < mKeyCount - 2)
                StepForward(t);
        } else {
            SeekEnd();
            while (f32(mTimeA) > t && mIndexA > 0)
                StepBackward(t);
        }
    } else if (t < f32(mTimeA)) {
        if (f32(mTimeA) - t <= t) {
            while (f32(mTimeA) > t && mIndexA > 0)
                StepBackward(t);
        } else {
            Rewind();
            while (f32(mTimeB) < t && mIndexA < mKeyCount - 2)
                StepForward(t);
        }
    }
    mLastTime = t;
    return (t - f32(mTimeA)) / f32(mTimeB - mTimeA);
}

template <class Derived, typename Value>
f32 EAnimCurve<Derived, Value>::ReadBias(u32 record) const
{
    if (mBiasUnit == 0.0f)
        return 0.0f;
    return f32(EBitReader::ReadSigned(*mBits, record + mTimeWidth, mBiasWidth)) * mBiasUnit;
}

template <class Derived, typename Value>
void EAnimCurve<Derived, Value>::ReadKey(s32 index, Key& key) const
{
    if (!HasKey(index)) {
        key = Key{};
        return;
    }
    s32 at = mIndexA;
    s32 time = mTimeA;
    while (at > index) {
        time -= Delta(at) + 1;
        --at;
    }
    while (at < index) {
        ++at;
        time += Delta(at) + 1;
    }
    const u32 record = RecordPosition(index);
    key.time = time;
    key.bias = ReadBias(record);
    Self().DecodeValue(record + mTimeWidth + mBiasWidth, key.value);
}

template <class Derived, typename Value>
void EAnimCurve<Derived, Value>::GetKey(int mode, s32 index, Value& out) const
{
    if (!HasKey(index))
        out = Value{};
    else if (mode == kValue)
        Self().DecodeValue(RecordPosition(index) + mTimeWidth + mBiasWidth, out);
    else
        Self().ComputeControl(mode, index, out);
}
