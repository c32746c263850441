// Font resources: bitmap fonts of the "fonts" set, and the text they measure and draw.
//
// An ERFont owns its stored font data (EFontData: prepared pixel sizes, each with glyph pages and glyph
// records) and the text state drawing uses: the requested size (already times the first text scale), the
// spacing scale, the current size whose glyphs are drawn, the colour and the page whose shader was applied
// last. Users choose a size (SetSize), call Prepare (which loads the current size's page shaders and forgets
// the bound page) and set the colour before drawing; the state stays until changed. The font is used by one
// thread at a time.
//
// Text is one line of NUL-terminated 8-bit characters or 16-bit code units (the wide flag says which; UTF-8
// is converted to 16-bit units first). Glyphs are laid out left to right with letter spacing and pair
// spacing, optionally aligned on an anchor, with a drop shadow, a per-glyph transform and a per-glyph
// effect; a character without a glyph only advances the pen, a line feed is a character like any other.
// Drawing hands the device batches of at most 22 quads, page by page, applying each page's shader once per
// call, starting with the page already bound. A page whose shader is not resident (or has no pass) is not
// drawn; its glyphs still take their room. Layout in pixels (LayoutText) and in screen fractions
// (LayoutTextScreen: 0..1 across the camera's viewport, else the current camera's, else the renderer's
// screen) share one algorithm.
//
// FONT payload (resource header "FONT", version 10): the EFontData as an embedded object: u16 class
// versions of EFontData and EStorable, then its body (e_fontdata.h). A file without that header holds a
// NUL-terminated name, then the same. The data is read through a view of the payload's bytes only.
//
// Two process-wide text scales, both 1.0, multiply the requested size (the first) and divide the spacing
// scale (the first over the second); no text is laid out while either is 0.
#pragma once

#include <cstddef>

#include "font/e_fontdata.h"
#include "math/e_vector.h"
#include "resource/e_resource.h"

class ECamera;
class ERenderDevice;
struct EMatrix4;

// A per-glyph animation: kind, then three parameter bytes (kinds 7 and 8 read p2 and p3 as one signed
// 16-bit value, p2 the high byte). Kinds: 1 jitter, 2 wave, 3 bulge, 4 tumble, 5 reveal, 6 enlarge,
// 7 and 8 rotate; 0 and others do nothing.
struct EFontEffect {
    u8 kind;
    u8 p1;
    u8 p2;
    u8 p3;
};
static_assert(sizeof(EFontEffect) == 4, "effects are handed around as four bytes");

class ERFont : public EResource {
    E_STORABLE_DECLARE(ERFont)

public:
    static constexpr u32 kSignature = 0x464F4E54u;   // "FONT"
    static constexpr u32 kVersion = 10;
    static constexpr u32 kBatchQuads = 22;           // records submitted at once
    static constexpr u32 kMaxPages = 64;             // pages of a size that are drawn

    enum HAlign : u32 { kLeft = 0, kRight = 1, kCentre = 2 };
    enum VAlign : u32 { kTop = 0, kBottom = 1, kMiddle = 2 };   // 1 and 2 shift up by all or half the height

    static f32 sTextScale;          // multiplies the requested size
    static f32 sSecondTextScale;    // the spacing scale is multiplied by sTextScale / sSecondTextScale

    // Makes the fonts set create fonts: each with its id, read from the stream at its payload.
    static void InstallReader();

    ERFont();
    ~ERFont() override;             // releases the page shaders, then the data goes

    void ReadFromFile(EStream& stream) override;
    bool ReadPayload(EStream& stream, u32 size);   // false when the payload held no usable font data

    // ---- State ----
    // Sets the requested size (times the text scale) and spacing scale; a non-zero pick also chooses the
    // current size: an exact size, else the best by the selection rule (e_rfont.cpp).
    void SetSize(u32 pick, f32 size, f32 spacing);
    void Prepare();                 // the current size's page shaders requested; no page bound
    void LoadPageShaders();         // each page of the current size without its shader asks for it
    bool BindPage(ERenderDevice* device, s32 page);   // false when the page cannot be drawn
    void ReleasePageShaders();      // of every size

    const EFontData& GetData() const { return mData; }
    EFontData&       GetData() { return mData; }
    EFontSize*       GetCurrentSize() const { return mCurrentSize; }
    f32              GetRequestedSize() const { return mRequestedSize; }
    f32              GetSpacingScale() const { return mSpacingScale; }
    s32              GetBoundPage() const { return mBoundPage; }
    void             SetColour(f32 red, f32 green, f32 blue, f32 alpha);
    const f32*       GetColour() const { return mColour; }

    // ---- Text (e_fonttext.cpp) ----
    // Lays out text from position (and draws it when device is set); writes the end point to outEnd. The
    // camera is not used; transform is an optional glyph transform acting about the anchor (pivotMode not
    // 0) or each glyph's centre (0), effect an optional per-glyph effect.
    void LayoutText(const void* text, bool wide, bool snapX, bool snapY, const EVector2& position,
                    ERenderDevice* device, EVector2* outEnd, const ECamera* camera, const EMatrix4* transform,
                    const EVector2* anchor, u32 pivotMode, const EFontEffect* effect);
    // The same in screen fractions of the camera's (else the current camera's, else the renderer's) screen.
    void LayoutTextScreen(const void* text, bool wide, bool snapX, bool snapY, const EVector2& position,
                          ERenderDevice* device, EVector2* outEnd, const ECamera* camera,
                          const EMatrix4* transform, const EVector2* anchor, u32 pivotMode,
                          const EFontEffect* effect);
    EVector2 MeasureText(const void* text, bool wide, bool normalised, const ECamera* camera);  // (w, h)
    EVector2 MeasureText8(const char* text, bool normalised, const ECamera* camera);
    EVector2 MeasureText16(const u16* text, bool normalised, const ECamera* camera);
    f32      GetLineHeight(const ECamera* camera, bool normalised);

    // Aligns text on the anchor and draws it. A pixel-aligned size rounds the anchor in place along the
    // axes it aligns the far edge to (right, bottom), and the layout rounds the other axes.
    void DrawTextAligned(ERenderDevice* device, const void* text, bool wide, EVector2* anchor, u32 hAlign,
                         u32 vAlign, EVector2* outEnd, const EMatrix4* transform, u32 pivotMode,
                         const EFontEffect* effect, bool normalised);
    void DrawText16(ERenderDevice* device, const u16* text, const EVector2& anchor, u32 hAlign, u32 vAlign,
                    EVector2* outEnd, const EMatrix4* transform, u32 pivotMode, const EFontEffect* effect,
                    bool normalised);
    void DrawUtf8Text(ERenderDevice* device, const char* text, const EVector2& anchor, u32 hAlign, u32 vAlign,
                      EVector2* outEnd, const EMatrix4* transform, u32 pivotMode, const EFontEffect* effect,
                      bool normalised);
    // A black copy at shadowAlpha, offset by whole pixels (at least 1) right and down, then the text.
    void DrawTextShadowed(ERenderDevice* device, const u16* text, const EVector2& anchor, u32 hAlign,
                          u32 vAlign, EVector2* outEnd, bool normalised, f32 shadowOffset, f32 shadowAlpha);
    void DrawTextShadowed8(ERenderDevice* device, const char* text, const EVector2& anchor, u32 hAlign,
                           u32 vAlign, EVector2* outEnd, bool normalised, f32 shadowOffset, f32 shadowAlpha);

    static void SnapToPixels(EVector2& point, bool snapX, bool snapY);
    static void SnapToScreenPixels(EVector2& point, bool snapX, bool snapY, const ECamera* camera);
    // Changes a glyph transform by an effect for the glyph at 1-based position index; kinds 1 and 4 also
    // change the effect's p1 for the next glyph.
    static void ApplyGlyphEffect(EFontEffect* effect, EMatrix4& transform, u32 index);

    // The UTF-8 text as 16-bit units with the terminating NUL, into `out` of at least strlen + 1 units;
    // the units written, NUL included. A byte that starts no complete 1- to 3-byte sequence becomes U+FFFD.
    static u32 ConvertUtf8(const char* text, u16* out);
    static EVector2 ScreenSize(const ECamera* camera);   // the camera's, the current one's, the renderer's

    // Fonts live in MainHeap, 16-byte aligned.
    static void* operator new(std::size_t size);
    static void  operator delete(void* block);
    static void* operator new(std::size_t, void* where) { return where; }   // construction in place
    static void  operator delete(void*, void*) {}

private:
    struct Layout;
    void Lay(Layout& layout);
    void DrawShadowedCopy(ERenderDevice* device, const void* text, bool wide, const EVector2& anchor,
                          u32 hAlign, u32 vAlign, EVector2* outEnd, bool normalised, f32 shadowOffset,
                          f32 shadowAlpha);

    EFontData  mData;
    f32        mRequestedSize;
    f32        mSpacingScale;
    EFontSize* mCurrentSize;
    f32        mColour[4];
    s32        mBoundPage;
};
