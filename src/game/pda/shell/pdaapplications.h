// The handheld's applications as the shell makes them: each is made for one player, tells the shell that
// the player's current application is its own id, and goes when the shell changes the player's application
// or closes. Least forms until each application's screen is built: they keep their player and id.
#pragma once

#include "base/e_types.h"

class PDAApplication {
public:
    PDAApplication(s32 player, s32 id);
    virtual ~PDAApplication() = default;
    PDAApplication(const PDAApplication&) = delete;
    PDAApplication& operator=(const PDAApplication&) = delete;

    s32 GetPlayer() const { return mPlayer; }
    s32 GetId() const { return mId; }

private:
    s32 mPlayer;
    s32 mId;
};

class FONTarget : public PDAApplication {   // phone
public:
    explicit FONTarget(s32 player) : PDAApplication(player, 1) {}
};
class INVTarget : public PDAApplication {   // inventory and shop
public:
    explicit INVTarget(s32 player) : PDAApplication(player, 2) {}
};
class RELTarget : public PDAApplication {   // relationships
public:
    explicit RELTarget(s32 player) : PDAApplication(player, 3) {}
};
class MSGTarget : public PDAApplication {   // messages
public:
    explicit MSGTarget(s32 player) : PDAApplication(player, 4) {}
};
class GOLTarget : public PDAApplication {   // go-to-lot map
public:
    explicit GOLTarget(s32 player) : PDAApplication(player, 5) {}
};
class SKNTarget : public PDAApplication {   // skins
public:
    explicit SKNTarget(s32 player) : PDAApplication(player, 7) {}
};
class RGTTarget : public PDAApplication {   // ringtones
public:
    explicit RGTTarget(s32 player) : PDAApplication(player, 9) {}
};

// The camera application lives above the shell (pda/camera), which installs its maker at start-up; without a
// maker the shell makes no camera application.
using PDAApplicationMaker = PDAApplication* (*)(s32 player);
void            SetCameraApplicationMaker(PDAApplicationMaker maker);   // null removes it
PDAApplication* MakeCameraApplication(s32 player);                      // null without a maker
