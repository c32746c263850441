// What the costume and grandparent tables share: two lists of owned descriptions (male first in the stored
// form), streamed through the recon stream as a version word, the two counts and each description's own
// stored form, and kept on the disc as a recon blob of the "binaries" set.
//
// Reading is bounded by the recon stream: counts are not trusted beyond the bytes that remain (no entry is
// made once the stream has run out), and a blob whose chunk id is not the table's is not read at all.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "description/kindescription.h"
#include "simulator/core/reconblob.h"

namespace DescriptionTable {

using List = std::vector<std::unique_ptr<KinDescription>>;

inline KinDescription& DescriptionOf(std::unique_ptr<KinDescription>& entry) { return *entry; }

// Streams the version (`writeVersion` when saving), the male and female counts and both lists' descriptions.
// On load the lists are emptied, `reserve` entries made room for, and a fresh entry appended for every
// description read until the stream runs out. Answers the version streamed.
template <typename Entry>
u32 StreamLists(Recon& stream, u32 writeVersion, std::vector<Entry>& males, std::vector<Entry>& females,
                u32 reserve)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    u32 version = writeVersion;
    stream.StreamWords(&version, 1);
    u16 counts[2] = {u16(males.size()), u16(females.size())};
    stream.StreamShorts(counts, 2);
    std::vector<Entry>* lists[2] = {&males, &females};
    for (u32 gender = 0; gender < 2; ++gender) {
        std::vector<Entry>& list = *lists[gender];
        if (!load) {
            for (Entry& entry : list)
                DescriptionOf(entry).Serialize(stream);
            continue;
        }
        list.clear();
        list.reserve(reserve);
        for (u32 i = 0; i < counts[gender] && stream.GetError() == 0; ++i) {
            list.push_back(Entry{std::make_unique<KinDescription>()});
            DescriptionOf(list.back()).Serialize(stream);
        }
    }
    return version;
}

// Reads a stored blob into the table when it is at least a header long, carries `chunkId` and its stream
// reads whole; false otherwise (the table may then hold a part of what was read).
bool    ReadBlob(ReconStreamable& table, u32 chunkId, const u8* data, u32 size);
// Fetches the resource `resourceId` of the "binaries" set and reads it as above; false when it is missing or
// does not read. The resource is released again in every case.
bool    LoadResource(ReconStreamable& table, u32 chunkId, u32 resourceId);
// Saves the table as a blob of `version` and writes it to `fileName` (opened with `mode`) through the engine's
// file system: true only when every byte was written. The blob is freed in every case.
bool    WriteFile(ReconStreamable& table, u32 version, const char* fileName, const char* mode);

// The 8-bit form of a wide name: the low byte of each unit, at most 31 characters, terminated.
void    NarrowName(const char16_t* name, char (&out)[KinDescription::kNameUnits]);

} // namespace DescriptionTable
