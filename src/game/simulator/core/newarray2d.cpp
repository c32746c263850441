/*
 * Keeps named arrays, each with its row table and data in one block, and moves them to and from
 * resources. Stream is a single path for measuring, saving and loading; SaveAsResource runs it
 * twice, first to size the blob and then to fill it. LoadFromResource picks Stream or ReadRawForm
 * by the first 16-bit word, and both check the stored shape before Reshape makes room for it. The
 * list head and the two storage functions are shared by all arrays, so the functions must be
 * installed before an array can get storage.
 */
#include "simulator/core/newarray2d.h"

#include <cstring>

#include "base/e_endian.h"
#include "foundation/fixedstring.h"
#include "simulator/core/recon.h"
#include "simulator/core/reconlimits.h"
#include "simulator/core/resfile.h"

namespace {

NewArray2D*           sFirstArray = nullptr;
// The two functions form a pair: blocks still held when SetStorageFunctions is called again will
// go to the new free function.
ArrayAllocateFunction sAllocate = nullptr;
ArrayFreeFunction     sFree = nullptr;

constexpr u32 kRawHeaderBytes = 8;       // element size, rows, columns, two pad bytes
constexpr u32 kRawRowWordBytes = 4;
// The lower 15 bits carry the length, which is why kMaxArrayRun is 0x7FFF.
constexpr u16 kRepeatRun = 0x8000;
// From an even position a repeat takes 4 bytes (code, byte, pad), and breaking a literal run in
// two costs another code, so short repeats stay literal.
constexpr u32 kRepeatThreshold = 7;      // a run of more equal bytes than this is written as a repeat

// Saturates instead of wrapping: three 31-bit factors can pass 64 bits, and a wrapped product could look
// small enough to accept.
u64 DataBytesOf(s32 elementSize, s32 rows, s32 columns)
{
    if (elementSize <= 0 || rows <= 0 || columns <= 0)
        return 0;
    // Two factors below 2^31 fit in 64 bits. Capping the product at 32 bits keeps the last
    // multiplication below 2^63; 65536 x 65536 elements is already over the cap and saturates.
    const u64 elements = u64(u32(rows)) * u32(columns);
    if (elements > 0xFFFFFFFFu)
        return ~u64(0);
    return elements * u32(elementSize);
}

// The one block of an array of that shape: the row table and the data.
u64 StorageBytesOf(s32 elementSize, s32 rows, s32 columns)
{
    if (rows <= 0 || columns <= 0)
        return 0;
    const u64 data = DataBytesOf(elementSize, rows, columns);
    const u64 table = u64(u32(rows)) * sizeof(u8*);
    // Compares by subtraction because table + data could wrap when the data size is saturated.
    // With 8-byte pointers, 100 x 100 elements of 2 bytes need 800 + 20000 = 20800 bytes.
    return data > ~u64(0) - table ? ~u64(0) : table + data;
}

// Equal bytes from `at`, at least 1, no further than the end and than the longest run.
u32 RunAt(const u8* data, u32 at, u32 end)
{
    u32 run = 1;
    // The end is tested before the byte is read. The cap splits 40000 equal bytes into runs of
    // 32767 and 7233.
    while (at + run < end && run < kMaxArrayRun && data[at + run] == data[at])
        ++run;
    return run;
}

// Every run code starts at an even stream position.
void PadToEven(Recon& recon)
{
    // Saving writes the zero byte; loading reads a byte in the same place and drops it, which
    // keeps both directions in step.
    if (recon.GetPosition() & 1) {
        u8 pad = 0;
        recon.StreamBytes(&pad, 1);
    }
}

} // namespace

NewArray2D::NewArray2D(s32 elementSize, s32 rows, s32 columns, const RefString& name)
    : mNext(nullptr), mColumns(-1), mRows(-1), mStorage(nullptr), mElementSize(elementSize)
{
    Link();
    SetName(name);
    // The result is dropped here, so a failed allocation shows only as counts of -1 and null data.
    Resize(rows, columns);
}

NewArray2D::~NewArray2D()
{
    FreeStorage();
    // The object must leave the list before its memory goes, or later walks from sFirstArray would
    // pass through it.
    Unlink();
    mRows = -1;
    mColumns = -1;
    mElementSize = 0;
}

void NewArray2D::SetStorageFunctions(ArrayAllocateFunction allocate, ArrayFreeFunction free)
{
    sAllocate = allocate;
    sFree = free;
}

NewArray2D* NewArray2D::FindByName(const RefString& name)
{
    for (NewArray2D* array = sFirstArray; array; array = array->mNext)
        if (array->mName == name)
            return array;
    return nullptr;
}

void NewArray2D::Link()
{
    mNext = sFirstArray;
    sFirstArray = this;
}

void NewArray2D::Unlink()
{
    // Walks the links rather than the arrays, so removing the head needs no special case. An array
    // that is not on the list changes nothing there.
    for (NewArray2D** link = &sFirstArray; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
    mNext = nullptr;
}

void NewArray2D::SetName(const RefString& name)
{
    // Off the list, the array's own current name does not count as taken, so setting the same name
    // again keeps it. Linking again at the end makes the array the newest.
    Unlink();
    RefString candidate = name;
    // The counter is appended to the original name each time: if "Box" and "Box0" are taken, the
    // result is "Box1". An empty name becomes a bare number.
    for (s32 counter = 0; candidate.IsEmpty() || FindByName(candidate); ++counter) {
        char digits[16];
        FixedString number(digits, sizeof digits);
        number.AppendInt(counter);
        candidate = name;
        candidate.Append(digits);
    }
    mName = candidate;
    Link();
}

u32 NewArray2D::DataBytes() const
{
    // The narrowing loses nothing, because Resize turns down totals above 32 bits and sets the
    // counts to -1.
    return u32(DataBytesOf(mElementSize, mRows, mColumns));
}

u8* NewArray2D::Data() const
{
    return mStorage ? reinterpret_cast<u8*>(mStorage + mRows) : nullptr;
}

u8* NewArray2D::Row(s32 row) const
{
    if (!mStorage || row < 0 || row >= mRows)
        return nullptr;
    return mStorage[row];
}

u8* NewArray2D::Element(s32 row, s32 column) const
{
    u8* start = Row(row);
    if (!start || column < 0 || column >= mColumns || mElementSize <= 0)
        return nullptr;
    return start + u32(column) * u32(mElementSize);
}

void NewArray2D::FreeStorage()
{
    if (mStorage && sFree)
        sFree(mStorage);
    mStorage = nullptr;
}

// The new storage is zero-filled, so that no earlier heap contents reach a save.
s32 NewArray2D::Resize(s32 rows, s32 columns)
{
    // Same counts with storage present keep the old contents; only a new block is zeroed. The
    // element size is not compared here, which is why Reshape frees the storage first when it
    // differs.
    if (rows == mRows && columns == mColumns && mStorage)
        return 1;
    // Old contents are not carried over to the new shape, and they are gone even if the allocation
    // below fails.
    FreeStorage();
    mRows = rows;
    mColumns = columns;
    if (rows <= 0 || columns <= 0)
        return 1;

    const u64 total = StorageBytesOf(mElementSize, rows, columns);
    // The size is tested before the cast, since a total of 2^32 would otherwise be cut down to 0.
    // Saturated totals fail here too.
    void* block = total <= 0xFFFFFFFFu && sAllocate ? sAllocate(u32(total)) : nullptr;
    if (!block) {
        mRows = -1;
        mColumns = -1;
        return 0;
    }
    std::memset(block, 0, size_t(total));
    mStorage = static_cast<u8**>(block);
    u8* data = reinterpret_cast<u8*>(mStorage + rows);
    const u32 rowBytes = mElementSize > 0 ? u32(columns) * u32(mElementSize) : 0;
    for (s32 row = 0; row < rows; ++row)
        mStorage[row] = data + u64(u32(row)) * rowBytes;
    return 1;
}

bool NewArray2D::Reshape(s32 elementSize, s32 rows, s32 columns)
{
    // Storage of the same counts but another element size would be the wrong size: make it anew.
    if (elementSize != mElementSize)
        FreeStorage();
    mElementSize = elementSize;
    return Resize(rows, columns) == 1;
}

void NewArray2D::Fill(u8 byte)
{
    if (mRows > 0 && mColumns > 0 && mStorage)
        std::memset(Data(), byte, DataBytes());
}

void NewArray2D::CopyFrom(const NewArray2D* other)
{
    if (!other || other == this || other->mElementSize != mElementSize || other->mRows != mRows ||
        other->mColumns != mColumns || DataBytes() == 0 || !mStorage || !other->mStorage)
        return;
    std::memcpy(Data(), other->Data(), DataBytes());
}

void NewArray2D::CopyTo(NewArray2D* other) const
{
    if (other)
        other->CopyFrom(this);
}

bool NewArray2D::Stream(Recon& recon, u32 compress)
{
    const bool loading = recon.GetMode() == Recon::kLoad;
    u16 unused[2] = {0, 0};
    recon.StreamShorts(unused, 2);
    // Loading overwrites these locals, not the members, so a refused shape leaves the array as it
    // was unless Reshape itself fails.
    s32 shape[3] = {mRows, mColumns, mElementSize};
    recon.StreamLongs(shape, 3);
    // When loading, the stream's flag replaces the argument.
    u32 compressed = compress != 0 ? 1 : 0;
    recon.StreamWords(&compressed, 1);

    if (loading) {
        const u64 bytes = DataBytesOf(shape[2], shape[0], shape[1]);
        // In a packed stream each byte is charged one bit only, so 100 data bytes need 100 bits
        // left instead of 800. Compressed data is not held to this test because runs expand;
        // DecompressData checks each run instead.
        const u64 bitsEach = recon.IsPacked() ? 1 : 8;
        const bool refused = recon.GetError() != 0 || shape[2] < 0 ||
                             StorageBytesOf(shape[2], shape[0], shape[1]) > kMaxStoredArrayBytes ||
                             (compressed == 0 && bytes * bitsEach > ReconLimits::BitsLeft(recon));
        if (refused || !Reshape(shape[2], shape[0], shape[1])) {
            ReconLimits::FailShort(recon);
            return false;
        }
    }

    if (DataBytes() == 0)
        return true;
    if (compressed == 0)
        recon.StreamBytes(Data(), DataBytes());
    else if (!loading)
        CompressData(recon);
    else if (!DecompressData(recon))
        ReconLimits::FailShort(recon);
    // A save returns true whatever happened, so the caller has to read the stream's error, as
    // SaveAsResource does.
    return !loading || recon.GetError() == 0;
}

// Runs of more than seven equal bytes are repeats; everything between them goes into literal runs.
void NewArray2D::CompressData(Recon& recon)
{
    u8* data = Data();
    const u32 end = DataBytes();
    u32 p = 0;
    while (p < end) {
        u32 q = p;
        u32 run = 0;
        // Extends a literal run until a long repeat starts or the length limit is reached. For A,
        // B and ten Cs the first round writes code 2 with A and B, and the next writes 0x800A, C
        // and a pad.
        while (q < end) {
            run = RunAt(data, q, end);
            if (run > kRepeatThreshold || q - p >= kMaxArrayRun)
                break;
            q += run;
        }
        // Stopping without having moved can only mean that a long repeat starts at p.
        const bool repeat = q == p;
        u32 length = repeat ? run : q - p;
        // A literal run may overshoot, as when 32766 bytes are followed by 7 equal ones. The
        // excess is left for the next round, since p advances by the trimmed length.
        if (length > kMaxArrayRun)
            length = kMaxArrayRun;
        u16 code = u16(length | (repeat ? kRepeatRun : 0));
        recon.StreamShorts(&code, 1);
        recon.StreamBytes(data + p, repeat ? 1 : length);
        PadToEven(recon);
        p += length;
    }
}

bool NewArray2D::DecompressData(Recon& recon)
{
    u8* data = Data();
    const u32 end = DataBytes();
    u32 p = 0;
    while (p < end) {
        u16 code = 0;
        recon.StreamShorts(&code, 1);
        const u32 length = code & kMaxArrayRun;
        // A run that would pass the end of the array ends the load.
        if (recon.GetError() != 0 || length > end - p)
            return false;
        if (code & kRepeatRun) {
            u8 byte = 0;
            recon.StreamBytes(&byte, 1);
            std::memset(data + p, byte, length);
        } else {
            recon.StreamBytes(data + p, length);
        }
        PadToEven(recon);
        // One test covers both the data and the pad. Bytes already unpacked stay in the array when
        // the load fails.
        if (recon.GetError() != 0)
            return false;
        p += length;
    }
    return true;
}

s32 NewArray2D::SaveAsResource(ResFile& file, u32 type, s16 id, u32 compress)
{
    Recon recon;
    // The measuring pass must see the same data and the same flag as the saving pass, or the
    // blob's size would not fit.
    recon.InitMeasure();
    Stream(recon, compress);
    const u32 size = recon.GetPosition();
    ResourceBlob* blob = NewResourceBlob(size);
    if (!blob)
        return kResFileNoMemory;
    recon.Init(blob->data, size, Recon::kSave);
    Stream(recon, compress);
    if (recon.GetError() != 0) {
        FreeResourceBlob(blob);
        return kResFileBadChunk;
    }

    char buffer[256];
    FixedString name(buffer, sizeof buffer);
    name.Assign(mName.CStr());
    file.AddResource(blob, type, id, name, 0);
    const s32 error = file.GetLastError();
    // The blob is freed here only if the add failed; after a successful add it is left with the
    // file.
    if (error != kResFileOk)
        FreeResourceBlob(blob);
    return error;
}

s32 NewArray2D::LoadFromResource(ResFile& file, u32 type, s16 id)
{
    ResourceBlob* blob = file.FindResource(type, id, nullptr);
    if (!blob) {
        const s32 error = file.GetLastError();
        return error != kResFileOk ? error : kResFileNoSuchResource;
    }
    bool loaded = false;
    if (blob->data && blob->size >= 2) {
        // The raw form starts with its nonzero element size and the record with a zero word, so
        // this word tells them apart.
        if (EBE::Read16(blob->data) != 0) {
            loaded = ReadRawForm(blob->data, blob->size);
        } else {
            Recon recon;
            recon.Init(blob->data, blob->size, Recon::kLoad);
            loaded = Stream(recon, 0);
        }
    }
    // The blob goes back whether or not the load worked, and a failed load outranks the release's
    // code.
    const s32 released = file.ReleaseAndFree(blob);
    return loaded ? released : kResFileBadChunk;
}

bool NewArray2D::ReadRawForm(const u8* data, u32 size)
{
    if (size < kRawHeaderBytes)
        return false;
    const s32 elementSize = EBE::ReadS16(data);
    const s32 rows = EBE::ReadS16(data + 2);
    const s32 columns = EBE::ReadS16(data + 4);
    if (elementSize <= 0)
        return false;
    const u64 rowWords = rows > 0 ? u64(rows) * kRawRowWordBytes : 0;
    const u64 bytes = DataBytesOf(elementSize, rows, columns);
    // The storage test comes first and stops saturated sizes, so the sum cannot wrap. A 3 x 4
    // array of 2-byte elements needs 8 + 12 + 24 = 44 bytes; extra bytes at the end are accepted.
    if (StorageBytesOf(elementSize, rows, columns) > kMaxStoredArrayBytes ||
        kRawHeaderBytes + rowWords + bytes > size)
        return false;
    if (!Reshape(elementSize, rows, columns))
        return false;
    if (bytes != 0)
        std::memcpy(Data(), data + kRawHeaderBytes + rowWords, size_t(bytes));
    return true;
}
