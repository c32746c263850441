// Builders of a source's prepared routing-slot table and entry table, for the tests and the fuzz seeds: each
// appends its table to a "KinsObjects" image under construction and points the source's ResFile record at
// it (`objtest::Source::extra`). Big-endian; no test framework here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "objectdata_builders.h"
#include "routingslot_builders.h"

namespace slottest {

inline constexpr u32 kSlotTableWord = 40;    // byte offsets in the ResFile record
inline constexpr u32 kEntryTableWord = 48;

struct SlotTableSpec {
    u32 id = 0;
    std::optional<std::vector<Slot>> records;   // nullopt: a null records address
};

// The slot table: 8-byte entries {records address, id}, in the order given (sorted by the caller).
inline void AddSlotTable(objtest::Area& image, u32 record, const std::vector<SlotTableSpec>& tables)
{
    const u32 table = objtest::AppendCounted(image, u32(tables.size()), Bytes(8 * tables.size(), 0));
    for (size_t t = 0; t < tables.size(); ++t) {
        const u32 at = u32(table + 8 * t);
        quicktest::WriteBE32(image.bytes, at + 4, tables[t].id);
        if (!tables[t].records)
            continue;
        Bytes records;
        for (const Slot& slot : *tables[t].records) {
            const Bytes one = Prepared(slot);
            records.insert(records.end(), one.begin(), one.end());
        }
        image.Pointer(at, objtest::AppendCounted(image, u32(tables[t].records->size()), records));
    }
    image.Pointer(record + kSlotTableWord, table);
}

struct EntrySpec {
    u32 id = 0;
    std::optional<std::string> text;   // what the entry points at; nullopt: a null address
};

// The entry table: 8-byte entries {id, entry address}, in the order given (sorted by the caller).
inline void AddEntryTable(objtest::Area& image, u32 record, const std::vector<EntrySpec>& entries)
{
    const u32 table = objtest::AppendCounted(image, u32(entries.size()), Bytes(8 * entries.size(), 0));
    for (size_t e = 0; e < entries.size(); ++e) {
        const u32 at = u32(table + 8 * e);
        quicktest::WriteBE32(image.bytes, at, entries[e].id);
        if (entries[e].text)
            image.Pointer(at + 4, image.AppendText(*entries[e].text));
    }
    image.Pointer(record + kEntryTableWord, table);
}

} // namespace slottest
