// The handheld's ringtone chooser (see pda/ringtones/rgttarget.h).
#include "pda/ringtones/rgttarget.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "foundation/refstring.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

// Lets a player browse the ringtones, hear them and pick one. UI names arrive through SetVariable,
// which strips the player digit and either plays a list position or moves the scroll. Play and
// ShowRows both turn a position into a ringtone through RingtoneAt, so the sound heard matches the
// text on the row unless the position is empty. Availability is kept in a static table per player,
// which the constructor has to fill before it draws the first rows.
constexpr const char* kName = "RGTTarget";

constexpr u32 kSoundIds[RGTTarget::kRingtones] = {0x457536c3, 0x75030529, 0xfb6e0844, 0x901067d2, 0x46985eb1,
                                                  0x90e6517e, 0x49a9739e, 0x20fe50a5, 0x1998626d, 0x3749ef70};

// Which ringtones each player may choose; all of them once the player has opened the chooser.
u8 sAvailable[PDAApplication::kPlayers][RGTTarget::kRingtones] = {};

constexpr PDAScreen::NameSpec kNameSpecs[] = {
    {"RGT_exists", PDAScreen::kGet, 1},         {"RGT_num_items", PDAScreen::kGet, 1},
    {"RGT_item_selected", PDAScreen::kSet, 1},  {"RGT_item_preview", PDAScreen::kSet, 1},
    {"RGT_scroll", PDAScreen::kSet, 1},
};
constexpr size_t kNameCount = std::size(kNameSpecs);
// One row per spec is enough while each count is 1. A spec with a larger count needs extra rows
// here, because RegisterPlayerNames writes one row per name.
char sNames[PDAApplication::kPlayers][kNameCount][PDAScreen::kNameBytes];

constexpr PDAScreen::SoundName kSounds[] = {{"RGT_UI_BROWSE_SAMPLE", 0x0064ac15},
                                 {"RGT_UI_OUT_OF_BOUNDS_SAMPLE", 0x6e2778b7},
                                 {"RGT_UI_SELECT_SAMPLE", 0x374bdcea},
                                 {"RGT_UI_CLOSE_SAMPLE", 0x76d81c2a}};

} // namespace

RGTTarget::RGTTarget(s32 player) : PDAScreen((ConsolidateHeaps(), kName), player, kId)
{
    RegisterPlayerNames(kNameSpecs, kNameCount, sNames[Player()]);
    RegisterSounds(kSounds, std::size(kSounds));
    mAvailableCount = MakeAllAvailable(sAvailable[Player()], kRingtones);
    ShowRows();
    PushButtons(kListActions, std::size(kListActions));
    SetCurrent(Player(), kId);
}

// The unsigned comparison also rejects negatives: -1 becomes 4294967295 and yields 0.
u32 RGTTarget::GetSoundId(s32 ringtone) { return u32(ringtone) < u32(kRingtones) ? kSoundIds[ringtone] : 0; }

s32 RGTTarget::RingtoneAt(s32 position) const { return ListEntry(sAvailable[Player()], kRingtones, position); }

char* RGTTarget::GetVariable(const char* variable) { return AnswerList(variable, "RGT", mAvailableCount); }

void RGTTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable)
        return;
    const char* bare = Bare(variable);
    if (std::strcmp(bare, "RGT_item_selected") == 0) {
        Play(Number(value), true);
    } else if (std::strcmp(bare, "RGT_item_preview") == 0) {
        Play(Number(value), false);
    } else if (std::strcmp(bare, "RGT_scroll") == 0) {
        // The value "0" scrolls forward; other texts, and null, scroll back. From 11 a forward
        // step gives 12 and wraps to 0; from 0 a backward step gives -1 and wraps to 11.
        const bool forward = value && std::strcmp(value, "0") == 0;
        mScroll += forward ? 1 : -1;
        if (mScroll > kLastScroll)
            mScroll = 0;
        else if (mScroll < 0)
            mScroll = kLastScroll;
        ShowRows();
    }
}

void RGTTarget::Play(s32 position, bool choose)
{
    const s32 ringtone = RingtoneAt(position);
    if (ringtone >= kRingtones)
        return;
    UISoundRegistry::Get()->Play(kSoundIds[ringtone]);
    // A preview stops after the sound. The cast keeps the bits of the id, so 0xfb6e0844 is stored
    // as a negative number and has to be cast back to u32 when read.
    if (choose)
        UIDB::SetInt(Player() == 0 ? "P1RingtoneSample" : "P2RingtoneSample", s32(kSoundIds[ringtone]));
}

void RGTTarget::ShowRows()
{
    for (s32 row = 0; row < kRows; ++row) {
        s32 ringtone = RingtoneAt(mScroll + row);
        if (ringtone >= kRingtones)
            ringtone = 0;
        char key[24];
        std::snprintf(key, sizeof key, "ringtone_%2.2d", ringtone);
        RefWString text;
        if (gGameRegistry)
            gGameRegistry->GetPDAString(text, key);
        char name[kRowNameBytes];
        FormatRowName(name, row, Player());
        UIDB::SetString(name, text.CStr());
    }
}
