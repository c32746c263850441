/*
 * Turns the stored bytes of a neighbourhood file into usable data and back. Two compile-time
 * tables give the place of each entry in an image, and the lookups walk their rows by index or by
 * offset. A stored block passes through NghUnpackBlock, which checks it and expands it into a heap
 * buffer; directory reads then work on that buffer in the byte order of the source.
 * NghBlockToNative takes the same path and packs the result again into the same entry. The picture
 * functions at the end serve both for blocks of kind 2.
 */
#include "simulator/core/nghlayout.h"

#include <cstring>

#include "base/e_endian.h"
#include "io/e_lzss.h"
#include "memory/e_heap.h"
#include "simulator/core/resfile.h"
#include "text/e_crc.h"

// ---- Save layout -------------------------------------------------------------------------------------

namespace {

constexpr u32 kTagUidR = MakeResType("UidR");
constexpr u32 kTagUid1 = MakeResType("Uid1");
constexpr u32 kTagUixx = MakeResType("Uixx");
constexpr u32 kTagUix1 = MakeResType("Uix1");

// Offsets and totals are filled in from the counts and sizes, as the rows are laid end to end.
template <u32 N>
struct LayoutTable {
    // One row more than given: the last has count 0 and an offset equal to the total size, so a
    // walk can stop on it without knowing N.
    SaveLayoutRow rows[N + 1];
    // Points at the rows of this same object, so a copy of the table would still refer to the
    // original's rows.
    SaveLayout    layout;

    constexpr LayoutTable(u32 version, const SaveLayoutRow (&given)[N]) : rows{}, layout{}
    {
        u32 offset = 0;
        u32 entries = 0;
        u32 largest = 0;
        for (u32 i = 0; i < N; ++i) {
            rows[i] = given[i];
            // The offset and total passed in the given rows are ignored. For kRows8 the first four
            // rows add up to 73728, where the 36 thumbnails begin, and these add another 73728, so
            // the houses begin at 147456.
            rows[i].offset = offset;
            rows[i].total = given[i].count * given[i].entrySize;
            offset += rows[i].total;
            entries += given[i].count;
            largest = given[i].entrySize > largest ? given[i].entrySize : largest;
        }
        rows[N] = SaveLayoutRow{0, 0, offset, 0, 0, 0};
        layout = SaveLayout{version, rows, N, entries, offset, largest};
    }
};

constexpr SaveLayoutRow kRows8[] = {
    {1, 16384, 0, 0, 0, 0},   {1, 8192, 0, 0, 0, 0},  {1, 8192, 0, 0, 0, 0},
    {1, 40960, 0, 0, 0, 0},   {36, 2048, 0, 0, 0, 0}, {16, 65536, 0, 0, 0, 0},
    {4, 1024, 0, 0, kTagUidR, kTagUid1},              {4, 1024, 0, 0, kTagUixx, kTagUix1},
};
// Differs from kRows8 only in row 4, with 4 entries in place of 36. The 32 entries fewer, of 2048
// bytes each, move every later row 65536 bytes towards the start, so the houses begin at 81920.
constexpr SaveLayoutRow kRows7[] = {
    {1, 16384, 0, 0, 0, 0},   {1, 8192, 0, 0, 0, 0},  {1, 8192, 0, 0, 0, 0},
    {1, 40960, 0, 0, 0, 0},   {4, 2048, 0, 0, 0, 0},  {16, 65536, 0, 0, 0, 0},
    {4, 1024, 0, 0, kTagUidR, kTagUid1},              {4, 1024, 0, 0, kTagUixx, kTagUix1},
};

constexpr LayoutTable<8> kLayout8(kNghPayloadVersion, kRows8);
constexpr LayoutTable<8> kLayout7(kNghOldPayloadVersion, kRows7);

static_assert(kLayout8.layout.totalSize == kNghSaveSize, "the card file is 147 blocks of 8192 bytes");
static_assert(kLayout8.layout.entryCount == 64 && kLayout8.layout.largestEntry == kNghLargestEntry);
static_assert(kLayout8.rows[4].offset == kNghThumbnailOffset && kLayout8.rows[5].offset == kNghHouseOffset);
static_assert(kLayout8.rows[6].offset == 1196032 && kLayout8.rows[7].offset == 1200128);
static_assert(kLayout7.layout.totalSize == 1138688 && kLayout7.rows[5].offset == 81920);
static_assert(kLayout7.layout.entryCount == 32);

} // namespace

const SaveLayout& SaveLayout::Version8() { return kLayout8.layout; }
const SaveLayout& SaveLayout::Version7() { return kLayout7.layout; }

bool SaveLayout::EntryAt(u32 index, SaveLayoutEntry& out) const
{
    // Index of the current row's first entry. In version 8, index 5 passes four rows of one entry,
    // lands in row 4 with inRow 1 and gets offset 73728 + 2048 = 75776.
    u32 first = 0;
    for (u32 r = 0; r < rowCount; ++r) {
        const SaveLayoutRow& row = rows[r];
        if (index < first + row.count) {
            const u32 inRow = index - first;
            out = SaveLayoutEntry{index, row.offset + inRow * row.entrySize, row.entrySize, r, row.tag,
                                  row.tag ? row.firstTag + inRow : 0};
            return true;
        }
        first += row.count;
    }
    return false;
}

bool SaveLayout::EntryAtOffset(u32 offset, SaveLayoutEntry& out) const
{
    u32 first = 0;
    for (u32 r = 0; r < rowCount; ++r) {
        const SaveLayoutRow& row = rows[r];
        if (offset >= row.offset && offset - row.offset < row.total) {
            const u32 inRow = (offset - row.offset) / row.entrySize;
            // An offset inside an entry is refused rather than rounded down: in version 8, 75776
            // gives index 5, while 8192 lies halfway through the first 16384-byte entry and gives
            // false.
            if ((offset - row.offset) % row.entrySize != 0)
                return false;
            return EntryAt(first + inRow, out);
        }
        first += row.count;
    }
    return false;
}

// ---- Block header ------------------------------------------------------------------------------------

u32 NghRead32(const u8* p, NghByteOrder order)
{
    return order == NghByteOrder::Native ? EBE::Read32(p) : ELE::Read32(p);
}

u16 NghRead16(const u8* p, NghByteOrder order)
{
    return order == NghByteOrder::Native ? EBE::Read16(p) : ELE::Read16(p);
}

void NghWrite32(u8* p, u32 value, NghByteOrder order)
{
    if (order == NghByteOrder::Native)
        EBE::Write32(p, value);
    else
        ELE::Write32(p, value);
}

void NghWrite16(u8* p, u16 value, NghByteOrder order)
{
    if (order == NghByteOrder::Native)
        EBE::Write16(p, value);
    else
        ELE::Write16(p, value);
}

NghBlockHeader NghBlockHeader::Read(const u8* bytes, NghByteOrder order)
{
    NghBlockHeader h;
    h.kind = NghRead32(bytes + 0, order);
    h.headerSize = NghRead32(bytes + 4, order);
    h.unpackedSize = NghRead32(bytes + 8, order);
    h.packedSize = NghRead32(bytes + 12, order);
    h.checksum = NghRead32(bytes + 16, order);
    h.version = NghRead32(bytes + 20, order);
    h.entryCount = NghRead32(bytes + 24, order);
    return h;
}

void NghBlockHeader::Write(u8* bytes, NghByteOrder order) const
{
    NghWrite32(bytes + 0, kind, order);
    NghWrite32(bytes + 4, headerSize, order);
    NghWrite32(bytes + 8, unpackedSize, order);
    NghWrite32(bytes + 12, packedSize, order);
    NghWrite32(bytes + 16, checksum, order);
    NghWrite32(bytes + 20, version, order);
    NghWrite32(bytes + 24, entryCount, order);
}

void NghSwapBlockHeader(u8* block)
{
    // The whole header is read into a temporary before the first byte is written, so the swap
    // works in place. The checksum number is carried over, not recomputed, although the CRC covers
    // the header bytes in their stored order.
    NghBlockHeader::Read(block, NghByteOrder::Disc).Write(block, NghByteOrder::Native);
}

u32 NghBlockChecksum(u8* block, u32 length)
{
    // The field is cleared in the block itself, so the block must be writable, must hold at least
    // 20 bytes whatever length says, and must not be read by another thread meanwhile.
    u8 field[4];
    std::memcpy(field, block + kNghChecksumField, 4);
    std::memset(block + kNghChecksumField, 0, 4);
    const u32 crc = ECrc32::OfBuffer(block, length);
    std::memcpy(block + kNghChecksumField, field, 4);
    return crc;
}

u32 NghUsedSize(const NghBlockHeader& header, u32 entrySize)
{
    // Testing entrySize here keeps the subtraction below from wrapping. A bare header gives 28, so
    // 0 can only mean refusal; a 2048-byte entry takes at most 2020 packed bytes.
    if (header.headerSize != kNghBlockHeaderSize || entrySize < kNghBlockHeaderSize)
        return 0;
    if (header.packedSize > entrySize - kNghBlockHeaderSize)
        return 0;
    return kNghBlockHeaderSize + header.packedSize;
}

// ---- Unpacking ---------------------------------------------------------------------------------------

NghUnpackedBlock::~NghUnpackedBlock()
{
    Release();
}

void NghUnpackedBlock::Release()
{
    if (bytes)
        EHeap::GetVMHeap()->Free(bytes);
    bytes = nullptr;
}

s32 NghUnpackBlock(u8* block, u32 available, NghByteOrder order, NghUnpackedBlock& out)
{
    // Whatever out held is freed before any check, so after a refusal out.bytes is null.
    out.Release();
    if (available < kNghBlockHeaderSize)
        return kNghRefused;
    NghBlockHeader header = NghBlockHeader::Read(block, order);
    const u32 used = NghUsedSize(header, available);
    if (used == 0 || NghBlockChecksum(block, used) != header.checksum)
        return kNghRefused;
    if (header.version != kNghPayloadVersion && header.version != kNghOldPayloadVersion)
        return kNghRefused;
    // The cap keeps a number in the header from asking for a huge buffer and the sum below from
    // overflowing.
    if (header.unpackedSize > kNghMaxUnpackedSize)
        return kNghRefused;

    u8* bytes = static_cast<u8*>(EHeap::GetVMHeap()->AllocAligned(kNghBlockHeaderSize + header.unpackedSize, 64));
    if (!bytes)
        return kNghRefused;
    // The header copy is native from here on, but the area keeps the byte order of the source, so
    // directory reads must still be given that order.
    header.Write(bytes, NghByteOrder::Native);
    u8* area = bytes + kNghBlockHeaderSize;
    const u8* payload = block + kNghBlockHeaderSize;
    s32 produced;
    if (header.kind == kNghThumbnailBlock)
        produced = UnpackThumbnail(payload, header.packedSize, area, header.unpackedSize);
    else if (header.unpackedSize == 0)
        produced = 0;   // an empty area: nothing to expand, and the codec answers -1 for no room
    else
        produced = ELzss::Decompress(payload, header.packedSize, area, header.unpackedSize);
    // A negative result and a short one are both refused, so the area is full whenever the
    // function succeeds.
    if (produced < 0 || u32(produced) != header.unpackedSize) {
        EHeap::GetVMHeap()->Free(bytes);
        return kNghRefused;
    }
    if (header.kind == kNghThumbnailBlock && order == NghByteOrder::Disc && header.unpackedSize != 0)
        ThumbnailFromDiscForm(area, header.unpackedSize);
    out.bytes = bytes;
    out.header = header;
    return kNghOk;
}

NghDirectoryEntry NghReadDirectoryEntry(const NghUnpackedBlock& block, u32 index, NghByteOrder order)
{
    const u32 n = block.header.entryCount;
    const u8* area = block.Area();
    NghDirectoryEntry e;
    // The directory is four arrays in a row, not an array of records. With 33 entries the types
    // start at 0, the offsets at 132, the sizes at 264 and the ids at 396, ending at 462 = 33 x
    // 14.
    e.type = NghRead32(area + 4 * index, order);
    e.offset = NghRead32(area + 4 * n + 4 * index, order);
    e.size = NghRead32(area + 8 * n + 4 * index, order);
    e.id = NghRead16(area + 12 * n + 2 * index, order);
    return e;
}

bool NghValidDirectory(const NghUnpackedBlock& block, NghByteOrder order)
{
    // 64-bit arithmetic, because entryCount and each entry's offset and size are full 32-bit
    // numbers from the block, and their product or sum could wrap. An empty area with 0 entries
    // passes.
    const u64 n = block.header.entryCount;
    const u64 area = block.header.unpackedSize;
    if (n * kNghDirectoryEntrySize > area)
        return false;
    for (u32 i = 0; i < n; ++i) {
        const NghDirectoryEntry e = NghReadDirectoryEntry(block, i, order);
        if (e.offset < kNghBlockHeaderSize || u64(e.offset) + e.size > kNghBlockHeaderSize + area)
            return false;
    }
    return true;
}

s32 NghBlockToNative(u8* block, u32 entrySize, u32* used)
{
    NghUnpackedBlock unpacked;
    if (NghUnpackBlock(block, entrySize, NghByteOrder::Disc, unpacked) != kNghOk)
        return kNghRefused;
    // A copy, edited to describe the new packing and written over the block only once that has
    // succeeded. The version is kept, so a version 7 block stays version 7.
    NghBlockHeader header = unpacked.header;
    u8* area = unpacked.bytes + kNghBlockHeaderSize;
    const u32 room = entrySize - kNghBlockHeaderSize;
    u8* out = block + kNghBlockHeaderSize;
    s32 packed = 0;
    if (header.kind == kNghThumbnailBlock) {
        // The unpacker gave the picture's memory form; an entry without a picture stays a bare header.
        if (header.packedSize != 0 && header.unpackedSize != 0) {
            u8* scratch = static_cast<u8*>(EHeap::GetVMHeap()->Alloc(room));
            if (!scratch)
                return kNghRefused;
            packed = PackThumbnail(area, header.unpackedSize, scratch, room);
            if (packed > 0) {
                // The old payload may have been longer, so the whole room is cleared before the
                // new bytes go in.
                std::memset(out, 0, room);
                std::memcpy(out, scratch, u32(packed));
            }
            EHeap::GetVMHeap()->Free(scratch);
            if (packed < 1)
                return kNghRefused;
            // The palette form always unpacks to the 2060 bytes it was made from.
            if (out[0] == kThumbnailPaletteMarker)
                header.unpackedSize = kThumbnailRawSize;
        } else {
            header.packedSize = 0;
            header.unpackedSize = 0;
        }
    } else {
        if (!NghValidDirectory(unpacked, NghByteOrder::Disc))
            return kNghRefused;
        const u32 n = header.entryCount;
        for (u32 i = 0; i < n; ++i) {
            // Entry i is read in full before its own four fields are overwritten, and no two
            // entries share a field, so the turn can be made in place.
            const NghDirectoryEntry e = NghReadDirectoryEntry(unpacked, i, NghByteOrder::Disc);
            NghWrite32(area + 4 * i, e.type, NghByteOrder::Native);
            NghWrite32(area + 4 * n + 4 * i, e.offset, NghByteOrder::Native);
            NghWrite32(area + 8 * n + 4 * i, e.size, NghByteOrder::Native);
            NghWrite16(area + 12 * n + 2 * i, e.id, NghByteOrder::Native);
        }
        // An empty lot has no area to compress; packed stays 0 and the entry becomes a bare native
        // header.
        if (header.unpackedSize != 0) {
            // Packed beside the entry first: a block that no longer fits leaves the entry as it was.
            u8* scratch = static_cast<u8*>(EHeap::GetVMHeap()->Alloc(room));
            if (!scratch)
                return kNghRefused;
            packed = ELzss::Compress(area, header.unpackedSize, scratch, room);
            if (packed > 0) {
                std::memset(out, 0, room);
                std::memcpy(out, scratch, u32(packed));
            }
            EHeap::GetVMHeap()->Free(scratch);
            if (packed <= 0)
                return kNghRefused;
        }
    }
    header.packedSize = u32(packed);
    header.checksum = 0;
    header.Write(block, NghByteOrder::Native);
    // The CRC covers the header in its new order, so the header is written once to be summed and
    // again to take the result.
    header.checksum = NghBlockChecksum(block, kNghBlockHeaderSize + header.packedSize);
    header.Write(block, NghByteOrder::Native);
    *used = kNghBlockHeaderSize + header.packedSize;
    return kNghOk;
}

// ---- Thumbnails --------------------------------------------------------------------------------------

namespace {

constexpr u32 kPictureSide = 32;
constexpr u32 kTileWidth = 8;
constexpr u32 kTileHeight = 4;
constexpr u32 kPaletteEntries = 256;
constexpr u32 kIndicesAt = kThumbnailHeaderBytes;
constexpr u32 kPaletteAt = kThumbnailHeaderBytes + kThumbnailIndexBytes;
constexpr u32 kMaskBytes = kPaletteEntries / 8;
static_assert(1 + kThumbnailHeaderBytes + kThumbnailIndexBytes + 3 * kPaletteEntries + kMaskBytes
              == kThumbnailPaletteForm);
static_assert(kPaletteAt + kThumbnailPaletteBytes == kThumbnailRawSize);

// The tiled position of pixel (x, y): tile rows top to bottom, tiles left to right, 4 rows of 8 in each.
u32 TiledOffset(u32 x, u32 y)
{
    // Pixel (10, 6) lies in tile 1 x 4 + 1 = 5, so its position is 5 x 32 + 2 x 8 + 2 = 178,
    // against 202 in row order.
    const u32 tile = (y / kTileHeight) * (kPictureSide / kTileWidth) + x / kTileWidth;
    return tile * kTileWidth * kTileHeight + (y % kTileHeight) * kTileWidth + x % kTileWidth;
}

void ConvertIndices(u8* raw, u32 size, bool toTiles)
{
    if (size < kIndicesAt + kThumbnailIndexBytes)
        return;
    u8 copy[kThumbnailIndexBytes];
    std::memcpy(copy, raw + kIndicesAt, sizeof copy);
    for (u32 y = 0; y < kPictureSide; ++y)
        for (u32 x = 0; x < kPictureSide; ++x) {
            const u32 rowMajor = y * kPictureSide + x;
            if (toTiles)
                raw[kIndicesAt + TiledOffset(x, y)] = copy[rowMajor];
            else
                raw[kIndicesAt + rowMajor] = copy[TiledOffset(x, y)];
        }
}

void ExchangePaletteBytes(u8* raw, u32 size)
{
    // Stops at the last entry that lies wholly inside size: 1046 bytes hold two entries and leave
    // the last 2 bytes alone. Doing it twice restores the picture, so both directions share it.
    for (u32 i = 0; i < kPaletteEntries && kPaletteAt + 4 * i + 4 <= size; ++i) {
        u8* entry = raw + kPaletteAt + 4 * i;
        const u8 first = entry[0];
        entry[0] = entry[2];
        entry[2] = first;
    }
}

} // namespace

void ThumbnailFromDiscForm(u8* raw, u32 size)
{
    ConvertIndices(raw, size, true);
    ExchangePaletteBytes(raw, size);
}

void ThumbnailToDiscForm(u8* raw, u32 size)
{
    ConvertIndices(raw, size, false);
    ExchangePaletteBytes(raw, size);
}

s32 PackThumbnail(const u8* raw, u32 size, u8* out, u32 capacity)
{
    if (size >= kThumbnailRawSize) {
        if (capacity < kThumbnailPaletteForm)
            return -1;
        u8* p = out;
        *p++ = kThumbnailPaletteMarker;
        std::memcpy(p, raw, kThumbnailHeaderBytes + kThumbnailIndexBytes);
        p += kThumbnailHeaderBytes + kThumbnailIndexBytes;
        u8* mask = p + 3 * kPaletteEntries;
        std::memset(mask, 0, kMaskBytes);
        for (u32 i = 0; i < kPaletteEntries; ++i) {
            const u8* entry = raw + kPaletteAt + 4 * i;
            *p++ = entry[2];
            *p++ = entry[1];
            *p++ = entry[0];
            // Alpha shrinks to one bit, so 128 comes back as 255 and only 0 stays 0. Entry 10 sets
            // bit 2 of mask byte 1.
            if (entry[3] != 0)
                mask[i >> 3] = u8(mask[i >> 3] | (1u << (i & 7)));
        }
        return s32(kThumbnailPaletteForm);
    }
    // A stored form of 2020 bytes or more would overrun a 2048-byte entry; pictures of 2048 to 2059 bytes
    // are too short for the palette form, which reads 2060.
    if (size == 0 || size > kThumbnailMaxStored || u64(size) + 1 > capacity)
        return -1;
    out[0] = kThumbnailStoredMarker;
    std::memcpy(out + 1, raw, size);
    return s32(size + 1);
}

s32 UnpackThumbnail(const u8* packed, u32 packedSize, u8* out, u32 capacity)
{
    // No packed bytes are valid only for a picture of no bytes, the bare header of an empty slot.
    if (packedSize == 0)
        return capacity == 0 ? 0 : -1;
    if (packed[0] == kThumbnailStoredMarker) {
        const u32 size = packedSize - 1;
        if (size > capacity)
            return -1;
        std::memcpy(out, packed + 1, size);
        return s32(size);
    }
    // The palette form yields exactly 2060 bytes, so NghUnpackBlock accepts it only when the
    // header's unpacked size is that number.
    if (packed[0] != kThumbnailPaletteMarker || packedSize < kThumbnailPaletteForm || capacity < kThumbnailRawSize)
        return -1;
    const u8* p = packed + 1;
    std::memcpy(out, p, kThumbnailHeaderBytes + kThumbnailIndexBytes);
    p += kThumbnailHeaderBytes + kThumbnailIndexBytes;
    const u8* mask = p + 3 * kPaletteEntries;
    for (u32 i = 0; i < kPaletteEntries; ++i) {
        u8* entry = out + kPaletteAt + 4 * i;
        entry[0] = p[3 * i + 2];
        entry[1] = p[3 * i + 1];
        entry[2] = p[3 * i + 0];
        entry[3] = (mask[i >> 3] >> (i & 7)) & 1 ? 255 : 0;
    }
    return s32(kThumbnailRawSize);
}
