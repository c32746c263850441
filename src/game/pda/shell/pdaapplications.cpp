// The handheld's applications (see pdaapplications.h).
#include "pda/shell/pdaapplications.h"

#include "pda/shell/pdatarget.h"

PDAApplication::PDAApplication(s32 player, s32 id) : mPlayer(player), mId(id)
{
    PDATarget::SetCurrentApplication(player, id);
}
