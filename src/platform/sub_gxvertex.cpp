// The GX vertex path: vertex formats, attribute arrays, primitives between GXBegin and GXEnd, display-list
// calls and their parser (see sdk_gxvertex.h), checked write by write against the descriptors.
#include "sdk_gxregs.h"
#include "sdk_gxvertex.h"
#include "sdk_test.h"
#include "sdk_raster.h"
#include "sub_drawskip.h"
#include "sub_internal.h"
#include "sub_raster.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What a write carries: its attribute class and form.
enum class Class { kMatrix, kPosition, kNormal, kColour, kTexCoord };

// An attribute's component form in one vertex format, and an attribute's array.
using AttrFormat = SubRasterAttrFormat;
using Array = SubRasterArray;

// The attributes a vertex sends, in order: at most the nine matrix indices, position, normal, two colours and
// eight texture coordinates. Held in place, since it is found again at every primitive begun or list called.
class AttributeOrder {
public:
    static constexpr u32 kMost = GX_VA_TEX0 + 8;

    void        Add(u32 attribute) { mAt[mCount++] = attribute; }
    size_t      size() const { return mCount; }
    bool        empty() const { return mCount == 0; }
    u32         operator[](size_t i) const { return mAt[i]; }
    const u32*  begin() const { return mAt; }
    const u32*  end() const { return mAt + mCount; }

private:
    u32 mAt[kMost] = {};
    u32 mCount = 0;
};

struct VertexPath {
    AttrFormat      formats[GX_MAX_VTXFMT][GX_VA_COUNT];
    Array           arrays[GX_VA_COUNT];
    bool            open = false;
    AttributeOrder  order;            // the described attributes of the open primitive, in GX order
    size_t          cursor = 0;
    u32             done = 0;
    bool            countReported = false;
    bool            record = true;    // the open primitive's writes are kept (pixel pipeline or keeping on)
    SubGxPrimitive  current;
    std::vector<SubGxPrimitive> drawn;
};

SubQuickMutex& PathLock()
{
    static SubQuickMutex* m = SubHostNew<SubQuickMutex>();
    return *m;
}

VertexPath& P()
{
    static VertexPath* path = SubHostNew<VertexPath>();
    return *path;
}

// The start-up formats: float positions and coordinates, signed-byte normals, RGBA8 colours.
void DefaultFormats(VertexPath& p)
{
    for (auto& format : p.formats)
        for (u32 a = 0; a < GX_VA_COUNT; ++a) {
            format[a] = AttrFormat{};
            if (a == GX_VA_NRM)
                format[a].type = GX_S8;
            else if (a == GX_VA_CLR0 || a == GX_VA_CLR1)
                format[a].type = GX_RGBA8;
        }
}

Class ClassOf(u32 attribute)
{
    if (attribute == GX_VA_POS)
        return Class::kPosition;
    if (attribute == GX_VA_NRM)
        return Class::kNormal;
    if (attribute == GX_VA_CLR0 || attribute == GX_VA_CLR1)
        return Class::kColour;
    if (attribute >= GX_VA_TEX0)
        return Class::kTexCoord;
    return Class::kMatrix;
}

const char* ClassName(Class c)
{
    switch (c) {
    case Class::kMatrix:   return "matrix index";
    case Class::kPosition: return "position";
    case Class::kNormal:   return "normal";
    case Class::kColour:   return "colour";
    default:               return "texture coordinate";
    }
}

// The attributes the descriptors name, in the order a vertex sends them (texture coordinates 0..7 end at
// attribute 20; 21..25 are array-only slots and never sent).
AttributeOrder DescribedOrder(const u32* vtxDesc)
{
    AttributeOrder order;
    for (u32 a = 0; a < AttributeOrder::kMost; ++a)
        if (vtxDesc[a] != GX_NONE)
            order.Add(a);
    return order;
}

bool IsPrimitive(u8 command)
{
    switch (command & GX_PRIMITIVE_MASK) {
    case GX_QUADS: case GX_TRIANGLES: case GX_TRIANGLESTRIP: case GX_TRIANGLEFAN: case GX_LINES:
    case GX_LINESTRIP: case GX_POINTS:
        return true;
    default:
        return false;
    }
}

void Report(const char* code, const std::string& text) { SubGxFind(code, text); }

// One attribute write of the open primitive (the caller holds the path lock).
void Write(Class cls, u32 kind, u32 directType, const f32* values, u32 index)
{
    VertexPath& p = P();
    if (!p.open) {
        Report("vtx-outside", std::string(ClassName(cls)) + " written outside GXBegin/GXEnd");
        return;
    }
    if (p.cursor >= p.order.size() || ClassOf(p.order[p.cursor]) != cls) {
        Report("vtx-order", std::string(ClassName(cls)) + " written where the descriptor expects " +
                                (p.cursor < p.order.size() ? ClassName(ClassOf(p.order[p.cursor])) : "nothing"));
        return;
    }
    const u32 attribute = p.order[p.cursor];
    const u32 described = SubGxRegisters().vtxDesc[attribute];
    if (described != kind) {
        Report("vtx-index-width", "attribute " + std::to_string(attribute) + " described as " +
                                      std::to_string(described) + ", written as " + std::to_string(kind));
    } else if (kind == GX_DIRECT && cls != Class::kMatrix && p.formats[p.current.format][attribute].type != directType) {
        Report("vtx-format", "attribute " + std::to_string(attribute) + " of format " +
                                 std::to_string(p.current.format) + " has component type " +
                                 std::to_string(p.formats[p.current.format][attribute].type) + ", written as " +
                                 std::to_string(directType));
    } else if (kind != GX_DIRECT && p.arrays[attribute].elements && index >= p.arrays[attribute].elements) {
        Report("vtx-index-range", "attribute " + std::to_string(attribute) + " index " + std::to_string(index) +
                                      " of " + std::to_string(p.arrays[attribute].elements));
    }
    // The writes are kept only for the pixel pipeline or for keeping the primitive.
    if (p.record) {
        if (p.cursor == 0) {
            p.current.vertices.emplace_back();
            p.current.vertices.back().reserve(p.order.size());
        }
        SubGxAttributeWrite w{attribute, kind, {0, 0, 0, 0}, index};
        for (u32 i = 0; values && i < 4; ++i)
            w.values[i] = values[i];
        p.current.vertices.back().push_back(w);
    }
    if (++p.cursor == p.order.size()) {
        p.cursor = 0;
        if (++p.done > p.current.declared && !p.countReported) {
            p.countReported = true;
            Report("vtx-count", "more than the " + std::to_string(p.current.declared) + " vertices declared");
        }
    }
}

void Direct(const char* name, Class cls, u32 type, f32 a, f32 b = 0, f32 c = 0, f32 d = 0)
{
    char text[96] = "";   // no text is kept while recording is off: none is made
    if (SubRecordingCalls()) {
        if (cls == Class::kColour || cls == Class::kMatrix)
            std::snprintf(text, sizeof text, cls == Class::kMatrix ? "%u" : "%u, %u, %u, %u", u32(a), u32(b),
                          u32(c), u32(d));
        else if (cls == Class::kTexCoord)
            std::snprintf(text, sizeof text, "%g, %g", double(a), double(b));
        else
            std::snprintf(text, sizeof text, "%g, %g, %g", double(a), double(b), double(c));
    }
    SubGxTrace(name, text);
    const f32 values[4] = {a, b, c, d};
    SubHostLock g(PathLock());
    Write(cls, GX_DIRECT, type, values, 0);
}

void Indexed(const char* name, Class cls, u32 kind, u32 index)
{
    SubGxTrace(name, SubRecordingCalls() ? std::to_string(index).c_str() : "");
    SubHostLock g(PathLock());
    Write(cls, kind, 0, nullptr, index);
}

// The formats and arrays a primitive of `format` reads, copied into `out` (the caller holds the path lock).
void CopySource(const VertexPath& p, u32 format, SubRasterSource* out)
{
    std::copy(std::begin(p.formats[format & GX_VTXFMT_MASK]), std::end(p.formats[format & GX_VTXFMT_MASK]),
              out->format);
    std::copy(std::begin(p.arrays), std::end(p.arrays), out->arrays);
}

// Counts the changes of the formats and arrays (under the path lock), never going back, not even when the path
// is reset: a copy taken at a count is still the path's while the count is the same.
u64 gSourceChanges = 1;

void ResetPath()
{
    SubHostLock g(PathLock());
    VertexPath& p = P();
    p = VertexPath{};
    DefaultFormats(p);
    ++gSourceChanges;
}

const bool kResetPathAdded = SubAddCaseReset(&ResetPath);

// Whether drawn primitives are kept for SubGxPrimitives. Apart from the path's state: GXInit resets the path,
// and a host program that turned keeping off at start-up must not find it on again.
std::atomic<bool> gKeepPrimitives{true};

void KeepPrimitivesAgain() { gKeepPrimitives = true; }

const bool kKeepingReset = SubAddCaseReset(&KeepPrimitivesAgain);

} // namespace

void SubGxResetVertexPath() { ResetPath(); }

void GXSetVtxAttrFmt(u32 format, u32 attribute, u32 componentCount, u32 componentType, u8 fractionBits)
{
    char text[96] = "";
    if (SubRecordingCalls())
        std::snprintf(text, sizeof text, "%u, %u, %u, %u, %u", format, attribute, componentCount, componentType,
                      u32(fractionBits));
    SubGxTrace("GXSetVtxAttrFmt", text);
    SubHostLock g(PathLock());
    if (format < GX_MAX_VTXFMT && attribute < GX_VA_COUNT) {
        P().formats[format][attribute] = {componentCount, componentType, fractionBits};
        ++gSourceChanges;
    }
}

void GXSetArray(u32 attribute, const void* base, u8 stride, u32 elements)
{
    char text[96] = "";
    if (SubRecordingCalls())
        std::snprintf(text, sizeof text, "%u, %u, %u", attribute, u32(stride), elements);
    SubGxTrace("GXSetArray", text);
    SubHostLock g(PathLock());
    if (attribute < GX_VA_COUNT) {
        P().arrays[attribute] = {base, stride, elements};
        ++gSourceChanges;
    }
}

void GXBegin(GXPrimitive type, GXVtxFmt format, u16 vertices)
{
    char text[64] = "";
    if (SubRecordingCalls())
        std::snprintf(text, sizeof text, "%u, %u, %u", u32(type), u32(format), u32(vertices));
    SubGxTrace("GXBegin", text);
    SubGxValidateDraw();
    SubHostLock g(PathLock());
    VertexPath& p = P();
    if (p.open)
        Report("vtx-outside", "GXBegin inside an open primitive");
    const u32* desc = SubGxRegisters().vtxDesc;
    p.open = true;
    p.order = DescribedOrder(desc);
    p.cursor = 0;
    p.done = 0;
    p.countReported = false;
    p.current = SubGxPrimitive{u32(type), u32(format) & GX_VTXFMT_MASK, vertices, false, {}};
    p.record = (SubRasterEnabled() && SubRasterTakesDraw()) || gKeepPrimitives;
    if (vertices == 0)
        Report("vtx-count", "a primitive of 0 vertices");
    if (p.order.empty())
        Report("vtx-order", "no attribute described");
    for (u32 a : p.order)
        if ((desc[a] == GX_INDEX8 || desc[a] == GX_INDEX16) && !p.arrays[a].base)
            Report("array-missing", "attribute " + std::to_string(a) + " is indexed and has no array");
}

void GXEnd()
{
    SubGxTrace("GXEnd", " ");
    const bool raster = SubRasterEnabled() && SubRasterTakesDraw();
    SubGxPrimitive  closed;
    SubRasterSource source;
    {
        SubHostLock g(PathLock());
        VertexPath& p = P();
        if (!p.open) {
            Report("vtx-outside", "GXEnd without GXBegin");
            return;
        }
        if ((p.done != p.current.declared || p.cursor != 0) && !p.countReported)
            Report("vtx-count", std::to_string(p.done) + " whole vertices sent of " +
                                    std::to_string(p.current.declared) + " declared");
        if (raster) {
            closed = gKeepPrimitives ? p.current : std::move(p.current);
            CopySource(p, closed.format, &source);
        }
        if (gKeepPrimitives)
            p.drawn.push_back(std::move(p.current));
        p.current = SubGxPrimitive{};
        p.open = false;
    }
    if (raster) {
        const SubRasterClock clock;
        SubRasterDraw(closed, source);
    }
}

void GXMatrixIndex1x8(u8 index) { Direct("GXMatrixIndex1x8", Class::kMatrix, GX_U8, index); }
void GXPosition3f32(f32 x, f32 y, f32 z) { Direct("GXPosition3f32", Class::kPosition, GX_F32, x, y, z); }
void GXPosition3s16(s16 x, s16 y, s16 z) { Direct("GXPosition3s16", Class::kPosition, GX_S16, x, y, z); }
void GXPosition1x8(u8 index) { Indexed("GXPosition1x8", Class::kPosition, GX_INDEX8, index); }
void GXPosition1x16(u16 index) { Indexed("GXPosition1x16", Class::kPosition, GX_INDEX16, index); }
void GXNormal3s8(s8 x, s8 y, s8 z) { Direct("GXNormal3s8", Class::kNormal, GX_S8, x, y, z); }
void GXNormal1x8(u8 index) { Indexed("GXNormal1x8", Class::kNormal, GX_INDEX8, index); }
void GXNormal1x16(u16 index) { Indexed("GXNormal1x16", Class::kNormal, GX_INDEX16, index); }
void GXColor4u8(u8 r, u8 g, u8 b, u8 a) { Direct("GXColor4u8", Class::kColour, GX_RGBA8, r, g, b, a); }
void GXColor1u32(u32 rgba)
{
    Direct("GXColor1u32", Class::kColour, GX_RGBA8, f32(rgba >> 24), f32(rgba >> 16 & 0xFF), f32(rgba >> 8 & 0xFF),
           f32(rgba & 0xFF));
}
void GXColor1x8(u8 index) { Indexed("GXColor1x8", Class::kColour, GX_INDEX8, index); }
void GXColor1x16(u16 index) { Indexed("GXColor1x16", Class::kColour, GX_INDEX16, index); }
void GXTexCoord2f32(f32 s, f32 t) { Direct("GXTexCoord2f32", Class::kTexCoord, GX_F32, s, t); }
void GXTexCoord2s16(s16 s, s16 t) { Direct("GXTexCoord2s16", Class::kTexCoord, GX_S16, s, t); }
void GXTexCoord1x8(u8 index) { Indexed("GXTexCoord1x8", Class::kTexCoord, GX_INDEX8, index); }
void GXTexCoord1x16(u16 index) { Indexed("GXTexCoord1x16", Class::kTexCoord, GX_INDEX16, index); }

namespace {

// An attribute's index at `at`, one or two bytes (big-endian).
inline u32 IndexAt(const u8* at, u32 width) { return width == 2 ? u32(at[0]) << 8 | at[1] : at[0]; }

// Whether every index of `vertices` vertices of `count` attributes each, from `data`, is below its array's
// element count (`bounds`).
bool IndicesInside(const u8* data, u32 vertices, size_t count, const u32* widths, const u32* bounds)
{
    u32 largest[AttributeOrder::kMost] = {};
    for (u32 v = 0; v < vertices; ++v)
        for (size_t i = 0; i < count; ++i) {
            largest[i] = std::max(largest[i], IndexAt(data, widths[i]));
            data += widths[i];
        }
    for (size_t i = 0; i < count; ++i)
        if (vertices > 0 && largest[i] >= bounds[i])
            return false;
    return true;
}

// Reads a primitive's vertices from `data` into `primitive`, whose vertex vectors keep their blocks.
void ReadVertices(const u8* data, const AttributeOrder& order, const u32* vtxDesc, const u32* widths,
                  SubGxPrimitive* primitive)
{
    for (std::vector<SubGxAttributeWrite>& vertex : primitive->vertices) {
        vertex.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            vertex[i] = {order[i], vtxDesc[order[i]], {0, 0, 0, 0}, IndexAt(data, widths[i])};
            data += widths[i];
        }
    }
}

// SubGxParseDisplayList's reading, into the first `*count` entries of `out` (when not null), whose vectors keep
// what they held before, so that a list parsed frame after frame takes no new block once they have grown.
// Answers "" or the fault's code; after a fault `out` holds an unfinished parse.
const char* ParseList(const void* list, u32 bytes, const u32* vtxDesc, const u32* elements,
                      std::vector<SubGxPrimitive>* out, size_t* count)
{
    if (!list || reinterpret_cast<std::uintptr_t>(list) % 32 != 0 || bytes % 32 != 0)
        return "dl-align";
    const u8*            data = static_cast<const u8*>(list);
    const AttributeOrder order = DescribedOrder(vtxDesc);
    // Each sent attribute's index width and the elements its array holds, found once a list, and the bytes
    // a vertex takes.
    u32 widths[AttributeOrder::kMost], bounds[AttributeOrder::kMost];
    u32 stride = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        widths[i] = vtxDesc[order[i]] == GX_INDEX16 ? 2 : 1;
        bounds[i] = elements ? elements[order[i]] : 0;
        stride += widths[i];
    }
    size_t used = 0;
    u32    pos = 0;
    while (pos < bytes) {
        const u8 command = data[pos++];
        if (command == GX_NOP)
            continue;
        if (!IsPrimitive(command))
            return "dl-command";
        if (order.empty())
            return "vtx-order";
        for (u32 a : order)
            if (vtxDesc[a] != GX_INDEX8 && vtxDesc[a] != GX_INDEX16)
                return "dl-direct";
        if (bytes - pos < 2)
            return "dl-truncated";
        const u32 vertices = u32(data[pos]) << 8 | data[pos + 1];
        pos += 2;
        // Without `out` the list is only checked: nothing is built (a vertex a block of host memory).
        SubGxPrimitive* primitive = nullptr;
        if (out) {
            if (used == out->size())
                out->emplace_back();
            primitive = &(*out)[used++];
            primitive->type = u32(command & GX_PRIMITIVE_MASK);
            primitive->format = u32(command & GX_VTXFMT_MASK);
            primitive->declared = vertices;
            primitive->fromList = true;
            primitive->vertices.resize(vertices);
        }
        if (u64(vertices) * stride <= bytes - pos) {
            // The whole primitive is in the list: no read can fall short, so the only fault left is an index
            // beyond its array, which each attribute's largest index shows. A list is called every frame; a
            // check a read, with a branch a read, cost more than the rest of the call.
            if (elements && !IndicesInside(data + pos, vertices, order.size(), widths, bounds))
                return "vtx-index-range";
            if (primitive)
                ReadVertices(data + pos, order, vtxDesc, widths, primitive);
            pos += vertices * stride;
            continue;
        }
        for (u32 v = 0; v < vertices; ++v) {
            std::vector<SubGxAttributeWrite>* vertex = primitive ? &primitive->vertices[v] : nullptr;
            if (vertex)
                vertex->clear();
            for (size_t i = 0; i < order.size(); ++i) {
                const u32 width = widths[i];
                if (bytes - pos < width)
                    return "dl-truncated";
                const u32 index = width == 2 ? (u32(data[pos]) << 8 | data[pos + 1]) : data[pos];
                pos += width;
                if (elements && index >= bounds[i])
                    return "vtx-index-range";
                if (vertex)
                    vertex->push_back({order[i], vtxDesc[order[i]], {0, 0, 0, 0}, index});
            }
        }
    }
    if (count)
        *count = used;
    return "";
}

} // namespace

std::string SubGxParseDisplayList(const void* list, u32 bytes, const u32* vtxDesc, const u32* elements,
                                  std::vector<SubGxPrimitive>* out)
{
    if (!out)
        return ParseList(list, bytes, vtxDesc, elements, nullptr, nullptr);
    std::vector<SubGxPrimitive> parsed;
    size_t                      count = 0;
    const char*                 error = ParseList(list, bytes, vtxDesc, elements, &parsed, &count);
    if (*error)
        return error;
    parsed.resize(count);
    *out = std::move(parsed);
    return "";
}

namespace {

// A called list's primitives as the pixel pipeline takes them: parsed into the calling thread's own vectors,
// which keep their blocks from list to list (host memory: they are filled under the path lock's host section).
struct CalledList {
    std::vector<SubGxPrimitive> primitives;
    size_t                      count = 0;      // the entries of this call
    SubRasterSource             sources[GX_MAX_VTXFMT];
    u64                         copied[GX_MAX_VTXFMT] = {};   // the count of changes each source was copied at
};

// Checks and keeps a called list's primitives (the caller holds the path lock); with `raster`, also parses them
// into it with the formats they read, for the pixel pipeline. Answers how many primitives `raster` holds.
size_t KeepCalledList(const void* list, u32 bytes, const u32* desc, CalledList* raster)
{
    VertexPath& p = P();
    if (p.open) {
        Report("vtx-outside", "a display list called inside an open primitive");
        return 0;
    }
    // A list is read by the processor without the processor's own bounds: every indexed array must say
    // how many elements it holds, and the list is refused whole when one index is beyond them.
    u32 elements[GX_VA_COUNT];
    for (u32 a = 0; a < GX_VA_COUNT; ++a) {
        elements[a] = p.arrays[a].elements;
        const bool indexed = desc[a] == GX_INDEX8 || desc[a] == GX_INDEX16;
        if (indexed && a <= GX_VA_TEX0 + 7 && (!p.arrays[a].base || elements[a] == 0)) {
            Report("array-missing", "attribute " + std::to_string(a) + " is indexed and has no array of known size");
            return 0;
        }
    }
    // The primitives are built only for the pixel pipeline or for keeping; otherwise the list is only checked.
    static thread_local CalledList kept;
    CalledList* into = raster ? raster : gKeepPrimitives ? &kept : nullptr;
    size_t      count = 0;
    const char* error = ParseList(list, bytes, desc, elements, into ? &into->primitives : nullptr, &count);
    if (*error) {
        Report(error, "display list of " + std::to_string(bytes) + " bytes refused");
        return 0;
    }
    if (!into)
        return 0;
    if (gKeepPrimitives)
        p.drawn.insert(p.drawn.end(), into->primitives.begin(), into->primitives.begin() + std::ptrdiff_t(count));
    if (!raster)
        return 0;
    // Only the formats the list's primitives use are read, and copied again only when they or the arrays changed
    // since the last copy.
    u32 formats = 0;
    for (size_t i = 0; i < count; ++i)
        formats |= 1u << (into->primitives[i].format & GX_VTXFMT_MASK);
    for (u32 f = 0; f < GX_MAX_VTXFMT; ++f)
        if ((formats & (1u << f)) && raster->copied[f] != gSourceChanges) {
            CopySource(p, f, &raster->sources[f]);
            raster->copied[f] = gSourceChanges;
        }
    return count;
}

} // namespace

void GXCallDisplayList(const void* list, u32 bytes)
{
    SubGxTrace("GXCallDisplayList", SubRecordingCalls() ? std::to_string(bytes).c_str() : "");
    SubGxValidateDraw();
    const u32* desc = SubGxRegisters().vtxDesc;
    static thread_local CalledList called;
    size_t                         count = 0;
    {
        SubHostLock g(PathLock());
        count = KeepCalledList(list, bytes, desc, SubRasterEnabled() && SubRasterTakesDraw() ? &called : nullptr);
    }
    if (count == 0)
        return;
    const SubRasterClock clock;
    for (size_t i = 0; i < count; ++i) {
        const SubGxPrimitive& primitive = called.primitives[i];
        SubRasterDraw(primitive, called.sources[primitive.format & GX_VTXFMT_MASK]);
    }
}

std::vector<SubGxPrimitive> SubGxPrimitives()
{
    SubHostLock g(PathLock());
    return P().drawn;
}

void SubGxClearPrimitives()
{
    SubHostLock g(PathLock());
    P().drawn.clear();
}

void SubGxKeepPrimitives(bool keep)
{
    gKeepPrimitives = keep;
    if (!keep)
        SubGxClearPrimitives();
}
