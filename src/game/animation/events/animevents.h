// The events of a person's animations: what fires as the animation controller advances the time of its
// main and effect animations (kin/kinanimcontroller.h), and what each event does.
//
// An animation's events are its markers (characters/animeventwindow.h: time, type, text). The controller
// hands each frame's window of animation time to `DispatchEventWindow`, which fires the events inside it:
//   1      a footstep: the sound "footstep_<surface>_<shoe>_<step>" for the surface under the person, the
//          shoes worn and the step text ("1" and "2" are "step");
//   5      the sound event the text names, 150 ms before its time;
//   6      the text as a decimal number, queued for the animate primitive (`PopEventValue` takes them first
//          in, first out);
//   7      rumble: the "RumbleDataElement" record the text names, on the controller of the player whose
//          selected person this is (player 2's when both selected it), while the settings block's rumble
//          switch is on;
//   9      the object the person's current action aims at is woken (skipped without action or target);
//   10     the "effectsAttachments" resource the text names: its emitters toggled on their bones
//          (animation/events/animeffects.h);
//   13-15  bloom, motion blur or depth of field settings the text names for the cameras of the players who
//          look at the person (animation/events/animeffects.h).
// Other types do nothing. Events of an animation that is not resident do not fire.
//
// Every text, record and attachment comes from the disc: texts are read up to their terminator, a rumble
// record only when its element's records hold all eight bytes of it, attachment entries only within the
// resource. `Install` puts the dispatcher and the attached effects' maker into the controller, and
// `PrepareAnimEvents` into the animate primitives as their preparation of an animation they ask for.
// Application thread only.
#pragma once

#include "base/e_types.h"

class ERAnim;
class ERQuickData;
class KinAnimController;
class WorldObjectImpl;
class TileLocation;

namespace AnimEvents {

enum Type : s32 {
    kFootstep = 1, kSound = 5, kValue = 6, kRumble = 7, kSignalTarget = 9, kEffects = 10,
    kBloom = 13, kMotionBlur = 14, kDepthOfField = 15,
};

constexpr const char* kRumbleElement = "RumbleDataElement";
constexpr u32 kRumbleRecordBytes = 8;          // u16, u16, f32, big-endian
constexpr f32 kRumbleThreshold = 0.001f;       // a third parameter not above it does not rumble
constexpr u32 kFootstepNameBytes = 64;

void Install();                                // the controller's event hooks, the effects' maker, the preparation
void Uninstall();

// Fires the events of the id record's animation (its first word the animation id) that fall into the
// window; fx 1: the effect animation's, whose effects go to the controller's fxEffects.
void DispatchEventWindow(KinAnimController& controller, const u32* record, s32 from, s32 count, bool backwards,
                         u32 fx);
// The same over an animation given.
void DispatchEvents(KinAnimController& controller, const ERAnim& anim, s32 from, s32 count, bool backwards, u32 fx);
void HandleAnimEvent(KinAnimController& controller, s32 type, const char* text);

// Asks for the sound events and the attachments' emitters the animation names, so that firing them later
// does not wait for a load. Nothing for an animation that is not resident.
void PrepareAnimEvents(u32 animId);

// ---- Footsteps ----------------------------------------------------------------------------------------
enum Surface : s32 {
    kNoSurface = -1, kGrass = 0, kTrash, kDirt, kSand, kPuddle, kWood, kTile, kCarpet, kMetal, kConcrete,
};
const char* SurfaceName(s32 surface);          // null outside 0..9
s32  SurfaceForFloorCategory(s32 category);    // -1 for a category outside the table
s32  SurfaceOfTile(const WorldObjectImpl* person, const TileLocation& tile);
s32  SurfaceUnderPerson(const KinAnimController& controller);
// "bare" in outfits 1, 2 and 5 (naked, swimsuit, pyjamas), "heel" when the shoes part's model is one of the
// heels, else "shoe" (also without a body or shoes part: model 0).
const char* ShoeFor(s32 outfit, u32 shoesModel);
const char* ShoeOf(const KinAnimController& controller);   // of the controller's outfit and its body's shoes
// The footstep's sound name into `out`; false (and nothing played) for a surface outside 0..9.
bool FootstepName(char* out, u32 capacity, s32 surface, const char* shoe, const char* stepText);
void PlayFootstep(KinAnimController& controller, const char* stepText);

// ---- Rumble ----------------------------------------------------------------------------------------------
struct RumbleRecord {
    u16 first = 0;
    u16 second = 0;
    f32 third = 0.0f;
};
bool ReadRumbleRecord(const u8* bytes, u32 size, RumbleRecord* out);   // false when short
// The record of that name in the quick data's "RumbleDataElement"; false when missing or short.
bool FindRumbleRecord(const ERQuickData* data, const char* name, RumbleRecord* out);
s32  RumblePortOf(const KinAnimController& controller);                // -1: no player selected the person
void PlayRumble(const KinAnimController& controller, const RumbleRecord& record);

} // namespace AnimEvents
