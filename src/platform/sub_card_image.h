// One memory card's contents, and the image file that keeps them on the host.
//
// A card is `sectorCount` sectors of CARD_SECTOR_SIZE bytes. The first CARD_SYSTEM_SECTORS hold the file
// system; the rest hold file data, each file a chain of whole sectors. The image file is the card itself,
// sector by sector, all numbers big-endian:
//
//   sector 0, bytes 0..63   header: "CARDIMG\0", u32 version 1, u32 sector size (8192), u32 sector count,
//                           u16 encoding, reserved zeros, u32 CRC-32 at byte 60 (of bytes 0..59 and
//                           64..16383: the header, the directory and the block table)
//   sector 0, bytes 64..    directory: CARD_MAX_FILE entries of 64 bytes: name[32] (zero-padded, not
//                           terminated at 32 bytes), u32 length, u16 first sector, u16 sector count, u8
//                           flags (bit 0: in use), u8 banner format, u16 icon formats, u16 icon speeds,
//                           u16 reserved, u32 icon address, u32 comment address, 8 reserved bytes
//   sector 1                block table: one u16 per sector: 0 free, 0xFFFE system, 0xFFFF the last
//                           sector of a file, otherwise the file's next sector
//   sectors 2..4            reserved (zero)
//   sectors 5..             file data
//
// Parse is the one reader: it accepts only a complete, consistent image and never reads outside the bytes
// it is given. Serialise is the one writer.
#pragma once

#include <string>
#include <vector>
#include "sdk_card.h"
#include "sdk_types.h"

struct SubCardEntry {
    bool used = false;
    char name[CARD_FILENAME_MAX] = {};   // zero-padded; a 32-byte name has no terminator
    u32  length = 0;
    u16  firstSector = 0;
    u16  sectorCount = 0;
    u8   bannerFormat = 0;
    u16  iconFormat = 0;
    u16  iconSpeed = 0;
    u32  iconAddr = CARD_ADDR_NONE;
    u32  commentAddr = CARD_ADDR_NONE;
};

class SubCardImage {
public:
    static constexpr u32 kMinSectors = CARD_SYSTEM_SECTORS + 1;
    static constexpr u32 kMaxSectors = CARD_SECTOR_SIZE / 2;   // the block table fills one sector

    void    Format(u32 sectors, u16 encoding);   // an empty card
    bool    Parse(const u8* bytes, size_t size); // false (and the card unchanged) unless the image is sound
    std::vector<u8> Serialise() const;
    bool    Check() const;                       // the directory and the block table agree
    // The CRC-32 the header stores at byte 60 for an image whose first two sectors are `bytes`.
    static u32 HeaderCrc(const u8* bytes);

    u32     SectorCount() const { return sectorCount_; }
    u16     Encoding() const { return encoding_; }
    void    SetEncoding(u16 encoding) { encoding_ = encoding; }
    SubCardEntry&       Entry(s32 fileNo) { return dir_[fileNo]; }
    const SubCardEntry& Entry(s32 fileNo) const { return dir_[fileNo]; }

    s32     Find(const char* name) const;       // the entry of that name, or -1
    s32     FreeEntry() const;                  // an unused entry, or -1
    s32     FreeEntries() const;
    u32     FreeSectors() const;
    // Gives the entry `count` free sectors, zero-filled; false when the card has too few.
    bool    Allocate(s32 fileNo, u16 count);
    void    Release(s32 fileNo);                // frees the entry and its sectors
    // Copies between the file's bytes [offset, offset + length) and `buf`; the range must lie in the file.
    void    ReadFile(s32 fileNo, u32 offset, u32 length, void* buf) const;
    void    WriteFile(s32 fileNo, u32 offset, u32 length, const void* buf);

private:
    bool    Chain(const SubCardEntry& e, std::vector<u16>* sectors) const;

    u32               sectorCount_ = 0;
    u16               encoding_ = CARD_ENCODE_ANSI;
    SubCardEntry      dir_[CARD_MAX_FILE];
    std::vector<u16>  table_;   // block table, one entry per sector
    std::vector<u8>   data_;    // every sector, the system ones unused
};

// Names compare as the card stores them: up to CARD_FILENAME_MAX bytes.
bool SubCardNameEquals(const char stored[CARD_FILENAME_MAX], const char* name);
