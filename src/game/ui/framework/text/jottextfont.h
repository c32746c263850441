// The one UI font as text layout sees it: a current size, and the extent of a line of 16-bit text at that
// size in the movie's stage units.
//
// Layout measures through this interface so that it runs over the game's bitmap font or over any font with
// the same operations (the tests' font advances half the size a glyph). The font is installed by whoever
// holds the UI font; with none installed every text measures (0, 0). Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class JotTextFont {
public:
    virtual ~JotTextFont() = default;
    virtual void     SetSize(f32 size) = 0;
    virtual f32      GetSize() const = 0;
    virtual EVector2 Measure(const char16_t* text) = 0;   // (width, height of one line); an empty text: (0, h)
};

JotTextFont* JotGetTextFont();              // null while no font is installed
void         JotSetTextFont(JotTextFont* font);

// Size and measure through the installed font; (0, 0) without one.
void     JotTextFontSetSize(f32 size);
EVector2 JotTextFontMeasure(const char16_t* text);
