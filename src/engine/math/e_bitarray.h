// Growable bit arrays, bit-field reads and float quantisation.
//
// `EBitArray` holds `size` bits in 32-bit words: bit i is bit (i mod 32) of word i / 32, least significant
// bit first, so a field of n bits at offset p has its lowest bit at p. Storage is a whole number of words
// (`capacity` is a multiple of 32) and comes from `AllocWords` / `FreeWords`, MainHeap in the base class; a
// subclass overrides both to keep its words elsewhere (an animation keeps them in its resource set's heap).
// Bits between `size` and the end of the storage keep whatever the words held (earlier contents, or the
// whole-word effect of `Fill` and `Invert`); `Get` reads them as 0, the whole-word operations see them.
// Growing by insertion advances the capacity by `growBy` bits (4096 by default) to keep reallocation rare.
// When storage cannot be had an operation returns false and leaves the array as it was.
//
// `EBitReader` reads fields of 1 to 32 bits out of an array and converts floats to and from fixed-point
// fields. Reads are bounded by the array's size: bits at or past it read as 0, so a field that runs off the
// end reads its missing high bits as 0 and a field wholly past it reads 0.
//
// In streams an array is its size as a 4-byte value, then its words, big-endian (the console's order).
// An array belongs to one thread at a time; nothing here locks.
#pragma once

#include "base/e_types.h"

class EStorableStream;

class EBitArray {
public:
    static constexpr u32 kDefaultGrowBy = 4096;

    // One bit of an array, for `array[i] = v`, `array[i] |= v` and reading as an int.
    class BitRef {
    public:
        BitRef(EBitArray& array, u32 index) : mArray(array), mIndex(index) {}
        BitRef& operator=(int value)  { mArray.Set(mIndex, value); return *this; }
        BitRef& operator=(const BitRef& other) { return *this = int(other); }
        BitRef& operator|=(int value) { mArray.Set(mIndex, int(*this) | (value != 0)); return *this; }
        BitRef& operator&=(int value) { mArray.Set(mIndex, int(*this) & (value != 0)); return *this; }
        BitRef& operator^=(int value) { mArray.Set(mIndex, int(*this) ^ (value != 0)); return *this; }
        operator int() const          { return mArray.Get(mIndex); }

    private:
        EBitArray& mArray;
        u32        mIndex;
    };

    EBitArray();
    explicit EBitArray(u32 size);                  // Resize(size, 0)
    EBitArray(u32 size, u32 growBy);               // the step first, then Resize(size, 0)
    EBitArray(const EBitArray& other);             // growth step 4096, then Assign
    EBitArray& operator=(const EBitArray& other)   { Assign(other); return *this; }
    // Release. A subclass with its own FreeWords calls Release in its destructor, while its FreeWords is
    // still the one that runs.
    virtual ~EBitArray();

    // ---- Storage ------------------------------------------------------------------------------------------
    void    Release();                             // storage to FreeWords; words, size and capacity 0
    void    SetGrowBy(u32 bits);                   // rounded up to a multiple of 32
    // Size n in storage for max(hint, n) bits rounded up to 32 (hint 0: n); a capacity of 0 releases.
    bool    Resize(u32 n, u32 hint = 0);
    bool    Compact()                              { return Resize(mSize, 0); }
    void    Clear()                                { Resize(0, 0); }
    bool    Assign(const EBitArray& other);

    // ---- Single bits --------------------------------------------------------------------------------------
    int     Get(u32 i) const;                      // 0 at or past the size
    int     Test(u32 i) const                      { return Get(i); }
    void    Set(u32 i, int value);                 // any bit within the storage, whatever the size
    void    ClearBit(u32 i)                        { Set(i, 0); }
    BitRef  operator[](u32 i)                      { return BitRef(*this, i); }

    // ---- Whole array (over WordCount words, stale bits of the last word included) -------------------------
    u32     WordCount() const                      { return (mSize + 31) / 32; }
    void    Fill(int value);                       // every word all ones or all zeros
    void    ClearAll()                             { Fill(0); }
    void    Invert();
    u32     OrWith(const EBitArray& other);        // words combined: WordCount, or fewer when other is shorter
    u32     AndWith(const EBitArray& other);
    u32     XorWith(const EBitArray& other);
    bool    Equals(const EBitArray& other) const;  // sizes equal and every word equal
    bool    NotEquals(const EBitArray& other) const { return !Equals(other); }
    bool    Intersects(const EBitArray& other) const;

    // ---- Inserting, removing, appending -------------------------------------------------------------------
    // Grows the size by n and moves the bits from pos on up by n; bits pos .. pos + n - 1 keep their values.
    bool    OpenGap(u32 pos, u32 n);
    bool    InsertBit(int value, u32 pos);
    // Bit dstPos + k = bit srcPos + k of src for k < n; the destination must lie within the storage.
    void    CopyBits(const EBitArray& src, u32 srcPos, u32 dstPos, u32 n);
    bool    InsertBits(const EBitArray& src, u32 srcPos, u32 dstPos, u32 n);
    bool    InsertAll(const EBitArray& src, u32 pos)           { return InsertBits(src, 0, pos, src.mSize); }
    bool    Append(const EBitArray& src)                       { return InsertBits(src, 0, mSize, src.mSize); }
    bool    AppendRange(const EBitArray& src, u32 srcPos, u32 n) { return InsertBits(src, srcPos, mSize, n); }
    bool    PushBack(int value)                                { return InsertBit(value, mSize); }
    void    RemoveBits(u32 pos, u32 n);            // the storage stays; a range past the size is cut to it
    bool    AppendBits(u32 value, u32 n);          // the low n bits of value (n at most 32), lowest first
    bool    AppendFloat(f32 f);

    // ---- Bit matrices of rows x cols bits at pos ----------------------------------------------------------
    bool    TransposeToRows(u32 pos, u32 rows, u32 cols);      // column by column -> row by row
    bool    TransposeToColumns(u32 pos, u32 rows, u32 cols);   // row by row -> column by column

    // ---- Streams ------------------------------------------------------------------------------------------
    static EStorableStream& Write(EStorableStream& stream, const EBitArray& array);
    // A size whose words the stream cannot hold leaves the array empty.
    static EStorableStream& Read(EStorableStream& stream, EBitArray& array);

    // ---- Fields -------------------------------------------------------------------------------------------
    u32*        Words()                            { return mWords; }
    const u32*  Words() const                      { return mWords; }
    u32         Size() const                       { return mSize; }
    u32         Capacity() const                   { return mCapacity; }
    u32         GrowBy() const                     { return mGrowBy; }

protected:
    virtual u32* AllocWords(u32 bytes);            // MainHeap; null when it has no room
    virtual void FreeWords(u32* words);            // null is ignored

private:
    bool    Transpose(u32 pos, u32 rows, u32 cols, bool toRows);
    // Word-wise combination over the words of this array that `other` has storage for, so that a shorter
    // `other` is never read past its block; answers the number of words combined.
    template <typename Op> u32 Combine(const EBitArray& other, Op op)
    {
        const u32 n = WordCount() < other.mCapacity / 32 ? WordCount() : other.mCapacity / 32;
        for (u32 i = 0; i < n; ++i)
            mWords[i] = op(mWords[i], other.mWords[i]);
        return n;
    }

    u32*    mWords;
    u32     mSize;
    u32     mCapacity;
    u32     mGrowBy;
};

// Field reads and the fixed-point conversions.
struct EBitReader {
    // The n-bit field (n 0 to 32; 0 reads 0) whose lowest bit is bit pos, in the low bits of the result.
    static u32  ReadBits(const EBitArray& source, u32 pos, u32 n);
    static f32  ReadFloat(const EBitArray& source, u32 pos);           // 32 bits reinterpreted
    // n-bit two's complement (n 0 to 32): a 1-bit field reads 0 or -1.
    static s32  ReadSigned(const EBitArray& source, u32 pos, u32 n);

    // The spacing of n-bit values over [-1, 1] signed, 1 / (2^(n-1) - 1), and [0, 1] unsigned, 1 / (2^n - 1).
    static f32  SignedStep(u32 n);
    static f32  UnsignedStep(u32 n);
    // Encoders: v x (2^(n-1) - 1) rounded half away from zero and clamped to +-(2^(n-1) - 1); v x (2^n - 1)
    // rounded half up and clamped to 0 .. 2^n - 1.
    static s32  QuantizeSigned(u32 n, f32 v);
    static u32  QuantizeUnsigned(u32 n, f32 v);
    // The smallest width from 2 whose step reaches the precision; 32 when none up to 31 does, 2 for a NaN.
    static u32  SignedBitsForStep(f32 step);
    static u32  UnsignedBitsForStep(f32 step);
};
