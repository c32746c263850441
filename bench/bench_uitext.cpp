// Marked-up text: a 300-character text with a dozen effect tags laid out in a 400-wide box, beside measuring
// the same words one by one with the same font (the layout's floor: every word is measured at least once).
// The test font measures by counting, so the figure is the markup's own work.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/framework/text/jottextmarkup.h"
#include "ui_test_font.h"

namespace {

const std::u16string& MarkedText()
{
    static const std::u16string text = [] {
        const char* source =
            "<COLOR_FFFF0000>Bella went to the <FONT_C8>market early today and bought <WAVE_2010>fresh bread, "
            "some <BLINK_2040>cheese and a <ROCK_W05A5A>bunch of flowers.|Afterwards she <TIPSY>met Mortimer "
            "by the <BULGE_C003>fountain and they <OUTLINE_00FF00>talked for a <RUMBLE_1400>while about the "
            "<PULSE_801020>party next <REVEAL_4002>week. Press <BUTTON_03> to go on, or\nwait a <COLOR_FF00FF00>"
            "moment longer.";
        std::u16string out;
        for (const char* c = source; *c; ++c)
            out.push_back(char16_t(*c));
        return out;
    }();
    return text;
}

void UITextMarkupLayout(benchmark::State& state)
{
    UITestFont font;
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (auto _ : state) {
        JotTextMarkup block;
        block.Parse(0.0f, 0.0f, 400.0f, 448.0f, white, 0, MarkedText().c_str(), 12.0f);
        benchmark::DoNotOptimize(block.GetHeight());
    }
}

void UITextWordsMeasured(benchmark::State& state)
{
    UITestFont font;
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : MarkedText()) {
        if (c == u' ' || c == u'\n') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    words.push_back(word);
    for (auto _ : state) {
        f32 width = 0.0f;
        for (const std::u16string& w : words)
            width += font.Measure(w.c_str()).x;
        benchmark::DoNotOptimize(width);
    }
}

} // namespace

BENCHMARK(UITextMarkupLayout)->Name("uitext/markup");
BENCHMARK(UITextWordsMeasured)->Name("uitext/words");
