// Animation resources ("animations" set): one skeletal animation as the animation player reads it.
//
// An animation holds its timing (frame count, frames per second and the duration in milliseconds derived
// from them), one track record per bone of the character skeleton (`EAnimNodeDataPos`: where each channel's
// value or compressed curve is), the constant values and the curve bits the tracks point into, timed
// markers, frame events and a block of playback settings whose meaning is the player's; this module only
// stores them. Every block of an animation comes from the animations set's heap. An animation is read once
// on the Resource Loader thread by the reader `InstallReader` puts in the set, and afterwards only read.
//
// Stored form after the resource header ("ANIM", versions 17 and 18 alike), big-endian, floats IEEE single:
//   frame count u32; vector A 3 f32; vector B 3 f32;
//   track count u32, per track the eight channel words (32 bytes);
//   word C u32; constant count u32, the constant words;
//   curve bit count n u32, (n + 31) / 32 words: bit i is bit i mod 32 of word i / 32;
//   frames per second f32; value D f32; value E u32; byte H u8; values J 4 f32; byte F u8; byte G u8;
//   marker count u32, per marker: time u32, a second u32, a NUL-terminated name;
//   event count u32, per event 80 bytes: a 64-byte block, u32, frame s32, u32, u32.
// duration = trunc(frame count / frames per second x 1000), raised to the last marker's time (signed) when
// that is later.
//
// Every stored count is checked against the bytes of the payload before anything is sized by it; a payload
// that does not hold what it announces leaves an empty animation (the state of one that was never read).
#pragma once

#include "anim/e_animnodedata.h"
#include "anim/e_pooledarray.h"
#include "math/e_bitarray.h"
#include "resource/e_resource.h"

class EStream;

// Curve bits whose words live in the animations set's heap.
class EAnimCurveBits : public EBitArray {
public:
    EAnimCurveBits() = default;
    ~EAnimCurveBits() override;                    // the words go back while this class's FreeWords runs

protected:
    u32* AllocWords(u32 bytes) override;           // 8-byte aligned; null when the heap has no room
    void FreeWords(u32* words) override;
};

// A frame event; the player collects the events whose frame lies in the frames just played.
struct EAnimEvent {
    u8  block[64] = {};
    u32 first = 0;      // the words after the block, their meaning the player's, apart from the frame
    s32 frame = 0;
    u32 third = 0;
    u32 fourth = 0;
};

class ERAnim : public EResource {
    E_STORABLE_DECLARE(ERAnim)

public:
    // Animations live in the animations set's heap, 8-byte aligned; null when it has no room.
    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }   // construct in place

    ERAnim();
    ~ERAnim() override;

    static void InstallReader();                   // the animations set's reader

    // Reads the header and payload over the fields. False: the header did not read (the animation is left
    // as it was) or the payload does not hold what it announces (the animation is left empty).
    bool ReadPayload(EStream* stream);
    void Reload(EStream* stream) override;         // ReadPayload when a stream is given

    // frame count / frames per second in milliseconds, truncated; a quotient that is not a number or is
    // negative gives 0, one beyond 0x7FFFFFFF gives 0x7FFFFFFF.
    static u32 FramesToMilliseconds(u32 frameCount, f32 framesPerSecond);

    u32                     duration;          // milliseconds
    u32                     frameCount;
    f32                     vectorA[3];
    f32                     vectorB[3];
    ESetHeapArray<EAnimNodeDataPos, &EAnimationSetOf> boneTracks;   // one per bone, skeleton order
    u32                     wordC;
    ESetHeapArray<u32, &EAnimationSetOf, 8> constants;   // 32-bit words (floats as stored)
    EAnimCurveBits          curveBits;
    f32                     framesPerSecond;
    f32                     valueD;
    u32                     valueE;
    u8                      byteF;
    u8                      byteG;
    u8                      byteH;
    f32                     valuesJ[4];
    f32                     valueK;            // not stored
    PooledArray             markers;           // time, second word, name
    ESetHeapArray<EAnimEvent, &EAnimationSetOf, 8> events;

private:
    bool ReadBody(EStream& stream, u32 size, bool withMarkers);
    void Empty();                              // back to the state before anything was read
};
