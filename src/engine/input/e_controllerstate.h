// The input record of one controller for one frame: button masks, stick values and edge bits.
//
// A controller keeps two: the sampling state, which collects every pad sample of the current frame, and the
// frame state, a copy taken once per frame that all queries read. BeginFrame rolls a record over to a new
// frame (this frame's values become the previous frame's), Reset clears it, CopyFrom takes another record
// except its `consumed` flag. `up` starts a frame as all ones for a pad that is not ready, so that every
// button then reads as up; a ready pad starts it at 0 and the samples fill it.
#pragma once

#include "base/e_types.h"

struct EControllerState {
    u32 now;                // the last sampled button word
    u32 before;             // the sample before it
    u32 held;               // OR of every sample this frame
    u32 heldPrev;
    u32 up;                 // OR of the complement of every sample this frame
    u32 upPrev;
    u32 pressed;            // went down between two samples this frame
    u32 pressedPrev;
    u32 released;           // went up between two samples this frame
    u32 releasedPrev;
    f32 axis[4];            // index stick x 2 + axis (0 = x, 1 = y), in -1..1
    f32 axisPrev[4];
    f32 axisDelta[4];       // axis - axisPrev
    f32 axisDeltaPrev[4];
    u32 axisCrossed[4];     // 1 when a sample had the opposite sign of last frame's value, or touched 0
    u32 consumed;           // 1 once a consuming test succeeded this frame
    u32 firstEdge;          // per button in `changed`: 1 when its first change this frame was a press
    u32 changed;            // buttons that changed at least once this frame

    void    Reset(bool ready);          // everything 0; up and upPrev all ones unless ready
    void    BeginFrame(bool ready);     // roll over to a new frame; `axis` keeps its value
    void    CopyFrom(const EControllerState& other);   // all but `consumed`

    // One bit of `firstEdge` or `changed`. Indices 0..31 name the buttons. Outside that range the bit
    // number is taken modulo 64: 32..63 read as clear and set nothing, 64 and above wrap onto bit
    // (index mod 32); clearing always clears bit (index mod 32).
    bool    GetFirstEdge(u32 bit) const { return TestBit(firstEdge, bit); }
    void    SetFirstEdge(u32 bit, bool on) { ChangeBit(firstEdge, bit, on); }
    bool    GetChanged(u32 bit) const { return TestBit(changed, bit); }
    void    SetChanged(u32 bit, bool on) { ChangeBit(changed, bit, on); }

    // The record's operations under their other names, for callers written against them.
    void    NewFrame(bool ready) { BeginFrame(ready); }
    void    Copy(const EControllerState& other) { CopyFrom(other); }
    bool    TestA(u32 bit) const { return GetFirstEdge(bit); }
    void    SetA(u32 bit, bool on) { SetFirstEdge(bit, on); }
    bool    TestB(u32 bit) const { return GetChanged(bit); }
    void    SetB(u32 bit, bool on) { SetChanged(bit, on); }

private:
    static bool TestBit(u32 bits, u32 bit);
    static void ChangeBit(u32& bits, u32 bit, bool on);
};
