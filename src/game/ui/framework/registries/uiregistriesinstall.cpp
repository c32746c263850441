/*
 * Writes three function pointers into the shared UI hooks.
 */
#include "ui/framework/registries/uiregistriesinstall.h"

#include "ui/base/uiframework.h"
#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace {

// A constructor has no address to store in the hook, so this function wraps it.
UITarget* MakeScreenManager() { return new UIScreenManager(); }

} // namespace

void UIInstallRegistries()
{
    UIFramework& hooks = UIFrameworkHooks();
    hooks.setUpIconSet = &UIInlineIconSet::Init;
    hooks.shutdownIconSet = &UIInlineIconSet::Shutdown;
    hooks.makeScreenManager = &MakeScreenManager;
}
