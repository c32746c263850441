// The game as a user runs it on the host: the game's application with the host's additions
// (host_application.h) and the game's own part of the summary line: the main machine's state, the lot
// loaded, the game clock, the household's funds and inventory units, the lot's objects and, for each person on the lot, the action it runs, its lowest and highest motive,
// how many interactions it has chosen on its own and started, and the last of them. A resource the game asks
// of the disc that the disc's index does not list, or that its reader refuses, ends the run at once with
// status 1 and one line on stderr naming the set, the resource id and (for a refused one) why; so does an
// archive the index names that the disc cannot give (naming the archive, its set and the host's reason),
// and a default neighbourhood file the developer entry cannot use when a lot was asked for (naming the lot,
// the file and why). The console argument "-lot N" is checked with the host options: N must be a lot from 1
// to 16, and the lot the debug option skip_to_lot names, when it names one; a wrong one ends the program
// with status 2 and one line. The
// host option --debug-option NAME=VALUE
// (checked as the command line is read: a name the game does not have, or a value not of its type, ends the
// program with status 2 and one line) sets a debug option as the debug menu would. The `game` program makes
// one instance, statically; a test may make its own to run the game in its process. The game's shutdown
// (after the last frame, before the summary) takes the lot down, so the lot's part is noted on the frame the
// run is told to end and the summary gives that note when the lot is gone. When a save from the options screen
// ends, the log names the lot's part ("game: game saved at frame F; lot ...", the game still paused by the
// pause menu's screens) and again once live play runs on with nothing holding it paused ("game: saved game in
// live play at frame F; lot ..."); when a game is loaded from a card, it says so and names the lot's part again
// once the loaded game is in live play ("game: loaded game in live play at frame F; lot ..."), so that the
// saved and the loaded game can be compared.
#pragma once

#include "host_application.h"

class GameHostApplication : public HostApplication {
public:
    GameHostApplication();

    // The host's start-up, then the debug options the command line gave (--debug-option NAME=VALUE), each
    // logged as it is set.
    int GameInit() override;
    // The host's frame; on the frame the run is told to end, the lot's part of the summary is noted.
    void GameUpdate() override;

    // The lot's part of the summary as the live game has it now (AppendLot).
    static void AppendLotPart(char* line, size_t size, int& at) { AppendLot(line, size, at); }

protected:
    void AppendSummary(char* line, size_t size, int& at) const override;

private:
    // The lot's part of the summary from the live game: "; no lot", "; lot N not loaded" or the lot, its
    // clock, the household's funds, the objects on the lot, the units in the household's inventory, its
    // people, the game's pause count, whether a dialog is up and each player's handheld.
    static void AppendLot(char* line, size_t size, int& at);

    char mLotAtEnd[kSummaryBytes] = {};   // AppendLot's text on the last frame; empty before it
};
