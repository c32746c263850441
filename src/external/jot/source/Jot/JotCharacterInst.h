// Instance data: what a placed character owns besides its `JotCIH` (the value scripts hold). One record per
// live instance, from the general pool, made when a display list places the character and torn down with the
// instance (finalize, DestroyGCPointers, delete, in that order).
//
// Every record starts with the common part: clip depth (-1: no mask), placement frame (-1: the parent is no
// timeline), the character record it was made from (inside a relocated movie image, read big-endian), the
// member hash of sprites, movies and buttons, the destroyed flag and the character record the instance owns
// (one made at run time by a script, see JotMakeOwnedRecord). After it, per kind:
//   sprite and movie (types 13, 18): current frame, timeline flags, clip actions, display list, the frame
//                                    whose actions were last queued, created-empty flag, and for the root
//                                    of a level showing a movie the movie's loaded-file record;
//   button (14):                     state mask and the button's display list;
//   text field (15):                 the field's text, variable binding, colours, scroll state and rectangle;
//   morph (17):                      ratio;
//   shape (12) and static text (16): the common part alone.
#pragma once

#include "JotDisplayList.h"
#include "JotNativeString.h"

class JotNativeHash;
class JotValue;
class JotLoadedFile;
struct JotTextFormatRecord;

// Timeline flags of sprites and movies.
constexpr u32 kJotTimelinePlaying     = 0x1;
constexpr u32 kJotTimelineLoadPending = 0x2;
constexpr u32 kJotTimelineShapeMode   = 0xC;      // 0 undecided, 1 drawn by the host's RenderShape, 2 normally
constexpr u32 kJotTimelineEventShift  = 8;        // the clip-event mask of the placement's clip actions
constexpr u32 kJotClipEventsKept      = 0x201C7;  // the clip events a sprite remembers in its flags
constexpr u32 kJotClipEventsInput     = 0x200C0;  // events that make a sprite receive input

// Text-field change word: bit 0 the layout is current; 6 at placement.
constexpr u32 kJotTextChangePlaced = 6;

class JotCharacterInst {
public:
    // The record for an instance of the character type (Part of the movie format: 1 shape, 2 edit text,
    // 4 button, 5 sprite, 8 morph, 9 movie, 10 static text), started as a placement starts it: clip depth
    // -1, placement frame -1, no character. Null for a type that is never placed (fonts, sounds, bitmaps).
    static JotCharacterInst* Create(u32 characterType);
    // The instance type id of the value that stands for a character of the type; 0 for one never placed.
    static u32 InstanceTypeFor(u32 characterType);

    // Finalize: a sprite, movie or button clears its display list (every child removed) and frees the list.
    virtual void Finalize();
    // Releases every member of the member hash and sets the destroyed flag.
    virtual void DestroyGCPointers();
    // Releases what the record owns (its display list, its member hash with its members, a text field's
    // strings); with bit 0 of `how` the record goes back to the general pool.
    void         Delete(u32 how);

    virtual JotDisplayList* DisplayList() { return nullptr; }   // sprites, movies and buttons

    // The movie-clip methods (JotMovieClipMethods.cpp): the native-function value of a method's member id
    // (100 attachMovie .. 127 localToGlobal), made on first use and kept locked; null for an id without one.
    static JotValue* MethodValue(u32 id);
    static void      CleanNativeFunctions();   // at shutdown: the kept values go

    s32            clipDepth = -1;
    s32            placementFrame = -1;
    const u8*      character = nullptr;
    JotNativeHash* members = nullptr;
    u32            destroyed = 0;
    u8*            ownedRecord = nullptr;   // one owner count of a run-time record, released by Delete

protected:
    JotCharacterInst() = default;
    virtual ~JotCharacterInst();
    virtual u32 RecordSize() const = 0;
};

// Character records made at run time (empty clips, script-made text fields): zeroed bytes from the general
// pool that the instances showing them own together. The record counts its owners; the last one to go frees
// it, so that a copy sharing its source's record does not free it twice. A new record has no owner: one that
// never gets one is freed with JotReleaseRecordOwner as well.
u8*  JotMakeOwnedRecord(u32 size);           // null when the pool is exhausted
void JotAddRecordOwner(u8* record);
void JotReleaseRecordOwner(u8* record);      // frees the record when no owner remains
u32  JotRecordOwners(const u8* record);

// Sprites and movies.
class JotTimelineInst final : public JotCharacterInst {
public:
    JotTimelineInst();
    void Finalize() override;
    JotDisplayList* DisplayList() override { return &list; }

    s32            currentFrame = -1;
    u32            flags = kJotTimelinePlaying | kJotTimelineLoadPending;
    const u8*      clipActions = nullptr;   // {count, then 12-byte records {event mask, key code, stream}}
    JotDisplayList list;
    s32            lastQueuedFrame = -1;
    u32            createdEmpty = 0;
    JotLoadedFile* file = nullptr;          // a movie root's: the movie's record, one reference
    u32            accumulatedMs = 0;       // a movie root's: elapsed time not yet turned into frames

private:
    ~JotTimelineInst() override;
    u32 RecordSize() const override { return sizeof(JotTimelineInst); }
};

class JotButtonInst final : public JotCharacterInst {
public:
    JotButtonInst();
    void Finalize() override;
    JotDisplayList* DisplayList() override { return &list; }

    u32            stateMask = 0;
    JotDisplayList list;

private:
    ~JotButtonInst() override;
    u32 RecordSize() const override { return sizeof(JotButtonInst); }
};

class JotTextFieldInst final : public JotCharacterInst {
public:
    JotNativeString text;
    JotNativeString variable;
    void*           render = nullptr;       // the host's text render, made by layout
    u32             textColour = 0;
    s32             maxScroll = 1;
    s32             scroll = 1;
    u32             backgroundColour = 0xFFFFFFFF;
    u32             borderColour = 0xFF000000;
    s32             autoSize = 3;           // 0 left, 1 right, 2 center, 3 none
    s32             alignment = 0;
    float           textWidth = 0;
    float           textHeight = 0;
    float           layoutValue = 0;
    float           rectangle[4] = {0, 0, 0, 0};   // xmin, ymin, xmax, ymax
    float           fontHeight = 0;
    s32             font = -1;
    JotTextFormatRecord* format = nullptr;  // the text-format record, made on first need
    u32             change = kJotTextChangePlaced;
    u32             fieldFlags = 0;

private:
    ~JotTextFieldInst() override;           // its format record and render handle go (JotTextField.cpp)
    u32 RecordSize() const override { return sizeof(JotTextFieldInst); }
};

class JotMorphInst final : public JotCharacterInst {
public:
    float ratio = 0;

private:
    ~JotMorphInst() override = default;
    u32 RecordSize() const override { return sizeof(JotMorphInst); }
};

// Shapes and static texts.
class JotPlainInst final : public JotCharacterInst {
private:
    ~JotPlainInst() override = default;
    u32 RecordSize() const override { return sizeof(JotPlainInst); }
};
