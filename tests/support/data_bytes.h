// Stored forms of the plain-data resource kinds, written byte by byte for the tests and the fuzz targets'
// seeds: resource files, BIG archives and their bitmap and geometry entries, character skeletons. No test
// framework here, so that the fuzz build can use them too.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "byte_builders.h"
#include "data/e_rflash.h"
#include "io/e_resourceheader.h"

namespace datatest {

using streamtest::BE;
using streamtest::Bytes;

// A resource header without name, then the payload; the header states `statedSize` when given.
inline Bytes ResourceFile(u32 signature, u32 version, const Bytes& payload,
                          std::optional<u32> statedSize = std::nullopt)
{
    BE out;
    out.u32v(version).u32v(signature).u32v(0xFFFFFFFFu).u32v(0).u32v(statedSize.value_or(u32(payload.size())));
    return out.raw(payload).bytes;
}

// n bytes counting from `seed` in steps of 7, so that entries can be told apart.
inline Bytes Counting(size_t n, u8 seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = u8(seed + i * 7);
    return b;
}

inline BE& F32(BE& out, f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return out.u32v(bits);
}

// ---- BIG archives and flash files ---------------------------------------------------------------------

struct ArchiveEntry {
    std::string        name;
    Bytes              data;
    std::optional<u32> size{};     // stored instead of the data's size
    std::optional<u32> offset{};   // stored instead of where the data lands
};

// A BIGF archive: the directory, then every entry's data in order; offsets count from the archive's start.
inline Bytes BigArchive(const std::vector<ArchiveEntry>& entries)
{
    u32 directorySize = 16;
    for (const ArchiveEntry& e : entries)
        directorySize += 8 + u32(e.name.size()) + 1;
    BE dir;
    dir.text("BIGF", false).u32v(0).u32v(u32(entries.size())).u32v(directorySize);
    Bytes data;
    for (const ArchiveEntry& e : entries) {
        dir.u32v(e.offset.value_or(directorySize + u32(data.size()))).u32v(e.size.value_or(u32(e.data.size())));
        dir.text(e.name.c_str());
        data.insert(data.end(), e.data.begin(), e.data.end());
    }
    Bytes archive = dir.bytes;
    EBE::Write32(archive.data() + 4, u32(archive.size() + data.size()));
    archive.insert(archive.end(), data.begin(), data.end());
    return archive;
}

inline Bytes FlashFile(const Bytes& archive, u32 version = ERFlash::kVersion)
{
    return ResourceFile(ESignature("FLSH"), version, archive);
}

// A bitmap entry as stored: a word, the descriptor with its multi-byte fields little-endian, an 8-bit texel
// level (texel i = seed + i), a 1024-byte palette and the two little-endian values.
inline Bytes FlashBitmap(u16 width, u16 height, u32 flags, u32 value1, u32 value2, u8 seed = 3)
{
    Bytes b(36, 0);
    ELE::Write32(&b[0], 0x11223344u);
    ELE::Write32(&b[4], 0xA0A0A0A0u);          // reserved words: left as stored
    ELE::Write32(&b[12], flags);
    ELE::Write16(&b[20], width);
    ELE::Write16(&b[22], height);
    ELE::Write16(&b[24], 256);
    ELE::Write16(&b[26], 1);
    b[28] = 0;                                  // colour indices with 32-bit palette entries
    b[29] = 1;
    b[30] = 8;
    b[31] = 32;
    for (u32 i = 0; i < u32(width) * height; ++i)
        b.push_back(u8(seed + i));
    for (u32 i = 0; i < 1024; ++i)
        b.push_back(u8(i * 5));
    b.resize(b.size() + 8);
    ELE::Write32(&b[b.size() - 8], value1);
    ELE::Write32(&b[b.size() - 4], value2);
    return b;
}

// A geometry entry: the geometry text, then `extra` bytes.
inline Bytes FlashGeometry(size_t extra)
{
    Bytes g(EFlashPackage::kGeometryText, EFlashPackage::kGeometryText + EFlashPackage::kGeometryTextBytes);
    g.resize(g.size() + extra, 0x77);
    return g;
}

// ---- Character skeletons ------------------------------------------------------------------------------

struct BoneSpec {
    std::string      name;
    u8               flag = 0;
    u32              word0 = 0;
    std::vector<u32> indices{};
    f32              base = 0.0f;    // position, quaternion and matrices count up from here
};

// Bytes a bone takes: word 0, the index count and list, position, quaternion, flag, matrices, the name.
inline u32 BoneBytes(const BoneSpec& b) { return 8 + 4 * u32(b.indices.size()) + 28 + 1 + 128 + u32(b.name.size()) + 1; }

// The skeleton after the header (or name): bones, then vector C (7.5, -1, 2.25), word D and word E.
inline Bytes CharacterBody(const std::vector<BoneSpec>& bones, std::optional<u32> storedCount = std::nullopt)
{
    BE out;
    out.u32v(storedCount.value_or(u32(bones.size())));
    for (const BoneSpec& b : bones) {
        out.u32v(b.word0).u32v(u32(b.indices.size()));
        for (u32 i : b.indices)
            out.u32v(i);
        for (int i = 0; i < 3 + 4; ++i)
            F32(out, b.base + f32(i));
        out.u8v(b.flag);
        for (int i = 0; i < 32; ++i)
            F32(out, b.base + 100.0f + f32(i));
        out.text(b.name.c_str());
    }
    F32(out, 7.5f);
    F32(out, -1.0f);
    F32(out, 2.25f);
    return out.u32v(0xD0D0D0D0u).u32v(0xE0E0E0E0u).bytes;
}

inline Bytes CharacterFile(const Bytes& body, u32 version = 9) { return ResourceFile(ESignature("CHRC"), version, body); }

// The headerless layout: the name in place of the header.
inline Bytes NamedCharacter(const Bytes& body, const char* name) { return BE().text(name).raw(body).bytes; }

} // namespace datatest
