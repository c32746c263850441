// The animate primitives of a person: how the behaviour trees start, stop and pump a person's animations
// through its animation controller (kin/kinanimcontroller.h), which forwards its two animate operations
// here once `InstallAnimatePrimitives` has run.
//
// Both primitives read the tree node's eight operand bytes (`AnimateOperands`) and answer the interpreter's
// results: 1 true, 0 false, 2 yield (the node runs again next tick), -1 error (the tree error has been
// reported on the person). An animation index becomes an animation id through the animation id tables of
// the global object data (table 0 the tree object's own list, 1 "glob", 2 "pers", 3 "misc"); an animation
// the "animations" set does not hold yet is asked for without waiting ("Async load started: %08X\n") and the
// node yields until it is there ("Async load ended: %08X\n").
//
// The main modes play one animation on the main track and hand the animation's value events back to the
// tree one per call: the node gives false once per value (stored in the frame's first argument, or with flag
// 0x20 in the local of byte 2) and true once the animation has ended and every expected value came back.
// The carry and fx modes drive the carry (0x800) and fx (0x8000) overlays directly. Application thread only.
#pragma once

#include "base/e_types.h"

class KinAnimController;
class StackFrame;
class WorldObjectImpl;

// The eight operand bytes of an animate node, in order: the i16 index (0 stop or none), byte 2 (the local
// that receives event values; IdleAnimate: the partner value), byte 3 (sub-mode), byte 4 (the table), byte 5
// (flags), byte 6 (the number of event values expected; IdleAnimate: 2 loops) and byte 7 (the partner value).
struct AnimateOperands {
    s16 index = 0;
    u8  local = 0;
    u8  subMode = 0;
    u8  table = 0;
    u8  flags = 0;
    s8  events = 0;
    s8  partner = 0;

    static AnimateOperands From(const s16* words);   // words: the node's four operand words, high byte first
    s32 Mode() const;                                // byte 3 ? byte 3 + 3 : flags 0x01 -> 1 | flags 0x10 -> 2
};

namespace animate {

// Modes of the animate primitive.
enum Mode : s32 {
    kModeMain = 0, kModeIdle = 1, kModeCarry = 2, kModeMainCarryFaded = 3, kModeFx = 4, kModeCarryBlended = 5,
    kModeIdleStyle = 6, kModeObjectA = 7, kModeObjectB = 8,
};
// The mode a primitive acts on: 9 and above act as 0.
s32 Effective(s32 mode);

// Operand flags of the animate primitive.
constexpr u8 kFlagModeOne = 0x01;
constexpr u8 kFlagBackwards = 0x02;
constexpr u8 kFlagArgumentIndex = 0x04;
constexpr u8 kFlagModeTwo = 0x10;
constexpr u8 kFlagLocalValues = 0x20;
constexpr u8 kFlagPreload = 0x80;
// Operand flags of the idle-animate primitive.
constexpr u8 kIdleFlagBackwards = 0x01;
constexpr u8 kIdleFlagArgumentIndex = 0x02;
constexpr u8 kIdleFlagKeepCurrent = 0x04;
constexpr u8 kIdleFlagGestures = 0x08;

// Track masks the primitives drive.
constexpr u32 kTrackMain = 0x10;
constexpr u32 kTrackMainIdle = 0x20;
constexpr u32 kTrackMainEither = 0x30;
constexpr u32 kTrackCarry = 0x800;
constexpr u32 kTrackFx = 0x8000;

// Controller flags the primitives set and read.
constexpr u32 kFlagCarryCrossFade = 0x400;       // the carry overlay is faded while a main animation plays
constexpr u32 kFlagCarryOverlay = 0x800;         // the carry overlay plays
constexpr u32 kFlagGesturesOff = 0x2000;
constexpr u32 kFlagCarryChosen = 0x4000;         // the carry track plays what the primitive chose
constexpr u32 kFlagCarryStopped = 0x8000;        // the primitive stopped the carry pose
constexpr u32 kFlagMainStarted = 0x10000;
constexpr u32 kFlagFxStop = 0x20000;
constexpr u32 kFlagDesperateLoading = 0x100000;
constexpr u32 kFlagIdleInterruptible = 0x200000;

// The animation id of the two-armed carry, which takes the two-arm carry mask.
constexpr u32 kTwoArmCarryAnim = 0xF5548783;

// Tree errors the primitives report.
constexpr s16 kErrorIndex = 8;
constexpr s16 kErrorNoTreeObject = 23;
constexpr s16 kErrorMissingEntry = 67;

// Results.
constexpr s64 kFalse = 0;
constexpr s64 kTrue = 1;
constexpr s64 kYield = 2;
constexpr s64 kError = -1;

s64  Animate(KinAnimController& controller, StackFrame* frame, const s16* operands);
s64  IdleAnimate(KinAnimController& controller, StackFrame* frame, const s16* operands);

// 1 when the animations set holds the id (or there is none), else the load is asked for (its events
// prepared first) and the answer is 2.
s64  BeginAsyncLoad(KinAnimController& controller, u32 id);
// Starts the main track on `mask` (0x10 or 0x20); resumes at the saved fraction when the controller was
// loaded mid-run of the same id. False when the instance's player has no tracks.
bool StartMainAnimation(KinAnimController& controller, u32 id, bool backwards, u32 mask);
bool FinishMainAnimation(KinAnimController& controller);
void ClearMainState(KinAnimController& controller, bool fresh);

// What the primitives ask of the rest of the game, answered by the layers that know: the person's partner
// test with a partner value (none installed: 1, go on), and the preparation of an animation's events (its
// sound events and emitters asked for) before it loads (none installed: nothing).
using PartnerTest = s64 (*)(WorldObjectImpl* person, s32 partner);
using PrepareEvents = void (*)(u32 animId);
void SetPartnerTest(PartnerTest test);
void SetPrepareEvents(PrepareEvents prepare);

// The animation id at an index of a table (0 the tree object's own list, 1 "glob", 2 "pers", 3 "misc"), 0
// for a missing or null entry. The object data's animation id tables answer (`FindInTables`) unless a
// program installs its own (null: the tables again).
using TableLookup = u32 (*)(s32 table, s32 index, WorldObjectImpl* treeObject);
u32  FindInTables(s32 table, s32 index, WorldObjectImpl* treeObject);
void SetTableLookup(TableLookup lookup);

} // namespace animate

// Installs the primitives behind every person's animation controller (with the carry and attention
// controller as the controllers' embedded one, and the idles and overlays of animation/idles.h); `false`
// takes them out again.
void InstallAnimatePrimitives(bool on);
