#include "ui/framework/registries/uiregistriesinstall.h"

#include "ui/base/uiframework.h"
#include "ui/framework/registries/uiinlineiconset.h"

void UIInstallRegistries()
{
    UIFramework& hooks = UIFrameworkHooks();
    hooks.setUpIconSet = &UIInlineIconSet::Init;
    hooks.shutdownIconSet = &UIInlineIconSet::Shutdown;
}
