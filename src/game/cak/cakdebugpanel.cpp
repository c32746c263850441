// The editor's developer pages (see cak/cakdebugpanel.h).
#include "cak/cakdebugpanel.h"

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"

namespace cakdebug {

// Draws the backing panel of a debug page and fetches the font for the text that DrawLine puts
// over it.
void* DrawPanel(ERenderDevice* device, const f32* corner0, const f32* corner1)
{
    const f32 uv[2] = {0.0f, 0.0f};
    const f32 panel[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    device->SetTexture(nullptr, 0);
    device->DrawRect(corner0, corner1, uv, uv, panel, 0.0f);
    if (!ERenderer::sFontHooks.load || !ERenderer::sFontHooks.draw)
        return nullptr;
    return ERenderer::sFontHooks.load();
}

void DrawLine(void* font, ERenderDevice* device, const char* text, f32 x, f32 y)
{
    // The hook is not tested here: call this only with a font that DrawPanel answered.
    ERenderer::sFontHooks.draw(font, device, text, x, y, ERenderer::kWhite);
}

} // namespace cakdebug
