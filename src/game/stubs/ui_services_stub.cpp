// The parts of the UI framework's stand-in that the simulator calls as well as the game registry: the
// stand-in trace, the sound registry's play and the flow request (see stubs/registry_ui_stub.h).

#include "stubs/e_stubtrace.h"
#include "stubs/registry_ui_stub.h"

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
