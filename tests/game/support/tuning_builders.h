// Builders of a source's tuning directory and value-list directory, for the tests and the fuzz seeds: each
// appends its tables to a "KinsObjects" image under construction and points the source's ResFile record at
// them (`objtest::Source::extra`). Big-endian; no test framework here.
#pragma once

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "objectdata_builders.h"

namespace tunetest {

using objtest::AppendCounted;
using objtest::Area;
using objtest::WriteBE16;
using quicktest::WriteBE32;
using streamtest::Bytes;

inline constexpr u32 kTuningDirectoryWord = 20;   // byte offsets in the ResFile record
inline constexpr u32 kValueListDirectoryWord = 24;

// The image offset that the address word at `at` names (for tests that break a table after building it).
inline u32 TargetOf(const Area& image, u32 at) { return streamtest::ReadBE32At(image.bytes, at) - quicktest::kLink; }

struct TuningEntry {
    std::optional<std::string> name;   // nullopt: a null name address
    f32 value = 0.0f;
};

struct TuningTableSpec {
    s32 id = 0;
    std::optional<std::vector<TuningEntry>> entries;   // nullopt: a null table address
};

// The tuning directory (tables sorted by id as given; entries in the order given).
inline void AddTuningTables(Area& image, u32 record, const std::vector<TuningTableSpec>& tables)
{
    const u32 directory = AppendCounted(image, u32(tables.size()), Bytes(8 * tables.size(), 0));
    for (size_t t = 0; t < tables.size(); ++t) {
        const u32 at = u32(directory + 8 * t);
        WriteBE32(image.bytes, at + 4, u32(tables[t].id));
        if (!tables[t].entries)
            continue;
        const auto& entries = *tables[t].entries;
        const u32 array = AppendCounted(image, u32(entries.size()), Bytes(8 * entries.size(), 0));
        for (size_t e = 0; e < entries.size(); ++e) {
            WriteBE32(image.bytes, u32(array + 8 * e), std::bit_cast<u32>(entries[e].value));
            if (entries[e].name)
                image.Pointer(u32(array + 8 * e + 4), image.AppendText(*entries[e].name));
        }
        image.Pointer(at, array);
    }
    image.Pointer(record + kTuningDirectoryWord, directory);
}

struct ValueListSpec {
    s16 id = 0;
    std::optional<std::vector<s32>> values;   // nullopt: a null list address
};

// The value-list directory (lists sorted by id as given).
inline void AddValueLists(Area& image, u32 record, const std::vector<ValueListSpec>& lists)
{
    const u32 directory = AppendCounted(image, u32(lists.size()), Bytes(8 * lists.size(), 0));
    for (size_t l = 0; l < lists.size(); ++l) {
        const u32 at = u32(directory + 8 * l);
        WriteBE16(image.bytes, at + 4, u16(lists[l].id));
        WriteBE16(image.bytes, at + 6, 0xA5A5);   // not read
        if (!lists[l].values)
            continue;
        const auto& values = *lists[l].values;
        Bytes words;
        for (s32 v : values)
            WriteBE32(words, u32(words.size()), u32(v));
        image.Pointer(at, AppendCounted(image, u32(values.size()), words));
    }
    image.Pointer(record + kValueListDirectoryWord, directory);
}

} // namespace tunetest
