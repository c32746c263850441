// The parts of the UI framework's stand-in that the simulator calls as well as the game registry: the
// stand-in trace, the sound registry's play, the flow request and the integer variables (see
// stubs/registry_ui_stub.h).
#include <map>

#include "stubs/e_stubtrace.h"
#include "stubs/registry_ui_stub.h"

namespace {
std::map<std::string, s32> sIntegers;
} // namespace

void RegistryStubTrace(const std::string& entry) { EStubTrace(entry); }

void UISoundRegistry::Play(u32 soundId) { played.push_back(soundId); }

namespace {
UIFlowListener sFlowListener = nullptr;
} // namespace

void SetUIFlowListener(UIFlowListener listener) { sFlowListener = listener; }
UIFlowListener GetUIFlowListener() { return sFlowListener; }

void UIRequestFlowChange(const char* flow)
{
    RegistryStubTrace(std::string("UIRequestFlowChange ") + flow);
    if (sFlowListener)
        sFlowListener(flow);
}

namespace UIVariables {

u32 sIntegerReads = 0;

void SetInteger(const char* name, s32 value) { sIntegers[name ? name : ""] = value; }

s32 GetInteger(const char* name)
{
    ++sIntegerReads;
    const auto found = sIntegers.find(name ? name : "");
    return found == sIntegers.end() ? 0 : found->second;
}

bool IsSet(const char* name) { return sIntegers.count(name ? name : "") != 0; }

void Reset()
{
    sIntegers.clear();
    sIntegerReads = 0;
}

} // namespace UIVariables
