// The root dispatcher: the one variable listener of the host. Every member a movie reads or writes that the
// host does not answer itself comes here and is dispatched through the handler lists by its lookup name, so
// that any target can serve any name.
//
// A read looks up the name cut to 63 characters, or "qd:" for a name beginning "qd:" and "uidb:" for one
// beginning "uidb:"; a write looks up "uidb:" for any name beginning "uidb" and "audio:" for one beginning
// "audio:" ("qd:" names are not written). The handler always receives the full name. An empty name reads
// nothing and writes nothing. Its own target part stays unregistered: it serves no name itself. It adds
// itself to the host's listeners while it lives; game code's flow requests (`UIRequestFlowChange`) take the
// same road through the newest live root dispatcher. Application thread only.
#pragma once

#include "ui/framework/targets/uitarget.h"

class UIRootTarget : public UITarget {
public:
    static constexpr u32 kLookupBytes = 64;
    static constexpr const char* kName = "UIRootTarget";

    UIRootTarget();
    ~UIRootTarget() override;

    char* GetVariable(const char* name) override;
    void  SetVariable(const char* name, const char* value) override;

    static UIRootTarget* Newest();   // null when none lives

    UIHandlerList* gets = nullptr;   // list A
    UIHandlerList* sets = nullptr;   // list B

private:
    UIRootTarget* mPrevious = nullptr;
};
