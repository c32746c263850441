// Frame stacks (see JotFrameStack.h).
#include "JotFrameStack.h"

#include "JotCollector.h"

// Holds one counted reference to the enclosing frame from construction until DestroyGCPointers
// gives it back, and reports that frame to the collector on each marking pass.
JotFrameStack::JotFrameStack(JotFrameStack* parent, s32 buckets)
    : JotObjectBase(kJotTypeFrameStack, buckets > 0 ? buckets : 4), mParent(parent)
{
    if (mParent)
        mParent->AddRef(JOT_HERE);
}

JotFrameStack* JotFrameStack::Create(JotFrameStack* parent, s32 buckets) { return new JotFrameStack(parent, buckets); }

void JotFrameStack::DestroyGCPointers()
{
    if (JotFrameStack* parent = mParent) {
        // Cleared before the release, so a repeated call finds no parent and cannot release it
        // twice.
        mParent = nullptr;
        parent->Release(JOT_HERE);
    }
    JotObjectBase::DestroyGCPointers();
}

void JotFrameStack::MarkGCPointers()
{
    JotMarkReference(this, mParent, "ParentScope");
    JotObjectBase::MarkGCPointers();
}
