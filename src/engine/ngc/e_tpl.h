// Texture palette files (TPL), the console's texture container, read as far as the memory-card header
// needs them: the version, the image table and each image's pixel data.
//
// Layout, big-endian, every offset counted from the start of the file:
//   header         u32 version (2142000), u32 image count, u32 offset of the image table
//   image table    8 bytes an image: u32 offset of the image header, u32 offset of the palette header (0: none)
//   image header   u32 offset of the pixel data at byte 8, unpacked flag (u8) at byte 35
//   palette header unpacked flag (u8) at byte 2, u32 offset of the palette data at byte 8
//
// The loaded bytes are never rewritten: offsets are resolved against the buffer each time they are used and
// checked against the file's length, so the unpacked flags keep the meaning the file gave them and a short
// or corrupt file yields "no image" instead of a read out of bounds. Only a wrong version stops the program (the card manager's UnpackTpl),
// since nothing sensible can be read from such a file.
#pragma once

#include "base/e_types.h"

constexpr u32 kTplVersion          = 2142000;
constexpr u32 kTplHeaderSize       = 12;
constexpr u32 kTplTableEntrySize   = 8;
constexpr u32 kTplImageHeaderSize  = 36;
constexpr u32 kTplPaletteHeaderSize = 12;

// A TPL file loaded into memory.
struct ETplFile {
    u8* data;   // MainHeap block, 32-byte aligned, the file's length rounded up to 32 bytes
    u32 size;   // the file's length
};

// One image table entry: offsets from the start of the file, 0 when absent.
struct ETplImageEntry {
    u32 imageHeader;
    u32 paletteHeader;
};

// The reader. Every function accepts any bytes: counts and offsets are checked before they are used.
class ETpl {
public:
    static bool IsTpl(const ETplFile& file);                                       // the version is right
    static u32  GetImageCount(const ETplFile& file);                               // 0 for a short file
    static bool GetImage(const ETplFile& file, u32 n, ETplImageEntry* entry);      // false: no such entry
    // The first `length` bytes of image n's pixel data, or null when the image is absent or the file ends
    // before them.
    static const u8* GetImageData(const ETplFile& file, u32 n, u32 length);
    // Checks every table entry, header and data offset against the file, logging each one out of bounds;
    // true when all are inside.
    static bool Validate(const ETplFile& file, const char* name);
};
