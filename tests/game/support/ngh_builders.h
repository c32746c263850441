// Builders of neighbourhood-file images for the tests and the fuzz targets' seeds: blocks (header, directory,
// LZSS payload), thumbnail entries and whole save images, in either byte order (little-endian as the disc's
// default file stores them, big-endian as the save cache and the card do). Fields are written one by one
// with the order named; the thumbnail forms are built here independently of the game's packer. No test
// framework here, so the fuzz build can use them too.
#pragma once

#include <cstring>
#include <vector>

#include "base/e_types.h"
#include "io/e_lzss.h"
#include "text/e_crc.h"

namespace nghtest {

typedef std::vector<u8> Bytes;

enum class Order { Little, Big };   // Little: the disc file; Big: the cache and the card

constexpr u32 Tag(const char (&code)[5])
{
    return (u32(u8(code[0])) << 24) | (u32(u8(code[1])) << 16) | (u32(u8(code[2])) << 8) | u32(u8(code[3]));
}

inline void Put32(Bytes& b, size_t at, u32 v, Order order)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = order == Order::Big ? u8(v >> (24 - 8 * i)) : u8(v >> (8 * i));
}
inline void Put16(Bytes& b, size_t at, u16 v, Order order)
{
    b.at(at) = order == Order::Big ? u8(v >> 8) : u8(v);
    b.at(at + 1) = order == Order::Big ? u8(v) : u8(v >> 8);
}
inline u32 Get32(const Bytes& b, size_t at, Order order)
{
    u32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= order == Order::Big ? u32(b.at(at + i)) << (24 - 8 * i) : u32(b.at(at + i)) << (8 * i);
    return v;
}

struct Chunk {
    u32   type;
    u16   id;
    Bytes data;
    bool operator==(const Chunk&) const = default;
};

// Bytes 0, 1, 2, ... with a seed, as recognisable chunk contents.
inline Bytes Pattern(size_t n, u8 seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = u8(seed + i * 7);
    return b;
}

// Finishes a block: writes the header fields and the checksum over header and payload (field 16 taken as 0).
inline Bytes FinishBlock(u32 kind, u32 unpacked, const Bytes& payload, u32 version, u32 entryCount, Order order,
                         u32 headerSize = 28)
{
    Bytes b(28 + payload.size());
    Put32(b, 0, kind, order);
    Put32(b, 4, headerSize, order);
    Put32(b, 8, unpacked, order);
    Put32(b, 12, u32(payload.size()), order);
    Put32(b, 16, 0, order);
    Put32(b, 20, version, order);
    Put32(b, 24, entryCount, order);
    if (!payload.empty())
        std::memcpy(b.data() + 28, payload.data(), payload.size());
    Put32(b, 16, ECrc32::OfBuffer(b.data(), u32(b.size())), order);
    return b;
}

// The unpacked area of a block: the directory (type, offset, size, id columns) and the chunks, each at a
// multiple of 4 counted from the start of the block.
inline Bytes Area(const std::vector<Chunk>& chunks, Order order)
{
    const size_t n = chunks.size();
    const size_t directory = (n * 14 + 3) & ~size_t(3);
    size_t end = 28 + directory;
    std::vector<size_t> offsets;
    for (const Chunk& c : chunks) {
        end = (end + 3) & ~size_t(3);
        offsets.push_back(end);
        end += c.data.size();
    }
    Bytes area(((end + 3) & ~size_t(3)) - 28);
    for (size_t i = 0; i < n; ++i) {
        Put32(area, 4 * i, chunks[i].type, order);
        Put32(area, 4 * n + 4 * i, u32(offsets[i]), order);
        Put32(area, 8 * n + 4 * i, u32(chunks[i].data.size()), order);
        Put16(area, 12 * n + 2 * i, chunks[i].id, order);
        if (!chunks[i].data.empty())
            std::memcpy(area.data() + offsets[i] - 28, chunks[i].data.data(), chunks[i].data.size());
    }
    return area;
}

inline Bytes Compress(const Bytes& area)
{
    Bytes packed(area.size() * 2 + 64);
    const s32 n = ELzss::Compress(area.data(), u32(area.size()), packed.data(), u32(packed.size()));
    packed.resize(n > 0 ? size_t(n) : 0);
    return packed;
}

// A part or house block: LZSS over the area.
inline Bytes Block(u32 kind, const std::vector<Chunk>& chunks, Order order, u32 version = 8)
{
    const Bytes area = Area(chunks, order);
    return FinishBlock(kind, u32(area.size()), Compress(area), version, u32(chunks.size()), order);
}

// A block over an area given as it is (for directories that lie).
inline Bytes BlockOverArea(u32 kind, const Bytes& area, u32 entryCount, Order order, u32 version = 8)
{
    return FinishBlock(kind, u32(area.size()), Compress(area), version, entryCount, order);
}

// ---- Thumbnails ----

// A 32x32 picture by pixel, with its palette as RGBA.
struct Picture {
    u8 header[12];
    u8 pixels[32][32];     // [y][x]
    u8 palette[256][4];
};

inline Picture SamplePicture(u8 seed)
{
    Picture p{};
    for (int i = 0; i < 12; ++i)
        p.header[i] = u8(seed + i);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            p.pixels[y][x] = u8(seed * 3 + y * 32 + x);
    for (int i = 0; i < 256; ++i) {
        p.palette[i][0] = u8(i);
        p.palette[i][1] = u8(seed + i);
        p.palette[i][2] = u8(255 - i);
        p.palette[i][3] = (i % 3 == 0) ? 0 : u8(128 + (i & 7));
    }
    return p;
}

// The 2060 raw bytes as held in memory: indices in 8x4 tiles (tile rows top down, tiles left to right).
inline Bytes MemoryForm(const Picture& p)
{
    Bytes raw(2060);
    std::memcpy(raw.data(), p.header, 12);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int tile = (y / 4) * 4 + x / 8;
            raw[12 + tile * 32 + (y % 4) * 8 + x % 8] = p.pixels[y][x];
        }
    for (int i = 0; i < 256; ++i)
        std::memcpy(raw.data() + 1036 + 4 * i, p.palette[i], 4);
    return raw;
}

// As the disc stores them: indices row-major, each palette entry with bytes 0 and 2 exchanged.
inline Bytes DiscForm(const Picture& p)
{
    Bytes raw(2060);
    std::memcpy(raw.data(), p.header, 12);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            raw[12 + y * 32 + x] = p.pixels[y][x];
    for (int i = 0; i < 256; ++i) {
        raw[1036 + 4 * i + 0] = p.palette[i][2];
        raw[1036 + 4 * i + 1] = p.palette[i][1];
        raw[1036 + 4 * i + 2] = p.palette[i][0];
        raw[1036 + 4 * i + 3] = p.palette[i][3];
    }
    return raw;
}

// The memory form after packing and unpacking: alpha survives only as 0 or 255.
inline Bytes MemoryFormAfterPalette(const Picture& p)
{
    Bytes raw = MemoryForm(p);
    for (int i = 0; i < 256; ++i)
        raw[1036 + 4 * i + 3] = p.palette[i][3] ? 255 : 0;
    return raw;
}

// The palette form of 2060 raw bytes (given in the order the block's picture is in).
inline Bytes PaletteForm(const Bytes& raw)
{
    Bytes out(1837, 0);
    out[0] = 2;
    std::memcpy(out.data() + 1, raw.data(), 1036);
    for (int i = 0; i < 256; ++i) {
        const u8* e = raw.data() + 1036 + 4 * i;
        out[1037 + 3 * i] = e[2];
        out[1038 + 3 * i] = e[1];
        out[1039 + 3 * i] = e[0];
        if (e[3])
            out[1805 + (i >> 3)] = u8(out[1805 + (i >> 3)] | (1 << (i & 7)));
    }
    return out;
}

inline Bytes StoredForm(const Bytes& raw)
{
    Bytes out(raw.size() + 1, 0);
    std::memcpy(out.data() + 1, raw.data(), raw.size());
    return out;
}

// A thumbnail entry's block: a packed picture (palette or stored form) for a type id, or header only.
inline Bytes ThumbnailBlock(const Bytes& packed, u32 rawSize, u32 typeId, Order order, u32 version = 8)
{
    return FinishBlock(2, rawSize, packed, version, typeId, order);
}
inline Bytes EmptyThumbnail(Order order, u32 version = 8) { return FinishBlock(2, 0, {}, version, 0, order); }

// ---- Whole images ----

struct Image {
    u32                version = 8;             // 7: 4 thumbnail entries, houses from 81920
    Bytes              header;                  // entry 0 (16384 bytes), zero when empty
    Bytes              marker;                  // entry 1
    Bytes              part0, part1;
    std::vector<Bytes> thumbnails;              // entries 1..36 (or 1..4); missing ones stay zero
    std::vector<Bytes> houses;                  // 1..16
    std::vector<Bytes> userRows[2];             // 'UidR' and 'Uixx' rows, 4 entries each

    u32 ThumbnailCount() const { return version == 7 ? 4 : 36; }
    u32 HouseOffset(u32 house) const { return 73728 + ThumbnailCount() * 2048 + (house - 1) * 65536; }
    u32 UserOffset(u32 row, u32 entry) const { return HouseOffset(17) + row * 4096 + entry * 1024; }
    u32 Size() const { return UserOffset(2, 0); }

    Bytes Write() const
    {
        Bytes image(Size(), 0);
        auto put = [&](u32 offset, const Bytes& b, u32 room) {
            if (!b.empty())
                std::memcpy(image.data() + offset, b.data(), b.size() < room ? b.size() : room);
        };
        put(0, header, 16384);
        put(16384, marker, 8192);
        put(24576, part0, 8192);
        put(32768, part1, 40960);
        for (size_t i = 0; i < thumbnails.size() && i < ThumbnailCount(); ++i)
            put(u32(73728 + i * 2048), thumbnails[i], 2048);
        for (size_t h = 0; h < houses.size() && h < 16; ++h)
            put(HouseOffset(u32(h + 1)), houses[h], 65536);
        for (u32 r = 0; r < 2; ++r)
            for (size_t e = 0; e < userRows[r].size() && e < 4; ++e)
                put(UserOffset(r, u32(e)), userRows[r][e], 1024);
        return image;
    }
};

// A small neighbourhood: 'TATT' and per house 'SIMI' and 'HOUS' in part 0; 'NGBH', 'NBRS', 'FAMI', 'User' in
// part 1; per house 'Arry', 'objt', 'ObjM', 'DUMP'.
inline std::vector<Chunk> Part0Chunks(u8 seed = 1)
{
    std::vector<Chunk> c{{Tag("TATT"), 1, Pattern(37, seed)}};
    for (u16 h = 1; h <= 16; ++h) {
        c.push_back({Tag("SIMI"), 1, Pattern(20 + h, u8(seed + h))});
        c.push_back({Tag("HOUS"), 1, Pattern(9 + 2 * h, u8(seed + 40 + h))});
    }
    return c;
}
inline std::vector<Chunk> Part1Chunks(u8 seed = 1)
{
    return {{Tag("NGBH"), 1, Pattern(90, seed)},
            {Tag("NBRS"), 1, Pattern(301, u8(seed + 1))},
            {Tag("FAMI"), 3, Pattern(45, u8(seed + 2))},
            {Tag("FAMI"), 1, Pattern(46, u8(seed + 3))},
            {Tag("User"), 0, Pattern(10, u8(seed + 4))}};
}
inline std::vector<Chunk> HouseChunks(u32 house, u8 seed = 1)
{
    return {{Tag("Arry"), 8, Pattern(200 + house, u8(seed + house))},
            {Tag("Arry"), 11, Pattern(64, u8(seed + 2 * house))},
            {Tag("objt"), 1, Pattern(33, u8(seed + 3 * house))},
            {Tag("ObjM"), 1, Pattern(500 + 13 * house, u8(seed + 5 * house))},
            {Tag("DUMP"), 1, Pattern(17, u8(seed + 7 * house))}};
}

// A default file: every part, `thumbs` pictures (slots 1.. with type ids 0x1000 + slot) and 16 houses.
inline Image DefaultImage(Order order, u32 version = 8, u32 thumbs = 2)
{
    Image image;
    image.version = version;
    image.header = Bytes(16384, 0);
    image.marker = Bytes(8192, 0);
    image.part0 = Block(0, Part0Chunks(), order, version);
    image.part1 = Block(1, Part1Chunks(), order, version);
    for (u32 k = 1; k <= image.ThumbnailCount(); ++k) {
        if (k <= thumbs) {
            const Picture p = SamplePicture(u8(k));
            const Bytes raw = order == Order::Little ? DiscForm(p) : MemoryForm(p);
            image.thumbnails.push_back(ThumbnailBlock(PaletteForm(raw), 2060, 0x1000 + k, order, version));
        } else {
            image.thumbnails.push_back(EmptyThumbnail(order, version));
        }
    }
    for (u32 h = 1; h <= 16; ++h)
        image.houses.push_back(Block(3, HouseChunks(h), order, version));
    return image;
}

} // namespace nghtest
