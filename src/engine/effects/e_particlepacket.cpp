/*
 * Supplies the packet pool, the bit packing and the fast rotation maths that emitters share.
 * CreatePool makes the pool once, after which Take and Give work on whichever pool sPool names,
 * the run's own or a test's. The packing functions work on raw float bits through memcpy.
 * EMatrixFromAngles gets its sines and cosines from EFastSinCos, which interpolates in a table
 * built on first use.
 */
#include "effects/e_particlepacket.h"

#include <cmath>
#include <cstring>

#include "math/e_matrix.h"
#include "memory/e_heap.h"
#include "memory/e_pool.h"

namespace {

// sRunPool keeps the pool made by CreatePool, while sPool is the one in use; they differ only
// while a test pool is in place.
EPool* sRunPool = nullptr;
EPool* sPool = nullptr;
u32    sPacketCount = 0;

struct SinCosEntry {
    f32 sine, sineStep, cosine, cosineStep;
};

// k = 0..18: sin and cos of 5 k degrees and the change to the next entry (the last entry's changes are 0).
struct SinCosTable {
    SinCosEntry entries[19];
    // Computed in double and narrowed last, so that the small differences between entries keep
    // their precision.
    SinCosTable()
    {
        const double step = 5.0 * 3.14159265358979323846 / 180.0;
        for (int k = 0; k < 19; ++k) {
            const double a = step * k, b = step * (k + 1);
            entries[k].sine = f32(std::sin(a));
            entries[k].cosine = f32(std::cos(a));
            entries[k].sineStep = k < 18 ? f32(std::sin(b) - std::sin(a)) : 0.0f;
            entries[k].cosineStep = k < 18 ? f32(std::cos(b) - std::cos(a)) : 0.0f;
        }
    }
};

const SinCosTable& Table()
{
    static const SinCosTable table;
    return table;
}

u32 FirstWord(const EParticleRecord& particle)
{
    u32 bits;
    std::memcpy(&bits, &particle.position[0], 4);
    return bits;
}

} // namespace

u16 EPackParticleTint(f32 r, f32 g, f32 b, bool mirror)
{
    auto channel = [](f32 v) -> u32 {
        const f32 scaled = v * 16.0f;
        // Written as a negated test so that NaN gives 0 too, as negative values do. For example,
        // (1.0, 0.5, 2.0) gives 16, 8 and 31 (32 is clamped), packed as 0x7D10.
        if (!(scaled > 0.0f))
            return 0;
        return scaled >= 31.0f ? 31u : u32(scaled);
    };
    return u16(channel(r) | channel(g) << 5 | channel(b) << 10 | (mirror ? kParticleMirrorBit : 0));
}

u32 EParticlePhaseBits(const EParticleRecord& particle) { return FirstWord(particle) & 0xFFFu; }

void ESetParticlePhaseBits(EParticleRecord& particle, u32 bits)
{
    // Only the lowest mantissa bits change, so the position hardly moves: 1.0 with phase 0xFFF
    // becomes about 1.00049.
    const u32 word = (FirstWord(particle) & ~0xFFFu) | (bits & 0xFFFu);
    std::memcpy(&particle.position[0], &word, 4);
}

f32 EParticlePhaseMantissa(const EParticleRecord& particle)
{
    const u32 bits = (FirstWord(particle) & 0x007FFFFFu) | 0x3F800000u;
    f32 value;
    std::memcpy(&value, &bits, 4);
    return value;
}

namespace EParticlePackets {

EPool* GetPool() { return sPool; }
u32    GetCount() { return sPool ? sPacketCount : 0; }

static_assert(sizeof(EParticlePacket) >= EPool::kLinkBytes, "a free packet holds the pool's tag and link");

EPool* CreatePool()
{
    if (sRunPool)
        return sRunPool;
    void* memory = EHeap::GetMainHeap()->AllocAligned(kPoolBytes, 64);
    // sRunPool is still null here, so a later call tries the allocation again.
    if (!memory)
        return nullptr;
    sRunPool = new EPool("Fast Particle Packets", memory, sizeof(EParticlePacket), kPacketCount);
    sPool = sRunPool;
    sPacketCount = kPacketCount;
    return sRunPool;
}

EParticlePacket* Take() { return sPool ? static_cast<EParticlePacket*>(sPool->Alloc()) : nullptr; }

void Give(EParticlePacket* packet)
{
    if (sPool && packet)
        sPool->Free(packet);
}

void ReplacePoolForTest(EPool* pool)
{
    sPool = pool;
    sPacketCount = pool ? pool->GetBlockCount() : 0;
}

void RestorePool()
{
    sPool = sRunPool;
    sPacketCount = sRunPool ? kPacketCount : 0;
}

} // namespace EParticlePackets

void EFastSinCos(f32 angle, f32* sine, f32* cosine)
{
    // An angle that is not a finite number has no quadrant: it reads as 0.
    if (angle == 0.0f || !std::isfinite(angle)) {
        *sine = 0.0f;
        *cosine = 1.0f;
        return;
    }
    // Turns radians into quarter turns. For angle 2.0, q is about 1.273, so quadrant is 1 and t
    // 0.273; u is then about 4.92, which gives entry 4 (20 degrees) and w 0.92. Case 1 takes the
    // cosine of that remainder, about 0.909, as the sine.
    const f32 q = angle * 0.63661975f;
    const f32 whole = std::trunc(q);
    s32 quadrant = s32(std::fmod(whole, 4.0f)) & 3;   // the quarter turn, also for angles beyond any integer
    f32 t = q - whole;
    if (t < 0.0f) {
        quadrant = (quadrant - 1) & 3;   // -1 counts as 3
        // A tiny negative t can round to exactly 1.0 here, which makes k 18; the table's extra
        // last entry, with zero steps, covers that.
        t += 1.0f;
    }
    const f32 u = 18.0f * t;
    s32 k = s32(u);
    if (k > 18)
        k = 18;
    const f32 w = u - f32(k);
    const SinCosEntry& e = Table().entries[k];
    // Straight lines between entries cut inside the circle, so halfway between two entries the
    // pair's length is about 0.999 rather than 1.
    const f32 s = e.sine + w * e.sineStep;
    const f32 c = e.cosine + w * e.cosineStep;
    switch (quadrant) {
    case 0: *sine = s; *cosine = c; break;
    case 1: *sine = c; *cosine = -s; break;
    case 2: *sine = -s; *cosine = -c; break;
    default: *sine = -c; *cosine = s; break;
    }
}

void EMatrixFromAngles(EMatrix4& m, f32 a, f32 b, f32 c)
{
    f32 sa = 0.0f, ca = 1.0f, sb = 0.0f, cb = 1.0f, sc = 0.0f, cc = 1.0f;
    if (a != 0.0f)
        EFastSinCos(a, &sa, &ca);
    if (b != 0.0f)
        EFastSinCos(b, &sb, &cb);
    if (c != 0.0f)
        EFastSinCos(c, &sc, &cc);
    // The product C * B * A, where a turns about the second axis, b about the first and c about
    // the third. With b and c 0, the first row is (ca, 0, -sa).
    m.At(0, 0) = cc * ca + sc * sb * sa;
    m.At(0, 1) = sc * cb;
    m.At(0, 2) = sc * sb * ca - cc * sa;
    m.At(0, 3) = 0.0f;
    m.At(1, 0) = cc * sb * sa - sc * ca;
    m.At(1, 1) = cc * cb;
    m.At(1, 2) = cc * sb * ca + sc * sa;
    m.At(1, 3) = 0.0f;
    m.At(2, 0) = cb * sa;
    m.At(2, 1) = -sb;
    m.At(2, 2) = cb * ca;
    m.At(2, 3) = 0.0f;
}
