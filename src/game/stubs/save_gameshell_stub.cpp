// Stand-in of the game shell for the save-game layer (see stubs/save_gameshell_stub.h).
#include "stubs/save_gameshell_stub.h"

namespace {

u32 sLoadSuppress = 0;

} // namespace

u32  GetApplicationLoadSuppress() { return sLoadSuppress; }
void SetApplicationLoadSuppress(u32 on) { sLoadSuppress = on; }
