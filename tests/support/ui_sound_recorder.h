// The framework's play entry in tests of the game below the UI framework: `PlayRecorder` records the ids
// the game asks to play, for its lifetime.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "ui/base/uiframework.h"

namespace uisoundtest {

// Records what the game asks to play through the framework's entry, until it goes.
class PlayRecorder {
public:
    PlayRecorder()
    {
        Played().clear();
        mSaved = UIFrameworkHooks().playSound;
        UIFrameworkHooks().playSound = [](u32 id) { Played().push_back(id); };
    }
    ~PlayRecorder() { UIFrameworkHooks().playSound = mSaved; }
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;
    static std::vector<u32>& Played()
    {
        static std::vector<u32> played;
        return played;
    }

private:
    void (*mSaved)(u32) = nullptr;
};

} // namespace uisoundtest
