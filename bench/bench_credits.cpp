// The credits box: one frame of the roll with twenty visible marked-up lines, laid out line by line and drawn
// as the box's render callback does every frame, beside drawing the same twenty lines laid out once. The test
// font measures by counting and records what it draws, so the figure is the roll's own work and the markup's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/refstring.h"
#include "recording_render_device.h"
#include "threads/e_frameclock.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/frontend/crdtarget.h"
#include "ui_test_font.h"

namespace bench_credits {

// A box 280 units high: twenty lines of the test font at the credits' size 14.
constexpr f32 kLeft = 120.0f, kTop = 40.0f, kRight = 520.0f, kBottom = 320.0f;
constexpr u32 kLines = 20;

std::u16string Line(u32 n)
{
    const std::string text = n % 5 == 0 ? "<COLOR_FFF0C040>Heading number " + std::to_string(n)
                                        : "A credit line with a few words, number " + std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

// Every block: thirty lines.
void Block(RefWString& out, const char*)
{
    static const std::u16string block = [] {
        std::u16string text;
        for (u32 n = 0; n < 30; ++n)
            text += Line(n) + u"\n";
        return text;
    }();
    out = block.c_str();
}

void CreditsEngine(benchmark::State& state)
{
    UITestFont font;
    RecordingRenderDevice device;
    const f32 savedFrameTime = EFrameClock::sFrameTime;
    EFrameClock::sFrameTime = 1.0f / 60.0f;
    CRDTarget::SetBlockSource(&Block);
    auto credits = std::make_unique<CRDTarget>();
    credits->BeginRoll();
    const f32 topLeft[3] = {kLeft, kTop, 0.0f}, bottomRight[3] = {kRight, kBottom, 0.0f};
    const f32 multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f}, add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const UIRenderCallbackBlock box{topLeft, bottomRight, multiply, add};
    credits->DrawCreditsBox(&device, &box);   // the first draw reads the first block
    for (auto _ : state) {
        CRDTarget::SetScrollPosition(kTop + 1.0f);   // twenty lines in view each frame
        font.draws.clear();
        credits->DrawCreditsBox(&device, &box);
        benchmark::DoNotOptimize(font.draws.size());
    }
    state.SetItemsProcessed(state.iterations());
    credits.reset();
    CRDTarget::SetBlockSource(nullptr);
    EFrameClock::sFrameTime = savedFrameTime;
}

void CreditsReference(benchmark::State& state)
{
    UITestFont font;
    RecordingRenderDevice device;
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<std::u16string> texts;
    std::vector<std::unique_ptr<JotTextMarkup>> lines;
    for (u32 n = 0; n < kLines; ++n)
        texts.push_back(Line(n));
    for (u32 n = 0; n < kLines; ++n) {
        lines.push_back(std::make_unique<JotTextMarkup>());
        const f32 y = kTop + 14.0f * f32(n);
        lines.back()->Parse(kLeft, y, kRight, y + 14.0f, colour, 0, texts[n].c_str(), CRDTarget::kTextSize);
    }
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    for (auto _ : state) {
        font.draws.clear();
        for (auto& line : lines) {
            font.SetColour(colour);
            line->Draw(&device, &identity, colour, colour);
        }
        benchmark::DoNotOptimize(font.draws.size());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(CreditsEngine)->Name("credits/engine");
BENCHMARK(CreditsReference)->Name("credits/reference");

} // namespace bench_credits
