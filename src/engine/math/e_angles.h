// The circle's constants in the engine's single precision (each the nearest f32).
#pragma once

#include "base/e_types.h"

namespace EMath {

constexpr f32 kPi = 3.14159265358979323846f;
constexpr f32 kTwoPi = 2.0f * kPi;
constexpr f32 kDegreesPerRadian = 180.0f / kPi;   // radians times this are degrees

} // namespace EMath
