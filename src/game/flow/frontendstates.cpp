// The front-end states by id (see flow/frontendstates.h).
#include "flow/frontendstates.h"

#include "flow/bootstates.h"
#include "flow/createcharacterdevstate.h"
#include "flow/mainmenustate.h"
#include "flow/startscreenstate.h"

// Maps a main-machine id to a newly allocated state; nothing here keeps the pointer, so the caller
// must take it over. Ids 8 to 15 are not made here and give null like any unknown id.
GameState* NewFrontEndState(s32 id)
{
    switch (id) {
    case 0: return new PlatformNoticeState();
    case 1: return new UIBootState();
    case 2: return new BootLevelState();
    case 3: return new LogoState();
    case 4: return new IntroMovieState();
    case 5: return new StartScreenStateMachine(5);
    case 6: return new EnterMainMenuState();
    case 7: return new MainMenuState();
    case 16: return new CreateCharacterDevState();
    case 17: return new WaitMenuResultState();
    default: return nullptr;
    }
}
