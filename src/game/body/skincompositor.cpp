/*
 * Builds one skin page in a private 32-bit work target, then writes it into the destination
 * texture. Compose stores the request in members, readies target and mask, lays down the base and
 * calls PaintLayers, which turns the description into an ordered list of slots. Each slot passes
 * through BlendLayer and BlendTexture, where its textures are loaded, measured and blended at the
 * place SlotRect gives. These steps share mPage, mSize, mPixels and mMask, so painting works only
 * from the point where Compose opens the target's pixels to the point where it clears mPixels.
 */
#include "body/skincompositor.h"

#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <new>

#include "body/kinpartatlas.h"
#include "body/skinblend.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rtexture.h"
#include "material/e_texturepixels.h"
#include "resource/e_resourcesets.h"
#include "text/e_format.h"

namespace {

constexpr u32 kWorkFormat = 1;                // 32-bit RGBA
constexpr u32 kNoSlot = kKinSlots;

// The page's tattoo region and the slot whose rectangle it takes; page 2 has none.
struct TattooLayer {
    s32 region;
    u32 slot;
};
// Indexed by page, while region indexes the description's tattoos: page 3 reads tattoo 2, because
// page 2 takes none. The negative region stops PaintLayers before it could use kNoSlot.
constexpr TattooLayer kTattooLayers[kKinPages] = { { 0, 8 }, { 1, 7 }, { -1, kNoSlot }, { 2, 15 } };

// A texture of the textures set with its platform texture, held for one layer.
class HeldTexture {
public:
    // Id 0 leaves both pointers null. A resource that is not an ERTexture leaves the platform
    // pointer null but is still held, so the destructor releases it. Width, Height and OddPalette
    // dereference the platform texture, so callers test Platform first.
    explicit HeldTexture(u32 id)
    {
        if (id == 0)
            return;
        mResource = gTextureSet.GetAndWait(id);
        ERTexture* texture = EStorableCast<ERTexture>(mResource);
        mPlatform = texture ? texture->GetPlatformTexture() : nullptr;
    }
    ~HeldTexture()
    {
        if (mResource != nullptr)
            mResource->Release();
    }
    HeldTexture(const HeldTexture&) = delete;
    HeldTexture& operator=(const HeldTexture&) = delete;

    ETexture* Platform() const { return mPlatform; }
    u32       Width() const { return mPlatform->GetDesc().width; }
    u32       Height() const { return mPlatform->GetDesc().height; }
    // Palettised at other than 8 bits a texel: the blend cannot read it.
    bool OddPalette() const { return mPlatform->GetDesc().hasPalette && mPlatform->GetDesc().bitsPerTexel != 8; }

private:
    EResource* mResource = nullptr;
    ETexture*  mPlatform = nullptr;
};

u32 SmallerExtent(u32 a, u32 b) { return a < b ? a : b; }

}   // namespace

void SkinCompositor::ComposeHighDetail(ERTexture* destination, u32 page, const KinDescription* description)
{
    Compose(destination, page, description, 0);
}

void SkinCompositor::ComposeGameDetail(ERTexture* destination, u32 page, const KinDescription* description)
{
    Compose(destination, page, description, 1);
}

void SkinCompositor::Diagnose(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EVsnprintf(mDiagnostic, kDiagnosticBytes, format, args);
    va_end(args);
    ++mDiagnostics;
}

void SkinCompositor::Release()
{
    if (mTarget != nullptr && gRenderer != nullptr) {
        // A frame in flight may still read the target.
        gRenderer->Sync();
        gRenderer->DestroyTexture(mTarget);
    }
    mTarget = nullptr;
    mPixels = nullptr;
    delete[] mMask;
    mMask = nullptr;
    delete mParts;
    mParts = nullptr;
}

// Reuses the target of an earlier page when its size still fits; the target is square, so its
// width alone decides. mSize must be set before the call.
bool SkinCompositor::PrepareTarget()
{
    if (mTarget != nullptr && mTarget->GetDesc().width != mSize) {
        gRenderer->Sync();
        gRenderer->DestroyTexture(mTarget);
        mTarget = nullptr;
    }
    if (mTarget == nullptr && gRenderer != nullptr) {
        ETextureDesc desc;
        desc.width = mSize;
        desc.height = mSize;
        desc.format = u8(kWorkFormat);
        desc.bitsPerTexel = 32;
        desc.name = "*skincompositor*";
        mTarget = gRenderer->CreateTexture(&desc);
    }
    if (mTarget == nullptr)
        return false;
    delete[] mMask;
    // One byte a pixel, left uninitialised here and zeroed by Compose. The cast keeps the product
    // of two 16-bit sizes unsigned; a size of 256 gives 65,536 bytes.
    mMask = new (std::nothrow) u8[u32(mSize) * mSize];
    return mMask != nullptr;
}

void SkinCompositor::Compose(ERTexture* destination, u32 page, const KinDescription* description, u32 gameDetail)
{
    mDestination = destination;
    mPage = page;
    mDescription = description;
    mGameDetail = gameDetail;
    ETexture* pageTexture = destination ? destination->GetPlatformTexture() : nullptr;
    if (description == nullptr || pageTexture == nullptr || page >= kKinPages)
        return;

    delete mParts;
    mParts = new (std::nothrow) KinParts();
    if (mParts == nullptr)
        return;
    mParts->Load(description->isMale);
    mParts->SetGameAssets(gameDetail);
    // PrepareTarget and SlotRect both work from this size, which is the plain atlas unit count for
    // game detail and a multiple of it for high detail.
    mSize = u16(kKinPageUnits * (gameDetail != 0 ? 1u : KinPageSizeFactor(1)));
    if (!PrepareTarget())
        return;
    mPalettised = pageTexture->GetDesc().hasPalette;
    mOuterOnAccessory = mParts->IsTorsoHood(description->outerLayerTorso, description->outerLayerTorsoStyle);
    mCollarOnAccessory = mParts->IsCollarHood(description->outerLayerTorso, description->outerLayerCollarStyle);

    if (page == kAccessoryPage) {
        ETexturePixels clear;
        if (clear.Begin(mTarget, ETexture::kAccessWrite))
            for (u32 y = 0; y < clear.Height(); ++y)
                std::memset(clear.Row(y), 0, u64(clear.Width()) * 4);
    } else {
        // Without a base the target keeps what the renderer made.
        CopyTextureFromResource(mParts->GetSkinPageTextureId(description->skinColor, description->bodyType, s32(page)),
                                mTarget);
    }

    {
        // This object goes out of scope before the final copy reads the target, so its access to
        // the pixels does not overlap with the copy.
        ETexturePixels pixels;
        if (!pixels.Begin(mTarget, ETexture::kAccessWrite))
            return;
        mPixels = pixels.Row(0);
        mPitch = pixels.Pitch();
        std::memset(mMask, 0, u64(mSize) * mSize);
        PaintLayers(*mParts);
        SkinPage target{ mPixels, mPitch, mSize, mMask };
        SkinMergeMask(target);
        // From here on BlendLayer does nothing; otherwise the pointer would outlive the access it
        // came from.
        mPixels = nullptr;
    }

    if (mPalettised)
        ConvertRgbaToIndexed(mTarget, pageTexture);
    else
        CopyRgbaToRgba(mTarget, pageTexture);
}

// The order of painting is the stacking order: the tattoo goes down first and the parts follow in
// list order, so a later slot is laid over an earlier one where they overlap.
void SkinCompositor::PaintLayers(const KinParts& parts)
{
    const TattooLayer& tattoo = kTattooLayers[mPage];
    if (tattoo.region >= 0) {
        const u32 id = parts.GetTattooTexture(tattoo.region, mDescription->tattoos[tattoo.region]);
        if (id != 0)
            BlendLayer(tattoo.slot, id, 0);
    }

    // Page 2 has the longest list, 7 + 1 + 6 = 14 slots, which bounds count.
    u32 slots[kKinSlots];
    u32 count = 0;
    auto add = [&](std::initializer_list<u32> list) {
        for (u32 slot : list)
            slots[count++] = slot;
    };
    switch (mPage) {
    case 0: add({ 8, 11, 14, 16, 18 }); break;
    case 1:
        add({ 7, 9 });
        // An outer torso that counts as a hood leaves this page and is painted on page 2 instead.
        // When only the collar does, slot 12 stays here and slot 13 goes to page 2.
        if (!mOuterOnAccessory)
            add({ 12 });
        break;
    case 2:
        add({ 2, 3, 4, 5, 6, 19, 25 });
        // One or the other, never both: SlotRect gives slots 12 and 13 the same rectangle on this
        // page.
        if (mOuterOnAccessory)
            add({ 12 });
        else if (mCollarOnAccessory)
            add({ 13 });
        add({ 0, 20, 21, 22, 23, 24 });
        break;
    default: add({ 15 }); break;
    }

    for (u32 i = 0; i < count; ++i) {
        const u32 slot = slots[i];
        const u32 texture = parts.GetTexture(slot, *mDescription);
        const u32 mask = parts.GetReflectionMask(slot, *mDescription);
        if (texture == 0)
            continue;
        // Absent textures are dropped before this test; otherwise a part with neither texture nor
        // mask would compare 0 with 0 and be reported.
        if (texture == mask) {
            Diagnose("Texture and ReflectionMask are the same for bodypart %s, index %i, texture-index %i!\n"
                     "  THIS MUST BE FIXED!\n",
                     KinParts::GetCategoryName(slot), int(mDescription->GetPartIndex(slot)),
                     int(mDescription->GetPartTexture(slot)));
            continue;
        }
        BlendLayer(slot, texture, mask);
    }
}

// Atlas rectangles are in page units, so they scale by the ratio of the work size to
// kKinPageUnits: at factor 2, an edge from 32 to 96 becomes 64 to 192. Slot 12 has two places, its
// atlas rectangle on page 1 and the accessory rectangle on page 2.
SkinCompositor::Rect SkinCompositor::SlotRect(u32 slot) const
{
    const KinAtlasRect& atlas = mPage == kAccessoryPage && (slot == 12 || slot == 13) ? KinAccessoryRect
                                                                                       : KinPartAtlas(slot);
    const u32 factor = mSize / kKinPageUnits;
    return Rect{ atlas.x0 * factor, atlas.y0 * factor, atlas.x1 * factor, atlas.y1 * factor };
}

void SkinCompositor::BlendLayer(u32 slot, u32 textureId, u32 maskId)
{
    if (mPixels == nullptr || mMask == nullptr)
        return;
    BlendTexture(slot, textureId, maskId);
}

void SkinCompositor::BlendTexture(u32 slot, u32 textureId, u32 maskId)
{
    const Rect rect = SlotRect(slot);
    u32        w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;

    HeldTexture texture(textureId);
    if (texture.Platform() == nullptr)
        return;
    if (texture.OddPalette()) {
        // Its texels are narrower than a byte: read as bytes they would run past the pixels. The image
        // tools expand only 8-bit palettes, so the layer is left out.
        Diagnose("Texture %08x is expected to be in 32-bit RGBA or 8-bit palletized format\n", textureId);
        return;
    }
    // A wrong size is reported but still painted from the rectangle's top left corner, cut to the
    // smaller extent: a 64x256 texture in a 128x128 rectangle covers 64x128. This keeps the blend
    // inside both the rectangle and the texture.
    if (texture.Width() != w || texture.Height() != h) {
        Diagnose("Texture %08x is expected to be %ix%i, but is %ix%i\n", textureId, int(w), int(h),
                 int(texture.Width()), int(texture.Height()));
        w = SmallerExtent(w, texture.Width());
        h = SmallerExtent(h, texture.Height());
    }

    // Declared out here so that the mask lasts until the blend. Destruction runs in reverse order,
    // so the pixel access goes before the texture is released.
    HeldTexture    mask(maskId);
    ETexturePixels maskPixels;
    SkinTexels     maskTexels;
    if (maskId != 0) {
        if (mask.Platform() == nullptr)
            return;
        if (mask.OddPalette()) {
            Diagnose("Reflection Texture %08x is expected to be in 32-bit RGBA or 8-bit palletized format\n", maskId);
            return;
        }
        // Unlike a size that misses the rectangle, this drops the layer: the blend takes one
        // common width and height for texture and mask.
        if (mask.Width() != texture.Width() || mask.Height() != texture.Height()) {
            Diagnose("Reflection Mask Texture %08x size (%ix%i) does not match texture %08x size (%ix%i).  "
                     "Aborting blend!\n",
                     maskId, int(mask.Width()), int(mask.Height()), textureId, int(texture.Width()),
                     int(texture.Height()));
            return;
        }
        if (mask.Width() != w || mask.Height() != h) {
            Diagnose("Reflection Texture %08x is expected to be %ix%i, but is %ix%i\n", maskId, int(w), int(h),
                     int(mask.Width()), int(mask.Height()));
            w = SmallerExtent(w, mask.Width());
            h = SmallerExtent(h, mask.Height());
        }
        if (!maskPixels.Begin(mask.Platform(), ETexture::kAccessRead) || !maskTexels.From(maskPixels))
            return;
    }

    ETexturePixels layerPixels;
    SkinTexels     layer;
    if (!layerPixels.Begin(texture.Platform(), ETexture::kAccessRead) || !layer.From(layerPixels))
        return;
    SkinPage page{ mPixels, mPitch, mSize, mMask };
    SkinBlendLayer(page, rect.x0, rect.y0, w, h, layer, maskId != 0 ? &maskTexels : nullptr, mPage == kAccessoryPage);
}

// Stands apart from Compose and needs no work target. The size test uses the edge that highDetail
// implies; the destination's own size is not looked at here.
u32 SkinCompositor::CopyBakedPage(ERTexture* destination, u32 id, u32 highDetail)
{
    ETexture* pageTexture = destination ? destination->GetPlatformTexture() : nullptr;
    if (pageTexture == nullptr || id == 0)
        return 0;
    if (destination->GetId() == id)
        return 1;
    const u32   edge = kKinPageUnits * KinPageSizeFactor(highDetail);
    HeldTexture baked(id);
    if (baked.Platform() == nullptr || baked.Width() != edge || baked.Height() != edge)
        return 0;
    return CopyTextureFromResource(id, pageTexture) != 0 ? 1u : 0u;
}
