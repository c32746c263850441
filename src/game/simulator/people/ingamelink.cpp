// The in-game state's link to the people (see simulator/people/ingamelink.h).
#include "simulator/people/ingamelink.h"

namespace {
InGameStateLink* sInGameState = nullptr;
}

InGameStateLink::InGameStateLink() { sInGameState = this; }

InGameStateLink::~InGameStateLink()
{
    if (sInGameState == this)
        sInGameState = nullptr;
}

InGameStateLink* InGameStateLink::Get() { return sInGameState; }
