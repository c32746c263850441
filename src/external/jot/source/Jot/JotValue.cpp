// Script values: the base, reference counting, the temporaries list, the singletons and the conversions
// (see JotValue.h).
#include "JotValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Jot.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotString.h"

// Implements the life cycle and the conversions of script values. A value built in the collected
// form starts with count 0 on the temporaries list, unless it is a prototype or one of two
// function kinds; AddRef and Release then move its count, and the last Release parks it again or
// destroys it. Flush settles the list by destroying what still has count 0 and unparking the rest.
// The conversions pick their result by type id and read the payload through the primitive classes
// or TextPayload. The two singletons take part in the same list but ignore references, so they
// need their own teardown.
JotTempList* gJotTempList = nullptr;
bool gJotSweepInProgress = false;

namespace {

// The next serial to hand out. The JotValue constructor takes it and steps it, while NextSerial
// only looks.
u32 gJotSerialCounter = 0;

// The undefined value: type 3, not defined, count 4095; references change nothing.
class JotUndefinedValue final : public JotValue {
public:
    JotUndefinedValue() : JotValue(kJotTypeUndefined)
    {
        SetDefined(false);
        // The full count matters because the base constructor may already have parked this value:
        // Flush destroys entries with count 0, and this one it merely unparks.
        SetRefCount(kJotMaxRefCount);
    }
    static void* operator new(std::size_t size) { return JotPoolAlloc(u32(size)); }
    static void  operator delete(void* p, std::size_t size) { JotPoolFree(p, u32(size)); }

    void AddRef(const char*, const char*, int) override {}
    void Release(const char*, const char*, int) override {}
    int  IsGCManaged() override { return 0; }
    void MarkGCPointers() override {}
};

// The extern value: scripts reach the host's variables through its members. Assigning a member hands the
// name and the value's text to the host's `SetVariableHook`; reading one answers nothing here (the member
// lookup of the objects asks the host's `GetInternalVariable`).
class JotExternValue final : public JotValue {
public:
    JotExternValue() : JotValue(kJotTypeExtern)
    {
        SetLockCount(1);
        SetRefCount(kJotMaxRefCount);
    }
    static void* operator new(std::size_t size) { return JotPoolAlloc(u32(size)); }
    static void  operator delete(void* p, std::size_t size) { JotPoolFree(p, u32(size)); }

    void AddRef(const char*, const char*, int) override {}
    void Release(const char*, const char*, int) override {}
    // Answers true even when no hook is installed, so the assignment counts as handled. The hook
    // gets pointers into the name and a local text, which it must not keep after it returns.
    bool objectMemberSet(const JotNativeString& name, JotValue* value) override
    {
        JotNativeString text;
        if (value)
            value->toString(text);
        if (gJotCallbacks.SetVariableHook)
            gJotCallbacks.SetVariableHook(name.c_str(), text.c_str());
        return true;
    }
    int  IsGCManaged() override { return 0; }
    void MarkGCPointers() override {}
};

JotValue* gJotUndefinedValue = nullptr;
JotValue* gJotExternValue = nullptr;

} // namespace

// The constructor sets the in-use bit from this answer. Ids not listed here, unknown ones
// included, count as value pool cells, so a new kind allocated from the general pool must be added
// to the list.
bool JotIsValuePoolType(u32 type)
{
    switch (type) {
    case kJotTypeString:
    case kJotTypeUndefined:
    case kJotTypeRegister:
    case kJotTypeBoolean:
    case kJotTypeNumber:
    case kJotTypeInteger:
    case kJotTypeConstant:
    case kJotTypeExtern:
        return false;
    default:
        return true;
    }
}

u32 JotValue::NextSerial() { return gJotSerialCounter; }

JotValue::JotValue(u32 type, JotValueForm form)
    : mHeader((type & kJotHeaderTypeMask) | kJotHeaderDefined |
              (form == JotValueForm::kCollected ? kJotHeaderCollected : 0) |
              (JotIsValuePoolType(type) ? kJotHeaderInUse : 0)),
      mSerial(gJotSerialCounter++)
{
    // Prototypes and these two function kinds are not parked at birth, so a flush cannot destroy
    // them before their first reference. They still carry the collected flag, so their last
    // Release parks them like other values.
    if (form == JotValueForm::kCollected && type != kJotTypePrototype && type != kJotTypeFunction &&
        type != kJotTypeFunction2)
        Park();
}

JotValue::~JotValue() = default;

void JotValue::SetRefCount(u32 count)
{
    // The count field has 12 bits. Without the clamp, 4096 shifted by 14 would be 1 << 26, which
    // is the collected flag.
    if (count > kJotMaxRefCount) {
        count = kJotMaxRefCount;
        mHeader |= kJotHeaderPinned;
    }
    mHeader = (mHeader & ~kJotHeaderCountMask) | (count << kJotHeaderCountShift);
}

void JotValue::AddRef(const char*, const char*, int)
{
    const u32 c = GetRefCount();
    // Reaching 4095 does not pin by itself; the next AddRef does. From there the true number of
    // references is unknown, so the value may no longer be destroyed by counting.
    if (c >= kJotMaxRefCount) {
        SetPinned();
        return;
    }
    SetRefCount(c + 1);
}

void JotValue::Release(const char*, const char*, int)
{
    const u32 c = GetRefCount();
    if (c == 0) {
        // A release with no reference left makes the value permanent rather than destroy it twice.
        SetRefCount(kJotMaxRefCount);
        SetPinned();
        return;
    }
    SetRefCount(c - 1);
    if (c != 1)
        return;
    // During a sweep the collector owns the cells it frees. A managed value that drops to 0 here
    // is left alone, since destroying or parking it would free the same cell a second time.
    if (gJotSweepInProgress && IsGCManaged())
        return;
    // A pinned value's count can still be released down to 0, because references beyond 4095 were
    // not counted. Refilling it to 4095 keeps the value alive for the holders that remain.
    if (IsPinned()) {
        SetRefCount(kJotMaxRefCount);
        return;
    }
    if (!IsCollected()) {
        Destroy();
        return;
    }
    // The value is already on the list, so the next Flush will find its count at 0. A second entry
    // would make Flush destroy it twice.
    if (IsParked())
        return;
    if (gJotTempList && gJotTempList->Count() < gJotTempList->Capacity()) {
        SetParked();
        gJotTempList->Append(this);
        return;
    }
    // With no list, or a full one, there is nowhere to defer to and the value goes at once. A
    // caller must not touch a value after releasing what may be its last reference.
    Destroy();
}

void JotValue::Destroy()
{
    // Both hooks are virtual and must run while the derived object is still whole; once the
    // destructor has reached the base, the overrides would no longer be called. Delete skips them
    // and only frees the object.
    Finalize();
    DestroyGCPointers();
    delete this;
}

JotNativeHash* JotValue::GetNativeHash() { return nullptr; }
bool JotValue::IsObject() { return false; }
u32 JotValue::GetExtendsFlag() { return 0; }
void JotValue::SetExtendsFlag(bool) {}
JotValue* JotValue::objectMemberLookup(const JotNativeString&) { return nullptr; }
bool JotValue::objectMemberSet(const JotNativeString&, JotValue*) { return false; }
void JotValue::Delete() { delete this; }
void JotValue::Finalize() {}
void JotValue::DestroyGCPointers() {}

// Type 12, for example, gives "[Type=0xC]" unless its class overrides this.
void JotValue::ClassText(JotNativeString& out) const { out.Format("[Type=0x%X]", GetType()); }
const JotNativeString* JotValue::TextPayload() const { return nullptr; }

// The cases are ids of JotVirtualFunctionTable_Indices: 1 is a string, 22 an array, 43 and 44 are
// functions. This is a different division from JotIsValuePoolType, as strings answer true here and
// false there.
bool JotValue::IsScriptClassObject() const
{
    switch (GetType()) {
    case 1: case 9: case 21: case 22: case 26: case 27: case 29: case 30: case 33: case 35: case 36: case 41:
    case 42: case 43: case 44:
        return true;
    default:
        return false;
    }
}

// ---- Conversions -------------------------------------------------------------------------------------------

namespace {

// The stored word of a boolean or an integer, the float of a number.
s32 JotPrimitiveWord(const JotValue* v) { return static_cast<const JotPrimitive*>(v)->Word(); }
// Like the cast above, this one is unchecked: the caller must have tested the type id first, as
// the conversions do in their switches.
float JotPrimitiveFloat(const JotValue* v) { return static_cast<const JotNumber*>(v)->Value(); }

s32 JotParseInteger(const JotNativeString& text)
{
    // Only a lower-case "0x" with at least one character after it is read as hexadecimal: "0x1F"
    // gives 31, while "0x" alone goes to atoi and gives 0.
    if (text.Length() > 2 && text.c_str()[0] == '0' && text.c_str()[1] == 'x')
        return s32(std::strtol(text.c_str(), nullptr, 16));
    return std::atoi(text.c_str());
}

} // namespace

// A float truncated toward zero. NaN gives 0x80000000, as the console's conversion does; a value outside the
// 32-bit range saturates rather than be undefined.
s32 JotFloatToInteger(float f)
{
    if (std::isnan(f))
        return s32(0x80000000u);
    // The largest s32, 2147483647, has no exact float, so the test is against 2 to the power 31
    // and includes it. The lower bound is exact and converts normally, hence the strict comparison
    // below.
    if (f >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (f < -2147483648.0f)
        return s32(0x80000000u);
    return s32(f);
}

s32 JotValue::toInteger() const
{
    // The defined bit is tested as well as the type, because a value of another kind can have it
    // cleared; without this, such an object would reach the default case and give 1.
    if (GetType() == kJotTypeUndefined || !IsDefined())
        return 0;
    switch (GetType()) {
    case kJotTypeInteger:
    case kJotTypeBoolean:
        return JotPrimitiveWord(this);
    case kJotTypeNumber:
        return JotFloatToInteger(JotPrimitiveFloat(this));
    case kJotTypeString:
    case kJotTypeStringObject:
        if (const JotNativeString* text = TextPayload())
            return JotParseInteger(*text);
        return 0;
    default:
        return 1;
    }
}

float JotValue::toNumber() const
{
    if (GetType() == kJotTypeUndefined || !IsDefined())
        return 0.0f;
    switch (GetType()) {
    case kJotTypeNumber:
        return JotPrimitiveFloat(this);
    case kJotTypeInteger:
        return float(JotPrimitiveWord(this));
    case kJotTypeBoolean:
        // Folds any nonzero word to 1, whereas toInteger returns the stored word as it is.
        return JotPrimitiveWord(this) ? 1.0f : 0.0f;
    case kJotTypeString:
    case kJotTypeStringObject:
        if (const JotNativeString* text = TextPayload())
            return JotStringToFloat(text->c_str());
        return 0.0f;
    default:
        return 1.0f;
    }
}

bool JotValue::toBoolean() const
{
    switch (GetType()) {
    case kJotTypeNumber:
        return JotPrimitiveFloat(this) != 0.0f;
    case kJotTypeInteger:
    case kJotTypeBoolean:
        return JotPrimitiveWord(this) != 0;
    case kJotTypeString:
    case kJotTypeStringObject: {
        const JotNativeString* text = TextPayload();
        if (!text)
            return false;
        // Under script version 7 any non-empty text is true, so "0" is true. Under other versions
        // the text is read as a number: "0" and "0x0" are false, "0x10" is true.
        if (JotGetScriptVersion() == 7)
            return !text->IsEmpty();
        if (text->Length() > 2 && text->c_str()[0] == '0' && text->c_str()[1] == 'x')
            return std::strtol(text->c_str(), nullptr, 16) != 0;
        return JotStringToFloat(text->c_str()) != 0.0f;
    }
    case kJotTypeUndefined:
        return false;
    default:
        return true;
    }
}

void JotValue::toString(JotNativeString& out) const
{
    const u32 type = GetType();
    if (type == kJotTypeUndefined || !IsDefined()) {
        out.Clear();
        return;
    }
    switch (type) {
    case kJotTypeString:
    case kJotTypeStringObject:
        if (const JotNativeString* text = TextPayload())
            out = *text;
        else
            out.Clear();
        return;
    case kJotTypeRegister:        out.Assign("[Register]"); return;
    case kJotTypeBoolean:         out.Assign(JotPrimitiveWord(this) ? "true" : "false"); return;
    case kJotTypeNumber: {
        const float f = JotPrimitiveFloat(this);
        // A whole value prints without decimals: 3.0 gives "3", and 2.5 gives "2.500000". NaN and
        // the infinities fail this test, since fmod returns NaN for them, and so never reach the
        // integer format.
        if (std::fmod(double(f), 1.0) == 0.0)
            out.Format("%d", JotFloatToInteger(f));
        else
            out.Format("%f", double(f));
        return;
    }
    case kJotTypeInteger:         out.Format("%d", JotPrimitiveWord(this)); return;
    case kJotTypeConstant:        out.Assign("[Lookup]"); return;
    case kJotTypeExtern:          out.Assign("[Extern]"); return;
    case kJotTypeFrameStack:      out.Assign("[FrameStack]"); return;
    case kJotTypeSound:           out.Assign("[sound]"); return;
    case kJotTypePrototype:       out.Assign("[object (prototype)]"); return;
    case kJotTypeMovieClipObject: out.Assign("[MovieClip]"); return;
    case kJotTypeMath:
    case kJotTypeKey:
    case kJotTypeGlobal:
    case kJotTypeColor:
    case kJotTypeObject:
    case 31:
    case kJotTypeLoadVars:
    case kJotTypeTextFormat:
    case kJotTypeStage:           out.Assign("[object Object]"); return;
    case kJotTypeXmlNode:
    case kJotTypeXmlDocument:
    case kJotTypeXmlAttributes:   out.Assign("[object]"); return;
    case kJotTypeExtension:       out.Assign("[Extension]"); return;
    case kJotTypeExtensionRegistry: out.Assign("[GlobalExtension]"); return;
    case kJotTypeFunction:
    case kJotTypeFunction2:
    case kJotTypeFunction3:       out.Assign("[function]"); return;
    // Instances, arrays, dates, errors and native functions end here, so their text comes from the
    // class's ClassText override.
    default:
        ClassText(out);
        return;
    }
}

void JotValue::toCString(char* buffer, u32 size) const
{
    if (!buffer || size == 0)
        return;
    JotNativeString text;
    toString(text);
    u32 n = text.Length();
    // With size 4, "hello" is cut to "hel" and the terminator takes the fourth byte. The size 0
    // return above keeps size - 1 from wrapping round.
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, text.c_str(), n);
    buffer[n] = 0;
}

void JotNativeFunctionText(const void* function, JotNativeString& out)
{
    // Only the low half of a 64-bit address is shown: 0x7F0012345678 gives 0x12345678. Two
    // functions can therefore share a text.
    out.Format("[native function 0x%08x]", unsigned(u32(reinterpret_cast<uintptr_t>(function))));
}

// ---- The temporaries list ----------------------------------------------------------------------------------

JotTempList* JotTempList::Create(u32 capacity)
{
    // The pool returns raw memory and no constructor runs, so each field has to be set here.
    JotTempList* list = static_cast<JotTempList*>(JotPoolAlloc(sizeof(JotTempList)));
    list->mCapacity = capacity;
    list->mCount = 0;
    list->mValues = capacity ? static_cast<EAddr32*>(JotPoolAlloc(capacity * u32(sizeof(EAddr32)))) : nullptr;
    return list;
}

void JotTempList::Destroy()
{
    // Frees memory only and does not look at the values listed, so Flush has to come first. The
    // array goes before the list object, which holds its address and the capacity its size is
    // worked out from.
    if (mValues)
        JotPoolFree(mValues, mCapacity * u32(sizeof(EAddr32)));
    JotPoolFree(this, sizeof(JotTempList));
}

void JotTempList::Flush()
{
    // The entry is popped before it is destroyed, as destroying it may release other values and
    // park them. These land in the freed slots and the same loop takes them: from 3 entries,
    // popping one that parks two leaves 4 to go.
    while (mCount > 0) {
        JotValue* value = FromAddr32As<JotValue>(mValues[--mCount]);
        if (value->GetRefCount() == 0)
            value->Destroy();
        else
            value->ClearParked();
    }
}

// ---- Singletons and the value unit -------------------------------------------------------------------------

JotValue* JotUndefined() { return gJotUndefinedValue; }
JotValue* JotExtern() { return gJotExternValue; }

void JotCreateSingletons()
{
    // The null checks make a repeated call harmless, and let the pair be made anew after
    // JotDestroySingletons has cleared the pointers.
    if (!gJotUndefinedValue)
        gJotUndefinedValue = new JotUndefinedValue();
    if (!gJotExternValue)
        gJotExternValue = new JotExternValue();
}

void JotDestroySingletons()
{
    // The temporaries list may still hold them (they are born parked): take them off before their cells go.
    if (gJotTempList)
        gJotTempList->Flush();
    // Destroy is called directly because Release does nothing on these two values. References
    // still held elsewhere are not considered, so nothing may use them afterwards.
    if (gJotUndefinedValue)
        gJotUndefinedValue->Destroy();
    if (gJotExternValue)
        gJotExternValue->Destroy();
    gJotUndefinedValue = nullptr;
    gJotExternValue = nullptr;
}
