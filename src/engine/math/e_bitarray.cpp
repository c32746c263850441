// Bit arrays, bit-field reads and float quantisation.
#include "math/e_bitarray.h"

#include <cmath>
#include <cstring>

#include "io/e_storable.h"
#include "memory/e_heap.h"

namespace {

// The largest capacity in bits that is a multiple of 32 and fits the 32-bit fields.
constexpr u64 kMaxCapacity = 0xFFFFFFE0u;

u32 Min(u32 a, u32 b) { return a < b ? a : b; }

// 2^n - 1 in single precision, the largest magnitude an n-bit field stands for.
f32 FieldMax(int n)
{
    // The subtraction is done in double, where it is exact; the cast then rounds, so above 24 bits
    // the result becomes 2^n itself (n = 32 gives 4294967296), which the encoders clamp for.
    return f32(std::ldexp(1.0, n) - 1.0);
}

} // namespace

// ---- Construction and storage -----------------------------------------------------------------------------

EBitArray::EBitArray() : mWords(nullptr), mSize(0), mCapacity(0), mGrowBy(kDefaultGrowBy) {}

EBitArray::EBitArray(u32 size) : EBitArray()
{
    // While this constructor runs the virtual AllocWords is still the base one, so these words
    // come from MainHeap even when a subclass is being built.
    Resize(size, 0);
}

EBitArray::EBitArray(u32 size, u32 growBy) : EBitArray()
{
    SetGrowBy(growBy);
    Resize(size, 0);
}

EBitArray::EBitArray(const EBitArray& other) : EBitArray()
{
    Assign(other);
}

EBitArray::~EBitArray()
{
    Release();
}

u32* EBitArray::AllocWords(u32 bytes)
{
    return static_cast<u32*>(EHeap::GetMainHeap()->Alloc(bytes));
}

// Overridden together with AllocWords: Resize and Release hand back here the blocks that
// AllocWords gave.
void EBitArray::FreeWords(u32* words)
{
    if (words)
        EHeap::GetMainHeap()->Free(words);
}

void EBitArray::Release()
{
    FreeWords(mWords);
    mWords = nullptr;
    mSize = 0;
    mCapacity = 0;
}

void EBitArray::SetGrowBy(u32 bits)
{
    // Widened to 64 bits so that a step near 2^32 cannot wrap to 0. 100 becomes 128; 0 stays 0,
    // and OpenGap then asks for no more than it needs.
    mGrowBy = u32((u64(bits) + 31) & ~u64(31));
    if (mGrowBy > kMaxCapacity)
        mGrowBy = u32(kMaxCapacity);
}

bool EBitArray::Resize(u32 n, u32 hint)
{
    // A hint below n would leave bits of the size outside the storage.
    const u64 wanted = hint > n ? hint : n;
    const u64 capacity = (wanted + 31) & ~u64(31);
    // Refused before any field changes. A request above 0xFFFFFFE0 bits rounds to 2^32, which
    // mCapacity cannot hold.
    if (capacity > kMaxCapacity)
        return false;
    // Tests the capacity, not n: size 0 with a hint keeps empty storage ready for appends.
    if (capacity == 0) {
        Release();
        return true;
    }
    // Same number of words, so only the size moves. Bits uncovered by growing are not cleared:
    // they show whatever the words held.
    if (capacity == mCapacity) {
        mSize = n;
        return true;
    }
    const u32 bytes = u32(capacity / 8);
    u32* fresh = AllocWords(bytes);
    if (!fresh)
        return false;
    u32 kept = 0;
    if (mWords) {
        // The last used word is copied whole, stale bits and all.
        kept = Min(bytes, WordCount() * 4);
        // mSize is still the old size here, so WordCount gives the words in use before the change;
        // a smaller new block takes only what fits.
        std::memcpy(fresh, mWords, kept);
        // The old block goes back through this array's own FreeWords: a subclass's words live in its heap.
        FreeWords(mWords);
    }
    std::memset(reinterpret_cast<u8*>(fresh) + kept, 0, bytes - kept);
    mWords = fresh;
    mCapacity = u32(capacity);
    mSize = n;
    return true;
}

bool EBitArray::Assign(const EBitArray& other)
{
    if (this == &other)
        return true;
    // Sizes the storage exactly, so spare capacity is given up. The growth step is not taken from
    // the other array.
    if (!Resize(other.mSize, 0))
        return false;
    if (mWords && other.mWords)
        std::memcpy(mWords, other.mWords, size_t(WordCount()) * 4);
    return true;
}

// ---- Single bits ------------------------------------------------------------------------------------------

int EBitArray::Get(u32 i) const
{
    // Also keeps an empty array, whose mWords is null, from being read.
    if (i >= mSize)
        return 0;
    // Bit 37 is bit 5 of word 1: 37 >> 5 = 1 and 37 & 31 = 5.
    return int((mWords[i >> 5] >> (i & 31)) & 1u);
}

void EBitArray::Set(u32 i, int value)
{
    // No test against the size, but never a write past the storage.
    if (i >= mCapacity)
        return;
    const u32 mask = 1u << (i & 31);
    if (value)
        mWords[i >> 5] |= mask;
    else
        mWords[i >> 5] &= ~mask;
}

// ---- Whole array ------------------------------------------------------------------------------------------

void EBitArray::Fill(int value)
{
    const u32 word = value ? 0xFFFFFFFFu : 0u;
    for (u32 i = 0, n = WordCount(); i < n; ++i)
        mWords[i] = word;
}

void EBitArray::Invert()
{
    for (u32 i = 0, n = WordCount(); i < n; ++i)
        mWords[i] = ~mWords[i];
}

u32 EBitArray::OrWith(const EBitArray& other)
{
    return Combine(other, [](u32 a, u32 b) { return a | b; });
}

u32 EBitArray::AndWith(const EBitArray& other)
{
    // Words beyond the other array's storage keep their values; they are not cleared as if
    // combined with zeros.
    return Combine(other, [](u32 a, u32 b) { return a & b; });
}

u32 EBitArray::XorWith(const EBitArray& other)
{
    return Combine(other, [](u32 a, u32 b) { return a ^ b; });
}

bool EBitArray::Equals(const EBitArray& other) const
{
    if (mSize != other.mSize)
        return false;
    const u32 n = WordCount();
    // The n == 0 test keeps memcmp away from null words. Stale bits count: two arrays of size 10
    // with the same ten bits differ if bits 10 to 31 do.
    return n == 0 || std::memcmp(mWords, other.mWords, size_t(n) * 4) == 0;
}

bool EBitArray::Intersects(const EBitArray& other) const
{
    // The bound is the other array's storage, not its size, so its leftover bits can also produce
    // a match.
    const u32 n = Min(WordCount(), other.mCapacity / 32);
    for (u32 i = 0; i < n; ++i)
        if (mWords[i] & other.mWords[i])
            return true;
    return false;
}

// ---- Inserting, removing, appending -----------------------------------------------------------------------

bool EBitArray::OpenGap(u32 pos, u32 n)
{
    const u32 old = mSize;
    const u64 newSize = u64(old) + n;
    if (newSize > kMaxCapacity)
        return false;
    // With size, capacity and step all 4096, inserting one bit asks for 8192 bits, so the next
    // 4095 single-bit inserts need no allocation.
    if (newSize > mCapacity) {
        const u64 stepped = u64(old) + mGrowBy;
        const u64 hint = stepped > newSize ? stepped : newSize;
        if (!Resize(u32(newSize), u32(hint > kMaxCapacity ? newSize : hint)))
            return false;
    } else {
        mSize = u32(newSize);
    }
    // Runs from the top down so that no bit is overwritten before it has moved: with old = 5, pos
    // = 2, n = 3, bits 4, 3, 2 go to 7, 6, 5. At pos = old nothing moves.
    for (u32 k = old; k-- > pos;)
        Set(k + n, Get(k));
    return true;
}

bool EBitArray::InsertBit(int value, u32 pos)
{
    if (!OpenGap(pos, 1))
        return false;
    Set(pos, value);
    return true;
}

void EBitArray::CopyBits(const EBitArray& src, u32 srcPos, u32 dstPos, u32 n)
{
    for (u32 k = 0; k < n; ++k)
        Set(dstPos + k, src.Get(srcPos + k));
}

bool EBitArray::InsertBits(const EBitArray& src, u32 srcPos, u32 dstPos, u32 n)
{
    if (!OpenGap(dstPos, n))
        return false;
    CopyBits(src, srcPos, dstPos, n);
    return true;
}

void EBitArray::RemoveBits(u32 pos, u32 n)
{
    if (pos >= mSize)
        return;
    // Written as a subtraction because pos + n could wrap.
    if (n > mSize - pos)
        n = mSize - pos;
    // Runs upwards because the destination lies below the source: with size 8, pos = 2, n = 3,
    // bits 5, 6, 7 go to 2, 3, 4. The old top bits stay in the words as stale bits.
    for (u32 k = 0, moved = mSize - (pos + n); k < moved; ++k)
        Set(pos + k, Get(pos + n + k));
    mSize -= n;
}

bool EBitArray::AppendBits(u32 value, u32 n)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the cap.
    n = Min(n, 32);
    for (u32 k = 0; k < n; ++k)
        if (!PushBack(int((value >> k) & 1u)))
            return false;
    return true;
}

bool EBitArray::AppendFloat(f32 f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return AppendBits(bits, 32);
}

// ---- Bit matrices -----------------------------------------------------------------------------------------

bool EBitArray::Transpose(u32 pos, u32 rows, u32 cols, bool toRows)
{
    const u64 count = u64(rows) * cols;
    if (count > kMaxCapacity)
        return false;
    // The two layouts share the same bits, so the result is built aside and copied back once
    // complete.
    EBitArray temp;
    if (!temp.Resize(u32(count), 0))
        return count == 0;
    for (u32 r = 0; r < rows; ++r) {
        for (u32 c = 0; c < cols; ++c) {
            // With 2 rows and 3 columns, the bit at row 1, column 0 is number 1 by columns and
            // number 3 by rows.
            const u32 byColumns = r + c * rows;
            const u32 byRows = r * cols + c;
            if (toRows)
                temp.Set(byRows, Get(pos + byColumns));
            else
                temp.Set(byColumns, Get(pos + byRows));
        }
    }
    CopyBits(temp, 0, pos, u32(count));
    return true;
}

bool EBitArray::TransposeToRows(u32 pos, u32 rows, u32 cols)
{
    return Transpose(pos, rows, cols, true);
}

bool EBitArray::TransposeToColumns(u32 pos, u32 rows, u32 cols)
{
    return Transpose(pos, rows, cols, false);
}

// ---- Streams ----------------------------------------------------------------------------------------------

EStorableStream& EBitArray::Write(EStorableStream& stream, const EBitArray& array)
{
    stream.WriteBE32(array.mSize);
    for (u32 i = 0, n = array.WordCount(); i < n; ++i)
        stream.WriteBE32(array.mWords[i]);
    return stream;
}

EStorableStream& EBitArray::Read(EStorableStream& stream, EBitArray& array)
{
    u32 size = 0;
    const bool sized = stream.ReadBE32(size);
    const u64 bytes = (u64(size) + 31) / 32 * 4;
    // The size is checked against the bytes left before Resize, so a damaged count cannot cause a
    // huge allocation. A size of 33 needs 8 bytes.
    if (!sized || bytes > stream.Remaining() || !array.Resize(size, 0)) {
        array.Clear();
        return stream;
    }
    for (u32 i = 0, n = array.WordCount(); i < n; ++i)
        stream.ReadBE32(array.mWords[i]);
    return stream;
}

// ---- Field reads ------------------------------------------------------------------------------------------

u32 EBitReader::ReadBits(const EBitArray& source, u32 pos, u32 n)
{
    const u32 size = source.Size();
    if (n == 0 || pos >= size)
        return 0;
    // Bits at or past the size read as 0: the field is cut to the bits the array has.
    n = Min(Min(n, 32), size - pos);
    const u32* words = source.Words();
    const u32 first = pos >> 5;
    const u32 last = (pos + n - 1) >> 5;
    const u32 shift = pos & 31;
    // For pos = 28, n = 8 the field spans two words: bits 28 to 31 of the first give the low four
    // bits, bits 0 to 3 of the next the high four. A 32-bit field in one word skips the mask,
    // since 1u << 32 is undefined.
    if (first == last) {
        const u32 value = words[first] >> shift;
        return n == 32 ? value : value & ((1u << n) - 1);
    }
    // Across two words the shift is non-zero and the high part has (pos + n) mod 32 bits, never 0.
    const u32 high = (pos + n) & 31;
    return (words[first] >> shift) | ((words[last] & ((1u << high) - 1)) << (32 - shift));
}

f32 EBitReader::ReadFloat(const EBitArray& source, u32 pos)
{
    const u32 bits = ReadBits(source, pos, 32);
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f;
}

s32 EBitReader::ReadSigned(const EBitArray& source, u32 pos, u32 n)
{
    n = Min(n, 32);
    if (n == 0)
        return 0;
    // The sign bit is read apart from the rest: for the 4-bit field 1101 the low bits give 5, and
    // OR with 0xFFFFFFF8 gives -3.
    u32 value = ReadBits(source, pos, n - 1);
    // In 64 bits so that a position near the top cannot wrap; a sign bit past the size leaves the
    // value non-negative.
    const u64 top = u64(pos) + n - 1;
    if (top < source.Size() && source.Get(u32(top)))
        value |= ~0u << (n - 1);
    return s32(value);
}

f32 EBitReader::SignedStep(u32 n)
{
    // n must be at least 2: one bit leaves no magnitude bits and divides by zero.
    return 1.0f / FieldMax(int(n) - 1);
}

f32 EBitReader::UnsignedStep(u32 n)
{
    return 1.0f / FieldMax(int(n));
}

s32 EBitReader::QuantizeSigned(u32 n, f32 v)
{
    const f32 m = FieldMax(int(n) - 1);
    f32 x = v * m;
    // A NaN would pass both clamps below, and converting it to an integer is undefined.
    if (std::isnan(x))
        return 0;
    // The cast truncates toward zero, so the half is added away from zero: n = 4, v = 0.5 gives
    // 3.5, then 4; v = -0.5 gives -4.
    x = x < 0.0f ? x - 0.5f : x + 0.5f;
    if (x < -m)
        x = -m;
    if (x > m)
        x = m;
    // Through 64 bits: at 32 bits the float maximum rounds up to 2^31, one past the field.
    const s64 r = s64(x);
    return s32(r > 0x7FFFFFFF ? 0x7FFFFFFF : r < -0x7FFFFFFF ? -0x7FFFFFFF : r);
}

u32 EBitReader::QuantizeUnsigned(u32 n, f32 v)
{
    const f32 m = FieldMax(int(n));
    const f32 x = v * m + 0.5f;
    // The negated test catches NaN as well as negatives before the cast.
    if (!(x >= 0.0f))
        return 0;
    const u64 r = u64(x > m ? m : x);
    return u32(r > 0xFFFFFFFFu ? 0xFFFFFFFFu : r);
}

u32 EBitReader::SignedBitsForStep(f32 step)
{
    // For a step of 0.01, 7 bits give 1/63, too coarse, and 8 give 1/127, so the answer is 8; the
    // unsigned search gives 7.
    for (u32 n = 2; n < 32; ++n)
        if (!(SignedStep(n) > step))
            return n;
    return 32;
}

u32 EBitReader::UnsignedBitsForStep(f32 step)
{
    for (u32 n = 2; n < 32; ++n)
        if (!(UnsignedStep(n) > step))
            return n;
    return 32;
}
