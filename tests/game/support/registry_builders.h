// Builders of the registry's quick data for the tests and the fuzz seeds: an image of named elements whose
// records hold words, signed halves, texts (string representations over big-endian UTF-16 units) and the
// counted want lists of "WantCategory". Written word by word in big-endian order; no test framework here,
// so that the fuzz build can use them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "career_builders.h"

namespace registrytest {

using careertest::Text;
using careertest::Units;
using quicktest::Area;
using quicktest::WriteBE32;
using streamtest::Bytes;

// One entry of a want list: a sub-id and its text.
struct WantEntry {
    u32  subId;
    Text text;
};

// A field of a record, at a byte offset.
struct Field {
    enum Kind { kWord, kHalf, kText, kWantList, kNullWantList, kWordBlock } kind;
    u32                    offset;
    u32                    value = 0;
    Text                   text{};
    std::vector<WantEntry> list{};
    std::vector<u32>       words{};
};
inline Field Word(u32 offset, u32 value) { return {Field::kWord, offset, value}; }
inline Field Half(u32 offset, u16 value) { return {Field::kHalf, offset, value}; }
inline Field TextAt(u32 offset, std::u16string units) { return {Field::kText, offset, 0, Units(units)}; }
inline Field WantList(u32 offset, std::vector<WantEntry> list) { return {Field::kWantList, offset, 0, {}, list}; }
inline Field NullWantList(u32 offset) { return {Field::kNullWantList, offset}; }
// The address of a block of big-endian words placed elsewhere in the image.
inline Field WordBlock(u32 offset, std::vector<u32> words) { return {Field::kWordBlock, offset, 0, {}, {}, words}; }

struct Record {
    std::string        key;      // used when the element is keyed
    std::vector<Field> fields;
};

struct Element {
    std::string         name;
    u32                 recordSize;
    std::vector<Record> records;
    bool                keyed = false;   // records sorted by key by the builder
};

// A keyed table of plain string records.
inline Element Strings(const std::string& name, std::vector<std::pair<std::string, std::u16string>> texts)
{
    Element element{name, 4, {}, true};
    for (auto& [key, units] : texts)
        element.records.push_back({key, {TextAt(0, units)}});
    return element;
}

// The image of the elements, sorted by name (and each keyed element's records by key).
inline Area Image(std::vector<Element> elements)
{
    std::sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) { return a.name < b.name; });
    Area image;
    image.bytes.assign(24 + 20 * elements.size(), 0);
    WriteBE32(image.bytes, 8, u32(elements.size()));
    for (size_t e = 0; e < elements.size(); ++e) {
        Element& element = elements[e];
        if (element.keyed)
            std::sort(element.records.begin(), element.records.end(),
                      [](const Record& a, const Record& b) { return a.key < b.key; });
        const u32 at = u32(24 + 20 * e);
        image.Pointer(at, image.AppendText(element.name));
        const u32 count = u32(element.records.size());
        WriteBE32(image.bytes, at + 12, count);
        WriteBE32(image.bytes, at + 16, element.recordSize);
        if (count == 0)
            continue;
        const u32 records = image.Append(Bytes(size_t(count) * element.recordSize, 0));
        image.Pointer(at + 4, records);
        for (u32 r = 0; r < count; ++r) {
            const u32 record = records + r * element.recordSize;
            for (const Field& field : element.records[r].fields) {
                const u32 where = record + field.offset;
                switch (field.kind) {
                case Field::kWord:
                    WriteBE32(image.bytes, where, field.value);
                    break;
                case Field::kHalf:
                    image.bytes[where] = u8(field.value >> 8);
                    image.bytes[where + 1] = u8(field.value);
                    break;
                case Field::kText:
                    image.Pointer(where, careertest::detail::PutText(image, 0, field.text, false));
                    break;
                case Field::kWantList: {
                    const u32 list = image.Append(Bytes(4 + 12 * field.list.size(), 0));
                    WriteBE32(image.bytes, list, u32(field.list.size()));
                    for (size_t i = 0; i < field.list.size(); ++i) {
                        const u32 entry = list + 4 + 12 * u32(i);
                        WriteBE32(image.bytes, entry, field.list[i].subId);
                        image.Pointer(entry + 4, careertest::detail::PutText(image, 0, field.list[i].text, false));
                    }
                    image.Pointer(where, list + 4);
                    break;
                }
                case Field::kNullWantList:
                    WriteBE32(image.bytes, where, 0);
                    break;
                case Field::kWordBlock: {
                    const u32 block = image.Append(Bytes(4 * field.words.size(), 0));
                    for (size_t i = 0; i < field.words.size(); ++i)
                        WriteBE32(image.bytes, block + 4 * u32(i), field.words[i]);
                    image.Pointer(where, block);
                    break;
                }
                }
            }
        }
        if (element.keyed) {
            const u32 keys = image.Append(Bytes(4 * size_t(count), 0));
            for (u32 r = 0; r < count; ++r)
                image.Pointer(keys + 4 * r, image.AppendText(element.records[r].key));
            image.Pointer(at + 8, keys);
        }
    }
    return image;
}

inline Bytes Resource(const std::vector<Element>& elements) { return quicktest::Resource(Image(elements)); }

// A "HouseData" record: display text, second text, level id and value.
inline Record House(const std::string& key, std::u16string text, std::u16string second, u32 levelId, u32 value)
{
    return {key, {TextAt(0, text), TextAt(12, second), Word(36, levelId), Word(40, value)}};
}

// A "RepTitleTable" of the given thresholds (each record's word 1 is its position).
inline Element RepTitles(const std::vector<u32>& thresholds)
{
    Element element{"RepTitleTable", 28, {}};
    for (size_t i = 0; i < thresholds.size(); ++i)
        element.records.push_back({"", {Word(0, thresholds[i]), Word(4, u32(i))}});
    return element;
}

// A 196-byte 'OBJD' record (big-endian) with the fields the registry reads: kind (byte 18), group id (20),
// tile role / group value (16), type id (28) and the flag word (182).
struct TypeRecord {
    u32 typeId = 0;
    s16 kind = 4;
    s16 group = 0;
    s16 tileRole = 0;
    u16 flagWord = 0;

    Bytes Record() const
    {
        Bytes r(196, 0);
        auto be16 = [&r](u32 at, u16 v) { r[at] = u8(v >> 8); r[at + 1] = u8(v); };
        be16(16, u16(tileRole));
        be16(18, u16(kind));
        be16(20, u16(group));
        for (u32 i = 0; i < 4; ++i)
            r[28 + i] = u8(typeId >> (24 - 8 * i));
        be16(182, flagWord);
        return r;
    }
};

} // namespace registrytest
