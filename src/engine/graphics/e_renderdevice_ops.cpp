// The render device's recorded operations (see graphics/e_renderdevice.h): one command each, with the
// payload at the byte positions the list players read.
#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_renderer.h"

using namespace ERenderCmd;

namespace {

// Turns drawing and state calls into commands for a render list. A method first turns any memory
// it needs into a 32-bit address, then asks DrawCommand or StateCommand for room, fills the
// payload at fixed byte positions through the EBE writers and closes with EndCommand. No address
// or no room means that nothing is recorded. The Record helpers and macros hold the layouts that
// several operations share. The composite operations at the end are sequences of these commands,
// so their effect depends on the order in which they are issued.
constexpr u32 kMaxShortCount = 0xFFFF;

// Writes count floats from out onwards, four bytes apart. A null source gives zeros, so callers
// may pass optional vectors straight through and the payload is still fully written.
void WriteFloats(u8* out, const f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        EBE::WriteF32(out + 4 * i, values ? values[i] : 0.0f);
}

} // namespace

// A fraction 0..1 as a byte: clamped first, so that 1.5 gives 255, not a wrapped 126.
u8 ERenderDevice::FractionByte(f32 fraction)
{
    // The negated test also catches NaN, for which each comparison is false: it gives 0 instead of
    // reaching the cast, where converting NaN to an integer is undefined.
    if (!(fraction > 0.0f))
        return 0;
    if (fraction >= 1.0f)
        return 255;
    // The cast truncates and does not round: 0.5 gives 127.5 and so 127.
    return u8(fraction * 255.0f);
}

// Packs four 2-bit selectors into bits 0 to 7 and the fixed factor, as a byte, into bits 8 to 15.
// Selectors 0, 1, 2, 1 with factor 0 give 0 + 4 + 32 + 64 = 100.
u32 ERenderDevice::BlendEquationWord(u8 a, u8 b, u8 c, u8 d, f32 fixedFactor)
{
    // Each selector is masked to two bits so that a larger value cannot spill into its neighbour's
    // field.
    return u32(a & 3) | u32(b & 3) << 2 | u32(c & 3) << 4 | u32(d & 3) << 6 | u32(FractionByte(fixedFactor)) << 8;
}

// ---- Draws ----------------------------------------------------------------------------------------------

void ERenderDevice::RecordVertices(u8 op, const void* vertices, u32 count)
{
    // An empty run is not an error: it returns before any scratch memory or command is asked for.
    if (count == 0)
        return;
    u32 address = 0;
    // The command holds a 16-bit count: a longer run cannot be recorded whole.
    if (count > kMaxShortCount || !ScratchAddress(vertices, count * kPrimitiveVertexBytes, &address)) {
        // The count is tested first above, so an overlong run never reaches ScratchAddress. This
        // second test tells the two failures apart: only the overlong run calls Drop() here.
        if (count > kMaxShortCount)
            Drop();
        return;
    }
    // One unit is 8 bytes: the first bytes of the command, the 16-bit count at 2 and the address
    // at 4 fill it exactly.
    if (u8* c = DrawCommand(op, 1, count)) {
        EBE::Write16(c + 2, u16(count));
        EBE::Write32(c + 4, address);
        EndCommand();
    }
}

void ERenderDevice::DrawVertexStrip(const void* vertices, u32 count) { RecordVertices(kDrawVertexStrip, vertices, count); }
void ERenderDevice::DrawVertexLines(const void* vertices, u32 count) { RecordVertices(kDrawVertexLines, vertices, count); }
void ERenderDevice::DrawVertexListA(const void* vertices, u32 count) { RecordVertices(kDrawVertexListA, vertices, count); }
void ERenderDevice::DrawVertexListB(const void* vertices, u32 count) { RecordVertices(kDrawVertexListB, vertices, count); }

// Same layout and same failure handling as RecordVertices, but for items of 64 bytes each.
void ERenderDevice::RecordSprites(u8 op, const void* items, u32 count)
{
    if (count == 0)
        return;
    u32 address = 0;
    // The count limit also keeps the byte size in range: 65535 items of 64 bytes are 4,194,240
    // bytes, far below what a u32 holds.
    if (count > kMaxShortCount || !ScratchAddress(items, count * 64, &address)) {
        if (count > kMaxShortCount)
            Drop();
        return;
    }
    // DrawCommand is told twice the item count, while the payload below carries the plain count.
    // Ten sprites pass 20 here and store 10.
    if (u8* c = DrawCommand(op, 1, 2 * count)) {
        EBE::Write16(c + 2, u16(count));
        EBE::Write32(c + 4, address);
        EndCommand();
    }
}

void ERenderDevice::DrawSprites(const void* items, u32 count) { RecordSprites(kDrawSprites, items, count); }
void ERenderDevice::DrawSpritesAlt(const void* items, u32 count) { RecordSprites(kDrawSpritesAlt, items, count); }

// The batch is described by values inside the command, not by an address. The last pointer
// parameter is unnamed and nothing of it is recorded.
void ERenderDevice::DrawSpriteBatch(u32 count, const u32* words, const f32* floats, const void*)
{
    if (count == 0)
        return;
    // Five units are 40 bytes: the count at 4, four words at 8 to 23 and four floats at 24 to 39.
    // The count has a full word here, so the 16-bit limit of the other sprite commands does not
    // apply.
    if (u8* c = DrawCommand(kDrawSpriteBatch, 5, 2 * count)) {
        EBE::Write32(c + 4, count);
        for (u32 i = 0; i < 4; ++i)
            EBE::Write32(c + 8 + 4 * i, words ? words[i] : 0);
        WriteFloats(c + 24, floats, 4);
        EndCommand();
    }
}

// Shared recorder for draws with five parallel vertex streams. The caller gives the bytes per
// vertex of positions and uvs; the other three streams have 4 bytes per vertex. The trailing
// unnamed parameter is ignored.
void ERenderDevice::RecordStreams(u8 op, u32 count, const void* positions, u32 positionBytes, const void* uvs,
                                  u32 uvBytes, const void* s0, const void* s1, const void* s2, u32)
{
    if (count == 0)
        return;
    u32 address[5];
    const void* sources[5] = {positions, uvs, s0, s1, s2};
    const u32   sizes[5] = {positionBytes, uvBytes, 4, 4, 4};
    // The five addresses are resolved before the command is opened, so a stream that fails leaves
    // no half-filled command in the list.
    for (u32 i = 0; i < 5; ++i)
        if (!ScratchAddress(sources[i], count * sizes[i], &address[i]))
            return;
    // Four units are 32 bytes: the count at 4 and the addresses at 8 to 27, in the order of
    // sources. Bytes 28 to 31 are not written here.
    if (u8* c = DrawCommand(op, 4, count)) {
        EBE::Write32(c + 4, count);
        for (u32 i = 0; i < 5; ++i)
            EBE::Write32(c + 8 + 4 * i, address[i]);
        EndCommand();
    }
}

void ERenderDevice::DrawStrip(u32 count, const void* positions, const void* uvs, const void* colours,
                              const void* normals, const void* weights, u32 twoSets)
{
    // A position takes 16 bytes and one uv set 8. With twoSets a vertex has 16 bytes of uvs, so
    // four vertices take 64 bytes of positions and 64 of uvs.
    RecordStreams(kDrawStrip, count, positions, 16, uvs, twoSets ? 16 : 8, colours, normals, weights, 0);
}

// Records exactly what DrawStrip does, through ScratchAddress with known sizes. It does not take
// the bare-address path that DrawStreamsInPlace uses.
void ERenderDevice::DrawStripInPlace(u32 count, const void* positions, const void* uvs, const void* colours,
                                     const void* normals, const void* weights, u32 twoSets)
{
    DrawStrip(count, positions, uvs, colours, normals, weights, twoSets);
}

// The compact form halves the position and uv strides of DrawStrip: 8 bytes per position and 4
// bytes per uv set. The other three streams keep their 4 bytes per vertex.
void ERenderDevice::DrawCompactStrip(u32 count, const void* positions, const void* uvs, const void* colours,
                                     const void* normals, const void* weights, u32 twoSets)
{
    // Byte 28 (a precompiled list on the console) stays 0.
    RecordStreams(kDrawCompactStrip, count, positions, 8, uvs, twoSets ? 8 : 4, colours, normals, weights, 0);
}

void ERenderDevice::DrawCompactStripInPlace(u32 count, const void* positions, const void* uvs, const void* colours,
                                            const void* normals, const void* weights, u32 twoSets)
{
    DrawCompactStrip(count, positions, uvs, colours, normals, weights, twoSets);
}

// The strides are those of a DrawStrip with one uv set, so a caller may not pass two sets here:
// only 8 bytes per vertex are taken from uvs.
void ERenderDevice::DrawStreams(u32 count, const void* positions, const void* uvs, const void* s0, const void* s1,
                                const void* s2)
{
    RecordStreams(kDrawStreams, count, positions, 16, uvs, 8, s0, s1, s2, 0);
}

// Differs from DrawStreams in the command code alone. The count is recorded as given, in vertices
// and not in quads.
void ERenderDevice::DrawQuadStreams(u32 count, const void* positions, const void* uvs, const void* s0,
                                    const void* s1, const void* s2)
{
    RecordStreams(kDrawQuadStreams, count, positions, 16, uvs, 8, s0, s1, s2, 0);
}

void ERenderDevice::DrawQuads(u32, const void*, const void*, const void*, const void*, u32) {}

// Records the addresses of the caller's own streams. AddressOf is given no size, so nothing can be
// copied: the memory must stay valid and unchanged until the list has been played.
void ERenderDevice::DrawStreamsInPlace(u32 count, u32 value, const void* s0, const void* s1, const void* s2,
                                       const void* s3, const void* s4)
{
    if (count == 0)
        return;
    u32 address[5];
    const void* streams[5] = {s0, s1, s2, s3, s4};
    for (u32 i = 0; i < 5; ++i)
        if (!AddressOf(streams[i], &address[i]))
            return;
    if (u8* c = DrawCommand(kDrawStreamsInPlace, 4, count)) {
        EBE::Write32(c + 4, count);
        for (u32 i = 0; i < 5; ++i)
            EBE::Write32(c + 8 + 4 * i, address[i]);
        // The value takes the word at byte 28 that RecordStreams leaves alone; otherwise the two
        // layouts match.
        EBE::Write32(c + 28, value);
        EndCommand();
    }
}

// Common body of DrawRect and DrawRectAlt. The rectangle lies wholly inside the command, so no
// scratch memory is needed and the caller's arrays may be reused at once. A null corner, uv or
// colour is written as zeros.
void ERenderDevice::RecordRect(const f32* corner0, const f32* corner1, const f32* uv0, const f32* uv1,
                               const f32* colour, f32 depth)
{
    // Eight units are 64 bytes. The payload starts at byte 8 and the depth ends at 59; the words
    // at 4 and 60 are left as they are.
    if (u8* c = DrawCommand(kDrawRect, 8, 0)) {
        WriteFloats(c + 8, corner0, 2);
        WriteFloats(c + 16, corner1, 2);
        WriteFloats(c + 24, uv0, 2);
        WriteFloats(c + 32, uv1, 2);
        WriteFloats(c + 40, colour, 4);
        EBE::WriteF32(c + 56, depth);
        EndCommand();
    }
}

void ERenderDevice::DrawRect(const f32* corner0, const f32* corner1, const f32* uv0, const f32* uv1,
                             const f32* colour, f32 depth)
{
    RecordRect(corner0, corner1, uv0, uv1, colour, depth);
}

// Same command as DrawRect, but the colour comes before the uvs in the parameter list. The
// arguments are all const f32*, so the compiler will not notice a call that mixes up the two
// orders.
void ERenderDevice::DrawRectAlt(const f32* corner0, const f32* corner1, const f32* colour, const f32* uv0,
                                const f32* uv1, f32 depth)
{
    RecordRect(corner0, corner1, uv0, uv1, colour, depth);
}

// Draws many rectangles of 32 bytes each with one shared colour and depth. Only the rectangles go
// through ScratchAddress; colour and depth are written into the command.
void ERenderDevice::DrawRectList(u32 count, const void* rects, const f32* colour, f32 depth)
{
    u32 address = 0;
    if (count == 0 || count > kMaxShortCount || !ScratchAddress(rects, count * 32, &address))
        return;
    if (u8* c = DrawCommand(kDrawRectList, 4, count)) {
        EBE::Write16(c + 2, u16(count));
        EBE::Write32(c + 4, address);
        WriteFloats(c + 8, colour, 4);
        EBE::WriteF32(c + 24, depth);
        EndCommand();
    }
}

// The same command layout as DrawRectList, but each entry takes 64 bytes, so the two kinds of
// array must not be exchanged.
void ERenderDevice::DrawRectListXf(u32 count, const void* rects, const f32* colour, f32 depth)
{
    u32 address = 0;
    if (count == 0 || count > kMaxShortCount || !ScratchAddress(rects, count * 64, &address))
        return;
    if (u8* c = DrawCommand(kDrawRectListXf, 4, count)) {
        EBE::Write16(c + 2, u16(count));
        EBE::Write32(c + 4, address);
        WriteFloats(c + 8, colour, 4);
        EBE::WriteF32(c + 24, depth);
        EndCommand();
    }
}

// Has no uvs, which makes it two units shorter than the command of RecordRect. The second pair is
// named scales and is recorded unchanged.
void ERenderDevice::DrawSolidRect(const f32* position, const f32* scales, const f32* colour, f32 depth)
{
    if (u8* c = DrawCommand(kDrawSolidRect, 6, 0)) {
        WriteFloats(c + 8, position, 2);
        WriteFloats(c + 16, scales, 2);
        WriteFloats(c + 24, colour, 4);
        EBE::WriteF32(c + 40, depth);
        EndCommand();
    }
}

// Stores the movie's address and none of its contents, so the movie must still exist when the list
// is played.
void ERenderDevice::DrawMovieFrame(EMovieBase* movie)
{
    u32 address = 0;
    if (!AddressOf(movie, &address))
        return;
    // Although it draws, this is opened with StateCommand and not with DrawCommand: there is no
    // vertex count to pass.
    if (u8* c = StateCommand(kDrawMovieFrame)) {
        EBE::Write32(c + 4, address);
        EndCommand();
    }
}

// ---- State ----------------------------------------------------------------------------------------------

// One-unit state command with a word at byte 4 and a byte at 1.
#define RECORD_WORD(op, word, byte1)                          \
    do {                                                      \
        if (u8* c = StateCommand(op)) {                       \
            c[1] = u8(byte1);                                 \
            EBE::Write32(c + 4, u32(word));                   \
            EndCommand();                                     \
        }                                                     \
    } while (0)

void ERenderDevice::EnableStates(u32 mask) { RECORD_WORD(kEnableStates, mask, 0); }
// The complement is stored, so the word names the bits that stay, not those that go.
// DisableStates(32) records 0xFFFFFFDF.
void ERenderDevice::DisableStates(u32 mask) { RECORD_WORD(kDisableStates, ~mask, 0); }
void ERenderDevice::SetStates(u32 bits) { RECORD_WORD(kSetStates, bits, 0); }
// Only the low 8 bits of value reach the command, in byte 1; the mask keeps its full word.
void ERenderDevice::EnableStates2(u32 mask, u32 value) { RECORD_WORD(kEnableStates2, mask, value); }
// Complemented like DisableStates; value is not, and goes into byte 1 unchanged.
void ERenderDevice::DisableStates2(u32 mask, u32 value) { RECORD_WORD(kDisableStates2, ~mask, value); }
void ERenderDevice::SetStates2(u32 bits, u32 value) { RECORD_WORD(kSetStates2, bits, value); }
void ERenderDevice::SetPointerOption(u32 value, u8 byte) { RECORD_WORD(kSetPointerOption, value, byte); }
void ERenderDevice::SetWordOption(u32 value) { RECORD_WORD(kSetWordOption, value, 0); }
// This command, PopState and MarkOption have no payload. They still take a whole unit with a zero
// word, so they go through the same macro.
void ERenderDevice::PushState() { RECORD_WORD(kPushState, 0, 0); }
void ERenderDevice::PopState() { RECORD_WORD(kPopState, 0, 0); }
void ERenderDevice::MarkOption() { RECORD_WORD(kMarkOption, 0, 0); }

void ERenderDevice::SetFloatOption(u8 a, f32 value)
{
    if (u8* c = StateCommand(kSetFloatOption)) {
        c[1] = a;
        EBE::WriteF32(c + 4, value);
        EndCommand();
    }
}

// The opacity is stored as a float without clamping, unlike the alpha reference and the blend
// factor, which go through FractionByte.
void ERenderDevice::SetOpacity(f32 opacity)
{
    if (u8* c = StateCommand(kSetOpacity)) {
        EBE::WriteF32(c + 4, opacity);
        EndCommand();
    }
}

void ERenderDevice::SetWordPairOption(u16 a, u32 b)
{
    if (u8* c = StateCommand(kSetWordPairOption)) {
        EBE::Write16(c + 2, a);
        EBE::Write32(c + 4, b);
        EndCommand();
    }
}

// The stage is the second parameter but comes first in the command, at byte 2, with the value at
// byte 4.
void ERenderDevice::SetStageOption(u32 value, u16 stage)
{
    if (u8* c = StateCommand(kSetStageOption)) {
        EBE::Write16(c + 2, stage);
        EBE::Write32(c + 4, value);
        EndCommand();
    }
}

void ERenderDevice::SetByteOptions(u8 a, u8 b)
{
    if (u8* c = StateCommand(kSetByteOptions)) {
        c[1] = a;
        c[2] = b;
        EndCommand();
    }
}

// Besides recording the command, it keeps the three values in the device. The members are set
// first, so they hold the last requested state even when no command could be opened.
void ERenderDevice::SetDepthState(u8 enable, u8 compare, u8 writeDisable)
{
    mDepthEnable = enable;
    mDepthFunction = compare;
    mDepthWriteDisable = writeDisable;
    if (u8* c = StateCommand(kSetDepthState)) {
        c[1] = enable;
        c[2] = compare;
        c[3] = writeDisable;
        EndCommand();
    }
}

void ERenderDevice::SetAlphaTest(u8 enable, u8 compare, u32 word, f32 reference)
{
    if (u8* c = StateCommand(kSetAlphaTest)) {
        c[1] = enable;
        c[2] = compare;
        // The reference is a fraction and is stored as a byte: the 0.5 used by the fill operations
        // below becomes 127.
        c[3] = FractionByte(reference);
        EBE::Write32(c + 4, word);
        EndCommand();
    }
}

void ERenderDevice::SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha)
{
    if (u8* c = StateCommand(kSetBlendMode)) {
        c[1] = writeMask;
        c[2] = mode;
        c[3] = destinationAlpha;
        EndCommand();
    }
}

void ERenderDevice::SetBlendEquation(u8 a, u8 b, u8 c4, u8 d, u16 value, f32 fixedFactor)
{
    // Packed before the command is opened. In this method c is the command pointer, which is why
    // the third selector is called c4.
    const u32 packed = BlendEquationWord(a, b, c4, d, fixedFactor);
    if (u8* c = StateCommand(kSetBlendEquation)) {
        EBE::Write16(c + 2, value);
        EBE::Write32(c + 4, packed);
        EndCommand();
    }
}

// One option spread over two consecutive commands: the high half carries b, c3 and d, the low half
// carries a.
void ERenderDevice::SetOptionPair(u32 a, u32 b, u16 c3, u8 d)
{
    // The halves are opened with Command directly and not through StateCommand, so the mode is set
    // here by hand.
    SetMode(0);
    u8* high = Command(kOptionPairHigh, 1);
    if (!high)
        return;
    high[1] = d;
    EBE::Write16(high + 2, c3);
    EBE::Write32(high + 4, b);
    if (u8* low = Command(kOptionPairLow, 1))
        EBE::Write32(low + 4, a);
    // Called once, after both halves, so that the pair is closed as a whole.
    EndCommand();
}

void ERenderDevice::SetFourWordOption(u32 a, u32 b, u32 c3, u32 d)
{
    // Three units are 24 bytes. The four words start at byte 8, and the word at 4 is not used.
    if (u8* c = StateCommand(kSetFourWordOption, 3)) {
        EBE::Write32(c + 8, a);
        EBE::Write32(c + 12, b);
        EBE::Write32(c + 16, c3);
        EBE::Write32(c + 20, d);
        EndCommand();
    }
}

void ERenderDevice::MosaicRegion(f32 x0, f32 y0, f32 x1, f32 y1, f32 threshold)
{
    // The size comes from UnitsOf, not from a literal. The payload needs 24 bytes, because the
    // last coordinate ends at byte 23.
    if (u8* c = StateCommand(kMosaicRegion, UnitsOf(kMosaicRegion))) {
        EBE::WriteF32(c + 4, threshold);
        EBE::WriteF32(c + 8, x0);
        EBE::WriteF32(c + 12, y0);
        // The threshold is the last parameter but takes the word at 4, ahead of the four
        // coordinates.
        EBE::WriteF32(c + 16, x1);
        EBE::WriteF32(c + 20, y1);
        EndCommand();
    }
}

void ERenderDevice::SetRectOption(u32 count, const f32* a, const f32* b)
{
    if (u8* c = StateCommand(kSetRectOption, 4)) {
        EBE::Write32(c + 4, count);
        // The elements of a are stored out of order: for {10, 20, 30, 40} the command holds 30,
        // 20, 40, 10.
        const u32 order[4] = {2, 1, 3, 0};
        // The float is truncated towards zero to a signed integer and only then seen as u32. Going
        // straight to u32 would be undefined for negative values; this way -1.5 is stored as
        // 0xFFFFFFFF.
        for (u32 i = 0; i < 4; ++i)
            EBE::Write32(c + 8 + 4 * i, u32(s32(a ? a[order[i]] : 0.0f)));
        EBE::Write32(c + 24, u32(s32(b ? b[0] : 0.0f)));
        EBE::Write32(c + 28, u32(s32(b ? b[1] : 0.0f)));
        EndCommand();
    }
}

void ERenderDevice::SetTexture(ETexture* texture, u32 stage)
{
    u32 address = 0;
    if (!AddressOf(texture, &address))
        return;
    if (u8* c = StateCommand(kSetTexture)) {
        c[1] = u8(stage);
        EBE::Write32(c + 4, address);
        // The list is told of each texture that its commands use, but only after the command got
        // its room. A null texture is recorded as a command and not added to the list.
        if (texture && mList)
            mList->AddTexture(texture);
        EndCommand();
    }
}

void ERenderDevice::SetRenderTarget(const void* target, u8 flags)
{
    u32 address = 0;
    if (!AddressOf(target, &address))
        return;
    if (u8* c = StateCommand(kSetRenderTarget)) {
        c[1] = flags;
        EBE::Write32(c + 4, address);
        EndCommand();
    }
}

// ---- Copied state blocks --------------------------------------------------------------------------------

// One-unit state command with the copied block's address at byte 4 and bytes at 1 and 2.
#define RECORD_COPY(op, source, size, byte1, byte2)                 \
    do {                                                            \
        u32 address = 0;                                            \
        if (!ScratchAddress(source, size, &address))                \
            return;                                                 \
        if (u8* c = StateCommand(op)) {                             \
            c[1] = u8(byte1);                                       \
            c[2] = u8(byte2);                                       \
            EBE::Write32(c + 4, address);                           \
            EndCommand();                                           \
        }                                                           \
    } while (0)

// The sizes in this group are in bytes: eight floats for a viewport, four for a scissor rectangle,
// sixteen for a matrix. The source must hold at least that many.
void ERenderDevice::SetViewport(const f32* eightFloats) { RECORD_COPY(kSetViewport, eightFloats, 32, 0, 0); }
void ERenderDevice::SetScissor(const f32* ltrb) { RECORD_COPY(kSetScissor, ltrb, 16, 0, 0); }
void ERenderDevice::SetViewMatrix(const EMatrix4* m) { RECORD_COPY(kSetViewMatrix, m, 64, 0, 0); }
void ERenderDevice::SetProjectionMatrix(const EMatrix4* m) { RECORD_COPY(kSetProjectionMatrix, m, 64, 0, 0); }
void ERenderDevice::SetCameraMatrix(const EMatrix4* m) { RECORD_COPY(kSetCameraMatrix, m, 64, 0, 0); }
void ERenderDevice::SetMaterial(const EMaterialBlock* material)
{
    // RECORD_COPY returns from the enclosing method when no address can be had, so a statement
    // placed after it might not run.
    RECORD_COPY(kSetMaterial, material, sizeof(EMaterialBlock), 0, 0);
}
void ERenderDevice::SetLights(const ELightBlock* lights)
{
    // The two counts go into bytes 1 and 2, so they can be read without following the address. A
    // null block gives 0 for both.
    RECORD_COPY(kSetLights, lights, sizeof(ELightBlock), lights ? lights->count : 0, lights ? lights->secondCount : 0);
}

// Builds the flags: 256 for kind 1 and 128 for the others, plus 512 for a and 1024 for b.
u32 ERenderDevice::TextureProjectionFlags(bool a, bool b, u32 c)
{
    u32 flags = c == 1 ? 256 : 128;
    if (a)
        flags |= 512;
    if (b)
        flags |= 1024;
    return flags;
}

void ERenderDevice::SetTextureProjection(const EMatrix4* matrix, u8 stage, bool a, bool b, u32 kind)
{
    // A null matrix means switching the projection off. That is a plain DisableStates, and no
    // projection command is recorded.
    if (!matrix) {
        DisableStates(TextureProjectionOffMask(kind));
        return;
    }
    const u32 flags = TextureProjectionFlags(a, b, kind);
    // The lowest flag is 128, so shifting by 7 makes the set fit a byte: 128, 256, 512 and 1024
    // become 1, 2, 4 and 8. Kind 1 with a set gives 768 and so 6.
    RECORD_COPY(kSetTextureProjection, matrix, 64, stage, flags >> 7);
}

void ERenderDevice::EnableTextureProjection(u32 on, u32 mode, u32 flag)
{
    if (!on) {
        DisableStates(TextureProjectionOffMask(flag));
        return;
    }
    // The matrix comes from the renderer. Without one there is nothing to record, and the call is
    // counted as a dropped command.
    if (!gRenderer) {
        ++mDroppedCommands;
        return;
    }
    // The stage argument is 4 when mode is non-zero and 1 otherwise. With a true and b false the
    // stored byte is 6 for flag 1 and 5 for other flags.
    SetTextureProjection(&gRenderer->GetClipToTexture(), mode ? 4 : 1, true, false, flag);
}

void ERenderDevice::ApplyEnvironment()
{
    // Nothing is recorded: the renderer is called at once, not when the list is played.
    if (gRenderer)
        gRenderer->ApplyEnvironment();
}

#undef RECORD_COPY
#undef RECORD_WORD

// ---- Composite operations -------------------------------------------------------------------------------

void ERenderDevice::FillDepthRect(f32 x, f32 y, f32 width, f32 height, f32 depth)
{
    const f32 corner0[2] = {x, y}, corner1[2] = {width, height};
    const f32 uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The states are set before the rectangle because a command only affects those after it in the
    // list.
    SetAlphaTest(1, 1, 0, 0.5f);
    // The last argument is the write-disable flag: 0 keeps depth writing on, which this fill
    // depends on.
    SetDepthState(1, 1, 0);
    SetStates2(64, 0);
    SetBlendEquation(0, 1, 2, 1, 0, 0.0f);   // the destination colour: only depth changes
    SetStageOption(0, 0);
    SetTexture(nullptr, 0);
    DisableStates(32);
    DrawRect(corner0, corner1, uv0, uv1, white, depth);
    // These two calls set fixed values, not the ones from before the call. The blend equation,
    // stage option, texture and both state words are not put back, so a caller that needs others
    // must set them again.
    SetAlphaTest(1, 5, 0, 0.5f);
    SetDepthState(1, 2, 0);
}

void ERenderDevice::FillAlphaRect(u8 alpha, f32 x, f32 y, f32 width, f32 height)
{
    const f32 corner0[2] = {x, y}, corner1[2] = {width, height};
    const f32 uv[2] = {0.0f, 0.0f};
    const f32 colour[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // Here the write-disable flag is 1, so the rectangle leaves the stored depth as it was.
    SetDepthState(1, 1, 1);
    SetAlphaTest(0, 5, 0, 0.5f);
    SetStates2(64, 0);
    // The alpha to write travels as the destination alpha of the blend mode, not in the
    // rectangle's colour, whose last component is 0.
    SetBlendMode(2, 0, alpha);
    DrawRect(corner0, corner1, uv, uv, colour, 1.0f);
    // Back to a zero write mask and destination alpha. Without this, later draws would keep the
    // mask and alpha of this fill.
    SetBlendMode(0, 0, 0);
    SetAlphaTest(1, 5, 0, 0.5f);
    SetDepthState(1, 2, 0);
}
