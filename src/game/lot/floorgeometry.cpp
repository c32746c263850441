// The floors' geometry (see floorgeometry.h).
#include "lot/floorgeometry.h"

#include <cmath>
#include <cstring>

namespace {

// Turns packed floor runs into vertex data, vertex spans and light values. WalkStrip alone defines
// the strip order: WriteRun fills the block through it and StripVertices replays it, so entry v of
// one is vertex v of the other, and VertexCount must agree with the number of vertices it emits.
// BuildVertexSpans works on a whole room's runs instead and collects the touched vertex columns in
// 64-bit masks. RoundUp, which pads the arrays, depends on the alignment being a power of two.
u32 RoundUp(u32 value) { return (value + FloorGeometry::kAlignment - 1) & ~(FloorGeometry::kAlignment - 1); }

void Widen(f32* box, bool* boxSet, f32 x, f32 y)
{
    if (!*boxSet) {
        box[0] = box[3] = x;
        box[1] = box[4] = y;
        box[2] = box[5] = 0.0f;
        *boxSet = true;
        return;
    }
    box[0] = x < box[0] ? x : box[0];
    box[1] = y < box[1] ? y : box[1];
    box[3] = x > box[3] ? x : box[3];
    box[4] = y > box[4] ? y : box[4];
}

// The strip of a run: its lone start vertex, its pairs and its lone end vertex, each handed to `emit` as
// (column offset from the first column's centre, far side, u, vertex column).
template <typename Emit> void WalkStrip(const FloorRun& run, Emit emit)
{
    const u32 tiles = run.Tiles();
    if (tiles == 0)
        return;
    const u8  start = run.StartFlag(), end = run.EndFlag();
    // Vertices lie on tile edges, so offsets start half a tile before the first column's centre.
    // Columns 3 to 5 without flags give four pairs with u from -1 to 2, offsets -0.5 to 2.5 and
    // vertex columns 3 to 6; a half-tile start turns the first pair into a lone vertex and leaves
    // three pairs.
    s32       u = -s32(tiles / 2);
    f32       offset = -0.5f;
    u32       column = run.FirstColumn();
    if (start) {
        emit(offset, start != FloorRun::kHalfNear, f32(u), column);
        offset += 1.0f;
        ++u;
        ++column;
    }
    const u32 pairs = tiles + 1 - (start ? 1 : 0) - (end ? 1 : 0);
    for (u32 p = 0; p < pairs; ++p) {
        emit(offset, false, f32(u), column);
        emit(offset, true, f32(u), column);
        offset += 1.0f;
        ++u;
        ++column;
    }
    if (end)
        emit(offset, end != FloorRun::kHalfNear, f32(u), column);
}

} // namespace

u32 FloorRun::VertexCount() const
{
    const u32 tiles = Tiles();
    if (tiles == 0)
        return 0;
    return 2 * tiles + 2 - (StartFlag() ? 1 : 0) - (EndFlag() ? 1 : 0);
}

FloorGeometry::Layout FloorGeometry::LayoutFor(u32 vertices, bool normals)
{
    // Six vertices take 96 bytes of positions, so colours start at 96, texture coordinates at 128
    // and normals at 192; the size is 192 without normals and 224 with them.
    Layout layout;
    layout.vertices = vertices;
    layout.positions = 0;
    layout.colours = RoundUp(vertices * 16);
    layout.uvs = layout.colours + RoundUp(vertices * 4);
    layout.normals = layout.uvs + RoundUp(vertices * 8);
    layout.size = layout.normals + (normals ? RoundUp(vertices * 4) : 0);
    return layout;
}

void FloorGeometry::WriteRun(const FloorRun& run, f32 originX, f32 originY, bool normals, u8* block, f32* box,
                             bool* boxSet)
{
    const Layout layout = LayoutFor(run.VertexCount(), normals);
    std::memset(block, 0, layout.size);
    const f32 x0 = f32(run.FirstColumn()) + originY;
    const f32 y0 = f32(run.row) + originX;
    u32       v = 0;
    WalkStrip(run, [&](f32 offset, bool far, f32 u, u32) {
        const f32 position[4] = {x0 + offset, far ? y0 + 0.5f : y0 - 0.5f, 0.0f, 0.0f};
        const f32 uv[2] = {u, far ? 1.0f : 0.0f};
        std::memcpy(block + layout.positions + 16 * v, position, sizeof position);
        std::memset(block + layout.colours + 4 * v, 0x7F, 4);
        std::memcpy(block + layout.uvs + 8 * v, uv, sizeof uv);
        if (normals) {
            const s8 normal[4] = {0, 0, 127, 0};
            std::memcpy(block + layout.normals + 4 * v, normal, sizeof normal);
        }
        Widen(box, boxSet, position[0], position[1]);
        ++v;
    });
}

u32 FloorGeometry::StripVertices(const FloorRun& run, u8* rows, u8* columns, u32 capacity)
{
    u32 n = 0;
    WalkStrip(run, [&](f32, bool far, f32, u32 column) {
        if (n < capacity) {
            rows[n] = u8(run.row + (far ? 1 : 0));
            columns[n] = u8(column);
        }
        ++n;
    });
    return n < capacity ? n : capacity;
}

namespace {

// Writes the set bits of `mask` as spans of `row`; false when the output is full.
bool Emit(u64 mask, u32 row, FloorVertexSpan* out, u32 capacity, u32* written)
{
    // The mask 0b1101110 gives the spans 1 to 3 and 5 to 6. The bit number is tested before the
    // shift, since shifting a 64-bit value by 64 is undefined.
    u32 bit = 0;
    while (bit < 64 && (mask >> bit) != 0) {
        if (!((mask >> bit) & 1)) {
            ++bit;
            continue;
        }
        const u32 first = bit;
        while (bit < 64 && ((mask >> bit) & 1))
            ++bit;
        if (*written >= capacity)
            return false;
        out[(*written)++] = {u8(row), u8(first), u8(bit - 1)};
    }
    return true;
}

u64 Columns(u32 first, u32 last)
{
    u64 mask = 0;
    for (u32 c = first; c <= last && c < 64; ++c)
        mask |= u64(1) << c;
    return mask;
}

} // namespace

u32 FloorGeometry::BuildVertexSpans(const FloorRun* runs, u32 count, FloorVertexSpan* out, u32 capacity, bool* full)
{
    *full = false;
    // A tile touches two vertex rows: maskA gathers vertex row `row`, maskB the row after it. When
    // the next run lies one row on, maskB becomes maskA and the shared vertex row is written once,
    // as a union. Runs on rows 4 and 7 instead flush vertex rows 4 and 5 and start afresh. Runs
    // out of row order would repeat vertex rows.
    u32  written = 0;
    u64  maskA = 0, maskB = 0;
    bool open = false;
    u32  row = 0;
    for (u32 i = 0; i < count; ++i) {
        const FloorRun& run = runs[i];
        if (!open || run.row != row) {
            if (open) {
                if (!Emit(maskA, row, out, capacity, &written))
                    return *full = true, written;
                maskA = maskB;
                maskB = 0;
                if (run.row != row + 1) {
                    if (!Emit(maskA, row + 1, out, capacity, &written))
                        return *full = true, written;
                    maskA = 0;
                }
            }
            open = true;
            row = run.row;
        }
        const u32 a = run.FirstColumn(), b = run.LastColumn();
        u32 a0 = a, a1 = a, b0 = b + 1, b1 = b + 1;
        // A half-tile start widens one vertex row's span to begin at the column before it (row r's for flag
        // 0x80, row r + 1's for 0x40); the strip's vertices on that row begin at a + 1, so two more are lit. The scan never starts a run at column
        // 0; were one to, the span stays at 0.
        const u32 before = a > 0 ? a - 1 : 0;
        if (run.StartFlag() == FloorRun::kHalfFar)
            a0 = before;
        else if (run.StartFlag() == FloorRun::kHalfNear)
            a1 = before;
        // A half-tile end has one vertex in column b + 1. With the far flag it lies on row r + 1,
        // so row r stops at b; with the near flag it is the other way round.
        if (run.EndFlag() == FloorRun::kHalfFar)
            b0 = b;
        else if (run.EndFlag() == FloorRun::kHalfNear)
            b1 = b;
        maskA |= Columns(a0, b0);
        maskB |= Columns(a1, b1);
    }
    if (open && (!Emit(maskA, row, out, capacity, &written) || !Emit(maskB, row + 1, out, capacity, &written)))
        *full = true;
    return written;
}

u8 FloorGeometry::ColourChannel(f32 bias, f32 scale, f32 sum)
{
    const f32 value = bias + scale * sum;
    // The negated test also sends a NaN to 0, and clamping before the cast keeps the conversion in
    // range. Bias 64, scale 128 and sum 0.5 give 128.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : u8(value);
}

f32 FloorGeometry::PointLightWeight(const f32* lightPosition, f32 range, f32 column, f32 row)
{
    // The floor faces straight up, so the cosine is dz over the distance. A light 3 up and 4
    // across has k = 0.2 and lambert 0.6; a range of 2.5 makes reach 0.5 and attenuation 0.25,
    // hence a weight of 0.15.
    const f32 dx = lightPosition[0] - column, dy = lightPosition[1] - row, dz = lightPosition[2];
    const f32 squared = dx * dx + dy * dy + dz * dz;
    if (!(squared > 0.0f))
        return 0.0f;
    const f32 k = 1.0f / std::sqrt(squared);
    const f32 lambert = dz * k > 0.0f ? dz * k : 0.0f;
    const f32 reach = range * k;
    const f32 attenuation = reach * reach < 1.0f ? reach * reach : 1.0f;
    return lambert * attenuation;
}
