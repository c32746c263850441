// The controllers as the game reads them, in the run's log: a line each time a port's connection or its held
// buttons change, so that a run's input (a player's, or a replayed log's) can be followed frame by frame.
// A run without controllers writes none.
#include "host_application.h"

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "text/e_log.h"

void HostLogControllerChanges(const char* program, u32 frame)
{
    struct Seen {
        bool connected = false;
        u32  buttons = 0;
    };
    static Seen seen[kControllerPorts];
    if (!gControllers)
        return;
    for (s32 port = 0; port < kControllerPorts; ++port) {
        const EController* c = gControllers[port];
        if (!c)
            continue;
        const bool connected = (c->GetFlags() & kControllerConnected) == kControllerConnected;
        const u32 buttons = connected ? c->GetDown(kNoFocus) : 0;
        if (connected == seen[port].connected && buttons == seen[port].buttons)
            continue;
        if (connected)
            ELog("%s: controller %d buttons %06X at frame %u\n", program, port, buttons, frame);
        else
            ELog("%s: controller %d removed at frame %u\n", program, port, frame);
        seen[port] = Seen{connected, buttons};
    }
}
