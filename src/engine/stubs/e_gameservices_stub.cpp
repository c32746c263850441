// Stand-in save flag (replaced by the game's save screen).
#include "ngc/e_gameservices.h"

u32 SaveGameTarget::sSaveInProgress;
