// Stand-in game-shell state machines (see stubs/lotl_gameflow_stub.h).
#include "stubs/lotl_gameflow_stub.h"

#include "stubs/e_stubtrace.h"

u32 gLotLoadedWord = 0;

void DispatchLotLoadedEvent()
{
    gLotLoadedWord = 0;
    EStubTrace("DispatchLotLoadedEvent");
}
