// The one UI font as marked-up text sees it: a current size, the extent of a line of 16-bit text at that
// size in the movie's stage units, and, for a font that draws, a current colour and a centred text draw.
//
// Layout and drawing go through this interface so that they run over the game's bitmap font
// (ui/framework/text/uitextfont.h) or over any font with the same operations (the tests' font advances half
// the size a glyph and records what it is asked to draw). The font is installed by whoever holds the UI
// font; with none installed every text measures (0, 0) and nothing is drawn. The size and the colour are
// global state: whoever changes them for a word puts them back before the next. Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class ERenderDevice;
struct EFontEffect;
struct EMatrix4;

class JotTextFont {
public:
    virtual ~JotTextFont() = default;
    virtual void     SetSize(f32 size) = 0;
    virtual f32      GetSize() const = 0;
    virtual EVector2 Measure(const char16_t* text) = 0;   // (width, height of one line); an empty text: (0, h)

    // ---- Drawing; a font that only measures draws nothing ----
    virtual bool CanDraw() const { return false; }         // false while the font's pages are not held
    virtual void Prepare() {}                              // its pages asked for and bound afresh at the next text
    // The text centred on `centre` (movie units) in the current size and colour, through the movie's
    // `transform` (movie units to the stage). placement 1: each glyph placed through the whole transform about
    // the centre; 0: each glyph turned about its own centre. The effect (or none) is copied once per call.
    virtual void DrawCentred(ERenderDevice* device, const char16_t* text, const EVector2& centre,
                             const EMatrix4& transform, u32 placement, const EFontEffect* effect)
    {
        (void)device, (void)text, (void)centre, (void)transform, (void)placement, (void)effect;
    }

    void       SetColour(const f32 colour[4]);             // red, green, blue, alpha
    const f32* GetColour() const { return mColour; }

private:
    f32 mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

JotTextFont* JotGetTextFont();              // null while no font is installed
void         JotSetTextFont(JotTextFont* font);

// Size and measure through the installed font; (0, 0) without one.
void     JotTextFontSetSize(f32 size);
EVector2 JotTextFontMeasure(const char16_t* text);
