// Frame stacks: the local variables of one script-function call, as members of a member hash, with a link to
// the frame stack of the call the function was defined in (its enclosing frame), so that a function defined
// inside a call sees that call's locals for as long as the function lives.
#pragma once

#include "JotObject/JotObject.h"

class JotFrameStack final : public JotObjectBase {
public:
    // A frame stack (type 20) whose hash has `buckets` buckets (4 when 0 or less) under `parent` (may be null;
    // one reference taken). Count 0, parked like every new value.
    static JotFrameStack* Create(JotFrameStack* parent, s32 buckets = 4);

    JotFrameStack* Parent() const { return mParent; }

    void    DestroyGCPointers() override;   // the parent, then the members
    void    MarkGCPointers() override;      // the parent, then the members

private:
    JotFrameStack(JotFrameStack* parent, s32 buckets);

    JotFrameStack* mParent;
};
