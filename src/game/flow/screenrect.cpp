// Front-end rectangles (see flow/screenrect.h).
#include "flow/screenrect.h"

#include "graphics/e_renderdevice.h"
#include "material/e_rshader.h"
#include "registry/gameregistry.h"

namespace ScreenRect {

// Draws one textured, coloured rectangle after binding the given shader or the registry's default,
// with DrawBlack as its full-screen black case; a null device draws nothing.
void Draw(ERenderDevice* device, const EResource* shader, f32 x0, f32 y0, f32 x1, f32 y1, const f32* colour)
{
    if (!device)
        return;
    if (!shader)
        shader = gTheGameRegistry.GetDefaultShader();
    // With no default shader either, the rectangle is still drawn, without a pass being applied
    // here.
    if (shader)
        static_cast<const ERShader*>(shader)->ApplyPass(device);
    const f32 c0[2] = {x0, y0};
    const f32 c1[2] = {x1, y1};
    // v falls from 1 at y0 to 0 at y1.
    const f32 uv0[2] = {0.0f, 1.0f};
    const f32 uv1[2] = {1.0f, 0.0f};
    device->DrawRect(c0, c1, uv0, uv1, colour, 0.0f);
}

void DrawBlack(ERenderDevice* device, f32 alpha)
{
    const f32 black[4] = {0.0f, 0.0f, 0.0f, alpha};
    Draw(device, nullptr, 0.0f, 0.0f, 1.0f, 1.0f, black);
}

} // namespace ScreenRect
