// Stand-in, in its least form, for a screen the build and buy tools report to until it comes: the handheld's
// inventory screen's take-away rule (`INVStandIn`: the shell's least-form `INVTarget`,
// pda/shell/pdaapplications.h, does not answer it yet, and two classes of one name may not meet in one
// program). It keeps what it was told and answers by the rule the tools rely on; it draws nothing. (The build
// tools' listener is the build and buy catalogue, buildbuy/pcttarget.h.) Application thread only.
#pragma once

#include "base/e_types.h"
#include "registry/gameoptions.h"
#include "simulator/objects/worldobjectimpl.h"

// The handheld's inventory screen as the grab tool's owner: an object may be taken away into the household
// inventory when it was bought from the catalogue (bit 0x4000 of its data field 8) or while the option
// "enable_all_objects_moveable" is on; otherwise the screen shows a message and refuses. Its dialog's answer
// 0 discards the held object. Least form: the message and the discards are counted.
class INVStandIn {
public:
    static constexpr s16 kBoughtFromCatalogue = 0x4000;

    s32 TakeAway(const WorldObjectImpl* object)
    {
        const bool moveable = gGameOptions && gGameOptions->enable_all_objects_moveable != 0;
        if (object && (moveable || (object->GetObjectData(8) & kBoughtFromCatalogue) != 0))
            return 1;
        ++messagesShown;
        return 0;
    }
    void DialogAnswered(s32 answer)
    {
        if (answer == 0)
            ++discards;
    }
    u32 messagesShown = 0;
    u32 discards = 0;
};
