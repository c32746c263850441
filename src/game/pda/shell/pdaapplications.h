// The handheld's applications as the shell makes them: each is made for one player, tells the shell that
// the player's current application is its own id, and goes when the shell changes the player's application
// or closes. Their base, pda/application/pdaapplication.h, lies below the shell. The phone, relationships,
// messages, go-to-lot map, ringtones and skins are screens of their own (included here); the inventory and
// the camera are least forms until their screens are built: they keep their player and id.
#pragma once

#include "pda/application/pdaapplication.h"
#include "pda/map/goltarget.h"
#include "pda/messages/msgtarget.h"
#include "pda/phone/fontarget.h"
#include "pda/relationships/reltarget.h"
#include "pda/ringtones/rgttarget.h"
#include "pda/skins/skntarget.h"

class INVTarget : public PDAApplication {   // inventory and shop
public:
    explicit INVTarget(s32 player) : PDAApplication(player, 2) {}
};
class EYETarget : public PDAApplication {   // camera
public:
    explicit EYETarget(s32 player) : PDAApplication(player, 8) {}
};
