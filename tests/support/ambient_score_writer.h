// The writer of ambient scores ("ambientscores" set) in the layout the engine's reader (`ERAmbientScore`)
// reads: big-endian, no resource header. The score's fields under the names the ambient score player gives
// them: words A to C, a data block and word D are written empty (the player reads none of them); byte E is
// the guaranteed count, the channel count the instance capacity and byte G the score volume in percent; each
// emitter is a layer of corners A and B (six floats), ten bytes and its sample ids. No test framework here,
// so that the sample disc's generator and the fuzz seeds can use it too.
#pragma once

#include <vector>

#include "byte_builders.h"

namespace ambientscore {

struct EmitterRecord {
    f32              a[3] = {0.0f, 0.0f, 0.0f};
    f32              b[3] = {0.0f, 0.0f, 0.0f};
    u8               volume = 100;     // percent
    u8               flags = 0;        // 1 follow, 2 room-bound, 4 edge, 8 no time fade
    u8               shape = 0;        // 0 point, 1 and 3 everywhere, 2 and 4 box
    u8               weight = 0;
    u8               radius = 0;
    u8               startHour = 0;
    u8               endHour = 0;
    u8               direction = 0;    // 0..255 a full turn
    u8               spread = 0;       // degrees
    u8               speed = 0;        // tenths
    std::vector<u32> samples;          // sample name ids
};

struct ScoreRecord {
    u8                         guaranteed = 0;
    u8                         capacity = 0;
    u8                         volume = 100;   // percent
    std::vector<EmitterRecord> emitters;
};

inline streamtest::Bytes WriteAmbientScore(const ScoreRecord& score)
{
    streamtest::BE out;
    out.u32v(0).u32v(0).u32v(0);   // words A, B, C
    out.u32v(0);                   // an empty data block
    out.u32v(0);                   // word D
    out.u8v(score.guaranteed).u8v(score.capacity).u8v(score.volume);
    out.u32v(u32(score.emitters.size()));
    auto real = [&out](f32 v) {
        u32 bits;
        std::memcpy(&bits, &v, 4);
        out.u32v(bits);
    };
    for (const EmitterRecord& e : score.emitters) {
        out.u32v(u32(e.samples.size()));   // the sample count comes before the values
        for (f32 v : e.a)
            real(v);
        for (f32 v : e.b)
            real(v);
        out.u8v(e.volume).u8v(e.flags).u8v(e.shape).u8v(e.weight).u8v(e.radius);
        out.u8v(e.startHour).u8v(e.endHour).u8v(e.direction).u8v(e.spread).u8v(e.speed);
        for (u32 id : e.samples)
            out.u32v(id);
    }
    return out.bytes;
}

}   // namespace ambientscore
