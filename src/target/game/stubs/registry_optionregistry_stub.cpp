// Stand-in option registry: registration recorded, the rumble setting taken from the options.
#include "registry/optionregistry.h"

#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "stubs/registry_ui_stub.h"

OptionRegistry::OptionRegistry() { RegistryStubTrace("new OptionRegistry"); }

OptionRegistry::~OptionRegistry() { RegistryStubTrace("delete OptionRegistry"); }

void OptionRegistry::RegisterAll(GameRegistry& registry)
{
    mRegistered = 1;
    RegistryStubTrace("OptionRegistry RegisterAll");
    if (SettingsBlock* settings = registry.GetSettingsBlock())
        settings->SetRumble(registry.GetOptions().default_vibration_off ? 0 : 1);
}
