// Byte builders for the chunks of a house that the house operations read: the type index ('objt' id 0),
// the creation list at the start of the object save ('ObjM' id 1) and the discard list ('DUMP' id 1).
// Recon blobs carry the 12-byte header (flag 0, version, type id) and little-endian fields; 'DUMP' is plain
// big-endian words. No test framework: the fuzz targets use them for their seeds.
#pragma once

#include <utility>
#include <vector>

#include "recon_bytes.h"

namespace housetest {

using recontest::Bytes;
using recontest::LE;

constexpr u32 Tag(const char (&code)[5])
{
    return (u32(u8(code[0])) << 24) | (u32(u8(code[1])) << 16) | (u32(u8(code[2])) << 8) | u32(u8(code[3]));
}

inline Bytes Blob(u32 typeId, u32 version, const Bytes& record)
{
    LE out;
    out.u32v(0).u32v(version).u32v(typeId).raw(record);
    return out.bytes;
}

struct TypeEntry {
    u32         typeId;
    s16         saveIndex;
    s16         kind;
    const char* name = "type";
    u32         checkA = 0;
    u32         checkB = 0;
};

// 'objt' of a version (0, 1 or 2), ended by a type id of 0.
inline Bytes TypeIndex(const std::vector<TypeEntry>& entries, u32 version = 2)
{
    LE out;
    for (const TypeEntry& e : entries) {
        out.u32v(e.typeId);
        if (version >= 1)
            out.u32v(e.checkA).u32v(e.checkB);
        out.u16v(u16(e.saveIndex));
        if (version >= 2)
            out.u16v(u16(e.kind));
        out.text(e.name);
    }
    out.u32v(0);
    return Blob(Tag("objt"), version, out.bytes);
}

// The creation list of an 'ObjM' record, unpacked: {object id, save index} pairs ended by 0. Versions 65..83
// carry their extra fields (two words and a zero count) after each id.
inline Bytes CreationList(const std::vector<std::pair<s16, s16>>& entries, u32 version = 97)
{
    LE out;
    out.u8v(0);
    for (const auto& [id, index] : entries) {
        out.u16v(u16(id));
        if (version >= 65 && version <= 83) {
            out.u32v(0x11111111);
            if (version >= 67)
                out.u32v(0x22222222);
            if (version >= 68)
                out.u8v(0);
        }
        out.u16v(u16(index));
    }
    out.u16v(0);
    return Blob(Tag("ObjM"), version, out.bytes);
}

inline Bytes Dump(const std::vector<u32>& typeIds)
{
    Bytes out;
    for (u32 id : typeIds)
        for (s32 shift = 24; shift >= 0; shift -= 8)
            out.push_back(u8(id >> shift));
    return out;
}

inline std::vector<u32> DumpIds(const Bytes& bytes)
{
    std::vector<u32> ids;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        ids.push_back((u32(bytes[i]) << 24) | (u32(bytes[i + 1]) << 16) | (u32(bytes[i + 2]) << 8) | bytes[i + 3]);
    return ids;
}

} // namespace housetest
