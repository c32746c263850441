// The game as a user runs it on the host: the game's application with the host's additions
// (host_application.h) and the game's own part of the summary line: the main machine's state, the lot
// loaded, the game clock and, for each person on the lot, the action it runs and its lowest motive. A
// resource the game asks of the disc that the disc's index does not list ends the run at once with status 1
// and one line on stderr naming the set and the resource id. The `game` program makes one instance,
// statically; a test may make its own to run the game in its process.
#pragma once

#include "host_application.h"

class GameHostApplication : public HostApplication {
public:
    GameHostApplication();

protected:
    void AppendSummary(char* line, size_t size, int& at) const override;
};
