// The UI font seen by text layout (see ui/framework/text/jottextfont.h).
#include "ui/framework/text/jottextfont.h"

#include "font/e_rfont.h"

namespace jottextfont {
JotTextFont* gFont = nullptr;
} // namespace jottextfont

void JotERFontText::SetSize(f32 size)
{
    mSize = size;
    if (mFont)
        mFont->SetSize(1, size, 1.0f);
}

EVector2 JotERFontText::Measure(const char16_t* text)
{
    if (!mFont || !text)
        return EVector2{0.0f, 0.0f};
    return mFont->MeasureText16(reinterpret_cast<const u16*>(text), false, nullptr);
}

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
