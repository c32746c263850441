// The analog sticks for movies: "0LeftAnalog_X" to "1RightAnalog_Y" read a player's stick axis as "%f".
//
// Registered in list A: "UIAnalog_exists" (which reads "loaded") and the eight names of the two players
// (the leading digit is the player). The stick is read from the controller of the player's port through the
// player's top button filter, so a higher filter that claims the stick makes it read 0; a player without a
// controller reads "0.000000". "LeftAnalog_X" without a digit would read player 0 but is not registered.
// Application thread only.
#pragma once

#include "ui/framework/targets/uitarget.h"

class UIAnalog : public UITarget {
public:
    static constexpr u32 kAnswerBytes = 32;

    UIAnalog();
    ~UIAnalog() override;

    char* GetVariable(const char* name) override;
};
