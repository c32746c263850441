// A particle fixture: fresh systems each case, a description record written field by field, and the
// random table filled with chosen draws.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "effects/e_particles.h"
#include "heap_test_support.h"

namespace particletest {

// Description record offsets, as stored.
enum Field : u32 {
    kTurbulence = 64, kTurbulenceInterval = 76, kColourStops = 80, kColourStop1Time = 144, kColourStop2Time = 148,
    kLifeMin = 152, kLifeMax = 156, kSpeedMin = 160, kSpeedMax = 164, kSizeStops = 172, kSizeStop1Time = 184,
    kSpinRange = 188, kDrag = 192, kEmitDuration = 196, kEmitRate = 200, kGravityScale = 204, kShapeA = 208,
    kShapeB = 212, kSpread = 216, kMaxParticles = 252, kShapeKind = 256, kFrameCount = 260, kFlags = 264,
    kBaseRotation = 280, kColourScale = 304, kSizeScale = 316, kStopTime = 324, kEntryCount = 360, kEntries = 364,
};

// The word whose draw is `value` (in [0, 1), a multiple of 2^-23 to be exact).
inline u32 WordFor(f32 value)
{
    const f32 one = 1.0f + value;
    u32 bits;
    std::memcpy(&bits, &one, sizeof bits);
    return bits & 0x007FFFFFu;
}

class Particles : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        EParticleSystem::ShutdownSystems();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        record.assign(RParticleData::kRecordBytes, 0);
        Set(kMaxParticles, 1000.0f);
        Set(kLifeMin, 10.0f);
        Set(kLifeMax, 10.0f);
        Draws({});
    }
    void TearDown() override { EParticleSystem::ShutdownSystems(); }

    void Set(u32 offset, f32 value) { EBE::WriteF32(record.data() + offset, value); }
    void SetWord(u32 offset, u32 value) { EBE::Write32(record.data() + offset, value); }
    // The next draws, in order; the rest of the table draws 0.
    static void Draws(std::vector<f32> values)
    {
        std::vector<u32> words(EParticleRandom::kTableWords, 0);
        for (size_t i = 0; i < values.size() && i < words.size(); ++i)
            words[i] = WordFor(values[i]);
        EParticleManager::Get()->GetRandom().Fill(words.data(), u32(words.size()));
    }
    ELocalEmitter* Emitter(const f32* matrix = nullptr)
    {
        ELocalEmitter* e = nullptr;
        EXPECT_EQ(EParticleSystem::CreateLocalEmitter(&e, "e", matrix, RParticleData(record.data()), nullptr, nullptr,
                                                      nullptr, 0),
                  0);
        return e;
    }
    static EParticle* First(ELocalEmitter* e) { return reinterpret_cast<EParticle*>(e->particles->GetHead()); }

    std::vector<u8> record;
};

} // namespace particletest
