// Drawing a movie's text field (see ui/framework/text/uitextrender.h).
#include "ui/framework/text/uitextrender.h"

#include "graphics/e_renderdevice.h"
#include "math/e_matrix.h"
#include "registry/gameregistry.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/jotviewerdrawstate.h"
#include "ui/framework/text/jottextfont.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfields.h"
#include "ui/framework/text/uitextfont.h"

namespace uitextrender {

// Draws one text field each time the player's text slot runs. RenderTextSlot collects the host's
// view, colour and mask state, and UIRenderText turns it into font colour, device state and a
// matrix before the record's layout draws itself. The font is shared between fields, so its colour
// and size are set again on each draw.
constexpr u8 kColourOnly = 1;
constexpr u8 kNoBlend = 0;
constexpr u8 kDestinationAlpha = 2;
constexpr u8 kCompareAlways = 1;
constexpr u8 kCompareGreaterEqual = 5;
constexpr f32 kBoxAlpha = 0.25f;
constexpr f32 kBoxLine = 1.0f;   // stage units

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void MapPoint(const f32* view, f32 x, f32 y, f32& outX, f32& outY)
{
    // With view {2, 0, 0, 2, 10, 20}, the point (5, 5) lands on (20, 30).
    outX = view[0] * x + view[2] * y + view[4];
    outY = view[1] * x + view[3] * y + view[5];
}

// Clamping first keeps the cast in range, and the added half rounds to nearest: 0.25 gives 64.
u32 Channel(f32 v) { return u32(Clamp01(v) * 255.0f + 0.5f); }

// The four sides of the box, each a line one stage unit wide inside it.
void DrawBox(ERenderDevice* device, const UITextRecord& record, const f32* view)
{
    f32 x0, y0, x1, y1;
    MapPoint(view, record.bounds[0], record.bounds[1], x0, y0);
    MapPoint(view, record.bounds[2], record.bounds[3], x1, y1);
    f32 colour[4];
    // Uses the mapped first corner, before the sorting below, so a mirrored field keeps the colour
    // of that corner.
    UIBoundingBoxColour(x0, y0, colour);
    const u32 rgba[4] = {Channel(colour[0]), Channel(colour[1]), Channel(colour[2]), Channel(colour[3])};
    // A view that mirrors the field swaps the mapped corners, so they are put in order before the
    // insets are taken.
    const f32 left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
    const f32 top = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
    // The upright sides start below the top line and end above the bottom one, so that no corner
    // is covered twice at quarter opacity.
    const f32 sides[4][4] = {{left, top, right, top + kBoxLine},
                             {left, bottom - kBoxLine, right, bottom},
                             {left, top + kBoxLine, left + kBoxLine, bottom - kBoxLine},
                             {right - kBoxLine, top + kBoxLine, right, bottom - kBoxLine}};
    for (const auto& side : sides)
        JotViewerDrawStageRect(device, side, rgba);
}

void RenderTextSlot(void* render, int)
{
    JotViewer* host = JotViewer::Get();
    UITextDrawState state;
    state.view = JotViewerViewTransform();
    state.colour = JotViewerColourTransform();
    state.maskDepth = JotViewerMaskDepth();
    state.boundingBoxes = gTheGameRegistry.GetOptions().enable_flash_bounding_boxes != 0;
    // Without a host the device is null and UIRenderText returns at once. The view and colour
    // pointers in the state are only borrowed for this call.
    UIRenderText(static_cast<UITextRecord*>(render), host ? host->GetRenderDevice() : nullptr, state);
}

} // namespace uitextrender


void UIBoundingBoxColour(f32 x, f32 y, f32 out[4])
{
    static const f32 kColours[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                       {0, 1, 1}, {1, 0, 1}, {0.75f, 0.75f, 0.75f}, {1, 1, 1}};
    // For (10.25, 0) the sum is 164 and the remainder 4, cyan. For (-10.25, 0) it is -4, since the
    // remainder takes the sign of the sum; the test below keeps that from indexing the table.
    const s32 index = s32(16.0f * x + 16.0f * y) % 8;
    const f32* c = index >= 0 ? kColours[index] : kColours[7];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out[3] = uitextrender::kBoxAlpha;
}

void UIRenderText(UITextRecord* record, ERenderDevice* device, const UITextDrawState& state)
{
    // Checked before the outline as well, so a field without a layout or a usable font shows no
    // box either.
    JotTextFont* font = JotGetTextFont();
    if (!record || !record->inUse || !record->layout || !device || !font || !font->CanDraw())
        return;
    static const f32 kIdentityView[6] = {1, 0, 0, 1, 0, 0};
    static const f32 kIdentityColour[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    const f32* view = state.view ? state.view : kIdentityView;
    const f32* given = state.colour ? state.colour : kIdentityColour;
    // The player's order is alpha first; the text's is red, green, blue, alpha.
    using uitextrender::Clamp01;
    // A given transform starting {0.5, 1, 0, 0} becomes the multiplier {1, 0, 0, 0.5}. Offsets are
    // clamped too, so a negative one counts as zero.
    const f32 multiply[4] = {Clamp01(given[1]), Clamp01(given[2]), Clamp01(given[3]), Clamp01(given[0])};
    const f32 add[4] = {Clamp01(given[5]), Clamp01(given[6]), Clamp01(given[7]), Clamp01(given[4])};
    const u32 c = record->colour;
    // Only the multipliers go into the font's colour; the offsets reach the layout separately
    // through Draw.
    const f32 colour[4] = {f32((c >> 16) & 0xFF) / 255.0f * multiply[0], f32((c >> 8) & 0xFF) / 255.0f * multiply[1],
                           f32(c & 0xFF) / 255.0f * multiply[2], multiply[3]};

    // Drawn before the text's blend and depth modes are set, so the text lies over the outline and
    // does not depend on the state it leaves.
    if (state.boundingBoxes)
        uitextrender::DrawBox(device, *record, view);

    font->Prepare();
    font->SetColour(colour);
    if (state.maskDepth <= 0) {
        device->SetBlendMode(uitextrender::kColourOnly, uitextrender::kNoBlend, 0);
        device->SetDepthState(0, uitextrender::kCompareAlways, 1);
    } else {
        device->SetBlendMode(uitextrender::kColourOnly, uitextrender::kDestinationAlpha, 0);
        device->SetDepthState(1, uitextrender::kCompareGreaterEqual, 1);
    }

    EMatrix4 transform;
    EMatrix4::SetIdentity(transform);
    // The same six terms as in MapPoint, laid out for row vectors: the translation goes in m[12]
    // and m[13], and z stays as the identity has it.
    transform.m[0] = view[0];
    transform.m[1] = view[1];
    transform.m[4] = view[2];
    transform.m[5] = view[3];
    transform.m[12] = view[4];
    transform.m[13] = view[5];
    font->SetSize(record->layout->baseSize);
    record->layout->Draw(device, &transform, multiply, add);
}

void UIInstallTextDrawing()
{
    // UIRenderText takes its font from JotGetTextFont and draws nothing without one, so the font
    // is installed together with the slot.
    UIInstallTextFont();
    JotViewerSetTextDrawing(uitextrender::RenderTextSlot);
}
