// A UI font for layout and drawing tests: every glyph advances half the text size and a line is one text size
// high, at any size, so widths and heights in the tests can be worked out by hand. It draws by recording each
// text it is asked to draw, with the size, colour, centre, the transform's translation, the glyph placement
// and the effect's kind (-1: none). Installed as the UI font while the object lives.
#pragma once

#include <string>
#include <vector>

#include "font/e_rfont.h"
#include "math/e_matrix.h"
#include "ui/framework/text/jottextfont.h"

struct UITestFontDraw {
    std::u16string text;
    f32            size;
    f32            colour[4];
    f32            x, y;            // the centre
    f32            tx, ty;          // the transform's translation
    u32            placement;
    s32            effectKind;
    EFontEffect    effect;
};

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
    bool CanDraw() const override { return drawing; }
    void Prepare() override { ++prepares; }
    void DrawCentred(ERenderDevice*, const char16_t* text, const EVector2& centre, const EMatrix4& transform,
                     u32 placement, const EFontEffect* effect) override
    {
        UITestFontDraw d{text ? text : u"", mSize, {}, centre.x, centre.y, transform.m[12], transform.m[13],
                         placement, effect ? s32(effect->kind) : -1, effect ? *effect : EFontEffect{}};
        for (u32 i = 0; i < 4; ++i)
            d.colour[i] = GetColour()[i];
        draws.push_back(d);
    }

    bool                        drawing = true;
    u32                         prepares = 0;
    std::vector<UITestFontDraw> draws;

private:
    JotTextFont* mPrevious;
    f32          mSize = 12.0f;
};
