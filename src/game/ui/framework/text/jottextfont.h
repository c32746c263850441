// The one UI font as text layout sees it: a current size, and the extent of a line of 16-bit text at that
// size in the movie's stage units.
//
// Layout measures through this interface so that it runs over the game's bitmap font (`JotERFontText`) or
// over any font with the same two operations. The UI host installs the font when its font resource is
// loaded; with none installed every text measures (0, 0). Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class ERFont;

class JotTextFont {
public:
    virtual ~JotTextFont() = default;
    virtual void     SetSize(f32 size) = 0;
    virtual f32      GetSize() const = 0;
    virtual EVector2 Measure(const char16_t* text) = 0;   // (width, height of one line); an empty text: (0, h)
};

// The bitmap font resource as the UI font: sizes picked by the font's own selection rule, spacing 1.
class JotERFontText : public JotTextFont {
public:
    explicit JotERFontText(ERFont* font) : mFont(font) {}
    void     SetSize(f32 size) override;
    f32      GetSize() const override { return mSize; }
    EVector2 Measure(const char16_t* text) override;
    ERFont*  GetFont() const { return mFont; }

private:
    ERFont* mFont;
    f32     mSize = 12.0f;
};

JotTextFont* JotGetTextFont();              // null while no font is installed
void         JotSetTextFont(JotTextFont* font);

// Size and measure through the installed font; (0, 0) without one.
void     JotTextFontSetSize(f32 size);
EVector2 JotTextFontMeasure(const char16_t* text);
