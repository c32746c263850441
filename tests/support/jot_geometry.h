// The solid triangles of a shape in a movie's geometry file (".geo", big-endian, as the movie source writes
// it): the header text, the shape records {character, item count, item table}, the items {kind, count,
// vertex offset, ARGB colour}. Only items of kind 1 (solid triangles, three vertices of two floats each) are
// read. Every field is read through bounds checks: a record, table, item or vertex array that does not lie
// inside the file ends the reading with false, whatever its words say. No test framework here, so that the
// fuzz build and the benchmarks can use it.
#pragma once

#include <cstring>
#include <vector>

#include "base/e_types.h"

namespace jotgeo {

struct Triangle {
    float x[3], y[3];
    u32   colour;       // ARGB
};

namespace detail {

inline bool Word(const u8* file, u32 size, u64 at, u32* out)
{
    if (at + 4 > size)
        return false;
    const u8* b = file + at;
    *out = u32(b[0]) << 24 | u32(b[1]) << 16 | u32(b[2]) << 8 | b[3];
    return true;
}

inline bool Float(const u8* file, u32 size, u64 at, float* out)
{
    u32 bits = 0;
    if (!Word(file, size, at, &bits))
        return false;
    std::memcpy(out, &bits, 4);
    return true;
}

}   // namespace detail

constexpr char kHeaderText[] = "Jot PCGL geometry file\x1A";   // with its zero byte: 24 bytes

// Whether the file begins with the geometry header text.
inline bool IsGeometry(const u8* file, u32 size)
{
    return file && size >= sizeof kHeaderText && std::memcmp(file, kHeaderText, sizeof kHeaderText) == 0;
}

// Appends the solid triangles of the character's shape record (the first record of that character) to `out`.
// True when the shape was found and read whole; false for a file without the header, a character without a
// record, any part outside the file, or more triangles than the file has room for (then `out` holds what was
// read before).
inline bool SolidTriangles(const u8* file, u32 size, u32 character, std::vector<Triangle>* out)
{
    using detail::Float;
    using detail::Word;
    if (!IsGeometry(file, size))
        return false;
    u32 count = 0, records = 0;
    if (!Word(file, size, 24, &count) || !Word(file, size, 28, &records) || s32(count) <= 0)
        return false;
    for (u32 r = 0; r < count; ++r) {
        const u64 record = u64(records) + 12ull * r;
        u32 shape = 0, items = 0, table = 0;
        if (!Word(file, size, record, &shape) || !Word(file, size, record + 4, &items) ||
            !Word(file, size, record + 8, &table))
            return false;
        if (shape != character)
            continue;
        const size_t first = out->size();
        for (u32 i = 0; s32(items) > 0 && i < items; ++i) {
            u32 item = 0, kind = 0, triangles = 0, vertices = 0, colour = 0;
            if (!Word(file, size, u64(table) + 4ull * i, &item) || !Word(file, size, item, &kind) ||
                !Word(file, size, u64(item) + 4, &triangles) || !Word(file, size, u64(item) + 8, &vertices) ||
                !Word(file, size, u64(item) + 12, &colour))
                return false;
            if (kind != 1 || s32(triangles) <= 0)
                continue;
            // Items may share vertex data, yet a shape never holds more triangles than the file has room
            // for: more would let a small file ask for unbounded work.
            if (vertices == 0 || u64(vertices) + 24ull * triangles > size ||
                u64(out->size() - first) + triangles > size / 24)
                return false;
            for (u32 t = 0; t < triangles; ++t) {
                Triangle tri;
                tri.colour = colour;
                for (u32 c = 0; c < 3; ++c) {
                    Float(file, size, u64(vertices) + 24ull * t + 8 * c, &tri.x[c]);
                    Float(file, size, u64(vertices) + 24ull * t + 8 * c + 4, &tri.y[c]);
                }
                out->push_back(tri);
            }
        }
        return true;
    }
    return false;
}

}   // namespace jotgeo
