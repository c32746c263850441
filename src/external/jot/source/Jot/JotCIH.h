// Character instances: the script value that stands for a placed character or a level root.
//
// An instance holds its name, transform, colour transform, parent, display-list links, depth word and flags,
// and points to its per-kind instance data (`JotCharacterInst`), which owns the instance's member hash and,
// for sprites, movies and buttons, its display list. Instances are value-pool cells made with the
// uncollected form of the value constructor: one whose last reference goes is destroyed at once. Besides
// the kinds display lists place (JotDisplayList.h), the player makes level placeholders (type 19, a level
// without a movie) and display-list heads (type 46), neither with instance data.
#pragma once

#include "JotValue.h"

class JotCharacterInst;
class JotRenderingContext;

// The depth word: bits 15 to 31 the signed depth, bits 1 to 14 the parent's frame at placement.
constexpr u32 kJotDepthShift = 15;
constexpr u32 kJotFlagVisible = 0x800;
constexpr u32 kJotFlagExtends = 0x4000;
constexpr u32 kJotFlagScriptTransform = 0x8000;
constexpr u32 kJotFlagConstructor = 0x400;     // set while the instance's class constructor runs
// The placement-frame bits of a depth word (bits 1 to 14), all set on a new instance.
constexpr u32 kJotDepthFrameBits = 0x7FFE;

class JotCIH final : public JotValue {
public:
    // A new instance of the type with identity transforms, no name, parent or neighbours; count 0. It is a
    // collector root (lock count 1), defined and visible, and its depth word's placement-frame bits are all
    // set until placement fills in the depth and the frame.
    static JotCIH* Create(u32 type, JotCharacterInst* data);

    // The level root above an instance: the first live movie or placeholder level on the parent chain,
    // starting at the instance itself. Null for null or when the chain ends without one (a tree already
    // taken out of its level); callers skip what needs the root then.
    static JotCIH* GetLevelRoot(JotCIH* instance);
    // Whether a is drawn above b: the stored depths of their ancestors are compared level by level from the
    // level roots down; a level an instance lacks counts as depth -1. False for a == b and for a without a
    // parent.
    static bool    IsAbove(const JotCIH* a, const JotCIH* b);
    // False when the instance or any ancestor is hidden; true for null.
    static bool    IsVisibleInTree(const JotCIH* instance);
    // The level hold count (the upper half of the flags word): script functions defined inside a level hold
    // its root. Releasing the last hold processes the pending level unloads.
    void           AddLevelHold();
    u32            LevelHolds() const { return mFlags >> 16; }
    static void    ReleaseLevelHold(JotCIH* root);

    JotNativeString&  Name() { return mName; }
    const float*      Matrix() const { return mMatrix; }
    const float*      ColourTransform() const { return mColour; }
    void              SetMatrix(const float* six);
    void              SetColourTransform(const float* eight);
    JotCIH*           Parent() const { return mParent; }
    JotCharacterInst* Data() const { return mData; }
    void              SetData(JotCharacterInst* data) { mData = data; }
    JotCIH*           Prev() const { return mPrev; }
    JotCIH*           Next() const { return mNext; }
    void              SetPrev(JotCIH* p) { mPrev = p; }
    void              SetNext(JotCIH* n) { mNext = n; }
    u32               DepthWord() const { return mDepthWord; }
    void              SetDepthWord(u32 w) { mDepthWord = w; }
    s32               Depth() const { return s32(mDepthWord) >> kJotDepthShift; }
    u32               Flags() const { return mFlags; }
    void              SetFlags(u32 flags) { mFlags = flags; }
    void              SetParent(JotCIH* parent);           // takes a reference on the new parent

    // Takes a live instance out of the player: the focus lets go of it, it is torn down, its first queued
    // action goes and it leaves the drawn-button list; when somebody besides its display list still holds it,
    // it is unlinked and no longer defined, so that holders see a dead instance. Then the display list's
    // reference is released (which destroys the instance when it was the last).
    void    Remove();
    // Tears a live instance down: it leaves the player's sets, the first two value slots, the drawn-button
    // list and the new-instance list; then it stops being a collector root and its instance data is
    // finalized, cleared of its references and freed (a sprite's or button's children are removed with it);
    // its script-transform and extends flags are cleared. Nothing for a dead instance.
    void    ClearCIH(bool runUnload);
    // Calls the instance's onUnload member when it is a script function, on the instance with no arguments;
    // its result is dropped.
    void    CallUnloadHandler();
    // Joins the display-list neighbours of the instance and clears its links.
    void    Unlink();

    // A live button's state (JotButtonStates.cpp): nothing when it is the current one; otherwise its display
    // list is cleared and each record of its character whose state mask meets the state is placed, in record
    // order, at a depth equal to its index, with the record's matrix and colour transform. True when the
    // state changed.
    bool    SetButtonState(u32 mask);
    // The class set-up of a new live sprite or movie that no script made empty (JotClipEvents.cpp): a
    // prototype object of its own and the movieclip prototype as `__proto__`; when its character is exported
    // under a name registered as a class, the class's prototype becomes `__proto__`, the instance advances
    // once (its first frame before the constructor), is marked as extended and its constructor runs on it
    // with the constructor flag set meanwhile; then ScanEventHandlers, and a key handler puts it into the
    // input set. True when a registered class's constructor ran.
    bool    ConstructInstance();
    // Adds the bit of every handler-table event (onEnterFrame .. onData) whose handler the instance resolves,
    // its own or inherited, to its member hash's event mask. True when a key handler was found this way.
    bool    ScanEventHandlers();
    // Clip events (JotClipEvents.cpp), for live sprites and movies; every other kind answers false and
    // keeps no mask. HasEventHandler: the mask meets the placement's clip-event mask, the event mask of the
    // member hash or that of the `__proto__` object's hash. queueClipEvents: the matching clip actions run
    // at once (unload and the two placement events), are queued at the front (enterFrame, and keyPress when
    // the record's key code is the input word's bits 17 and up) or at the back (the others); then, with
    // `queueHandlers`, the first handler member of the events (onEnterFrame, onKeyUp, onKeyDown, onLoad,
    // onUnload, onData) is queued: an own member at the front, an inherited one as this instance's clone at
    // the front, or at the back for onLoad. True when a clip action matched or a handler was queued.
    bool    HasEventHandler(u32 mask);
    void    AddEventMask(u32 mask);
    void    RemoveEventMask(u32 mask);
    bool    queueClipEvents(u32 events, u32 input = 0, bool queueHandlers = true);
    // An assignment of a handler member (onLoad, onEnterFrame, the key, mouse and button handlers) on a live
    // sprite, movie or button: the value is stored in the member hash and the event's bit added to the hash's
    // event mask when it is defined, or taken out. A defined listener handler (key, mouse, button) puts a
    // sprite or movie into the player's input set; an undefined one takes a sprite out unless a key handler
    // remains. Text fields and onKillFocus, onSetFocus and onMouseWheel are left to ordinary members
    // (false); a placeholder level, which has no members, takes nothing (true).
    bool    SetHandlerMember(const JotNativeString& name, JotValue* value);
    // The per-frame advance (JotFrameAdvance.cpp): a playing sprite or movie steps to its next frame (from
    // its last frame back to frame 0 through a jump), runs the frame's items and queues its actions; then
    // the instances of its display list advance in list order. A button advances its list only; other
    // kinds do nothing. After its own step a sprite or movie raises enterFrame (not while a sprite's load is
    // pending) and then load when pending, which clears it: a sprite's first advance raises load, its second
    // enterFrame; a movie raises enterFrame from its first.
    void    Tick();
    // Jumps a live sprite or movie to a 0-based frame: the next frame is entered by running it, any other
    // rebuilds the display list; then the frame's actions are queued. A frame outside the timeline or the
    // current one does nothing.
    void    GotoFrame(s32 frame);

    // Draws the instance by kind, its own transforms already concatenated (JotRender.cpp); nothing for a dead
    // or hidden instance. The clip transform is not used.
    void    render(JotRenderingContext& context, const void* clipTransform, int maskOperation);
    // Lays a text field out before it is drawn (JotTextRender.cpp).
    void    LayoutText();

    // The numeric properties by index (JotProperties.cpp): 0 _x, 1 _y, 2 _xscale, 3 _yscale, 4 _width,
    // 5 _height, 6 _rotation, 7 _alpha, 8 to 10 the red, green and blue offsets (0 to 255), 11 _visible.
    // GetProperty reads -1 for an index outside 0 to 11; SetProperty ignores one. For indices 0 to 7 the
    // script-transform flag becomes `scriptFlag`.
    float   GetProperty(u32 index);
    void    SetProperty(u32 index, float value, bool scriptFlag);
    // The instance's bounds in its parent's space {xmin, ymin, xmax, ymax}, walked on the player's rendering
    // context; all four 0 when nothing in the subtree has bounds.
    static void GetBounds(JotCIH* instance, float* rectangle);
    // The underscore properties and the six global functions a live instance answers by name; null for any
    // other name. The set takes the writable properties (1), or leaves the name to an ordinary member (0).
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    bool    objectMemberSet(const JotNativeString& name, JotValue* value) override;

    JotNativeHash* GetNativeHash() override;  // the instance data's member hash; none without data
    bool    IsObject() override { return GetNativeHash() != nullptr; }
    u32     GetExtendsFlag() override { return mFlags & kJotFlagExtends; }
    void    SetExtendsFlag(bool on) override;
    void    Finalize() override;              // the instance data's finalize
    void    DestroyGCPointers() override;     // the instance data's references, then the parent's
    int     IsGCManaged() override { return 1; }
    void    MarkGCPointers() override;        // the parent, the member hash and the display list
    ~JotCIH() override;                       // teardown without unload handling, then unlinked

    static void* operator new(std::size_t size);
    static void  operator delete(void* p, std::size_t size);

protected:
    // Timeline, button, text-field and level instances give their dot path: a root's is "_level" and its
    // level number. Only roots exist so far; the paths of placed children come with the interpreter, which
    // names them in their parents.
    void    ClassText(JotNativeString& out) const override;

private:
    JotCIH(u32 type, JotCharacterInst* data);

    JotNativeString   mName;
    float             mMatrix[6];
    float             mColour[8];
    JotCIH*           mParent = nullptr;
    JotCharacterInst* mData;
    JotCIH*           mPrev = nullptr;
    JotCIH*           mNext = nullptr;
    u32               mDepthWord = 0;
    u32               mFlags = kJotFlagVisible;
    float*            mRotation = nullptr;
};
