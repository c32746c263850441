// Script values.
//
// Every datum a script touches is a `JotValue`: a polymorphic cell whose header word packs its type id,
// reference count, collector lock count and flags. Values are shared by reference count; a new value is born
// with count 0 and parked on the temporaries list, which is flushed at the end of every player update and
// before every collection, destroying what nobody referenced meanwhile. Values that can form cycles are also
// reclaimed by the collector. Strings, primitives and the undefined and extern values are cells of the general
// pool; every other kind is a cell of the value pool, which the collector walks.
//
// The reference count saturates: at 4095 the value is pinned and lives until the player shuts down. The extra
// arguments of `AddRef` and `Release` (the caller's signature, source path and line) are for tracing only.
// Values belong to the thread that drives the player; nothing here is locked.
#pragma once

#include "base/e_types.h"

#include "JotNativeString.h"

class JotNativeHash;

// The caller's signature, source file and line, which every AddRef and Release passes for tracing.
#define JOT_HERE __PRETTY_FUNCTION__, __FILE__, __LINE__

// Type ids: the kinds of value.
enum JotVirtualFunctionTable_Indices : u32 {
    kJotTypeString = 1,
    kJotTypeUndefined = 3,
    kJotTypeRegister = 4,
    kJotTypeBoolean = 5,
    kJotTypeNumber = 6,
    kJotTypeInteger = 7,
    kJotTypeConstant = 8,
    kJotTypeNativeFunction = 9,
    kJotTypeExtern = 11,
    kJotTypeShape = 12,
    kJotTypeSprite = 13,
    kJotTypeButton = 14,
    kJotTypeTextField = 15,
    kJotTypeStaticText = 16,
    kJotTypeMorph = 17,
    kJotTypeMovie = 18,
    kJotTypeLevelPlaceholder = 19,
    kJotTypeFrameStack = 20,
    kJotTypeSound = 21,
    kJotTypeArray = 22,
    kJotTypeMath = 23,
    kJotTypeKey = 24,
    kJotTypeGlobal = 25,
    kJotTypeColor = 26,
    kJotTypeObject = 27,
    kJotTypePrototype = 28,
    kJotTypeDate = 29,
    kJotTypeMovieClipObject = 30,
    kJotTypeXmlNode = 32,
    kJotTypeXmlDocument = 33,
    kJotTypeXmlAttributes = 34,
    kJotTypeLoadVars = 35,
    kJotTypeTextFormat = 36,
    kJotTypeExtension = 37,
    kJotTypeExtensionRegistry = 38,
    kJotTypeStage = 39,
    kJotTypeError = 41,
    kJotTypeStringObject = 42,
    kJotTypeFunction = 43,
    kJotTypeFunction2 = 44,
    kJotTypeFunction3 = 45,
    kJotTypeDisplayListHead = 46,
};

// The header word.
constexpr u32 kJotHeaderTypeMask = 0x7Fu;
constexpr u32 kJotHeaderPinned = 1u << 7;
constexpr u32 kJotHeaderLockShift = 8;
constexpr u32 kJotHeaderLockMask = 0x3Fu << kJotHeaderLockShift;
constexpr u32 kJotHeaderCountShift = 14;
constexpr u32 kJotHeaderCountMask = 0xFFFu << kJotHeaderCountShift;
constexpr u32 kJotHeaderCollected = 1u << 26;
constexpr u32 kJotHeaderDefined = 1u << 27;
constexpr u32 kJotHeaderParked = 1u << 29;
constexpr u32 kJotHeaderMark = 1u << 30;
constexpr u32 kJotHeaderInUse = 1u << 31;
constexpr u32 kJotMaxRefCount = 4095;

// Whether a type's cells come from the value pool (the rest: the general pool or a movie's constant file).
bool JotIsValuePoolType(u32 type);
// A float truncated toward zero as the player converts to integers: NaN gives 0x80000000, values outside the
// 32-bit range saturate.
s32 JotFloatToInteger(float f);

// Which form of the constructor: the collected form parks a value whose count falls to 0 on the temporaries
// list (and parks it at birth); the uncollected form destroys it at once and never parks it.
enum class JotValueForm { kCollected, kUncollected };

class JotValue {
public:
    // ---- The 15 operations, in slot order ----
    virtual void      AddRef(const char* caller, const char* file, int line);
    virtual void      Release(const char* caller, const char* file, int line);
    virtual void      Destroy();
    virtual JotNativeHash* GetNativeHash();
    virtual bool      IsObject();
    virtual u32       GetExtendsFlag();
    virtual void      SetExtendsFlag(bool on);
    virtual JotValue* objectMemberLookup(const JotNativeString& name);
    virtual bool      objectMemberSet(const JotNativeString& name, JotValue* value);
    virtual void      Delete();
    virtual void      Finalize();
    virtual void      DestroyGCPointers();
    virtual int       IsGCManaged() = 0;
    virtual void      MarkGCPointers() = 0;
    virtual ~JotValue();

    // ---- The header ----
    u32     Header() const { return mHeader; }
    u32     Serial() const { return mSerial; }
    u32     GetType() const { return mHeader & kJotHeaderTypeMask; }
    void    SetType(u32 type) { mHeader = (mHeader & ~kJotHeaderTypeMask) | (type & kJotHeaderTypeMask); }
    u32     GetRefCount() const { return (mHeader & kJotHeaderCountMask) >> kJotHeaderCountShift; }
    void    SetRefCount(u32 count);                  // above 4095: 4095 and pinned
    bool    IsPinned() const { return mHeader & kJotHeaderPinned; }
    void    SetPinned() { mHeader |= kJotHeaderPinned; }
    u32     GetLockCount() const { return (mHeader & kJotHeaderLockMask) >> kJotHeaderLockShift; }
    void    SetLockCount(u32 count) { mHeader = (mHeader & ~kJotHeaderLockMask) | ((count & 0x3F) << kJotHeaderLockShift); }
    bool    IsDefined() const { return mHeader & kJotHeaderDefined; }
    void    SetDefined(bool on) { mHeader = on ? (mHeader | kJotHeaderDefined) : (mHeader & ~kJotHeaderDefined); }
    bool    IsUndefined() const { return !IsDefined(); }
    bool    IsMarked() const { return mHeader & kJotHeaderMark; }
    void    SetMark(bool on) { mHeader = on ? (mHeader | kJotHeaderMark) : (mHeader & ~kJotHeaderMark); }
    bool    IsParked() const { return mHeader & kJotHeaderParked; }
    void    SetParked() { mHeader |= kJotHeaderParked; }
    void    ClearParked() { mHeader &= ~kJotHeaderParked; }
    bool    IsCollected() const { return mHeader & kJotHeaderCollected; }
    void    ClearCollected() { mHeader &= ~kJotHeaderCollected; }
    bool    IsInstance() const { return GetType() - kJotTypeShape <= 7u && IsDefined(); }
    bool    IsScriptClassObject() const;

    // Parks the value on the temporaries list when it has room (bit 29 set), else leaves it unparked.
    inline void Park();

    // The reference operations as the value stack and the handlers use them for every action: the same steps
    // as the virtual AddRef and Release of the base, without the call where the outcome is plain (a count
    // going up or down between 1 and 4094, a primitive's last reference). The undefined and extern values,
    // whose references change nothing, and every other end go through the virtual operations.
    inline void AddRefQuick();
    inline void ReleaseQuick();

    // ---- Conversions (none changes the value) ----
    s32     toInteger() const;
    float   toNumber() const;
    bool    toBoolean() const;
    void    toString(JotNativeString& out) const;
    // The text copied into a buffer of `size` bytes: at most size - 1 bytes, always terminated.
    void    toCString(char* buffer, u32 size) const;

    static u32 NextSerial();   // the serial the next value will take

    // ---- Member resolution ----
    // The generic member lookup of a name against `object` (or `base` when object is null): the special
    // names, then the members along the __proto__ chain, the extension registry and the global object; null
    // when the name is found nowhere.
    static JotValue* ResolveName(JotValue* base, const JotNativeString& name, JotValue* object);
    // Whether the value is the movieclip class's prototype or has it on its __proto__ chain.
    static bool InheritsFromMovieClip(JotValue* value);

protected:
    explicit JotValue(u32 type, JotValueForm form = JotValueForm::kCollected);

    // A value's text where it depends on its class (native functions, instances, arrays, dates, errors,
    // string objects): the classes that land later answer it; the base gives "[Type=0x%X]".
    virtual void      ClassText(JotNativeString& out) const;
    // The text of strings and string objects, which the conversions parse; null for every other kind.
    virtual const JotNativeString* TextPayload() const;

private:
    u32     mHeader;
    u32     mSerial;
};

// The text a native function gives: the low 32 bits of its host address.
void JotNativeFunctionText(const void* function, JotNativeString& out);

// ---- The temporaries list ------------------------------------------------------------------------------------

// Values nobody has referenced yet. The list object and its array come from the general pool. The array
// holds each value as its 32-bit console address, as the console's list did: the game asks for 32768
// entries, and host pointers would double the array to 256 KB, over half of the player's heap.
class JotTempList {
public:
    static JotTempList* Create(u32 capacity);
    void    Destroy();                     // frees the array and the list object
    bool    Append(JotValue* value)        // false when full
    {
        if (mCount >= mCapacity)
            return false;
        mValues[mCount++] = ToAddr32(value);
        return true;
    }
    void    Flush();                       // destroys what still has count 0, unparks the rest
    u32     Count() const { return mCount; }
    u32     Capacity() const { return mCapacity; }
    JotValue* At(u32 i) const { return FromAddr32As<JotValue>(mValues[i]); }

private:
    u32        mCapacity;
    u32        mCount;
    EAddr32*   mValues;
};

extern JotTempList* gJotTempList;
extern bool gJotSweepInProgress;      // set while the collector's sweep owns the cells it frees

inline void JotValue::Park()
{
    if (gJotTempList && gJotTempList->Count() < gJotTempList->Capacity()) {
        SetParked();
        gJotTempList->Append(this);
    } else {
        ClearParked();
    }
}

// Whether a type's references go through the class's own AddRef and Release (the undefined and extern
// values keep their count as it is); every other class counts with the base's steps.
constexpr bool JotTypeKeepsItsCount(u32 type) { return type == kJotTypeUndefined || type == kJotTypeExtern; }
// Whether a type is one of the primitive cells (boolean, number, integer), whose last release needs no
// collector and whose destruction is their free list's push.
constexpr bool JotIsPrimitiveType(u32 type) { return type - kJotTypeBoolean <= kJotTypeInteger - kJotTypeBoolean; }
// AddRefQuick and ReleaseQuick are defined with the primitives (JotPrimitive.h), whose free lists the last
// release of a primitive feeds.

// ---- The undefined and extern singletons ---------------------------------------------------------------------

JotValue* JotUndefined();             // null outside JotInit .. JotShutdown
JotValue* JotExtern();
void      JotCreateSingletons();
void      JotDestroySingletons();

// Value construction and teardown of the player's value unit (the built-in classes join it as they land).
void JotValueInitialize();
void JotValueShutdown(int how);
