// The GX device's command handlers: what each opcode of a render list does on the device, for the list
// player and for commands the console render device runs at once.
//
// A handler reads its command record (render-command layout, big-endian words, console addresses) and calls
// the device operation; a handler of a command of n units moves the play position on by n - 1 units after
// the operation, also when the operation drew nothing. Commands without a handler here have no effect on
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
}

void EGXDevice::Execute(const u8* cmd)
{
    static EListPlayer sImmediate;
    if (sImmediate.context != this)
        InstallHandlers(sImmediate);
    sImmediate.Run(cmd);
}
