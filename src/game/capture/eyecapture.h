// The camera-capture back end: plain functions over process-wide state that turn camera frames into a
// 128 x 128 picture, adjust it by hue, saturation and value, draw an optional fun frame over it, run one of
// five filters, and copy the result into one of five picture slots. A slot is a group of shaders of the
// "shaders" set that all show the texture of the slot's first shader; slots without a camera picture take
// the portraits the character code makes. The back end also keeps the four picture settings and serves the
// 'EyeR' chunks of the neighbourhood save (which lists no 'EyeR' row, so no save writes them).
//
// The camera comes through the engine's camera device; this console has none, so Open creates the two
// pictures and answers false, fun frames never load and every device call is skipped. Pictures are
// 128 x 128 RGB5A3 (16 bits, top bit opaque); the shown (filtered) picture and every picture copied into a
// slot are made opaque.
//
// 'Eye1' (28 bytes, big-endian): u32 length 28, five slot-mode bytes, three zero bytes, f32 value, exposure,
// hue, saturation (the UI scale). 'Eye2'..'Eye6': slot 0..4's texture pixels as the texture stores them,
// row pitch x rows bytes (32768). The reader needs 'Eye1' first; a slot chunk of any other size is ignored.
//
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/core/nghresfile.h"

class ERenderDevice;
class ETexture;

namespace EyeCapture {

constexpr s32 kSlotCount = 5;
constexpr s32 kFunFrameCount = 12;
constexpr s32 kFilterCount = 5;
constexpr u32 kPictureSize = 128;
constexpr u32 kPictureBytes = kPictureSize * kPictureSize * 2;
constexpr u32 kRowTag = 0x45796552;        // 'EyeR'
constexpr u32 kSettingsTag = 0x45796531;   // 'Eye1'
constexpr u32 kFirstSlotTag = 0x45796532;  // 'Eye2'..'Eye6'
constexpr u32 kSettingsBytes = 28;

// Slot modes.
constexpr s32 kSlotEmpty = 0;
constexpr s32 kSlotCamera = 1;
constexpr s32 kSlotPortrait = 2;

// Camera frames: 320 x 240, 15 rows of 20 tiles of 16 x 16 pixels, 512 bytes a tile.
constexpr u32 kFrameBytes = 320 * 240 * 2;
constexpr u32 kTileBytes = 512;
constexpr u32 kTileRowBytes = 20 * kTileBytes;

void Init();                     // slot shaders requested, five filter stages, stage 0, the 'EyeR' handler
void Shutdown();
bool Open();                     // true only when both pictures exist and a device is open
void Close();
bool IsOpen();                   // the pictures exist
bool IsCameraConnected();
s32  FindCamera();               // the lowest present device index, -1 none
bool IsDeviceLost();
void StartStream();
void StopStream();
void SetDeviceLostCallback(void (*callback)());

void      UpdateFunFrame();
void      RenderFrame();
void      ApplyFunFrame(ETexture* picture);   // stage 0's callback: the fun frame over the picture
// The device state of a plain textured copy in screen space (no depth, no alpha test, no blending).
void      SetScreenSpaceState(ERenderDevice* device);
// The filtered picture drawn in screen space from (x0, y0) to (x1, y1) (fractions of the screen), its rows
// turned the right way up, in white at full opacity; false (nothing drawn) while there is no picture.
bool      DrawCapturePicture(ERenderDevice* device, f32 x0, f32 y0, f32 x1, f32 y1);
ETexture* GetCaptureTexture();   // the filtered picture, null while closed
ETexture* GetRawTexture();       // the unfiltered picture, null while closed
bool      HasPendingFrame();

void SetFilter(s32 filter);      // -1 none
s32  GetFilter();
void SetFunFrame(s32 index);     // -1 none; outside 0..11 counts as none
s32  GetFunFrame();
void SetupFilterStages(s32 filter);
constexpr s32 GetFunFrameCount() { return kFunFrameCount; }
constexpr s32 GetFilterCount() { return kFilterCount; }
constexpr s32 GetSlotCount() { return kSlotCount; }

f32  GetHue();
void SetHue(f32 hue);
f32  GetSaturation();
void SetSaturation(f32 saturation);
f32  GetValue();
void SetValue(f32 value);
f32  GetExposure();
void SetExposure(f32 exposure);  // -1 automatic; without a device remembered for the next open
f32  GetExposureShown();         // as the camera screens show it: an automatic exposure (-1) as 1.0
bool IsExposurePending();
void RestoreDefaultSettings();
void ResetDeviceExposure();

void      CopyToSlot(s32 slot);
void      SetSlotPortrait(s32 slot, ETexture* picture);
void      SetSlotPicture(s32 slot, ETexture* picture, s32 mode);
bool      SlotHoldsCameraPicture(s32 slot);
bool      SlotLacksCameraPicture(s32 slot);
s32       GetSlotMode(s32 slot);     // 0 outside 0..4
void      SetSlotMode(s32 slot, s32 mode);
ETexture* GetSlotTexture(s32 slot);  // null while the slot's first shader or its texture is not there
u32       GetSlotShaderId(s32 slot, s32 entry);   // 0 outside the table
s32       GetSlotEntryCount(s32 slot);
u32       GetFunFrameShaderId(s32 index);         // 0 outside 0..11
u32       GetUnlockedSlotMask(u32 ignored);
u32       GetUnlockedFunFrameMask(u32 slotMask);
void      DebugDumpPicture(const u16* pixels, u32 width, u32 height);

// Copies min (source, destination) pixels of level 0, each with its top bit set.
void CopyPictureToShader(ETexture* source, ETexture* destination);

// The 'EyeR' chunk handler.
void               WriteChunk(u32 tag, NghUserDataInfo& out);
void               ReadChunk(u32 tag, NghUserDataInfo& in);
void               OnChunkDone(u32 tag, NghUserDataInfo& info);
NghUserDataHandler Handler();

// The camera device's callbacks.
void OnCameraFrame(void* frame);
void ForwardDeviceLost(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f, u32 g, u32 h);

} // namespace EyeCapture
