// The input bindings of the cursor tools: a player's controller turned into the numbered commands of the
// player's active tool.
//
// A tool binds itself in its `Enter` with a table of button bindings (controller action, command) and a table
// of axis bindings (stick, axis, command). Binding pushes a named focus layer at priority 100 on the player's
// controller and claims the bound actions' buttons there, so layers below no longer see them; the sticks are
// never claimed. Each frame `Update` delivers, in ascending command order, one press and one release per
// button and, per axis, a press when the stick leaves the dead zone in one sample, an analog value while it
// stays out, and a release every frame it rests; then it either reports activity to the tool or adds the
// frame time to the tool's idle time. A player whose controller is not bound to a port gets no layer and no
// commands. The tool unbinds with `Teardown` in its `Exit`. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class EController;
class Interactor;

// A button of a tool's table: the controller action of the game's action table, and its command.
struct ButtonBinding {
    u32 action;
    s32 command;
};

// An axis of a tool's table: stick 0 main, 1 C stick; axis 0 horizontal, 1 vertical.
struct AxisBinding {
    u16 stick;
    u16 axis;
    s32 command;
};

// One bound command: a button (control = the action id) or an axis (control = stick << 16 | axis).
struct InteractorBinding {
    s32 command;
    u32 isAxis;
    u32 control;
};

class InteractorInputManager {
public:
    static constexpr u32 kNoFocusLayer = 0xFFFFFFFFu;
    static constexpr u32 kPriority = 100;
    static constexpr f32 kDeadZone = 0.1f;
    static constexpr const char* kUnknownName = "InteractorInputManager(UNKNOWN)";

    InteractorInputManager() = default;
    ~InteractorInputManager() { Teardown(); }
    InteractorInputManager(const InteractorInputManager&) = delete;
    InteractorInputManager& operator=(const InteractorInputManager&) = delete;

    // Binds the tool to the player's controller; a name of null is "InteractorInputManager(UNKNOWN)".
    // Returns 1. With the controller's focus stack full the handle is 0: nothing is claimed, but the
    // bindings still dispatch.
    u32     Init(u32 player, Interactor* tool, u32 buttonCount, const ButtonBinding* buttons, u32 axisCount,
                 const AxisBinding* axes, const char* name);
    void    Teardown();                     // pops the layer, forgets the bindings and the tool; twice is harmless
    void    Update(f32 dt);                 // one frame of commands and idle time; nothing without a tool
    u32     GetFocusHandle() const { return focusHandle; }
    Interactor* GetTarget() const { return target; }
    u32     GetPlayer() const { return player; }
    const std::vector<InteractorBinding>& GetBindings() const { return bindings; }
    // While set (the "sequence_lots" option: lots run unattended) every frame counts as idle.
    void    SetSequenceLots(bool on) { sequenceLots = on; }

private:
    void    Insert(const InteractorBinding& binding);   // sorted by command, a command's later record wins
    void    DispatchAxis(EController* controller, const InteractorBinding& binding);

    std::vector<InteractorBinding> bindings;
    u32     focusHandle = kNoFocusLayer;
    u32     player = 0;
    Interactor* target = nullptr;
    bool    sequenceLots = false;
};

// One input manager per player, owned by the interactor manager.
class InteractorInputSet {
public:
    explicit InteractorInputSet(u32 count);
    ~InteractorInputSet();
    InteractorInputSet(const InteractorInputSet&) = delete;
    InteractorInputSet& operator=(const InteractorInputSet&) = delete;

    void    UpdateAll(f32 dt);              // every record in player order
    u32     Init(u32 player, Interactor* tool, u32 buttonCount, const ButtonBinding* buttons, u32 axisCount,
                 const AxisBinding* axes, const char* name);
    void    Teardown(u32 player);
    InteractorInputManager* Get(u32 player);   // null outside the set
    u32     GetCount() const { return count; }
    void    SetSequenceLots(bool on);

private:
    InteractorInputManager* records = nullptr;
    u32     count = 0;
};
