// The input entries (see Jot.h): event words for the next frame's input pass, queued on the player object.
#include "Jot.h"

#include "JotAnimation.h"
#include "JotUpdate.h"

// Packs input into 32-bit words and queues them for the player object; with no initialised player,
// or during a replay, the input is dropped.
u32 JotInputEventWord(int code, int state, int source)
{
    // Code 13, state 1 and source 2 give 0x1A0000 | 0x400 | 0x8 | 1 = 0x1A0409; the masks cut
    // larger arguments.
    return ((u32(code) & 0x7FFF) << 17) | ((u32(state) & 0x7F) << 10) | ((u32(source) & 0xFF) << 2) | 1u;
}

void JotInputEvent(int code, int state, int source)
{
    if (JotIsInitialised() && JotGetPlayerObject() && !JotIsReplaying())
        JotQueueInput(JotInputEventWord(code, state, source));
}

void JotInputAnalog(const JotAnalogSample* sample)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (!sample || !JotIsInitialised() || !player || JotIsReplaying())
        return;
    // The queued word has no room for the axes, so a stick's position is stored on the player.
    if (sample->code == u32(kJotAnalogFirstStick) || sample->code == u32(kJotAnalogSecondStick))
        player->SetStick(sample->code == u32(kJotAnalogSecondStick) ? 1 : 0, sample->x, sample->y, sample->source);
    JotQueueInput(JotInputEventWord(int(sample->code), 0, sample->source));
}

void JotClearInput()
{
    if (JotAnimationPoolData* player = JotGetPlayerObject())
        if (!JotIsReplaying())
            player->ClearInput();
}
