// An effect-emitter fixture: emitter resources written field by field as stored (big-endian), a resident
// texture with a platform texture, the particle manager active and reset each case, and a device that keeps
// what its quad operation is given.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "byte_builders.h"
#include "resource_test_support.h"
#include "effects/e_particlebatch.h"
#include "effects/e_particleemitter.h"
#include "effects/e_particlepacket.h"
#include "effects/e_particles.h"
#include "effects/e_reffectsemitter.h"
#include "graphics/e_camera.h"
#include "graphics/e_gxtexture.h"
#include "graphics/e_renderdevice.h"
#include "heap_test_support.h"
#include "material/e_rtexture.h"
#include "memory/e_pool.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"

namespace emittertest {

// Appearance block offsets (payload bytes 0..143).
enum Look : u32 {
    kDrift = 0x00, kPhaseScale = 0x0C, kColourRate = 0x10, kColourMin = 0x20, kColourMax = 0x30,
    kColourStart = 0x40, kPivotX = 0x50, kPivotY = 0x54, kSpinTime = 0x58, kSpinDamping = 0x5C, kDragRate = 0x60,
    kMaxSize = 0x64, kGrowth = 0x68, kDragScale = 0x6C, kURate = 0x70, kVRate = 0x74, kFadeSlope = 0x78,
    kFadeStart = 0x7C, kUFrames = 0x80, kVFrames = 0x84, kUFrameWidth = 0x88, kVFrameWidth = 0x8C,
};

// Parameter record offsets (from payload byte 144).
enum Param : u32 {
    kParticleLife = 0x00, kSpinRate = 0x04, kStartSize = 0x08, kSizeRange = 0x0C, kBurstInterval = 0x10,
    kEmitterLife = 0x14, kSpeed = 0x18, kSpeedRange = 0x1C, kRadius = 0x20, kRadiusRange = 0x24,
    kElevation = 0x28, kElevationRange = 0x2C, kBudget = 0x44, kMaxParticles = 0x46, kSpawnFlags = 0x48,
    kBehaviourFlags = 0x4C, kKillTime = 0x60, kBurstCount = 0x64, kBurstRange = 0x66, kStartAngle = 0x6C,
    kAzimuthRange = 0x7C, kColourA = 0x80, kColourB = 0x90, kMirror = 0xAD, kAlphaThreshold = 0xAE,
    kLifePeriod = 0xB0, kLifeFrequency = 0xB4, kRadiusRate = 0xB8, kRadiusRateTime = 0xBC, kTextureIdField = 0xC0,
};

constexpr u32 kTextureId = 0x7E7E;

// A payload of 400 bytes: an appearance that keeps every particle visible (start colour 128, alpha 127.5,
// clamps 0..255, fade limit 255, size 1 that never grows past 4) and a record of an endless emitter of bursts
// of 4 every 0.05 s, lifetime 2 s, room for 32.
struct Payload {
    std::vector<u8> bytes = std::vector<u8>(400, 0);

    Payload()
    {
        for (u32 c = 0; c < 4; ++c) {
            Look(kColourStart + 4 * c, c == 3 ? 127.5f : 128.0f);
            Look(kColourMax + 4 * c, 255.0f);
        }
        Look(kFadeStart, 255.0f);
        Look(kMaxSize, 4.0f);
        Look(kPivotX, 1.0f);
        Look(kPivotY, 1.0f);
        Param(kParticleLife, 2.0f);
        Param(kStartSize, 1.0f);
        Param(kBurstInterval, 0.05f);
        Short(kBudget, -1);
        Short(kMaxParticles, 32);
        Short(kBurstCount, 4);
        Word(kTextureIdField, kTextureId);
    }
    Payload& Look(u32 offset, f32 v) { EBE::WriteF32(bytes.data() + offset, v); return *this; }
    Payload& Param(u32 offset, f32 v) { EBE::WriteF32(bytes.data() + 144 + offset, v); return *this; }
    Payload& Short(u32 offset, s16 v)
    {
        bytes[144 + offset] = u8(u16(v) >> 8);
        bytes[144 + offset + 1] = u8(v);
        return *this;
    }
    Payload& Word(u32 offset, u32 v) { EBE::Write32(bytes.data() + 144 + offset, v); return *this; }
    Payload& Byte(u32 offset, u8 v) { bytes[144 + offset] = v; return *this; }
};

// A device that keeps the vertices of every quad draw.
class QuadDevice : public ERenderDevice {
public:
    struct Draw {
        u32 count;
        std::vector<f32> positions;   // 4 a vertex
        std::vector<f32> uvs;         // 2 a vertex
        std::vector<u8>  colours;     // 4 bytes a vertex as stored
    };
    void DrawQuads(u32 count, const void* positions, const void* uvs, const void* colours, const void*, u32) override
    {
        Draw d{count, {}, {}, {}};
        const f32* p = static_cast<const f32*>(positions);
        const f32* t = static_cast<const f32*>(uvs);
        const u8*  c = static_cast<const u8*>(colours);
        d.positions.assign(p, p + 4 * count);
        d.uvs.assign(t, t + 2 * count);
        d.colours.assign(c, c + 4 * count);
        draws.push_back(std::move(d));
    }
    std::vector<Draw> draws;
};

class Emitters : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetTextureHeap()})
            heaptest::GiveHeap(heap, 1u << 20);
        gTextureSet.Init("textures");
        gEffectsEmitterSet.Init("effectsEmitters");
        REffectsEmitter::InstallReaders();
        ASSERT_NE(EParticlePackets::CreatePool(), nullptr);
        manager = EParticleManager::Get();
        manager->ResetForTest();
        manager->Activate();
        texture = new ERTexture();
        texture->SetPlatformTexture(new EGXTextureRGBA8());
        gTextureSet.AddResource(texture, kTextureId);
        EMatrix4 identity;
        EMatrix4::SetIdentity(identity);
        camera.SetViewMatrix(identity);
        ECamera::SetCurrentView(&camera);
        EParticleBatch::Get().flushes = 0;
    }
    void TearDown() override
    {
        manager->ResetForTest();
        for (EResource* r : resources)
            r->Release();
        EParticlePackets::RestorePool();
        ECamera::SetCurrentView(nullptr);
        // Nothing of a case stays behind in the sets, not even on their purge lists.
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gEffectsEmitterSet), static_cast<EResourceSet*>(&gTextureSet)}) {
            set->PurgeAll();
            DestroyTableResources(*set);
            set->Shutdown();
        }
        delete smallPool;
    }

    REffectsEmitter* Resource(const Payload& payload)
    {
        streamtest::BE out;
        out.u32v(1).text("EEMT", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.bytes.size()));
        streamtest::ByteStream stream(out.raw(payload.bytes).bytes);
        EResource* r = gEffectsEmitterSet.Create(&stream, 0, u32(0x100 + resources.size()));
        REffectsEmitter* res = EStorableCast<REffectsEmitter>(r);
        if (res) {
            res->AddRef();
            resources.push_back(res);
        }
        return res;
    }
    EParticleEmitter* Make(const Payload& payload) { return manager->CreateEmitter(Resource(payload)); }

    // A pool of `count` packets in place of the run's.
    void UseSmallPool(u32 count)
    {
        void* memory = count ? EHeap::GetMainHeap()->AllocAligned(count * sizeof(EParticlePacket), 64) : nullptr;
        smallPool = new EPool("test packets", memory, sizeof(EParticlePacket), count);
        EParticlePackets::ReplacePoolForTest(smallPool);
    }

    EParticleManager* manager = nullptr;
    ERTexture* texture = nullptr;
    EViewCamera camera;
    std::vector<EResource*> resources;
    EPool* smallPool = nullptr;
};

} // namespace emittertest
