// Stand-in for the UI framework as the game registry uses it, but for the host of the vector-UI player, the UI
// lists, the root dispatcher and the framework's own targets (ui/framework) and the UI database (ui/base): the
// UI singletons, the string-table target and the dialog screen, and the
// UI's shader and sound registries, as the registry and the behaviour trees' generic person call use them.
//
// The real framework comes with the UI work. Until then every object records its making and its end in the
// stand-in trace (EStubTrace: "new <Class>", "delete <Class>", "JotViewer LoadRootMovie <name>", ...), so
// that the registry's order of creation and teardown can be checked; the shader registry keeps its bindings
// and the sound registry the sounds it was asked to play. Singletons are made by `Create` (once) and reached
// through `Instance` (null while missing). The trace and the sound registry's play are defined with the
// simulator (ui_services_stub.cpp), which the registry builds on.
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

template <typename T> class UISingleton : public UIRecorded<T> {
public:
    static T*   Instance() { return sInstance; }
    static T*   Create() { return sInstance ? sInstance : (sInstance = new T()); }
    static void Destroy() { delete sInstance; sInstance = nullptr; }

private:
    static inline T* sInstance = nullptr;
};

// A class with nothing of its own but its recorded name.
#define REGISTRY_UI_CLASS(Name, Base)                   \
    class Name : public Base<Name> {                    \
    public:                                             \
        static constexpr const char* kName = #Name;     \
    }

// Binds names that movie shapes use to texture resource ids, by group; a name bound again replaces its binding.
class UIShaderRegistry : public UISingleton<UIShaderRegistry> {
public:
    static constexpr const char* kName = "UIShaderRegistry";
    struct Binding {
        std::string name;
        u32         textureId;
        std::string group;
        u32         flags;
    };
    void RegisterById(const char* name, u32 textureId, const char* group, u32 flags);
    std::vector<Binding> bindings;   // in binding order
};

// Plays UI sounds on the next of five voices and finds them by the names screens registered them under; the
// stand-in keeps every sound asked for.
class UISoundRegistry : public UISingleton<UISoundRegistry> {
public:
    static constexpr const char* kName = "UISoundRegistry";
    void Play(u32 soundId);
    void Register(const char* name, u32 soundId) { sounds[name ? name : ""] = soundId; }
    bool Find(const char* name, u32* soundId) const
    {
        const auto it = sounds.find(name ? name : "");
        if (it == sounds.end())
            return false;
        *soundId = it->second;
        return true;
    }
    std::map<std::string, u32> sounds;      // stand-in only
    void Update() { ++updates; }            // steps the five UI voices once a frame
    ERing<u32> played;
    u32        updates = 0;                 // stand-in only
};

// The screen targets the registry owns.
REGISTRY_UI_CLASS(UIQDTarget, UIRecorded);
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

#undef REGISTRY_UI_CLASS
