// The TPL reader: every field read goes through a bounds check against the file's length.
#include "ngc/e_tpl.h"

#include "base/e_endian.h"
#include "text/e_log.h"

namespace {

// True when [offset, offset + length) lies inside the file; no overflow for any 32-bit values.
bool Inside(const ETplFile& file, u32 offset, u32 length)
{
    // The offset is tested first so that the subtraction cannot go below zero. Adding instead
    // would wrap: offset 0xFFFFFFFC plus length 8 gives 4.
    return file.data && offset <= file.size && length <= file.size - offset;
}

// Leaves *value alone on failure, which is why callers set their variables to 0 beforehand.
bool ReadU32(const ETplFile& file, u32 offset, u32* value)
{
    if (!Inside(file, offset, 4))
        return false;
    *value = EBE::Read32(file.data + offset);
    return true;
}

} // namespace

bool ETpl::IsTpl(const ETplFile& file)
{
    u32 version = 0;
    return ReadU32(file, 0, &version) && version == kTplVersion;
}

u32 ETpl::GetImageCount(const ETplFile& file)
{
    u32 count = 0;
    return ReadU32(file, 4, &count) ? count : 0;
}

bool ETpl::GetImage(const ETplFile& file, u32 n, ETplImageEntry* entry)
{
    u32 count = 0, table = 0;
    if (!ReadU32(file, 4, &count) || !ReadU32(file, 8, &table) || n >= count)
        return false;
    // Computed in 64 bits because the count comes from the file: entry 0x20000000 times 8 would
    // wrap to 0 in 32 bits. The size test has to precede the narrowing to u32.
    u64 at = u64(table) + u64(n) * kTplTableEntrySize;
    if (at > file.size || !Inside(file, u32(at), kTplTableEntrySize))
        return false;
    entry->imageHeader = EBE::Read32(file.data + at);
    entry->paletteHeader = EBE::Read32(file.data + at + 4);
    return true;
}

// Follows table entry, image header and data offset in turn, checking each before the next is
// read. The result points into the file's own buffer, so it lasts no longer than that buffer.
const u8* ETpl::GetImageData(const ETplFile& file, u32 n, u32 length)
{
    ETplImageEntry entry;
    if (!GetImage(file, n, &entry) || entry.imageHeader == 0)
        return nullptr;
    u32 dataOffset = 0;
    if (!Inside(file, entry.imageHeader, kTplImageHeaderSize) || !ReadU32(file, entry.imageHeader + 8, &dataOffset))
        return nullptr;
    if (!Inside(file, dataOffset, length))
        return nullptr;
    return file.data + dataOffset;
}

bool ETpl::Validate(const ETplFile& file, const char* name)
{
    bool sound = true;
    u32 count = GetImageCount(file);
    u32 table = 0;
    ReadU32(file, 8, &table);
    // A table that overruns the file ends the check at once; a bad entry further down is only
    // logged, so that one pass reports them all.
    if (u64(table) + u64(count) * kTplTableEntrySize > file.size) {
        ELog("%s: image table of %u entries at %u runs past the end of the file (%u bytes)\n", name, count,
             table, file.size);
        return false;
    }
    for (u32 n = 0; n < count; ++n) {
        ETplImageEntry entry;
        GetImage(file, n, &entry);
        u32 data = 0;
        // Only the start of the data is tested, since no length is known here; GetImageData checks
        // the length its caller asks for.
        if (entry.imageHeader != 0 && (!Inside(file, entry.imageHeader, kTplImageHeaderSize)
                                       || !ReadU32(file, entry.imageHeader + 8, &data) || data > file.size)) {
            ELog("%s: image %u lies outside the file\n", name, n);
            sound = false;
        }
        if (entry.paletteHeader != 0 && (!Inside(file, entry.paletteHeader, kTplPaletteHeaderSize)
                                         || !ReadU32(file, entry.paletteHeader + 8, &data) || data > file.size)) {
            ELog("%s: palette %u lies outside the file\n", name, n);
            sound = false;
        }
    }
    return sound;
}
