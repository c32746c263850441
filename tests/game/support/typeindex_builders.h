// Byte builders for the object database's saves in tests and fuzz seeds: the type index ('objt', entries
// written least significant byte first at a chosen record version) and user-type pictures ('thmb'), wrapped in
// the 12-byte Recon blob header. No test framework here, so the fuzz build can use it.
#pragma once

#include <string>
#include <vector>

#include "memory_resfile.h"
#include "recon_bytes.h"
#include "simulator/core/resfile.h"

namespace recontest {

constexpr u32 kTypeIndexType = MakeResType("objt");

struct TypeIndexEntry {
    u32         typeId;
    s16         saveIndex;
    s16         kind = 4;
    u32         checkA = 0;
    u32         checkB = 0;
    std::string name = "";
};

// A blob of `type` at `version`: flag word 0, version, type, then the payload.
inline Bytes ReconBlobBytes(u32 type, u32 version, const Bytes& payload)
{
    LE blob;
    blob.u32v(0).u32v(version).u32v(type).raw(payload);
    return blob.bytes;
}

// The 'objt' blob of the entries (the fields of `version`), ended by a u32 0.
inline Bytes TypeIndexBlob(const std::vector<TypeIndexEntry>& entries, u32 version = 2)
{
    LE payload;
    for (const TypeIndexEntry& e : entries) {
        payload.u32v(e.typeId);
        if (version >= 1)
            payload.u32v(e.checkA).u32v(e.checkB);
        payload.u16v(u16(e.saveIndex));
        if (version >= 2)
            payload.u16v(u16(e.kind));
        payload.text(e.name.c_str());
    }
    payload.u32v(0);
    return ReconBlobBytes(kTypeIndexType, version, payload.bytes);
}

// A 'thmb' blob: index byte k is k % 251, palette entry i is {i, i + 1, i + 2, alpha(i)}.
inline Bytes PictureBlob(u8 (*alpha)(u32 entry))
{
    LE payload;
    for (u32 k = 0; k < 1024; ++k)
        payload.u8v(u8(k % 251));
    for (u32 i = 0; i < 256; ++i)
        payload.u8v(u8(i)).u8v(u8(i + 1)).u8v(u8(i + 2)).u8v(alpha(i));
    return ReconBlobBytes(MakeResType("thmb"), 97, payload.bytes);
}

// Puts an index naming the ids with save indices 1, 2, ... as the file's only 'objt' (id 0).
inline void PutTypeIndex(MemoryResFile& file, const std::vector<u32>& ids)
{
    for (auto entry = file.entries.begin(); entry != file.entries.end();)
        if (entry->type == kTypeIndexType) {
            FreeResourceBlob(entry->blob);
            entry = file.entries.erase(entry);
        } else {
            ++entry;
        }
    std::vector<TypeIndexEntry> entries;
    for (size_t i = 0; i < ids.size(); ++i)
        entries.push_back({.typeId = ids[i], .saveIndex = s16(i + 1), .name = ""});
    file.Put(kTypeIndexType, 0, TypeIndexBlob(entries));
}

} // namespace recontest
