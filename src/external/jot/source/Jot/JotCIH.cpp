// Character instances (see JotCIH.h).
#include "JotCIH.h"

#include <cstring>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCharacterInst.h"
#include "JotLinker.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotObject/JotScriptFunction.h"

void* JotCIH::operator new(std::size_t size) { return gJotValuePool->Alloc(u32(size)); }
void  JotCIH::operator delete(void* p, std::size_t size) { gJotValuePool->Free(p, u32(size)); }

JotCIH::JotCIH(u32 type, JotCharacterInst* data)
    : JotValue(type, JotValueForm::kUncollected),
      mMatrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      mColour{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      mData(data)
{
}

JotCIH* JotCIH::Create(u32 type, JotCharacterInst* data)
{
    JotCIH* instance = new JotCIH(type, data);
    instance->SetLockCount(1);
    instance->mDepthWord = kJotDepthFrameBits;
    return instance;
}

JotCIH* JotCIH::GetLevelRoot(JotCIH* instance)
{
    for (JotCIH* i = instance; i; i = i->Parent()) {
        const u32 type = i->GetType();
        if ((type == kJotTypeMovie || type == kJotTypeLevelPlaceholder) && i->IsDefined())
            return i;
    }
    return nullptr;
}

namespace jotcih {

// How many instances the chain from the instance up to its topmost ancestor holds (the instance included).
u32 ChainLength(const JotCIH* instance)
{
    u32 length = 0;
    for (const JotCIH* i = instance; i; i = i->Parent())
        ++length;
    return length;
}

// The ancestor of an instance at a level counted from the top of its chain (level 0 the topmost), or null
// when the chain is shorter.
const JotCIH* AtLevel(const JotCIH* instance, u32 length, u32 level)
{
    if (level >= length)
        return nullptr;
    const JotCIH* i = instance;
    for (u32 up = length - 1 - level; up > 0; --up)
        i = i->Parent();
    return i;
}

}  // namespace jotcih

bool JotCIH::IsAbove(const JotCIH* a, const JotCIH* b)
{
    if (!a || a == b || !a->Parent())
        return false;
    const u32 lengthA = jotcih::ChainLength(a);
    const u32 lengthB = jotcih::ChainLength(b);
    for (u32 level = 0; level < lengthA; ++level) {
        const JotCIH* ancestorB = jotcih::AtLevel(b, lengthB, level);
        const s32 depthA = jotcih::AtLevel(a, lengthA, level)->Depth();
        const s32 depthB = ancestorB ? ancestorB->Depth() : -1;
        if (depthA != depthB)
            return depthA > depthB;
    }
    return false;
}

bool JotCIH::IsVisibleInTree(const JotCIH* instance)
{
    for (const JotCIH* i = instance; i; i = i->Parent())
        if (!(i->Flags() & kJotFlagVisible))
            return false;
    return true;
}

void JotCIH::SetParent(JotCIH* parent)
{
    if (parent)
        parent->AddRef(JOT_HERE);
    JotCIH* old = mParent;
    mParent = parent;
    if (old)
        old->Release(JOT_HERE);
}

void JotCIH::AddLevelHold()
{
    if (LevelHolds() < 0xFFFF)
        mFlags += 1u << 16;
}

void JotCIH::ReleaseLevelHold(JotCIH* root)
{
    if (!root || root->LevelHolds() == 0)
        return;
    root->mFlags -= 1u << 16;
    if (root->LevelHolds() == 0)
        JotProcessLevelUnloads(0);
}

void JotCIH::Unlink()
{
    if (mPrev)
        mPrev->SetNext(mNext);
    if (mNext)
        mNext->SetPrev(mPrev);
    mPrev = nullptr;
    mNext = nullptr;
}

void JotCIH::ClearCIH(bool runUnload)
{
    if (!IsDefined())
        return;
    if (JotAnimationPoolData* player = JotGetPlayerObject()) {
        // The caller holds a reference, so none of these releases can destroy the instance.
        player->ButtonSet().Remove(this);
        player->InputSet().Remove(this);
        player->ListenerSet().Remove(this);
        for (u32 slot = 0; slot < 2; ++slot)
            if (player->ValueSlot(slot) == this)
                player->SetValueSlot(slot, JotUndefined());
        player->ButtonInstances().Remove(this);
        player->NewInstances().Remove(this);
    }
    if (mData) {
        // The unload event goes first, while the sprite still has its members; the onUnload handler's call
        // joins it with the interpreter.
        if (runUnload && GetType() == kJotTypeSprite) {
            queueClipEvents(0x4, 0, false);
            CallUnloadHandler();
        }
        SetLockCount(0);
        JotCharacterInst* data = mData;
        data->Finalize();
        data->DestroyGCPointers();
        data->Delete(1);
        mData = nullptr;
    }
    mFlags &= ~(kJotFlagScriptTransform | kJotFlagExtends);
}

void JotCIH::CallUnloadHandler()
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter)
        return;
    // The member, found in the instance's members or along their prototype chain.
    const JotNativeString name("onUnload");
    JotValue* handler = nullptr;
    JotNativeHash* hash = GetNativeHash();
    for (u32 steps = 0; hash && !handler && steps < 4096; ++steps) {
        handler = hash->Lookup(name);
        JotValue* link = hash->Get__Proto__();
        hash = link ? link->GetNativeHash() : nullptr;
    }
    if (!JotIsScriptFunction(handler))
        return;
    handler->AddRef(JOT_HERE);   // held while it runs: the handler may remove its own member
    const u32 before = interpreter->Values().Count();
    const u32 save = interpreter->PushCallState();
    interpreter->callFunction(this, handler, 0);
    interpreter->PopCallState(save);
    interpreter->Values().PopTo(before);
    handler->Release(JOT_HERE);
}

void JotCIH::Remove()
{
    JotLinker::CancelFor(this);
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (player && player->Focus() == this)
        player->SetFocus(nullptr);
    // While the player is torn down (reset, shutdown) no unload handler runs.
    JotActionInterpreter* interpreter = JotGetInterpreter();
    ClearCIH(!(interpreter && interpreter->ShuttingDown()));
    if (player) {
        player->ActionQueue().RemoveActionFor(this);
        player->ButtonInstances().Remove(this);
    }
    if (GetRefCount() > 1) {
        Unlink();
        SetDefined(false);
    }
    Release(JOT_HERE);
}

void JotCIH::DestroyGCPointers()
{
    if (mData)
        mData->DestroyGCPointers();
    if (mParent) {
        JotCIH* parent = mParent;
        mParent = nullptr;
        parent->Release(JOT_HERE);
    }
    // The sweep frees the neighbours of a dying instance with it (or they have left the list already): the
    // destructor must not reach them through the links.
    if (gJotSweepInProgress) {
        mPrev = nullptr;
        mNext = nullptr;
    }
}

JotCIH::~JotCIH()
{
    ClearCIH(false);
    Unlink();
    if (mRotation)
        JotPoolFree(mRotation, sizeof(float));
    mRotation = nullptr;
}

JotNativeHash* JotCIH::GetNativeHash() { return mData ? mData->members : nullptr; }

void JotCIH::SetExtendsFlag(bool on) { mFlags = on ? (mFlags | kJotFlagExtends) : (mFlags & ~kJotFlagExtends); }

void JotCIH::Finalize()
{
    if (mData)
        mData->Finalize();
}

void JotCIH::MarkGCPointers()
{
    JotMarkReference(this, mParent, "Parent");
    if (!mData)
        return;
    if (mData->members)
        mData->members->Mark(this);
    if (JotDisplayList* list = mData->DisplayList()) {
        if (JotDisplayListState* state = list->State()) {
            JotMarkReference(this, state->Head(), "DisplayList");
            for (JotCIH* child = state->First(); child; child = child->Next())
                JotMarkReference(this, child, "DisplayList");
        }
    }
}

void JotCIH::SetMatrix(const float* six) { std::memcpy(mMatrix, six, sizeof(mMatrix)); }
void JotCIH::SetColourTransform(const float* eight) { std::memcpy(mColour, eight, sizeof(mColour)); }



void JotCIH::ClassText(JotNativeString& out) const
{
    switch (GetType()) {
    case kJotTypeSprite:
    case kJotTypeButton:
    case kJotTypeTextField:
    case kJotTypeMovie:
    case kJotTypeLevelPlaceholder:
        if (!mParent) {
            out.Format("_level%d", int(Depth()));
            return;
        }
        break;
    default:
        break;
    }
    JotValue::ClassText(out);
}
