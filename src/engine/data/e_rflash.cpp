/*
 * Loads an archive of named entries into memory and hands them out by name or position. ERFlash
 * checks the resource header and owns an EFlashPackage, whose Load keeps the directory, reads each
 * entry that fits and turns bitmap entries into textures. The entries array holds untyped
 * pointers, so an entry's name in the directory decides whether it is raw bytes or an
 * EFlashBitmap, in loading, lookup and freeing alike. DetachPackage passes ownership of the
 * package to the caller.
 */
#include "data/e_rflash.h"

#include <cstring>
#include <new>

#include "base/e_endian.h"
#include "data/e_bigfile.h"
#include "io/e_resourceheader.h"
#include "io/e_stream.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "text/e_log.h"

E_STORABLE_DEFINE(ERFlash, EResource, 0)

namespace {

constexpr u32 kHeadBytes = 24;             // read before the directory's size is known
constexpr u32 kAbsentSize = 0xFFFFFFFFu;   // an entry stored without data

// Bitmap entries: a word, the 32-byte descriptor, one 8-bit texel level, a 1024-byte palette, two words.
constexpr u32 kBitmapWidthAt = 20;
constexpr u32 kBitmapHeightAt = 22;
constexpr u32 kBitmapFieldsEnd = 28;       // through the level count
// This is 1060, to which the texel count is added: a 64 x 32 bitmap has its two closing values at
// 2048 + 1060 = 3108 and needs an entry of at least 3116 bytes.
constexpr u32 kBitmapTrailerAt = 4 + 32 + 1024;

constexpr char kBitmapExtension[] = ".tgq";
constexpr u32  kBitmapExtensionLength = sizeof(kBitmapExtension) - 1;

// The field is rewritten in place, so bytes 78 56 34 12 become 12 34 56 78. A second pass would
// turn them back, hence each field is swapped once.
void SwapLE32(u8* p) { EBE::Write32(p, ELE::Read32(p)); }
void SwapLE16(u8* p) { EBE::Write16(p, ELE::Read16(p)); }

// Puts a bitmap's little-endian fields in the engine's order and takes the two values behind its palette.
// Nothing is swapped unless every field, the two values included, lies inside the entry.
bool SwapBitmapFields(u8* data, u32 size, u32* value1, u32* value2)
{
    // Width and height lie within these first 28 bytes, so they may be read only after this test.
    if (size < kBitmapFieldsEnd)
        return false;
    const u64 trailer = u64(ELE::Read16(data + kBitmapWidthAt)) * ELE::Read16(data + kBitmapHeightAt) +
                        kBitmapTrailerAt;
    if (trailer + 8 > size)
        return false;
    // The trailer offset had to be worked out before this point, while width and height were still
    // little-endian.
    SwapLE32(data + 0);
    SwapLE32(data + 12);   // descriptor flags; its reserved words stay as stored
    SwapLE16(data + kBitmapWidthAt);
    SwapLE16(data + kBitmapHeightAt);
    SwapLE16(data + 24);   // palette entries
    SwapLE16(data + 26);   // level count
    *value1 = ELE::Read32(data + trailer);
    *value2 = ELE::Read32(data + trailer + 4);
    return true;
}

bool IsBitmapName(const char* name, u32 length)
{
    if (length < kBitmapExtensionLength)
        return false;
    // The length is passed in, so only the last four characters are looked at: in "004.TGQ" the
    // comparison starts at index 3.
    const char* extension = name + length - kBitmapExtensionLength;
    for (u32 i = 0; i < kBitmapExtensionLength; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != kBitmapExtension[i])
            return false;
    }
    return true;
}

} // namespace

// ---- EFlashPackage -------------------------------------------------------------------------------------

EFlashPackage::EFlashPackage() : mDirectory(nullptr), mEntries(nullptr), mEntryCount(0) {}

EFlashPackage::~EFlashPackage() { Clear(); }

void EFlashPackage::Clear()
{
    if (mEntries) {
        // The directory is walked again to learn each element's kind from its name, so it has to
        // outlive the elements and is freed after them.
        EBigFileWalk walk(mDirectory);
        while (walk.Next() && walk.index < mEntryCount) {
            void* element = mEntries[walk.index];
            mEntries[walk.index] = nullptr;
            if (!element)
                continue;
            if (IsBitmapName(walk.name, walk.nameLength)) {
                EFlashBitmap* bitmap = static_cast<EFlashBitmap*>(element);
                if (bitmap->texture)
                    bitmap->texture->Release();
                bitmap->texture = nullptr;
                bitmap->value1 = 0;
                bitmap->value2 = 0;
                // Bitmap records come from operator new and raw entries from the flashes set's
                // heap; each must go back to where it came from.
                delete bitmap;
            } else {
                gFlashSet.Free(element);
            }
        }
    }
    gFlashSet.Free(mEntries);
    gFlashSet.Free(mDirectory);
    mEntries = nullptr;
    mDirectory = nullptr;
    mEntryCount = 0;
}

bool EFlashPackage::Load(EStream& stream, u32 size)
{
    Clear();
    // Entry offsets count from here and not from the start of the stream.
    const u32 start = stream.Tell();
    // The smaller of the announced size and what the stream holds bounds each check below.
    const u32 available = size < stream.Remaining() ? size : stream.Remaining();

    // The first bytes tell the layout and the directory's size; a short archive leaves the rest zero.
    u8 head[kHeadBytes] = {};
    stream.Read(head, available < kHeadBytes ? available : kHeadBytes);
    const u32 directorySize = BigFileHeaderSize(head);
    if (directorySize > available) {
        ELog("ERFlash: a directory of %u bytes in an archive of %u\n", directorySize, available);
        return false;
    }
    // Never less than the bytes already read, which are kept whole.
    const u32 kept = directorySize > kHeadBytes ? directorySize : kHeadBytes;
    mDirectory = static_cast<u8*>(gFlashSet.Alloc(kept, 8));
    if (!mDirectory)
        return false;
    std::memcpy(mDirectory, head, kHeadBytes);
    if (kept > kHeadBytes && stream.Read(mDirectory + kHeadBytes, kept - kHeadBytes) != kept - kHeadBytes) {
        Clear();
        return false;
    }

    // Every entry takes at least its name's NUL inside the directory.
    const u32 count = BigFileEntryCount(mDirectory);
    // Bounding the count by the directory's size also bounds the array allocated from it.
    if (count > directorySize) {
        ELog("ERFlash: %u entries in a directory of %u bytes\n", count, directorySize);
        Clear();
        return false;
    }
    if (count == 0)
        return true;
    mEntries = static_cast<void**>(gFlashSet.Alloc(count * u32(sizeof(void*)), 8));
    if (!mEntries) {
        Clear();
        return false;
    }
    // Null means an absent entry, so those skipped in the loop below need no further mark.
    std::memset(mEntries, 0, count * sizeof(void*));
    mEntryCount = count;

    EBigFileWalk walk(mDirectory);
    while (walk.Next()) {
        if (walk.size == kAbsentSize)
            continue;
        // Subtracting avoids a wrap that offset + size could have. With 1000 bytes available, an
        // entry of 200 at 900 is refused because only 100 remain.
        if (walk.offset > available || walk.size > available - walk.offset) {
            ELog("ERFlash: entry %u (%u bytes at %u) lies outside the archive of %u bytes\n", walk.index,
                 walk.size, walk.offset, available);
            continue;
        }
        // An empty entry gets one byte, so its pointer is not null and it still counts as present.
        u8* data = static_cast<u8*>(gFlashSet.Alloc(walk.size ? walk.size : 1, 8));
        if (!data)
            continue;
        stream.Seek(s32(start + walk.offset), 0);
        if (stream.Read(data, walk.size) != walk.size) {
            gFlashSet.Free(data);
            continue;
        }
        // MakeBitmap takes over the raw block, so it is not freed here.
        mEntries[walk.index] = IsBitmapName(walk.name, walk.nameLength) ? MakeBitmap(data, walk.size) : data;
    }
    // Entries that were left out do not fail the load; only a bad directory or lack of room for
    // the tables does.
    return true;
}

// Frees `data` on every path, so the caller must not touch it afterwards.
void* EFlashPackage::MakeBitmap(u8* data, u32 size)
{
    u32 value1 = 0;
    u32 value2 = 0;
    if (!SwapBitmapFields(data, size, &value1, &value2)) {
        ELog("ERFlash: a bitmap of %u bytes does not hold its image\n", size);
        gFlashSet.Free(data);
        return nullptr;
    }
    ERTexture* texture = new ERTexture();
    if (texture)
        texture->LoadFromEmbeddedImage(data, size);
    gFlashSet.Free(data);
    // The record is made even when the texture is null, which keeps the two values available to
    // GetBitmap.
    EFlashBitmap* bitmap = new EFlashBitmap{texture, value1, value2};
    if (!bitmap && texture)
        texture->Release();
    return bitmap;
}

void* EFlashPackage::GetEntry(const char* name) const
{
    u32 index = 0;
    if (!name || !BigFileFind(mDirectory, name, &index, nullptr, nullptr))
        return nullptr;
    return GetEntryAt(index);
}

const u8* EFlashPackage::GetGeometry(const char* name) const
{
    u32 index = 0;
    u32 size = 0;
    // A bitmap's pointer leads to a record, while `size` is that of the stored entry, so bitmaps
    // are ruled out before any bytes are compared.
    if (!name || !BigFileFind(mDirectory, name, &index, nullptr, &size) || IsBitmap(index))
        return nullptr;
    const u8* data = static_cast<const u8*>(GetEntryAt(index));
    // The opening text takes 24 bytes with its 0x1A and NUL; a shorter entry is refused before
    // memcmp could read past it.
    if (!data || size < kGeometryTextBytes || std::memcmp(data, kGeometryText, kGeometryTextBytes) != 0)
        return nullptr;
    return data;
}

ERTexture* EFlashPackage::GetBitmap(const char* name, u32* value1, u32* value2) const
{
    u32            index = 0;
    EFlashBitmap*  bitmap = nullptr;
    if (name && BigFileFind(mDirectory, name, &index, nullptr, nullptr) && IsBitmap(index))
        bitmap = static_cast<EFlashBitmap*>(GetEntryAt(index));
    // Either pointer may be null. The values are written before the texture test, so a record
    // without a texture still gives its values.
    if (value1)
        *value1 = bitmap ? bitmap->value1 : 0;
    if (value2)
        *value2 = bitmap ? bitmap->value2 : 0;
    if (!bitmap || !bitmap->texture)
        return nullptr;
    // The added reference belongs to the caller, who must release it; the record keeps its own.
    bitmap->texture->AddRef();
    return bitmap->texture;
}

bool EFlashPackage::IsBitmap(u32 index) const
{
    // With a null name the lookup goes by position and answers the entry's name.
    const char* name = BigFileFind(mDirectory, nullptr, &index, nullptr, nullptr);
    return name && IsBitmapName(name, u32(std::strlen(name)));
}

// ---- ERFlash -------------------------------------------------------------------------------------------

void* ERFlash::operator new(size_t size) noexcept { return gFlashSet.Alloc(u32(size), 8); }

void ERFlash::operator delete(void* block) noexcept { gFlashSet.Free(block); }

ERFlash::ERFlash() : mPackage(nullptr) {}

ERFlash::~ERFlash() { delete mPackage; }

void ERFlash::InstallReader() { gFlashSet.SetReader(&EReadPayloadKind<ERFlash>); }

bool ERFlash::ReadPayload(EStream* stream, u32)
{
    delete mPackage;
    mPackage = nullptr;
    if (!stream)
        return false;
    EResourceHeader header;
    if (!header.Read(*stream, ESignature("FLSH"), kVersion, kVersion))
        return false;
    SetSize(header.mPayloadSize);
    mPackage = new EFlashPackage();
    // A package whose load failed is deleted at once, so a non-null mPackage has a directory that
    // was read.
    if (mPackage && !mPackage->Load(*stream, header.mPayloadSize)) {
        delete mPackage;
        mPackage = nullptr;
    }
    return mPackage != nullptr;
}

EFlashPackage* ERFlash::DetachPackage()
{
    // The resource leaves its table before it is emptied, so it is not found there without its
    // package.
    Unregister();
    EFlashPackage* package = mPackage;
    // Clearing the pointer keeps the destructor from deleting a package that the caller now owns.
    mPackage = nullptr;
    return package;
}
