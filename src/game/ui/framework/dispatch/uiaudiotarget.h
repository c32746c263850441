// UI sounds by name: a movie plays a registered UI sound by writing any value to "audio:" followed by the
// sound's name.
//
// Registered under "audio:" in list B only. The sound name is the text after the first colon up to the next
// one, at most 127 characters (a longer one is cut); a name the sound registry does not know, an empty name
// or a null value plays nothing. Application thread only.
#pragma once

#include "ui/framework/targets/uitarget.h"

class UIAUDIOTarget : public UITarget {
public:
    static constexpr u32 kSoundNameBytes = 128;

    UIAUDIOTarget();
    ~UIAUDIOTarget() override;

    void SetVariable(const char* name, const char* value) override;
};
