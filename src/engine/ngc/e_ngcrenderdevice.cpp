// The console's render device (see ngc/e_ngcrenderdevice.h).
#include "ngc/e_ngcrenderdevice.h"

#include <cstdint>
#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "math/e_matrix.h"
#include "memory/e_heap.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "sdk_memory.h"
#include "sdk_os.h"

using namespace ERenderCmd;

namespace {

// The largest count that fits a GX primitive. Counts are compared with it before they are narrowed
// to 16 bits, where 65536 would become 0.
constexpr u32 kMaxShortCount = 0xFFFF;
constexpr u32 kStreams = 5;                  // positions, texture coordinates, colours, normals, weights
// Negative, so it cannot be mistaken for a GX primitive code.
constexpr s32 kNoPrecompile = -1;

// Rounds up to a multiple of 32: 33 gives 64, 32 stays 32 and 0 stays 0.
u32 Round32(u32 bytes) { return (bytes + 31) & ~31u; }

// The console address of a payload of a record run at once. Data in console memory is used where it lies;
// anything else (the substitute's host stacks) is copied into a main-heap block that lives as long as this
// object, so that it outlives the call.
class Payload {
public:
    Payload() = default;
    // The copy is freed when the caller's Payload goes out of scope, which is after the record
    // naming it has been run. A record that is kept for later must therefore not use a Payload.
    ~Payload()
    {
        if (mCopy)
            mHeap->Free(mCopy);
    }
    // False when a copy was needed and there is no memory for it.
    bool Set(const void* data, u32 size)
    {
        // Null succeeds as well, so callers can pass absent streams without a test of their own.
        if (!data || SubIsConsoleMemory(data)) {
            mAddress = ToAddr32(data);
            return true;
        }
        mHeap = EHeap::GetMainHeap();
        // An empty payload still asks for one byte, so that a null result can only mean that
        // memory ran out.
        mCopy = mHeap ? mHeap->AllocAligned(size ? size : 1, 32) : nullptr;
        if (!mCopy)
            return false;
        // mCopy stays set although the answer is false; the destructor still frees the block.
        if (!SubIsConsoleMemory(mCopy))
            return false;   // a fuzzing build's host block has no console address
        std::memcpy(mCopy, data, size);
        mAddress = ToAddr32(mCopy);
        return true;
    }
    u32 Address() const { return mAddress; }

    // A copied Payload would free the same block a second time.
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;

private:
    EHeap* mHeap = nullptr;
    void*  mCopy = nullptr;
    u32    mAddress = 0;
};

// Records reach this point from the caller's stack, so they are valid only for the duration of the
// call. Without a GX device the record is ignored.
void Run(const u8* record)
{
    if (gGXDevice)
        gGXDevice->Execute(record);
}

void WriteFloats(u8* out, const f32* values, u32 count)
{
    // A null array writes zeros, so a draw called without a colour gets four zero components.
    for (u32 i = 0; i < count; ++i)
        EBE::WriteF32(out + 4 * i, values ? values[i] : 0.0f);
}

// Bytes of one element of each stream.
void ElementBytes(bool compact, u32 twoSets, u32 out[kStreams])
{
    out[0] = compact ? 8 : 16;
    // Only the texture coordinates grow with a second set: 8 bytes a vertex become 16 for floats,
    // 4 become 8 for compact data. Positions, colours, normals and weights keep their size.
    out[1] = (compact ? 4 : 8) * (twoSets ? 2 : 1);
    out[2] = out[3] = out[4] = 4;
}

// A stream-draw record: opcode 42's layout (float streams) or opcode 56's (compact streams).
void WriteStreamRecord(u8* c, bool compact, u32 count, const u32 address[kStreams], u32 twoSets, u32 list,
                       u32 listBytes)
{
    // The compact record keeps its 16-bit count at byte 2, which leaves the word at 4 for the
    // list's length and room for all five addresses from byte 8 to 27. Bit 0 of the flags marks
    // two coordinate sets, bit 1 weights.
    if (compact) {
        c[1] = u8((twoSets ? 1 : 0) | (address[4] ? 2 : 0));
        EBE::Write16(c + 2, u16(count));
        EBE::Write32(c + 4, list ? listBytes : 0);
        for (u32 i = 0; i < kStreams; ++i)
            EBE::Write32(c + 8 + 4 * i, address[i]);
    } else {
        c[1] = twoSets ? 1 : 0;
        EBE::Write32(c + 4, count);
        for (u32 i = 0; i < 4; ++i)
            EBE::Write32(c + 8 + 4 * i, address[i]);
        // The float record has one word for two uses: the list's length, or the address of the
        // weights when there is no list. That works because the callers never pair a list with
        // weights.
        EBE::Write32(c + 24, list ? listBytes : address[4]);
    }
    // Both layouts end with the list's address at byte 28, so either takes 32 bytes.
    EBE::Write32(c + 28, list);
}

// Writes the streams back from the data cache for the graphics processor, which reads them from memory.
void FlushStreams(const void* const streams[kStreams], const u32 bytes[kStreams])
{
    // Absent streams are skipped. The NoSync form starts the write-back without waiting for it to
    // finish.
    for (u32 i = 0; i < kStreams; ++i)
        if (streams[i])
            DCFlushRangeNoSync(const_cast<void*>(streams[i]), bytes[i]);
}

// The console addresses of the placed streams and of their list, as a record keeps them. False when one of
// them lies outside console memory, which only the fuzzing build's host blocks do (its heaps then hand out
// host memory): such a draw cannot be recorded and is dropped.
bool ConsoleAddresses(const void* const placed[kStreams], const void* list, u32 address[kStreams], u32& listAddress)
{
    // Works for absent streams too: a null entry is not tested against console memory, only
    // converted.
    for (u32 i = 0; i < kStreams; ++i) {
        if (placed[i] && !SubIsConsoleMemory(placed[i]))
            return false;
        address[i] = ToAddr32(placed[i]);
    }
    if (list && !SubIsConsoleMemory(list))
        return false;
    listAddress = ToAddr32(list);
    return true;
}

} // namespace

// What a draw call passes to RecordStreamDraw or DrawAtOnce. Recording places the streams, flushes
// them, may compile a display list and keeps the addresses in a record; drawing at once ignores
// copy and kind, because it lends the streams to a single Execute call.
struct ENgcRenderDevice::StreamDraw {
    bool        compact;
    bool        copy;                  // into one scratch block; else the caller's arrays where they lie
    u32         count;
    // In the order positions, texture coordinates, colours, normals, weights; null where the draw
    // has none. Entry 4, the weights, rules out a display list.
    const void* streams[kStreams];
    u32         twoSets;
    s32         kind;                  // the primitive a display list is compiled for; kNoPrecompile: none
};

// ---- Helpers ---------------------------------------------------------------------------------------------

void ENgcRenderDevice::CountPrimitives(u32 count)
{
    // Only a device recording into a list counts. CallList later adds the total of a called list
    // to the list that calls it.
    if (mList)
        mList->mPrimitiveCount += count;
}

void ENgcRenderDevice::RunWord(u8 op, u8 b1, u8 b2, u8 b3, u32 word)
{
    // The smallest record: the opcode, three byte arguments and one word at byte 4. Most state
    // commands below fit in it.
    u8 record[kUnitBytes] = {op, b1, b2, b3};
    EBE::Write32(record + 4, word);
    Run(record);
}

// For operations whose argument is a block of data: the word carries the block's console address.
// The Payload lives until RunWord has returned, so a temporary copy outlasts its use.
void ENgcRenderDevice::RunBlock(u8 op, const void* data, u32 size, u8 b1, u8 b2)
{
    Payload payload;
    if (!payload.Set(data, size)) {
        Drop();
        return;
    }
    RunWord(op, b1, b2, 0, payload.Address());
}

void ENgcRenderDevice::EndCommand()
{
    // The base closes the command first, since Flush must find it complete. RecordStateOnly calls
    // the base version directly to avoid this flush.
    ERenderDevice::EndCommand();
    // The frame device plays what it records at once, in order with the operations it runs at once.
    if (IsFrame() && !mEnded)
        Flush();
}

// ---- Stream draws ----------------------------------------------------------------------------------------

namespace {

// Puts the streams where a list can keep them: one scratch block (each stream 32-byte aligned, in stream
// order) for a copying draw; the caller's arrays for an in-place draw, each copied only when it lies outside
// console memory. False when scratch memory is used up.
bool PlaceStreams(ERenderDevice& device, bool copy, const void* const source[kStreams], const u32 bytes[kStreams],
                  const void* placed[kStreams])
{
    if (!copy) {
        for (u32 i = 0; i < kStreams; ++i) {
            placed[i] = source[i] && !SubIsConsoleMemory(source[i]) ? device.CopyToScratch(source[i], bytes[i])
                                                                    : source[i];
            // A null result is a failure only if there was a stream to place; an absent stream
            // stays null.
            if (source[i] && !placed[i])
                return false;
        }
        return true;
    }
    // The sizes are added up first, so one allocation serves all streams and there is no
    // half-placed draw to undo. Three float vertices with positions and coordinates need 48 and 24
    // bytes, rounded to 64 + 32 = 96, with the coordinates starting at byte 64.
    u32 total = 0;
    for (u32 i = 0; i < kStreams; ++i)
        total += source[i] ? Round32(bytes[i]) : 0;
    // With no streams at all the total is 0; nothing is allocated and that counts as success.
    u8* block = total ? static_cast<u8*>(device.AllocScratch(total, 32)) : nullptr;
    if (total && !block)
        return false;
    for (u32 i = 0; i < kStreams; ++i) {
        placed[i] = nullptr;
        if (!source[i])
            continue;
        std::memcpy(block, source[i], bytes[i]);
        placed[i] = block;
        block += Round32(bytes[i]);
    }
    return true;
}

} // namespace

// The path of every draw that must outlast the call. The order is fixed: place the streams, flush
// them, compile a list from the placed copies, then write the record. Each failure on the way
// gives up the whole draw, so no record with missing streams is left behind.
void ENgcRenderDevice::RecordStreamDraw(u8 op, const StreamDraw& draw)
{
    if (draw.count == 0)
        return;
    if (draw.count > kMaxShortCount) {
        Drop();   // a GX primitive (and the compact record) holds a 16-bit count
        return;
    }
    u32 element[kStreams], bytes[kStreams];
    ElementBytes(draw.compact, draw.twoSets, element);
    // Absent streams get 0 bytes here, so they take no scratch space.
    for (u32 i = 0; i < kStreams; ++i)
        bytes[i] = draw.streams[i] ? draw.count * element[i] : 0;
    const void* placed[kStreams];
    if (!PlaceStreams(*this, draw.copy, draw.streams, bytes, placed)) {
        Drop();
        return;
    }
    // Done after placing, because the copies have just been written through the data cache.
    FlushStreams(placed, bytes);
    // Weighted vertices are blended on the processor at draw time: no list for them.
    u32 listBytes = 0;
    u8* list = nullptr;
    // If no list comes back the draw is still recorded, and is then drawn from its streams.
    if (kPrecompile && draw.kind != kNoPrecompile && !placed[4]) {
        const GXPrimitive kind = GXPrimitive(draw.kind);
        list = draw.compact ? EGXDevice::CompileCompactStrip(this, kind, draw.count, placed[0], placed[1], placed[2],
                                                             placed[3], &listBytes, draw.twoSets)
                            : EGXDevice::CompileStrip(this, kind, draw.count, placed[0], placed[1], placed[2],
                                                      placed[3], &listBytes, draw.twoSets);
    }
    u32 address[kStreams], listAddress = 0;
    if (!ConsoleAddresses(placed, list, address, listAddress)) {
        Drop();
        return;
    }
    // Four units hold the 32 bytes that WriteStreamRecord fills. Without room for them there is no
    // command to end.
    u8* c = DrawCommand(op, 4, draw.count);
    if (!c)
        return;
    WriteStreamRecord(c, draw.compact, draw.count, address, draw.twoSets, listAddress, listBytes);
    EndCommand();
}

// Runs a draw without keeping anything: no scratch memory, no display list. Streams outside
// console memory are copied for the length of the call, and the Payload array frees those copies
// on every way out.
void ENgcRenderDevice::DrawAtOnce(u8 op, const StreamDraw& draw)
{
    if (draw.count == 0)
        return;
    if (draw.count > kMaxShortCount) {
        Drop();   // a GX primitive holds a 16-bit count
        return;
    }
    u32 element[kStreams];
    ElementBytes(draw.compact, draw.twoSets, element);
    Payload payload[kStreams];
    u32     address[kStreams];
    for (u32 i = 0; i < kStreams; ++i) {
        // Absent streams pass as null, whatever size is given with them.
        if (!payload[i].Set(draw.streams[i], draw.count * element[i])) {
            Drop();
            return;
        }
        address[i] = payload[i].Address();
    }
    // Counted only after all streams have an address, so a dropped draw adds nothing.
    CountPrimitives(draw.count);
    u8 record[4 * kUnitBytes] = {op};
    WriteStreamRecord(record, draw.compact, draw.count, address, draw.twoSets, 0, 0);
    Run(record);
}

void ENgcRenderDevice::DrawStrip(u32 count, const void* positions, const void* uvs, const void* colours,
                                 const void* normals, const void* weights, u32 twoSets)
{
    const StreamDraw draw{false, true, count, {positions, uvs, colours, normals, weights}, twoSets,
                          GX_TRIANGLESTRIP};
    // The frame device can draw straight from the caller's arrays. Any other device is recording
    // for later, when those arrays may be gone, so it copies them.
    if (IsFrame())
        DrawAtOnce(kDrawStrip, draw);
    else
        RecordStreamDraw(kDrawStrip, draw);
}

// The record may keep the addresses of the caller's own arrays, so these must stay in place and
// unchanged for as long as the record can be played.
void ENgcRenderDevice::DrawStripInPlace(u32 count, const void* positions, const void* uvs, const void* colours,
                                        const void* normals, const void* weights, u32 twoSets)
{
    RecordStreamDraw(kDrawStrip, {false, false, count, {positions, uvs, colours, normals, weights}, twoSets,
                                  GX_TRIANGLESTRIP});
}

// Has no at-once path: the frame device records it as well, and EndCommand then plays it
// immediately.
void ENgcRenderDevice::DrawCompactStrip(u32 count, const void* positions, const void* uvs, const void* colours,
                                        const void* normals, const void* weights, u32 twoSets)
{
    RecordStreamDraw(kDrawCompactStrip, {true, true, count, {positions, uvs, colours, normals, weights}, twoSets,
                                         GX_TRIANGLESTRIP});
}

// No list is compiled, so the record carries only the stream addresses and the vertices are read
// from the caller's arrays each time it is played.
void ENgcRenderDevice::DrawCompactStripInPlace(u32 count, const void* positions, const void* uvs,
                                               const void* colours, const void* normals, const void* weights,
                                               u32 twoSets)
{
    RecordStreamDraw(kDrawCompactStrip, {true, false, count, {positions, uvs, colours, normals, weights}, twoSets,
                                         kNoPrecompile});
}

void ENgcRenderDevice::DrawQuads(u32 count, const void* positions, const void* uvs, const void* colours,
                                 const void* normals, u32 twoSets)
{
    // The count is in vertices, four to a quad: three quads are passed as 12. There are no weights
    // in this call, so they never stand in the way of a display list.
    const StreamDraw draw{false, true, count, {positions, uvs, colours, normals, nullptr}, twoSets, GX_QUADS};
    if (IsFrame())
        DrawAtOnce(kDrawQuadsConsole, draw);
    else
        RecordStreamDraw(kDrawQuadsConsole, draw);
}

void ENgcRenderDevice::DrawCompactTriangles(u32 count, const void* positions, const void* uvs, const void* colours,
                                            const void* normals, const void* weights, u32 twoSets)
{
    RecordStreamDraw(kDrawCompactTriangles, {true, true, count, {positions, uvs, colours, normals, weights}, twoSets,
                                             GX_TRIANGLES});
}

// Runs at once on every kind of device and writes its record by hand, because the last three
// streams have no fixed role here. Eight vertices take 128 bytes of positions, 64 of coordinates
// and 32 for each of the others.
void ENgcRenderDevice::DrawQuadStreams(u32 count, const void* positions, const void* uvs, const void* s0,
                                       const void* s1, const void* s2)
{
    if (count == 0)
        return;
    if (count > kMaxShortCount) {
        Drop();
        return;
    }
    const void* streams[kStreams] = {positions, uvs, s0, s1, s2};
    const u32   element[kStreams] = {16, 8, 4, 4, 4};
    Payload payload[kStreams];
    u8      record[4 * kUnitBytes] = {kDrawQuadStreams};
    for (u32 i = 0; i < kStreams; ++i) {
        if (!payload[i].Set(streams[i], count * element[i])) {
            Drop();
            return;
        }
        EBE::Write32(record + 8 + 4 * i, payload[i].Address());
    }
    // Written last, but it sits before the addresses: the count at byte 4, the five addresses from
    // byte 8.
    EBE::Write32(record + 4, count);
    CountPrimitives(count);
    Run(record);
}

// ---- Indexed and precompiled draws -----------------------------------------------------------------------

void ENgcRenderDevice::RecordIndexed(bool compact, bool copy, s32 indexCount, s32 count, const u16* indices,
                                     const void* positions, const void* uvs, const void* normals,
                                     const void* colours, const void* weights)
{
    // Counts are signed here. Zero and negative ones are turned away before the casts below, which
    // would make a negative count enormous.
    if (indexCount <= 0 || count <= 0 || !indices)
        return;
    const u32 vertices = u32(count), n = u32(indexCount);
    u32 element[kStreams];
    ElementBytes(compact, 0, element);
    // The indexed calls take normals before colours, while the stream order has colours third and
    // normals fourth. The swap happens here and nowhere else.
    const void* source[kStreams] = {positions, uvs, colours, normals, weights};
    u32 bytes[kStreams];
    for (u32 i = 0; i < kStreams; ++i)
        bytes[i] = source[i] ? vertices * element[i] : 0;
    const void* placed[kStreams];
    // The counts are tested before PlaceStreams, so an oversized draw takes no scratch memory.
    if (vertices > kMaxShortCount || n > kMaxShortCount || !PlaceStreams(*this, copy, source, bytes, placed)) {
        Drop();
        return;
    }
    FlushStreams(placed, bytes);
    DCFlushRangeNoSync(const_cast<u16*>(indices), n * 2);
    // The indices only reach the graphics processor through a list. The list is compiled on every device:
    // a record without one would draw the vertices in stream order. Weighted vertices, blended on the
    // processor, are gathered by index into streams of their own instead.
    u32 listBytes = 0;
    u8* list = nullptr;
    if (kPrecompile && !placed[4])
        list = compact ? EGXDevice::CompileIndexedCompactStrip(this, GXPrimitive(GX_TRIANGLESTRIP), n, indices,
                                                               vertices, placed[0], placed[1], placed[2], placed[3],
                                                               &listBytes, 0)
                       : EGXDevice::CompileIndexedStrip(this, GXPrimitive(GX_TRIANGLESTRIP), n, indices, vertices,
                                                        placed[0], placed[1], placed[2], placed[3], &listBytes, 0);
    const u8 op = compact ? kDrawCompactStrip : kDrawStrip;
    if (!list) {
        // All indices are checked before the first gathered stream is allocated.
        for (u32 k = 0; k < n; ++k)
            if (indices[k] >= vertices) {
                Drop();   // an index past the streams would read beyond them
                return;
            }
        const void* gathered[kStreams] = {};
        for (u32 i = 0; i < kStreams; ++i) {
            if (!placed[i])
                continue;
            u8* out = static_cast<u8*>(AllocScratch(n * element[i], 32));
            if (!out) {
                Drop();
                return;
            }
            // Turns indexed vertices into plain ones: with indices 2, 0, 1 and 16-byte positions,
            // output vertex 0 is taken from byte 32, vertex 1 from byte 0 and vertex 2 from byte
            // 16.
            for (u32 k = 0; k < n; ++k)
                std::memcpy(out + k * element[i], static_cast<const u8*>(placed[i]) + indices[k] * element[i],
                            element[i]);
            gathered[i] = out;
        }
        // The gathered streams already lie in scratch memory, so they go on as an in-place draw of
        // n vertices. RecordStreamDraw flushes them and does the rest.
        RecordStreamDraw(op, {compact, false, n, {gathered[0], gathered[1], gathered[2], gathered[3], gathered[4]},
                              0, kNoPrecompile});
        return;
    }
    u32 address[kStreams], listAddress = 0;
    if (!ConsoleAddresses(placed, list, address, listAddress)) {
        Drop();
        return;
    }
    // The command is counted by its n indices, which is what gets drawn, while the record itself
    // holds the number of vertices in the streams.
    u8* c = DrawCommand(op, 4, n);
    if (!c)
        return;
    WriteStreamRecord(c, compact, vertices, address, 0, listAddress, listBytes);
    EndCommand();
}

// The four indexed calls differ only in the first two arguments they pass on: compact or float
// streams, copied or left where they are.
void ENgcRenderDevice::DrawIndexedStrip(s32 indexCount, s32 count, const u16* indices, const void* positions,
                                        const void* uvs, const void* normals, const void* colours,
                                        const void* weights)
{
    RecordIndexed(false, true, indexCount, count, indices, positions, uvs, normals, colours, weights);
}

void ENgcRenderDevice::DrawIndexedStripInPlace(s32 indexCount, s32 count, const u16* indices, const void* positions,
                                               const void* uvs, const void* normals, const void* colours,
                                               const void* weights)
{
    // The streams stay with the caller and must outlast the record; only the copying calls release
    // them on return.
    RecordIndexed(false, false, indexCount, count, indices, positions, uvs, normals, colours, weights);
}

void ENgcRenderDevice::DrawIndexedCompactStrip(s32 indexCount, s32 count, const u16* indices,
                                               const void* positions, const void* uvs, const void* normals,
                                               const void* colours, const void* weights)
{
    RecordIndexed(true, true, indexCount, count, indices, positions, uvs, normals, colours, weights);
}

void ENgcRenderDevice::DrawIndexedCompactStripInPlace(s32 indexCount, s32 count, const u16* indices,
                                                      const void* positions, const void* uvs, const void* normals,
                                                      const void* colours, const void* weights)
{
    RecordIndexed(true, false, indexCount, count, indices, positions, uvs, normals, colours, weights);
}

void ENgcRenderDevice::RecordPrecompiled(bool compact, bool copy, const void* list, s32 bytes, s32 count,
                                         const void* positions, const void* uvs, const void* colours,
                                         const void* normals, u32 twoSets)
{
    // A list of no bytes or a draw of no vertices is nothing to record, and does not count as
    // dropped.
    if (bytes <= 0 || count <= 0 || !list)
        return;
    const u32 vertices = u32(count), listBytes = u32(bytes);
    u32 element[kStreams], sizes[kStreams];
    ElementBytes(compact, twoSets, element);
    // This call has no weights, so in the float layout the word at byte 24 is free for the list's
    // length.
    const void* source[kStreams] = {positions, uvs, colours, normals, nullptr};
    for (u32 i = 0; i < kStreams; ++i)
        sizes[i] = source[i] ? vertices * element[i] : 0;
    const void* placed[kStreams];
    // The graphics processor calls lists at 32-byte aligned console addresses.
    const bool  usable = SubIsConsoleMemory(list) && (reinterpret_cast<uintptr_t>(list) & 31) == 0;
    // A list at an address ending in 0x20 can be used where it lies, and then the caller must keep
    // it; one ending in 0x10 is copied. The copy flag concerns the streams only.
    const void* placedList = usable ? list : CopyToScratch(list, listBytes);
    if (vertices > kMaxShortCount || !placedList || !PlaceStreams(*this, copy, source, sizes, placed)) {
        Drop();
        return;
    }
    FlushStreams(placed, sizes);
    // The graphics processor fetches the list from memory, so it is flushed just like the streams.
    DCFlushRangeNoSync(const_cast<void*>(placedList), listBytes);
    u32 address[kStreams], listAddress = 0;
    if (!ConsoleAddresses(placed, placedList, address, listAddress)) {
        Drop();
        return;
    }
    u8* c = DrawCommand(compact ? kDrawPrecompiledCompact : kDrawPrecompiled, 4, vertices);
    if (!c)
        return;
    WriteStreamRecord(c, compact, vertices, address, twoSets, listAddress, listBytes);
    EndCommand();
}

void ENgcRenderDevice::DrawPrecompiled(const void* list, s32 bytes, s32 count, const void* positions,
                                       const void* uvs, const void* colours, const void* normals)
{
    // The copying calls always pass 0 for the second coordinate set; only the in-place ones let
    // the caller choose.
    RecordPrecompiled(false, true, list, bytes, count, positions, uvs, colours, normals, 0);
}

void ENgcRenderDevice::DrawPrecompiledInPlace(const void* list, s32 bytes, s32 count, const void* positions,
                                              const void* uvs, const void* colours, const void* normals, u32 twoSets)
{
    RecordPrecompiled(false, false, list, bytes, count, positions, uvs, colours, normals, twoSets);
}

void ENgcRenderDevice::DrawPrecompiledCompact(const void* list, s32 bytes, s32 count, const void* positions,
                                              const void* uvs, const void* colours, const void* normals)
{
    RecordPrecompiled(true, true, list, bytes, count, positions, uvs, colours, normals, 0);
}

void ENgcRenderDevice::DrawPrecompiledCompactInPlace(const void* list, s32 bytes, s32 count, const void* positions,
                                                     const void* uvs, const void* colours, const void* normals,
                                                     u32 twoSets)
{
    RecordPrecompiled(true, false, list, bytes, count, positions, uvs, colours, normals, twoSets);
}

// ---- Vertex records --------------------------------------------------------------------------------------

void ENgcRenderDevice::VerticesAtOnce(u8 op, const void* vertices, u32 count)
{
    Payload payload;
    if (count == 0)
        return;
    // The size test comes first, so an oversized draw does not allocate a copy only to be dropped.
    if (count > kMaxShortCount || !payload.Set(vertices, count * kPrimitiveVertexBytes)) {
        Drop();   // the record holds a 16-bit count
        return;
    }
    CountPrimitives(count);
    // The count is split with the high byte first: 300 is 0x012C and goes out as 1 and 44.
    RunWord(op, 0, u8(count >> 8), u8(count), payload.Address());
}

void ENgcRenderDevice::DrawVertexStrip(const void* vertices, u32 count)
{
    // Off the frame device the base class handles the vertices.
    if (IsFrame())
        VerticesAtOnce(kDrawVertexStrip, vertices, count);
    else
        ERenderDevice::DrawVertexStrip(vertices, count);
}

void ENgcRenderDevice::DrawVertexLines(const void* vertices, u32 count)
{
    if (IsFrame())
        VerticesAtOnce(kDrawVertexLines, vertices, count);
    else
        ERenderDevice::DrawVertexLines(vertices, count);
}

// ---- Lists -----------------------------------------------------------------------------------------------

void ENgcRenderDevice::CallList(ERenderList* list)
{
    // A list that needs more matrices than the last SetMatrixPalette supplied is not played, since
    // its indices would reach past the palette.
    if (!list || list->mPaletteNeed > mPaletteCount)
        return;
    // The called list's primitives count as part of the list being recorded, so totals stay right
    // when lists are nested.
    CountPrimitives(list->mPrimitiveCount);
    if (mList && list->HasReferences())
        mList->AddChild(list);
    if (gGXDevice)
        gGXDevice->PlayListRequest(list, 0);
}

void ENgcRenderDevice::InvalidateTextureCache() { RecordStateOnly(kInvalidateTextureCache); }

void ENgcRenderDevice::SampleCounters() { RecordStateOnly(kSampleCounters); }

void ENgcRenderDevice::RecordStateOnly(u8 op)
{
    // Recorded without the frame device's flush: played at its next flush or at the end of its list.
    if (StateCommand(op))
        ERenderDevice::EndCommand();
}

// ---- State, at once --------------------------------------------------------------------------------------

void ENgcRenderDevice::SetViewport(const f32* eightFloats) { RunBlock(kSetViewport, eightFloats, 32); }
// The sizes are the bytes the operation reads: four floats for the scissor, sixteen for a matrix.
void ENgcRenderDevice::SetScissor(const f32* ltrb) { RunBlock(kSetScissor, ltrb, 16); }
void ENgcRenderDevice::SetViewMatrix(const EMatrix4* m) { RunBlock(kSetViewMatrix, m, 64); }
void ENgcRenderDevice::SetProjectionMatrix(const EMatrix4* m) { RunBlock(kSetProjectionMatrix, m, 64); }
void ENgcRenderDevice::SetCameraMatrix(const EMatrix4* m) { RunBlock(kSetCameraMatrix, m, 64); }
void ENgcRenderDevice::SetMaterial(const EMaterialBlock* material)
{
    RunBlock(kSetMaterial, material, sizeof(EMaterialBlock));
}
void ENgcRenderDevice::SetLights(const ELightBlock* lights)
{
    // The two light counts travel in the record itself, beside the block's address. Null lights
    // give 0 for both.
    RunBlock(kSetLights, lights, sizeof(ELightBlock), u8(lights ? lights->count : 0),
             u8(lights ? lights->secondCount : 0));
}

void ENgcRenderDevice::SetFourWordOption(u32 a, u32 b, u32 c, u32 d)
{
    u8 record[3 * kUnitBytes] = {kSetFourWordOption};
    const u32 words[4] = {a, b, c, d};
    // The words start at byte 8; the one at byte 4 stays zero.
    for (u32 i = 0; i < 4; ++i)
        EBE::Write32(record + 8 + 4 * i, words[i]);
    Run(record);
}

void ENgcRenderDevice::SetMatrixPalette(const EMatrix4* matrices, u32 count)
{
    // The GX device holds at most 248 matrices; the count the record carries is a byte.
    const u32 n = count > u32(kPaletteCapacity) ? u32(kPaletteCapacity) : count;
    // CallList compares this with what a list needs, so it holds the clamped number: a request for
    // 300 matrices is kept as 248, with 248 x 64 = 15872 bytes of data.
    mPaletteCount = s32(n);
    RunBlock(kMatrixPalette, matrices, n * 64, u8(n));
}

void ENgcRenderDevice::SetMatrixIndex(u32 slot, s32 index)
{
    if (!IsFrame()) {
        ERenderDevice::SetMatrixIndex(slot, index);
        return;
    }
    // The unsigned comparison also rejects negative indices: -1 becomes 0xFFFFFFFF, far above the
    // capacity.
    if (u32(index) < u32(kPaletteCapacity) && index > mHighestIndex)
        mHighestIndex = index;
    mMatrixIndex[slot & 3] = index;
    if (gGXDevice)
        gGXDevice->SetMatrixIndex(slot, u32(index));
}

void ENgcRenderDevice::SetTextureProjection(const EMatrix4* matrix, u8 stage, bool a, bool b, u32 c)
{
    // A null matrix means switching the projection off, which is done through the state bits that
    // c selects.
    if (!matrix) {
        DisableStates(TextureProjectionOffMask(c));
        return;
    }
    // The GX device has no use for the projection record: its handler does nothing.
    RunBlock(kSetTextureProjection, matrix, 64, stage, u8(TextureProjectionFlags(a, b, c) >> 7));
}

void ENgcRenderDevice::SetTexture(ETexture* texture, u32 stage)
{
    // A null texture goes on and is sent like any other, but one that is no longer alive is
    // ignored and the stage keeps what it had.
    if (texture && !texture->IsAlive())
        return;
    u32 address = 0;
    if (!AddressOf(texture, &address))
        return;
    RunWord(kSetTexture, u8(stage), 0, 0, address);
}

void ENgcRenderDevice::EnableStates(u32 mask) { RunWord(kEnableStates, 0, 0, 0, mask); }
// The record carries the bits to keep, not the ones to clear: a mask of 5 is sent as 0xFFFFFFFA.
// DisableStates2 does the same.
void ENgcRenderDevice::DisableStates(u32 mask) { RunWord(kDisableStates, 0, 0, 0, ~mask); }
void ENgcRenderDevice::SetStates(u32 bits) { RunWord(kSetStates, 0, 0, 0, bits); }
void ENgcRenderDevice::EnableStates2(u32 mask, u32 value) { RunWord(kEnableStates2, u8(value), 0, 0, mask); }
void ENgcRenderDevice::DisableStates2(u32 mask, u32 value) { RunWord(kDisableStates2, u8(value), 0, 0, ~mask); }
void ENgcRenderDevice::SetStates2(u32 bits, u32 value) { RunWord(kSetStates2, u8(value), 0, 0, bits); }
void ENgcRenderDevice::PushState() { RunWord(kPushState, 0, 0, 0, 0); }
void ENgcRenderDevice::PopState() { RunWord(kPopState, 0, 0, 0, 0); }
void ENgcRenderDevice::SetByteOptions(u8 a, u8 b) { RunWord(kSetByteOptions, a, b, 0, 0); }

void ENgcRenderDevice::SetDepthState(u8 enable, u8 compare, u8 writeDisable)
{
    // The device keeps its own copy of the depth state next to the one it sends. The third value
    // is a disable flag, so 0 leaves depth writing on.
    mDepthEnable = enable;
    mDepthFunction = compare;
    mDepthWriteDisable = writeDisable;
    RunWord(kSetDepthState, enable, compare, writeDisable, 0);
}

void ENgcRenderDevice::SetAlphaTest(u8 enable, u8 compare, u32 word, f32 reference)
{
    // The reference value has only one byte in the record, and FractionByte reduces it to that.
    RunWord(kSetAlphaTest, enable, compare, FractionByte(reference), word);
}

void ENgcRenderDevice::SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha)
{
    RunWord(kSetBlendMode, writeMask, mode, destinationAlpha, 0);
}

void ENgcRenderDevice::SetRenderTarget(const void* target, u8 flags)
{
    u32 address = 0;
    // A target for which no address can be had leaves the current one in place.
    if (AddressOf(target, &address))
        RunWord(kSetRenderTarget, flags, 0, 0, address);
}

void ENgcRenderDevice::SetStageOption(u32 value, u16 stage)
{
    // The stage is 16 bits wide and is sent high byte first: 0x0102 goes out as 1 and 2.
    RunWord(kSetStageOption, 0, u8(stage >> 8), u8(stage), value);
}

void ENgcRenderDevice::SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16 value, f32 fixedFactor)
{
    // The four selectors and the fixed factor share the record's word; the 16-bit value takes the
    // two bytes before it.
    RunWord(kSetBlendEquation, 0, u8(value >> 8), u8(value), BlendEquationWord(a, b, c, d, fixedFactor));
}

void ENgcRenderDevice::SetOpacity(f32 opacity)
{
    // Set directly on the GX device, without a record.
    if (gGXDevice)
        gGXDevice->SetOpacity(opacity);
}

void ENgcRenderDevice::ApplyPass(const EShaderPass* pass, s32 index)
{
    // A pass that is null or no longer alive changes nothing.
    if (pass && pass->IsAlive() && gGXDevice)
        gGXDevice->ApplyPass(pass, index);
}

// ---- Screen-space draws, at once -------------------------------------------------------------------------

void ENgcRenderDevice::DrawRect(const f32* corner0, const f32* corner1, const f32* uv0, const f32* uv1,
                                const f32* colour, f32 depth)
{
    // The record holds twelve floats from byte 8 and the depth at byte 56, so 60 bytes are filled.
    // Null coordinates or a null colour come out as zeros.
    u8 record[8 * kUnitBytes] = {kDrawRect};
    WriteFloats(record + 8, corner0, 2);
    WriteFloats(record + 16, corner1, 2);
    WriteFloats(record + 24, uv0, 2);
    WriteFloats(record + 32, uv1, 2);
    WriteFloats(record + 40, colour, 4);
    EBE::WriteF32(record + 56, depth);
    Run(record);
}

namespace {

// One colour and one depth hold for the whole list of rectangles. This is a free function, so it
// receives the device's count of dropped commands by pointer.
void RunRectList(u8 op, u32 count, u32 recordBytes, const void* rects, const f32* colour, f32 depth, u32* dropped)
{
    Payload payload;
    if (count == 0)
        return;
    if (count > kMaxShortCount || !payload.Set(rects, count * recordBytes)) {
        ++*dropped;
        return;
    }
    u8 record[4 * kUnitBytes] = {op};
    // The 16-bit count sits at byte 2, which is why larger lists are dropped above.
    EBE::Write16(record + 2, u16(count));
    EBE::Write32(record + 4, payload.Address());
    WriteFloats(record + 8, colour, 4);
    EBE::WriteF32(record + 24, depth);
    Run(record);
}

} // namespace

void ENgcRenderDevice::DrawRectList(u32 count, const void* rects, const f32* colour, f32 depth)
{
    // The record type fixes the distance between rectangles; the caller's array must be packed in
    // exactly that form.
    RunRectList(kDrawRectList, count, sizeof(EQuadRecord), rects, colour, depth, &mDroppedCommands);
}

void ENgcRenderDevice::DrawRectListXf(u32 count, const void* rects, const f32* colour, f32 depth)
{
    RunRectList(kDrawRectListXf, count, sizeof(ETransformedQuadRecord), rects, colour, depth, &mDroppedCommands);
}

void ENgcRenderDevice::DrawSolidRect(const f32* position, const f32* scales, const f32* colour, f32 depth)
{
    u8 record[6 * kUnitBytes] = {kDrawSolidRect};
    // Position, scales and colour fill bytes 8 to 39, and the depth follows at 40.
    WriteFloats(record + 8, position, 2);
    WriteFloats(record + 16, scales, 2);
    WriteFloats(record + 24, colour, 4);
    EBE::WriteF32(record + 40, depth);
    Run(record);
}

void ENgcRenderDevice::FillDepthRect(f32 x, f32 y, f32 width, f32 height, f32 depth)
{
    // The default pass goes first, so that the states set below override whatever it sets.
    if (gNgcRenderer)
        if (EShaderPass* pass = gNgcRenderer->GetDefaultPass())
            pass->Apply(this, 0);
    const f32 corner0[2] = {x, y}, corner1[2] = {width, height};
    const f32 uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SetAlphaTest(1, 1, 0, 0.5f);
    // Depth writing must be on (third value 0), since depth is the one thing this draw is to
    // change.
    SetDepthState(1, 1, 0);
    SetStates2(64, 0);
    SetBlendEquation(2, 2, 2, 1, 0, 0.0f);   // (dest - dest) x dest + dest: only depth changes
    SetStageOption(0, 0);
    SetTexture(nullptr, 0);
    SetTexture(nullptr, 1);
    DrawRect(corner0, corner1, uv0, uv1, white, depth);
    // Alpha test and depth state are set to fixed values here, not to what they were before the
    // call. The blend equation, the stage option and the empty texture stages stay as this
    // function set them, so a later draw must choose its own.
    SetAlphaTest(1, 5, 0, 0.5f);
    SetDepthState(1, 2, 0);
}

u32 ENgcRenderDevice::CreateBillboardBuffer(u32 count, u32 flag)
{
    void* buffer = gGXDevice ? gGXDevice->CreateBillboardBuffer(count, flag) : nullptr;
    // The caller gets a 32-bit console address, or 0 when the buffer does not lie in console
    // memory.
    return SubIsConsoleMemory(buffer) ? ToAddr32(buffer) : 0;
}

void ENgcRenderDevice::DrawBillboardBuffer(u32 value)
{
    if (gGXDevice)
        gGXDevice->DrawBillboardBuffer(value);
}

void ENgcRenderDevice::AccessEfb(f32 x0, f32 y0, f32 x1, f32 y1, f32 value)
{
    // What the device is asked for is its mosaic operation on the region; the five values are
    // passed on unchanged.
    if (gGXDevice)
        gGXDevice->MosaicRegion(x0, y0, x1, y1, value);
}
