// Stand-in for the front end's player-name screen as the player-name state uses it: the screen is made when
// the state starts and deleted when it ends, is prepared before create-a-character opens over it, and is
// told whether create-a-character came back without saving. The players' names it edits are the UI
// database's texts.
//
// The real screen comes with the front-end screens. Until then the screen keeps what it was told.
// Application thread only.
#pragma once

#include "base/e_types.h"

class PlayerNameTarget {
public:
    PlayerNameTarget() { ++sLive; }
    ~PlayerNameTarget() { --sLive; }
    PlayerNameTarget(const PlayerNameTarget&) = delete;
    PlayerNameTarget& operator=(const PlayerNameTarget&) = delete;

    void Prepare() { ++preparations; }
    // Create-a-character came back: `unsaved` when it was left without saving characters.
    void CakReturned(bool unsaved)
    {
        ++returns;
        lastReturnUnsaved = unsaved;
    }

    // Stand-in only.
    u32  preparations = 0;
    u32  returns = 0;
    bool lastReturnUnsaved = false;
    static inline s32 sLive = 0;
};
