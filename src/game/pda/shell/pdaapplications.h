// The handheld's applications as the shell makes them: each is made for one player, tells the shell that
// the player's current application is its own id, and goes when the shell changes the player's application
// or closes. Their base, pda/application/pdaapplication.h, lies below the shell. The phone, relationships,
// messages, go-to-lot map, ringtones, skins, camera and the inventory with its shop (or, with the object
// catalogue option, the build catalogue) are screens of their own (included here).
#pragma once

#include "pda/application/pdaapplication.h"
#include "pda/buildcatalog/catalogtarget.h"
#include "pda/camera/eyetarget.h"
#include "pda/map/goltarget.h"
#include "pda/messages/msgtarget.h"
#include "pda/phone/fontarget.h"
#include "pda/relationships/reltarget.h"
#include "pda/ringtones/rgttarget.h"
#include "pda/skins/skntarget.h"
#include "pdainventory/invtarget.h"
