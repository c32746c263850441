// The game's UI font behind the text font interface (see ui/framework/text/uitextfont.h).
#include "ui/framework/text/uitextfont.h"

#include "font/e_rfont.h"
#include "graphics/e_camera.h"
#include "math/e_matrix.h"
#include "registry/gameregistry.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/text/uitextfields.h"

namespace uitextfont {

static_assert(sizeof(char16_t) == sizeof(u16), "UTF-16 texts are handed to the font as 16-bit units");

const u16* Units(const char16_t* text) { return reinterpret_cast<const u16*>(text); }

// The camera a text is drawn through: its view matrix takes the movie's units to the screen's unit square
// and its projection is the identity, so the font's glyph transform ends there.
EViewCamera& TextCamera()
{
    static EViewCamera camera;
    return camera;
}

UIFontText gGameFont;

} // namespace uitextfont


ERFont* UIFontText::Font() const { return mFont ? mFont : gTheGameRegistry.GetUIFont(); }

void UIFontText::SetSize(f32 size)
{
    mSize = size;
    if (ERFont* font = Font())
        font->SetSize(1, size, 1.0f);
}

EVector2 UIFontText::Measure(const char16_t* text)
{
    ERFont* font = Font();
    if (!font || !text)
        return {0.0f, 0.0f};
    return font->MeasureText16(uitextfont::Units(text), false, nullptr);
}

bool UIFontText::CanDraw() const { return Font() != nullptr; }

void UIFontText::Prepare()
{
    if (ERFont* font = Font())
        font->Prepare();
}

void UIFontText::DrawCentred(ERenderDevice* device, const char16_t* text, const EVector2& centre,
                             const EMatrix4& transform, u32 placement, const EFontEffect* effect)
{
    ERFont* font = Font();
    if (!font || !device || !text)
        return;
    const f32* c = GetColour();
    font->SetColour(c[0], c[1], c[2], c[3]);
    EMatrix4 screen, toScreen;
    UIStageToScreen(screen);
    EMatrix4::Multiply(toScreen, transform, screen);
    EViewCamera& camera = uitextfont::TextCamera();
    camera.SetViewMatrix(toScreen);
    EViewCamera* previous = ECamera::GetCurrentView();
    ECamera::SetCurrentView(&camera);
    // The glyphs' own transform starts as the identity: the movie's transform is the camera's.
    EMatrix4 glyphs;
    EMatrix4::SetIdentity(glyphs);
    EVector2 anchor = centre;
    font->DrawTextAligned(device, uitextfont::Units(text), true, &anchor, ERFont::kCentre, ERFont::kMiddle,
                          nullptr, &glyphs, placement, effect, false);
    ECamera::SetCurrentView(previous);
}

void UIStageToScreen(EMatrix4& out)
{
    const JotViewer* host = JotViewer::Get();
    if (!host || !host->cameraReady) {
        EMatrix4::SetScale(out, EVector3{1.0f / kUIStageWidth, 1.0f / kUIStageHeight, 1.0f});
        return;
    }
    // The host's view projection ends in clip space (-1..1, y up); the unit square runs 0..1 with y down.
    EMatrix4 toUnit;
    EMatrix4::SetScale(toUnit, EVector3{0.5f, -0.5f, 1.0f});
    toUnit.m[12] = 0.5f;
    toUnit.m[13] = 0.5f;
    EMatrix4::Multiply(out, host->GetViewProjection(), toUnit);
}

void UIInstallTextFont() { JotSetTextFont(&uitextfont::gGameFont); }
