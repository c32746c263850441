#include "ui/framework/registries/uiregistriesinstall.h"

#include "ui/base/uiframework.h"
#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

UITarget* MakeScreenManager() { return new UIScreenManager(); }

void MakeRegistries()
{
    UIShaderRegistry::Get();
    UISoundRegistry::Get();
}

u32 RegisterShader(const char* name, u32 shaderId, const char* group, u32 variant)
{
    return UIShaderRegistry::Get()->RegisterById(name, shaderId, group, variant);
}

void PlaySound(u32 soundId) { UISoundRegistry::Get()->Play(soundId); }
void UpdateSounds() { UISoundRegistry::Get()->UpdateVoices(); }

} // namespace

void UIInstallRegistries()
{
    UIFramework& hooks = UIFrameworkHooks();
    hooks.setUpIconSet = &UIInlineIconSet::Init;
    hooks.shutdownIconSet = &UIInlineIconSet::Shutdown;
    hooks.makeScreenManager = &MakeScreenManager;
    hooks.makeRegistries = &MakeRegistries;
    hooks.registerShader = &RegisterShader;
    hooks.playSound = &PlaySound;
    hooks.updateSounds = &UpdateSounds;
}
