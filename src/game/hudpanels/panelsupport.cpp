// Shared pieces of the per-player panels (see panelsupport.h).
#include "hudpanels/panelsupport.h"

#include <cstdio>
#include <cstring>

#include "hudpanels/panelhost.h"
#include "kin/kin.h"
#include "registry/gameregistry.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/dispatch/uitokens.h"

// Gives the panels their common ground: the pointer to the host above them, text answers allocated
// for the movie, the path from a player number to the selected person, and the formatting of
// registered names. Selection and PersonOf pass null along, so their results can be chained
// without a test between them.
HUDPanelHost* gHUDPanelHost = nullptr;

namespace hudpanels {

char* Answer(const char* text)
{
    const size_t length = std::strlen(text);
    char* out = static_cast<char*>(JotViewer::Alloc(u32(length + 1)));
    if (out)
        std::memcpy(out, text, length + 1);
    return out;
}

char16_t* AnswerWide(const char16_t* text)
{
    char16_t filled[kUITextUnits] = {};
    u32 length = 0;
    // Text longer than the buffer is cut to leave room for the terminator, and null text becomes
    // empty.
    for (; text && text[length] && length + 1 < kUITextUnits; ++length)
        filled[length] = text[length];
    filled[length] = 0;
    UIQDTarget::SubstituteTokens(filled, kUITextUnits);
    // Token substitution rewrites the buffer in place and may change its length, so it is measured
    // again before the copy is allocated.
    length = 0;
    while (filled[length])
        ++length;
    char16_t* out = static_cast<char16_t*>(JotViewer::Alloc(u32((length + 1) * sizeof(char16_t))));
    if (out)
        std::memcpy(out, filled, (length + 1) * sizeof(char16_t));
    return out;
}

const char* StripDigit(const char* name)
{
    // Removes one digit at most and passes null through; "1MOT_exists" becomes "MOT_exists".
    return name && (name[0] == '0' || name[0] == '1') ? name + 1 : name;
}

bool TwoPlayerGame()
{
    return gGameFlowFlags.twoPlayer != 0;
}

WorldObjectImpl* Selection(s32 player)
{
    return gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
}

Person* PersonOf(WorldObjectImpl* selection)
{
    return selection ? PersonFacetOf(selection) : nullptr;
}

void DrawSelectedFaces(ERenderDevice* device)
{
    for (s32 p = 0; p < kPlayers; ++p) {
        Person* person = PersonOf(Selection(p));
        if (EKin* kin = person ? dynamic_cast<EKin*>(person->GetKin()) : nullptr)
            kin->DrawHead(device);
    }
}

bool StillInWorld(WorldObjectImpl* selection)
{
    return selection && (!gObjectModule || gObjectModule->ContainsObject(selection));
}

bool IsEngaged(WorldObjectImpl* selection)
{
    Person* person = PersonOf(selection);
    return person && person->IsInSocialMode();
}

void PlaySound(u32 soundId)
{
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->Play(soundId);
}

void FormatPlayerName(char* out, s32 player, const char* pattern, s32 index)
{
    out[0] = player != 0 ? '1' : '0';
    // The digit takes one byte, so the rest gets kNameBytes - 1 and longer names are cut. Player
    // 1, "MOT_divider%da" and 3 give "1MOT_divider3a"; a pattern without %d ignores the index.
    std::snprintf(out + 1, kNameBytes - 1, pattern, int(index));
}

void FormatSlotName(char* out, const char* pattern, s32 index)
{
    std::snprintf(out, kNameBytes, pattern, int(index));
}

} // namespace hudpanels
