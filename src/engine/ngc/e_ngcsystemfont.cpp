// The system font for the renderer's overlays: the console layer, which sits above the font, installs the
// renderer's font hooks at start-up. The font is "systemfont" of the fonts set, fetched only when the set's
// index holds it; texts are measured and drawn in fractions of the screen, left and top aligned, in the
// colour given.
#include "font/e_rfont.h"
#include "graphics/e_renderer.h"
#include "resource/e_resourceset.h"

namespace {

ERFont* Font(void* font) { return static_cast<ERFont*>(font); }

void* LoadSystemFont()
{
    EResourceSet* fonts = EGetResourceSet("fonts");
    const u32     id = EResourceNameToId("systemfont");
    if (!fonts || !fonts->Contains(id))
        return nullptr;
    return static_cast<ERFont*>(fonts->GetAndWait(id));
}

void Prepare(void* font)
{
    Font(font)->SetSize(1, 12.0f, 1.0f);
    Font(font)->Prepare();
}

f32 Measure(void* font, const char* text) { return Font(font)->MeasureText8(text, true, nullptr).x; }

f32 LineHeight(void* font) { return Font(font)->GetLineHeight(nullptr, true); }

void Draw(void* font, ERenderDevice* device, const char* text, f32 x, f32 y, const f32* rgb)
{
    Font(font)->SetColour(rgb[0], rgb[1], rgb[2], 1.0f);
    Font(font)->DrawUtf8Text(device, text, EVector2{x, y}, ERFont::kLeft, ERFont::kTop, nullptr, nullptr, 0, nullptr, true);
}

struct InstallHooks {
    InstallHooks() { ERenderer::sFontHooks = {&LoadSystemFont, &Prepare, &Measure, &LineHeight, &Draw}; }
} gInstallHooks;

} // namespace
