// game: the game as a user runs it on the host (see game_host.h).
#include "game_host.h"

namespace {

// Constructed statically, as the console constructs its application, so that start-up finds it.
GameHostApplication gGame;

} // namespace
