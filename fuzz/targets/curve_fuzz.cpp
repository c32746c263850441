// Curve texts: points parsed from text the game reads from its string sets, into curves of every room from
// none to eight points, and a person's curve set filled from several texts at once.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "simulator/people/curve.h"

namespace {

void Check(const Curve& curve)
{
    if (curve.GetCount() < 0 || curve.GetCount() > curve.GetCapacity())
        fuzz::Fail("a curve holds more points than its room");
    for (s32 p = 1; p < curve.GetCount(); ++p)
        if (!(curve.GetPoint(p - 1).x < curve.GetPoint(p).x))
            fuzz::Fail("a curve's points are not in ascending x");
    for (f32 v : {-1.0e9f, -100.0f, -0.5f, 0.0f, 33.0f, 100.0f, 1.0e9f})
        curve.GetValue(v);
}

void Input(const u8* data, size_t size)
{
    // The text ends where the input ends: an exact-size copy with its terminator.
    fuzz::Bytes terminated(data, data + size);
    terminated.push_back(0);
    fuzz::ExactCopy exact(terminated);
    const char* text = reinterpret_cast<const char*>(exact.Data());

    for (s32 capacity = 0; capacity <= 8; ++capacity) {
        Curve curve;
        curve.Reserve(capacity);
        curve.ParsePoints(text);
        Check(curve);
        curve.ParsePoints(text);   // again: every point is a duplicate or finds no room
        Check(curve);
    }
    // The input cut at its zero bytes gives the texts of a curve set.
    std::vector<const char*> texts;
    for (size_t at = 0; at <= size && texts.size() < 12; ++at)
        if (at == 0 || text[at - 1] == 0)
            texts.push_back(at < size ? text + at : nullptr);
    CurveSet set(nullptr, nullptr);
    set.LoadFromTexts(texts.data(), s32(texts.size()));
    for (s32 i = 0; i < set.GetCount(); ++i)
        Check(*set.GetCurve(i));
}

void Seeds(const fuzz::Seeds& out)
{
    auto add = [&](const std::string& name, const std::string& text) { out.Add(name, fuzz::Bytes(text.begin(), text.end())); };
    std::string all;
    for (const char* text : CurveSet::kBuiltInTexts)
        all += std::string(text) + '\0';
    add("builtin", all);
    add("edges", "(1;2) (3");
    add("unreadable", "(a;2) (3;4) ((1;2) (1;2;3) (-100;5) (-40;2) (40;2) (100;3)");
    add("long-piece", "(2;" + std::string(251, ' ') + "2) (7;" + std::string(250, ' ') + "8)");
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
