// The UI font seen by text layout (see ui/framework/text/jottextfont.h).
#include "ui/framework/text/jottextfont.h"

namespace jottextfont {
// Holds the one installed font and forwards size and measure calls to it, tolerating none. The
// pointer is borrowed: nothing here deletes it, so its owner must install null before destroying
// the font.
JotTextFont* gFont = nullptr;
} // namespace jottextfont

JotTextFont* JotGetTextFont() { return jottextfont::gFont; }
void         JotSetTextFont(JotTextFont* font) { jottextfont::gFont = font; }

void JotTextFontSetSize(f32 size)
{
    if (jottextfont::gFont)
        jottextfont::gFont->SetSize(size);
}

EVector2 JotTextFontMeasure(const char16_t* text)
{
    return jottextfont::gFont ? jottextfont::gFont->Measure(text) : EVector2{0.0f, 0.0f};
}

void JotTextFont::SetColour(const f32 colour[4])
{
    for (u32 i = 0; i < 4; ++i)
        mColour[i] = colour[i];
}
