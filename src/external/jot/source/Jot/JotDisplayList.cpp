// Display lists (see JotDisplayList.h).
#include "JotDisplayList.h"

#include <new>

#include "Jot.h"
#include "JotCharacterInst.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"

// Keeps instances in a doubly linked list in order of depth, behind a head cell that stands for no
// content and spares the linking code a special case for the front. FindPredecessor finds the
// place for a depth and insert links an instance there, taking a reference; callers must keep to
// that pair, because the search stops at the first depth not below the one asked for. Removal
// unlinks an instance before running its own Remove. JotDisplayList treats a null state as an
// empty list, and its queries descend into the lists of child instances.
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
    // The first instance is fetched anew each round because the list shrinks. The Release gives
    // back the reference insert took, and the head goes last because the instances link to it.
    while (JotCIH* instance = First()) {
        Unlink(instance);
        instance->Release(JOT_HERE);
    }
    mHead->Destroy();
    JotPoolFree(this, sizeof(JotDisplayListState));
}

void JotDisplayListState::Abandon()
{
    // Neither the head nor the instances are touched, so this does not depend on their cells still
    // being alive.
    mHead = nullptr;
    JotPoolFree(this, sizeof(JotDisplayListState));
}

JotCIH* JotDisplayListState::FindPredecessor(s32 depth, JotCIH** atDepth) const
{
    JotCIH* predecessor = mHead;
    JotCIH* at = nullptr;
    for (JotCIH* i = First(); i; i = i->Next()) {
        // With depths 1, 5 and 9, asking for 5 gives predecessor 1 and a match, asking for 7 gives
        // predecessor 5 and no match, and asking for 1 gives the head.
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

void JotDisplayListState::LinkAfter(JotCIH* predecessor, JotCIH* instance)
{
    // Read before the predecessor's link is overwritten, or the rest of the list would be lost.
    JotCIH* next = predecessor->Next();
    instance->SetPrev(predecessor);
    instance->SetNext(next);
    predecessor->SetNext(instance);
    if (next)
        next->SetPrev(instance);
}

void JotDisplayListState::insert(JotCIH* predecessor, JotCIH* instance)
{
    LinkAfter(predecessor, instance);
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
        // The name is unset only while it still leads to this instance; another one may have taken
        // it over since.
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
    // At an empty depth this passes null, which RemoveInstance ignores.
    RemoveInstance(at);
}

void JotDisplayList::clear(bool hard)
{
    if (!mState)
        return;
    JotCIH* next = nullptr;
    for (JotCIH* instance = mState->First(); instance; instance = next) {
        // Saved first, since removal unlinks the instance from its neighbours.
        next = instance->Next();
        // Holds the instance through the steps below, which still use it after its removal.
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

namespace jotdisplaylist {

// The display list of a live sprite or movie, or of a button; null for the other kinds.
const JotDisplayList* ChildList(const JotCIH* instance, bool buttonsToo)
{
    // An instance may have no data, and then it has no list to descend into.
    if (!instance->IsDefined() || !instance->Data())
        return nullptr;
    switch (instance->GetType()) {
    case kJotTypeSprite:
    case kJotTypeMovie:
        return instance->Data()->DisplayList();
    case kJotTypeButton:
        return buttonsToo ? instance->Data()->DisplayList() : nullptr;
    default:
        return nullptr;
    }
}

}   // namespace jotdisplaylist

bool JotDisplayList::HasDrawableInstances() const
{
    if (!mState)
        return false;
    for (const JotCIH* i = mState->First(); i; i = i->Next()) {
        if (!i->IsDefined())
            continue;
        switch (i->GetType()) {
        case kJotTypeShape:
        case kJotTypeTextField:
        case kJotTypeStaticText:
        case kJotTypeButton:
            return true;
        default:
            // A sprite or movie does not count by itself, only through something drawable at some
            // level below it. Buttons were answered above, so their lists are not asked for.
            if (const JotDisplayList* below = jotdisplaylist::ChildList(i, false))
                if (below->HasDrawableInstances())
                    return true;
            break;
        }
    }
    return false;
}

void JotDisplayList::CountInstances(JotInstanceCounts& counts) const
{
    if (!mState)
        return;
    for (const JotCIH* i = mState->First(); i; i = i->Next()) {
        // The counts are added to, not reset, so the recursion can share one structure, which the
        // caller must have zeroed.
        switch (i->GetType()) {
        case kJotTypeMovie:      ++counts.movies; break;
        case kJotTypeSprite:     ++counts.sprites; break;
        case kJotTypeButton:     ++counts.buttons; break;
        case kJotTypeStaticText: ++counts.staticTexts; break;
        case kJotTypeTextField:  ++counts.textFields; break;
        case kJotTypeMorph:      ++counts.morphs; break;
        case kJotTypeShape:      ++counts.shapes; break;
        default: break;
        }
        // An instance that is not defined is still counted above, but its children are not.
        if (const JotDisplayList* below = jotdisplaylist::ChildList(i, true))
            below->CountInstances(counts);
    }
}
