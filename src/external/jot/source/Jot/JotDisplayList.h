// Display lists: the instances placed in a timeline, a button or the player's root (the levels), ordered by
// ascending depth behind a head instance (type 46) that is never placed, drawn or named. The list holds a
// reference on each instance it links.
#pragma once

#include "JotCIH.h"

class JotDisplayListState {
public:
    static JotDisplayListState* Create();     // an empty list with its head
    void    Destroy();                        // releases every instance, then the head
    void    Abandon();                        // frees the state alone (after the full sweep freed the cells)

    JotCIH* Head() const { return mHead; }
    JotCIH* First() const { return mHead->Next(); }
    // The last instance of smaller depth than `depth` (or the head), and the instance at that depth or null.
    JotCIH* FindPredecessor(s32 depth, JotCIH** atDepth) const;
    void    insert(JotCIH* predecessor, JotCIH* instance);   // takes a reference
    void    Unlink(JotCIH* instance);

private:
    JotCIH* mHead;
};

class JotDisplayList {
public:
    JotDisplayListState* State() const { return mState; }
    void    SetState(JotDisplayListState* state) { mState = state; }
    // Removes a live instance: its name leaves the parent's members when it names this instance, then it is
    // unlinked and removed from the player. Nothing for null or a dead instance.
    void    RemoveInstance(JotCIH* instance);
    void    RemoveAtDepth(s32 depth);         // whatever lives at the depth; nothing at an empty depth
    // Removes every instance in order; hard also ends each one's collector lock and tears it down. Instances
    // that scripts still hold stay alive, dead and unlinked.
    void    clear(bool hard = false);
    void    Destroy();                        // the state and every instance; the list is then empty
    void    Abandon();                        // only the state: its instances' cells are already gone

private:
    JotDisplayListState* mState = nullptr;
};
