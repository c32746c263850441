// Builders of quick-data resources for the tests and the fuzz seeds: images of elements with their pointers
// laid out for a link address, relocation lists naming those pointers, and the stored resource with its
// sections. Big-endian, written word by word; no test framework here, so that the fuzz build can use them.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"

namespace quicktest {

using streamtest::BE;
using streamtest::Bytes;

inline constexpr u32 kLink = 0x00100000;   // the address the test images are laid out for

inline void WriteBE32(Bytes& b, u32 at, u32 v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (24 - 8 * i));
}

inline void WriteBE16(Bytes& b, u32 at, u16 v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, 0);
    b[at] = u8(v >> 8);
    b[at + 1] = u8(v);
}

// An image or section under construction, with the offsets of the pointers it holds.
struct Area {
    Bytes            bytes;
    std::vector<u32> pointers;

    u32 Append(const Bytes& data)
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        u32 at = u32(bytes.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
        return at;
    }
    u32 AppendText(const std::string& text) { return Append(BE().text(text.c_str()).bytes); }
    void Pointer(u32 at, u32 target)
    {
        WriteBE32(bytes, at, kLink + target);
        pointers.push_back(at);
    }
    // One relocation word for each pointer.
    Bytes List() const
    {
        BE list;
        for (u32 at : pointers)
            list.u32v(at);
        return list.bytes;
    }
};

struct ElementSpec {
    std::string              name;
    std::vector<std::string> keys;       // one a record, sorted; empty: no keys
    u32                      count;
    u32                      recordSize;
    bool                     hasData = true;
};

// An image of elements (given in name order): the header, the element table, then each element's name,
// records (record i begins with the word 100 * element + i) and keys.
inline Area Image(const std::vector<ElementSpec>& elements)
{
    Area image;
    image.bytes.assign(24 + 20 * elements.size(), 0);
    WriteBE32(image.bytes, 8, u32(elements.size()));
    for (size_t e = 0; e < elements.size(); ++e) {
        const ElementSpec& spec = elements[e];
        u32 at = u32(24 + 20 * e);
        image.Pointer(at, image.AppendText(spec.name));
        if (spec.hasData) {
            Bytes records(size_t(spec.count) * spec.recordSize, 0);
            u32 start = image.Append(records);
            for (u32 i = 0; i < spec.count && spec.recordSize >= 4; ++i)
                WriteBE32(image.bytes, start + i * spec.recordSize, u32(100 * e + i));
            image.Pointer(at + 4, start);
        }
        if (!spec.keys.empty()) {
            u32 table = image.Append(Bytes(4 * spec.keys.size(), 0));
            for (size_t k = 0; k < spec.keys.size(); ++k)
                image.Pointer(u32(table + 4 * k), image.AppendText(spec.keys[k]));
            image.Pointer(at + 8, table);
        }
        WriteBE32(image.bytes, at + 12, spec.count);
        WriteBE32(image.bytes, at + 16, spec.recordSize);
    }
    return image;
}

// A stored resource: header, section records, the image, its relocation list, then each section and its list.
inline Bytes Resource(const Area& image, const std::vector<Area>& sections = {}, const Bytes* imageList = nullptr,
               u32 linkBase = kLink)
{
    Bytes list = imageList ? *imageList : image.List();
    u32 tableEnd = 24 + 24 * u32(sections.size());
    u32 listAt = tableEnd + u32(image.bytes.size());
    u32 next = listAt + u32(list.size());
    BE out;
    out.u32v(24).u32v(tableEnd).u32v(u32(image.bytes.size())).u32v(listAt).u32v(u32(list.size())).u32v(linkBase);
    Bytes tail;
    for (const Area& section : sections) {
        Bytes sectionList = section.List();
        u32 dataAt = next + u32(tail.size());
        tail.insert(tail.end(), section.bytes.begin(), section.bytes.end());
        u32 sectionListAt = next + u32(tail.size());
        tail.insert(tail.end(), sectionList.begin(), sectionList.end());
        out.u32v(24).u32v(dataAt).u32v(u32(section.bytes.size())).u32v(sectionListAt).u32v(u32(sectionList.size()))
            .u32v(linkBase);
    }
    return out.raw(image.bytes).raw(list).raw(tail).bytes;
}

} // namespace quicktest
