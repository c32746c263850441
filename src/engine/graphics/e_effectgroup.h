// Full-screen frame effects (bloom, motion blur, depth of field) and the group of three a camera director
// holds: the stand-in until the graphics work brings the effects themselves.
//
// An effect has a state word (kOff while off), a five-word parameter block and a visibility switch that
// the game turns on and off; the real effects fade between the states over the frames (`Update`) and draw
// themselves over the frame. The stand-in switches at once, keeps the parameters as they were given and
// counts its updates; it draws nothing. Application thread only.
#pragma once

#include "base/e_types.h"

class EEffectObject {
public:
    static constexpr u32 kOff = 1;
    static constexpr u32 kOn = 2;
    static constexpr u32 kParameterWords = 5;

    void SetVisible(bool visible) { state = visible ? kOn : kOff; }
    bool IsOff() const { return state == kOff; }
    void Update(f32 time) { (void)time; ++updates; }
    void SetParameters(const f32 (&values)[kParameterWords])
    {
        for (u32 i = 0; i < kParameterWords; ++i)
            parameters[i] = values[i];
    }

    // Tuning from the frame-effects presets: the values in their record's order and the fade times.
    static constexpr u32 kTuningValues = 16;
    void SetTuning(const f32* values, u32 count)
    {
        tuningCount = count < kTuningValues ? count : kTuningValues;
        for (u32 i = 0; i < tuningCount; ++i)
            tuning[i] = values[i];
    }
    void SetFadeTimes(f32 in, f32 out)
    {
        fadeInTime = in;
        fadeOutTime = out;
    }

    u32 state = kOff;
    f32 parameters[kParameterWords] = {};
    f32 tuning[kTuningValues] = {};
    u32 tuningCount = 0;
    f32 fadeInTime = 0.0f;      // seconds
    f32 fadeOutTime = 0.0f;
    u32 updates = 0;            // stand-in: how often Update ran
};

class EEffectGroup {
public:
    EEffectObject* GetFirst() { return &mEffects[0]; }
    EEffectObject* GetSecond() { return &mEffects[1]; }
    EEffectObject* GetThird() { return &mEffects[2]; }

private:
    EEffectObject mEffects[3];
};
