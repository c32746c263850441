// The base of every screen target: the game side of a vector-UI screen.
//
// A target makes itself reachable by name. Its constructor binds five delegates to its own virtual operations
// (`GetVariable`, `SetVariable`, `GetLocalizable`, `Update`, `Render`; each reaches the most derived
// override), fetches the five UI lists (uilists.h) and the four UI registries, and sets `registered`. The
// derived constructor then registers what it serves through the `Register...` helpers: names in lists A, B
// and C, an update step in list E (priority 75, or 25 to run after the movie's step), a drawing hook in list D
// (priority 25, over the movie). A registration that fails (a full pool, a name already taken) is not
// reported. The destructor withdraws every delegate from every list; a derived destructor may do so first
// (`UnregisterAll`), and doing it twice is harmless; with its delegates go the 3D views and render callbacks
// it registered under its name.
//
// Answers to movies are newly allocated texts (`JotViewer::Alloc`), which the caller frees: 8-bit for
// variables, UTF-16 for localizable texts; null means "not answered". Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidelegate.h"

class ERenderDevice;
class UIHandlerList;
class UIFrameCallbackList;
class UIRenderCallbackRegistry;
class UIShaderRegistry;
class UI3DViewRegistry;
class UISoundRegistry;

class UITarget {
public:
    static constexpr s32 kUpdatePriority = 75;
    static constexpr s32 kLateUpdatePriority = 25;
    static constexpr s32 kRenderPriority = 25;

    explicit UITarget(const char* name);
    virtual ~UITarget();
    UITarget(const UITarget&) = delete;
    UITarget& operator=(const UITarget&) = delete;

    virtual void      SetVariable(const char* name, const char* value);   // base: ignored
    virtual char*     GetVariable(const char* name);                      // base: null
    virtual char16_t* GetLocalizable(const char* name);                   // base: null
    virtual void      Update();                                           // base: nothing
    virtual void      Render(ERenderDevice* renderer);                    // base: nothing

    const char* GetName() const { return name; }

    // Withdraws every delegate of this target from the five lists (only while registered).
    void UnregisterAll();

    u32                       registered = 0;
    UIHandlerList*            getList = nullptr;           // A
    UIHandlerList*            setList = nullptr;           // B
    UIHandlerList*            localizableList = nullptr;   // C
    UIFrameCallbackList*      updateList = nullptr;        // E
    UIFrameCallbackList*      renderList = nullptr;        // D
    UIRenderCallbackRegistry* renderCallbackRegistry = nullptr;
    UIShaderRegistry*         shaderRegistry = nullptr;
    UI3DViewRegistry*         viewRegistry = nullptr;
    UISoundRegistry*          soundRegistry = nullptr;
    UIDelegate                getDelegate;
    UIDelegate                setDelegate;
    UIDelegate                localizableDelegate;
    UIDelegate                updateDelegate;
    UIDelegate                renderDelegate;
    const char*               name = nullptr;

protected:
    // Each registers only while `registered`; an update or render delegate only while it is bound.
    u32 RegisterGet(const char* variable);
    u32 RegisterSet(const char* variable);
    u32 RegisterLocalizable(const char* variable);
    u32 RegisterUpdate(s32 priority = kUpdatePriority);
    u32 RegisterRender(s32 priority = kRenderPriority);
};
