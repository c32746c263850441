// Stand-in for the create-a-character preview as the event dispatcher reaches it (cak/).
//
// The real preview builds and draws the person being edited and answers the pickers from its body's
// catalogue. Until then the preview answers the catalogue queries from the catalogue a caller gives
// it (`catalogue`; none: every answer 0), lists every part and tattoo whose unlock id is not the hidden
// one (1000), each with flags 0 (no unlock flags are kept yet), and counts its draws. It is a
// listener with the base's empty handlers. The create-a-character screen's calls are counted: the
// preview's per-frame step, body rebuilds, portraits (the last size asked) and the overlays it draws, its
// fade. Application thread only.
#pragma once

#include "base/e_types.h"
#include "cak/cakevents.h"

class ERenderDevice;
class KinParts;

class CakPreview : public CakListener {
public:
    static constexpr u32 kHiddenUnlockId = 1000;   // a part no picker lists

    virtual void Update(f32 frameTime) { (void)frameTime, ++updates; }
    virtual void Draw(ERenderDevice* device);
    virtual void PlayIdle() {}

    u32 GetPartCount(u32 category) const;
    u32 GetTattooCount(s32 region) const;
    u32 GetIcon(u32 category, s32 partIndex) const;
    u32 GetTattooIcon(s32 region, s32 item) const;
    // The entries a picker shows: their indexes and flag bytes, as many as the count answered (at most 256).
    u32 ListParts(u32 category, u8* indexes, u8* flags) const;
    u32 ListTattoos(s32 region, u8* indexes, u8* flags) const;

    void RebuildBody() { ++rebuilds; }
    // Renders a portrait of the person, `width` x `height` at `bits` per pixel; true when one was made.
    bool MakePortrait(s32 width, s32 height, s32 bits);
    void MakePlayerPortraits(s32 player) { ++playerPortraits, portraitPlayer = player; }
    void DrawDebugPage(ERenderDevice* device) { (void)device, ++debugPages; }
    void DrawEditorOverlay(ERenderDevice* device) { (void)device, ++overlays; }

    s32 slot = 0;
    f32 fade = 1.0f;                      // 0 restarts its fade in

    // Stand-in only.
    const KinParts* catalogue = nullptr;
    u32             draws = 0;
    ERenderDevice*  lastDevice = nullptr;
    u32             updates = 0;
    u32             rebuilds = 0;
    u32             portraits = 0;
    s32             portraitSize[3] = {0, 0, 0};
    u32             playerPortraits = 0;
    s32             portraitPlayer = -1;
    u32             debugPages = 0;
    u32             overlays = 0;
};
