// Marked-up text laid out in a box (see ui/framework/text/jottextmarkup.h).
#include "ui/framework/text/jottextmarkup.h"

#include <cmath>
#include <cstring>

#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/text/jottextfont.h"

namespace jottextmarkup {

// Turns a marked-up text into placed runs: words with styles, or button pictures, hung on lines.
// Parse measures the text at the base size and either places it as one plain run or sends a linked
// list of runs from CutIntoWords through ReadTags to LayOut. Measuring uses the font's current
// size, so Parse sets the base size first, and Remeasure sets it again after measuring at a
// style's size. Runs change hands along the way: ReadTags deletes the tags it uses up, LayOut
// gives the rest to lines, and the block deletes its lines, which delete their runs.
constexpr f32 kNoSpaceGrowth = 3.0f;        // a word with no space after it is drawn this much wider
constexpr f32 kLineGap = 1.0f;
constexpr s32 kMaxEmptyLines = 20;          // line feeds after a word that still add an empty line, plus one
constexpr f32 kButtonAspect = 0.93333334f;  // a picture's height over its width
constexpr f32 kPi = 3.14159265358979f;

bool IsWhite(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }
bool Stops(char16_t c) { return IsWhite(c) || c == u'|' || c == u'<' || c == u'>'; }

// Counts UTF-16 units, so a surrogate pair counts as two; a null text gives 0.
u32 Length(const char16_t* text)
{
    u32 n = 0;
    while (text && text[n])
        ++n;
    return n;
}

bool Contains(const char16_t* text, char16_t c)
{
    for (u32 i = 0; text && text[i]; ++i)
        if (text[i] == c)
            return true;
    return false;
}

// A text shorter than the prefix fails at its terminator, which equals no prefix character, so
// nothing past its end is read.
bool StartsWith(const char16_t* text, const char* prefix)
{
    for (u32 i = 0; prefix[i]; ++i)
        if (text[i] != char16_t(u8(prefix[i])))
            return false;
    return true;
}

// Gives 0 to 255. The terminator is not looked for, so the callers check the tag's length first.
f32 Pair(const char16_t* text, u32 at) { return f32(ParseHexDigits(text, at, 2)); }

// Four times from the tag (two with the short form), in seconds; the defaults when any is 0 or they do not
// strictly increase.
void ReadTimes(const char16_t* text, u32 first, bool shortForm, f32 out[4])
{
    f32 t[4];
    if (shortForm) {
        t[0] = Pair(text, first) / 255.0f;
        t[2] = Pair(text, first + 2) / 255.0f;
        // The 0.01 is added before the scaling below, so it comes to 0.0256 seconds: the digits
        // 4060 give about 0.643, 0.668, 0.964 and 0.989.
        t[1] = t[0] + 0.01f;
        t[3] = t[2] + 0.01f;
    } else {
        for (u32 i = 0; i < 4; ++i)
            t[i] = Pair(text, first + 2 * i) / 255.0f;
    }
    bool valid = true;
    for (u32 i = 0; i < 4; ++i) {
        t[i] *= 2.56f;
        // The time before is already scaled here, so both sides are in seconds. The long form
        // 40506070 passes; 40404040 fails at its second time and gets the defaults.
        if (t[i] == 0.0f || (i > 0 && t[i] <= t[i - 1]))
            valid = false;
    }
    const f32 defaults[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    std::memcpy(out, valid ? t : defaults, sizeof(t));
}

f32 Max(f32 a, f32 b) { return a > b ? a : b; }

// Applies a tag other than the button to the word after it; false when the run is no tag.
bool ApplyTag(JotTextRun& tag, JotTextRun& word, f32 base)
{
    const char16_t* s = tag.text;
    // Length takes in the prefix, the digits and the ">": "<FONT_" is 6 units, and two digits and
    // ">" make 9. Tags with digits need the exact length, because the digits are then read at
    // fixed places.
    const u32 n = Length(s);
    // Called only after a tag has matched, so a refused run leaves the next word untouched. It
    // first passes on what earlier tags gave: in "<COLOR_...><FONT_...>word" the colour goes to
    // the second tag's run, and from there, with the size, to the word.
    auto styles = [&]() {
        word.InheritStyles(tag);
        return std::pair<JotTextStyle&, JotTextStyle&>(*word.style, *word.restore);
    };
    if (StartsWith(s, "<COLOR_") && n == 16) {
        auto [style, restore] = styles();
        style.hasColour = true;
        style.colour[0] = Pair(s, 9) / 255.0f;
        style.colour[1] = Pair(s, 11) / 255.0f;
        style.colour[2] = Pair(s, 13) / 255.0f;
        // Alpha comes first in the tag but last in the array: FF804020 gives red 128/255 = 0.502,
        // green 0.251, blue 0.125 and alpha 1.
        style.colour[3] = Pair(s, 7) / 255.0f;
        restore.hasColour = true;
        return true;
    }
    if (StartsWith(s, "<FONT_") && n == 9) {
        auto [style, restore] = styles();
        style.hasSize = true;
        // Taken from the block's base size, so two size tags in a row do not multiply; the last
        // one counts. 80 gives 128/255 * 2.56 = 1.285 times the base, and 00 to 18 end at the
        // floor of 0.25.
        style.size = base * Max(0.25f, Pair(s, 6) / 255.0f * 2.56f);
        restore.hasSize = true;
        restore.size = base;
        return true;
    }
    if (StartsWith(s, "<PULSE_") && (n == 18 || n == 14)) {
        auto [style, restore] = styles();
        style.pulse = true;
        ReadTimes(s, 9, n == 14, style.pulseTimes);
        // A size from an earlier tag gives way to the pulse. SetsSize stays true through the pulse
        // flag, so the word is measured at its peak size and the line has room for it.
        style.hasSize = false;
        style.size = base * Max(0.25f, Pair(s, 7) / 255.0f * 2.55f);
        style.restSize = base;
        restore.hasSize = true;
        restore.size = base;
        return true;
    }
    if (StartsWith(s, "<ROCK_") && n == 13) {
        auto [style, restore] = styles();
        style.rotationSpeed = Pair(s, 8) / 255.0f * 35.0f;
        // The digits are whole degrees: 2D is 45, about 0.785 radians.
        style.rotationAmount = Pair(s, 10) * kPi / 180.0f;
        EFontEffect& effect = style.Effect();
        effect.p1 = 0;
        effect.p2 = effect.p3 = 0;
        const bool followsTransform = s[6] == u'W';
        style.rotationMode = followsTransform ? 1 : 2;
        effect.kind = followsTransform ? 8 : 7;
        // The partner of the rock set on the style: without it the turned transform would carry
        // over to what is drawn after the word.
        restore.rotationMode = 4;
        return true;
    }
    if (StartsWith(s, "<ROTATE_") && n == 13) {
        auto [style, restore] = styles();
        style.rotationMode = 3;
        style.rotationSpeed = Max(0.05f, Pair(s, 8) / 255.0f * 8.0f);
        // The period is never shorter than the turn itself. "<ROTATE_2010>" asks for a turn of
        // 1.004 seconds every 0.502, and the period is raised to 1.004.
        style.rotationAmount = Max(style.rotationSpeed, Pair(s, 10) / 255.0f * 8.0f);
        style.Effect();
        restore.rotationMode = 4;
        return true;
    }
    if (StartsWith(s, "<BLINK_") && (n == 16 || n == 12)) {
        auto [style, restore] = styles();
        style.blink = true;
        ReadTimes(s, 7, n == 12, style.blinkTimes);
        // Takes away a size given by an earlier tag: in "<FONT_80><BLINK_...>word" the word is
        // measured at the base size.
        style.hasSize = false;
        restore.hasSize = false;
        return true;
    }
    if (StartsWith(s, "<PARTICLE_") && n == 13) {
        auto [style, restore] = styles();
        const s32 kind = s32(ParseHexDigits(s, 10, 2));
        // Values from 09 up fall back to kind 0. The setup waits for the effect's resources, so
        // parsing this tag can block.
        style.SetupParticles(kind > 8 ? 0 : kind);
        return true;
    }
    if (StartsWith(s, "<RUMBLE_") && n == 13) {
        auto [style, restore] = styles();
        const u32 rate = ParseHexDigits(s, 8, 2);
        // A style has a single glyph-effect record, and the rock, rumble, wave, bulge, tipsy and
        // reveal tags all write to it. The last of them in a chain sets the kind:
        // "<RUMBLE_0A05><WAVE_0102>word" ends with kind 2.
        EFontEffect& effect = style.Effect();
        effect.kind = 1;
        effect.p1 = 0;
        effect.p2 = u8(ParseHexDigits(s, 10, 2));
        effect.p3 = u8(rate == 0 ? 10 : rate);
        return true;
    }
    if (StartsWith(s, "<WAVE_") && n == 11) {
        auto [style, restore] = styles();
        EFontEffect& effect = style.Effect();
        effect.kind = 2;
        effect.p2 = u8(ParseHexDigits(s, 6, 2));
        effect.p3 = u8(ParseHexDigits(s, 8, 2));
        return true;
    }
    if (StartsWith(s, "<OUTLINE_") && n == 16) {
        auto [style, restore] = styles();
        style.outline = true;
        for (u32 i = 0; i < 3; ++i)
            style.outlineColour[i] = Pair(s, 9 + 2 * i) / 255.0f;
        return true;
    }
    if (StartsWith(s, "<SEARCHLIGHT_") && n == 20) {
        auto [style, restore] = styles();
        style.searchlight = true;
        for (u32 i = 0; i < 3; ++i)
            style.searchlightColour[i] = Pair(s, 13 + 2 * i) / 255.0f;
        return true;
    }
    if (StartsWith(s, "<BULGE_") && n == 12) {
        auto [style, restore] = styles();
        EFontEffect& effect = style.Effect();
        effect.kind = 3;
        effect.p1 = u8(ParseHexDigits(s, 7, 2));
        effect.p2 = u8(ParseHexDigits(s, 9, 2));
        return true;
    }
    // Needs no length check: CutIntoWords ends a run at the first ">" after its start, so nothing
    // can follow the tag in this run.
    if (StartsWith(s, "<TIPSY>")) {
        auto [style, restore] = styles();
        EFontEffect& effect = style.Effect();
        effect.kind = 4;
        effect.p1 = 23;
        return true;
    }
    if (StartsWith(s, "<REVEAL_") && n == 13) {
        auto [style, restore] = styles();
        EFontEffect& effect = style.Effect();
        effect.kind = 5;
        effect.p1 = u8(ParseHexDigits(s, 8, 2));
        effect.p2 = u8(ParseHexDigits(s, 10, 2));
        return true;
    }
    return false;
}

void DeleteList(JotTextRun* run)
{
    while (run) {
        // Read before the run is gone. The destructor is virtual, so a button run in the list is
        // deleted as what it is.
        JotTextRun* next = run->next;
        delete run;
        run = next;
    }
}

} // namespace jottextmarkup

using namespace jottextmarkup;

// Builds the value from the left: "1F" gives 1 * 16 + 15 = 31, and "G5" gives 5. The caller makes
// sure that all the digits lie inside the text; more than eight would push the first ones out of
// the 32 bits.
u32 ParseHexDigits(const char16_t* text, u32 start, u32 count)
{
    u32 value = 0;
    for (u32 i = 0; i < count; ++i) {
        const char16_t c = text[start + i];
        u32 digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = u32(c - u'0');
        else if (c >= u'A' && c <= u'F')
            digit = u32(c - u'A' + 10);
        else if (c >= u'a' && c <= u'f')
            digit = u32(c - u'a' + 10);
        value = value * 16 + digit;
    }
    return value;
}

// ---- Styles ----------------------------------------------------------------------------------------------

void JotTextStyle::CopyFrom(JotTextStyle& o)
{
    hasSize = o.hasSize;
    hasColour = o.hasColour;
    blink = o.blink;
    pulse = o.pulse;
    rotationMode = o.rotationMode;
    hasParticles = o.hasParticles;
    outline = o.outline;
    searchlight = o.searchlight;
    enabled = o.enabled;
    size = o.size;
    rotationStart = o.rotationStart;
    std::memcpy(blinkTimes, o.blinkTimes, sizeof(blinkTimes));
    std::memcpy(pulseTimes, o.pulseTimes, sizeof(pulseTimes));
    restSize = o.restSize;
    rotationSpeed = o.rotationSpeed;
    rotationAmount = o.rotationAmount;
    std::memcpy(colour, o.colour, sizeof(colour));
    particleKind = o.particleKind;
    particleTimeScale = o.particleTimeScale;
    particleWidthDivisor = o.particleWidthDivisor;
    particleHeightDivisor = o.particleHeightDivisor;
    // The values go into a record of this style's own, since each style deletes its record. When
    // the other has none, an effect already here stays.
    if (o.glyphEffect)
        Effect() = *o.glyphEffect;
    effectStart = o.effectStart;
    std::memcpy(outlineColour, o.outlineColour, sizeof(outlineColour));
    searchlightAngle = o.searchlightAngle;
    std::memcpy(searchlightColour, o.searchlightColour, sizeof(searchlightColour));
    // This changes the other style: the camera and emitters have one owner, so they move here and
    // the tag's run can be deleted without taking them down.
    TakeParticles(o);
}

EFontEffect& JotTextStyle::Effect()
{
    if (!glyphEffect)
        glyphEffect = new EFontEffect{0, 0, 0, 0};
    return *glyphEffect;
}

// ---- Runs ------------------------------------------------------------------------------------------------

JotTextRun::~JotTextRun()
{
    // The next run is not touched; whoever holds the list deletes it run by run.
    delete[] text;
    delete style;
    delete restore;
}

u32 JotTextRun::TextLength() const { return Length(text); }

void JotTextRun::SetText(const char16_t* source, u32 count, f32 x, f32 y)
{
    centreX = x;
    centreY = y;
    // The old text goes before the copy is made, so the source must not be this run's own text.
    delete[] text;
    text = new char16_t[count + 1];
    for (u32 i = 0; i < count; ++i)
        text[i] = source[i];
    text[count] = 0;
    const EVector2 extent = JotTextFontMeasure(text);
    width = extent.x;
    height = extent.y;
}

void JotTextRun::InheritStyles(JotTextRun& other)
{
    // Both are made together, which is why the code below may use the other run's restore after
    // testing just its style.
    if (!style) {
        style = new JotTextStyle(this);
        restore = new JotTextStyle(this);
    }
    if (other.style) {
        style->CopyFrom(*other.style);
        restore->CopyFrom(*other.restore);
    }
}

// The space becomes part of the text, so a second call would add a second one. LayOut calls this
// once for a run, after the run has been given its line, however many spaces the source had.
void JotTextRun::AddTrailingSpace()
{
    const u32 n = TextLength();
    char16_t* longer = new char16_t[n + 2];
    for (u32 i = 0; i < n; ++i)
        longer[i] = text[i];
    longer[n] = u' ';
    longer[n + 1] = 0;
    delete[] text;
    text = longer;
    if (style && style->SetsSize())
        JotTextFontSetSize(style->size);
    const EVector2 extent = JotTextFontMeasure(text);
    width = extent.x;
    height = extent.y;
    if (restore && restore->hasSize)
        JotTextFontSetSize(restore->size);
}

void JotTextRun::Remeasure(f32 baseSize)
{
    // Without a size of its own the run keeps the extent that SetText took at the base size.
    if (!style || !style->SetsSize())
        return;
    JotTextFontSetSize(style->size);
    const EVector2 extent = JotTextFontMeasure(text);
    width = extent.x;
    height = extent.y;
    JotTextFontSetSize(baseSize);
}

void JotButtonGlyphRun::Measure()
{
    f32 h = JotTextFontMeasure(u"").y;
    const f32 least = UIInlineIconSet::GetIconMinSize(u32(buttonIndex));
    if (h < least)
        h = least;
    height = h;
    // A height of 28 gives a width of 30. The space is 0 until AddTrailingSpace has run and is
    // part of the sum so that a later measurement keeps it.
    width = h / kButtonAspect + spaceWidth;
}

void JotButtonGlyphRun::SetButton(s32 index)
{
    buttonIndex = index;
    Measure();
}

void JotButtonGlyphRun::Remeasure(f32 baseSize)
{
    if (!style || !style->SetsSize())
        return;
    JotTextFontSetSize(style->size);
    Measure();
    JotTextFontSetSize(baseSize);
}

void JotButtonGlyphRun::AddTrailingSpace()
{
    if (style && style->SetsSize())
        JotTextFontSetSize(style->size);
    // A picture has no text to append to, so the space is kept as extra width.
    spaceWidth = JotTextFontMeasure(u" ").x;
    width += spaceWidth;
    if (restore)
        JotTextFontSetSize(restore->size);
}

// ---- Lines and the block ---------------------------------------------------------------------------------

JotTextLine::~JotTextLine() { DeleteList(runs); }

JotTextMarkup::~JotTextMarkup()
{
    // Deleting a line deletes its runs but not the line after it, so the list is walked here.
    while (lines) {
        JotTextLine* next = lines->next;
        delete lines;
        lines = next;
    }
}

u32 JotTextMarkup::LineCount() const
{
    u32 n = 0;
    for (const JotTextLine* l = lines; l; l = l->next)
        ++n;
    return n;
}

// Gives a new list that the caller owns, null for an empty text. "Hi <FONT_80>big|ger" becomes
// "Hi", "<FONT_80>", "big-" and "ger". Tags are plain words at this stage, each measured at the
// base size.
JotTextRun* JotTextMarkup::CutIntoWords(const char16_t* text) const
{
    JotTextRun* head = nullptr;
    JotTextRun** tail = &head;
    u32 i = 0;
    while (text[i]) {
        const u32 start = i;
        // The first unit is taken whatever it is: a tag's run starts with "<", itself a stop, and
        // the loop must move on by at least one unit.
        u32 j = i + 1;
        while (text[j] && !Stops(text[j]))
            ++j;
        const char16_t stop = text[j];
        JotTextRun* run = new JotTextRun;
        *tail = run;
        tail = &run->next;
        if (stop == u'>') {
            run->SetText(text + start, j - start + 1, 0.5f, 0.5f);
        } else if (stop == u'|') {
            const u32 n = j - start;
            char16_t* hyphenated = new char16_t[n + 1];
            for (u32 k = 0; k < n; ++k)
                hyphenated[k] = text[start + k];
            hyphenated[n] = u'-';
            run->SetText(hyphenated, n + 1, 0.5f, 0.5f);
            delete[] hyphenated;
        } else {
            run->SetText(text + start, j - start, 0.5f, 0.5f);
        }
        if (stop == u'\n')
            ++run->newlineCount;
        // ">" and "|" are used up by the word they end. "<" stays to open the next run, and white
        // space is left for the loop below.
        i = (stop == u'>' || stop == u'|') ? j + 1 : j;
        // Tabs and the other white characters are skipped without being counted, so LayOut appends
        // no space between two words parted by just a tab.
        while (IsWhite(text[i])) {
            if (text[i] == u'\n')
                ++run->newlineCount;
            else if (text[i] == u' ')
                ++run->spaceCount;
            ++i;
        }
    }
    return head;
}

// One pass from the left, with link at the pointer that leads to the current run, so the head can
// be replaced or removed like the others. After a tag is removed link stays put, and the run that
// took over its effect is looked at next; that is how a chain of tags adds up.
JotTextRun* JotTextMarkup::ReadTags(JotTextRun* runs) const
{
    JotTextRun** link = &runs;
    while (*link) {
        JotTextRun* run = *link;
        if (!Contains(run->text, u'<')) {
            link = &run->next;
            continue;
        }
        const char16_t* s = run->text;
        if (StartsWith(s, "<BUTTON_") && Length(s) == 11) {
            const s32 index = s32(ParseHexDigits(s, 8, 2));
            // Pictures go up to 13, so "<BUTTON_0E>" stays text. Characters that are no digits
            // count as 0, so "<BUTTON_ZZ>" shows picture 0.
            if (index <= 13) {
                JotButtonGlyphRun* button = new JotButtonGlyphRun;
                button->SetButton(index);
                button->next = run->next;
                button->newlineCount = run->newlineCount;
                button->spaceCount = run->spaceCount;
                // Earlier tags have left their styles on this run; they must reach the picture
                // before the run is deleted.
                if (run->style) {
                    button->InheritStyles(*run);
                    if (button->style->SetsSize())
                        button->Remeasure(baseSize);
                }
                *link = button;
                run->next = nullptr;
                delete run;
                link = &button->next;
                continue;
            }
        } else if (run->next && ApplyTag(*run, *run->next, baseSize)) {
            *link = run->next;
            // The white space counted after a tag goes with it, so a line feed between a tag and
            // its word breaks no line.
            run->next = nullptr;
            delete run;
            continue;   // the word after it may be a tag of its own
        }
        link = &run->next;
    }
    return runs;
}

// Fills one line at a time from the front of the list. Height and total width are known only when
// the line is full, so the centres are set in two walks after that.
void JotTextMarkup::LayOut(JotTextRun* runs, f32 lineHeightOfBase)
{
    const f32 boxWidth = boxRight - boxLeft;
    JotTextLine** lineTail = &lines;
    f32 top = boxTop;
    f32 firstTop = boxTop;
    bool first = true;
    while (runs) {
        JotTextLine* line = new JotTextLine;
        line->owner = this;
        *lineTail = line;
        lineTail = &line->next;
        JotTextRun** runTail = &line->runs;
        f32 lineWidth = 0.0f, lineHeight = 0.0f;
        bool enlarged = false, breakAfter = false;
        s32 newlines = 0;
        while (runs && !breakAfter) {
            JotTextRun* run = runs;
            run->Remeasure(baseSize);
            // The first run is taken even when it is wider than the box, or the loop would never
            // end. Later ones wrap when they reach the edge exactly: 60 and 40 do not share a line
            // in a box of 100. The run's own trailing space is not counted yet.
            if (lineWidth != 0.0f && lineWidth + run->width >= boxWidth)
                break;
            runs = run->next;
            run->next = nullptr;
            // The last run of the text gets no space and starts no new line after it.
            if (runs) {
                if (run->spaceCount > 0)
                    run->AddTrailingSpace();
                if (run->newlineCount > 0)
                    breakAfter = true;
            }
            run->line = line;
            *runTail = run;
            runTail = &run->next;
            lineWidth += run->width;
            newlines = run->newlineCount;
            if (run->height > lineHeight) {
                lineHeight = run->height;
                // Tells whether the tallest run owes its height to a size tag. A pulse has hasSize
                // off and does not count.
                enlarged = run->style && run->style->hasSize && run->style->size > baseSize;
            }
            if (run->spaceCount == 0) {
                run->width += kNoSpaceGrowth;
                lineWidth += kNoSpaceGrowth;
            }
            if (lineWidth > textWidth)
                textWidth = lineWidth;
        }
        if (first && enlarged) {
            // Moves an enlarged first line up by half its extra height, so its middle stays where
            // a base-size line would have it: with the top at 100, a base of 20 and a line of 30,
            // the top becomes 95 and the middle 110.
            top -= (lineHeight - lineHeightOfBase) / 2.0f;
            firstTop = top;
        }
        first = false;
        f32 total = 0.0f;
        for (JotTextRun* r = line->runs; r; r = r->next) {
            r->centreY = top + lineHeight / 2.0f;
            total += r->width;
        }
        if (total > widestLine)
            widestLine = total;
        f32 left = alignment == 0 ? boxLeft : alignment == 1 ? boxRight - total : boxLeft + boxWidth / 2.0f - total / 2.0f;
        for (JotTextRun* r = line->runs; r; r = r->next) {
            // Runs stand edge to edge, their widths already holding the space between words: from
            // 10, widths of 40 and 20 give centres at 30 and 60.
            r->centreX = left + r->width / 2.0f;
            left += r->width;
        }
        top += lineHeight + kLineGap;
        // A count of 1 just ends the line. A count of 3 adds two base lines, and from 20 up it is
        // always 19.
        if (newlines > 1)
            top += f32((newlines < kMaxEmptyLines ? newlines : kMaxEmptyLines) - 1) * lineHeightOfBase;
    }
    // Takes off the gap after the last line: two lines of 20 give 41.
    height = top - firstTop - kLineGap;
}

// The line list is overwritten and not freed, and the widths only ever grow, so a block must not
// be parsed again. A null colour leaves the base colour as it is.
void JotTextMarkup::Parse(f32 minX, f32 minY, f32 maxX, f32 maxY, const f32 colour[4], s32 align,
                          const char16_t* text, f32 size)
{
    static const char16_t kEmpty[1] = {0};
    if (!text)
        text = kEmpty;
    boxLeft = minX;
    boxTop = minY;
    boxRight = maxX;
    boxBottom = maxY;
    alignment = align;
    baseSize = size;
    centreX = (minX + maxX) / 2.0f;
    centreY = (minY + maxY) / 2.0f;
    if (colour)
        std::memcpy(baseColour, colour, sizeof(baseColour));
    height = boxTop;
    JotTextFontSetSize(size);
    const EVector2 whole = JotTextFontMeasure(text);
    const f32 boxWidth = maxX - minX;
    const bool marked = Contains(text, u'<') || Contains(text, u'\n') || Contains(text, u'|');
    // A plain text exactly as wide as the box still stays whole here. An empty one would leave
    // LayOut without lines and with a height of -1.
    if ((!marked && whole.x <= boxWidth) || !text[0]) {
        // One run of the whole text, no styles. An empty text takes this road too: it has no words.
        JotTextLine* line = new JotTextLine;
        line->owner = this;
        JotTextRun* run = new JotTextRun;
        run->SetText(text, Length(text), 0.5f, 0.5f);
        run->line = line;
        line->runs = run;
        lines = line;
        const f32 left = align == 0 ? minX : align == 1 ? maxX - whole.x : minX + boxWidth / 2.0f - whole.x / 2.0f;
        run->centreX = left + whole.x / 2.0f;
        run->centreY = boxTop + whole.y / 2.0f;
        textWidth = widestLine = whole.x;
        height = whole.y;
        return;
    }
    JotTextRun* runs = CutIntoWords(text);
    // A text without marks comes here because it is too wide, and has no "<" to read.
    if (marked)
        runs = ReadTags(runs);
    LayOut(runs, whole.y);
}
