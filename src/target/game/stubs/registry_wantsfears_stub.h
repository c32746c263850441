// Stand-in for the wants-and-fears service that the game registry creates at game start and deletes at
// shutdown. The real service comes with the people work; until then its making and end show in the stand-in
// trace.
#pragma once

class WantsAndFearsService {
public:
    WantsAndFearsService();
    ~WantsAndFearsService();
};
