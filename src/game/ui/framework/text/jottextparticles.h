// Particle effects of marked-up words: the "<PARTICLE_kk>" tag gives the word after it one of nine small
// effects, each one or two emitters of the "emitters" resource set seen through a perspective camera of the
// word's style, drawn in a viewport around the word each time the word is drawn.
//
// Every text emitter lives in the one particle system "textpsys", which the UI host makes when it starts the
// player and takes down when it stops it; the system is advanced only by the drawing of a word with particles,
// by the frame time (ten times it for kind 2). A word's emitters are visible (emitter flag 4) only while that
// word draws them, at their key alphas times the colour transform's alpha, so that they fade with the movie.
//
// The style (ui/framework/text/jottextmarkup.h) owns the effect: its camera and its list of emitters. The
// resources are asked for (and waited for) when the text is parsed; the emitters are made at the first draw
// that finds every resource present, and until then the word is drawn without its effect. Each emitter keeps
// its own copy of the effect's description, so that the colour a kind forces onto the four colour keys, and
// the alphas scaled while it draws, are that emitter's and never the shared resource's. The style holds one
// reference to each resource and each emitter another, which the emitter's end gives back. Application thread
// only, inside the UI's render pass.
#pragma once

#include "base/e_types.h"

class EIEmitterInstance;
class RParticle;

// One emitter of a word's effect.
struct JotTextParticle {
    JotTextParticle*   next = nullptr;
    EIEmitterInstance* emitter = nullptr;    // once made
    RParticle*         resource = nullptr;   // the style's reference, once found
    u32                id = 0;               // name id in the "emitters" set
    f32                position[3] = {0.0f, 0.0f, 0.0f};
    f32                scale[3] = {1.0f, 1.0f, 1.0f};
    f32                rotation[3] = {0.0f, 0.0f, 0.0f};   // radians about x, y and z
    f32                colour[3] = {-1.0f, -1.0f, -1.0f};  // forced onto the four colour keys; red below 0: none
    f32                savedAlphas[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    u8*                record = nullptr;     // the emitter's own description, made with it
};

// The camera of each kind: field of view (degrees), aspect, near and far.
namespace JotTextParticles {
constexpr f32 kFieldOfView = 60.0f;
constexpr f32 kAspect = 4.0f / 3.0f;
constexpr f32 kNear = 1.0f;
constexpr f32 kFar = 100.0f;
constexpr u32 kKinds = 9;
constexpr u32 kVisible = 4;    // the emitter flag set only while the word draws its particles
} // namespace JotTextParticles
