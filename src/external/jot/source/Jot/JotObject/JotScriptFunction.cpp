// Script functions, their frame stacks and the register storage (see JotScriptFunction.h).
#include "JotObject/JotScriptFunction.h"

#include "Jot.h"
#include "JotCIH.h"
#include "JotCollector.h"
#include "JotFrameStack.h"
#include "JotMemoryPool.h"
#include "JotObject/JotBuiltinObjects.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

namespace jotscriptfunction {

// The register storage: a slot holds a counted reference, or null for the undefined value.
JotValue**     gRegisters = nullptr;
// Zero before InitStaticData and after FreeStaticData, so the bounds checks then make every read
// undefined and drop every store without touching the null array.
u32            gRegisterCount = 0;
u32            gBase = 0;        // slot of the current frame's register 0
u32            gExtent = 0;      // one more than the highest register stored in the current frame
JotFrameStack* gFrameStack = nullptr;   // the current frame stack, one reference

// Record words: big-endian; pointer words hold console addresses (0: none).
u32 Word(const u8* record, u32 offset) { return EBE::Read32(record + offset); }
const char* Text(u32 address) { return address ? static_cast<const char*>(FromAddr32(address)) : ""; }

// The new frame gains its reference before the old one loses its own, so passing the frame that is
// already current cannot destroy it. The global is switched before the release, so whatever that
// release sets off finds the new frame.
void SetFrameStack(JotFrameStack* frame)
{
    if (frame)
        frame->AddRef(JOT_HERE);
    JotFrameStack* old = gFrameStack;
    gFrameStack = frame;
    if (old)
        old->Release(JOT_HERE);
}

// Empties registers 0 .. extent-1 of the current frame.
void ClearFrame()
{
    for (u32 i = 0; i < gExtent && gBase + i < gRegisterCount; ++i) {
        JotValue* old = gRegisters[gBase + i];
        // The slot is emptied before the release, so nothing the release sets off can read a dying
        // value from it. gExtent is left as it was; PopStaticData sets it afterwards.
        gRegisters[gBase + i] = nullptr;
        if (old)
            old->Release(JOT_HERE);
    }
}

JotNativeHash* HashOf(JotFrameStack* frame) { return frame ? frame->GetNativeHash() : nullptr; }

}   // namespace jotscriptfunction

using namespace jotscriptfunction;

// ---- Construction ---------------------------------------------------------------------------------------------

JotScriptFunctionBase::JotScriptFunctionBase(JotVirtualFunctionTable_Indices type, JotScriptFunctionBase* parent,
                                             JotCIH* instance, bool makePrototype)
    : JotObject(type, 8)
{
    // Without a parent the closure stays null and the image bounds stay unknown until SetImage
    // supplies them.
    if (parent) {
        // A function defined inside a call always captures a frame stack.
        parent->CreateFrameStackIfNone();
        // The captured frame is the player's current one, not something stored in the parent, so
        // the parent has to be the function that is running now. The function's own reference lets
        // the frame outlive that call.
        mParentScope = gFrameStack;
        if (mParentScope)
            mParentScope->AddRef(JOT_HERE);
        mImageBegin = parent->mImageBegin;
        mImageEnd = parent->mImageEnd;
    }
    TakeInstance(instance);
    if (makePrototype) {
        JotPrototype* prototype = JotPrototype::Create();
        prototype->Hash().Set__Proto__(JotGetObjectPrototype());
        mHash.SetPrototype(prototype);
    }
}

// Builds a clone: closure, image bounds, record, prototype object and __proto__ are shared with
// the source, and only the instance and the movie derived from it are its own. The frame size hint
// is not carried over, so it starts at 0 again.
JotScriptFunctionBase::JotScriptFunctionBase(JotVirtualFunctionTable_Indices type, JotScriptFunctionBase* source,
                                             JotCIH* instance)
    : JotObject(type, 8)
{
    mParentScope = source->mParentScope;
    if (mParentScope)
        mParentScope->AddRef(JOT_HERE);
    mImageBegin = source->mImageBegin;
    mImageEnd = source->mImageEnd;
    mRecord = source->mRecord;
    TakeInstance(instance);
    mHash.SetPrototype(source->mHash.GetPrototype());
    mHash.Set__Proto__(source->mHash.Get__Proto__());
}

// Meant for construction only: it overwrites both pointers without releasing what they held. A
// null instance, or one that is no instance, or one without a level root, falls back to level 0 as
// the parent movie.
void JotScriptFunctionBase::TakeInstance(JotCIH* instance)
{
    mInstance = instance;
    if (mInstance)
        mInstance->AddRef(JOT_HERE);
    JotCIH* movie = nullptr;
    if (instance && instance->IsInstance())
        movie = JotCIH::GetLevelRoot(instance);
    if (!movie)
        movie = static_cast<JotCIH*>(JotGetLevel(0));
    mParentMovie = movie;
    // Two separate counts are taken on the movie, a reference and a level hold, and
    // DestroyGCPointers gives both back.
    if (mParentMovie) {
        mParentMovie->AddRef(JOT_HERE);
        mParentMovie->AddLevelHold();
    }
}

// Only the instance changes; the parent movie and its level hold stay. JotScriptFunctionCallable
// refuses the function from then on, because the instance is no longer defined.
void JotScriptFunctionBase::ForgetDefiningInstance()
{
    JotValue* old = mInstance;
    mInstance = JotUndefined();
    if (mInstance)
        mInstance->AddRef(JOT_HERE);
    if (old)
        old->Release(JOT_HERE);
}

// The new instance is counted before the old one is released, so setting the same instance again
// is harmless. The parent movie is not recomputed, even if the new instance lives on another
// level.
void JotScriptFunctionBase::SetDefiningInstance(JotValue* instance)
{
    if (instance)
        instance->AddRef(JOT_HERE);
    JotValue* old = mInstance;
    mInstance = instance;
    if (old)
        old->Release(JOT_HERE);
}

void JotScriptFunctionBase::DestroyGCPointers()
{
    // Each field is cleared before its release, so a second pass, or a re-entry from the release
    // itself, finds null and does not release twice.
    if (JotFrameStack* scope = mParentScope) {
        mParentScope = nullptr;
        scope->Release(JOT_HERE);
    }
    if (JotValue* instance = mInstance) {
        mInstance = nullptr;
        instance->Release(JOT_HERE);
    }
    if (JotCIH* movie = mParentMovie) {
        mParentMovie = nullptr;
        // The hold goes first, while the function's reference still keeps the movie alive for it.
        JotCIH::ReleaseLevelHold(movie);
        movie->Release(JOT_HERE);
    }
    JotObject::DestroyGCPointers();
}

void JotScriptFunctionBase::MarkGCPointers()
{
    JotObject::MarkGCPointers();
    JotMarkReference(this, mParentScope, "ParentScope");
    JotMarkReference(this, mInstance, "CIH");
    JotMarkReference(this, mParentMovie, "ParentAnim");
}

// ---- Calls ----------------------------------------------------------------------------------------------------

void JotScriptFunctionBase::PrepareForExecution(JotScriptFunctionState& state, JotValue*)
{
    state.savedFrameStack = gFrameStack;   // its reference moves into the record
    // The current frame must be null here: CreateFrameStackIfNone builds one only then, so
    // otherwise the callee's SetLocal would write into the caller's variables.
    gFrameStack = nullptr;
}

void JotScriptFunctionBase::CleanupAfterExecution(JotScriptFunctionState& state)
{
    if (gFrameStack) {
        // The table size this call reached becomes the starting size for the next call's frame.
        // The hint has 16 bits, so 70000 buckets are remembered as 65535. A call that never needed
        // a frame leaves the old hint.
        const s32 buckets = gFrameStack->Hash().BucketCount();
        mFrameHint = u16(buckets > 0xFFFF ? 0xFFFF : buckets);
    }
    // The caller's frame is back in place before the callee's is released. A function defined
    // during the call holds its own reference, so the frame it captured survives this release.
    JotFrameStack* own = gFrameStack;
    gFrameStack = state.savedFrameStack;   // the record's reference moves back
    state.savedFrameStack = nullptr;
    if (own)
        own->Release(JOT_HERE);
}

// The new frame's parent is the closure, not the caller's frame, which gives lexical scoping. A
// hint of 0 means no size is known yet, and 4 is used.
void JotScriptFunctionBase::CreateFrameStack()
{
    SetFrameStack(JotFrameStack::Create(mParentScope, mFrameHint ? s32(mFrameHint) : 4));
}

void JotScriptFunctionBase::CreateFrameStackIfNone()
{
    if (!gFrameStack)
        CreateFrameStack();
}

// ---- Locals ---------------------------------------------------------------------------------------------------

bool JotScriptFunctionBase::IsLocal(const JotNativeString& name) const
{
    // Looks at one frame only, unlike FindLocal: a name held by a parent frame answers false.
    JotNativeHash* hash = HashOf(gFrameStack ? gFrameStack : mParentScope);
    return hash && hash->Lookup(name) != nullptr;
}

JotValue* JotScriptFunctionBase::FindLocal(const JotNativeString& name) const
{
    // The nearest frame holding the name wins, so an inner local hides an outer one. The step
    // limit ends the walk after 4096 frames, even if the parent chain should loop.
    u32 steps = 0;
    for (JotFrameStack* frame = gFrameStack ? gFrameStack : mParentScope; frame && steps < 4096;
         frame = frame->Parent(), ++steps)
        if (JotValue* value = frame->Hash().Lookup(name))
            return value;
    return nullptr;
}

void JotScriptFunctionBase::SetLocal(const JotNativeString& name, JotValue* value)
{
    // Writes to the current frame even when an enclosing frame has the same name; SetExistingLocal
    // is the one that changes the outer variable.
    CreateFrameStackIfNone();
    gFrameStack->Hash().Set(name, value);
}

// Overwrites the variable in the nearest frame that has it and never creates a frame or a name. An
// answer of 0 means nothing was written, so the caller must store the value elsewhere.
int JotScriptFunctionBase::SetExistingLocal(const JotNativeString& name, JotValue* value)
{
    u32 steps = 0;
    for (JotFrameStack* frame = gFrameStack ? gFrameStack : mParentScope; frame && steps < 4096;
         frame = frame->Parent(), ++steps)
        if (frame->Hash().Lookup(name)) {
            frame->Hash().Set(name, value);
            return 1;
        }
    return 0;
}

// ---- Player-wide state ----------------------------------------------------------------------------------------

void JotScriptFunctionBase::InitStaticData(const JotInitParams& params)
{
    // A zero or negative count gives no storage at all; register reads are then undefined and
    // stores are dropped.
    const s32 count = params.word[kJotParamRegisters];
    gRegisterCount = count > 0 ? u32(count) : 0;
    gRegisters = gRegisterCount ? static_cast<JotValue**>(JotPoolAlloc(gRegisterCount * u32(sizeof(JotValue*))))
                                : nullptr;
    for (u32 i = 0; i < gRegisterCount; ++i)
        gRegisters[i] = nullptr;
    gBase = 0;
    gExtent = 0;
}

void JotScriptFunctionBase::FreeStaticData()
{
    // Covers the whole storage, not just the current frame, so registers of outer frames still
    // open are released too.
    for (u32 i = 0; i < gRegisterCount; ++i)
        if (JotValue* old = gRegisters[i]) {
            gRegisters[i] = nullptr;
            old->Release(JOT_HERE);
        }
    if (gRegisters)
        JotPoolFree(gRegisters, gRegisterCount * u32(sizeof(JotValue*)));
    gRegisters = nullptr;
    gRegisterCount = 0;
    gBase = 0;
    gExtent = 0;
    SetFrameStack(nullptr);
}

// The new frame starts right above the highest register stored by the outer one. With base 0 and
// extent 5, the base becomes 5, the extent 0, and the answer is 0, which must go back to
// PopStaticData.
u32 JotScriptFunctionBase::PushStaticData()
{
    const u32 old = gBase;
    gBase += gExtent;
    gExtent = 0;
    return old;
}

void JotScriptFunctionBase::PopStaticData(u32 savedBase)
{
    // The frame has to be cleared while gBase and gExtent still describe it. This also keeps every
    // slot above the current extent empty, so a new frame never sees old values.
    ClearFrame();
    // A saved base above the current one would wrap the unsigned subtraction below; clamped, it
    // gives an extent of 0.
    if (savedBase > gBase)
        savedBase = gBase;
    // The outer extent needs no saving, since it is the distance between the two bases: popping
    // from base 5 to base 0 restores extent 5.
    gExtent = gBase - savedBase;
    gBase = savedBase;
}

// The sum is taken in 64 bits, so a huge register number cannot wrap round to a valid slot. The
// answer carries no added reference; a caller that keeps it must count it.
JotValue* JotScriptFunctionBase::GetRegisterValue(u32 n)
{
    const u64 slot = u64(gBase) + n;
    JotValue* value = slot < gRegisterCount ? gRegisters[slot] : nullptr;
    return value ? value : JotUndefined();
}

void JotScriptFunctionBase::SetRegisterValue(u32 n, JotValue* value)
{
    const u64 slot = u64(gBase) + n;
    if (slot >= gRegisterCount)
        return;
    // Storing undefined raises the extent too, so the register belongs to this frame and a nested
    // frame opens above it. The bounds check above keeps n + 1 from overflowing.
    if (n + 1 > gExtent)
        gExtent = n + 1;
    if (value == JotUndefined())
        value = nullptr;
    // Counted before the old value is released, because both may be the same object.
    if (value)
        value->AddRef(JOT_HERE);
    JotValue* old = gRegisters[slot];
    gRegisters[slot] = value;
    if (old)
        old->Release(JOT_HERE);
}

u32 JotScriptFunctionBase::RegisterBase() { return gBase; }
u32 JotScriptFunctionBase::RegisterExtent() { return gExtent; }
u32 JotScriptFunctionBase::RegisterCapacity() { return gRegisterCount; }
JotFrameStack* JotScriptFunctionBase::CurrentFrameStack() { return gFrameStack; }

void JotScriptFunctionBase::MarkStaticData()
{
    // Walks all slots, because the registers of suspended outer calls lie below gBase and are
    // still in use.
    for (u32 i = 0; i < gRegisterCount; ++i)
        JotMarkReference(nullptr, gRegisters[i], "Register");
    JotMarkReference(nullptr, gFrameStack, "FrameStack");
}

// ---- Type 43 --------------------------------------------------------------------------------------------------

JotScriptFunction1::JotScriptFunction1(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance)
    : JotScriptFunctionBase(kJotTypeFunction, parent, instance, true)
{
    mRecord = record;
}

// The record pointer comes from the source through the base constructor, so both functions run the
// same code.
JotScriptFunction1::JotScriptFunction1(JotScriptFunction1* source, JotCIH* instance)
    : JotScriptFunctionBase(kJotTypeFunction, source, instance)
{
}

JotScriptFunction1* JotScriptFunction1::Create(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance)
{
    return new JotScriptFunction1(parent, record, instance);
}

JotScriptFunctionBase* JotScriptFunction1::Clone(JotCIH* instance) { return new JotScriptFunction1(this, instance); }
const char* JotScriptFunction1::GetName() const { return Text(Word(mRecord, 0)); }
s32 JotScriptFunction1::GetParameterCount() const { return s32(Word(mRecord, 4)); }
s32 JotScriptFunction1::GetCodeLength() const { return s32(Word(mRecord, 12)); }

JotConstantPool JotScriptFunction1::GetConstantPool() const
{
    const u32 items = Word(mRecord, 20);
    return {Word(mRecord, 16), items ? static_cast<const u8*>(FromAddr32(items)) : nullptr};
}

// Arguments beyond the declared parameters are ignored. The names form an array of 4-byte
// addresses, so index 2 reads its name at byte 8. The local goes into the callee's frame, so
// PrepareForExecution must have run first.
void JotScriptFunction1::SetArgument(JotValue* value, s32 index)
{
    const u32 names = Word(mRecord, 8);
    if (index < 0 || index >= GetParameterCount() || !names)
        return;
    const u8* table = static_cast<const u8*>(FromAddr32(names));
    SetLocal(JotNativeString(Text(EBE::Read32(table + 4 * u32(index)))), value);
}

// ---- Type 44 --------------------------------------------------------------------------------------------------

JotScriptFunction2::JotScriptFunction2(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance)
    : JotScriptFunctionBase(kJotTypeFunction2, parent, instance, true)
{
    mRecord = record;
}

JotScriptFunction2::JotScriptFunction2(JotScriptFunction2* source, JotCIH* instance)
    : JotScriptFunctionBase(kJotTypeFunction2, source, instance)
{
}

JotScriptFunction2* JotScriptFunction2::Create(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance)
{
    return new JotScriptFunction2(parent, record, instance);
}

JotScriptFunctionBase* JotScriptFunction2::Clone(JotCIH* instance) { return new JotScriptFunction2(this, instance); }
const char* JotScriptFunction2::GetName() const { return Text(Word(mRecord, 0)); }
s32 JotScriptFunction2::GetParameterCount() const { return s32(Word(mRecord, 4)); }
s32 JotScriptFunction2::GetCodeLength() const { return s32(Word(mRecord, 16)); }

JotConstantPool JotScriptFunction2::GetConstantPool() const
{
    const u32 items = Word(mRecord, 24);
    return {Word(mRecord, 20), items ? static_cast<const u8*>(FromAddr32(items)) : nullptr};
}

void JotScriptFunction2::PrepareForExecution(JotScriptFunctionState& state, JotValue* thisObject)
{
    JotScriptFunctionBase::PrepareForExecution(state, thisObject);
    // The register frame must be open before the first preload, or the preloads would overwrite
    // the caller's registers.
    state.savedRegisterBase = PushStaticData();
    const u16 flags = EBE::Read16(mRecord + 10);
    JotValue* instance = DefiningInstance();
    // The special names resolve through the generic member lookup; what names nothing is undefined.
    auto special = [](JotValue* on, const char* name) -> JotValue* {
        JotValue* found = on ? JotValue::ResolveName(on, JotNativeString(name), nullptr) : nullptr;
        return found ? found : JotUndefined();
    };
    // Preloads are packed from register 1 upwards in this fixed order, and a clear flag takes no
    // register. Flags 0x0041 put this in register 1 and _root in register 2; with 0x0040 alone,
    // _root takes register 1. The body counts on this numbering, so the order of the tests must
    // not change.
    u32 r = 1;
    if (flags & kPreloadThis)
        SetRegisterValue(r++, special(instance, "this"));
    // The register is filled with undefined but still used up, which keeps the numbers of the
    // later preloads in step with the flags.
    if (flags & kPreloadArguments)
        SetRegisterValue(r++, JotUndefined());
    // The object of the call is asked first; the defining instance is the fallback when that gives
    // undefined.
    if (flags & kPreloadSuper) {
        JotValue* value = special(thisObject, "super");
        if (value == JotUndefined())
            value = special(instance, "super");
        SetRegisterValue(r++, value);
    }
    if (flags & kPreloadRoot)
        SetRegisterValue(r++, special(instance, "_root"));
    if (flags & kPreloadParent)
        SetRegisterValue(r++, special(instance, "_parent"));
    if (flags & kPreloadGlobal)
        SetRegisterValue(r++, JotGetGlobalObject());
}

// Each parameter has an 8-byte entry, register then name, so index 3 starts at byte 24. Register 0
// marks a parameter that lives as a named local; any other number goes to the register frame and
// creates no local.
void JotScriptFunction2::SetArgument(JotValue* value, s32 index)
{
    const u32 records = Word(mRecord, 12);
    if (index < 0 || index >= GetParameterCount() || !records)
        return;
    const u8* entry = static_cast<const u8*>(FromAddr32(records)) + 8 * u32(index);
    const u32 reg = EBE::Read32(entry);
    if (reg == 0)
        SetLocal(JotNativeString(Text(EBE::Read32(entry + 4))), value);
    else
        SetRegisterValue(reg, value);
}

void JotScriptFunction2::CleanupAfterExecution(JotScriptFunctionState& state)
{
    JotScriptFunctionBase::CleanupAfterExecution(state);
    // The base must come from the matching PrepareForExecution, so nested calls have to be closed
    // in reverse order.
    PopStaticData(state.savedRegisterBase);
}

// ---- Type 45 --------------------------------------------------------------------------------------------------

JotActionBlockFunction::JotActionBlockFunction(const u8* code, s32 length, JotConstantPool pool, const char* name,
                                               JotCIH* instance, JotScriptFunctionBase* parent)
    : JotScriptFunctionBase(kJotTypeFunction3, parent, instance, false), mCode(code), mLength(length), mName(name),
      mPool(pool)
{
}

JotActionBlockFunction* JotActionBlockFunction::Create(const u8* code, s32 length, JotConstantPool pool,
                                                       const char* name, JotCIH* instance,
                                                       JotScriptFunctionBase* parent)
{
    // Code, name and pool items are kept as bare pointers, so their memory must outlive the
    // function. mRecord stays null for this type.
    return new JotActionBlockFunction(code, length, pool, name, instance, parent);
}

// ---- Tests of values ------------------------------------------------------------------------------------------

bool JotIsScriptFunction(const JotValue* value)
{
    if (!value || !value->IsDefined())
        return false;
    const u32 type = value->GetType();
    return type == kJotTypeFunction || type == kJotTypeFunction2 || type == kJotTypeFunction3;
}

JotScriptFunctionBase* JotAsScriptFunction(JotValue* value)
{
    // The cast relies on the type check: these three type numbers are the ones the classes derived
    // from JotScriptFunctionBase pass to its constructors.
    return JotIsScriptFunction(value) ? static_cast<JotScriptFunctionBase*>(value) : nullptr;
}

// A null function, or one whose instance was replaced by ForgetDefiningInstance, answers false.
bool JotScriptFunctionCallable(const JotScriptFunctionBase* function)
{
    const JotValue* instance = function ? function->DefiningInstance() : nullptr;
    if (!instance || !instance->IsDefined() || !instance->IsInstance())
        return false;
    if (instance->GetType() == kJotTypeLevelPlaceholder) {
        // The state is the two-bit field in bits 12 and 13 of the flags. Flags of 0x1000 give 1
        // and may run; 0x2000 gives 2 and may not, and neither may 0.
        const u32 state = (static_cast<const JotCIH*>(instance)->Flags() >> 12) & 3;
        return state != 0 && state != 2;
    }
    return true;
}
