// The Key object (see JotKey.h).
#include "JotKey.h"

#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotMemberNames.h"
#include "JotPrimitive.h"
#include "JotValueSet.h"

namespace jotkey {

// Answers script questions about the event the interpreter is handling and keeps the player's set
// of listeners. objectMemberLookup turns a name into an id, and the id into a constant or a native
// function; the function values are built on first use and shared by all Key objects until
// CleanNativeFunctions drops them. The event methods read the event word afresh on each call, so
// their answers hold only for the current event.
constexpr u32 kKindMask = 0x3;
constexpr u32 kKindKey = 1;
// The shifts mirror JotInputEventWord, with the source in bits 2 to 9 and the code from bit 17 up;
// both places must change together.
constexpr u32 kCodeShift = 17;
constexpr u32 kSourceShift = 2;
constexpr u32 kAnalogFirst = 501;
constexpr u32 kAnalogSecond = 502;
constexpr u32 kNoEventCode = 503;   // what getAnalogStickInfo reads for an empty word
// An instance whose flags word has these bits is on its way out and cannot listen.
constexpr u32 kInstanceLeaving = 0x3000;

// The navigation codes 0 to 19 as key codes.
constexpr s32 kRemap[20] = {-1, 37, 39, 36, 35, 45, 46, -1, 8, -1, -1, -1, -1, 13, 38, 40, 33, 34, 9, 27};

// The constants by member id.
constexpr s32 kConstants[19] = {0, 8, 20, 17, 46, 40, 35, 13, 27, 36, 45, 37, 34, 33, 39, 16, 32, 9, 38};

// Ids start at 100, clear of the constants' 1 to 18. A new method goes before kMethodEnd, which
// sizes the cache, and needs its own case in FunctionOf.
enum Method : u32 {
    kIsDown = 100, kIsToggled, kGetCode, kGetController, kAddListener, kRemoveListener, kGetAnalogStickInfo,
    kGetAscii, kMethodEnd,
};
constexpr u32 kMethodCount = kMethodEnd - kIsDown;
JotNativeFunction* gMethods[kMethodCount] = {};

u32 EventWord()
{
    // Without an interpreter the word is 0, whose kind bits match no key, so isDown answers false.
    JotActionInterpreter* interpreter = JotGetInterpreter();
    return interpreter ? interpreter->EventWord() : 0;
}

u32 CodeOf(u32 word) { return word >> kCodeShift; }
s32 SourceOf(u32 word) { return s32((word >> kSourceShift) & 0xFF); }

JotValue* IsDown(JotValue*, int argc)
{
    // Without an argument there is no key to compare: false.
    JotValue* key = argc >= 1 ? JotNativeArgument(0) : nullptr;
    const u32 word = EventWord();
    if (!key || (word & kKindMask) != kKindKey)
        return JotBoolean::Create(false);
    // Only the event's side is normalised: an event with code 97 matches an argument of 65, not
    // 97.
    return JotBoolean::Create(JotKey::NormalisedCode(word) == key->toInteger());
}

JotValue* IsToggled(JotValue*, int) { return JotBoolean::Create(false); }
JotValue* GetCode(JotValue*, int) { return JotInteger::Create(JotKey::NormalisedCode(EventWord())); }
// Source 2 reads as controller 0, and an event word of 0 as -2.
JotValue* GetController(JotValue*, int) { return JotInteger::Create(SourceOf(EventWord()) - 2); }
JotValue* GetAscii(JotValue*, int) { return JotInteger::Create(JotKey::AsciiCode(EventWord())); }

JotValue* AddListener(JotValue*, int argc)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotValue* listener = argc == 1 ? JotNativeArgument(0) : nullptr;
    if (!player || !listener || !listener->IsDefined())
        return nullptr;
    // The cast to JotCIH relies on the IsInstance test before it.
    if (listener->IsInstance() && (static_cast<JotCIH*>(listener)->Flags() & kInstanceLeaving))
        return nullptr;
    if (!player->ListenerSet().Contains(listener))
        player->ListenerSet().Add(listener);   // a full set refuses it with its own diagnostic
    return nullptr;
}

JotValue* RemoveListener(JotValue*, int argc)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotValue* listener = argc == 1 ? JotNativeArgument(0) : nullptr;
    const bool removed = player && listener && listener->IsDefined() && player->ListenerSet().Remove(listener);
    return JotBoolean::Create(removed);
}

JotValue* GetAnalogStickInfo(JotValue*, int)
{
    const u32 word = EventWord();
    // An empty word yields an object with controller -2 and no axis members.
    const s32 source = word ? SourceOf(word) : 0;
    const u32 code = word ? CodeOf(word) : kNoEventCode;
    JotObject* info = JotObject::Create();
    info->Hash().Set(JotNativeString("controller"), JotInteger::Create(source - 2));
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (player && (code == kAnalogFirst || code == kAnalogSecond)) {
        const JotAnimationPoolData::Stick& stick = player->GetStick(code == kAnalogFirst ? 0 : 1);
        info->Hash().Set(JotNativeString("fXAxisValue"), JotNumber::Create(stick.x));
        info->Hash().Set(JotNativeString("fYAxisValue"), JotNumber::Create(stick.y));
    }
    return info;
}

JotNativeFunctionPtr FunctionOf(u32 id)
{
    switch (id) {
    case kIsDown: return IsDown;
    case kIsToggled: return IsToggled;
    case kGetCode: return GetCode;
    case kGetController: return GetController;
    case kAddListener: return AddListener;
    case kRemoveListener: return RemoveListener;
    case kGetAnalogStickInfo: return GetAnalogStickInfo;
    case kGetAscii: return GetAscii;
    default: return nullptr;
    }
}

JotValue* MethodValue(u32 id)
{
    JotNativeFunctionPtr function = FunctionOf(id);
    if (!function)
        return nullptr;
    // FunctionOf has already rejected ids outside the method range, so the index stays within
    // gMethods.
    JotNativeFunction*& cache = gMethods[id - kIsDown];
    if (!cache) {
        cache = JotNativeFunction::Create(function);
        // The lock and the extra reference belong to the cache; CleanNativeFunctions undoes both.
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

}   // namespace jotkey

JotKey* JotKey::Create() { return new JotKey(); }

s32 JotKey::NormalisedCode(u32 word)
{
    const u32 k = jotkey::CodeOf(word);
    // Lower-case letters fold to upper case, 97 to 65. Codes 0 to 19 go through the table, so 1
    // becomes 37 and 0 becomes -1; the rest pass unchanged.
    if (k >= 'a' && k <= 'z')
        return s32(k) - 32;
    if (k <= 19)
        return jotkey::kRemap[k];
    return s32(k);
}

s32 JotKey::AsciiCode(u32 word)
{
    const u32 k = jotkey::CodeOf(word);
    // Source 0 keeps its code as it is: code 1 stays 1 there but becomes 37 from another source.
    // Letters keep their case here, unlike in NormalisedCode.
    if (jotkey::SourceOf(word) == 0)
        return s32(k);
    return k <= 19 ? jotkey::kRemap[k] : s32(k);
}

JotValue* JotKey::objectMemberLookup(const JotNativeString& name)
{
    using namespace jotkey;
    if (!IsDefined())
        return nullptr;
    if (const JotMemberName* entry = kJotKeyNames.Lookup(name.c_str(), name.Length())) {
        // Entry 0 of kConstants is only a filler that lets ids index the table directly: id 1
        // gives 8, id 18 gives 38.
        if (entry->id >= 1 && entry->id <= 18)
            return JotInteger::Create(kConstants[entry->id]);
        if (JotValue* method = MethodValue(entry->id))
            return method;
    }
    // Reached only when the name table gives no value, so a member stored under a built-in name
    // does not replace the built-in.
    return JotObject::objectMemberLookup(name);
}

void JotKey::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotkey::gMethods)
        if (cache) {
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            // Emptied so that a later lookup builds a new function instead of returning the
            // released one.
            cache = nullptr;
        }
}
