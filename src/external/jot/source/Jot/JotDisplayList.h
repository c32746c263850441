// Display lists: the instances placed in a timeline, a button or the player's root (the levels), ordered by
// ascending depth behind a head instance (type 46) that is never placed, drawn or named. The list holds a
// reference on each instance it links.
#pragma once

#include "JotCIH.h"

struct JotInstanceCounts;
class JotRenderingContext;

class JotDisplayListState {
public:
    static JotDisplayListState* Create();     // an empty list with its head
    void    Destroy();                        // releases every instance, then the head
    void    Abandon();                        // frees the state alone (after the full sweep freed the cells)

    JotCIH* Head() const { return mHead; }
    JotCIH* First() const { return mHead->Next(); }
    // The last instance of smaller depth than `depth` (or the head), and the instance at that depth or null.
    JotCIH* FindPredecessor(s32 depth, JotCIH** atDepth) const;
    // As FindPredecessor, but a name (not null, list not empty) first finds a removed instance still in the
    // list whose name has the same bytes, wherever it stands.
    JotCIH* Find(s32 depth, const JotNativeString* name, JotCIH** found) const;
    void    insert(JotCIH* predecessor, JotCIH* instance);   // takes a reference
    void    LinkAfter(JotCIH* predecessor, JotCIH* instance);   // links only: no reference taken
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
    // Every live sprite, movie and button advances one frame (JotCIH::Tick), in list order.
    void    Advance();
    void    Abandon();                        // only the state: its instances' cells are already gone

    // Makes or reuses the instance for a character (a relocated character record) at a stored depth under
    // `parent`: a found instance is replaced when asked, a removed one of the same name is revived with new
    // instance data, a live one is kept as it is. Then the parent, character and clip depth are set (a
    // button's state to up). Null, with nothing changed, for a character of a type never placed.
    // `created`: a new instance or new instance data was made.
    JotCIH* instantiateCharacter(s32 depth, const u8* character, const JotNativeString* name, JotCIH* parent,
                                 bool replace, s32 clipDepth, bool* created);

    // Draws the live instances in depth order; a mask (clip depth 0 or more) is drawn with operation 1 and
    // again with -1 before the first instance past its clip depth, or at the end (JotRender.cpp).
    void    Draw(JotRenderingContext& context, int maskOperation) const;
    void    ReleaseTextRenders() const;       // every text field's render handle, recursing into the lists below
    bool    HasDrawableInstances() const;     // a live shape, text or button, here or in a live timeline below
    void    CountInstances(JotInstanceCounts& counts) const;   // every instance, recursing into timelines and buttons

private:
    JotDisplayListState* mState = nullptr;
};

// What a placement asks for besides the character: the place-object item's optional parts.
struct JotPlaceArgs {
    s32             depth = 0;               // stored depth
    const u8*       character = nullptr;     // relocated character record
    const JotNativeString* name = nullptr;
    JotCIH*         parent = nullptr;
    bool            replace = false;
    s32             clipDepth = -1;
    float           ratio = 0;
    const float*    colour = nullptr;        // eight floats, or null
    const float*    matrix = nullptr;        // six floats, or null
    const u8*       clipActions = nullptr;   // relocated clip-action list, or null
    JotValue*       initObject = nullptr;
    bool            createdEmpty = false;    // a clip a script made empty: it never runs a class set-up
    u8*             ownedRecord = nullptr;   // a run-time character record the new instance owns a share of
};

// The common placement path of timelines, buttons and scripts: instantiates (or takes `existing`), applies
// the colour transform, matrix, clip actions and ratio, registers a new button or input-receiving sprite
// with the player, copies the init object's members onto a sprite or movie and constructs it. Null when no
// instance could be made.
JotCIH* JotPlace(JotDisplayList& list, JotCIH* existing, const JotPlaceArgs& args);
// The same with the colour transform as a place-object item's eight bytes (each byte / 255).
JotCIH* JotPlaceWithColourBytes(JotDisplayList& list, JotCIH* existing, JotPlaceArgs args, const u8* colour);
