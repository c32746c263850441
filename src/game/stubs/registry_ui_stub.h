// Stand-in for the UI framework as the game registry uses it, but for the host of the vector-UI player, the UI
// lists, the root dispatcher and the framework's own targets (ui/framework) and the UI database (ui/base): the
// dialog screen and the behaviour trees' dialog object, as the registry uses them.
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
#include "simulator/primitives/dialog.h"
#include "base/e_ring.h"

class ERenderDevice;
class UIDialogData;

void RegistryStubTrace(const std::string& entry);   // one entry of the stand-in trace

// An object that records its making and its end under its class name.
template <typename T> class UIRecorded {
public:
    UIRecorded() { RegistryStubTrace(std::string("new ") + T::kName); }
    ~UIRecorded() { RegistryStubTrace(std::string("delete ") + T::kName); }
    UIRecorded(const UIRecorded&) = delete;
    UIRecorded& operator=(const UIRecorded&) = delete;
};

// The generic dialog screen: busy while a dialog is up. Stand-in: `sBusy`.
class G2DTarget : public UIRecorded<G2DTarget> {
public:
    static constexpr const char* kName = "G2DTarget";
    static bool IsDialogBusy() { return sBusy; }
    static inline bool sBusy = false;
    // The record of the dialog shown, or null. Stand-in: `sShown`, which a test sets; the one screen is
    // reached through `Current` (null while the registry has not made it).
    UIDialogData* GetDialogData() const { return sShown; }
    static G2DTarget* Current() { return sCurrent; }
    G2DTarget() { sCurrent = this; }
    ~G2DTarget() { if (sCurrent == this) sCurrent = nullptr; }
    static inline UIDialogData* sShown = nullptr;
    static inline G2DTarget*    sCurrent = nullptr;
};

// tokens: the behaviour trees' dialog object (simulator/primitives/dialog.h), recorded under its class name
// like the UI objects made around it.
class RecordedDialogPrimitive : public QuillDialogPrimitive, public UIRecorded<RecordedDialogPrimitive> {
public:
    static constexpr const char* kName = QuillDialogPrimitive::kClassName;
};

