// Stand-in for the UI framework as the game registry uses it, but for the host of the vector-UI player, the UI
// lists, the root dispatcher and the framework's own targets (ui/framework) and the UI database (ui/base): the
// stand-in trace the registry's other stand-ins record their making and end in.
//
// The real framework comes with the UI work. Until then every object records its making and its end in the
// stand-in trace (EStubTrace: "new <Class>", "delete <Class>", "JotViewer LoadRootMovie <name>", ...), so
// that the registry's order of creation and teardown can be checked. The trace is defined with the simulator
// (ui_services_stub.cpp), which the registry builds on.
// Application thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"

class ERenderDevice;

void RegistryStubTrace(const std::string& entry);   // one entry of the stand-in trace

// An object that records its making and its end under its class name.
template <typename T> class UIRecorded {
public:
    UIRecorded() { RegistryStubTrace(std::string("new ") + T::kName); }
    ~UIRecorded() { RegistryStubTrace(std::string("delete ") + T::kName); }
    UIRecorded(const UIRecorded&) = delete;
    UIRecorded& operator=(const UIRecorded&) = delete;
};
