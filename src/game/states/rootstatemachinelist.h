// The root state machines: the few machines that live for the whole run (the main game machine, the
// memory-card machine, the loading-screen machine). The application creates the list at start-up, adds
// the machines, updates them once a frame and draws them twice (DrawAll, then DrawTopmostAll), in list
// order. Every operation does nothing (or answers none) while the list does not exist. Destroy frees the
// list, not the machines. Application thread only.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
class GameStateMachine;

class RootStateMachineList {
public:
    static void              Create();                       // an empty list; nothing when one exists
    static void              Destroy();
    static bool              Exists();
    static void              Add(GameStateMachine* machine); // once; sets the machine's root list
    static bool              Contains(const GameStateMachine* machine);
    static GameStateMachine* FindByTag(u32 tag);             // first machine with the tag, or null
    static u32               Count();                        // 0 while the list does not exist
    static GameStateMachine* At(u32 index);                  // in list order; null outside
    static void              UpdateAll(f32 dt);
    static void              DrawAll(ERenderDevice* device);
    static void              DrawTopmostAll(ERenderDevice* device);
};
