// Builders of the interaction tables, id tables and catalogue records of a source, for the tests and the
// fuzz seeds: each appends its tables to a "KinsObjects" image under construction and points the source's
// ResFile record at them (`objtest::Source::extra`). Big-endian; no test framework here.
#pragma once

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "objectdata_builders.h"

namespace objtest {

// A wide string representation: a word naming the UTF-16 text (big-endian units, zero-terminated). Answers
// the representation's offset.
inline u32 AppendWideString(Area& image, const std::u16string& text)
{
    BE units;
    for (char16_t unit : text)
        units.u16v(u16(unit));
    units.u16v(0);
    const u32 at = image.Append(units.bytes);
    const u32 representation = image.Append(Bytes(4, 0));
    image.Pointer(representation, at);
    return representation;
}

struct MotiveSpec {
    s16 first, low, span, motive;
};

struct EntrySpec {
    s16 testTree = 0;
    s16 secondTree = 0;
    f32 attenuation = 0.0f;
    u32 code = 0;
    u32 flags = 0;
    s16 id = 0;
    s16 autonomy = 0;
    s16 followUp = -1;
    s16 linked = 0;
    std::optional<std::u16string> name;
    u32 packed = 0;
    std::vector<MotiveSpec> motives;   // none: no record array
};

struct InteractionTableSpec {
    s16 id = 0;
    s16 second = 0;
    s16 commonTest = 0;
    std::vector<EntrySpec> entries;
};

// The interaction directory (tables sorted by id as given) at byte 36 of the ResFile record.
inline void AddInteractions(Area& image, u32 record, const std::vector<InteractionTableSpec>& tables)
{
    const u32 directory = AppendCounted(image, u32(tables.size()), Bytes(12 * tables.size(), 0));
    for (size_t t = 0; t < tables.size(); ++t) {
        const InteractionTableSpec& table = tables[t];
        const u32 at = u32(directory + 12 * t);
        WriteBE16(image.bytes, at + 4, u16(table.second));
        WriteBE16(image.bytes, at + 6, u16(table.id));
        WriteBE16(image.bytes, at + 8, u16(table.commonTest));
        const u32 entries = AppendCounted(image, u32(table.entries.size()), Bytes(36 * table.entries.size(), 0));
        image.Pointer(at, entries);
        for (size_t e = 0; e < table.entries.size(); ++e) {
            const EntrySpec& spec = table.entries[e];
            const u32 entry = u32(entries + 36 * e);
            WriteBE16(image.bytes, entry + 0, u16(spec.testTree));
            WriteBE16(image.bytes, entry + 2, u16(spec.secondTree));
            WriteBE32(image.bytes, entry + 8, std::bit_cast<u32>(spec.attenuation));
            WriteBE32(image.bytes, entry + 12, spec.code);
            WriteBE32(image.bytes, entry + 16, spec.flags);
            WriteBE16(image.bytes, entry + 20, u16(spec.id));
            WriteBE16(image.bytes, entry + 22, u16(spec.autonomy));
            WriteBE16(image.bytes, entry + 24, u16(spec.followUp));
            WriteBE16(image.bytes, entry + 26, u16(spec.linked));
            WriteBE32(image.bytes, entry + 32, spec.packed);
            if (!spec.motives.empty()) {
                BE records;
                for (const MotiveSpec& m : spec.motives)
                    records.u16v(u16(m.first)).u16v(u16(m.low)).u16v(u16(m.span)).u16v(u16(m.motive));
                image.Pointer(entry + 4, AppendCounted(image, u32(spec.motives.size()), records.bytes));
            }
            if (spec.name)
                image.Pointer(entry + 28, AppendWideString(image, *spec.name));
        }
    }
    image.Pointer(record + 36, directory);
}

struct IdTableSpec {
    s16 id = 0;
    std::vector<std::optional<u32>> items;   // nullopt: a null item pointer
};

// The id-table directory (tables sorted by id as given) at byte 4 of the ResFile record.
inline void AddIdTables(Area& image, u32 record, const std::vector<IdTableSpec>& tables)
{
    const u32 directory = AppendCounted(image, u32(tables.size()), Bytes(8 * tables.size(), 0));
    for (size_t t = 0; t < tables.size(); ++t) {
        const u32 at = u32(directory + 8 * t);
        WriteBE16(image.bytes, at + 4, u16(tables[t].id));
        const auto& items = tables[t].items;
        const u32 array = AppendCounted(image, u32(items.size()), Bytes(4 * items.size(), 0));
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
                image.Pointer(u32(array + 4 * i), image.Append(BE().u32v(*items[i]).bytes));
        image.Pointer(at, array);
    }
    image.Pointer(record + 4, directory);
}

struct CatalogSpec {
    s32 key = 0;
    std::u16string texts[3];
};

// The catalogue records (sorted by key as given) at byte 28 of the ResFile record.
inline void AddCatalog(Area& image, u32 record, const std::vector<CatalogSpec>& records)
{
    const u32 array = AppendCounted(image, u32(records.size()), Bytes(16 * records.size(), 0));
    for (size_t r = 0; r < records.size(); ++r) {
        const u32 at = u32(array + 16 * r);
        WriteBE32(image.bytes, at, u32(records[r].key));
        for (u32 k = 0; k < 3; ++k)
            image.Pointer(at + 4 + 4 * k, AppendWideString(image, records[r].texts[k]));
    }
    image.Pointer(record + 28, array);
}

} // namespace objtest
