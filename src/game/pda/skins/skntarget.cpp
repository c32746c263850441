// The handheld's skin chooser (see pda/skins/skntarget.h).
#include "pda/skins/skntarget.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* kName = "SKNTarget";

// Which skins each player may choose; all of them once the player has opened the chooser.
u8 sAvailable[PDAApplication::kPlayers][SKNTarget::kSkins] = {};

constexpr PDAScreen::NameSpec kNameSpecs[] = {
    {"SKN_exists", PDAScreen::kGet, 1}, {"SKN_num_items", PDAScreen::kGet, 1},
    {"SKN_page", PDAScreen::kSet, 1},   {"SKN_item_selected", PDAScreen::kSet, 1},
};
constexpr size_t kNameCount = std::size(kNameSpecs);
char sNames[PDAApplication::kPlayers][kNameCount][PDAScreen::kNameBytes];

constexpr PDAScreen::SoundName kSounds[] = {{"SKN_UI_BROWSE_SAMPLE", 0x0064ac15},
                                 {"SKN_UI_OUT_OF_BOUNDS_SAMPLE", 0x6e2778b7},
                                 {"SKN_UI_SELECT_SAMPLE", 0x374bdcea},
                                 {"SKN_UI_CLOSE_SAMPLE", 0x76d81c2a}};

// The list position of a cell of a page; -1 (no skin) when it lies past what a position holds.
s32 Position(s32 page, s32 cell)
{
    const s64 position = s64(page) * SKNTarget::kCells + cell;
    return position >= 0 && position <= s64(0x7FFFFFFF) ? s32(position) : -1;
}

} // namespace

SKNTarget::SKNTarget(s32 player) : PDAScreen((ConsolidateHeaps(), kName), player, kId)
{
    mPage = 0;
    RegisterPlayerNames(kNameSpecs, kNameCount, sNames[Player()]);
    RegisterSounds(kSounds, std::size(kSounds));
    PushButtons(kListActions, std::size(kListActions));
    mAvailableCount = MakeAllAvailable(sAvailable[Player()], kSkins);
    ShowPage(0);
    SetCurrent(Player(), kId);
}

s32 SKNTarget::SkinAt(s32 position) const { return ListEntry(sAvailable[Player()], kSkins, position); }

const char* SKNTarget::CellName(s32 player, s32 cell)
{
    // The shader registry keeps the names by pointer: they live as long as the program.
    static char names[kPlayers][kCells][16];
    if ((player != 0 && player != 1) || cell < 0 || cell >= kCells)
        return nullptr;
    if (!names[player][cell][0])
        std::snprintf(names[player][cell], sizeof names[player][cell], "%dSKN_Item_%d", player, cell);
    return names[player][cell];
}

char* SKNTarget::GetVariable(const char* variable) { return AnswerList(variable, "SKN", mAvailableCount); }

void SKNTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable)
        return;
    const char* bare = Bare(variable);
    if (std::strcmp(bare, "SKN_page") == 0) {
        mPage = Number(value);
        ShowPage(mPage);
    } else if (std::strcmp(bare, "SKN_item_selected") == 0) {
        mItemSelected = Number(value);
        // The shell refuses 99, a cell past the last skin.
        ChangeSkin(Player(), SkinAt(Position(mPage, mItemSelected)));
    }
}

void SKNTarget::ShowPage(s32 page)
{
    for (s32 cell = 0; cell < kCells; ++cell) {
        const s32 skin = SkinAt(Position(page, cell));
        if (skin < kSkins)
            BindShader(CellName(Player(), cell), PdaSkins::kTable[skin][0]);
    }
}
