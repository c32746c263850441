// What a camera director dresses its scripted camera work with: the letterbox bars, its three frame effects
// (the close-up motion blur, the end-of-shot depth of field, the frame-effect events) and the events embedded
// in a camera animation, fired as the animation's clock passes them.
//
// The event records are the animation's timed markers ({time, word, name}): the time in milliseconds, the
// word the event type, the name the parameter: for type 6 a decimal number in text, for types 13 to 15 the
// name of a frame-effect tuning record ("disable" hides the effect), for type 5 a sound name whose CRC-32 is
// the sound's name id. Counts come from the array, texts from their stored length.
//
// What an event does outside the director (a sound, a registry word, the loading screen, the frame-effect
// tuning of a player's director) goes through CameraDirectorWorld, which the game installs. Application thread
// only.
#pragma once

#include "base/e_types.h"

class EEffectGroup;
class ERenderDevice;
class PooledArray;

// The close-up motion blur: no fade-in, colour offset 0.12, blend 0.5, level 0, shown.
void ShowCloseUpEffect(EEffectGroup* group);
// The close-up motion blur fades out over 0.3 s.
void FadeOutCloseUpEffect(EEffectGroup* group);
// The depth of field is hidden unless already off.
void HideEndEffect(EEffectGroup* group);

// Black bars over the top and bottom fifth of the view, drawn only while `busy` and `letterbox` are set.
void DrawLetterbox(ERenderDevice* device, bool busy, bool letterbox);

// One camera event as the director fires it.
struct CameraEvent {
    s32         time = 0;         // milliseconds from the start of the animation
    s32         type = 0;
    u32         nameId = 0;       // type 5: the sound's name id
    const char* text = "";        // types 6 and 13..15: the parameter text
};

// What the events reach outside the director.
struct CameraDirectorWorld {
    void (*queueSound)(u32 nameId) = nullptr;                      // type 5, on the sound controller, no owner
    void (*clearRegistryWord)() = nullptr;                         // type 6, 101..103: the word becomes -1
    void (*requestLoadingScreen)(s32 kind) = nullptr;              // type 6, 104..105: kind 1
    // Types 13..15: the named tuning record loaded into `group` (13 bloom, 14 motion blur, 15 depth of field).
    void (*loadFrameEffect)(EEffectGroup* group, s32 type, const char* name) = nullptr;
    // The other player's effect group when the two players' selected people are partners; null otherwise.
    EEffectGroup* (*partnerGroup)(s32 player) = nullptr;
};
void                        SetCameraDirectorWorld(const CameraDirectorWorld& world);
const CameraDirectorWorld&  GetCameraDirectorWorld();

// The decimal number at the start of `text` (optional sign, at most 9 digits); false when there is none.
bool ParseEventNumber(const char* text, s32* out);

// Types 13..15: the record loaded into the player's group and, when the partner query answers, the other's.
void ApplyFrameEffectEvent(s32 player, EEffectGroup* group, s32 type, const char* name);
// One event dispatched by its type; other types are ignored.
void DispatchCameraEvent(s32 player, EEffectGroup* group, const CameraEvent& event);

// The event clock of a director: the milliseconds fired so far and the fraction carried to the next frame.
struct CameraEventClock {
    f32 fraction = 0.0f;
    f32 clock = 0.0f;

    void Reset() { fraction = clock = 0.0f; }
    // Advances by one frame at the world's speed and fires, in record order, each marker of `events` whose
    // time lies in [clock, clock + whole milliseconds). Returns the number fired.
    u32 Step(f32 frameTime, f32 speed, const PooledArray* events, s32 player, EEffectGroup* group);

private:
    // Advances the clock by one frame; false when no whole millisecond passed. The window is [from, to).
    bool Advance(f32 frameTime, f32 speed, double* from, double* to);
};
