// The handheld's applications as the shell makes them: each is made for one player, tells the shell that
// the player's current application is its own id, and goes when the shell changes the player's application
// or closes. The phone, relationships, messages, go-to-lot map and camera are screens of their own (included
// here); the others are least forms until each application's screen is built: they keep their player and id.
#pragma once

#include "pda/camera/eyetarget.h"
#include "pda/map/goltarget.h"
#include "pda/messages/msgtarget.h"
#include "pda/pdaapplication.h"
#include "pda/phone/fontarget.h"
#include "pda/relationships/reltarget.h"

class INVTarget : public PDAApplication {   // inventory and shop
public:
    explicit INVTarget(s32 player) : PDAApplication(player, 2) {}
};
class SKNTarget : public PDAApplication {   // skins
public:
    explicit SKNTarget(s32 player) : PDAApplication(player, 7) {}
};
class RGTTarget : public PDAApplication {   // ringtones
public:
    explicit RGTTarget(s32 player) : PDAApplication(player, 9) {}
};
