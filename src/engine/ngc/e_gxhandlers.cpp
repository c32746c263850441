// The GX device's command handlers: what each opcode of a render list does on the device, for the list
// player and for commands the console render device runs at once.
//
// A handler reads its command record (render-command layout, big-endian words, console addresses) and calls
// the device operation; a handler of a command of n units moves the play position on by n - 1 units after
// the operation, also when the operation drew nothing. Data a record points to (vertex records, rectangles,
// streams) is in host order, as the recorder copied it. Commands without a handler here have no effect on
// this device (the player passes them over whole): the vertex lists of other platforms, the options the
// console keeps nowhere, recorded opacity and texture projections (the console device applies both at once
// when they are given, never from a list).
#include "ngc/e_gxdevice.h"

#include "base/e_endian.h"
#include "graphics/e_shaderpass.h"
#include "ngc/e_listplayer.h"
#include "sdk_memory.h"

using namespace ERenderCmd;

namespace {

EGXDevice& Device(EListPlayer& p) { return *static_cast<EGXDevice*>(p.context); }

const u8* Pointer(const u8* cmd, u32 at) { return static_cast<const u8*>(FromAddr32(EBE::Read32(cmd + at))); }

// The vertex-record draws: the 16-bit count at byte 2, the records at byte 4.
template <void (EGXDevice::*Draw)(const void*, u32)>
void VertexRecords(EListPlayer& p, const u8* cmd)
{
    (Device(p).*Draw)(Pointer(cmd, 4), u32(cmd[2]) << 8 | cmd[3]);
}

// A big-endian float of the record.
f32 F(const u8* cmd, u32 at) { return EBE::ReadF32(cmd + at); }

// Four big-endian floats of the record as a colour.
struct Colour {
    f32 v[4];
    explicit Colour(const u8* at) { for (u32 i = 0; i < 4; ++i) v[i] = EBE::ReadF32(at + 4 * i); }
};

// The screen-space draws. A solid rectangle's depth (byte 40) is not read: the sprite is drawn at the
// screen's own depth.
void PlayRect(EListPlayer& p, const u8* c)
{
    const Colour colour(c + 40);
    Device(p).DrawRect(F(c, 8), F(c, 12), F(c, 16), F(c, 20), F(c, 24), F(c, 28), F(c, 32), F(c, 36), colour.v,
                       F(c, 56));
    p.Skip(UnitsOf(kDrawRect) - 1);
}

void PlaySolidRect(EListPlayer& p, const u8* c)
{
    const Colour colour(c + 24);
    Device(p).DrawSolidRect(F(c, 8), F(c, 12), F(c, 16), F(c, 20), colour.v);
    p.Skip(UnitsOf(kDrawSolidRect) - 1);
}

template <typename Record, void (EGXDevice::*Draw)(u32, const Record*, const f32*, f32)>
void RectList(EListPlayer& p, const u8* c)
{
    const Colour colour(c + 8);
    (Device(p).*Draw)(u32(c[2]) << 8 | c[3], reinterpret_cast<const Record*>(Pointer(c, 4)), colour.v, F(c, 24));
    p.Skip(3);
}

void PlayScreenTriangles(EListPlayer& p, const u8* c)
{
    Device(p).DrawScreenTriangles(EBE::Read32(c + 4), reinterpret_cast<const f32*>(Pointer(c, 8)),
                                  reinterpret_cast<const f32*>(Pointer(c, 12)), Pointer(c, 16));
    p.Skip(UnitsOf(kDrawScreenTriangles) - 1);
}

void PlayMosaicRegion(EListPlayer& p, const u8* c)
{
    Device(p).MosaicRegion(F(c, 8), F(c, 12), F(c, 16), F(c, 20), F(c, 4));
    p.Skip(UnitsOf(kMosaicRegion) - 1);
}

template <void (EGXDevice::*Draw)(const EGXDevice::Streams&), EGXDevice::Streams (*Unpack)(const u8*)>
void StreamDraw(EListPlayer& p, const u8* cmd)
{
    (Device(p).*Draw)(Unpack(cmd));
    p.Skip(UnitsOf(cmd[0]) - 1);
}

} // namespace

EGXDevice::Streams EGXDevice::FloatRecord(const u8* cmd)
{
    Streams s;
    s.twoSets = cmd[1] != 0;
    s.count = EBE::Read32(cmd + 4);
    s.positions = Pointer(cmd, 8);
    s.uvs = Pointer(cmd, 12);
    s.colours = Pointer(cmd, 16);
    s.normals = Pointer(cmd, 20);
    s.list = Pointer(cmd, 28);
    if (s.list)
        s.listBytes = EBE::Read32(cmd + 24);
    else
        s.weights = Pointer(cmd, 24);
    return s;
}

EGXDevice::Streams EGXDevice::PointRecord(const u8* cmd)
{
    Streams s;
    s.count = EBE::Read32(cmd + 4);
    s.positions = Pointer(cmd, 8);
    s.uvs = Pointer(cmd, 12);
    s.colours = Pointer(cmd, 16);
    return s;
}

EGXDevice::Streams EGXDevice::CompactRecord(const u8* cmd)
{
    Streams s;
    s.twoSets = cmd[1] & 1;
    s.count = u32(cmd[2]) << 8 | cmd[3];
    s.listBytes = EBE::Read32(cmd + 4);
    s.positions = Pointer(cmd, 8);
    s.uvs = Pointer(cmd, 12);
    s.colours = Pointer(cmd, 16);
    s.normals = Pointer(cmd, 20);
    s.weights = (cmd[1] & 2) ? Pointer(cmd, 24) : nullptr;
    s.list = Pointer(cmd, 28);
    if (!s.list)
        s.listBytes = 0;
    return s;
}

void EGXDevice::InstallHandlers(EListPlayer& player)
{
    player.context = this;
#define STATE_HANDLER(op, call)                                                                         \
    player.SetHandler(op, [](EListPlayer& p, [[maybe_unused]] const u8* c) { Device(p).call; })
    STATE_HANDLER(kSetViewport, SetViewport(c));
    STATE_HANDLER(kSetScissor, SetScissor(c));
    STATE_HANDLER(kMatrixPalette, SetMatrixPalette(c));
    STATE_HANDLER(kSetViewMatrix, SetViewMatrix(c));
    STATE_HANDLER(kSetProjectionMatrix, SetProjectionMatrix(c));
    STATE_HANDLER(kSetCameraMatrix, SetCameraMatrix(c));
    STATE_HANDLER(kSetTexture, SetTexture(c));
    STATE_HANDLER(kEnableStates, EnableStates(c));
    STATE_HANDLER(kDisableStates, DisableStates(c));
    STATE_HANDLER(kSetStates, SetStates(c));
    STATE_HANDLER(kEnableStates2, EnableStates2(c));
    STATE_HANDLER(kDisableStates2, DisableStates2(c));
    STATE_HANDLER(kSetStates2, SetStates2(c));
    STATE_HANDLER(kSetLights, SetLights(c));
    STATE_HANDLER(kPushState, PushState());
    STATE_HANDLER(kPopState, PopState());
    STATE_HANDLER(kMatrixIndices, SetMatrixIndices(c));
    STATE_HANDLER(kSetMaterial, SetMaterial(c));
    STATE_HANDLER(kBeginDrawing, FlushLighting());
    STATE_HANDLER(kSetDepthState, SetDepthState(c));
    STATE_HANDLER(kSetAlphaTest, SetAlphaTest(c));
    STATE_HANDLER(kSetStageOption, SetStageOption(c));
    STATE_HANDLER(kSetBlendEquation, SetBlendEquation(c));
    STATE_HANDLER(kSetBlendMode, SetBlendMode(c));
    STATE_HANDLER(kInvalidateTextureCache, InvalidateTextureCache());
    STATE_HANDLER(kApplyPass, ApplyPass(reinterpret_cast<const EShaderPass*>(Pointer(c, 4)), -1));
    STATE_HANDLER(kSetRenderTarget, SetRenderTarget(c));
    STATE_HANDLER(kSampleCounters, SampleCounters());
    // Recorded only by ERenderDevice::DrawMovieFrame, from a movie: the word reads back as that movie.
    STATE_HANDLER(kDrawMovieFrame, DrawMovieFrame(FromAddr32As<EMovieBase>(EBE::Read32(c + 4))));
#undef STATE_HANDLER
    player.SetHandler(kDrawVertexStrip, &VertexRecords<&EGXDevice::DrawVertexStrip>);
    player.SetHandler(kDrawVertexLines, &VertexRecords<&EGXDevice::DrawVertexLines>);
    player.SetHandler(kDrawQuadsConsole, &StreamDraw<&EGXDevice::DrawQuads, &EGXDevice::FloatRecord>);
    player.SetHandler(kDrawStrip, &StreamDraw<&EGXDevice::DrawStrip, &EGXDevice::FloatRecord>);
    player.SetHandler(kDrawTriangles, &StreamDraw<&EGXDevice::DrawTriangles, &EGXDevice::FloatRecord>);
    player.SetHandler(kDrawPrecompiled, &StreamDraw<&EGXDevice::DrawPrecompiled, &EGXDevice::FloatRecord>);
    player.SetHandler(kDrawCompactStrip, &StreamDraw<&EGXDevice::DrawCompactStrip, &EGXDevice::CompactRecord>);
    player.SetHandler(kDrawCompactTriangles,
                      &StreamDraw<&EGXDevice::DrawCompactTriangles, &EGXDevice::CompactRecord>);
    player.SetHandler(kDrawPrecompiledCompact,
                      &StreamDraw<&EGXDevice::DrawPrecompiledCompact, &EGXDevice::CompactRecord>);
    player.SetHandler(kDrawQuadStreams, &StreamDraw<&EGXDevice::DrawQuadStreams, &EGXDevice::PointRecord>);
    player.SetHandler(kDrawRect, &PlayRect);
    player.SetHandler(kDrawSolidRect, &PlaySolidRect);
    player.SetHandler(kDrawRectList, &RectList<EQuadRecord, &EGXDevice::DrawRectList>);
    player.SetHandler(kDrawRectListXf, &RectList<ETransformedQuadRecord, &EGXDevice::DrawRectListXf>);
    player.SetHandler(kDrawScreenTriangles, &PlayScreenTriangles);
    player.SetHandler(kMosaicRegion, &PlayMosaicRegion);
}

void EGXDevice::Execute(const u8* cmd)
{
    static EListPlayer sImmediate;
    if (sImmediate.context != this)
        InstallHandlers(sImmediate);
    sImmediate.Run(cmd);
}
