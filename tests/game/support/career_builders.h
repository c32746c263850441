// Builders of career tables for the tests and the fuzz seeds: a quick-data image whose "Career" element
// holds 20-byte career records, each pointing at its 112-byte level records (led by their count), with texts
// as string representations {text, length, capacity, references} over big-endian UTF-16 units. Written word
// by word in big-endian order; no test framework here, so that the fuzz build can use them.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "quickdata_builders.h"

namespace careertest {

using quicktest::Area;
using quicktest::kLink;
using quicktest::WriteBE32;
using streamtest::Bytes;

// A text word: null, a representation whose text pointer is null, or one over units (which may be empty).
// `second` is the text of the second language when the texts lie in language sections (empty: the same).
struct Text {
    enum Kind { kNull, kNullUnits, kUnits } kind = kNull;
    std::u16string units{};
    std::u16string second{};
};
inline Text Units(std::u16string units, std::u16string second = u"") { return {Text::kUnits, units, second}; }

struct Level {
    std::array<u32, 22> words{};   // words 0..21 as stored (the value in the low half)
    std::map<u32, Text> texts{};   // words 22..27
};

struct Career {
    u32                id;
    std::vector<Level> levels;
    bool               hasLevels = true;   // false: the level pointer is null
    Text               name{};              // word 2
    Text               other{};             // word 3
};

// The "Career" element among two neighbours (so that the element search has work to do), as an image with
// the texts in it, or, with `sections`, as an image whose text words point into two language sections laid
// out alike (each text's representation at the same place in both).
struct Table {
    Area              image;
    std::vector<Area> sections;

    Bytes Resource() const { return quicktest::Resource(image, sections); }
};

namespace detail {

inline u32 Padded(u32 n) { return (n + 3) & ~3u; }

inline void PutUnits(Area& area, u32 at, const std::u16string& units)
{
    for (size_t i = 0; i <= units.size(); ++i) {
        u16 unit = i < units.size() ? u16(units[i]) : 0;
        if (area.bytes.size() < at + 2 * i + 2)
            area.bytes.resize(at + 2 * i + 2, 0);
        area.bytes[at + 2 * i] = u8(unit >> 8);
        area.bytes[at + 2 * i + 1] = u8(unit);
    }
}

// Appends a representation of the text to `area`; answers its offset. `base` is the area's offset in the
// block (its own pointers are written for kLink + base + offset).
inline u32 PutText(Area& area, u32 base, const Text& text, bool second)
{
    u32 rep = area.Append(Bytes(16, 0));
    if (text.kind == Text::kUnits) {
        const std::u16string& units = second && !text.second.empty() ? text.second : text.units;
        u32 at = area.Append(Bytes(2 * units.size() + 2, 0));
        PutUnits(area, at, units);
        WriteBE32(area.bytes, rep, kLink + base + at);
        area.pointers.push_back(rep);
        WriteBE32(area.bytes, rep + 4, u32(units.size()));
        WriteBE32(area.bytes, rep + 8, u32(units.size() + 1));
    }
    WriteBE32(area.bytes, rep + 12, 0xFFFFFFFFu);
    return rep;
}

} // namespace detail

inline Table Build(const std::vector<Career>& careers, bool sections = false, u32 recordSize = 20)
{
    using quicktest::ElementSpec;
    Table table;
    // Elements in name order: "Aaa", "Career", "Zzz"; "Career" gets its records below.
    table.image = quicktest::Image({{"Aaa", {}, 1, 4}, {"Career", {}, 0, recordSize, false}, {"Zzz", {}, 2, 8}});
    Area& image = table.image;
    const u32 element = 24 + 20;
    u32 records = image.Append(Bytes(size_t(recordSize) * careers.size(), 0));
    image.Pointer(element + 4, records);
    WriteBE32(image.bytes, element + 12, u32(careers.size()));

    // Text words to fill once the image's size is known: (offset in the image, text).
    std::vector<std::pair<u32, const Text*>> texts;
    for (size_t c = 0; c < careers.size(); ++c) {
        const Career& career = careers[c];
        u32 at = records + u32(c) * recordSize;
        WriteBE32(image.bytes, at, career.id);
        if (career.hasLevels) {
            u32 count = image.Append(Bytes(4 + 112 * career.levels.size(), 0));
            WriteBE32(image.bytes, count, u32(career.levels.size()));
            image.Pointer(at + 4, count + 4);
            for (size_t l = 0; l < career.levels.size(); ++l) {
                u32 level = count + 4 + 112 * u32(l);
                for (u32 w = 0; w < 22; ++w)
                    WriteBE32(image.bytes, level + 4 * w, career.levels[l].words[w]);
                for (const auto& [word, text] : career.levels[l].texts)
                    texts.push_back({level + 4 * word, &text});
            }
        }
        texts.push_back({at + 8, &career.name});
        texts.push_back({at + 12, &career.other});
    }

    auto point = [&](u32 wordAt, u32 target) {   // target: an offset in the block
        WriteBE32(image.bytes, wordAt, kLink + target);
        image.pointers.push_back(wordAt);
    };
    if (!sections) {
        for (const auto& [at, text] : texts)
            if (text->kind != Text::kNull)
                point(at, detail::PutText(image, 0, *text, false));
        return table;
    }
    u32 base = detail::Padded(u32(image.bytes.size()));
    for (int language = 0; language < 2; ++language) {
        Area section;
        // Every representation first, at the same offsets in both languages, then the units.
        std::vector<u32> reps;
        for (const auto& entry : texts)
            reps.push_back(entry.second->kind == Text::kNull ? 0 : section.Append(Bytes(16, 0)));
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].second->kind == Text::kNull)
                continue;
            Area one;
            detail::PutText(one, 0, *texts[i].second, language == 1);
            u32 at = section.Append(Bytes(one.bytes.begin() + 16, one.bytes.end()));
            for (u32 k = 4; k < 16; ++k)
                section.bytes[reps[i] + k] = one.bytes[k];
            if (texts[i].second->kind == Text::kUnits) {
                WriteBE32(section.bytes, reps[i], kLink + base + at);
                section.pointers.push_back(reps[i]);
            }
        }
        table.sections.push_back(section);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].second->kind != Text::kNull)
            point(texts[i].first, base + 16 * u32(std::count_if(texts.begin(), texts.begin() + i,
                                                                 [](const auto& e) { return e.second->kind != Text::kNull; })));
    return table;
}

} // namespace careertest
