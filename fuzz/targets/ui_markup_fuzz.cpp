// Marked-up text from disc string tables and movies: arbitrary bytes read as UTF-8, converted to UTF-16, its
// tokens filled from the UI database (long values, so that the substitution's cut is reached) and laid out in a box over the test font (a glyph advances half the size, a line is one size high). Every word
// holds a terminated text (a button picture holds none), every extent is finite, and the block is deleted whole.
// The block is then drawn as a text field into the render recorder at two moments of the clock: every word
// costs at most four text draws, each at a finite size and within a few units of the movie's transform.
//
// Input: u8 base size, u8 box width in 4-unit steps, u8 alignment, then the text's UTF-8 bytes.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "ui/base/uidb.h"
#include "ui/base/uiutf.h"
#include "ui/framework/dispatch/uitokens.h"
#include "recording_render_device.h"
#include "threads/e_frameclock.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfields.h"
#include "ui/framework/text/uitextrender.h"
#include "ui_test_font.h"

namespace {

void SetUp()
{
    UIDB::Create();
    const char16_t kLong[] = u"<COLOR_FFFF0000>a_long_name_with_markup_in_it|and_a_hyphen <money> <BUTTON_03>";
    for (const char* name : {"dovrelins", "dovrelinsP2", "Player1FirstName", "Player2LastName", "FamilyName"})
        UIDB::SetString(name, kLong);
}

void Input(const u8* data, size_t size)
{
    if (size < 3)
        return;
    const f32 baseSize = f32(data[0] % 64 + 1);
    const f32 boxWidth = f32(data[1]) * 4.0f;
    const s32 alignment = s32(data[2] % 3);
    const std::string utf8(reinterpret_cast<const char*>(data + 3), size - 3);
    std::vector<char16_t> text(utf8.size() + 1);
    Utf8ToUtf16(utf8.c_str(), text.data(), u32(text.size()));
    // The framework's own buffers hold 4096 units; a substituted text is cut to fit the one it is in.
    text.resize(text.size() < kUITextUnits ? kUITextUnits : text.size(), u'\0');
    UISubstituteTokensW(text.data(), u32(text.size()));

    UITestFont font;
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    JotTextMarkup* block = new JotTextMarkup;
    block->Parse(0.0f, 0.0f, boxWidth, 448.0f, colour, alignment, text.data(), baseSize);
    if (block->LineCount() == 0)
        fuzz::Fail("a parsed text has no line");
    if (!std::isfinite(block->GetWidth()) || !std::isfinite(block->GetHeight()) || block->GetHeight() < 0.0f)
        fuzz::Fail("the text's extent is not a finite size");
    for (const JotTextLine* line = block->lines; line; line = line->next)
        for (const JotTextRun* run = line->runs; run; run = run->next) {
            if (!run->text && !run->IsButton())
                fuzz::Fail("a word has no text");
            if ((run->style == nullptr) != (run->restore == nullptr))
                fuzz::Fail("a run has one style without the other");
            if (run->IsButton() && static_cast<const JotButtonGlyphRun*>(run)->buttonIndex > 13)
                fuzz::Fail("a button picture beyond the set");
        }

    u32 runs = 0;
    for (const JotTextLine* line = block->lines; line; line = line->next)
        for (const JotTextRun* run = line->runs; run; run = run->next)
            ++runs;
    UITextRecord record;
    record.inUse = 1;
    record.colour = data[2] & 0x80 ? 0xFFFFFF : 0x204060;
    record.bounds[2] = boxWidth;
    record.bounds[3] = 448.0f;
    record.layout = block;
    const f32 view[6] = {1.0f, 0.0f, 0.0f, 1.0f, 5.0f, 7.0f};
    UITextDrawState state;
    state.view = view;
    state.boundingBoxes = (data[0] & 0x80) != 0;
    RecordingRenderDevice device;
    for (const f64 now : {0.25, 3.7}) {
        EFrameClock::sTotalTime = now;
        font.draws.clear();
        UIRenderText(&record, &device, state);
        if (font.draws.size() > 4 * size_t(runs))
            fuzz::Fail("a word drawn more than four times");
        for (const UITestFontDraw& d : font.draws)
            if (!std::isfinite(d.size) || std::fabs(d.tx - 5.0f) > 6.0f || std::fabs(d.ty - 7.0f) > 6.0f)
                fuzz::Fail("a text drawn at an unbounded size or away from the movie's transform");
    }
    EFrameClock::sTotalTime = 0.0;
    delete block;
}

void Seeds(const fuzz::Seeds& out)
{
    auto add = [&](const std::string& name, u8 size, u8 width, const std::string& text) {
        fuzz::Bytes input = {size, width, 0};
        input.insert(input.end(), text.begin(), text.end());
        out.Add(name, input);
    };
    add("plain", 12, 50, "Hello there");
    add("hyphen", 12, 8, "ab cd|ef");
    add("line-feeds", 12, 50, "x\n\n\ny\r\nz");
    add("tags", 12, 100, "<COLOR_FF0000FF><FONT_40>w <BLINK_2040>b <PULSE_8010203040>p <ROCK_W05A5A>r");
    add("effects", 12, 100, "<ROTATE_FF80>a <REVEAL_4002>b <BULGE_C003>c <WAVE_2010>d <RUMBLE_1400>e <TIPSY>f");
    add("styles", 12, 100, "<OUTLINE_00FF00>a <SEARCHLIGHT_FFFF00>b <PARTICLE_04>c <BUTTON_0D> <BUTTON_10>");
    add("tokens", 12, 60, "Pay <money2> <money> to <first_name> <kb_last_name> at <hours24>:<minutes> <money");
    add("utf8", 16, 20, "\x24\xCE\xB1\xE4\xB8\xAD \x41\x80\x42 <FONT_4>");
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
