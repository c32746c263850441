// The dispatcher's entries for the registry (see ui/framework/dispatch/uidispatchinstall.h).
#include "ui/framework/dispatch/uidispatchinstall.h"

#include "ui/base/uiframework.h"
#include "ui/framework/dispatch/uianalog.h"
#include "ui/framework/dispatch/uiaudiotarget.h"
#include "ui/framework/dispatch/uidbtarget.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/dispatch/uiroottarget.h"

namespace {

// Supplies the registry with functions that make, delete and write to the dispatcher's targets.
// UIInstallDispatch stores them in the shared hooks, so callers of the hooks need no knowledge of
// the concrete classes. A kind outside the switch yields null.
UITarget* MakeFrameworkTarget(UIFrameworkTarget which)
{
    switch (which) {
    case UIFrameworkTarget::kRoot: return new UIRootTarget();
    case UIFrameworkTarget::kDatabase: return new UIDBTarget();
    case UIFrameworkTarget::kAudio: return new UIAUDIOTarget();
    case UIFrameworkTarget::kAnalog: return new UIAnalog();
    case UIFrameworkTarget::kStringTables: return new UIQDTarget();
    }
    return nullptr;
}

// UITarget's destructor is virtual, so the derived destructor runs and unregisters its names.
void DeleteFrameworkTarget(UITarget* target) { delete target; }

// The root is looked up on each call, so a write follows the newest one and is dropped when none
// lives.
void SetRootVariable(const char* name, const char* value)
{
    if (UIRootTarget* root = UIRootTarget::Newest())
        root->SetVariable(name, value);
}

} // namespace

void UIInstallDispatch()
{
    UIFramework& hooks = UIFrameworkHooks();
    hooks.makeTarget = MakeFrameworkTarget;
    hooks.deleteTarget = DeleteFrameworkTarget;
    hooks.setRootVariable = SetRootVariable;
}
