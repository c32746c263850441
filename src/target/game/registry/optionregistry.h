// The option registry, as far as the game registry uses it (a stand-in until the option registry is built:
// the named option records, their hash buckets and debug-menu entries come with it).
//
// The game registry creates it at Init and has it register the options stored on the registry; the stand-in
// records the registration in the stand-in trace and copies the inverse of default_vibration_off into the
// settings block's rumble setting, as the registration does. The registry deletes it at Shutdown.
#pragma once

#include "base/e_types.h"

class GameRegistry;

class OptionRegistry {
public:
    OptionRegistry();
    ~OptionRegistry();
    void    RegisterAll(GameRegistry& registry);
    u32     IsRegistered() const { return mRegistered; }

private:
    u32     mRegistered = 0;
};
