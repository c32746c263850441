// The action interpreter's core: the run loop, the stacks and name resolution (see JotActionInterpreter.h).
#include "JotActionInterpreter.h"
#include "JotHotActions.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotString.h"
#include "JotTimers.h"
#include "JotValue.h"
#include "base/e_endian.h"
#include "JotFrameStack.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotObject/JotScriptFunction.h"
#include "movie/JotLoadedFile.h"

namespace jotactioninterpreter {

JotActionInterpreter::Handler gHandlers[JotActionInterpreter::kOpcodes] = {};
JotActionInterpreter*         gInterpreter = nullptr;

// The generic member lookup of a name in an object (special names, own members, prototypes, global scopes).
JotValue* Lookup(JotValue* object, const JotNativeString& name, JotValue* scope)
{
    return object ? JotValue::ResolveName(object, name, scope) : nullptr;
}

// A name needs splitting when a character is at or below '/' or is ':'.
bool IsSimple(const JotNativeString& name)
{
    const char* s = name.c_str();
    for (u32 i = 0; i < name.Length(); ++i)
        if (u8(s[i]) <= u8('/') || s[i] == ':')
            return false;
    return true;
}

JotValue* Undefined() { return JotUndefined(); }

bool IsNothing(const JotValue* value) { return !value || value->GetType() == kJotTypeUndefined; }

// What follows each opcode byte: a count of operand bytes read where they lie, or (kWords set) a count of
// 32-bit words that start at the next multiple of 4. Function bodies and the blocks of Try follow their
// records and are run as bodies of their own, which check their lengths when they start.
constexpr u8 kWords = 0x80;
struct OperandTable {
    u8 shape[256] = {};
    constexpr OperandTable()
    {
        const u8 words[][2] = {{0x81, 1}, {0x83, 2}, {0x87, 1}, {0x88, 2}, {0x8B, 1}, {0x8C, 1}, {0x8E, 7},
                               {0x8F, 5}, {0x94, 1}, {0x96, 2}, {0x99, 1}, {0x9B, 6}, {0x9D, 1}, {0x9F, 1},
                               {0xA1, 1}, {0xA4, 1}, {0xA5, 1}, {0xA6, 1}, {0xA7, 1}, {0xB8, 1}};
        for (const auto& w : words)
            shape[w[0]] = u8(kWords | w[1]);
        const u8 bytes[][2] = {{0xA2, 1}, {0xA3, 2}, {0xAE, 1}, {0xAF, 1}, {0xB0, 1}, {0xB1, 1}, {0xB2, 1},
                               {0xB3, 1}, {0xB4, 4}, {0xB5, 1}, {0xB6, 2}, {0xB7, 4}};
        for (const auto& b : bytes)
            shape[b[0]] = b[1];
    }
};
constexpr OperandTable kOperands;

// Whether the operands of the action whose opcode byte ends at `pc` lie before `end`.
inline bool OperandsFit(u8 opcode, const u8* pc, const u8* end)
{
    const u8 shape = kOperands.shape[opcode];
    if (shape == 0)
        return true;
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(pc);
    u32 size = shape;
    if (shape & kWords) {
        at = (at + 3) & ~std::uintptr_t(3);
        size = 4 * u32(shape & ~kWords);
    }
    const std::uintptr_t limit = reinterpret_cast<std::uintptr_t>(end);
    return at <= limit && limit - at >= size;
}

}   // namespace jotactioninterpreter

using namespace jotactioninterpreter;

// ---- Value stacks ---------------------------------------------------------------------------------------------

bool JotValueStack::Init(u32 capacity)
{
    mCount = 0;
    mCapacity = capacity;
    mItems = capacity ? static_cast<JotValue**>(JotPoolAlloc(capacity * u32(sizeof(JotValue*)))) : nullptr;
    return true;
}

void JotValueStack::Free()
{
    PopTo(0);
    if (mItems)
        JotPoolFree(mItems, mCapacity * u32(sizeof(JotValue*)));
    mItems = nullptr;
    mCapacity = 0;
}

JotValue* JotValueStack::MakeReal(u32 i) const
{
    const Slot slot = SlotAt(i);
    JotValue* value = (slot & kTagMask) == kTagBoolean ? static_cast<JotValue*>(JotBoolean::Create(WordOf(slot) != 0))
                                                       : static_cast<JotValue*>(JotInteger::Create(WordOf(slot)));
    if (!value)
        value = JotUndefined();
    value->AddRefQuick();
    mItems[i] = value;
    return value;
}

JotValue* const* JotValueStack::TopSlots(u32 n) const
{
    if (mCount == 0)
        return nullptr;
    for (u32 i = mCount - (n < mCount ? n : mCount); i < mCount; ++i)
        ValueAt(i);
    return &mItems[mCount - 1];
}

// ---- Life -----------------------------------------------------------------------------------------------------

JotActionInterpreter* JotActionInterpreter::Create(const JotInitParams& params)
{
    JotActionInterpreter* interpreter =
        new (JotPoolAlloc(sizeof(JotActionInterpreter))) JotActionInterpreter();
    const s32 values = params.word[kJotParamValueStack];
    const s32 calls = params.word[kJotParamCallStacks];
    interpreter->mValues.Init(values > 0 ? u32(values) : 0);
    interpreter->mInstanceCalls.Init(calls > 0 ? u32(calls) : 0);
    interpreter->mThis.Init(calls > 0 ? u32(calls) : 0);
    JotScriptFunctionBase::InitStaticData(params);
    JotInstallFunctionHandlers();
    JotInstallBasicActions();
    JotInstallMemberActions();
    JotInstallUpperActions();
    JotInstallTryActions();
    JotInstallCompactActions();
    JotInstallPushAction();
    gJotTimerCall = JotCallTimerFunction;
    return interpreter;
}

void JotActionInterpreter::Destroy()
{
    SetThrown(nullptr);
    gJotTimerCall = nullptr;
    JotScriptFunctionBase::FreeStaticData();
    mValues.Free();
    mInstanceCalls.Free();
    mThis.Free();
    gJotScriptTops.thisTop = nullptr;
    gJotScriptTops.instanceCallTop = nullptr;
    this->~JotActionInterpreter();
    JotPoolFree(this, sizeof(JotActionInterpreter));
}

void JotActionInterpreter::SetHandler(u8 opcode, Handler handler)
{
    if (opcode < kOpcodes)
        gHandlers[opcode] = handler;
}

JotActionInterpreter::Handler JotActionInterpreter::GetHandler(u8 opcode)
{
    return opcode < kOpcodes ? gHandlers[opcode] : nullptr;
}

const u8* JotActionInterpreter::ImageEndOf(const u8* stream, const u8** begin) const
{
    *begin = nullptr;
    for (JotLoadedFile* file = JotLoadedFile::First(); file; file = file->NextInList()) {
        const u8* image = file->Image();
        if (image && stream >= image && stream < image + file->ImageSize()) {
            *begin = image;
            return image + file->ImageSize();
        }
    }
    if (mHostImage && stream >= mHostImage && stream < mHostImage + mHostImageSize) {
        *begin = mHostImage;
        return mHostImage + mHostImageSize;
    }
    return nullptr;
}

JotActionInterpreter* JotGetInterpreter() { return gInterpreter; }
void JotSetInterpreter(JotActionInterpreter* interpreter) { gInterpreter = interpreter; }

// ---- Stops ----------------------------------------------------------------------------------------------------

void JotActionInterpreter::SetThrown(JotValue* value)
{
    if (value)
        value->AddRef(JOT_HERE);
    if (mThrown)
        mThrown->Release(JOT_HERE);
    mThrown = value;
}

void JotActionInterpreter::Stop(const char* why)
{
    if (mStopped)
        return;
    mStopped = true;
    char line[160];
    std::snprintf(line, sizeof(line), "script stopped: %s", why);
    JotTraceText(line);
}

bool JotActionInterpreter::PushFailed(JotValue* value)
{
    if (value)
        Stop("the value stack is full");
    return false;
}

bool JotActionInterpreter::PushFailed()
{
    Stop("the value stack is full");
    return false;
}

// ---- The run loop ---------------------------------------------------------------------------------------------

const u8* JotActionInterpreter::runStream(const u8* stream, JotCIH* target, s32 length, void* characterInstance)
{
    const bool top = length < 0;
    const bool entry = mDepth == 0;
    if (entry) {
        mActionsRun = 0;
        mStopped = false;
    }
    // A top-level run finds its image; a function's body runs in the image it was defined in; any other
    // body run (a Try block) stays in the image of the run around it, and one that nothing places (the
    // host's own) finds its image as a top-level run does.
    const bool placed = mBodySet || !entry;
    const u8* begin = mBodySet ? mBodyBegin : mRunBegin;
    const u8* end = mBodySet ? mBodyEnd : mRunEnd;
    mBodySet = false;
    mBodyBegin = nullptr;
    mBodyEnd = nullptr;
    if (!stream || Stopping())
        return stream;
    if (top || !placed)
        end = ImageEndOf(stream, &begin);
    if (end && (stream < begin || stream >= end || (!top && u64(end - stream) < u64(u32(length))))) {
        Stop("a stream runs past its movie image");
        if (entry)
            mStopped = false;
        return stream;
    }
    if (top) {
        if (!mThis.Push(target)) {
            Stop("runs are nested too deeply");
            if (entry)
                mStopped = false;
            return stream;
        }
        gJotScriptTops.thisTop = target;
    }
    ++mDepth;

    LocalContextT context;
    context.pc = stream;
    context.target = target;
    context.characterInstance = characterInstance;
    context.start = stream;
    context.length = length;
    context.begin = begin;
    context.end = end;
    const u8* savedRunBegin = mRunBegin;
    const u8* savedRunEnd = mRunEnd;
    mRunBegin = begin;
    mRunEnd = end;
    // (A string of the player's pools: made for each run, never kept beyond the player's life.)
    context.superValue = target ? JotValue::ResolveName(target, JotNativeString("super"), nullptr) : nullptr;

    const u32 savedBase = mStackBase;
    mStackBase = mValues.Count();
    while (!Stopping()) {
        if (context.overrideEnd && context.overrideEnd == context.pc) {
            if (context.override)
                context.override->Release(JOT_HERE);
            context.override = nullptr;
            context.overrideEnd = nullptr;
        }
        if (end && (context.pc < begin || context.pc >= end)) {
            Stop("the program counter left the movie image");
            break;
        }
        const u8 opcode = *context.pc++;
        if (context.returnFlag)
            break;
        if (!top && context.pc - stream > length) {
            Push(Undefined());
            break;
        }
        const Handler handler = opcode < kOpcodes ? gHandlers[opcode] : nullptr;
        if (opcode == 0 || !handler) {
            if (!top)
                Push(Undefined());
            break;
        }
        // Every handler reads its operands unchecked: they must lie in the image before it runs.
        if (end && !OperandsFit(opcode, context.pc, end)) {
            Stop("an action's operands run past the movie image");
            break;
        }
        if (++mActionsRun > mBudget) {
            Stop("the action budget is spent");
            break;
        }
        if (const u32 ceiling = JotGetMemoryCeiling(); ceiling && JotPoolLiveBytes() > ceiling) {
            Stop("the player's memory passed its ceiling");
            break;
        }
        // The actions of counting loops run in place while the table holds their own handlers.
        switch (opcode) {
#define JOT_RUN_IN_PLACE(code, action)                    \
        case code:                                        \
            if (handler == &jothot::action) {             \
                jothot::action(*this, context);           \
                RunCountingActions(context);              \
                continue;                                 \
            }                                             \
            break;
        JOT_RUN_IN_PLACE(0x17, Pop)
        JOT_RUN_IN_PLACE(0x47, Add2)
        JOT_RUN_IN_PLACE(0x48, Less2)
        JOT_RUN_IN_PLACE(0x4C, PushDuplicate)
        JOT_RUN_IN_PLACE(0x9D, If)
        JOT_RUN_IN_PLACE(0xB5, PushInteger8)
        JOT_RUN_IN_PLACE(0xB6, PushInteger16)
#undef JOT_RUN_IN_PLACE
        default:
            break;
        }
        handler(*this, context);
    }

    if (top) {
        mValues.PopTo(mStackBase);
    } else {
        mValues.PopTo(mStackBase + 1);   // a body leaves its lowest value
    }
    mStackBase = savedBase;
    mRunBegin = savedRunBegin;
    mRunEnd = savedRunEnd;
    if (context.override)
        context.override->Release(JOT_HERE);
    if (top) {
        mThis.Pop();
        gJotScriptTops.thisTop = mThis.Top();
    }
    --mDepth;
    if (gJotTempList && gJotTempList->Count() != 0 &&
        (mValues.Count() == 0 || (mValues.Count() == 1 && mValues.TopIs(Undefined()))))
        gJotTempList->Flush();
    if (mDepth == 0) {
        // The native boundary: a stop or an uncaught throw ends here.
        mStopped = false;
        SetThrown(nullptr);
    }
    return context.pc;
}

// ---- The counting run ------------------------------------------------------------------------------------------

// The run loop's steps for each action, done once for a stretch of the counting loops' actions: they neither
// call out nor make values, so that what the loop checks before each action (a stop, the end of a With, the
// return flag, the memory ceiling, the handlers in the table) cannot change within the stretch; the program
// counter's bounds and the action budget are checked for each. An action that is not the common case, or
// that would meet any bound, is left for the run loop, which takes it as it takes every other.
void JotActionInterpreter::RunCountingActions(LocalContextT& context)
{
    using Slot = JotValueStack::Slot;
    if (Stopping() || context.returnFlag || context.overrideEnd)
        return;
    if (const u32 ceiling = JotGetMemoryCeiling(); ceiling && JotPoolLiveBytes() > ceiling)
        return;
    if (gHandlers[0xB5] != &jothot::PushInteger8 || gHandlers[0xB6] != &jothot::PushInteger16 ||
        gHandlers[0x47] != &jothot::Add2 || gHandlers[0x48] != &jothot::Less2 ||
        gHandlers[0x4C] != &jothot::PushDuplicate || gHandlers[0x9D] != &jothot::If || gHandlers[0x17] != &jothot::Pop)
        return;
    // [low, high): where an opcode may be read; a body also ends before its length.
    std::uintptr_t low = 0;
    std::uintptr_t high = ~std::uintptr_t(0);
    if (context.end) {
        low = reinterpret_cast<std::uintptr_t>(context.begin);
        high = reinterpret_cast<std::uintptr_t>(context.end);
    }
    if (context.length >= 0) {
        const std::uintptr_t bodyEnd = reinterpret_cast<std::uintptr_t>(context.start) + u32(context.length);
        if (bodyEnd < high)
            high = bodyEnd;
    }
    constexpr Slot kMask = JotValueStack::kTagMask;
    constexpr Slot kInteger = JotValueStack::kTagInteger;
    JotValue** const items = mValues.mItems;
    const u32 capacity = mValues.mCapacity;
    const u32 base = mStackBase;
    u32 count = mValues.mCount;
    u32 left = mBudget > mActionsRun ? mBudget - mActionsRun : 0;   // actions the budget still allows
    const u32 allowed = left;
    const u8* pc = context.pc;
    // (The slots above the count are never read: a pop leaves them as they are.)
    auto slot = [items](u32 i) { return reinterpret_cast<Slot>(items[i]); };
    auto set = [items](u32 i, Slot value) { items[i] = reinterpret_cast<JotValue*>(value); };
    auto outside = [low, high](const u8* at) {
        return reinterpret_cast<std::uintptr_t>(at) - low >= high - low || high <= low;
    };
    // Only a branch moves the program counter back: the actions between two branches check the end alone.
    if (outside(pc))
        goto leave;
    for (; left != 0; --left) {
        const std::uintptr_t room = high - reinterpret_cast<std::uintptr_t>(pc);   // in bounds from pc
        if (high <= reinterpret_cast<std::uintptr_t>(pc))
            break;
        switch (*pc) {
        case 0xB5:
            if (count >= capacity || room < 2)
                goto leave;
            set(count++, JotValueStack::IntegerSlot(s32(s8(pc[1]))));
            pc += 2;
            break;
        case 0xB6:
            if (count >= capacity || room < 3)
                goto leave;
            set(count++, JotValueStack::IntegerSlot(s32(s16(EBE::Read16(pc + 1)))));
            pc += 3;
            break;
        case 0x47: {
            if (count < base + 2)
                goto leave;
            const Slot a = slot(count - 1);
            const Slot b = slot(count - 2);
            if ((((a & b) & kMask) != kInteger) | (((a | b) & kMask) != kInteger))
                goto leave;
            set(count - 2, JotValueStack::IntegerSlot(s32(u32(JotValueStack::WordOf(b)) + u32(JotValueStack::WordOf(a)))));
            --count;
            pc += 1;
            break;
        }
        case 0x48: {
            if (count < base + 2)
                goto leave;
            const Slot a = slot(count - 1);
            const Slot b = slot(count - 2);
            if ((((a & b) & kMask) != kInteger) | (((a | b) & kMask) != kInteger))
                goto leave;
            set(count - 2, JotValueStack::BooleanSlot(JotValueStack::WordOf(b) < JotValueStack::WordOf(a)));
            --count;
            pc += 1;
            break;
        }
        case 0x4C:
            if (count < base + 1 || count >= capacity || (slot(count - 1) & kMask) == 0)
                goto leave;
            set(count, slot(count - 1));
            ++count;
            pc += 1;
            break;
        case 0x9D: {
            // The offset word at the next multiple of 4 after the opcode, in bounds; the stack emptied by
            // the pop flushes the temporaries, which is the handler's to do.
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(pc);
            const std::uintptr_t word = (at + 1 + 3) & ~std::uintptr_t(3);
            if (count < base + 1 || (slot(count - 1) & kMask) == 0 || word - at + 4 > room ||
                (count == 1 && gJotTempList && gJotTempList->Count() != 0))
                goto leave;
            const s32 condition = JotValueStack::WordOf(slot(--count));
            pc = reinterpret_cast<const u8*>(word) + 4;
            if (condition != 0) {
                pc += EBE::ReadS32(reinterpret_cast<const u8*>(word));
                if (outside(pc)) {
                    --left;
                    goto leave;
                }
            }
            break;
        }
        case 0x17:
            if (count <= base || count == 1 || (slot(count - 1) & kMask) == 0)
                goto leave;
            --count;
            pc += 1;
            break;
        default:
            goto leave;
        }
    }
leave:
    mValues.mCount = count;
    mActionsRun += allowed - left;
    context.pc = pc;
}

// ---- Names ----------------------------------------------------------------------------------------------------

void JotActionInterpreter::_resolvePath(JotValue* target, JotValue* scope, const JotNativeString& name,
                                        JotValue** object, JotNativeString* last, bool* absolute)
{
    if (absolute)
        *absolute = false;
    if (IsSimple(name) && !scope) {
        *object = target;
        *last = name;
        return;
    }
    const char* s = name.c_str();
    const u32 n = name.Length();
    JotValue* current = target;
    u32 i = 0;
    if (n > 0 && s[0] == '/') {
        current = JotGetLevel(0);
        if (absolute)
            *absolute = true;
        i = 1;
    }
    bool lookedUp = false;
    u32 segment = i;
    while (i < n) {
        const char c = s[i];
        if (c == '.' && i + 1 < n && s[i + 1] == '.') {
            i += 2;   // ".." stays in the segment
            continue;
        }
        if (c == '.' || c == '/') {
            if (c == '.' && i + 1 == n) {
                *object = nullptr;   // a name ending in "." names nothing
                *last = JotNativeString();
                return;
            }
            current = Lookup(current, JotNativeString(s + segment, i - segment), lookedUp ? nullptr : scope);
            lookedUp = true;
            segment = ++i;
            continue;
        }
        if (c == ':') {
            JotValue* found = Lookup(current, JotNativeString(s + segment, i - segment), lookedUp ? nullptr : scope);
            if (found) {
                *object = found;
                *last = JotNativeString(s + i + 1, n - i - 1);
                return;
            }
            segment = ++i;
            continue;
        }
        ++i;
    }
    *last = JotNativeString(s + segment, n - segment);
    *object = scope && !lookedUp ? scope : current;
}

JotValue* JotActionInterpreter::_getVariable(JotValue* target, JotValue* scope, const JotNativeString& name,
                                             int passOn, int scopeChain, int plainName)
{
    if (name.Length() > 0 && name.c_str()[0] == '$')
        return JotString::Create(name);
    JotValue* object = target;
    JotNativeString last = name;
    bool absolute = false;
    if (!plainName)
        _resolvePath(target, scope, name, &object, &last, &absolute);
    if (last.Length() == 0)
        return object ? object : Undefined();
    if (absolute && object)
        if (JotValue* found = Lookup(object, last, scope))
            return found;
    // Inside a script function the locals come first: the current frame stack (or the function's enclosing
    // one) and the frames it was defined in. Only a name without an object part is a local's.
    JotScriptFunctionBase* function = JotAsScriptFunction(mFunction);
    if (scopeChain && function && (plainName || IsSimple(name)))
        if (JotValue* local = function->FindLocal(last))
            return local;
    if (IsNothing(object)) {
        if (scope)
            return _getVariable(target, nullptr, name, passOn, 1, 0);
        return Undefined();
    }
    if (JotValue* own = object->objectMemberLookup(last))
        return own;
    if (JotValue* found = Lookup(object, last, object))
        return found;
    if (scope)
        return _getVariable(target, nullptr, name, passOn, 1, 0);
    if (function && !plainName && !object->IsInstance())
        if (JotCIH* movie = function->ParentMovie())
            if (JotNativeHash* members = movie->GetNativeHash())
                if (JotValue* found = members->Lookup(last))
                    return found;
    if (gJotCallbacks.UndefinedVariable)
        gJotCallbacks.UndefinedVariable(name.c_str());
    return Undefined();
}

int JotActionInterpreter::_setVariable(JotValue* target, JotValue* scope, const JotNativeString& name,
                                       JotValue* value, int assign, int searchLocals, int plainName)
{
    JotValue* object = target;
    JotNativeString last = name;
    if (!plainName)
        _resolvePath(target, scope, name, &object, &last, nullptr);
    if (!object || object->GetType() == kJotTypeShape)
        return 0;
    if (object->IsDefined() && object->objectMemberSet(last, value))
        return 1;
    JotScriptFunctionBase* function = JotAsScriptFunction(mFunction);
    if (!assign && function) {
        function->SetLocal(last, value);   // a definition inside a function makes a local
        return 1;
    }
    if (assign && searchLocals && function && function->SetExistingLocal(last, value))
        return 1;
    JotNativeHash* hash = object->IsDefined() ? object->GetNativeHash() : nullptr;
    if (hash) {
        hash->Set(last, value);
        JotNativeHash::UpdateEventMask(hash, value, last, IsNothing(value));
        // A function stored in the object prototype must not lead back to it through its own prototype.
        if (assign && object == JotGetObjectPrototype())
            if (JotScriptFunctionBase* stored = JotAsScriptFunction(value))
                if (JotNativeHash* own = stored->GetNativeHash(); own && own->GetPrototype())
                    if (JotNativeHash* prototype = own->GetPrototype()->GetNativeHash())
                        prototype->Unset__Proto__();
        return 1;
    }
    if (!assign)
        return 1;
    JotNativeHash* fallback = nullptr;
    if (object->GetType() == kJotTypeButton && object->IsDefined()) {
        if (JotCIH* parent = static_cast<JotCIH*>(object)->Parent())
            fallback = parent->GetNativeHash();
    } else if (!object->IsInstance() && function && !plainName && function->ParentMovie()) {
        fallback = function->ParentMovie()->GetNativeHash();
    }
    if (fallback)
        fallback->Set(last, value);
    return 1;
}

JotValue* JotActionInterpreter::_resolveTarget(JotValue* target, JotValue* scope, const JotNativeString& path)
{
    if (path.Length() == 0)
        return target;
    JotValue* object = nullptr;
    JotNativeString last;
    _resolvePath(target, scope, path, &object, &last, nullptr);
    if (!object)
        return nullptr;
    if (last.Length() == 0)
        return object->IsObject() ? object : nullptr;
    JotValue* member = Lookup(object, last, scope);
    return member && member->IsObject() ? member : nullptr;
}

JotValue* JotActionInterpreter::_toTargetObject(JotValue* target, JotValue* scope, JotValue* value)
{
    if (!value)
        return nullptr;
    const u32 type = value->GetType();
    if (type == kJotTypeString || type == kJotTypeStringObject) {
        JotNativeString path;
        value->toString(path);
        return _resolveTarget(target, scope, path);
    }
    return value->IsInstance() || value->IsObject() ? value : nullptr;
}

// ---- Paths ----------------------------------------------------------------------------------------------------

void JotActionInterpreter::BuildPath(JotCIH* instance, bool slash, JotNativeString& out)
{
    JotCIH* parent = instance->Parent();
    if (!parent) {
        const s32 level = instance->Depth();
        if (!slash)
            out.Format("_level%d", int(level));
        else if (level != 0)
            out.Format("_level%d", int(level));
        else
            out = JotNativeString("/");
        return;
    }
    if (instance->Name().Length() == 0) {
        JotNativeString name;
        name.Format("instance%ld", long(instance->Depth()));
        instance->Name() = name;
        if (JotNativeHash* members = parent->GetNativeHash())
            members->Set(name, instance);
    }
    BuildPath(parent, slash, out);
    if (!(slash && out.Length() == 1 && out.c_str()[0] == '/'))
        out.Append(slash ? "/" : ".");
    out.Append(instance->Name());
}

void JotActionInterpreter::_getDotPath(JotCIH* instance, JotNativeString& out)
{
    out = JotNativeString();
    if (instance)
        BuildPath(instance, false, out);
}

void JotActionInterpreter::_getSlashPath(JotCIH* instance, JotNativeString& out)
{
    out = JotNativeString();
    if (instance)
        BuildPath(instance, true, out);
}
