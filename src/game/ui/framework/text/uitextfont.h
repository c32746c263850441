// The game's UI font as marked-up text measures and draws it: the registry's UI font (the "fonts" set's
// "globaluifont", taken at the registry's start) behind the text font interface (jottextfont.h).
//
// Sizes are pixel heights of the stage (640 x 448 units); a text is measured and drawn at the font's best
// prepared size scaled to the size asked. A movie's text is drawn through the camera that takes the movie's
// units to the screen: the movie's transform, then the UI host's camera over the stage (stage units to the
// screen's unit square, `UIStageToScreen`), so that glyphs, their effects and their offsets (shadow,
// searchlight) all live in the movie's units. While the registry holds no UI font nothing is measured (every
// extent 0) and nothing drawn. Application thread only.
#pragma once

#include "ui/framework/text/jottextfont.h"

class ERFont;
struct EMatrix4;

class UIFontText : public JotTextFont {
public:
    explicit UIFontText(ERFont* font = nullptr) : mFont(font) {}   // none: the registry's UI font
    void     SetSize(f32 size) override;
    f32      GetSize() const override { return mSize; }
    EVector2 Measure(const char16_t* text) override;
    bool     CanDraw() const override;
    void     Prepare() override;
    void     DrawCentred(ERenderDevice* device, const char16_t* text, const EVector2& centre,
                         const EMatrix4& transform, u32 placement, const EFontEffect* effect) override;

    ERFont* Font() const;    // the font given, else the registry's UI font, else null

private:
    ERFont* mFont;
    f32     mSize = 12.0f;
};

// Stage units to the screen's unit square (0..1 across the viewport, y down): through the UI host's camera
// once it has one, else the stage stretched over the screen.
void UIStageToScreen(EMatrix4& out);

// Installs the game's UI font as the font of marked-up text (once, at the UI's start).
void UIInstallTextFont();
