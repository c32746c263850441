// Stand-ins for the create-a-character preview and stage as the event dispatcher reaches them (cak/).
//
// The real preview builds and draws the person being edited and answers the pickers from its body's
// catalogue; the real stage (the mode) moves the editor's camera between its presets. Both come with the
// editor's 3D stage. Until then the preview answers the catalogue queries from the catalogue a caller gives
// it (`catalogue`; none: every answer 0), lists every part and tattoo whose unlock id is not the hidden
// one (1000), each with flags 0 (no unlock flags are kept yet), and counts its draws; the stage holds the two
// progress values a caller sets. Both are listeners with the base's empty handlers. Application thread only.
#pragma once

#include "base/e_types.h"
#include "cak/cakevents.h"

class ERenderDevice;
class KinParts;

class CakPreview : public CakListener {
public:
    static constexpr u32 kHiddenUnlockId = 1000;   // a part no picker lists

    virtual void Update(f32 frameTime) { (void)frameTime; }
    virtual void Draw(ERenderDevice* device);
    virtual void PlayIdle() {}

    u32 GetPartCount(u32 category) const;
    u32 GetTattooCount(s32 region) const;
    u32 GetIcon(u32 category, s32 partIndex) const;
    u32 GetTattooIcon(s32 region, s32 item) const;
    // The entries a picker shows: their indexes and flag bytes, as many as the count answered (at most 256).
    u32 ListParts(u32 category, u8* indexes, u8* flags) const;
    u32 ListTattoos(s32 region, u8* indexes, u8* flags) const;

    // Stand-in only.
    const KinParts* catalogue = nullptr;
    u32             draws = 0;
    ERenderDevice*  lastDevice = nullptr;
};

class CakMode : public CakListener {
public:
    f32 GetTransitionFraction() const { return transitionFraction; }   // 1.0 at rest, below while moving
    f32 GetStartDelay() const { return startDelay; }                   // seconds before a move begins

    // Stand-in only.
    f32 transitionFraction = 1.0f;
    f32 startDelay = 0.0f;
};
