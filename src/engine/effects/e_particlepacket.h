// What the effect emitters share: the pool of 16-particle packets, the packet layout, the table sine and
// cosine and the rotation built from three angles.
//
// A packet holds 16 particles as a structure of arrays (ages contiguous, so that ageing walks one run of
// floats). An emitter keeps its particles in a ring over its packets: ring index n lives in packet n / 16,
// slot n mod 16. Packets come from one pool, "Fast Particle Packets", made once when the particle manager
// starts and never freed; taking a packet tags it "DESU", giving it back "EERF" (the pool's own tags).
//
// A particle stores its birth state only (position, velocity, angle, spin, size, alpha rate, tint); where
// it is and how it looks at draw time follow in closed form from its age. With per-particle phase the low
// 12 bits of the first position word carry a random phase instead of position bits.
//
// Application thread only; nothing here locks.
#pragma once

#include "base/e_types.h"

class EPool;
struct EMatrix4;

struct EParticleRecord {
    f32 position[3];   // birth position, emitter space (world space for world-space emitters)
    f32 angle;         // rotation at birth, radians; kUnbornAngle marks a slot never initialised
    f32 velocity[3];   // birth velocity, same space
    f32 spin;          // radians per second
};
static_assert(sizeof(EParticleRecord) == 32, "a particle record is 32 bytes");

struct EParticlePacket {
    static constexpr u32 kSlots = 16;
    static constexpr f32 kUnbornAngle = 1024.0f;

    f32             age[kSlots];         // seconds
    f32             birthSize[kSlots];
    f32             alphaRate[kSlots];   // alpha units per second
    EParticleRecord particles[kSlots];
    u16             tint[kSlots];        // 5:5:5 multipliers (16 = 1.0), bit 15 the mirror bit
};
static_assert(sizeof(EParticlePacket) == 736, "a packet is 736 bytes");

// Tint packing: each channel multiplier x 16, held in 0..31 (a multiplier of 2.0 or more would otherwise
// run into the next channel), red in bits 0-4, green 5-9, blue 10-14; bit 15 the mirror bit.
constexpr u16 kDefaultParticleTint = 0x4210;
constexpr u16 kParticleMirrorBit = 0x8000;
u16 EPackParticleTint(f32 r, f32 g, f32 b, bool mirror);

// The random phase kept in the low 12 bits of a particle's first position word.
u32  EParticlePhaseBits(const EParticleRecord& particle);
void ESetParticlePhaseBits(EParticleRecord& particle, u32 bits);
// The float in [1, 2) whose mantissa is the low 23 bits of the particle's first position word.
f32  EParticlePhaseMantissa(const EParticleRecord& particle);

namespace EParticlePackets {
constexpr u32 kPacketCount = 278;
constexpr u32 kPoolBytes = kPacketCount * sizeof(EParticlePacket);
static_assert(kPoolBytes == 204608, "the packet pool is one block of 278 packets");

EPool* GetPool();                  // null before the manager has made it
u32    GetCount();                 // 278 once made
EPool* CreatePool();               // once; later calls answer the pool made first (null: no memory)
EParticlePacket* Take();           // null when the pool is missing or empty
void   Give(EParticlePacket* packet);
// Tests: a pool over the given number of packets in place of the run's pool (0 and null: none at all), so
// that exhaustion can be shown; RestorePool puts the run's pool back.
void   ReplacePoolForTest(EPool* pool);
void   RestorePool();
} // namespace EParticlePackets

// Table sine and cosine: 19 steps of 5 degrees over a quadrant, linearly between them. 0 gives exactly (0, 1).
void EFastSinCos(f32 angle, f32* sine, f32* cosine);
// The upper 3x4 of `m` (fourth column 0) becomes the rotation of the angles a, b and c; the fourth row is
// left alone. An angle of exactly 0 takes no table lookup (sine 0, cosine 1).
void EMatrixFromAngles(EMatrix4& m, f32 a, f32 b, f32 c);
