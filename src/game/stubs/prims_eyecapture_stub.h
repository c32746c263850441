// Stand-in for the HUD's camera-capture back end as the primitives and the game application use it: whether
// the camera accessory is connected, and the back end's start (application start-up) and shutdown.
//
// The real back end asks the accessory port; until it comes, the answer is a plain value a test sets (false
// at start, as on a console with nothing plugged in). Application thread only.
//
// Beside it, the HUD's picture slots as the portrait and face-camera code fills them: five slots, each with
// a mode; a slot wants a character picture while its mode is not 1, and a picture delivered to a slot is
// copied into the slot's texture (the slot's mode becomes 2). Least form: the slot keeps the copied pixels,
// and each delivery is logged ("EyeCapture: slot 2 took a 128 x 128 picture"), so a run shows what arrived.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "text/e_log.h"

// One picture slot: its mode and the picture copied into it.
struct EyeCaptureSlot {
    s32 mode = 0;
    s32 width = 0;
    s32 height = 0;
    std::vector<u32> pixels;
};

class EyeCapture {
public:
    static constexpr s32 kSlotCount = 5;
    static constexpr s32 kModeIdle = 1;        // the slot wants no picture
    static constexpr s32 kModeDelivered = 2;   // a picture was copied in

    static s32  GetSlotCount() { return kSlotCount; }
    static bool IsSlot(s32 slot) { return slot >= 0 && slot < kSlotCount; }
    static s32  GetSlotMode(s32 slot) { return IsSlot(slot) ? sSlots[slot].mode : kModeIdle; }
    static void SetSlotMode(s32 slot, s32 mode)
    {
        if (IsSlot(slot))
            sSlots[slot].mode = mode;
    }
    static bool WantsPicture(s32 slot) { return IsSlot(slot) && sSlots[slot].mode != kModeIdle; }
    // Copies width x height pixels (32-bit words) into the slot; false for a slot outside 0..4 or no picture.
    static bool DeliverPicture(s32 slot, const u32* pixels, s32 width, s32 height)
    {
        if (!IsSlot(slot) || !pixels || width <= 0 || height <= 0)
            return false;
        Slot& s = sSlots[slot];
        s.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
        s.width = width;
        s.height = height;
        s.mode = kModeDelivered;
        ELog("EyeCapture: slot %d took a %d x %d picture\n", slot, width, height);
        return true;
    }
    static const std::vector<u32>& GetSlotPixels(s32 slot) { return sSlots[IsSlot(slot) ? slot : 0].pixels; }
    static void ResetSlots()
    {
        for (Slot& s : sSlots)
            s = Slot();
    }

    static bool IsCameraConnected() { return sCameraConnected; }
    static void Start() { sRunning = true; }
    static void Shutdown() { sRunning = false; }
    static bool IsRunning() { return sRunning; }

    // Stand-in only: the answer.
    static inline bool sCameraConnected = false;
    static inline bool sRunning = false;

private:
    using Slot = EyeCaptureSlot;
    static inline Slot sSlots[kSlotCount];
};
