// A UI font for layout tests: every glyph advances half the text size and a line is one text size high, at
// any size, so widths and heights in the tests can be worked out by hand. Installed as the UI font while
// the object lives.
#pragma once

#include "ui/framework/text/jottextfont.h"

class UITestFont : public JotTextFont {
public:
    UITestFont() : mPrevious(JotGetTextFont()) { JotSetTextFont(this); }
    ~UITestFont() override { JotSetTextFont(mPrevious); }
    UITestFont(const UITestFont&) = delete;
    UITestFont& operator=(const UITestFont&) = delete;

    void SetSize(f32 size) override { mSize = size; }
    f32  GetSize() const override { return mSize; }
    EVector2 Measure(const char16_t* text) override
    {
        u32 n = 0;
        while (text && text[n])
            ++n;
        return EVector2{f32(n) * mSize / 2.0f, mSize};
    }

private:
    JotTextFont* mPrevious;
    f32          mSize = 12.0f;
};
