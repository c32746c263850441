// Display lists (see JotDisplayList.h).
#include "JotDisplayList.h"

#include <new>

#include "JotMemoryPool.h"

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

void JotDisplayListState::Unlink(JotCIH* instance)
{
    if (JotCIH* prev = instance->Prev())
        prev->SetNext(instance->Next());
    if (JotCIH* next = instance->Next())
        next->SetPrev(instance->Prev());
    instance->SetPrev(nullptr);
    instance->SetNext(nullptr);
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
