// Shaders ("SHDR" and the older headerless layouts): the material record, stages, frame ids and frame sequence
// of a plain shader, with its textures resident in the textures set, and the case table of a switch shader,
// whose targets are plain shaders resident in the shaders set. Each shader is read as the shaders set makes
// it, drawn with, switched by value, by request and by the clock, updated for a few frames with the passes,
// read again in place, and has its dependencies given back and taken again as the set's cache does.
//
// Input: one byte of switch selection (bits 0-2 the selector, bit 3 a localization list naming the shader),
// then the file.
#include <string>

#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "recording_render_device.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "material_builders.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kShaderId = 0x5AD;          // the shader read from the input
constexpr u32 kTextureIds[] = {1, 2};
constexpr u32 kTargetIds[] = {100, 101};  // plain shaders a switch may stand for

fuzz::Residents gResidents;
// The device lives outside console memory, where the leak checker sees the call record it keeps.
RecordingRenderDevice       gDevice;

void SetUp()
{
    gShaderSet.Init("shaders");
    gTextureSet.Init("textures");
    ERShader::InstallReader();
    ERTexture::InstallReader();
    for (u32 id : kTextureIds) {
        mattest::TextureSpec spec;
        spec.width = 4;
        spec.height = 4;
        const fuzz::Bytes image = mattest::Image(spec, 64, u8(id));
        ERTexture* texture = new ERTexture();
        if (!texture->LoadFromImage(image.data(), u32(image.size())))
            fuzz::Fail("a resident texture could not be made");
        gResidents.Add(gTextureSet, texture, id);
    }
    for (u32 i = 0; i < 2; ++i) {
        mattest::RecordSpec r;
        r.Stages[0].Texture = kTextureIds[i];
        r.DiffuseColor[0] = 0.5f * f32(i);
        ERShader* shader = new ERShader();
        streamtest::ByteStream stream(mattest::ShaderFile(mattest::Record(r)));
        shader->ReadFromFile(stream);
        gResidents.Add(gShaderSet, shader, kTargetIds[i]);
    }
    gResidents.Settle();
}

void Exercise(ERShader& shader)
{
    shader.ApplyPass(&gDevice);
    shader.ApplyPassAlternate(&gDevice);
    for (u32 id : kTextureIds)
        shader.UsesTexture(id);
    for (u32 f = 0; f <= shader.GetFrameCount() && f < 300; ++f) {
        shader.GetFrameTexture(f);
        shader.GetFrameId(f);
    }
    if (!shader.IsSwitch())
        return;
    const u32 cases = shader.GetSwitchCaseCount();
    for (u32 i = 0; i <= cases; ++i)
        shader.GetSwitchTargetId(u8(shader.GetSwitchCase(i)));
    if (cases > 0) {
        shader.SelectCase(u8(shader.GetSwitchCase(cases - 1)));
        shader.RequestSwitch(u8(shader.GetSwitchCase(0)));
    }
    for (u32 frame = 0; frame < 4; ++frame) {
        shader.Update(frame, 15 * frame, frame, 0.25f);
        ERShader::UpdateAnimatedShaders(frame, 0, frame, 0.25f);
    }
    shader.SelectByTime(17, 30);
    ERShader::SelectAllByTime(3, 45);
    if (ERShader* target = shader.GetSwitchTarget())
        if (target->GetId() != kTargetIds[0] && target->GetId() != kTargetIds[1])
            fuzz::Fail("a switch shader stands for a shader that was never loaded");
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    gDevice.ClearCalls();
    const u32 passes = gRenderer->GetPassCount();
    const u32 listed[] = {kShaderId};
    ERShader::SetSwitchSelector(data[0] & 7);
    ERShader::SetLocalizationList((data[0] & 8) ? listed : nullptr, 1);
    const fuzz::Bytes file(data + 1, data + size);

    if (ERShader* shader = fuzz::Make<ERShader>(gShaderSet, file, kShaderId)) {
        Exercise(*shader);
        EShaderPass::UpdateAll(0.1f);
        fuzz::Reload(*shader, file);
        Exercise(*shader);
        EShaderPass::UpdateAll(0.1f);
        fuzz::CycleDependencies(*shader);
        Exercise(*shader);
        shader->Release();
    }
    ERShader::SetLocalizationList(nullptr, 0);
    ERShader::SetSwitchSelector(0);
    if (gRenderer->GetPassCount() != passes)
        fuzz::Fail("a shader pass outlived its shader");
    gResidents.Check();
}

fuzz::Bytes FrameIds(std::initializer_list<u32> ids)
{
    streamtest::BE out;
    for (u32 id : ids)
        out.u32v(id);
    return out.bytes;
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace mattest;
    auto add = [&](const std::string& name, u8 selection, const Bytes& file) {
        out.Add(name, Concat({{selection}, file}));
    };
    RecordSpec plain;
    plain.TextureCount = 2;
    plain.Stages[0].Texture = kTextureIds[0];
    plain.Stages[1].Texture = kTextureIds[1];
    plain.Stages[1].BlendFlags = EShaderStage::kBlend;
    plain.Stages[0].UScroll = 0.5f;
    add("plain", 0, ShaderFile(Record(plain)));
    RecordSpec animated;
    animated.PassFlags = EMaterialState::kAnimated;
    animated.Stages[0].SequenceTextureCount = 3;
    animated.Stages[0].SequenceCount = 2;
    add("animated", 0, ShaderFile(Concat({Record(animated), FrameIds({1, 0, 2}), BE().u8v(2).u8v(0).bytes})));
    const Bytes older = Concat({BE().text("old shader").bytes, Record(plain, true)});
    add("version-20", 0, Concat({BE().u32v(20).u32v(0).u32v(7).u32v(7).u32v(u32(older.size())).bytes, older}));
    add("switch", 1, ShaderFile(SwitchPayload(0, 0.5f, {{72, kTargetIds[1]}, {0, kTargetIds[0]}, {24, 999}}),
                                ERShader::kSwitchVariant));
    add("switch-by-clock", 8, ShaderFile(SwitchPayload(1, 0.0f, {{0, kTargetIds[0]}, {40, kTargetIds[1]}}),
                                         ERShader::kSwitchVariant));
    add("switch-requests", 2, ShaderFile(SwitchPayload(2, 1.0f, {{5, kTargetIds[0]}}), ERShader::kSwitchVariant));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
