// Stand-in UI framework: records what the game registry makes, loads, binds and plays.
#include "stubs/registry_ui_stub.h"

#include "stubs/e_stubtrace.h"

void UIShaderRegistry::RegisterById(const char* name, u32 textureId, const char* group, u32 flags)
{
    const std::string key = name ? name : "";
    for (Binding& binding : bindings) {
        if (binding.name == key) {
            binding = {key, textureId, group ? group : "", flags};
            return;
        }
    }
    bindings.push_back({key, textureId, group ? group : "", flags});
}

