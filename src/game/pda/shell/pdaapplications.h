// The handheld's applications as the shell makes them: each is made for one player, tells the shell that
// the player's current application is its own id, and goes when the shell changes the player's application
// or closes. Their base, pda/application/pdaapplication.h, lies below the shell. The phone, relationships,
// messages, go-to-lot map, ringtones, skins and camera are screens of their own (included here); the inventory
// is a least form until its screen is built: it keeps its player and id.
#pragma once

#include "pda/application/pdaapplication.h"
#include "pda/camera/eyetarget.h"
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
