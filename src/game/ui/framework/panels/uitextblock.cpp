// Text blocks (see ui/framework/panels/uitextblock.h).
#include "ui/framework/panels/uitextblock.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "font/e_rfont.h"
#include "math/e_vector.h"

namespace {

const u16* Units(const char16_t* text) { return reinterpret_cast<const u16*>(text); }

// Space and the control characters 9 to 13 allow a break; a no-break space does not.
bool IsBreakSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

} // namespace

// Memory from the aligned new must go back through the matching aligned delete; a null pointer is
// fine here.
UITextBlock::~UITextBlock() { ::operator delete[](colour, std::align_val_t(16)); }

void UITextBlock::Init()
{
    x = y = width = height = 0.0f;
    marginX = marginY = 0.0f;
    measuredWidth = measuredHeight = 0.0f;
    // A second Init keeps the existing array and only refills it with white. The text pointer is
    // left as it was.
    if (!colour)
        colour = static_cast<f32*>(::operator new[](4 * sizeof(f32), std::align_val_t(16)));
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
    shadowAlpha = 1.0f;
    shadowOffset = 2.0f;
    lineSpacing = 0.0f;
    font = nullptr;
    textHeight = 0.0f;
    flags = 0;
    firstLine = lineCount = wrapCount = 0;
}

void UITextBlock::DrawAt(ERenderDevice* renderer, f32 alpha)
{
    // x and y name either an edge or the centre, depending on the flags. With x 0.5 and width 0.4,
    // kXIsCentre gives left 0.3 and centre 0.5; without it, left is 0.5 and centre 0.7.
    f32 leftX = x, topY = y, centreX = x, centreY = y;
    if (!(flags & kXIsCentre))
        centreX = x + width * 0.5f;
    else
        leftX = x - width * 0.5f;
    if (!(flags & kYIsCentre))
        centreY = y + height * 0.5f;
    else
        topY = y - height * 0.5f;
    const f32 anchorX = (flags & kLeftAligned) ? leftX : centreX;
    const f32 anchorY = (flags & kBlockCentred) ? centreY : topY;
    Layout(renderer, anchorX, anchorY, topY + height - marginY, alpha);
}

void UITextBlock::Layout(ERenderDevice* renderer, f32 anchorX, f32 anchorY, f32 bottom, f32 alpha)
{
    if (!text)
        return;
    // A null renderer means measure only. The flag is cleared before the nested call so that it
    // goes one level deep, and the measuring comes first because vertical centring below needs
    // lineCount.
    if (flags & kLayoutNeeded) {
        flags &= ~kLayoutNeeded;
        Layout(nullptr, anchorX, anchorY, bottom, alpha);
    }
    if (!font)
        return;
    // The size must be set before any measuring below, as the line widths and height depend on it.
    font->SetSize(1, textHeight, 1.0f);
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const f32* base = colour ? colour : white;
    const f32 drawAlpha = base[3] * alpha;
    if (drawAlpha == 0.0f)
        return;
    font->SetColour(base[0], base[1], base[2], drawAlpha);
    font->Prepare();
    const f32 lineHeight = font->MeasureText16(Units(u""), true, nullptr).y + lineSpacing;

    const bool measuring = renderer == nullptr;
    // A width of 0 turns wrapping off. Otherwise the margin comes off both sides: width 0.4 with
    // marginX 0.02 wraps at 0.36.
    const f32 wrapWidth = width != 0.0f ? width - 2.0f * marginX : 0.0f;
    EVector2 pen{anchorX, anchorY};
    if (!measuring && (flags & kBlockCentred))
        pen.y -= f32(lineCount) * lineHeight * 0.5f;
    flags &= ~(kLinesSkipped | kOverflow);
    if (measuring) {
        lineCount = 0;
        measuredWidth = measuredHeight = 0.0f;
    }
    const u32 hAlign = (flags & kLeftAligned) ? 0 : 2;
    const u32 vAlign = (flags & kLineCentred) ? 2 : 0;
    s32 wraps = 0, skipped = 0;

    const char16_t* at = text;
    while (*at) {
        // Zero-filled with room to spare, so the line is terminated after every character added
        // and can be measured as it grows.
        char16_t line[kLineChars + 2] = {};
        u32 n = 0, breakAt = 0;
        const char16_t* afterBreak = nullptr;
        bool ended = false;
        // A line that reaches kLineChars also ends here, but isn't counted as a wrap.
        while (*at && n < kLineChars) {
            const char16_t c = *at;
            if (c == u'\n') {
                ++at;
                ended = true;
                break;
            }
            line[n++] = c;
            ++at;
            if (IsBreakSpace(c)) {
                breakAt = n;
                afterBreak = at;
            }
            // On overflow the line goes back to its last blank: if "ab cd" overflows at the d, "ab
            // " stays and the next line starts at c. A single character wider than the limit is
            // kept, so each line uses up at least one character and the loop ends.
            if (wrapWidth > 0.0f && font->MeasureText16(Units(line), true, nullptr).x > wrapWidth) {
                if (afterBreak) {
                    at = afterBreak;
                    n = breakAt;
                } else if (n > 1) {
                    // No blank to break at: the character that overflows starts the next line.
                    --at;
                    --n;
                }
                line[n] = 0;
                ++wraps;
                ended = true;
                break;
            }
        }
        if (!ended && n == 0)
            break;
        const f32 lineWidth = font->MeasureText16(Units(line), true, nullptr).x;
        if (measuring)
            measuredWidth = std::max(measuredWidth, lineWidth);
        // Lines scrolled off the top still count towards the measured width and height, but not
        // towards lineCount.
        if (skipped < firstLine) {
            ++skipped;
            flags |= kLinesSkipped;
        } else {
            if (!measuring) {
                if (flags & kShadowed) {
                    font->DrawTextShadowed(renderer, Units(line), pen, hAlign, vAlign, nullptr, true,
                                           shadowOffset, shadowAlpha * alpha);
                } else {
                    // The call gets a copy, so the pen moves only by the steps below.
                    EVector2 where = pen;
                    font->DrawTextAligned(renderer, line, true, &where, hAlign, vAlign, nullptr, nullptr, 0,
                                          nullptr, true);
                }
            }
            pen.x = anchorX;
            pen.y += lineHeight;
            if (measuring)
                ++lineCount;
            // The pen has already moved down a line, so this tests where the next line would
            // start. It only raises the flag; lines past the bottom are still drawn.
            if (pen.y > bottom)
                flags |= kOverflow;
        }
        if (measuring)
            measuredHeight += lineHeight;
    }
    if (measuring)
        wrapCount = wraps;
}
