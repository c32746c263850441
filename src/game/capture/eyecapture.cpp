/*
 * Turns frames of a camera device into a small filtered picture, draws it, and keeps copies in
 * five picture slots that are saved and loaded as user data chunks. OnCameraFrame parks one frame;
 * RenderFrame draws it into the raw picture and runs the filter chain from a copy of that into the
 * shown picture; CopyToSlot copies the shown picture into a slot's shader texture. Init makes the
 * filter chain and asks for the slot shaders, Open makes the pictures and opens the device, and
 * Close and Shutdown undo these.
 */
#include "capture/eyecapture.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_camera.h"
#include "graphics/e_gxtexture.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_rendertarget.h"
#include "graphics/e_shaderpass.h"
#include "input/e_cameradevice.h"
#include "material/e_imagefilters.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "material/e_texturepixels.h"
#include "resource/e_resourcesets.h"
#include "text/e_log.h"

namespace EyeCapture {
namespace {

// Stage 0 carries the hue, saturation and value settings and the fun frame callback; stages 1 to 4
// belong to the chosen filter.
constexpr u32 kStageCount = 5;
constexpr u32 kMaxSlotEntries = 5;
// In RGB5A3 the top bit set means five bits each of red, green and blue and no alpha; alone, with
// the colour bits zero, it is opaque black.
constexpr u16 kOpaqueBit = 0x8000;

// The picture slots' shaders; the first of each is the one the screens show and whose texture holds the
// slot's picture.
struct SlotEntry {
    u32        id;
    EResource* shader;
    // Set once the load was asked for. With a null shader it means the load had not finished at
    // the last look.
    bool       requested;
};
struct Slot {
    SlotEntry entries[kMaxSlotEntries];
    s32       count;
    s32       mode;
};

// The number after each list is the count that the loops and index checks go by, so it has to
// match the ids listed before it.
Slot gSlots[kSlotCount] = {
    {{{0x42e28f80, nullptr, false}, {0xb6af9e0b, nullptr, false}}, 2, kSlotEmpty},
    {{{0xdbebde3a, nullptr, false}, {0x53ddd9a6, nullptr, false}, {0xe5f1ef09, nullptr, false}}, 3, kSlotEmpty},
    {{{0xaceceeac, nullptr, false}, {0x8c629185, nullptr, false}, {0x96fe734a, nullptr, false},
      {0x9f3a1d14, nullptr, false}, {0x445f4177, nullptr, false}}, 5, kSlotEmpty},
    {{{0x32887b0f, nullptr, false}, {0xe7823004, nullptr, false}, {0x9a701e72, nullptr, false},
      {0xcb988d58, nullptr, false}}, 4, kSlotEmpty},
    {{{0x458f4b99, nullptr, false}, {0x818a9949, nullptr, false}, {0xd6b4f378, nullptr, false},
      {0xb57d8174, nullptr, false}, {0xf36af9f5, nullptr, false}}, 5, kSlotEmpty},
};

// A frame's position here is its index for SetFunFrame and its bit in kFunFrameUnlocks, so
// reordering the ids changes what a selection or an unlock means.
constexpr u32 kFunFrameIds[kFunFrameCount] = {
    0x982f707b, 0x012621c1, 0x76211157, 0xe84584f4, 0x9f42b462, 0x064be5d8,
    0x714cd54e, 0xe1f3c8df, 0x96f4f849, 0xf63371ac, 0x8134413a, 0x183d1080,
};

// Fun frames 0-1, 2-3, 4-5, 6-7 and 8-10 unlock with the first one to five slots.
constexpr u32 kFunFrameUnlocks[kSlotCount] = {0x3, 0xC, 0x30, 0xC0, 0x700};

struct State {
    s32          deviceHandle = CameraDevice::kNoDevice;
    void*        pendingFrame = nullptr;
    // The frame whose load was last asked for, which can lag behind the selected one; -1 means
    // none. funFrame stays null until that load has been found finished.
    s32          funFrameRequested = -1;
    s32          funFrameSelected = -1;
    s32          filterSelected = -1;
    u32          filterDirty = 0;
    u32          picturesCreated = 0;
    ETexture*    shownPicture = nullptr;
    ETexture*    rawPicture = nullptr;
    EResource*   funFrame = nullptr;
    void       (*deviceLostCallback)() = nullptr;
    // Says that the remembered exposure still has to be sent to a device.
    u32          exposurePending = 0;
    f32          exposureRemembered = -1.0f;
    EFilterStep  stage0;
    // Static storage, because WriteChunk hands out a pointer to it that must outlive the call, and
    // because ReadChunk keeps the saved slot modes here for the slot chunks that follow.
    u8           settingsRecord[kSettingsBytes] = {};
};
State gState;

bool ValidSlot(s32 slot) { return slot >= 0 && slot < kSlotCount; }

ETexture* NewPicture(u32 width, u32 height, u32 flags = 0)
{
    if (!gRenderer)
        return nullptr;
    ETextureDesc desc;
    desc.width = u16(width);
    desc.height = u16(height);
    desc.format = 130;   // RGB5A3
    desc.bitsPerTexel = 16;
    desc.flags = flags;
    return gRenderer->CreateTexture(&desc);
}

void ReleasePicture(ETexture*& texture)
{
    // The pointer is taken by reference and cleared even without a renderer, so a second release
    // does nothing.
    if (texture && gRenderer)
        gRenderer->DestroyTexture(texture);
    texture = nullptr;
}

// A new picture keeps whatever its memory held; the handheld can show and save it, so it starts opaque black.
ETexture* NewBlackPicture()
{
    ETexture* picture = NewPicture(kPictureSize, kPictureSize);
    ETexturePixels pixels;
    if (picture && pixels.Begin(picture, ETexture::kAccessWrite))
        for (u32 y = 0; y < pixels.Height(); ++y)
            for (u32 x = 0; x < pixels.Width(); ++x)
                EBE::Write16(pixels.Row(y) + x * 2, kOpaqueBit);
    return picture;
}

// The filters write bare colour fields; a picture the screens draw as RGB5A3 needs its top bit, or its
// fields read as four-bit colours under an alpha.
void MakeOpaque(ETexture* picture)
{
    ETexturePixels pixels;
    if (!picture || !pixels.Begin(picture, ETexture::kAccessWrite))
        return;
    for (u32 y = 0; y < pixels.Height(); ++y)
        for (u32 x = 0; x < pixels.Width(); ++x) {
            // Full green written bare is 0x03E0, which RGB5A3 would read as alpha 0 and thus
            // invisible; with the bit it is 0x83E0, opaque full green.
            u8* p = pixels.Row(y) + x * 2;
            EBE::Write16(p, u16(EBE::Read16(p) | kOpaqueBit));
        }
}

// The slot entry's shader, once its load has finished (the load's reference is the entry's).
ERShader* EntryShader(SlotEntry& entry)
{
    // While the entry has no shader each call looks the id up again, so a finished load is picked
    // up without a callback. Null means not there yet or never asked for.
    if (!entry.shader && entry.requested)
        entry.shader = gShaderSet.FindById(entry.id);
    return static_cast<ERShader*>(entry.shader);
}

// Entry 0's first stage texture is the slot's storage. The caller checks the slot index.
ERTexture* SlotTextureResource(s32 slot)
{
    ERShader* shader = EntryShader(gSlots[slot].entries[0]);
    return shader ? shader->GetStageTexture(0) : nullptr;
}

// The setters change gState.stage0 and then send the whole step, so the callback and the other
// colour values go along unchanged.
void WriteStage0()
{
    SetFilterStep(0, gState.stage0);
}

void SetStage(s32 index, u32 kind, void (*fill)(EFilterParams&))
{
    EFilterStep step;
    step.type = kind;
    ClearFilterParams(&step.params);
    if (fill)
        fill(step.params);
    SetFilterStep(index, step);
}

// Hue is a turn in degrees and the other two are factors, so 0, 1, 1 leaves the colours as they
// are.
void SetHsv(EFilterParams& p, f32 hue, f32 saturation, f32 value)
{
    p.hueShift = hue;
    p.saturationScale = saturation;
    p.valueScale = value;
}

void PlainCopyState(ERenderDevice* device) { EyeCapture::SetScreenSpaceState(device); }

const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const f32 kCorner0[2] = {0.0f, 0.0f};
const f32 kCorner1[2] = {1.0f, 1.0f};

// Draws through `draw` (device state for a plain textured copy already set) into a new render target of
// the size and copies what was drawn into `into`; false when no target or device could be had.
template <class Draw>
bool DrawIntoPicture(u32 width, u32 height, ETexture* into, Draw draw)
{
    // Callers may pass the result of NewPicture unchecked: a null picture ends here with false.
    if (!gRenderer || !into)
        return false;
    const u32 description[8] = {width, height, 0, 0, 0, 0, 0, 1};
    gRenderer->Sync();
    ERenderTargetBase* target = gRenderer->CreateRenderTarget(description);
    ERenderDevice* device = target ? gRenderer->GetDevice(0) : nullptr;
    bool copied = false;
    if (device) {
        // A view camera: it sets the viewport to the target, which screen-space rectangles are drawn over.
        EViewCamera camera;
        camera.SetTarget(target, 5);
        camera.Apply(device);
        PlainCopyState(device);
        draw(device);
        // Unbinds the last source texture, because callers may destroy it right after this
        // returns.
        device->SetTexture(nullptr, 0);
        // The device keeps no target that is about to go; the drawing is done before the copy.
        camera.SetTarget(nullptr, 0);
        device->SetRenderTarget(nullptr, 0);
        gRenderer->ReleaseDevice(device);
        gRenderer->Sync();
        copied = target->CopyTo(into) != 0;
    }
    // Reached also when the target was made but no device was had.
    if (target)
        gRenderer->DestroyRenderTarget(target);
    return copied;
}

// Copies the bytes of level 0 of `from` into `to` (both 16-bit pictures), at most the smaller picture.
void CopyPictureBytes(ETexture* from, ETexture* to)
{
    ETexturePixels source, destination;
    if (!source.Begin(from, ETexture::kAccessRead) || !destination.Begin(to, ETexture::kAccessWrite))
        return;
    const u32 rows = source.Height() < destination.Height() ? source.Height() : destination.Height();
    // Rows are copied one by one by width, so the two pictures may differ in pitch.
    const u32 width = source.Width() < destination.Width() ? source.Width() : destination.Width();
    for (u32 y = 0; y < rows; ++y)
        std::memcpy(destination.Row(y), source.Row(y), width * 2);
}

// The camera frame's central 16 x 15 tiles drawn into a 128 x 128 target, turned upside down along y, and
// copied into the raw picture.
void CaptureFrame(void* frame)
{
    const u8* bytes = static_cast<const u8*>(frame);
    ETexture* tiles[15][16] = {};
    for (u32 r = 0; r < 15; ++r)
        for (u32 c = 0; c < 16; ++c) {
            // Tile columns 2..17 of the 20: the central 256 of the 320 pixel columns.
            tiles[r][c] = NewPicture(16, 16, ETextureDesc::kTiled);
            ETexture* tile = tiles[r][c];
            if (!tile)
                continue;
            tile->BeginAccess(ETexture::kAccessWrite);
            u32 pitch = 0, rows = 0;
            u8* texels = static_cast<u8*>(tile->GetLevelPixels(0, &pitch, &rows));
            // The 1024 bytes skip two tiles of 16 x 16 texels at 2 bytes each, 512 bytes a tile. A
            // tile with too little room is left unfilled.
            if (texels && u64(pitch) * rows >= kTileBytes)
                std::memcpy(texels, bytes + r * kTileRowBytes + 1024 + c * kTileBytes, kTileBytes);
            tile->EndAccess();
        }
    // The tiles cover 256 x 240 pixels and are scaled into the square picture, as the corners are
    // fractions of the target and not pixels.
    DrawIntoPicture(kPictureSize, kPictureSize, gState.rawPicture, [&](ERenderDevice* device) {
        static const f32 kUv0[2] = {0.0f, 0.0f};
        static const f32 kUv1[2] = {1.0f, 1.0f};
        for (s32 r = 14; r >= 0; --r)
            for (u32 c = 0; c < 16; ++c) {
                // Frame row 14 lands at the top (y0 = 0) and row 0 at 14/15. Each tile is flipped
                // as well: corner0, which takes the texture's v = 0, is the lower edge, for row 14
                // at y = 1/15.
                const f32 x0 = f32(c) / 16.0f, y0 = f32(14 - r) / 15.0f;
                const f32 corner0[2] = {x0, y0 + 1.0f / 15.0f};
                const f32 corner1[2] = {x0 + 1.0f / 16.0f, y0};
                device->SetTexture(tiles[r][c], 0);
                device->DrawRect(corner0, corner1, kUv0, kUv1, kWhite, 1.0f);
            }
    });
    // The tiles go only after DrawIntoPicture has returned, since the drawing that reads them is
    // finished by then.
    for (auto& row : tiles)
        for (ETexture*& tile : row)
            ReleasePicture(tile);
}

void ReleaseEntry(SlotEntry& entry)
{
    // The lookup comes first, so a load that finished unnoticed is released through its shader;
    // one still under way is released by id, and an entry never asked for is left alone.
    if (EntryShader(entry))
        gShaderSet.Release(entry.shader, true);
    else if (entry.requested)
        gShaderSet.ReleaseById(entry.id);
    entry.shader = nullptr;
    entry.requested = false;
}

void ReleaseFunFrame()
{
    if (gState.funFrame)
        gShaderSet.Release(gState.funFrame, true);
    gState.funFrame = nullptr;
}

// Going from frame 3 to 5 releases 3 and asks for 5, and no overlay is drawn until 5 is found;
// going to -1 just releases.
void SwapFunFrame()
{
    if (gState.funFrameRequested == gState.funFrameSelected)
        return;
    ReleaseFunFrame();
    if (gState.funFrameSelected != -1)
        gShaderSet.GetAsync(kFunFrameIds[gState.funFrameSelected], nullptr, 0);
    gState.funFrameRequested = gState.funFrameSelected;
}

} // namespace

// ---- Life --------------------------------------------------------------------------------------------

void Init()
{
    for (Slot& slot : gSlots)
        for (s32 i = 0; i < slot.count; ++i) {
            SlotEntry& entry = slot.entries[i];
            // A second Init must not take another reference on a shader that ReleaseEntry gives
            // back once.
            if (entry.requested)
                continue;
            // A disc that does not list the slot's shaders leaves the slots without textures.
            if (!gShaderSet.Contains(entry.id) && !gShaderSet.IsLoaded(entry.id))
                continue;
            entry.shader = gShaderSet.GetAsync(entry.id, nullptr, 0);
            entry.requested = true;
        }
    // The chain is made before WriteStage0 puts a step into it.
    CreateFilterChain(s32(kStageCount));
    gState.stage0 = EFilterStep();
    gState.stage0.type = kFilterHsv;
    gState.stage0.callback = &ApplyFunFrame;
    ClearFilterParams(&gState.stage0.params);
    SetHsv(gState.stage0.params, 0.0f, 1.0f, 1.0f);
    WriteStage0();
    if (gNghResFile)
        gNghResFile->AddUserDataHandler(Handler());
    // The next Open then leaves the device's own exposure alone, unless SetExposure is called
    // before it.
    gState.exposurePending = 0;
}

void Shutdown()
{
    // Runs while the handle is still valid, so a waiting frame can go back to the device.
    Close();
    CameraDevice::Close(gState.deviceHandle);
    ReleaseFunFrame();
    gState.deviceHandle = CameraDevice::kNoDevice;
    gState.pendingFrame = nullptr;
    // The selected frame is kept: with a device open again, UpdateFunFrame asks for it anew.
    gState.funFrameRequested = -1;
    DestroyFilterChain();
    for (Slot& slot : gSlots)
        for (s32 i = 0; i < slot.count; ++i)
            ReleaseEntry(slot.entries[i]);
}

bool Open()
{
    // The camera is looked for once per Open and Close pair: when none was found, later calls
    // answer false without searching until Close has run.
    if (!gState.picturesCreated) {
        gState.picturesCreated = 1;
        gState.shownPicture = NewBlackPicture();
        gState.rawPicture = NewBlackPicture();
        const s32 index = FindCamera();
        if (index != -1) {
            gState.deviceHandle = CameraDevice::Open(index, &OnCameraFrame, 1, 0, &ForwardDeviceLost);
            if (gState.exposurePending) {
                // Cleared before the call, because SetExposure sets it again when the device could
                // not be opened, and the value then waits for the next Open.
                gState.exposurePending = 0;
                SetExposure(gState.exposureRemembered);
            }
        }
    }
    return gState.shownPicture && gState.rawPicture && gState.deviceHandle != CameraDevice::kNoDevice;
}

void Close()
{
    // Read while the device is still open; without one GetExposure answers the value already
    // remembered, so closing twice loses nothing.
    gState.exposureRemembered = GetExposure();
    gState.exposurePending = 1;
    // The frame has to go back before its device handle is closed.
    if (gState.pendingFrame)
        CameraDevice::ReleaseFrame(gState.deviceHandle);
    gState.pendingFrame = nullptr;
    CameraDevice::Close(gState.deviceHandle);
    gState.deviceHandle = CameraDevice::kNoDevice;
    if (gState.picturesCreated) {
        ReleasePicture(gState.rawPicture);
        ReleasePicture(gState.shownPicture);
        gState.picturesCreated = 0;
    }
}

// Tells that Open ran, not that a camera was found.
bool IsOpen() { return gState.picturesCreated != 0; }

s32 FindCamera()
{
    const s32 count = CameraDevice::GetCount();
    for (s32 i = 0; i < count; ++i)
        if (CameraDevice::IsPresent(i))
            return i;
    return -1;
}

bool IsCameraConnected() { return FindCamera() != -1; }

bool IsDeviceLost()
{
    // Having no device counts as lost.
    return gState.deviceHandle == CameraDevice::kNoDevice || CameraDevice::IsLost(gState.deviceHandle);
}

void StartStream() { CameraDevice::StartStream(gState.deviceHandle); }
void StopStream() { CameraDevice::StopStream(gState.deviceHandle); }
void SetDeviceLostCallback(void (*callback)()) { gState.deviceLostCallback = callback; }

void OnCameraFrame(void* frame)
{
    // A one-frame mailbox: a frame that comes while one waits stays with the device.
    if (gState.pendingFrame || !frame)
        return;
    // A frame taken here is given back by RenderFrame or Close; until then CaptureFrame can read
    // its memory in place.
    CameraDevice::AcquireFrame(gState.deviceHandle);
    gState.pendingFrame = frame;
}

void ForwardDeviceLost(u32, u32, u32, u32, u32, u32, u32, u32)
{
    // The parameter list is the one CameraDevice::Open expects; the values are not used.
    if (gState.deviceLostCallback)
        gState.deviceLostCallback();
}

bool HasPendingFrame() { return gState.pendingFrame != nullptr; }

// ---- Frames ------------------------------------------------------------------------------------------

void UpdateFunFrame()
{
    // Works in steps over several calls: one asks for the selected frame, later ones look for it
    // until it has loaded, and then SwapFunFrame follows a changed selection. A selection changed
    // during a load waits for that load, so the earlier frame can be found and released.
    if (gState.deviceHandle == CameraDevice::kNoDevice)
        return;
    if (!gState.funFrame) {
        if (gState.funFrameRequested == -1) {
            if (gState.funFrameSelected == -1)
                return;
            gState.funFrameRequested = gState.funFrameSelected;
            gShaderSet.GetAsync(kFunFrameIds[gState.funFrameRequested], nullptr, 0);
            return;
        }
        gState.funFrame = gShaderSet.FindById(kFunFrameIds[gState.funFrameRequested]);
        if (!gState.funFrame)
            return;
    }
    SwapFunFrame();
}

void RenderFrame()
{
    // The capture needs both pictures: nothing to draw into or show before Open.
    if (!gState.rawPicture || !gState.shownPicture) {
        // The waiting frame is given back undrawn, or OnCameraFrame would refuse the ones after
        // it.
        if (gState.pendingFrame)
            CameraDevice::ReleaseFrame(gState.deviceHandle);
        gState.pendingFrame = nullptr;
        return;
    }
    if (gState.pendingFrame) {
        // Drawn before the release, after which the frame's memory is the device's again.
        CaptureFrame(gState.pendingFrame);
        CameraDevice::ReleaseFrame(gState.deviceHandle);
        gState.pendingFrame = nullptr;
    }
    // SetFilter just marks the change; the stages are rewritten here, before the chain runs.
    if (gState.filterDirty) {
        SetupFilterStages(gState.filterSelected);
        gState.filterDirty = 0;
    }
    ETexture* temporary = NewPicture(kPictureSize, kPictureSize);
    if (!temporary)
        return;
    // The chain is given a copy, so the raw picture stays unfiltered and can be filtered again on
    // frames that bring no new camera image.
    CopyPictureBytes(gState.rawPicture, temporary);
    ApplyFilterChain(temporary, gState.shownPicture);
    MakeOpaque(gState.shownPicture);
    ReleasePicture(temporary);
}

// Shared by the tile drawing, the fun frame pass and the on-screen picture, so a change here
// touches all three.
void SetScreenSpaceState(ERenderDevice* device)
{
    if (!device)
        return;
    device->SetStageOption(1, 0);
    device->SetDepthState(0, 2, 0);
    device->SetAlphaTest(0, 5, 0, 0.5f);
    device->SetStates(0);
    device->SetStates2(16, 0);
}

bool DrawCapturePicture(ERenderDevice* device, f32 x0, f32 y0, f32 x1, f32 y1)
{
    ETexture* picture = GetCaptureTexture();
    if (!device || !picture)
        return false;
    device->SetTexture(picture, 0);
    SetScreenSpaceState(device);
    // Runs the texture's v from 1 at y0 to 0 at y1, which turns the upside-down capture upright.
    static const f32 kUv0[2] = {0.0f, 1.0f};
    static const f32 kUv1[2] = {1.0f, 0.0f};
    const f32 corner0[2] = {x0, y0};
    const f32 corner1[2] = {x1, y1};
    device->DrawRect(corner0, corner1, kUv0, kUv1, kWhite, 1.0f);
    return true;
}

void ApplyFunFrame(ETexture* picture)
{
    // Without a loaded frame the picture stays as it is.
    if (!gState.funFrame || !picture || !gRenderer)
        return;
    ERShader* shader = static_cast<ERShader*>(gState.funFrame);
    EShaderPass* pass = shader->GetPass();
    ETexture* overlay = pass ? pass->GetStageTexture(0) : nullptr;
    const u32 width = picture->GetDesc().width, height = picture->GetDesc().height;
    // The picture is the source of the drawing, so the result is built in a second one of the same
    // size and copied back only if the drawing worked.
    ETexture* temporary = NewPicture(width, height);
    const bool drawn = DrawIntoPicture(width, height, temporary, [&](ERenderDevice* device) {
        device->SetTexture(picture, 0);
        device->DrawRect(kCorner0, kCorner1, kCorner0, kCorner1, kWhite, 1.0f);
        device->SetTexture(overlay, 0);
        // The states change after the first rectangle, so the picture goes down as a plain copy
        // and just the overlay is drawn with the blend equation.
        device->SetStates2(0x50, 0);
        device->SetBlendEquation(0, 1, 0, 1, 0, 0.0f);
        device->DrawRect(kCorner0, kCorner1, kCorner0, kCorner1, kWhite, 1.0f);
    });
    if (drawn)
        CopyPictureBytes(temporary, picture);
    ReleasePicture(temporary);
}

ETexture* GetCaptureTexture() { return gState.shownPicture; }
ETexture* GetRawTexture() { return gState.rawPicture; }

// ---- Filters and fun frames --------------------------------------------------------------------------

void SetFilter(s32 filter)
{
    // A new filter takes effect at the next RenderFrame that has both pictures. Values other than
    // 0 to 4 are kept but give no filter.
    if (filter == gState.filterSelected)
        return;
    gState.filterSelected = filter;
    gState.filterDirty = 1;
}

s32 GetFilter() { return gState.filterSelected; }

void SetFunFrame(s32 index)
{
    if (index < 0 || index >= kFunFrameCount)
        index = -1;
    // Only noted here; UpdateFunFrame does the loading.
    gState.funFrameSelected = index;
}

s32 GetFunFrame() { return gState.funFrameSelected; }

void SetupFilterStages(s32 filter)
{
    // Stages 1 to 4 are switched off first, or a second stage would stay on: going from filter 1
    // to filter 0 would keep the grey step. Stage 0 is left alone, so the colour settings survive.
    for (s32 stage = 1; stage < s32(kStageCount); ++stage)
        SetStage(stage, EFilterStep::kDisabled, nullptr);
    switch (filter) {
    case 0:
        SetStage(1, kFilterPosterize, [](EFilterParams& p) { p.value = 3; });
        break;
    case 1:
        SetStage(1, kFilterPosterize, [](EFilterParams& p) { p.value = 2; });
        // The saturation factor 0 turns the picture grey.
        SetStage(2, kFilterHsv, [](EFilterParams& p) { SetHsv(p, 0.0f, 0.0f, 1.0f); });
        break;
    case 2:
        SetStage(1, kFilterHsv, [](EFilterParams& p) { SetHsv(p, 70.0f, 1.0f, 1.0f); });
        SetStage(2, kFilterInvertBelow, [](EFilterParams& p) { p.value = 15; });
        break;
    case 3:
        SetStage(1, kFilterSobelOverlay, [](EFilterParams& p) {
            const u8 terms[4] = {1, 0, 2, 2};
            std::memcpy(p.blendTerms, terms, sizeof terms);
            p.blendFactor = 180.0f;
        });
        SetStage(2, 1, nullptr);   // 3 x 3 sharpen
        break;
    case 4:
        SetStage(1, kFilterGreyConvolution, [](EFilterParams& p) { p.bias[0] = p.bias[1] = p.bias[2] = 15; });
        SetStage(2, kFilterInvertBelow, [](EFilterParams& p) { p.value = 15; });
        break;
    default:
        break;
    }
}

// ---- Settings ----------------------------------------------------------------------------------------

f32 GetHue()
{
    // Undoes SetHue: a stored 270 degrees becomes -90 and gives 0.25, and 0 degrees gives the
    // middle, 0.5. A hue set as 0 comes back as about 0.01.
    f32 angle = gState.stage0.params.hueShift;
    if (angle > 180.0f)
        angle -= 360.0f;
    return (angle + 180.0f) / 360.0f;
}

void SetHue(f32 hue)
{
    // The lower half wraps past the top so that 0 and 1 do not meet at one angle: 0 becomes 1.01.
    if (hue < 0.5f)
        hue += hue == 0.0f ? 1.01f : 1.0f;
    // 0.5 is no turn and 0.75 gives 90 degrees; 0.25 was raised to 1.25 and gives 270, so inputs
    // of 0 to 1 never store a negative angle.
    gState.stage0.params.hueShift = (hue - 0.5f) * 360.0f;
    WriteStage0();
}

f32 GetSaturation() { return gState.stage0.params.saturationScale * 0.5f; }

void SetSaturation(f32 saturation)
{
    // A setting of 0.5 is neutral, a factor of 1, and 0.75 gives 1.5. Nothing is clamped. SetValue
    // scales the same way.
    gState.stage0.params.saturationScale = 2.0f * saturation;
    WriteStage0();
}

f32 GetValue() { return gState.stage0.params.valueScale * 0.5f; }

void SetValue(f32 value)
{
    gState.stage0.params.valueScale = 2.0f * value;
    WriteStage0();
}

f32 GetExposure()
{
    if (gState.deviceHandle == CameraDevice::kNoDevice)
        return gState.exposureRemembered;
    const f32 value = CameraDevice::GetParameter(gState.deviceHandle).value;
    // -1 is a marker, not an amount, so it passes unscaled in both directions: halved in
    // SetExposure it would become -0.5 and no longer be recognised.
    return value == -1.0f ? -1.0f : value * 2.0f;
}

f32 GetExposureShown()
{
    const f32 exposure = GetExposure();
    // The marker is shown as 1.0, which SetExposure would send to the device as 0.5.
    return exposure == -1.0f ? 1.0f : exposure;
}

void SetExposure(f32 exposure)
{
    if (gState.deviceHandle == CameraDevice::kNoDevice) {
        // Without a device the value is held back, and GetExposure answers it meanwhile.
        gState.exposureRemembered = exposure;
        gState.exposurePending = 1;
        return;
    }
    CameraParameter parameter;
    parameter.value = exposure == -1.0f ? -1.0f : exposure * 0.5f;
    CameraDevice::SetParameter(gState.deviceHandle, CameraDevice::kExposure, parameter);
}

bool IsExposurePending() { return gState.exposurePending != 0; }

void RestoreDefaultSettings()
{
    SetSaturation(0.5f);
    SetValue(0.5f);
    SetHue(0.5f);
    SetExposure(-1.0f);
}

void ResetDeviceExposure() { CameraDevice::ResetParameter(gState.deviceHandle, -1); }

// ---- Slots -------------------------------------------------------------------------------------------

void CopyPictureToShader(ETexture* source, ETexture* destination)
{
    ETexturePixels from, to;
    if (!source || !destination || !from.Begin(source, ETexture::kAccessRead) ||
        !to.Begin(destination, ETexture::kAccessWrite))
        return;
    // Counts come from the pitch, so they include row padding, and both pictures are walked as one
    // run of texels. The image keeps its shape only when both have equally long rows: with rows of
    // 128 and 64 texels, texel 130 is read from row 1, column 2 and written to row 2, column 2.
    const u64 sourceCount = u64(from.Pitch() / 2) * from.Height();
    const u64 destinationCount = u64(to.Pitch() / 2) * to.Height();
    const u64 count = sourceCount < destinationCount ? sourceCount : destinationCount;
    const u32 sourceRow = from.Pitch() / 2, destinationRow = to.Pitch() / 2;
    for (u64 i = 0; i < count; ++i) {
        const u8* s = from.Row(u32(i / sourceRow)) + (i % sourceRow) * 2;
        u8* d = to.Row(u32(i / destinationRow)) + (i % destinationRow) * 2;
        EBE::Write16(d, u16(EBE::Read16(s) | kOpaqueBit));
    }
}

void SetSlotPicture(s32 slot, ETexture* picture, s32 mode)
{
    if (!ValidSlot(slot))
        return;
    Slot& s = gSlots[slot];
    // Null while the slot's first shader is not there; the texels are then not copied, though the
    // mode is still set.
    ERTexture* texture = SlotTextureResource(slot);
    if (texture && picture)
        CopyPictureToShader(picture, texture->GetPlatformTexture());
    // The other shaders are pointed at entry 0's texture, so one copy of the texels serves them
    // all. One that has not loaded yet is passed over until the slot is set again.
    for (s32 i = 1; i < s.count; ++i)
        if (ERShader* shader = EntryShader(s.entries[i]); shader && texture)
            shader->SetTexture(texture, 0);
    s.mode = mode;
    if (picture)
        ELog("EyeCapture: slot %d took a %u x %u picture\n", slot, u32(picture->GetDesc().width),
             u32(picture->GetDesc().height));
}

void CopyToSlot(s32 slot)
{
    if (gState.picturesCreated && gState.shownPicture)
        SetSlotPicture(slot, gState.shownPicture, kSlotCamera);
}

void SetSlotPortrait(s32 slot, ETexture* picture) { SetSlotPicture(slot, picture, kSlotPortrait); }

// Not the opposite of SlotLacksCameraPicture for a bad index: both answer false then.
bool SlotHoldsCameraPicture(s32 slot) { return ValidSlot(slot) && gSlots[slot].mode == kSlotCamera; }
bool SlotLacksCameraPicture(s32 slot) { return ValidSlot(slot) && gSlots[slot].mode != kSlotCamera; }
s32  GetSlotMode(s32 slot) { return ValidSlot(slot) ? gSlots[slot].mode : kSlotEmpty; }

void SetSlotMode(s32 slot, s32 mode)
{
    if (ValidSlot(slot))
        gSlots[slot].mode = mode;
}

ETexture* GetSlotTexture(s32 slot)
{
    if (!ValidSlot(slot))
        return nullptr;
    ERTexture* texture = SlotTextureResource(slot);
    return texture ? texture->GetPlatformTexture() : nullptr;
}

u32 GetSlotShaderId(s32 slot, s32 entry)
{
    return ValidSlot(slot) && entry >= 0 && entry < gSlots[slot].count ? gSlots[slot].entries[entry].id : 0;
}

s32 GetSlotEntryCount(s32 slot) { return ValidSlot(slot) ? gSlots[slot].count : 0; }

u32 GetFunFrameShaderId(s32 index) { return index >= 0 && index < kFunFrameCount ? kFunFrameIds[index] : 0; }

// The family's unlock query behind the slots answers 0 in this game: no slot is ever unlocked through it.
u32 GetUnlockedSlotMask(u32) { return 0; }

u32 GetUnlockedFunFrameMask(u32 slotMask)
{
    u32 mask = 0;
    // Stops at the first clear bit, so slots count from the first without gaps: a mask of 0x7
    // gives 0x3F, but 0x5 gives 0x3.
    for (s32 i = 0; i < kSlotCount && (slotMask & (1u << i)); ++i)
        mask |= kFunFrameUnlocks[i];
    return mask;
}

void DebugDumpPicture(const u16*, u32, u32) {}

// ---- The 'EyeR' chunks -------------------------------------------------------------------------------

void WriteChunk(u32 tag, NghUserDataInfo& out)
{
    if (tag == kSettingsTag) {
        u8* record = gState.settingsRecord;
        // Layout: the length in bytes 0 to 3, one mode byte per slot from 4, zeros in 9 to 11,
        // then value, exposure, hue and saturation as floats from 12. ReadChunk relies on the same
        // offsets.
        std::memset(record, 0, kSettingsBytes);
        EBE::Write32(record, kSettingsBytes);
        for (s32 slot = 0; slot < kSlotCount; ++slot)
            record[4 + slot] = u8(gSlots[slot].mode);
        EBE::WriteF32(record + 12, GetValue());
        EBE::WriteF32(record + 16, GetExposure());
        EBE::WriteF32(record + 20, GetHue());
        EBE::WriteF32(record + 24, GetSaturation());
        out.size = kSettingsBytes;
        out.data = record;
        return;
    }
    if (tag < kFirstSlotTag || tag >= kFirstSlotTag + u32(kSlotCount))
        return;
    const s32 slot = s32(tag - kFirstSlotTag);
    // Size 0 with null data is the answer for an empty slot or one whose texture is not there.
    out.size = 0;
    out.data = nullptr;
    ETexture* texture = gSlots[slot].mode != kSlotEmpty ? GetSlotTexture(slot) : nullptr;
    EGXTextureImage* image = texture ? EGXTextureOf(texture)->GetImage() : nullptr;
    if (!image || !image->GetTexels())
        return;
    // The level-0 texels as the texture stores them, in the graphics processor's tile order.
    const EGXLevelLayout layout = image->GetLayout();
    // Whole padded rows are saved: a 128 x 128 picture at 2 bytes a texel gives 32768 bytes. The
    // data points into the live texture, which has to stay until it has been written out.
    out.size = layout.RowBytes(0) * layout.PaddedHeight(0);
    out.data = image->GetTexels() + layout.LevelOffset(0);
}

void ReadChunk(u32 tag, NghUserDataInfo& in)
{
    if (tag == kSettingsTag) {
        u8* record = gState.settingsRecord;
        std::memset(record, 0, kSettingsBytes);
        EBE::Write32(record, kSettingsBytes);
        // A short record or one of another length clears the saved modes: the slot chunks after it are ignored.
        if (!in.data || in.size < kSettingsBytes || EBE::Read32(in.data) != kSettingsBytes)
            return;
        // The settings chunk has to be read before the slot chunks, which take their modes from
        // this record; gSlots is not changed here.
        std::memcpy(record + 4, in.data + 4, kSettingsBytes - 4);
        // The setters take the same units the getters wrote. Without an open device the exposure
        // waits for Open.
        SetValue(EBE::ReadF32(record + 12));
        SetExposure(EBE::ReadF32(record + 16));
        SetHue(EBE::ReadF32(record + 20));
        SetSaturation(EBE::ReadF32(record + 24));
        return;
    }
    if (tag < kFirstSlotTag || tag >= kFirstSlotTag + u32(kSlotCount))
        return;
    const s32 slot = s32(tag - kFirstSlotTag);
    const u8 mode = gState.settingsRecord[4 + slot];
    // Mode 0 also stands in a record that was refused or not read yet; the slot then keeps what it
    // holds.
    if (mode == 0 || !in.data || in.size != kPictureBytes)
        return;
    // The saved texels are in tile order, so the temporary picture is tiled too and takes them as
    // one block.
    ETexture* picture = NewPicture(kPictureSize, kPictureSize, ETextureDesc::kTiled);
    if (!picture)
        return;
    picture->BeginAccess(ETexture::kAccessWrite);
    u32 pitch = 0, rows = 0;
    u8* texels = static_cast<u8*>(picture->GetLevelPixels(0, &pitch, &rows));
    const bool filled = texels && u64(pitch) * rows == kPictureBytes;
    if (filled)
        std::memcpy(texels, in.data, kPictureBytes);
    // Write access ends before SetSlotPicture opens the picture for reading. That call copies the
    // texels, so the picture can be released below.
    picture->EndAccess();
    if (filled)
        SetSlotPicture(slot, picture, mode);
    ReleasePicture(picture);
}

// Nothing to free: the data WriteChunk hands out belongs to the settings record or to a slot's
// texture.
void OnChunkDone(u32, NghUserDataInfo&) {}

NghUserDataHandler Handler() { return NghUserDataHandler{kRowTag, &WriteChunk, &ReadChunk, &OnChunkDone}; }

} // namespace EyeCapture
