// Built-in member names: every built-in script class, and the generic lookup's special names, turn a member
// name into a small member id before acting on it, and then switch on the id.
//
// Each table is a static, allocation-free map built when the program is compiled: a name outside the table's
// length range is rejected before hashing, the rest costs one hash over its bytes and, nearly always, one
// comparison. Letter case counts: a name that differs from a member only in case is no member.
#pragma once

#include "base/e_types.h"

struct JotMemberName {
    const char* name;
    u32         id;
};

// A view of one table. Slots hold 1 + the index of their entry, 0 when empty.
class JotNameTable {
public:
    constexpr JotNameTable(const JotMemberName* entries, u32 count, const u8* slots, u32 slotCount,
                           u32 minLength, u32 maxLength)
        : mEntries(entries), mCount(count), mSlots(slots), mSlotMask(slotCount - 1), mMinLength(minLength),
          mMaxLength(maxLength)
    {
    }

    // The entry of that name (`length` bytes), or null.
    const JotMemberName* Lookup(const char* name, u32 length) const;
    const JotMemberName* Lookup(const char* name) const;   // a zero-terminated name

    u32     Count() const { return mCount; }
    const JotMemberName& Entry(u32 i) const { return mEntries[i]; }
    u32     MinLength() const { return mMinLength; }
    u32     MaxLength() const { return mMaxLength; }
    // Whether the name's first probe finds an empty slot (the name is then rejected without a comparison).
    bool    HomeSlotEmpty(const char* name, u32 length) const;

    static constexpr u32 Hash(const char* name, u32 length)
    {
        u32 h = 2166136261u;
        for (u32 i = 0; i < length; ++i)
            h = (h ^ u8(name[i])) * 16777619u;
        return h ^ (h >> 13);
    }

private:
    const JotMemberName* mEntries;
    u32         mCount;
    const u8*   mSlots;
    u32         mSlotMask;
    u32         mMinLength;
    u32         mMaxLength;
};

// The tables.
extern const JotNameTable kJotArrayNames;
extern const JotNameTable kJotTextFieldNames;
extern const JotNameTable kJotDateNames;
extern const JotNameTable kJotKeyNames;
extern const JotNameTable kJotMathNames;
extern const JotNameTable kJotLoadVarsNames;
extern const JotNameTable kJotSoundNames;
extern const JotNameTable kJotMovieClipNames;
extern const JotNameTable kJotStageNames;
extern const JotNameTable kJotStringNames;
extern const JotNameTable kJotTextFormatNames;
extern const JotNameTable kJotGlobalNames;        // the special names of the generic member lookup
extern const JotNameTable kJotXmlNames;           // XML and XMLNode

// The MovieClip table's lookup, which the member hash also asks to recognise the event names.
struct JotMemberNames {
    static const JotMemberName* Lookup(const char* name, u32 length) { return kJotMovieClipNames.Lookup(name, length); }
};

// Member ids of the MovieClip table that other parts of the player name.
enum JotMovieClipMemberId : u32 {
    kJotMemberFirstEvent = 200,    // "onData"
    kJotMemberOnEnterFrame = 203,
    kJotMemberOnKillFocus = 206,
    kJotMemberOnSetFocus = 216,
    kJotMemberLastEvent = 218,     // "onMouseWheel"
};

// Ids of the special names (the global names table): levels are 100 + their number.
enum JotGlobalNameId : u32 {
    kJotGlobalTarget = 1,   // "_target"
    kJotGlobalThis,         // "this"
    kJotGlobalRoot,         // "_root"
    kJotGlobalKey,          // "Key"
    kJotGlobalMath,         // "Math"
    kJotGlobalParent,       // "_parent"
    kJotGlobalExtern,       // "extern"
    kJotGlobalSuper,        // "super"
    kJotGlobalGlobal,       // "_global"
    kJotGlobalMouse,        // "Mouse"
    kJotGlobalString,       // "String"
    kJotGlobalStage,        // "Stage"
    kJotGlobalLevel0 = 100, // "_level0" .. "_level24": 100 .. 124
    kJotGlobalLevelLast = 124,
};
