// The stored forms of the neighbourhood file: the save layout, the block header, block checking and
// unpacking, and the thumbnail picture forms.
//
// A save image is a sequence of fixed-size entries described by a table of rows (each row a number of
// entries of one size). Every part, thumbnail and house entry holds one block: a 28-byte header of seven
// u32 fields (kind, header size, unpacked size, packed size, checksum, payload version, entry count), then
// the packed payload. The header, the block directory and the thumbnail palette are little-endian in the
// disc's default file and big-endian (the console's own order) in the save cache and on the card; the
// chunk bytes are the same in both.
//
// Contract a caller can rely on:
// - Stored bytes are untrusted. `UnpackBlock` checks every size against the bytes given before it reads:
//   header size 28, packed size within what is left, the checksum, payload version 7 or 8, an unpacked size
//   under a cap, the unpacker's output of exactly that size; a refused block answers null and reads
//   nothing beyond its input.
// - `ReadDirectory` checks that the directory fits the unpacked area and that every chunk lies inside it.
// - Thumbnail packing never reads past the picture it is given; unpacking never writes past its output.
// Everything here is pure and runs on any thread.
#pragma once

#include "base/e_types.h"

// Result codes of the neighbourhood file's loads and saves.
constexpr s32 kNghOk      = 1;
constexpr s32 kNghFailed  = 0;
constexpr s32 kNghRefused = -4;   // a block's checksum, version or size is wrong, or packing failed

// ---- Save layout -------------------------------------------------------------------------------------

struct SaveLayoutRow {
    u32 count;        // entries in the row; 0 ends a table
    u32 entrySize;
    u32 offset;       // the sum of the totals of the rows before
    u32 total;        // count x entry size
    u32 tag;          // user-data rows: the handler's tag, else 0
    u32 firstTag;     // user-data rows: the tag of the row's first entry (the next ones count up)
};

struct SaveLayoutEntry {
    u32 index;        // 0-based over the whole layout
    u32 offset;       // byte offset in the image
    u32 size;         // the entry size
    u32 row;
    u32 rowTag;       // 0 unless a user-data row
    u32 entryTag;     // 0 unless a user-data row
};

struct SaveLayout {
    u32                  payloadVersion;
    const SaveLayoutRow* rows;
    u32                  rowCount;
    u32                  entryCount;
    u32                  totalSize;
    u32                  largestEntry;

    bool EntryAt(u32 index, SaveLayoutEntry& out) const;        // false past the last entry
    bool EntryAtOffset(u32 offset, SaveLayoutEntry& out) const; // false unless an entry starts there

    static const SaveLayout& Version8();                        // the layout written
    static const SaveLayout& Version7();                        // 4 thumbnail entries; read from old files only
};

// Offsets and sizes of the version-8 layout.
constexpr u32 kNghSaveSize          = 1204224;
constexpr u32 kNghHeaderEntry       = 0;
constexpr u32 kNghHeaderEntrySize   = 16384;
constexpr u32 kNghSettingsOffset    = 8192;
constexpr u32 kNghSettingsSize      = 8192;
constexpr u32 kNghMarkerOffset      = 16384;
constexpr u32 kNghMarkerSize        = 8192;
constexpr u32 kNghPart0Offset       = 24576;
constexpr u32 kNghPart0Size         = 8192;
constexpr u32 kNghPart1Offset       = 32768;
constexpr u32 kNghPart1Size         = 40960;
constexpr u32 kNghThumbnailOffset   = 73728;
constexpr u32 kNghThumbnailSize     = 2048;
constexpr u32 kNghThumbnailCount    = 36;
constexpr u32 kNghThumbnailRowSize  = kNghThumbnailCount * kNghThumbnailSize;   // 73728
constexpr u32 kNghHouseOffset       = 147456;
constexpr u32 kNghHouseSize         = 65536;
constexpr u32 kNghHouseCount        = 16;
constexpr u32 kNghLargestEntry      = kNghHouseSize;
constexpr u32 kNghUserDataSize      = 1024;
constexpr u32 kNghSaveComplete      = 0xDEADBEEF;   // the marker's first word after a finished write

constexpr u32 NghHouseOffset(u32 house) { return kNghHouseOffset + (house - 1) * kNghHouseSize; }
constexpr u32 NghThumbnailOffset(u32 slot) { return kNghThumbnailOffset + (slot - 1) * kNghThumbnailSize; }

// ---- Block header ------------------------------------------------------------------------------------

enum class NghByteOrder { Disc, Native };   // little-endian in the disc file, big-endian in the cache

constexpr u32 kNghBlockHeaderSize    = 28;
constexpr u32 kNghChecksumField      = 16;
constexpr u32 kNghVersionField       = 20;
constexpr u32 kNghPayloadVersion     = 8;
constexpr u32 kNghOldPayloadVersion  = 7;
constexpr u32 kNghDirectoryEntrySize = 14;
constexpr u32 kNghMaxUnpackedSize    = 1u << 20;   // above what any entry's LZSS payload expands to

enum NghBlockKind : u32 { kNghPart0Block = 0, kNghPart1Block = 1, kNghThumbnailBlock = 2, kNghHouseBlock = 3 };

struct NghBlockHeader {
    u32 kind;
    u32 headerSize;
    u32 unpackedSize;
    u32 packedSize;
    u32 checksum;
    u32 version;
    u32 entryCount;   // a thumbnail's type id

    static NghBlockHeader Read(const u8* bytes, NghByteOrder order);   // 28 bytes
    void                  Write(u8* bytes, NghByteOrder order) const;
};

u32  NghRead32(const u8* p, NghByteOrder order);
u16  NghRead16(const u8* p, NghByteOrder order);
void NghWrite32(u8* p, u32 value, NghByteOrder order);
void NghWrite16(u8* p, u16 value, NghByteOrder order);

// Turns the seven header fields of a block round between the two orders.
void NghSwapBlockHeader(u8* block);

// CRC-32 of the first `length` bytes of a block with its checksum field taken as 0 (the field is restored).
u32  NghBlockChecksum(u8* block, u32 length);

// The block's used size (header size + packed size) when its header is sound for an entry of `entrySize`
// bytes: header size 28 and the packed payload inside the entry. 0 otherwise.
u32  NghUsedSize(const NghBlockHeader& header, u32 entrySize);

// ---- Unpacking ---------------------------------------------------------------------------------------

// An unpacked block: the header (native order) and the unpacked area after it, in one VMHeap buffer.
struct NghUnpackedBlock {
    u8*            bytes = nullptr;   // header + unpacked area
    NghBlockHeader header{};

    ~NghUnpackedBlock();
    void Release();
    const u8* Area() const { return bytes + kNghBlockHeaderSize; }
};

// Verifies the block held in the first `available` bytes of `block` (header order as `order` says) and
// unpacks it: LZSS for parts and houses, the thumbnail unpacker for kind 2 (whose disc form is rearranged
// into tiles with the palette's red and blue exchanged). `block` is only read, its checksum field zeroed
// for the computation and restored. kNghOk or kNghRefused.
s32  NghUnpackBlock(u8* block, u32 available, NghByteOrder order, NghUnpackedBlock& out);

// Rewrites the disc-order block held in the first `entrySize` bytes of `block` in the cache's own order, as
// the cache's savers write it: unpacked, its directory words (a thumbnail: its picture) turned round, packed
// again into the same entry, the header native with a fresh checksum. kNghOk with the used size, or
// kNghRefused (the block unchanged) when it does not unpack or its directory does not hold.
s32  NghBlockToNative(u8* block, u32 entrySize, u32* used);

struct NghDirectoryEntry {
    u32 type;
    u32 offset;   // from the start of the block, header included
    u32 size;
    u16 id;
};

// Reads entry `index` of the directory of an unpacked block; `ValidDirectory` must have accepted it.
NghDirectoryEntry NghReadDirectoryEntry(const NghUnpackedBlock& block, u32 index, NghByteOrder order);
// The directory of N entries fits the unpacked area and every chunk lies inside the area.
bool              NghValidDirectory(const NghUnpackedBlock& block, NghByteOrder order);

// ---- Thumbnails --------------------------------------------------------------------------------------

constexpr u32 kThumbnailRawSize      = 2060;   // recon blob header, 32x32 indices, 256 palette entries
constexpr u32 kThumbnailHeaderBytes  = 12;
constexpr u32 kThumbnailIndexBytes   = 1024;
constexpr u32 kThumbnailPaletteBytes = 1024;
constexpr u32 kThumbnailPaletteForm  = 1837;   // 1 + 12 + 1024 + 3 x 256 + 32
constexpr u8  kThumbnailStoredMarker = 0;
constexpr u8  kThumbnailPaletteMarker = 2;
constexpr u32 kThumbnailMaxStored    = kNghThumbnailSize - kNghBlockHeaderSize - 1;   // 2019 raw bytes

// Packs a raw picture of `size` bytes into `out` (room for `capacity` bytes): the palette form for a picture
// of 2060 bytes or more (its first 2060 bytes), the stored form for 1..2019 bytes. The packed size, or -1
// when the picture cannot be packed into the room (2020 to 2059 bytes, or too little room).
s32  PackThumbnail(const u8* raw, u32 size, u8* out, u32 capacity);
// Unpacks `packedSize` bytes into `out` (room for `capacity`): the number of raw bytes, -1 when refused.
s32  UnpackThumbnail(const u8* packed, u32 packedSize, u8* out, u32 capacity);
// Rearranges a disc-form picture (row-major indices, palette entries with bytes 0 and 2 exchanged) into
// the memory form, as far as `size` bytes hold it.
void ThumbnailFromDiscForm(u8* raw, u32 size);
// The opposite (the test builders write disc files with it).
void ThumbnailToDiscForm(u8* raw, u32 size);
