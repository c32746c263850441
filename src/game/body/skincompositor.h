// The skin compositor: paints one of the four page textures of a character body.
//
// It lays the page's base skin, its tattoo and the textures of the clothing and accessory parts into their
// atlas rectangles (kinpartatlas.h) of a 32-bit work target, keeps a reflection mask a pixel (the layer's
// mask texture, or its alpha) and merges the mask's top three bits into the alpha, then copies the result
// into the page in the page's own format: quantised into its palette when it is palettised, the rows
// otherwise. Page 2, the accessory page, starts as transparent black and takes its layers' pixels as they
// are; the other pages blend their layers over the skin.
//
// The body makes one on the stack for each page it paints. The work target "*skincompositor*" comes from
// the renderer and goes back to it on `Release` (after the graphics processor is done with it). Diagnostics
// about the disc's textures are formatted, kept as the last diagnostic and change nothing but the skips and
// clamps they describe. Runs on the thread that builds the body.
#pragma once

#include "base/e_types.h"

class ERTexture;
class ETexture;
class KinParts;
struct KinDescription;

class SkinCompositor {
public:
    static constexpr u32 kDiagnosticBytes = 512;
    static constexpr u32 kAccessoryPage = 2;

    SkinCompositor() = default;
    ~SkinCompositor() { Release(); }
    SkinCompositor(const SkinCompositor&) = delete;
    SkinCompositor& operator=(const SkinCompositor&) = delete;

    void ComposeHighDetail(ERTexture* destination, u32 page, const KinDescription* description);
    void ComposeGameDetail(ERTexture* destination, u32 page, const KinDescription* description);
    // Paints the page; the destination keeps its format and size. Without a description, destination or
    // work target (or for a page above 3) the destination keeps its contents.
    void Compose(ERTexture* destination, u32 page, const KinDescription* description, u32 gameDetail);
    // The texture registered under `id` copied into the destination: 1 when copied or when the destination
    // already is that texture, 0 when it cannot be (no such texture, or not of the page's size).
    u32  CopyBakedPage(ERTexture* destination, u32 id, u32 highDetail);
    void Release();

    // Lays one part's texture (and reflection mask, 0 for none) into the slot's rectangle of the page being
    // painted; only while `Compose` holds the work target's pixels.
    void BlendLayer(u32 slot, u32 textureId, u32 maskId);

    u32         GetSize() const { return mSize; }
    const char* GetLastDiagnostic() const { return mDiagnostic; }
    u32         GetDiagnosticCount() const { return mDiagnostics; }

private:
    struct Rect {
        u32 x0, y0, x1, y1;
    };

    void Diagnose(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool PrepareTarget();
    void PaintLayers(const KinParts& parts);
    Rect SlotRect(u32 slot) const;
    void BlendTexture(u32 slot, u32 textureId, u32 maskId);

    u16                    mSize = 256;
    u32                    mPalettised = 0;
    ETexture*              mTarget = nullptr;
    u8*                    mPixels = nullptr;
    u32                    mPitch = 0;
    u32                    mGameDetail = 0;
    const KinDescription*  mDescription = nullptr;
    ERTexture*             mDestination = nullptr;
    u32                    mPage = 0;
    u8*                    mMask = nullptr;
    KinParts*              mParts = nullptr;
    u32                    mOuterOnAccessory = 0;    // the outer torso, or else its collar, on page 2
    u32                    mCollarOnAccessory = 0;
    char                   mDiagnostic[kDiagnosticBytes] = {};
    u32                    mDiagnostics = 0;
};
