// The portrait maker (see body/kinimagemaker.h).
#include "body/kinimagemaker.h"

#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "body/kinbody.h"
#include "graphics/e_camera.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_rendertarget.h"
#include "graphics/e_texture.h"
#include "material/e_colorquantizer.h"
#include "material/e_texturepixels.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"
#include "sdk_mtx.h"
#include "capture/eyecapture.h"

namespace {

// Render copies these as the target's clear colour, and IsKeyColour32 and IsKeyColour16 recognise
// it later. A change here needs matching limits in both tests, or the background stays opaque.
constexpr f32 kKeyColour[3] = {1.0f, 0.0f, 1.0f};   // magenta, as fractions of full intensity
// Clip distances for the camera. The default eye is about 1.62 from its target, well inside the
// 0.05 to 5 range.
constexpr f32 kNear = 0.05f;
constexpr f32 kFar = 5.0f;
constexpr u32 kQuantiserColours = 255;                    // one palette entry stays for transparency
// The quantiser's pool grows with the width alone, not the area: a width of 64 gives 64 * 512 =
// 32768.
constexpr u32 kQuantiserPoolPerColumn = 512;

// The default rig: colours and directions before normalising; light 3 is black and not counted.
struct RigLight {
    f32 colour[3];
    f32 direction[3];
};
constexpr RigLight kRig[3] = {
    {{0.6f, 0.6f, 0.8f}, {-1.0f, -1.0f, -1.1f}},
    {{0.9f, 0.9f, 0.8f}, {1.0f, -1.0f, 0.0f}},
    {{1.2f, 1.2f, 1.2f}, {1.0f, 1.0f, 0.5f}},
};
// Used for all three channels, giving a grey ambient light.
constexpr f32 kAmbient = 0.1f;
constexpr f32 kDefaultEye[3] = {-0.23f, 1.6f, 1.62f};
constexpr f32 kDefaultTarget[3] = {0.02f, 0.0f, 1.67f};
constexpr f32 kUp[3] = {0.0f, 0.0f, 1.0f};
constexpr f32 kDefaultFieldOfView = 14.0f;

// Depth 8 gives an indexed texture with 256 palette entries of 32 bits, 16 a 16-bit one, and any
// other value 32-bit RGBA. Sizes are cut to 16 bits, so an edge must stay below 65536. The caller
// owns the result, which is null without a renderer.
ETexture* NewTexture(const char* name, u32 width, u32 height, u32 depth, u32 flags = 0)
{
    if (!gRenderer)
        return nullptr;
    ETextureDesc desc;
    desc.name = name;
    desc.flags = flags;
    desc.width = u16(width);
    desc.height = u16(height);
    desc.levelCount = 1;
    if (depth == 8) {
        desc.format = u8(KinImageMaker::kFormatIndexed);
        desc.bitsPerTexel = 8;
        desc.hasPalette = 1;
        desc.paletteEntries = 256;
        desc.paletteBits = 32;
    } else if (depth == 16) {
        desc.format = u8(KinImageMaker::kFormat16);
        desc.bitsPerTexel = 16;
    } else {
        desc.format = u8(KinImageMaker::kFormatRgba);
        desc.bitsPerTexel = 32;
    }
    return gRenderer->CreateTexture(&desc);
}

// Hands a texture back to the renderer once the graphics processor is done with it.
void HandBack(ETexture* texture)
{
    if (!texture || !gRenderer)
        return;
    gRenderer->Sync();
    gRenderer->DestroyTexture(texture);
}

// Red lands in the top byte, where IsKeyColour32 looks for it, and alpha in the lowest.
u32 ReadRgba(const u8* p) { return EBE::Read32(p); }   // bytes red, green, blue, alpha

EVector3 Vector(const f32* v) { return EVector3{v[0], v[1], v[2]}; }

} // namespace

// Indexed by capture slot: each entry holds the pose, eye, target and field of view that
// MakeCapturePortraits passes to SetCamera.
const KinImageMaker::CaptureCamera KinImageMaker::kCaptureCameras[kCaptureSlots] = {
    {0xF656BBBF, {-0.821f, 0.24f, 1.724f}, {-0.188f, 0.081f, 1.441f}, 50.488f},
    {0x6F5FEA05, {1.143f, 0.336f, 1.461f}, {0.174f, 0.004f, 1.485f}, 32.528f},
    {0x1858DA93, {0.789f, -0.301f, 1.32f}, {0.037f, 0.023f, 1.525f}, 32.528f},
    {0x863C4F30, {0.293f, -1.291f, 0.48f}, {0.171f, -0.22f, 0.913f}, 17.352f},
    {0xF13B7FA6, {0.235f, -0.413f, -0.646f}, {-0.074f, -0.067f, 0.932f}, 43.807f},
};

KinImageMaker::KinImageMaker() { SetDefaults(); }

KinImageMaker::~KinImageMaker()
{
    // The parts are borrowed from a body or caller, so the pointers are forgotten and nothing is
    // deleted.
    std::memset(mParts, 0, sizeof mParts);
    mPlayer.FreeAll();
}

void KinImageMaker::SetDefaults()
{
    // The default size is the small one, so MakeImage takes the supersampled path until
    // SetImageSize changes it.
    mWidth = mHeight = kSmallSize;
    mDepth = 8;
    mRig = 0;
    std::memcpy(mEye, kDefaultEye, sizeof mEye);
    std::memcpy(mTarget, kDefaultTarget, sizeof mTarget);
    std::memcpy(mUp, kUp, sizeof mUp);
    mFieldOfView = kDefaultFieldOfView;
    mPose = kDefaultPose;
    // Starting from a fresh set clears any light left from earlier settings before the rig is
    // filled in.
    mLights = KinLightSet();
    mLights.ambient[0] = mLights.ambient[1] = mLights.ambient[2] = kAmbient;
    for (u32 i = 0; i < 3; ++i) {
        std::memcpy(mLights.directional[i].colour, kRig[i].colour, sizeof kRig[i].colour);
        Vec direction = {kRig[i].direction[0], kRig[i].direction[1], kRig[i].direction[2]};
        // The rig's directions are not unit length: {1, -1, 0} becomes about {0.707, -0.707, 0}.
        PSVECNormalize(&direction, &direction);
        mLights.directional[i].direction[0] = direction.x;
        mLights.directional[i].direction[1] = direction.y;
        mLights.directional[i].direction[2] = direction.z;
    }
    mLights.directionalCount = 3;
    mLights.pointCount = 0;
}

void KinImageMaker::Reset()
{
    std::memset(mParts, 0, sizeof mParts);
    SetDefaults();
}

// Stores the pointer only, so the part must outlive every render that uses it. A slot out of range
// is ignored.
void KinImageMaker::SetPart(u32 slot, EIStaticModel* part)
{
    if (slot < kSlots)
        mParts[slot] = part;
}

void KinImageMaker::SetPartsFromBody(const KinBody* body)
{
    if (!body)
        return;
    // Only the portrait slots are replaced, and an empty body slot overwrites an old part with
    // null. Parts set by SetPart in other slots remain.
    for (u32 slot : kPortraitSlots)
        mParts[slot] = body->GetPart(slot);
}

// Nothing is checked here; Render returns null for a zero edge.
void KinImageMaker::SetImageSize(u32 width, u32 height, u32 depth)
{
    mWidth = width;
    mHeight = height;
    mDepth = depth;
}

// The eye, target and up pointers must be valid, as each is copied without a null test. The camera
// and pose stay in force for later images until changed.
void KinImageMaker::SetCamera(u32 pose, const f32* eye, const f32* target, const f32* up, f32 fieldOfView)
{
    mPose = pose;
    std::memcpy(mEye, eye, sizeof mEye);
    std::memcpy(mTarget, target, sizeof mTarget);
    std::memcpy(mUp, up, sizeof mUp);
    mFieldOfView = fieldOfView;
}

// ---- Key colour -------------------------------------------------------------------------------------

bool KinImageMaker::IsKeyColour32(u32 rgba)
{
    const u32 red = rgba >> 24, green = (rgba >> 16) & 0xFF, blue = (rgba >> 8) & 0xFF;
    // The limits leave room for key pixels that are not pure: red and blue need at least 162 and
    // green at most 2. 0xFF00FFFF and 0xA200A2FF pass, 0xA100FFFF does not. Alpha plays no part.
    return red >= 0xA2 && green <= 2 && blue >= 0xA2;
}

bool KinImageMaker::IsKeyColour16(u16 pixel)
{
    // Each 5-bit channel is scaled by 8, so full intensity is 31 * 8 = 248. Red and blue pass from
    // 25 (200) up and green passes at 0 or 1; 0x7C1F is a key pixel. The top bit is ignored.
    const u32 red = u32((pixel >> 10) & 0x1F) << 3, green = u32((pixel >> 5) & 0x1F) << 3, blue = u32(pixel & 0x1F) << 3;
    return red >= 200 && green <= 8 && blue >= 200;
}

// ---- Rendering --------------------------------------------------------------------------------------

ETexture* KinImageMaker::MakeImage()
{
    // Both edges must be the small size; an image with only one such edge is rendered directly.
    if (mWidth == kSmallSize && mHeight == kSmallSize)
        return MakeSmallImage();
    return Render();
}

// Draws the parts off screen, copies the target into a temporary texture and lets
// ComposeFinalImage build the texture that is returned. The caller owns that texture; null means a
// step failed.
ETexture* KinImageMaker::Render()
{
    if (!gRenderer || mWidth == 0 || mHeight == 0)
        return nullptr;
    ERenderDevice* device = gRenderer->GetDevice(0);
    if (!device)
        return nullptr;
    EViewCamera camera;

    // The off-screen target, cleared to the key colour whenever it is selected.
    gRenderer->Sync();
    u32 description[ERenderTargetBase::kDescriptionWords] = {mWidth, mHeight, 3, 0, 0, 0, 0, 1};
    // The description is made of integer words, so the floats go in as bit patterns. A plain
    // assignment would turn 1.0f into the integer 1.
    std::memcpy(&description[3], &kKeyColour[0], 4);
    std::memcpy(&description[4], &kKeyColour[1], 4);
    std::memcpy(&description[5], &kKeyColour[2], 4);
    ERenderTargetBase* target = gRenderer->CreateRenderTarget(description);
    if (!target) {
        // The device was already obtained, so this early exit has to give it back.
        gRenderer->ReleaseDevice(device);
        return nullptr;
    }
    camera.SetPerspective(mFieldOfView, 1.0f, kNear, kFar);
    camera.SetTarget(target, 0);
    camera.SetLookAt(Vector(mEye), Vector(mTarget), Vector(mUp));
    camera.Apply(device);
    if (sModelShader)
        sModelShader(device);

    // The target's selection has cleared the whole view to the key colour (its clear colour). A key-coloured
    // quad over it, as the console drew, would come out at half strength through an untextured stage and
    // no longer count as key colour, so none is drawn. Then the lit, posed parts.
    ELightBlock lights;
    mLights.ToLightBlock(&lights);
    device->SetLights(&lights);

    // Only rig 1 selects the second skeleton; any other value falls back to the first.
    mPlayer.SetCharacter(kSkeletons[mRig == 1 ? 1 : 0], 0, 0);
    mPlayer.StartTrack(1, mPose);
    mPlayer.globalScale = kPoseScale;
    // Set before EvaluatePose so that the new track and scale are evaluated afresh, since the same
    // player serves one portrait after another.
    mPlayer.forceReevaluation = 1;
    EMatrix4 origin;
    EMatrix4::SetIdentity(origin);
    mPlayer.EvaluatePose(origin, 0);
    KinBody::DrawPartList(device, mParts, mPlayer.GetBoneMatrices(), mPlayer.GetBoneCount());
    // Back to the screen: the target takes the drawn picture, and the device keeps no target that is
    // about to go.
    camera.SetTarget(nullptr, 0);
    device->SetRenderTarget(nullptr, 0);
    gRenderer->ReleaseDevice(device);
    gRenderer->Sync();

    // A 32-bit copy takes the target's texels as they are, in the device layout; a 16-bit one is converted.
    const u32 bits = mDepth == 16 ? 16 : 32;
    // Depth 8 is also copied at 32 bits, because the quantiser in ComposeFinalImage needs full
    // colour pixels.
    ETexture* rendered = NewTexture("*KinImageMaker_temp*", mWidth, mHeight, bits, bits == 32 ? ETextureDesc::kTiled : 0);
    ETexture* result = nullptr;
    // The target's copy comes out top row first, upright: it is not turned over (the console's came out
    // the other way up and was turned).
    if (rendered && target->CopyTo(rendered))
        result = ComposeFinalImage(rendered);
    // The final image is a separate texture, so the temporary goes back on success and failure
    // alike.
    HandBack(rendered);
    gRenderer->DestroyRenderTarget(target);
    return result;
}

// Renders at twice the edge and halves the picture, which smooths its edges. The detour uses 32
// bits whatever depth was asked for; the requested depth is applied only in the last
// ComposeFinalImage.
ETexture* KinImageMaker::MakeSmallImage()
{
    const u32 depth = mDepth;
    SetImageSize(2 * kSmallSize, 2 * kSmallSize, 32);
    ETexture* rendered = Render();
    // Restored before the failure test, so the caller's size and depth survive a failed render.
    SetImageSize(kSmallSize, kSmallSize, depth);
    if (!rendered)
        return nullptr;
    ETexture* halved = NewTexture("*KinImageMaker_half*", kSmallSize, kSmallSize, 32);
    ETexture* result = nullptr;
    // Render has already turned the background into 0, which IsKeyColour32 does not accept. The
    // second ComposeFinalImage can clear the background only if the halved picture has it in the
    // key colour again.
    if (halved && DownsampleRgba2x(rendered, halved, kHalvingAlphaFloor, kKeyBackground))
        result = ComposeFinalImage(halved);
    HandBack(halved);
    HandBack(rendered);
    return result;
}

// ---- Composing --------------------------------------------------------------------------------------

ETexture* KinImageMaker::ComposeFinalImage(ETexture* rendered) const
{
    ETexture* final = NewTexture("*KinImageMaker_final*", mWidth, mHeight, mDepth);
    if (!final)
        return nullptr;
    ETexturePixels from, to;
    if (!rendered || !from.Begin(rendered, ETexture::kAccessRead) || !to.Begin(final, ETexture::kAccessWrite) ||
        from.Width() < mWidth || from.Height() < mHeight) {
        // Access to the pixels is ended before the texture is destroyed. The source is left alone,
        // as it belongs to the caller.
        to.End();
        HandBack(final);
        return nullptr;
    }
    if (mDepth == 16) {
        for (u32 y = 0; y < mHeight; ++y)
            for (u32 x = 0; x < mWidth; ++x) {
                const u16 pixel = EBE::Read16(from.Row(y) + x * 2);
                // Key pixels become 0 and all others keep their 16 bits unchanged, the top one
                // included.
                EBE::Write16(to.Row(y) + x * 2, IsKeyColour16(pixel) ? u16(0) : pixel);
            }
        return final;
    }
    if (mDepth != 8) {
        for (u32 y = 0; y < mHeight; ++y)
            for (u32 x = 0; x < mWidth; ++x) {
                const u32 pixel = ReadRgba(from.Row(y) + x * 4);
                // Any pixel that is not key is made fully opaque: 0x80402000 becomes 0x804020FF,
                // while 0xFF00FFFF becomes 0.
                EBE::Write32(to.Row(y) + x * 4, IsKeyColour32(pixel) ? 0u : pixel | 0xFFu);
            }
        return final;
    }
    EColorQuantizer quantiser;
    // The palette must have at least 256 entries: up to 255 colours plus the transparent one
    // written after them.
    if (to.PaletteEntries() <= kQuantiserColours ||
        !quantiser.Init(kQuantiserColours, mWidth * kQuantiserPoolPerColumn, nullptr, nullptr, 1)) {
        to.End();
        HandBack(final);
        return nullptr;
    }
    for (u32 y = 0; y < mHeight; ++y)
        for (u32 x = 0; x < mWidth; ++x)
            quantiser.AddPixel(from.Row(y) + x * 4);
    quantiser.BuildPalette();
    const u32 colours = quantiser.GetPaletteSize();
    for (u32 k = 0; k < colours; ++k) {
        u8* entry = to.Palette() + k * 4;
        quantiser.GetPaletteColor(k, entry);
        // Alpha is written after the colour so that each quantised entry is opaque.
        entry[3] = 0xFF;
    }
    // The transparent entry follows the last colour in use, so its index varies: with 40 colours
    // it is 40, with the full 255 it is 255.
    std::memset(to.Palette() + colours * 4, 0, 4);
    for (u32 y = 0; y < mHeight; ++y)
        for (u32 x = 0; x < mWidth; ++x) {
            const u8* pixel = from.Row(y) + x * 4;
            // The top row and the right column are background too: the halving leaves a seam there.
            const bool key = y == 0 || x == mWidth - 1 || IsKeyColour32(ReadRgba(pixel));
            // The index fits a byte because the quantiser was limited to 255 colours.
            to.Row(y)[x] = u8(key ? colours : quantiser.MapColor(pixel));
        }
    return final;
}

// ---- Camera capture ---------------------------------------------------------------------------------

void KinImageMaker::MakeCapturePortraits()
{
    // Parts and rig must be set beforehand. The size, depth, camera and pose set here are not
    // restored afterwards.
    SetImageSize(kCaptureSize, kCaptureSize, kCaptureDepth);
    for (u32 slot = 0; slot < kCaptureSlots && s32(slot) < EyeCapture::GetSlotCount(); ++slot) {
        // A slot that already has its camera picture is left untouched.
        if (!EyeCapture::SlotLacksCameraPicture(s32(slot)))
            continue;
        const CaptureCamera& c = kCaptureCameras[slot];
        SetCamera(c.pose, c.eye, c.target, kUp, c.fieldOfView);
        ETexture* picture = MakeImage();
        // A failed portrait leaves its slot as it was, and the remaining slots are still tried.
        if (!picture)
            continue;
        EyeCapture::SetSlotPortrait(s32(slot), picture);
        // The texture is destroyed straight after the call, so SetSlotPortrait has to take what it
        // needs before it returns.
        HandBack(picture);
    }
}
