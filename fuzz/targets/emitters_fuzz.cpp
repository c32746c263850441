// Effect emitters made from arbitrary "effectsEmitters" bytes: the resource is read as its set makes it, the
// particle manager sets an emitter up from it, steps it twice (a short and a long step), draws it before
// the camera and retires it. The ring never holds more particles than its packets, and every packet goes
// back to the pool.
#include <cstring>
#include <string>
#include <vector>

#include "effects/e_particleemitter.h"
#include "effects/e_particlepacket.h"
#include "effects/e_particles.h"
#include "effects/e_reffectsemitter.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "fuzz_texture.h"
#include "graphics/e_camera.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kTextureId = 0x7E;

fuzz::Residents gResidents;
EViewCamera*    gCamera = nullptr;

void SetUp()
{
    gEffectsEmitterSet.Init("effectsEmitters");
    gTextureSet.Init("textures");
    REffectsEmitter::InstallReaders();
    fuzz::AddResidentTexture(gResidents, kTextureId);
    gResidents.Settle();
    EParticleManager::StartUp();
    if (!EParticlePackets::GetPool())
        fuzz::Fail("no packet pool");
    gCamera = new EViewCamera();
    ECamera::SetCurrentView(gCamera);
}

void CheckRing(const EParticleEmitter& e)
{
    if (e.capacity != 16 * e.packetCount)
        fuzz::Fail("an emitter's capacity is not its packets'");
    if (e.liveCount > u32(e.capacity) || (e.capacity > 0 && e.oldest >= u32(e.capacity)))
        fuzz::Fail("an emitter's ring runs past its packets");
}

u32 FreePackets()
{
    std::vector<EParticlePacket*> taken;
    while (EParticlePacket* p = EParticlePackets::Take())
        taken.push_back(p);
    for (EParticlePacket* p : taken)
        EParticlePackets::Give(p);
    return u32(taken.size());
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes bytes(data, data + size);
    EParticleManager* manager = EParticleManager::Get();
    const u32 before = FreePackets();
    // The made resource holds the one reference this input gives back at its end; the emitter takes its own.
    if (REffectsEmitter* res = fuzz::Make<REffectsEmitter>(gEffectsEmitterSet, bytes, 4)) {
        if (EParticleEmitter* e = manager->CreateEmitter(res)) {
            CheckRing(*e);
            manager->Update(0.05f);
            CheckRing(*e);
            manager->Update(0.5f);
            CheckRing(*e);
            e->Draw(nullptr);
            e->Stop();
            manager->Update(0.05f);
            CheckRing(*e);
            manager->DestroyAll();
        }
        for (int i = 0; i < 3; ++i)
            manager->Update(0.0f);
        res->Release();
    }
    if (manager->GetEmitterCount() != 0 || manager->GetRetiringCount() != 0)
        fuzz::Fail("an emitter outlived its retirement");
    if (FreePackets() != before)
        fuzz::Fail("packets were not given back");
    gResidents.Check();
}

void Seeds(const fuzz::Seeds& out)
{
    for (u32 size : {400u, 340u, 339u}) {
        fuzz::Bytes block(size, 0);
        auto f32At = [&](u32 offset, f32 v) {
            u32 bits;
            std::memcpy(&bits, &v, 4);
            for (int i = 0; i < 4; ++i)
                block[offset + i] = u8(bits >> (24 - 8 * i));
        };
        for (u32 c = 0; c < 4; ++c) {
            f32At(0x40 + 4 * c, 128.0f);
            f32At(0x30 + 4 * c, 255.0f);
        }
        f32At(0x64, 4.0f);
        f32At(144 + 0x00, 2.0f);
        f32At(144 + 0x08, 1.0f);
        f32At(144 + 0x10, 0.05f);
        block[144 + 0x46 + 1] = 32;          // most live particles
        block[144 + 0x44] = 0xFF;            // no budget
        block[144 + 0x45] = 0xFF;
        block[144 + 0x64 + 1] = 4;           // bursts of 4
        block[144 + 0x48 + 1] = 0x02;        // volume emission
        block[144 + 0x48 + 2] = 0x02;        // sequenced distributions
        if (size >= 340)
            for (int i = 0; i < 4; ++i)
                block[336 + i] = u8(kTextureId >> (24 - 8 * i));
        out.Add("emitter-" + std::to_string(size), fuzz::Resource(ESignature("EEMT"), 1, block));
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
