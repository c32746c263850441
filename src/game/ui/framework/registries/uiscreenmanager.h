// The screen manager: opens and closes screens by number through the root movie's "cmdProc".
//
// A compiled-in table says, for each screen id, how the screen is built (from a compiled-in screen
// description or from a movie of its own), which player's digit its ids carry, whether it takes controller
// input, and which other screens it pushes into the background while it is open (its kind: every open
// screen, nothing, the per-player panels and dialogs, or everything but the overlays). Open screens are kept
// in 24 slots; a suspension marks the screens it suspends with a serial so that closing the screen that
// caused it restores exactly those. A screen asked for while its earlier instance is still there waits in a
// queue of 8 (with the player who asked) and opens in the first frame after the movie has written
// "USM_screen_unloaded" with its name. With every slot taken a screen still opens but is not tracked.
//
// One instance, made by the registry's UI start-up (`Get` reaches it; null while there is none). Screen
// names go to the command builder's focus command from here. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/targets/uitarget.h"

// A compiled-in screen description: the strings of its tag tree, from "<scrn>" to "</scrn>".
using UIScreenDescription = const char* const*;

struct UIScreenRecord {
    s32                 id;
    s32                 kind;            // kSuspend...
    s32                 handlesInput;    // 1 or 0, sent with "SetHandlesInput"
    s32                 player;          // the digit in front of the ids of a screen built from a description
    UIScreenDescription description;     // or null
    const char*         movie;           // the screen's own movie when there is no description, else null
};

class UIScreenManager : public UITarget {
public:
    static constexpr u32 kSlots = 24;
    static constexpr u32 kQueue = 8;
    static constexpr s32 kEndId = 69;   // ends the table and the lists
    static constexpr s32 kSuspendAll = 1;
    static constexpr s32 kSuspendNothing = 2;
    static constexpr s32 kSuspendDialogs = 3;
    static constexpr s32 kSuspendAllButOverlays = 4;
    static constexpr u32 kMaskShader = 0x20B8427D;   // "USM_maskAdd" and "USM_maskSub"
    static constexpr u32 kNameBytes = 64;

    enum SlotState : s32 { kFree = 0, kOpen = 1, kSuspended = 2, kRemoving = 3 };
    struct Slot {
        s32 id;
        s32 state;
        u32 suspendedBy;   // the serial of the suspension that holds this screen
        u32 ownSerial;     // the serial of the suspension this screen's opening caused
    };
    struct Pending {
        s32 id;       // 0 ends the queue
        u32 player;   // who asked
    };

    // Builds a screen from its description: sends "LoadWidget" with the serialised text and the digit of
    // `player` (the caller's), the ids inside carrying the digit of `playerNumber` (the record's).
    using DescriptionLoader = void (*)(UIScreenDescription description, u32 playerNumber, u32 player);

    UIScreenManager();
    ~UIScreenManager() override;

    static UIScreenManager* Get();
    // The loader screens built from descriptions go through; null puts back the plain one (the strings joined,
    // the screen's id with its digit).
    static void SetDescriptionLoader(DescriptionLoader loader);
    static const UIScreenRecord* FindScreen(s32 id);
    // The screen's name in `out` (at most capacity - 1 characters, terminated): 1, or 0 when the record is
    // missing or names nothing (then "BOGUS" is written, unless its description names no screen).
    static u32 GetScreenName(s32 id, char* out, u32 capacity);
    static u32 GetSerial();

    u32  LoadScreen(s32 id, u32 player);   // 1 sent, 0 queued or no record
    void UnloadScreen(s32 id);
    u32  IsScreenOpen(s32 id) const;       // a slot holds the id, in any state
    u32  IsScreenClosed(s32 id) const { return IsScreenOpen(id) ? 0 : 1; }
    u32  IsScreenRemoving(s32 id) const;

    void SetVariable(const char* name, const char* value) override;   // "USM_screen_unloaded"
    void Update() override;                                           // opens what waited in the queue

    const Slot&    GetSlot(u32 index) const { return mSlots[index]; }
    const Pending& GetPending(u32 index) const { return mQueue[index]; }

private:
    u32  SuspendAll();
    u32  SuspendListed(const s32* list);
    void Send(const char* verb, const char* name, const char* value = nullptr);
    s32  FindSlot(s32 id) const;
    void RemovePending(u32 index);
    void Queue(s32 id, u32 player);

    Slot    mSlots[kSlots] = {};
    Pending mQueue[kQueue] = {};
};
