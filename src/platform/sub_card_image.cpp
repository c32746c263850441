// Memory-card contents and their image file: one reader, one writer, and the sector chains of files.
#include "sub_card_image.h"

#include <cstring>

namespace {

constexpr u8  kMagic[8]     = {'C', 'A', 'R', 'D', 'I', 'M', 'G', 0};
constexpr u32 kVersion      = 1;
constexpr u32 kSector       = CARD_SECTOR_SIZE;
constexpr u32 kDirOffset    = 64;
constexpr u32 kEntrySize    = 64;
constexpr u32 kCrcOffset    = 60;
constexpr u32 kCrcEnd       = 2 * kSector;   // the header, the directory and the block table
// These three values cannot be mistaken for a link to a next sector: sector 0 is a system sector,
// and the highest sector number is 4095.
constexpr u16 kFree         = 0x0000;
constexpr u16 kSystem       = 0xFFFE;
constexpr u16 kLast         = 0xFFFF;
constexpr u8  kFlagUsed     = 0x01;

// With 64-byte entries this holds for 127 files: 64 + 127 * 64 = 8192.
static_assert(kDirOffset + CARD_MAX_FILE * kEntrySize == kSector, "the directory fills sector 0");

u16  ReadBE16(const u8* p) { return u16((p[0] << 8) | p[1]); }
u32  ReadBE32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
void WriteBE16(u8* p, u16 v) { p[0] = u8(v >> 8); p[1] = u8(v); }
void WriteBE32(u8* p, u32 v) { p[0] = u8(v >> 24); p[1] = u8(v >> 16); p[2] = u8(v >> 8); p[3] = u8(v); }

// Inverting on entry and exit lets calls be chained: passing one call's result as crc undoes its
// final inversion, so two pieces give the same value as one run over both. Start with 0.
u32 Crc32(u32 crc, const u8* p, size_t n)
{
    static u32 table[256];
    static bool ready = false;
    if (!ready) {
        for (u32 i = 0; i < 256; ++i) {
            u32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

u32 ImageCrc(const u8* bytes)
{
    u32 crc = Crc32(0, bytes, kCrcOffset);
    // Skips the four bytes of the stored checksum, which cannot cover themselves, and goes on with
    // the 16320 bytes from 64 to 16383. The caller must supply at least kCrcEnd bytes.
    return Crc32(crc, bytes + kCrcOffset + 4, kCrcEnd - kCrcOffset - 4);
}

} // namespace

bool SubCardNameEquals(const char stored[CARD_FILENAME_MAX], const char* name)
{
    size_t n = std::strlen(name);
    if (n > size_t(CARD_FILENAME_MAX))
        return false;
    // The byte after the match must be zero, or "AB" on the card would match a search for "A". At
    // 32 characters there is no such byte, and the length test keeps it from being read.
    return std::memcmp(stored, name, n) == 0 && (n == size_t(CARD_FILENAME_MAX) || stored[n] == 0);
}

void SubCardImage::Format(u32 sectors, u16 encoding)
{
    // Sizes outside the range are clamped rather than refused: 0 becomes 6 sectors and 5000
    // becomes 4096.
    if (sectors < kMinSectors)
        sectors = kMinSectors;
    if (sectors > kMaxSectors)
        sectors = kMaxSectors;
    sectorCount_ = sectors;
    encoding_ = encoding;
    for (SubCardEntry& e : dir_)
        e = SubCardEntry();
    table_.assign(sectors, kFree);
    for (u32 i = 0; i < u32(CARD_SYSTEM_SECTORS); ++i)
        table_[i] = kSystem;
    data_.assign(size_t(sectors) * kSector, 0);
}

u32 SubCardImage::HeaderCrc(const u8* bytes)
{
    return ImageCrc(bytes);
}

bool SubCardImage::Parse(const u8* bytes, size_t size)
{
    // The size test comes first because the header fields and the checksum below read from the
    // first two sectors.
    if (!bytes || size < kCrcEnd)
        return false;
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || ReadBE32(bytes + 8) != kVersion ||
        ReadBE32(bytes + 12) != kSector)
        return false;
    u32 sectors = ReadBE32(bytes + 16);
    // The upper limit also keeps the block table inside sector 1, since 4096 entries of two bytes
    // fill 8192 bytes. The size must match exactly, so truncated and padded files are refused.
    if (sectors < kMinSectors || sectors > kMaxSectors || size != size_t(sectors) * kSector)
        return false;
    if (ReadBE32(bytes + kCrcOffset) != ImageCrc(bytes))
        return false;
    u16 encoding = ReadBE16(bytes + 20);
    if (encoding != CARD_ENCODE_ANSI && encoding != CARD_ENCODE_SJIS)
        return false;

    // Everything is read into a separate card and moved over at the end, so a refusal at any point
    // leaves this object as it was.
    SubCardImage card;
    card.sectorCount_ = sectors;
    card.encoding_ = encoding;
    card.table_.resize(sectors);
    for (u32 i = 0; i < sectors; ++i)
        card.table_[i] = ReadBE16(bytes + kSector + 2 * i);
    for (s32 n = 0; n < CARD_MAX_FILE; ++n) {
        const u8* p = bytes + kDirOffset + u32(n) * kEntrySize;
        SubCardEntry& e = card.dir_[n];
        e.used = (p[40] & kFlagUsed) != 0;
        // Unused entries keep their default values, whatever bytes the file holds there.
        if (!e.used)
            continue;
        std::memcpy(e.name, p, CARD_FILENAME_MAX);
        e.length = ReadBE32(p + 32);
        e.firstSector = ReadBE16(p + 36);
        e.sectorCount = ReadBE16(p + 38);
        e.bannerFormat = p[41];
        e.iconFormat = ReadBE16(p + 42);
        e.iconSpeed = ReadBE16(p + 44);
        e.iconAddr = ReadBE32(p + 48);
        e.commentAddr = ReadBE32(p + 52);
    }
    // A matching checksum proves the bytes are unaltered, not that the chains make sense; ReadFile
    // and WriteFile follow them without checks, so a bad table has to be refused here.
    if (!card.Check())
        return false;
    card.data_.assign(bytes, bytes + size);
    *this = std::move(card);
    return true;
}

std::vector<u8> SubCardImage::Serialise() const
{
    std::vector<u8> out(data_);
    out.resize(size_t(sectorCount_) * kSector);
    // The first two sectors are rebuilt from the fields and the table, so reserved bytes and
    // unused entries come out as zeros.
    std::memset(out.data(), 0, kCrcEnd);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    WriteBE32(&out[8], kVersion);
    WriteBE32(&out[12], kSector);
    WriteBE32(&out[16], sectorCount_);
    WriteBE16(&out[20], encoding_);
    for (s32 n = 0; n < CARD_MAX_FILE; ++n) {
        const SubCardEntry& e = dir_[n];
        if (!e.used)
            continue;
        u8* p = &out[kDirOffset + u32(n) * kEntrySize];
        std::memcpy(p, e.name, CARD_FILENAME_MAX);
        WriteBE32(p + 32, e.length);
        WriteBE16(p + 36, e.firstSector);
        WriteBE16(p + 38, e.sectorCount);
        p[40] = kFlagUsed;
        p[41] = e.bannerFormat;
        WriteBE16(p + 42, e.iconFormat);
        WriteBE16(p + 44, e.iconSpeed);
        WriteBE32(p + 48, e.iconAddr);
        WriteBE32(p + 52, e.commentAddr);
    }
    for (u32 i = 0; i < sectorCount_; ++i)
        WriteBE16(&out[kSector + 2 * i], table_[i]);
    // The reserved system sectors are written as zeros whatever the memory copy holds.
    std::memset(&out[kCrcEnd], 0, size_t(CARD_SYSTEM_SECTORS) * kSector - kCrcEnd);
    // Must come last, because the checksum covers the header, directory and table written above.
    WriteBE32(&out[kCrcOffset], ImageCrc(out.data()));
    return out;
}

// Follows a file's links and fails if the chain leaves the data area, ends early or runs on. For
// three sectors, 5 -> 7 -> 8 is accepted when the entry of 8 is kLast and the others are not. The
// loop takes at most sectorCount steps, so a circular chain ends too.
bool SubCardImage::Chain(const SubCardEntry& e, std::vector<u16>* sectors) const
{
    sectors->clear();
    u32 s = e.firstSector;
    for (u32 i = 0; i < e.sectorCount; ++i) {
        // Tested before the table is indexed, since the number comes from a directory entry or
        // from the table itself.
        if (s < u32(CARD_SYSTEM_SECTORS) || s >= sectorCount_)
            return false;
        sectors->push_back(u16(s));
        u16 next = table_[s];
        bool last = i + 1 == e.sectorCount;
        if (last != (next == kLast))
            return false;
        s = next;
    }
    return true;
}

bool SubCardImage::Check() const
{
    if (sectorCount_ < kMinSectors || sectorCount_ > kMaxSectors || table_.size() != sectorCount_)
        return false;
    for (u32 i = 0; i < sectorCount_; ++i) {
        u16 v = table_[i];
        bool system = i < u32(CARD_SYSTEM_SECTORS);
        // The system mark must stand on the first five sectors and nowhere else.
        if (system != (v == kSystem))
            return false;
        if (!system && v != kFree && v != kLast && (v < CARD_SYSTEM_SECTORS || v >= sectorCount_))
            return false;
    }
    // Every allocated sector belongs to exactly one file, and each file's chain has its recorded length.
    std::vector<u8> owner(sectorCount_, 0);
    std::vector<u16> chain;
    for (s32 n = 0; n < CARD_MAX_FILE; ++n) {
        const SubCardEntry& e = dir_[n];
        if (!e.used)
            continue;
        if (e.name[0] == 0 || e.sectorCount == 0 || e.length != u32(e.sectorCount) * kSector)
            return false;
        // Names must be unique, or Find would reach only the first of two equal entries.
        for (s32 m = 0; m < n; ++m)
            if (dir_[m].used && std::memcmp(dir_[m].name, e.name, CARD_FILENAME_MAX) == 0)
                return false;
        if (!Chain(e, &chain))
            return false;
        for (u16 s : chain) {
            if (owner[s])
                return false;   // shared or looping chain
            owner[s] = 1;
        }
    }
    // The reverse test: a sector marked as allocated that no file's chain reached is refused, as
    // is a free one that was reached.
    for (u32 i = CARD_SYSTEM_SECTORS; i < sectorCount_; ++i)
        if ((table_[i] != kFree) != (owner[i] != 0))
            return false;
    return true;
}

s32 SubCardImage::Find(const char* name) const
{
    for (s32 n = 0; n < CARD_MAX_FILE; ++n)
        if (dir_[n].used && SubCardNameEquals(dir_[n].name, name))
            return n;
    return -1;
}

// Returns the lowest unused entry, so numbers of deleted files are used again.
s32 SubCardImage::FreeEntry() const
{
    for (s32 n = 0; n < CARD_MAX_FILE; ++n)
        if (!dir_[n].used)
            return n;
    return -1;
}

s32 SubCardImage::FreeEntries() const
{
    s32 free = 0;
    for (const SubCardEntry& e : dir_)
        free += e.used ? 0 : 1;
    return free;
}

u32 SubCardImage::FreeSectors() const
{
    u32 free = 0;
    for (u32 i = CARD_SYSTEM_SECTORS; i < sectorCount_; ++i)
        free += table_[i] == kFree ? 1 : 0;
    return free;
}

bool SubCardImage::Allocate(s32 fileNo, u16 count)
{
    // Counting first guarantees that the loop below finds enough sectors, so nothing has to be
    // undone halfway.
    if (count == 0 || FreeSectors() < count)
        return false;
    // The entry must be unused: an old chain would be overwritten here without its sectors being
    // freed.
    SubCardEntry& e = dir_[fileNo];
    u16 previous = 0;
    u16 taken = 0;
    // Takes the lowest free sectors, which need not adjoin. With 5, 7 and 8 free and a count of 3,
    // firstSector becomes 5, the entry of 5 becomes 7, that of 7 becomes 8, and 8 keeps kLast.
    for (u32 i = CARD_SYSTEM_SECTORS; i < sectorCount_ && taken < count; ++i) {
        if (table_[i] != kFree)
            continue;
        if (taken == 0)
            e.firstSector = u16(i);
        else
            table_[previous] = u16(i);
        table_[i] = kLast;
        // Release leaves old data in place, so a new file would otherwise show the contents of a
        // deleted one.
        std::memset(&data_[size_t(i) * kSector], 0, kSector);
        previous = u16(i);
        ++taken;
    }
    e.sectorCount = count;
    e.length = u32(count) * kSector;
    return true;
}

void SubCardImage::Release(s32 fileNo)
{
    SubCardEntry& e = dir_[fileNo];
    std::vector<u16> chain;
    // The whole chain is collected before its entries are cleared, because clearing an entry
    // erases the link to the next sector.
    if (e.used && Chain(e, &chain))
        for (u16 s : chain)
            table_[s] = kFree;
    e = SubCardEntry();
}

void SubCardImage::ReadFile(s32 fileNo, u32 offset, u32 length, void* buf) const
{
    std::vector<u16> chain;
    Chain(dir_[fileNo], &chain);
    u8* out = static_cast<u8*>(buf);
    while (length > 0) {
        u32 index = offset / kSector;
        u32 within = offset % kSector;
        // Copies up to the end of the present sector, since the next one in the chain may lie
        // elsewhere. Offset 8000 with length 500 takes 192 bytes from the first sector and 308
        // from the second.
        u32 n = kSector - within < length ? kSector - within : length;
        std::memcpy(out, &data_[size_t(chain[index]) * kSector + within], n);
        out += n;
        offset += n;
        length -= n;
    }
}

// Changes data alone: the length and the chain stay as Allocate set them, so a file cannot grow.
// Saving is left to the caller, which marks the slot dirty.
void SubCardImage::WriteFile(s32 fileNo, u32 offset, u32 length, const void* buf)
{
    std::vector<u16> chain;
    Chain(dir_[fileNo], &chain);
    const u8* in = static_cast<const u8*>(buf);
    while (length > 0) {
        u32 index = offset / kSector;
        u32 within = offset % kSector;
        u32 n = kSector - within < length ? kSector - within : length;
        std::memcpy(&data_[size_t(chain[index]) * kSector + within], in, n);
        in += n;
        offset += n;
        length -= n;
    }
}
