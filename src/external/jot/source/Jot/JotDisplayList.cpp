// Display lists (see JotDisplayList.h).
#include "JotDisplayList.h"

#include <new>

#include "JotMemoryPool.h"
#include "JotNativeHash.h"

JotDisplayListState* JotDisplayListState::Create()
{
    JotDisplayListState* state = new (JotPoolAlloc(sizeof(JotDisplayListState))) JotDisplayListState();
    JotCIH* head = JotCIH::Create(kJotTypeDisplayListHead, nullptr);
    head->SetDefined(false);
    head->SetLockCount(1);
    head->SetDepthWord(u32(-1) << kJotDepthShift);
    state->mHead = head;
    return state;
}

void JotDisplayListState::Destroy()
{
    while (JotCIH* instance = First()) {
        Unlink(instance);
        instance->Release(JOT_HERE);
    }
    mHead->Destroy();
    JotPoolFree(this, sizeof(JotDisplayListState));
}

void JotDisplayListState::Abandon()
{
    mHead = nullptr;
    JotPoolFree(this, sizeof(JotDisplayListState));
}

JotCIH* JotDisplayListState::FindPredecessor(s32 depth, JotCIH** atDepth) const
{
    JotCIH* predecessor = mHead;
    JotCIH* at = nullptr;
    for (JotCIH* i = First(); i; i = i->Next()) {
        if (i->Depth() >= depth) {
            if (i->Depth() == depth)
                at = i;
            break;
        }
        predecessor = i;
    }
    if (atDepth)
        *atDepth = at;
    return predecessor;
}

void JotDisplayListState::insert(JotCIH* predecessor, JotCIH* instance)
{
    JotCIH* next = predecessor->Next();
    instance->SetPrev(predecessor);
    instance->SetNext(next);
    predecessor->SetNext(instance);
    if (next)
        next->SetPrev(instance);
    instance->AddRef(JOT_HERE);
}

void JotDisplayListState::Unlink(JotCIH* instance) { instance->Unlink(); }

void JotDisplayList::RemoveInstance(JotCIH* instance)
{
    if (!instance || !instance->IsDefined())
        return;
    JotCIH* parent = instance->Parent();
    if (parent && !instance->Name().IsEmpty()) {
        JotNativeHash* members = parent->GetNativeHash();
        if (members && members->Lookup(instance->Name()) == instance)
            members->Unset(instance->Name());
    }
    instance->Unlink();
    instance->Remove();
}

void JotDisplayList::RemoveAtDepth(s32 depth)
{
    if (!mState)
        return;
    JotCIH* at = nullptr;
    mState->FindPredecessor(depth, &at);
    RemoveInstance(at);
}

void JotDisplayList::clear(bool hard)
{
    if (!mState)
        return;
    JotCIH* next = nullptr;
    for (JotCIH* instance = mState->First(); instance; instance = next) {
        next = instance->Next();
        instance->AddRef(JOT_HERE);
        RemoveInstance(instance);
        if (hard) {
            instance->SetLockCount(0);
            instance->ClearCIH(true);
        }
        // No script runs on the list's walks yet, so the value stack is empty here.
        if (gJotTempList && gJotTempList->Count() > 0)
            gJotTempList->Flush();
        instance->Release(JOT_HERE);
    }
}

void JotDisplayList::Destroy()
{
    if (mState)
        mState->Destroy();
    mState = nullptr;
}

void JotDisplayList::Abandon()
{
    if (mState)
        mState->Abandon();
    mState = nullptr;
}
