// Helpers for the loader and resource-set tests: disc index files and archives built byte by byte, in the
// stored big-endian layout.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "byte_builders.h"

namespace disctest {

using streamtest::BE;
using streamtest::Bytes;

struct Entry {
    u32 id;
    u32 offset;
    u32 size;
};

// A set table: M, the ids, then the {offset, size} pairs; entries are written in the order given.
inline Bytes Table(const std::vector<Entry>& entries)
{
    BE out;
    out.u32v(u32(entries.size()));
    for (const Entry& e : entries)
        out.u32v(e.id);
    for (const Entry& e : entries)
        out.u32v(e.offset).u32v(e.size);
    return out.bytes;
}

// An index file listing the sets in order: N, the directory, the file size, the names, then the tables.
inline Bytes IndexFile(const std::vector<std::pair<std::string, Bytes>>& sets)
{
    u32 headerBytes = 4 * (2 * u32(sets.size()) + 2);
    Bytes body;
    std::vector<u32> nameOffsets;
    std::vector<u32> tableOffsets;
    for (const auto& set : sets) {
        nameOffsets.push_back(headerBytes + u32(body.size()));
        body.insert(body.end(), set.first.begin(), set.first.end());
        body.push_back(0);
    }
    while (body.size() % 4)
        body.push_back(0);
    for (const auto& set : sets) {
        tableOffsets.push_back(headerBytes + u32(body.size()));
        body.insert(body.end(), set.second.begin(), set.second.end());
    }
    BE out;
    out.u32v(2 * u32(sets.size()));
    for (size_t i = 0; i < sets.size(); ++i)
        out.u32v(nameOffsets[i]).u32v(tableOffsets[i]);
    out.u32v(headerBytes + u32(body.size()));
    return out.raw(body).bytes;
}

// An archive built resource by resource, with the table that lists them (ids ascending).
struct Archive {
    Bytes              bytes;
    std::vector<Entry> entries;

    Archive& Add(u32 id, const Bytes& data)
    {
        entries.push_back({id, u32(bytes.size()), u32(data.size())});
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    Bytes Table() const
    {
        std::vector<Entry> sorted = entries;
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
        return disctest::Table(sorted);
    }
};

} // namespace disctest
