// The handheld's applications as the shell makes them (their base, pda/application/pdaapplication.h, lies
// below the shell). Least forms until each application's screen is built: they keep their player and id. The
// ringtones and skins are their own screens (pda/ringtones, pda/skins).
#pragma once

#include "pda/application/pdaapplication.h"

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
class EYETarget : public PDAApplication {   // camera
public:
    explicit EYETarget(s32 player) : PDAApplication(player, 8) {}
};
