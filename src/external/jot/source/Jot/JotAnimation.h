// The player object: the run-time state of everything that plays. It holds the root display list, whose
// instances are the levels, the sets of buttons, key listeners and input-receiving clips, the action queue,
// the focus, the input mask, the drag target, the per-run words, the new-instance list, the drawn-button
// list, the interval timers and the input queue. Every array is allocated once at
// start-up from the sizes of the parameter block; nothing here allocates while movies play.
#pragma once

#include "Jot.h"
#include "JotActionQueue.h"
#include "JotDisplayList.h"
#include "JotInstanceLists.h"
#include "JotTimers.h"
#include "JotValueSet.h"

class JotCIH;

// What a drag follows: the constraint rectangle (-9999 for a side without one) and the grab offset.
struct JotDragRecord {
    float left = -9999.0f;
    float top = -9999.0f;
    float right = -9999.0f;
    float bottom = -9999.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

class JotAnimationPoolData {
public:
    static JotAnimationPoolData* Create(const JotInitParams& params);

    JotDisplayList&  Root() { return mRoot; }
    JotValueSet&     ButtonSet() { return mButtonSet; }
    JotValueSet&     ListenerSet() { return mListenerSet; }
    JotValueSet&     InputSet() { return mInputSet; }
    JotActionQueueC& ActionQueue() { return mQueue; }
    JotNewInstanceList&    NewInstances() { return mNewInstances; }
    JotButtonInstanceList& ButtonInstances() { return mButtonInstances; }
    JotTimerTable&   Timers() { return mTimers; }
    void             tickIntervalTimers(u32 elapsedMs) { mTimers.Tick(elapsedMs); }

    JotCIH*   Focus() const { return mFocus; }
    void      SetFocus(JotCIH* instance);             // counted: the old focus is released
    JotCIH*   InputMask() const { return mInputMask; }
    void      SetInputMask(JotCIH* instance) { mInputMask = instance; }   // no reference taken
    JotValue* DragTarget() const { return mDragTarget; }
    // The dragged instance, counted (the previous one is released); null stands for the undefined value.
    void      SetDragTarget(JotValue* value);
    JotDragRecord&       Drag() { return mDrag; }
    const JotDragRecord& Drag() const { return mDrag; }
    JotValue* ValueSlot(u32 i) const { return i < 3 ? mValueSlots[i] : nullptr; }
    void      SetValueSlot(u32 i, JotValue* value) { if (i < 3) mValueSlots[i] = value; }   // not counted
    s32       AutoNavigationHold() const { return mAutoNavigationHold; }
    void      SetAutoNavigationHold(s32 hold) { mAutoNavigationHold = hold; }
    s32       PointerX() const { return mPointerX; }
    s32       PointerY() const { return mPointerY; }
    void      SetPointer(s32 x, s32 y) { mPointerX = x; mPointerY = y; }

    // Starts what was placed since the last pass, in order, also what the pass itself places: a button
    // still without a state gets the up state, a sprite still before its first frame its first advance.
    // Then every entry's reference goes and the list is empty.
    void    _tickNewInsts();
    // Runs the queued entries in order, those queued meanwhile too, then empties the queue. An action whose
    // instance is gone (or a placeholder, or past the frame it was queued for) is skipped; function calls
    // wait for the calls into script functions and are dropped for now.
    void    RunActionQueue();

    // The input queue: event words waiting for the frame's input pass. A word is dropped when the queue is
    // full or when it repeats the last queued word.
    bool    QueueInputWord(u32 word);           // false: dropped
    u32     InputCount() const { return mInputCount; }
    u32     InputWord(u32 i) const { return i < mInputCount ? mInput[i] : 0; }
    void    ClearInput() { mInputCount = 0; }
    // The last sample of each analog stick (0 the first, 1 the second).
    struct Stick {
        float x = 0;
        float y = 0;
        u32   source = 0;
    };
    const Stick& GetStick(u32 i) const { return mSticks[i < 2 ? i : 1]; }
    void    SetStick(u32 i, float x, float y, u32 source) { mSticks[i < 2 ? i : 1] = {x, y, source}; }

    // Input focus and navigation (JotFocus.cpp). The frame's input pass hands every queued word to
    // ProcessInputWord in order, empties the input queue and runs what the words queued. A word goes to the
    // clips that take key events, to a button waiting for its key, to the key listeners, and then moves the
    // focus when it is a pressed direction (1 left, 2 right, 14 up, 15 down).
    void    ProcessInputQueue();
    void    ProcessInputWord(u32 word);
    // Keeps the focus on a grid-named button: a focused button without a grid name loses it, and with no
    // focus the first grid-named member of the button set takes it.
    void    setValidFocusButton();
    // The focused button's parent names where a direction leads ("_left", "_right", "_up", "_down"): the
    // instance it names goes to `out`. True when a navigation function answered no instance (handled).
    bool    HandleFocusButton(u32 code, u32 state, JotCIH** out);
    // Moves the focus for a pressed direction: to `target`, into it when it is a sprite or movie, or to the
    // nearest grid-named instance from the focus. Nothing while the auto-navigation hold is set.
    void    HandleAutoNav(JotCIH* target, u32 code, u32 state);
    // A button's condition mask (0x01 roll over, 0x02 roll out, 0x04 press, 0x08 release, ...): its condition
    // actions and handler members are queued, its sound for the event played, and the queue run.
    void    ButtonEvent(JotCIH* button, u32 mask);
    // Queues a listener's handlers for the event mask (0x40 onKeyDown, 0x80 onKeyUp, the mouse bits).
    void    AddListenerToQueue(JotValue* listener, u32 mask, u32 word);
    // While an input mask is set, only instances inside its subtree take input (null counts as outside).
    bool    IsInputBlocked(const JotCIH* instance) const;
    // The nearest grid-named instance from `from` in the direction inside `container`, going up a level and
    // into sprites as the search needs; null when it runs out of parents.
    JotCIH* FindNavigationTarget(u32 direction, JotCIH* container, JotCIH* from) const;
    // The distance between grid positions in a direction, -1 when the second lies not that way.
    static float NavigationDistance(u32 direction, s32 x0, s32 y0, s32 x1, s32 y1);

    // The per-run words back to 0, the drag target and the three value slots to the undefined value (after
    // a reset has made the undefined value again).
    void    Reset();
    // Before a reset or shutdown sweeps every cell: the sets, the queue and the focus drop what they hold
    // while it is still alive.
    void    PreDestroy();
    // An empty root list replaces the levels. The full sweep has already freed their cells: the old list's
    // state is dropped without touching them.
    void    NewDisplayListState();
    // Frees the object after the full sweep (the levels' cells are gone already).
    void    DestroyAfterSweep();
    // The collector's roots held here: the focus, the input mask, the drag target, the set members, the
    // levels and the queued entries' values.
    void    MarkGCPointers();

private:
    JotNewInstanceList    mNewInstances;
    JotButtonInstanceList mButtonInstances;
    JotValueSet     mButtonSet;
    JotValueSet     mListenerSet;
    JotValueSet     mInputSet;
    JotDisplayList  mRoot;
    JotValue*       mDragTarget = nullptr;
    JotDragRecord   mDrag;
    JotValue*       mValueSlots[3] = {nullptr, nullptr, nullptr};
    JotCIH*         mFocus = nullptr;
    s32             mAutoNavigationHold = 0;
    s32             mPointerX = 0;
    s32             mPointerY = 0;
    JotCIH*         mInputMask = nullptr;
    JotActionQueueC mQueue;
    JotTimerTable   mTimers;
    u32*            mInput = nullptr;
    u32             mInputCount = 0;
    u32             mInputCapacity = 0;
    Stick           mSticks[2];
};

// The player object of the running player (null outside JotInit .. JotShutdown).
JotAnimationPoolData* JotGetPlayerObject();
