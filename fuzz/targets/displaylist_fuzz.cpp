// GX display lists: any bytes read by the substitute's display-list parser under descriptors and array sizes
// the input chooses, as model data from the disc reaches the graphics processor.
//
// Whatever the bytes, the parser stays inside the list, and a list it accepts names only indexed attributes,
// each index below its array's size, with every vertex whole.
//
// Input: one byte of descriptors (two bits each for position, normal, colour 0, coordinate set 0: none,
// direct, 8-bit index, 16-bit index), four u16 array sizes (big-endian), then the list, cut to a multiple of
// 32 bytes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "sdk_gxregs.h"
#include "sdk_gxvertex.h"

namespace {

constexpr u32 kAttributes[4] = {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0};

void Input(const u8* data, size_t size)
{
    if (size < 9)
        return;
    u32 desc[GX_VA_COUNT] = {}, elements[GX_VA_COUNT] = {};
    for (u32 i = 0; i < 4; ++i) {
        desc[kAttributes[i]] = (data[0] >> (2 * i)) & 3;
        elements[kAttributes[i]] = u32(data[1 + 2 * i]) << 8 | data[2 + 2 * i];
    }
    const size_t bytes = (size - 9) / 32 * 32;
    u8* list = static_cast<u8*>(std::aligned_alloc(32, bytes ? bytes : 32));
    if (!list)
        return;
    if (bytes)
        std::memcpy(list, data + 9, bytes);
    std::vector<SubGxPrimitive> out;
    const std::string error = SubGxParseDisplayList(list, u32(bytes), desc, elements, &out);
    std::free(list);
    if (!error.empty()) {
        if (!out.empty())
            fuzz::Fail("a refused list gave primitives");
        return;
    }
    u32 described = 0;
    for (u32 a : kAttributes)
        described += desc[a] != GX_NONE;
    for (const SubGxPrimitive& p : out) {
        if (p.vertices.size() != p.declared)
            fuzz::Fail("an accepted primitive holds another number of vertices than its count");
        for (const std::vector<SubGxAttributeWrite>& vertex : p.vertices) {
            if (vertex.size() != described)
                fuzz::Fail("an accepted vertex lacks an attribute");
            for (const SubGxAttributeWrite& w : vertex)
                if ((w.kind != GX_INDEX8 && w.kind != GX_INDEX16) || w.index >= elements[w.attribute])
                    fuzz::Fail("an accepted index is direct data or beyond its array");
        }
    }
}

void Seeds(const fuzz::Seeds& out)
{
    auto add = [&](const std::string& name, u8 desc, std::vector<u16> sizes, fuzz::Bytes list) {
        fuzz::Bytes input = {desc};
        for (u16 s : sizes) {
            input.push_back(u8(s >> 8));
            input.push_back(u8(s));
        }
        list.resize((list.size() + 31) / 32 * 32, 0);
        input.insert(input.end(), list.begin(), list.end());
        out.Add(name, input);
    };
    // Position 8-bit and colour 16-bit indices: a strip of three vertices.
    add("strip", 0x02 | 0x30, {3, 0, 300, 0}, {0x9F, 0, 3, 0, 0, 1, 1, 1, 0x2B, 2, 0, 7});
    add("quads-16", 0x03 | 0xC0, {400, 0, 0, 400},
        {0x86, 0, 4, 1, 0x8F, 0, 0, 1, 0x90, 0, 1, 1, 0x91, 0, 2, 1, 0x8F, 0, 3});
    add("out-of-range", 0x02, {2, 0, 0, 0}, {0x98, 0, 2, 0, 2});
    add("direct", 0x01, {4, 0, 0, 0}, {0x98, 0, 1, 0});
    add("padding", 0x02, {1, 0, 0, 0}, fuzz::Bytes(64, 0));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
