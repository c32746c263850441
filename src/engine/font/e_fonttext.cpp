// ERFont text: layout, measuring, alignment, shadows, UTF-8 and per-glyph effects.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "font/e_rfont.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "math/e_matrix.h"
#include "math/e_random.h"
#include "math/e_angles.h"

namespace {
using EMath::kPi;

constexpr u32 kDrawingBits = 0x8000;   // set while text draws, cleared after
constexpr u32 kTextBits = 0x40;        // set with it and left set
constexpr f32 kQuadZ = 0.5f;
constexpr f32 kDegrees = kPi / 180.0f;

// The effects draw from the C library's generator as the console has it (the host's differs), shared with
// everything else that calls rand.
void EffectSeed(u32 seed) { ECLibRandSeed(seed); }

// The factor is 1 / 2^31, which maps a 31-bit value onto 0..1. The largest such values round up to
// 2^31 when converted to f32, so exactly 1.0 is a possible result.
f32 EffectRandom01()
{
    return f32(ECLibRand()) * (1.0f / 2147483648.0f);
}

f32 Round(f32 v) { return std::trunc(v + 0.5f); }

// Half away from zero.
f32 RoundSpacing(f32 t) { return t >= 0.0f ? std::trunc(t + 0.5f) : std::trunc(t - 0.5f); }

// The cast back to u8 drops the bits that the shift pushed above bit 7, while the right shift
// brings them in at the bottom: 0x81 turned by 1 gives 0x03. n has to stay within 1..7; the
// callers use 1 and 2.
u8 RotateLeft8(u8 v, u32 n) { return u8((v << n) | (v >> (8 - n))); }

bool IsContinuation(u8 b) { return (b & 0xC0) == 0x80; }

// The index counts units, not bytes, so wide text steps by u16. Reading narrow text as u8 keeps
// codes above 0x7F positive: byte 0xE9 is character 233. Narrow text is taken one byte per
// character, with no UTF-8 decoding.
u32 CharAt(const void* text, bool wide, u32 i)
{
    return wide ? static_cast<const u16*>(text)[i] : static_cast<const u8*>(text)[i];
}

// The matrix that takes transformed glyphs to the screen: the view camera's, else an orthographic
// projection of the current camera's viewport onto 0..1 (y down), else none.
void CameraMatrix(EMatrix4& out)
{
    if (const EViewCamera* view = ECamera::GetCurrentView()) {
        out = view->GetViewProjection();
        return;
    }
    const ECamera* camera = ECamera::GetCurrent();
    if (!camera) {
        EMatrix4::SetIdentity(out);
        return;
    }
    EMatrix4::SetOrthographic(out, 0.0f, camera->GetPixelWidth(), camera->GetPixelHeight(), 0.0f, 0.01f, 10.0f);
    // Remaps clip space to the screen: x' = 0.5x + 0.5 turns -1..1 into 0..1, and y' = -0.5y + 0.5
    // turns 1..-1 into 0..1. Scaling whole rows is enough because an orthographic projection does
    // not mix x and y; the translation in m[12] and m[13] needs the extra 0.5 as well.
    for (int i = 0; i < 4; ++i)
        out.m[i] *= 0.5f;
    for (int i = 4; i < 8; ++i)
        out.m[i] *= -0.5f;
    out.m[12] = 0.5f * out.m[12] + 0.5f;
    out.m[13] = -0.5f * out.m[13] + 0.5f;
}

// Records built on the stack and handed to the device 22 at a time.
class QuadBatch {
public:
    // The colour is kept as a pointer, so the array must stay alive and unchanged until the last
    // Flush. The transformed flag fixes which union member is drawn, and the caller must fill
    // records through the matching Next method.
    QuadBatch(ERenderDevice* device, const f32* colour, bool transformed)
        : mDevice(device), mColour(colour), mTransformed(transformed), mCount(0)
    {
    }
    // Gives the slot to fill but does not count it; Added does that. The slot is in range because
    // Added empties the batch as soon as it is full.
    EQuadRecord& NextQuad() { return mRecords.quads[mCount]; }
    ETransformedQuadRecord& NextTransformed() { return mRecords.transformed[mCount]; }
    void Added()
    {
        if (++mCount == ERFont::kBatchQuads)
            Flush();
    }
    // There is no destructor to send a partly filled batch, so the owner has to call this before
    // the bound page changes or the batch goes out of scope. Calling it with nothing queued draws
    // nothing.
    void Flush()
    {
        if (mCount == 0)
            return;
        if (mTransformed)
            mDevice->DrawRectListXf(mCount, mRecords.transformed, mColour, kQuadZ);
        else
            mDevice->DrawRectList(mCount, mRecords.quads, mColour, kQuadZ);
        mCount = 0;
    }

private:
    ERenderDevice* mDevice;
    const f32*     mColour;
    bool           mTransformed;
    u32            mCount;
    // Both record kinds share the storage, since one batch holds a single kind for its whole life.
    union {
        EQuadRecord            quads[ERFont::kBatchQuads];
        ETransformedQuadRecord transformed[ERFont::kBatchQuads];
    } mRecords;
};

} // namespace

// One call's layout: its arguments, in pixels, and what the passes share.
struct ERFont::Layout {
    const void*        text;
    bool               wide;
    // The snap flags take effect only when the current size is marked pixel aligned.
    bool               snapX;
    bool               snapY;
    EVector2           position;
    // Null means measure only: no quads, no page binding, no state changes.
    ERenderDevice*     device;
    EVector2*          outEnd;
    const EMatrix4*    transform;
    const EVector2*    anchor;
    // For pixel layouts, 0 turns each glyph about its own centre and other values turn it about
    // the anchor. For screen layouts, 0 applies just the transform's scale to the glyph's offset
    // from the anchor, 1 applies the whole transform, and other values leave the glyph where it
    // was laid.
    u32                pivotMode;
    const EFontEffect* effect;
    bool               screen;        // positions in and out are fractions of screenSize
    // {1, 1} for pixel layouts, so the multiplications on the way in and the divisions on the way
    // out change nothing.
    EVector2           screenSize;
};

namespace {

// The renderer's screen in pixels (the renderer's first mode while it has none: before the display is open).
EVector2 RendererScreenSize()
{
    // Both dimensions must be positive before they are used, because callers divide by the result.
    if (gRenderer && gRenderer->GetWidth() > 0 && gRenderer->GetHeight() > 0)
        return {f32(gRenderer->GetWidth()), f32(gRenderer->GetHeight())};
    return {640.0f, 480.0f};
}

} // namespace

// Looks for a size in the given camera, then the current camera, then the renderer. Measuring and
// drawing must reach the same answer here, or aligned text shifts.
EVector2 ERFont::ScreenSize(const ECamera* camera)
{
    if (!camera)
        camera = ECamera::GetCurrent();
    if (camera)
        return {camera->GetPixelWidth(), camera->GetPixelHeight()};
    return RendererScreenSize();
}

// The camera argument is unused: pixel positions need no screen size to be interpreted.
void ERFont::LayoutText(const void* text, bool wide, bool snapX, bool snapY, const EVector2& position,
                        ERenderDevice* device, EVector2* outEnd, const ECamera*, const EMatrix4* transform,
                        const EVector2* anchor, u32 pivotMode, const EFontEffect* effect)
{
    Layout layout{text, wide, snapX, snapY, position, device, outEnd, transform, anchor, pivotMode, effect,
                  false, {1.0f, 1.0f}};
    Lay(layout);
}

void ERFont::LayoutTextScreen(const void* text, bool wide, bool snapX, bool snapY, const EVector2& position,
                              ERenderDevice* device, EVector2* outEnd, const ECamera* camera,
                              const EMatrix4* transform, const EVector2* anchor, u32 pivotMode,
                              const EFontEffect* effect)
{
    Layout layout{text, wide, snapX, snapY, position, device, outEnd, transform, anchor, pivotMode, effect,
                  true, ScreenSize(camera)};
    Lay(layout);
}

void ERFont::Lay(Layout& in)
{
    EFontSize* size = mCurrentSize;
    // A zero text scale counts as nothing to lay out. The reported end is then {0, 0}, not the
    // start position.
    if (!in.text || sTextScale == 0.0f || sSecondTextScale == 0.0f || !size) {
        if (in.outEnd)
            *in.outEnd = {0.0f, 0.0f};
        return;
    }
    // Runs for measuring calls too, so the first measure at a size can wait for shaders. Pages
    // that already have one are skipped.
    LoadPageShaders();
    // A working copy, because some effects advance their own parameters from glyph to glyph. The
    // caller's effect stays unchanged, so drawing again with it starts from the same state. The
    // copy is not reset between pages: glyphs advance it in the order they are emitted, page by
    // page.
    EFontEffect effect{};
    if (in.effect)
        effect = *in.effect;

    const EVector2 scale = in.screenSize;
    EVector2 start{in.position.x * scale.x, in.position.y * scale.y};
    // Without an anchor the glyph transform acts about the start.
    EVector2 anchor = in.anchor ? EVector2{in.anchor->x * scale.x, in.anchor->y * scale.y} : start;
    const bool aligned = size->pixelAligned != 0;
    // The anchor is rounded together with the start, so the pivot stays in step with the glyphs.
    if (aligned && in.snapX) {
        start.x = Round(start.x);
        anchor.x = Round(anchor.x);
    }
    if (aligned && in.snapY) {
        start.y = Round(start.y);
        anchor.y = Round(anchor.y);
    }

    const EFontData& data = mData;
    // Two scales: s takes design units to pixels, k takes the page's cell pixels to requested
    // pixels. With a request of 24, a design size of 48 and a cell pixel size of 16, s is 0.5 and
    // k is 1.5.
    const f32 s = mRequestedSize / f32(data.designSize);
    const f32 k = mRequestedSize / f32(size->pixelSize);
    // With s = 0.5, k = 1.5, bottom = -10 and cellHeight = 30, y0 is start.y + 4 and y1 is y0 +
    // 44. The whole line shares these two values, as there is no line breaking.
    const f32 y0 = start.y - (f32(data.bottom) * s + 1.0f);
    const f32 y1 = y0 + f32(size->cellHeight) * k - 1.0f;
    const f32 endHeight = start.y + (f32(data.top) - f32(data.bottom)) * s;   // stored metrics may be extreme

    EMatrix4 camera;
    // The camera is needed just for pixel layouts that draw with a transform; that is the one
    // branch that multiplies by it.
    if (in.transform && in.device && !in.screen)
        CameraMatrix(camera);

    // For empty text the length is 0 and the pen stays at the start, yet the end still carries the
    // full text height. GetLineHeight and vertical alignment depend on that.
    u32 length = 0;
    while (CharAt(in.text, in.wide, length) != 0)
        ++length;

    f32 penX = start.x;
    f32 invWidth = 0.0f;
    f32 invHeight = 0.0f;

    // One walk over the text; glyphs of `page` are emitted into `batch` (no page: measuring only).
    auto walk = [&](s32 page, QuadBatch* batch) {
        // The pen restarts because the text is walked once per drawn page. Each walk advances over
        // the glyphs of other pages too, so it leaves the same final pen position.
        penX = start.x;
        for (u32 i = 0; i < length; ++i) {
            const u32 c = CharAt(in.text, in.wide, i);
            // 0 after the last character, which keeps pair spacing from being added at the end of
            // the text.
            const u32 n = i + 1 < length ? CharAt(in.text, in.wide, i + 1) : 0;
            if (const EFontCharacter* g = size->FindCharacter(c)) {
                // The quad starts one pixel before the pen and the pen resumes one pixel before
                // the quad's right edge, so a glyph advances two pixels less than its drawn width.
                // With left 10, right 30 and both scales 1, the quad spans pen - 1 to pen + 19 and
                // the pen moves by 18.
                const f32 x0 = penX - 1.0f;
                const f32 x1 = x0 + (f32(g->right) - f32(g->left)) * mSpacingScale * k;
                if (batch && s32(g->page) == page) {
                    EQuadRecord quad;
                    quad.u0 = f32(g->left) * invWidth;
                    quad.u1 = f32(g->right) * invWidth;
                    // v runs against y: the smaller y takes the cell's last row. For row 2 with
                    // cells 32 high, v0 comes from 95 and v1 from 64.
                    quad.v0 = (f32(g->row + 1) * f32(size->cellHeight) - 1.0f) * invHeight;
                    quad.v1 = f32(g->row) * f32(size->cellHeight) * invHeight;
                    const f32 w = x1 - x0;
                    const f32 h = y1 - y0;
                    const EVector2 centre{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
                    if (!in.transform) {
                        quad.x0 = x0 / scale.x;
                        quad.y0 = y0 / scale.y;
                        quad.x1 = x1 / scale.x;
                        quad.y1 = y1 / scale.y;
                        batch->NextQuad() = quad;
                    } else {
                        // A fresh copy for each glyph, so one glyph's effect and pivot changes do
                        // not pile up on the next.
                        EMatrix4 t = *in.transform;
                        EMatrix4 placed;
                        if (in.screen) {
                            // The quad keeps its size; its centre moves by the transform about the anchor.
                            EVector2 at = centre;
                            const EVector3 offset{centre.x - anchor.x, centre.y - anchor.y, 0.0f};
                            if (in.pivotMode == 1) {
                                EVector3 moved;
                                EMatrix4::TransformPoint(moved, offset, t);
                                at = {moved.x + anchor.x, moved.y + anchor.y};
                            } else if (in.pivotMode == 0) {
                                at = {offset.x * EMatrix4::GetScaleX(t) + anchor.x,
                                      offset.y * EMatrix4::GetScaleY(t) + anchor.y};
                            }
                            quad.x0 = (at.x - w * 0.5f) / scale.x;
                            quad.y0 = (at.y - h * 0.5f) / scale.y;
                            quad.x1 = (at.x + w * 0.5f) / scale.x;
                            quad.y1 = (at.y + h * 0.5f) / scale.y;
                            // The effect changes the matrix after the quad has been placed, so it
                            // does not affect the centre computed above. The index is one-based
                            // and counts characters of the text, including those without a glyph.
                            if (in.effect && effect.kind != 0)
                                ApplyGlyphEffect(&effect, t, i + 1);
                            placed = t;
                        } else {
                            if (in.effect && effect.kind != 0)
                                ApplyGlyphEffect(&effect, t, i + 1);
                            const EVector2 pivot = in.pivotMode == 0 ? centre : anchor;
                            // These steps make a point go through: move to its place relative to
                            // the pivot, the transform, back by the pivot, then the camera. When
                            // the pivot is the glyph's own centre the first moves cancel, and the
                            // glyph turns in place.
                            EMatrix4::PreTranslate(t, {-pivot.x, -pivot.y, 0.0f});
                            EMatrix4::Translate(t, {pivot.x, pivot.y, 0.0f});
                            // The quad is drawn about the origin, its place carried by the transform.
                            quad.x0 = -w * 0.5f;
                            quad.y0 = -h * 0.5f;
                            quad.x1 = w * 0.5f;
                            quad.y1 = h * 0.5f;
                            EMatrix4::PreTranslate(t, {centre.x, centre.y, 0.0f});
                            EMatrix4::Multiply(placed, t, camera);
                        }
                        ETransformedQuadRecord& record = batch->NextTransformed();
                        record.quad = quad;
                        // Only the x and y parts are sent on: the 2x2 block and the translation in
                        // row 3.
                        record.m00 = placed.At(0, 0);
                        record.m01 = placed.At(0, 1);
                        record.m30 = placed.At(3, 0);
                        record.pad0 = 0.0f;
                        record.m10 = placed.At(1, 0);
                        record.m11 = placed.At(1, 1);
                        record.m31 = placed.At(3, 1);
                        record.pad1 = 0.0f;
                    }
                    batch->Added();
                }
                penX = x1 - 1.0f;
            } else {
                // A character without a glyph draws nothing but still takes space, measured in
                // design units and so scaled by s, not k.
                penX += f32(data.missingAdvance) * s * mSpacingScale;
            }
            if (n != 0) {
                // The default holds unless the pair lookup replaces it. Rounding happens in design
                // units, before s: a pair of -3 at spacing scale 0.5 is -1.5, rounds to -2, and
                // with s = 0.5 moves the pen by -1 pixel.
                s32 pair = data.defaultSpacing;
                data.FindPairSpacing(c, n, pair);
                f32 t = f32(pair) * mSpacingScale;
                if (aligned)
                    t = RoundSpacing(t);
                penX += t * s;
            }
        }
        if (batch)
            batch->Flush();
    };

    if (!in.device) {
        walk(-1, nullptr);
    } else {
        in.device->EnableStates2(kDrawingBits, 0);
        in.device->EnableStates2(kTextBits, 0);
        // Glyphs are counted per page so that only pages with glyphs are bound; pages past the counters
        // are not drawn.
        const u32 pages = size->PageCount() < kMaxPages ? size->PageCount() : kMaxPages;
        u32 counts[kMaxPages] = {};
        if (pages > 1) {
            // Characters without a glyph are not counted, and a page number beyond the counters is
            // skipped so that the array is not overrun.
            for (u32 i = 0; i < length; ++i)
                if (const EFontCharacter* g = size->FindCharacter(CharAt(in.text, in.wide, i)))
                    if (g->page < pages)
                        ++counts[g->page];
        } else if (pages == 1) {
            // The count is only compared with zero, so the length serves without looking up each
            // glyph; empty text gives 0 and binds nothing.
            counts[0] = length;
        }
        // The page bound last is drawn first: it needs no new shader.
        const u32 first = mBoundPage >= 0 && u32(mBoundPage) < pages ? u32(mBoundPage) : 0;
        bool walked = false;
        QuadBatch batch(in.device, mColour, in.transform != nullptr);
        for (u32 p = 0; p < pages; ++p) {
            // Rotates the order while still visiting each page once: with 3 pages and first = 2
            // the order is 2, 0, 1.
            const u32 page = (first + p) % pages;
            // A page that cannot be bound is passed over and its glyphs are missing from this
            // draw, though the spacing of the others is unaffected.
            if (counts[page] == 0 || !BindPage(in.device, s32(page)))
                continue;
            const EFontPage* record = size->GetPage(page);
            // Set before the walk, which reads these through its captures. A page of zero width or
            // height gets 0 instead of a division by zero.
            invWidth = record->width ? 1.0f / f32(record->width) : 0.0f;
            invHeight = record->height ? 1.0f / f32(record->height) : 0.0f;
            walk(s32(page), &batch);
            walked = true;
        }
        // With no page drawn the pen has still to reach the end of the text.
        if (!walked)
            walk(-1, nullptr);
    }

    EVector2 end{penX, endHeight};
    // Rounded while still in pixels; after the division below, whole pixels would no longer be
    // whole numbers.
    if (aligned && in.snapX)
        end.x = Round(end.x);
    if (aligned && in.snapY)
        end.y = Round(end.y);
    if (in.outEnd)
        *in.outEnd = {end.x / scale.x, end.y / scale.y};
    if (in.device)
        in.device->DisableStates2(kDrawingBits, 0);
}

// ---- Measuring -------------------------------------------------------------------------------------------

EVector2 ERFont::MeasureText(const void* text, bool wide, bool normalised, const ECamera* camera)
{
    // Laid out from the origin with no snapping, so the end position is also the unrounded extent
    // of the text.
    EVector2 end{0.0f, 0.0f};
    const EVector2 origin{0.0f, 0.0f};
    if (normalised)
        LayoutTextScreen(text, wide, false, false, origin, nullptr, &end, camera, nullptr, nullptr, 0, nullptr);
    else
        LayoutText(text, wide, false, false, origin, nullptr, &end, camera, nullptr, nullptr, 0, nullptr);
    return end;
}

EVector2 ERFont::MeasureText8(const char* text, bool normalised, const ECamera* camera)
{
    return MeasureText(text, false, normalised, camera);
}

EVector2 ERFont::MeasureText16(const u16* text, bool normalised, const ECamera* camera)
{
    return MeasureText(text, true, normalised, camera);
}

f32 ERFont::GetLineHeight(const ECamera* camera, bool normalised)
{
    // Empty text measures (top - bottom) scaled, so dividing by the extent leaves the scale and
    // multiplying by lineHeight applies it. With top 40, bottom -10, lineHeight 60 and a scale of
    // 0.5, that is 25 * 60 / 50 = 30.
    const f32 height = MeasureText("", false, normalised, camera).y;
    const f32 lineHeight = mData.lineHeight > 0 ? f32(mData.lineHeight) : 1.0f;
    const f32 extent = f32(mData.top) - f32(mData.bottom);
    // A font whose top is its bottom has no height to scale.
    return extent != 0.0f ? height * lineHeight / extent : 0.0f;
}

// ---- Drawing ---------------------------------------------------------------------------------------------

void ERFont::SnapToPixels(EVector2& point, bool snapX, bool snapY)
{
    if (snapX)
        point.x = Round(point.x);
    if (snapY)
        point.y = Round(point.y);
}

void ERFont::SnapToScreenPixels(EVector2& point, bool snapX, bool snapY, const ECamera* camera)
{
    // Fractions go to pixels, are rounded and come back: on a 640 wide screen 0.501 is 320.64,
    // becomes 321 and returns as 0.5015625.
    const EVector2 screen = ScreenSize(camera);
    EVector2 pixels{point.x * screen.x, point.y * screen.y};
    SnapToPixels(pixels, snapX, snapY);
    point = {pixels.x / screen.x, pixels.y / screen.y};
}

void ERFont::DrawTextAligned(ERenderDevice* device, const void* text, bool wide, EVector2* anchor, u32 hAlign,
                             u32 vAlign, EVector2* outEnd, const EMatrix4* transform, u32 pivotMode,
                             const EFontEffect* effect, bool normalised)
{
    EVector2 origin{0.0f, 0.0f};
    // The anchor is snapped in place below, so callers pass a copy when they want to keep theirs;
    // a null anchor uses this local origin.
    if (!anchor)
        anchor = &origin;
    EVector2 size{0.0f, 0.0f};
    // Horizontal alignment needs the width of the whole text. Vertical alignment alone needs just
    // the height, which empty text gives without walking the string. Left and top alignment need
    // no measuring.
    if (hAlign == kRight || hAlign == kCentre)
        size = MeasureText(text, wide, normalised, nullptr);
    else if (vAlign == kBottom || vAlign == kMiddle)
        size = MeasureText("", false, normalised, nullptr);

    // The far edge is aligned on the rounded anchor; the near edge is rounded by the layout.
    bool snapX = false;
    bool snapY = false;
    if (mCurrentSize && mCurrentSize->pixelAligned != 0) {
        if (normalised)
            SnapToScreenPixels(*anchor, hAlign == kRight, vAlign == kBottom, nullptr);
        else
            SnapToPixels(*anchor, hAlign == kRight, vAlign == kBottom);
        // Right aligned at 100.4 with a width of 30.7, the anchor becomes 100 and the text starts
        // at 69.3, left unrounded so that it ends at 100. Rounding the start as well would move
        // that edge.
        snapX = hAlign != kRight;
        snapY = vAlign != kBottom;
    }

    EVector2 position = *anchor;
    if (hAlign == kRight)
        position.x -= size.x;
    else if (hAlign == kCentre)
        position.x -= size.x * 0.5f;
    if (vAlign == kBottom)
        position.y -= size.y;
    else if (vAlign == kMiddle)
        position.y -= size.y * 0.5f;

    if (normalised)
        LayoutTextScreen(text, wide, snapX, snapY, position, device, outEnd, nullptr, transform, anchor, pivotMode,
                         effect);
    else
        LayoutText(text, wide, snapX, snapY, position, device, outEnd, nullptr, transform, anchor, pivotMode,
                   effect);
}

void ERFont::DrawText16(ERenderDevice* device, const u16* text, const EVector2& anchor, u32 hAlign, u32 vAlign,
                        EVector2* outEnd, const EMatrix4* transform, u32 pivotMode, const EFontEffect* effect,
                        bool normalised)
{
    // A copy, because aligning may snap the anchor it is given.
    EVector2 at = anchor;
    DrawTextAligned(device, text, true, &at, hAlign, vAlign, outEnd, transform, pivotMode, effect, normalised);
}

// Returns the number of units written, terminator included. Each step consumes at least one byte
// per unit, so out needs room for strlen(text) + 1 units.
u32 ERFont::ConvertUtf8(const char* text, u16* out)
{
    const u8* p = reinterpret_cast<const u8*>(text);
    u32 n = 0;
    // A sequence is taken only when all its bytes are there: the NUL is never a continuation byte, so no
    // lead reads past it.
    for (;;) {
        const u8 b = p[0];
        if (b == 0)
            break;
        if (b < 0x80) {
            out[n++] = b;
            p += 1;
        } else if ((b & 0xE0) == 0xC0 && IsContinuation(p[1])) {
            // Bytes C3 A9 give 3 << 6 | 0x29 = 0xE9.
            out[n++] = u16((b & 0x1Fu) << 6 | (p[1] & 0x3Fu));
            p += 2;
        } else if ((b & 0xF0) == 0xE0 && IsContinuation(p[1]) && IsContinuation(p[2])) {
            // Bytes E2 82 AC give 0x20AC, the largest form that fits one u16 unit.
            out[n++] = u16((b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu));
            p += 3;
        } else {
            // Advances by one byte, so decoding picks up again at the next lead. A four-byte
            // sequence has no branch of its own and comes out as four 0xFFFD units.
            out[n++] = 0xFFFD;
            p += 1;
        }
    }
    out[n++] = 0;
    return n;
}

void ERFont::DrawUtf8Text(ERenderDevice* device, const char* text, const EVector2& anchor, u32 hAlign,
                          u32 vAlign, EVector2* outEnd, const EMatrix4* transform, u32 pivotMode,
                          const EFontEffect* effect, bool normalised)
{
    u16* units = text ? new (std::nothrow) u16[std::strlen(text) + 1] : nullptr;
    // Null text and a failed allocation end the same way: nothing is drawn and the end is {0, 0}.
    if (!units) {
        if (outEnd)
            *outEnd = {0.0f, 0.0f};
        return;
    }
    ConvertUtf8(text, units);
    EVector2 at = anchor;
    DrawTextAligned(device, units, true, &at, hAlign, vAlign, outEnd, transform, pivotMode, effect, normalised);
    delete[] units;
}

void ERFont::DrawShadowedCopy(ERenderDevice* device, const void* text, bool wide, const EVector2& anchor,
                              u32 hAlign, u32 vAlign, EVector2* outEnd, bool normalised, f32 shadowOffset,
                              f32 shadowAlpha)
{
    // At least one pixel and a whole number of them: 0.3 becomes 1 and 2.7 becomes 2.
    const f32 offset = shadowOffset < 1.0f ? 1.0f : std::trunc(shadowOffset);
    // Whole pixels: in screen fractions of the renderer's screen when the text is placed in fractions.
    EVector2 step{offset, offset};
    if (normalised) {
        const EVector2 screen = RendererScreenSize();
        step = {offset / screen.x, offset / screen.y};
    }
    EVector2 shadowAnchor{anchor.x + step.x, anchor.y + step.y};

    f32 saved[4];
    // The shadow is drawn through the font's own colour, so that colour is saved and put back
    // before the text itself is drawn. The shadow goes first so that the text lands on top of it.
    std::memcpy(saved, mColour, sizeof(saved));
    SetColour(0.0f, 0.0f, 0.0f, shadowAlpha);
    DrawTextAligned(device, text, wide, &shadowAnchor, hAlign, vAlign, nullptr, nullptr, 0, nullptr, normalised);
    std::memcpy(mColour, saved, sizeof(saved));

    EVector2 at = anchor;
    EVector2 end{0.0f, 0.0f};
    // The reported end comes from this draw, not from the shadow, whose end would be off by the
    // step.
    DrawTextAligned(device, text, wide, &at, hAlign, vAlign, &end, nullptr, 0, nullptr, normalised);
    if (outEnd)
        *outEnd = end;
}

void ERFont::DrawTextShadowed(ERenderDevice* device, const u16* text, const EVector2& anchor, u32 hAlign,
                              u32 vAlign, EVector2* outEnd, bool normalised, f32 shadowOffset, f32 shadowAlpha)
{
    DrawShadowedCopy(device, text, true, anchor, hAlign, vAlign, outEnd, normalised, shadowOffset, shadowAlpha);
}

void ERFont::DrawTextShadowed8(ERenderDevice* device, const char* text, const EVector2& anchor, u32 hAlign,
                               u32 vAlign, EVector2* outEnd, bool normalised, f32 shadowOffset, f32 shadowAlpha)
{
    DrawShadowedCopy(device, text, false, anchor, hAlign, vAlign, outEnd, normalised, shadowOffset, shadowAlpha);
}

// ---- Glyph effects ---------------------------------------------------------------------------------------

void ERFont::ApplyGlyphEffect(EFontEffect* effect, EMatrix4& t, u32 index)
{
    if (!effect)
        return;
    const u8 p1 = effect->p1;
    const u8 p2 = effect->p2;
    const u8 p3 = effect->p3;
    switch (effect->kind) {
    case 1: {   // jitter
        // The seed depends on p1 alone, and p1 is replaced at the end, so a given starting p1
        // repeats the same jitter. The order of the random calls below is part of the result: x,
        // y, turn, enlargement, next p1.
        EffectSeed(u32(p1) | (u32(p1 ^ 0xA6u) << 16));
        // The offset lies within half of a either way: p2 = 128 gives a = 0.005, so up to 0.0025.
        // The turn below stays within pi / 32, about 5.6 degrees.
        const f32 a = f32(p2) / 25600.0f;
        t.m[12] += EffectRandom01() * a - a / 2.0f;
        t.m[13] += EffectRandom01() * a - a / 2.0f;
        EMatrix4::PreRotateZ(t, (2.0f * EffectRandom01() - 1.0f) * 0.09817477f);
        if (EffectRandom01() < 0.1f)
            EMatrix4::ScaleAxes(t, {1.3f, 1.3f, 1.3f});
        effect->p1 = u8(std::trunc(EffectRandom01() * 255.0f));
        break;
    }
    case 2:     // wave
        // p1 is the phase in 256 steps to a turn, as 256 * 1.40625 is 360 degrees. p3 sets the lag
        // between glyphs: 64 gives 15 steps, about 21 degrees. The height is p2 / 12800, so 128
        // gives 0.01.
        t.m[13] += std::sin((f32(p1) + f32(p3) * 0.234375f * f32(index)) * 1.40625f * kDegrees) * f32(p2) /
                   12800.0f;
        break;
    case 3: {   // bulge about the glyph at p3
        const s32 d = std::abs(s32(s8(p3)) - s32(index));
        if (d <= s32(p2)) {
            // p1 = 128 means no change, and the effect fades linearly with distance. With p1 = 192
            // and p2 = 1, the glyph at p3 is scaled by 1.5, its neighbours by 1.25, and those
            // further away are untouched.
            const f32 f = (128.0f + (f32(p1) - 128.0f) * f32(s32(p2) + 1 - d) / f32(s32(p2) + 1)) / 128.0f;
            EMatrix4::ScaleAxes(t, {f, f, f});
        }
        break;
    }
    case 4: {   // tumble
        f32 angle = f32(p1) / 256.0f * 360.0f;
        // p3 and p2 form a 16-bit count of 2-degree steps, and the low bit of p1 picks the
        // direction, so glyphs can spin opposite ways. The angle turns an axis within the text
        // plane, and the glyph is then tilted 45 degrees about that axis.
        const f32 turn = f32(u32(p3) * 256u + p2) * 2.0f;
        angle += (p1 & 1u) ? turn : -turn;
        angle = std::fmod(angle, 360.0f);
        EMatrix4 about;
        EMatrix4::SetRotationZ(about, angle * kDegrees);
        EVector3 axis;
        EMatrix4::TransformDirection(axis, EVector3{1.0f, 0.0f, 0.0f}, about);
        EMatrix4 rotation;
        EMatrix4::SetRotationAxis(rotation, axis, 45.0f * kDegrees);
        EMatrix4::Multiply(t, rotation, t);
        // Scrambles p1 for the next glyph, giving it another angle and perhaps another direction:
        // 0 becomes 0x49, which is odd and so turns the other way.
        effect->p1 = RotateLeft8(u8(RotateLeft8(p1, 2) ^ 0xA4u), 1);
        break;
    }
    case 5:     // reveal: glyphs from p3 on are hidden
        // The index starts at 1, so p3 = 4 leaves three characters showing. p3 is signed: zero or
        // a negative value hides the whole text. Hidden glyphs are still submitted, collapsed to
        // nothing by the zero scale.
        if (s32(index) >= s32(s8(p3))) {
            EMatrix4::ScaleRotation(t, 0.0f);
            t.m[12] = -10.0f;
            t.m[13] = -10.0f;
        }
        break;
    case 6:     // enlarge
        EMatrix4::ScaleRotation(t, 1.4f);
        break;
    case 7:
    case 8:     // rotate
        // p2 is the high byte and p3 the low byte of a signed 16-bit angle in which 32767 is one
        // radian: 0x4000 turns the glyph by about half a radian.
        EMatrix4::PreRotateZ(t, f32(s16(u16(p2 << 8 | p3))) / 32767.0f);
        break;
    default:
        break;
    }
}
