// engine_smoke: the host's start-up program. It runs the game's application (start-up packages, registry,
// controllers' action table, mode manager, the root machines with the main game flow, and the per-frame
// update and drawing) with the host's additions and nothing more: the start-up test of the engine and the
// application shell under the substitute.
#include "host_application.h"

namespace {

// Constructed statically, as the game's application is, so that start-up finds it.
HostApplication gSmokeApplication("engine_smoke");

} // namespace
