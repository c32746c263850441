// Builders of model files for the tests and the fuzz seeds: MODL payloads with attachment points, stored
// transform sets and point records, written field by field in big-endian order. No test framework here, so
// that the fuzz build can use them.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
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
    std::vector<Bytes>     lattices;      // stored morph lattices (LatticeRecord)
    std::vector<Bytes>     tables;        // stored transform tables
    std::vector<Bytes>     sets;          // stored transform sets
    std::vector<Bytes>     records;       // 28 bytes each
    f32                    scale = 1.0f;
    std::vector<s32>       bones;         // one sub-model record a bone index
    std::vector<std::vector<Bytes>> entries;   // per record (when given): its shader entry payloads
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
    out.u32v(u32(m.lattices.size()));
    for (const Bytes& l : m.lattices)
        out.raw(l);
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
    for (size_t i = 0; i < m.bones.size(); ++i) {
        const std::vector<Bytes> none;
        const std::vector<Bytes>& entries = i < m.entries.size() ? m.entries[i] : none;
        out.u32v(u32(m.bones[i])).u32v(u32(entries.size()));
        for (const Bytes& e : entries)
            out.raw(e);
    }
    for (f32 f : m.sphere)
        F32(out, f);
    for (f32 f : m.box)
        F32(out, f);
    for (f32 f : m.secondBox)
        F32(out, f);
    out.u8v(m.optionBits).u8v(m.skinned).u8v(m.shortPositions).u8v(m.sort);
    return out.bytes;
}

// ---- Shader entries of sub-model records ---------------------------------------------------------------

// Entry flags
constexpr u32 kUvs = 2, kColours = 4, kNormals = 8, kCompressed = 16, kDisplay = 32, kTwoSets = 64;

// One block record (tag 0). Positions are 4 values a vertex, written as f32, or as i16 of the value when
// compressed; texture coordinates the same (2 a set a vertex); colours, normals and weights as stored bytes
// (normals 3 a vertex for version 57, 4 above). With display data: the index count, size and row offset
// are written as given, then `display`.
struct BlockSpec {
    u32              vertices = 0;
    std::vector<f32> positions;
    std::vector<f32> uvs;
    Bytes            colours;
    Bytes            normals;
    Bytes            weights;
    u32              indexCount = 0;
    u32              displayOffset = 0;
    Bytes            display;
};

inline Bytes BlockRecord(const BlockSpec& b, u32 flags)
{
    BE out;
    out.u8v(0).u32v(b.vertices);
    auto value = [&](f32 v) {
        if (flags & kCompressed)
            out.u16v(u16(s16(v)));
        else
            F32(out, v);
    };
    for (f32 v : b.positions)
        value(v);
    for (f32 v : b.uvs)
        value(v);
    out.raw(b.colours).raw(b.normals).raw(b.weights);
    if (flags & kDisplay) {
        out.u32v(b.indexCount).u8v(0xEE).u32v(u32(b.display.size())).u32v(b.displayOffset);
        out.raw(b.display);
    }
    return out.bytes;
}

inline Bytes BoneRecord(u16 value, u8 slot) { return BE().u8v(1).u16v(value).u8v(slot).bytes; }
inline Bytes Tag(u8 tag) { return BE().u8v(tag).bytes; }

// An entry payload: header announcing `blocks` blocks, the records in order and the end tag.
inline Bytes EntryPayload(u32 flags, u32 shaderId, u32 blocks, const std::vector<Bytes>& records, f32 parameter = 1.0f)
{
    BE out;
    out.u32v(flags).u32v(shaderId).u32v(blocks);
    for (u32 i = 0; i < blocks; ++i)
        out.u8v(0xEE);
    F32(out, parameter);
    for (const Bytes& r : records)
        out.raw(r);
    out.u8v(6);
    return out.bytes;
}

// The payload of a shader entry with one block whose positions are `xyz` (x, y, z a vertex; f32, or the raw
// 16-bit values when `compressed`) and whose normals are `normals` (x, y, z a vertex, already x 127; stored
// with a fourth byte 0x55), or none; drawn with `parameter`.
inline Bytes Entry(u32 shaderId, const std::vector<f32>& xyz, const std::vector<s8>& normals = {},
                   bool compressed = false, f32 parameter = 1.0f)
{
    const u32 flags = (compressed ? kCompressed : 0) | (normals.empty() ? 0 : kNormals);
    BlockSpec b;
    b.vertices = u32(xyz.size() / 3);
    for (u32 v = 0; v < b.vertices; ++v) {
        b.positions.insert(b.positions.end(), { xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2], compressed ? f32(0x7777) : 777.0f });
        if (!normals.empty())
            b.normals.insert(b.normals.end(), { u8(normals[3 * v]), u8(normals[3 * v + 1]), u8(normals[3 * v + 2]), 0x55 });
    }
    return EntryPayload(flags, shaderId, 1, { BlockRecord(b, flags) }, parameter);
}

// A box from `low` to `high` through the shader: one group a face (front -y, back, top, bottom, right +x,
// left), each face a strip of four corners with the face's normal; the box is its bounds. Scale 1. `faces`
// keeps only the faces of its set bits (bit 0 the front, in the order above): a box seen from a perspective
// view leaves out the faces turned away from the eye, whose edges would otherwise meet the shown faces' edges
// at equal depth.
constexpr u32 kAllFaces = 0x3F;
inline ModelSpec LitBox(u32 shader, const f32 low[3], const f32 high[3], u32 faces = kAllFaces)
{
    const f32 x0 = low[0], y0 = low[1], z0 = low[2], x1 = high[0], y1 = high[1], z1 = high[2];
    struct Face {
        f32 corners[4][3];
        s8  normal[3];
    };
    const Face all[6] = {
        {{{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}}, {0, -127, 0}},
        {{{x1, y1, z0}, {x0, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, {0, 127, 0}},
        {{{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}, {0, 0, 127}},
        {{{x0, y1, z0}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}}, {0, 0, -127}},
        {{{x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}}, {127, 0, 0}},
        {{{x0, y1, z0}, {x0, y0, z0}, {x0, y1, z1}, {x0, y0, z1}}, {-127, 0, 0}},
    };
    ModelSpec spec;
    spec.scale = 1.0f;
    spec.bones = {-1};
    const f32 box[6] = {x0, y0, z0, x1, y1, z1};
    std::copy(std::begin(box), std::end(box), spec.box);
    spec.entries.emplace_back();
    for (u32 i = 0; i < 6; ++i) {
        if (!(faces & 1u << i))
            continue;
        const Face& f = all[i];
        std::vector<f32> xyz;
        std::vector<s8>  normals;
        for (const auto& c : f.corners) {
            xyz.insert(xyz.end(), {c[0], c[1], c[2]});
            normals.insert(normals.end(), {f.normal[0], f.normal[1], f.normal[2]});
        }
        spec.entries[0].push_back(Entry(shader, xyz, normals));
    }
    return spec;
}

// A GX display list of one triangle strip over `rows` (each row the indices of one vertex), starting
// with the 3-byte draw header (`command`: the strip and its vertex format); the rows start at offset 3.
inline Bytes DisplayRows(const std::vector<std::vector<u16>>& rows, u8 command = 0x98)
{
    BE out;
    out.u8v(command).u16v(u16(rows.size()));
    for (const std::vector<u16>& row : rows)
        for (u16 i : row)
            out.u16v(i);
    while (out.bytes.size() % 32)
        out.u8v(0);
    return out.bytes;
}

// A stored morph lattice: nx x ny x nz points a frame, `frames` frames; point (f, x, y, z) is point(f, x, y, z).
template <typename Point>
inline Bytes LatticeRecord(u32 id, u32 nx, u32 ny, u32 nz, u32 frames, Point point, u32 version = 0)
{
    BE out;
    out.u32v(version);
    for (u32 i = 0; i < 128; ++i)
        out.u8v(i < 7 ? u8("lattice"[i]) : 0);
    out.u32v(id).u32v(nx).u32v(ny).u32v(nz).u32v(frames);
    if (frames > 1)
        for (u32 f = 0; f < frames; ++f)
            for (u32 x = 0; x < nx; ++x)
                for (u32 y = 0; y < ny; ++y)
                    for (u32 z = 0; z < nz; ++z) {
                        const EVector3 p = point(f, x, y, z);
                        F32(out, p.x);
                        F32(out, p.y);
                        F32(out, p.z);
                    }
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

// A light as the model stores it in a point record: kind, two kept bytes, bone, colour, intensity, radius.
inline Bytes LightRecord(u16 kind, u32 bone, const EVector3& colour, f32 intensity, f32 radius)
{
    BE out;
    out.u16v(kind).u16v(0xEEEE).u32v(bone);
    F32(out, colour.x);
    F32(out, colour.y);
    F32(out, colour.z);
    F32(out, intensity);
    F32(out, radius);
    return out.bytes;
}

} // namespace modeltest
