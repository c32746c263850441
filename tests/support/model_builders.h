// Builders of model files for the tests and the fuzz seeds: MODL payloads with attachment points, stored
// transform sets and point records, written field by field in big-endian order. No test framework here, so
// that the fuzz build can use them.
#pragma once

#include <cstring>
#include <vector>

#include "material_builders.h"
#include "math/e_vector.h"

namespace modeltest {

using mattest::BE;
using mattest::Bytes;
using mattest::ByteStream;

inline BE& F32(BE& out, f32 value) { return mattest::F32(out, value); }

struct PointSpec {
    u8       bones[4] = { 0, 0, 0, 0 };
    u8       id = 1;
    s16      subModel = -1;
    s16      group = 0;
    s16      stream = 0;
    s16      vertex = 0;
    f32      weights[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
    EVector3 position{ 0.0f, 0.0f, 0.0f };
    EVector3 normal{ 0.0f, 1.0f, 0.0f };
};

struct ModelSpec {
    u32                    headerWord = 0x4D4F4431u;
    u8                     attachId = 0;
    std::vector<PointSpec> points;
    u32                    morphGroups = 0;
    std::vector<Bytes>     tables;        // stored transform tables
    std::vector<Bytes>     sets;          // stored transform sets
    std::vector<Bytes>     records;       // 28 bytes each
    f32                    scale = 1.0f;
    std::vector<s32>       bones;         // one sub-model record a bone index, without groups
    f32                    sphere[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    f32                    box[6] = { -1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f };
    f32                    secondBox[6] = { 0.0f, 0.0f, 0.0f, 5.0f, 5.0f, 5.0f };
    u8                     optionBits = 0;
    u8                     skinned = 0;
    u8                     shortPositions = 0;
    u8                     sort = 0;
};

inline void WritePoint(BE& out, const PointSpec& p)
{
    for (u8 b : p.bones)
        out.u8v(b);
    out.u8v(0xEE).u8v(0xEE).u8v(0xEE).u8v(p.id);
    out.u16v(u16(p.subModel)).u16v(u16(p.group)).u16v(u16(p.stream)).u16v(u16(p.vertex));
    for (f32 w : p.weights)
        F32(out, w);
    F32(out, p.position.x);
    F32(out, p.position.y);
    F32(out, p.position.z);
    out.u32v(0xEEEEEEEEu);
    F32(out, p.normal.x);
    F32(out, p.normal.y);
    F32(out, p.normal.z);
    out.u32v(0xEEEEEEEEu);
}

inline Bytes Payload(const ModelSpec& m)
{
    BE out;
    out.u32v(m.headerWord);
    for (int i = 0; i < 48; ++i)
        out.u8v(u8(i + 1));
    out.u8v(m.attachId);
    out.u32v(u32(m.points.size()));
    for (const PointSpec& p : m.points)
        WritePoint(out, p);
    out.u32v(m.morphGroups);
    out.u32v(u32(m.tables.size()));
    for (const Bytes& t : m.tables)
        out.raw(t);
    out.u32v(u32(m.sets.size()));
    for (const Bytes& s : m.sets)
        out.raw(s);
    out.u32v(u32(m.records.size()));
    for (const Bytes& r : m.records)
        out.raw(r);
    out.u8v(0xEE);
    F32(out, m.scale);
    out.u32v(u32(m.bones.size()));
    for (s32 bone : m.bones)
        out.u32v(u32(bone)).u32v(0);
    for (f32 f : m.sphere)
        F32(out, f);
    for (f32 f : m.box)
        F32(out, f);
    for (f32 f : m.secondBox)
        F32(out, f);
    out.u8v(m.optionBits).u8v(m.skinned).u8v(m.shortPositions).u8v(m.sort);
    return out.bytes;
}

inline Bytes ModelFile(const Bytes& payload, u32 version = 58, u32 signature = ESignature("MODL"))
{
    return mattest::Concat({ mattest::Header(version, signature, 0xFFFFFFFFu, u32(payload.size())), payload });
}

// A stored transform set of `count` records named `name`.
inline Bytes StoredSet(const char* name, u32 count)
{
    BE out;
    out.u32v(0);
    char field[64] = {};
    std::memcpy(field, name, std::strlen(name));
    for (char c : field)
        out.u8v(u8(c));
    out.u32v(5).u32v(count);
    for (u32 i = 0; i < count; ++i) {
        out.u32v(100 + i);
        for (int f = 0; f < 19; ++f)
            F32(out, f32(i));
        out.u32v(1).u32v(2).u32v(3).u32v(4);
    }
    return out.bytes;
}

inline Bytes PointRecord(u32 value)
{
    BE out;
    out.u16v(1).u16v(2).u32v(value);
    F32(out, 0.5f);
    F32(out, 1.5f);
    F32(out, 2.5f);
    out.u32v(7).u32v(8);
    return out.bytes;
}

} // namespace modeltest
