// Tangents and the cubic Hermite blend of the curves whose keys are float components (the scalar curve, one
// component, and the vector curve, three), computed component by component.
//
// Tangent of key i with bias b (the Kochanek-Bartels form with tension and continuity 0), P the key values
// and F their frames:
//   interior key: ((P(i) - P(i-1)) (1 + b) + (P(i+1) - P(i)) (1 - b)) x s, where s is
//     (F(i) - F(i-1)) / (F(i+1) - F(i-1)) for the incoming tangent and (F(i+1) - F(i)) / (F(i+1) - F(i-1))
//     for the outgoing one;
//   first key: the chord P(1) - P(0) on a two-key curve, else 1.5 x that chord - 0.5 x key 1's incoming
//     tangent; last key: the chord P(K-1) - P(K-2), else 1.5 x it - 0.5 x key K-2's outgoing tangent.
//     Both tangent kinds of an end key are the same.
// The blend of a segment from P0 (outgoing tangent T0) to P1 (incoming tangent T1) at fraction u:
//   P0 (2u^3 - 3u^2 + 1) + T0 (u^3 - 2u^2 + u) + P1 (-2u^3 + 3u^2) + T1 (u^3 - u^2),
// or, for a linear segment, P0 (1 - u) + P1 u, which meets both keys exactly.
#pragma once

#include "anim/e_animcurve.h"
#include "math/e_vector.h"

namespace EAnimHermite {

// The components of a key value.
inline constexpr int Components(const f32&)      { return 1; }
inline constexpr int Components(const EVector3&) { return 3; }
inline f32&      At(f32& v, int)                 { return v; }
inline f32       At(const f32& v, int)           { return v; }
inline f32&      At(EVector3& v, int i)          { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
inline f32       At(const EVector3& v, int i)    { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The tangent of key `index` (mode 0 incoming, 1 outgoing) of a valid curve; `index` is a key of it.
template <class Curve, typename Value>
void Tangent(const Curve& curve, int mode, s32 index, Value& out)
{
    typedef typename Curve::Key Key;
    const s32 last = curve.GetKeyCount() - 1;
    if (index == 0 || index == last) {
        const s32 inner = index == 0 ? 1 : last - 1;
        Key key, neighbour;
        curve.ReadKey(index, key);
        curve.ReadKey(inner, neighbour);
        Value chord;
        for (int c = 0; c < Components(chord); ++c)
            At(chord, c) = index == 0 ? At(neighbour.value, c) - At(key.value, c)
                                      : At(key.value, c) - At(neighbour.value, c);
        if (last == 1) {
            out = chord;
            return;
        }
        // The neighbour is an interior key: its tangent towards this end.
        Value bend;
        Tangent(curve, index == 0 ? Curve::kIncoming : Curve::kOutgoing, inner, bend);
        for (int c = 0; c < Components(out); ++c)
            At(out, c) = 1.5f * At(chord, c) - 0.5f * At(bend, c);
        return;
    }
    Key previous, key, next;
    curve.ReadKey(index - 1, previous);
    curve.ReadKey(index, key);
    curve.ReadKey(index + 1, next);
    const f32 dtIn = f32(key.time - previous.time);
    const f32 dtOut = f32(next.time - key.time);
    const f32 share = (mode == Curve::kIncoming ? dtIn : dtOut) / (dtIn + dtOut);
    for (int c = 0; c < Components(out); ++c)
        At(out, c) = ((At(key.value, c) - At(previous.value, c)) * (1.0f + key.bias) +
                      (At(next.value, c) - At(key.value, c)) * (1.0f - key.bias)) * share;
}

// The segment's value at fraction u (outside 0 .. 1 extrapolates the segment).
template <typename Value>
void Blend(Value& out, const Value& p0, const Value& t0, const Value& t1, const Value& p1, f32 u, bool linear)
{
    const f32 u2 = u * u;
    const f32 u3 = u2 * u;
    for (int c = 0; c < Components(out); ++c) {
        if (linear)
            At(out, c) = At(p0, c) * (1.0f - u) + At(p1, c) * u;
        else
            At(out, c) = At(p0, c) * (2.0f * u3 - 3.0f * u2 + 1.0f) + At(t0, c) * (u3 - 2.0f * u2 + u) +
                         At(p1, c) * (-2.0f * u3 + 3.0f * u2) + At(t1, c) * (u3 - u2);
    }
}

} // namespace EAnimHermite
