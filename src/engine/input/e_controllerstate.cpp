/*
 * Carries one pad's button words and stick values over a frame boundary. BeginFrame saves the
 * finished frame in the Prev fields before it clears the collecting ones, so it must run once per
 * frame, ahead of the new samples: a second call would replace the Prev masks with freshly started
 * ones. CopyFrom hands the collected record to another one, and TestBit and ChangeBit do the work
 * of the bit accessors in the header.
 */
#include "input/e_controllerstate.h"

namespace {
constexpr u32 kAllUp = 0xFFFFFFFFu;
}

void EControllerState::Reset(bool ready)
{
    now = before = 0;
    held = heldPrev = 0;
    pressed = pressedPrev = 0;
    released = releasedPrev = 0;
    for (int i = 0; i < 4; ++i) {
        axis[i] = axisPrev[i] = axisDelta[i] = axisDeltaPrev[i] = 0.0f;
        axisCrossed[i] = 0;
    }
    consumed = 0;
    up = upPrev = ready ? 0 : kAllUp;
    firstEdge = 0;
    changed = 0;
}

void EControllerState::BeginFrame(bool ready)
{
    heldPrev = held;
    upPrev = up;
    pressedPrev = pressed;
    releasedPrev = released;
    // `now` and `before` are not touched, so the last two samples stay available across the
    // boundary.
    held = 0;
    pressed = 0;
    released = 0;
    consumed = 0;
    for (int i = 0; i < 4; ++i) {
        axisPrev[i] = axis[i];
        axisDeltaPrev[i] = axisDelta[i];
        axisDelta[i] = 0.0f;
        axisCrossed[i] = 0;
    }
    up = ready ? 0 : kAllUp;
    firstEdge = 0;
    changed = 0;
}

void EControllerState::CopyFrom(const EControllerState& other)
{
    now = other.now;
    before = other.before;
    held = other.held;
    heldPrev = other.heldPrev;
    up = other.up;
    upPrev = other.upPrev;
    pressed = other.pressed;
    pressedPrev = other.pressedPrev;
    released = other.released;
    releasedPrev = other.releasedPrev;
    for (int i = 0; i < 4; ++i) {
        axis[i] = other.axis[i];
        axisPrev[i] = other.axisPrev[i];
        axisDelta[i] = other.axisDelta[i];
        axisDeltaPrev[i] = other.axisDeltaPrev[i];
        axisCrossed[i] = other.axisCrossed[i];
    }
    firstEdge = other.firstEdge;
    changed = other.changed;
}

// The console shifts by the index modulo 64, so 32..63 shift the bit out entirely; the clear path masks the
// index to five bits first. Callers only pass button numbers 0..31; the wider behaviour is kept as it was.
bool EControllerState::TestBit(u32 bits, u32 bit)
{
    const u32 shift = bit & 63;
    // The range test runs first because shifting a 32-bit value by 32 or more is undefined in C++:
    // bit 40 reads false, bit 70 gives shift 6.
    return shift < 32 && (bits & (1u << shift)) != 0;
}

void EControllerState::ChangeBit(u32& bits, u32 bit, bool on)
{
    if (on) {
        const u32 shift = bit & 63;
        if (shift < 32) {
            bits |= 1u << shift;
        }
    } else {
        bits &= ~(1u << (bit & 31));
    }
}
