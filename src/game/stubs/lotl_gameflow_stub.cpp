// Stand-in game-shell state machines (see stubs/lotl_gameflow_stub.h).
#include "stubs/lotl_gameflow_stub.h"

#include <string>

#include "stubs/e_stubtrace.h"

u32 gLotLoadedWord = 0;

void LoadingScreen::Request(s32 kind) { EStubTrace("LoadingScreen Request " + std::to_string(kind)); }

bool LoadingScreen::sActive = false;
bool LoadingScreen::sFullyShown = false;

bool LoadingScreen::IsActive() { return sActive; }

bool LoadingScreen::IsFullyShown() { return sFullyShown; }

void MainGameStateMachine::AckMenuResult() { EStubTrace("AckMenuResult"); }

void DispatchLotLoadedEvent()
{
    gLotLoadedWord = 0;
    EStubTrace("DispatchLotLoadedEvent");
}
