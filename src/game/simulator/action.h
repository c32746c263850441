// Actions: one thing a person means to do — run an interaction of a target object, with arguments, at a
// priority. Queues, menus and the interpreter copy actions by value.
//
// A copy owns its own argument list and shares the display name's text; it never carries the queue word
// (an action copied out of a queue reads 0 there). Copying an action onto itself changes nothing.
//
// The interaction is named by its id in the target type's interaction table (-1 none); `GetInteraction`
// answers that table's entry. An action built for an interaction takes the entry's action tree, its value
// for the actor (visitor or family attenuation), its "own property" flag (0x1) and its keep flag (0x400).
//
// Unique ids: every action that enters a queue gets one from a program-wide counter (the counter plus 1);
// loading an action raises the counter to the loaded id, so ids stay unique across a save and a load.
//
// Flags used by the interaction tests: 4 tested, 8 test passed (the action may run now), 16 the test tree
// reported result 1 (the same bit hides the action in the HUD queue), 0x200 a debug entry (always passes),
// 0x800 (bit 11, the menu flag) the test tree reported result 2; bits 12 to 14 are the queue kind (the menu's
// colour class). The queue's own bits are listed below. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class Interaction;
class ObjectModule;
class Recon;
class TileLocation;
class WorldObject;

class Action {
public:
    static constexpr u32 kFlagOwnProperty = 0x1;     // copied from the interaction's own property
    static constexpr u32 kFlagFront = 0x2;           // queued right after the running action
    static constexpr u32 kFlagTested = 4;            // cleared when built from another person's action
    static constexpr u32 kFlagPassed = 8;            // available: the interaction may run now
    static constexpr u32 kFlagResult1 = 0x10;
    static constexpr u32 kFlagHidden = 0x10;         // not shown in the HUD
    static constexpr u32 kFlagQueuedAsFront = 0x20;
    static constexpr u32 kFlagTakesRunningName = 0x40;
    static constexpr u32 kFlagNamed = 0x80;          // the name was set explicitly
    static constexpr u32 kFlagCancelRequested = 0x100;
    static constexpr u32 kFlagDebug = 0x200;
    static constexpr u32 kFlagKept = 0x400;          // never dropped by priority; a cancel only marks it
    static constexpr u32 kFlagResult2 = 0x800;       // bit 11, which the menu hands on as the item's flag
    static constexpr u32 kQueueKindShift = 12;
    static constexpr u32 kQueueKindMask = 0x7;
    static constexpr u32 kFlagAtHead = 0x8000;       // queued in front of the running action

    static constexpr u32 kKindInteraction = 0;
    static constexpr u32 kKindJoined = 1;
    static constexpr s32 kJoinedPriority = 50;

    Action() = default;
    // The person's action for the interaction of that id in the target's table; the target is also the icon
    // object. Without a target the interaction is -1; without that entry tree, value and its flags stay 0.
    Action(WorldObject* person, WorldObject* target, s32 interactionId, s32 priority);
    // `FromObjectAction` of the person and the other person.
    Action(WorldObject* person, WorldObject* other);
    Action(const Action& other);
    Action& operator=(const Action& other);   // `CopyFrom`
    virtual ~Action();

    // The target's tile at the time of the call; `out` is untouched without a target.
    virtual void GetTargetTileLocation(TileLocation* out) const;

    // Back to an empty action (no objects, interaction -1, no arguments, flags, id or name); the queue word
    // stays.
    void    Reset();
    // Joins what the other person is running: a copy of its running action made the person's (kind 1,
    // priority 50, flags 0x2 and 0x4 cleared) whose interaction is the running interaction's joining
    // counterpart when the target's table has it; otherwise no target and the name "???".
    void    FromObjectAction(WorldObject* person, WorldObject* other);
    // Every field (flags, kind, priority, objects, interaction, arguments, tree, value, name, unique id); the
    // queue word becomes 0 and the argument list is duplicated.
    void    CopyFrom(const Action& other);

    // The interaction of the target's table with the action's id; null without a target, a table or that id.
    Interaction* GetInteraction() const;
    // The display name: when empty, made from the interaction ("*" first for a hidden one); made names clear
    // the explicit-name flag.
    const RefWString& GetName();
    void    SetName(const RefWString& text);   // and flag 0x80
    void    SetName(const char16_t* text);

    void    AssignUniqueId();                  // the next program-wide id
    static u32  GetUniqueIdCounter();
    static void SetUniqueIdCounter(u32 value);

    // The saved record: kind, unique id, the three objects as references of the module, interaction, four
    // arguments, priority, tree, value and flags. The name, the queue word and the argument list are not
    // saved. A load raises the unique-id counter to the loaded id. Without a module the object ids still
    // move, but a load finds no object.
    void    Stream(Recon& stream, ObjectModule* module);

    u32     GetQueueKind() const { return (flags >> kQueueKindShift) & kQueueKindMask; }
    WorldObject* GetStackObject() const { return actor; }
    WorldObject* GetTargetObject() const { return target; }
    WorldObject* GetIconObject() const { return iconObject; }
    void    SetIconObject(WorldObject* object) { iconObject = object; }
    void    SetArguments(s16 a, s16 b, s16 c, s16 d);

    void    SetArgumentList(const s16* values, s32 count);   // replaces the old list; count <= 0 clears it
    s32     GetArgumentCount() const { return mArgumentCount; }
    const s16* GetArgumentList() const { return mArgumentList; }
    s16*    GetArgumentList() { return mArgumentList; }

    u32              queueWord = 0;      // the queue's own; 0 in every copy
    u32              kind = 0;           // 0 for an interaction of an object, 1 from another person's action
    WorldObject*     actor = nullptr;    // the object whose tree runs: the person who performs it
    WorldObject*     target = nullptr;   // the object whose interaction runs
    WorldObject*     iconObject = nullptr;   // whose icon the HUD shows; null hides the entry
    s32              interaction = -1;   // the interaction's id in the target's table; -1 none
    s16              arguments[4] = {0, 0, 0, 0};
    s32              priority = 0;
    s16              tree = 0;           // id of the interaction's action tree; 0 none
    f32              value = 0.0f;
    RefWString       name;
    u32              uniqueId = 0;
    u32              flags = 0;

private:
    void    TakeInteraction(Interaction* entry);   // tree, value and flag 0x1 (0 without an entry)

    s32              mArgumentCount = 0;
    s16*             mArgumentList = nullptr;   // owned; room for the count rounded up to four values
};
