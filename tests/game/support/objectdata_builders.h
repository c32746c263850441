// Builders of the object data set for the tests and the fuzz seeds: a "KinsObjects" quick-data image with
// its ResFile records and the prepared tables they lead to, a "CreateAKin" image, behaviour-tree sets and
// 'BHAV' trees, all big-endian and laid out for the quick-data builders' link address. No test framework
// here, so that the fuzz build can use them.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../support/disc_index_test_support.h"
#include "../../support/quickdata_builders.h"

namespace objtest {

using quicktest::Area;
using quicktest::WriteBE32;
using streamtest::BE;
using streamtest::Bytes;

using quicktest::WriteBE16;

// A 196-byte 'OBJD' record with the fields the tests set.
struct Definition {
    u32 typeId = 0;
    s16 resourceId = 0;
    s16 kind = 4;
    s16 skip = 0;
    s16 attributes = 0;   // byte 180
    bool graphics = false;
    u32 graphicsId = 0;   // word 28 of the graphics record
    std::vector<std::pair<u32, u16>> halves = {};   // further 16-bit fields: {byte offset, value}
    u8 graphicsFlag = 0;   // byte 9 of the graphics record
    u8 graphicsTurn = 0;   // byte 7 of the graphics record: the catalogue turns the object into a slot
    std::vector<Bytes> graphicStates = {};   // 32-byte graphic-state records: a counted array word 0 names
    std::string name = {};   // its key in "ObjectDefs"; empty: DefinitionName of its position

    Bytes Record() const
    {
        Bytes r(196, 0);
        WriteBE16(r, 18, u16(kind));
        WriteBE32(r, 28, typeId);
        WriteBE16(r, 32, u16(skip));
        WriteBE16(r, 180, u16(attributes));
        WriteBE16(r, 188, u16(resourceId));
        for (const auto& half : halves)
            WriteBE16(r, half.first, half.second);
        return r;
    }
};

struct Source {
    std::vector<Definition>                          definitions;   // sorted by resource id
    u32                                              treeSetId = 0;
    std::vector<std::pair<u32, std::vector<s16>>>    constants;     // sorted by id
    std::vector<std::pair<u32, std::vector<s16>>>    functions;     // id, first list (30), second list; by id
    std::vector<std::pair<u16, std::vector<std::string>>> strings;  // sorted by id
    s32                                              semiGlobal = -1;
    std::string                                      npc;           // name in "Kin::NPC", or none
    std::function<void(Area& image, u32 record)>     extra;         // adds further tables to the record
    std::string                                      name = {};     // its key in "ResFile"; empty: SourceName(i)
};

struct Kins {
    std::vector<Source>      sources;
    s32                      global = 0;          // source indices named by "GlobalResFile"; -1 leaves it out
    s32                      templatePerson = 1;
    bool                     resFileNames = true; // the "ResFile" element's name table
    bool                     withResFile = true;
    bool                     withGlobal = true;
    std::vector<std::string> tuningKeys = {"heavy", "light"};   // of the three tuning elements, sorted
};

inline std::string SourceName(size_t i) { return "src" + std::to_string(10 + i); }
inline std::string DefinitionName(size_t i) { return "obj" + std::to_string(1000 + i); }

// A counted array: the count word, then the elements; answers the offset of the first element.
inline u32 AppendCounted(Area& image, u32 count, const Bytes& elements)
{
    Bytes bytes = BE().u32v(count).bytes;
    bytes.insert(bytes.end(), elements.begin(), elements.end());
    return image.Append(bytes) + 4;
}

inline Area KinsImage(const Kins& spec)
{
    struct Element {
        std::string              name;
        u32                      recordSize;
        u32                      count;
        std::vector<std::string> keys;
        u32                      data = 0;
    };
    std::vector<std::string> definitionNames;
    for (const Source& s : spec.sources)
        for (const Definition& d : s.definitions)
            definitionNames.push_back(d.name.empty() ? DefinitionName(definitionNames.size()) : d.name);
    std::vector<std::string> sourceNames;
    for (size_t i = 0; i < spec.sources.size(); ++i)
        sourceNames.push_back(spec.sources[i].name.empty() ? SourceName(i) : spec.sources[i].name);
    std::vector<std::string> globalKeys;
    if (spec.global >= 0)
        globalKeys.push_back("global");
    if (spec.templatePerson >= 0)
        globalKeys.push_back("templateperson");

    std::vector<Element> elements;
    const u32 tuningCount = u32(spec.tuningKeys.size());
    elements.push_back({"CameraBloomDataElement", 16, tuningCount, spec.tuningKeys});
    elements.push_back({"CameraBlurDataElement", 16, tuningCount, spec.tuningKeys});
    if (spec.withGlobal)
        elements.push_back({"GlobalResFile", 4, u32(globalKeys.size()), globalKeys});
    elements.push_back({"ObjectDefs", 196, u32(definitionNames.size()), definitionNames});
    if (spec.withResFile)
        elements.push_back({"ResFile", 72, u32(sourceNames.size()), spec.resFileNames ? sourceNames
                                                                                       : std::vector<std::string>{}});
    elements.push_back({"RumbleDataElement", 16, tuningCount, spec.tuningKeys});

    Area image;
    image.bytes.assign(24 + 20 * elements.size(), 0);
    WriteBE32(image.bytes, 8, u32(elements.size()));
    for (size_t e = 0; e < elements.size(); ++e) {
        Element& el = elements[e];
        const u32 at = u32(24 + 20 * e);
        image.Pointer(at, image.AppendText(el.name));
        el.data = image.Append(Bytes(size_t(el.count) * el.recordSize + (el.count ? 0 : 4), 0));
        if (el.count)
            image.Pointer(at + 4, el.data);
        if (!el.keys.empty()) {
            const u32 table = image.Append(Bytes(4 * el.keys.size(), 0));
            for (size_t k = 0; k < el.keys.size(); ++k)
                image.Pointer(u32(table + 4 * k), image.AppendText(el.keys[k]));
            image.Pointer(at + 8, table);
        }
        WriteBE32(image.bytes, at + 12, el.count);
        WriteBE32(image.bytes, at + 16, el.recordSize);
    }
    auto find = [&](const std::string& name) -> const Element* {
        for (const Element& el : elements)
            if (el.name == name)
                return &el;
        return nullptr;
    };
    // Tuning records: four floats each, the first the record's position plus 1.
    for (const char* name : {"CameraBloomDataElement", "CameraBlurDataElement", "RumbleDataElement"})
        for (u32 i = 0; i < tuningCount; ++i)
            WriteBE32(image.bytes, find(name)->data + 16 * i, 0x3F800000u + (i << 23));

    const Element* defs = find("ObjectDefs");
    const Element* resFiles = find("ResFile");
    const u32 resBase = resFiles ? resFiles->data : image.Append(Bytes(72 * spec.sources.size(), 0));
    if (const Element* global = find("GlobalResFile")) {
        u32 slot = 0;
        if (spec.global >= 0)
            image.Pointer(global->data + 4 * slot++, resBase + 72 * u32(spec.global));
        if (spec.templatePerson >= 0)
            image.Pointer(global->data + 4 * slot, resBase + 72 * u32(spec.templatePerson));
    }
    u32 nextDefinition = 0;
    for (size_t i = 0; i < spec.sources.size(); ++i) {
        const Source& s = spec.sources[i];
        const u32 record = resBase + 72 * u32(i);
        // Definitions: records in "ObjectDefs", a counted array of their addresses.
        const u32 pointers = AppendCounted(image, u32(s.definitions.size()), Bytes(4 * s.definitions.size(), 0));
        for (size_t d = 0; d < s.definitions.size(); ++d) {
            const u32 at = defs->data + 196 * nextDefinition++;
            Bytes r = s.definitions[d].Record();
            std::memcpy(image.bytes.data() + at, r.data(), 196);
            if (s.definitions[d].graphics) {
                Bytes graphics(36, 0);   // as long as the catalogue's display record
                WriteBE32(graphics, 28, s.definitions[d].graphicsId);
                graphics[9] = s.definitions[d].graphicsFlag;
                graphics[7] = s.definitions[d].graphicsTurn;
                const u32 graphicsAt = image.Append(graphics);
                image.Pointer(at + 192, graphicsAt);
                const std::vector<Bytes>& states = s.definitions[d].graphicStates;
                if (!states.empty()) {
                    Bytes records;
                    for (const Bytes& state : states)
                        records.insert(records.end(), state.begin(), state.end());
                    image.Pointer(graphicsAt, AppendCounted(image, u32(states.size()), records));
                }
            }
            image.Pointer(u32(pointers + 4 * d), at);
        }
        image.Pointer(record, pointers);
        WriteBE32(image.bytes, record + 12, s.treeSetId);
        if (!s.strings.empty()) {
            const u32 lists = AppendCounted(image, u32(s.strings.size()), Bytes(12 * s.strings.size(), 0));
            for (size_t l = 0; l < s.strings.size(); ++l) {
                const auto& texts = s.strings[l].second;
                const u32 array = AppendCounted(image, u32(texts.size()), Bytes(4 * texts.size(), 0));
                for (size_t t = 0; t < texts.size(); ++t)
                    if (!texts[t].empty())
                        image.Pointer(u32(array + 4 * t), image.AppendText(texts[t]));
                image.Pointer(u32(lists + 12 * l), array);
                WriteBE16(image.bytes, u32(lists + 12 * l + 8), s.strings[l].first);
            }
            image.Pointer(record + 16, lists);
        }
        if (!s.constants.empty()) {
            const u32 table = AppendCounted(image, u32(s.constants.size()), Bytes(16 * s.constants.size(), 0));
            for (size_t c = 0; c < s.constants.size(); ++c) {
                const auto& values = s.constants[c].second;
                WriteBE32(image.bytes, u32(table + 16 * c), s.constants[c].first);
                if (values.empty())
                    continue;
                const u32 entries = AppendCounted(image, u32(values.size()), Bytes(8 * values.size(), 0));
                for (size_t v = 0; v < values.size(); ++v)
                    WriteBE16(image.bytes, u32(entries + 8 * v), u16(values[v]));
                image.Pointer(u32(table + 16 * c + 4), entries);
            }
            image.Pointer(record + 32, table);
        }
        if (!s.functions.empty()) {
            const u32 table = AppendCounted(image, u32(s.functions.size()), Bytes(124 * s.functions.size(), 0));
            for (size_t f = 0; f < s.functions.size(); ++f) {
                WriteBE32(image.bytes, u32(table + 124 * f), s.functions[f].first);
                for (size_t t = 0; t < s.functions[f].second.size() && t < 60; ++t)
                    WriteBE16(image.bytes, u32(table + 124 * f + 4 + 2 * t), u16(s.functions[f].second[t]));
            }
            image.Pointer(record + 44, table);
        }
        if (s.semiGlobal >= 0)
            image.Pointer(record + 52, resBase + 72 * u32(s.semiGlobal));
        if (!s.npc.empty())
            image.Pointer(record + 56, image.AppendText(s.npc));
        if (s.extra)
            s.extra(image, record);
    }
    return image;
}

// "CreateAKin": the element "Kin::NPC", 16-byte records keyed by the given (sorted) names. `displayNames`
// (parallel to `npcs`; an empty one or a missing entry gives none) become the records' name fields: word 0 is
// a text reference, the address of a word that holds the address of the big-endian UTF-16 text.
inline Area CreateAKinImage(const std::vector<std::string>& npcs, bool withNpc = true,
                            const std::vector<std::u16string>& displayNames = {})
{
    std::vector<quicktest::ElementSpec> elements;
    if (withNpc)
        elements.push_back({"Kin::NPC", npcs, u32(npcs.size()), 16});
    else
        elements.push_back({"Other", {}, 1, 4});
    Area image = quicktest::Image(elements);
    if (!withNpc)
        return image;
    const u32 records = streamtest::ReadBE32At(image.bytes, 24 + 4) - quicktest::kLink;
    for (size_t i = 0; i < displayNames.size() && i < npcs.size(); ++i) {
        if (displayNames[i].empty())
            continue;
        BE text;
        for (char16_t unit : displayNames[i])
            text.u16v(u16(unit));
        text.u16v(0);
        const u32 units = image.Append(text.bytes);
        const u32 reference = image.Append(Bytes(4, 0));
        image.Pointer(reference, units);
        image.Pointer(u32(records + 16 * i), reference);
    }
    return image;
}

// 'BHAV' data: the header, then `nodes` 12-byte nodes whose opcode word is the node's number.
inline Bytes Tree(u16 format, s16 nodeCount, u8 arguments, u8 locals, u32 version, u32 nodes)
{
    BE out;
    out.u16v(format).u16v(u16(nodeCount)).u8v(0).u8v(arguments).u8v(locals).u8v(0).u32v(version);
    for (u32 n = 0; n < nodes; ++n)
        out.u16v(u16(n)).u8v(254).u8v(255).u16v(0xFFFF).u16v(0xFFFF).u16v(0xFFFF).u16v(0xFFFF);
    return out.bytes;
}

// A behaviour-tree set resource ("QUIL" header, version 3) of 'BHAV' chunks, given in any order.
inline Bytes TreeSet(const std::vector<std::pair<u16, Bytes>>& trees)
{
    BE image;
    image.raw(Bytes(64, 'h'));
    for (const auto& tree : trees) {
        image.text("BHAV", false).u32v(76 + u32(tree.second.size())).u16v(tree.first).u16v(0);
        Bytes name(64, 0);
        const std::string text = "tree" + std::to_string(tree.first);
        std::memcpy(name.data(), text.data(), text.size());
        image.raw(name).raw(tree.second);
    }
    BE out;
    out.u32v(3).text("QUIL", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(image.bytes.size()));
    return out.raw(image.bytes).bytes;
}

} // namespace objtest
