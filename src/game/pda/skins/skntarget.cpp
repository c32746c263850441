// The handheld's skin chooser (see pda/skins/skntarget.h).
#include "pda/skins/skntarget.h"

#include <cstdio>
#include <cstring>

#include "ui/framework/targets/uishaderregistry.h"

namespace {

constexpr const char* kName = "SKNTarget";

// Which skins each player may choose; all of them once the player has opened the chooser.
u8 sAvailable[PDAApplication::kPlayers][SKNTarget::kSkins] = {};

const char* const kGetNames[PDAApplication::kPlayers][2] = {{"0SKN_exists", "0SKN_num_items"},
                                                           {"1SKN_exists", "1SKN_num_items"}};
const char* const kSetNames[PDAApplication::kPlayers][2] = {{"0SKN_page", "0SKN_item_selected"},
                                                           {"1SKN_page", "1SKN_item_selected"}};

constexpr PDAScreen::SoundName kSounds[] = {{"SKN_UI_BROWSE_SAMPLE", 0x0064ac15},
                                 {"SKN_UI_OUT_OF_BOUNDS_SAMPLE", 0x6e2778b7},
                                 {"SKN_UI_SELECT_SAMPLE", 0x374bdcea},
                                 {"SKN_UI_CLOSE_SAMPLE", 0x76d81c2a}};

// Up, down, right, left, A, B and the C-stick.
constexpr u32 kClaimedActions[] = {1, 2, 4, 3, 5, 6, 15};

// The list position of a cell of a page; -1 (no skin) when it lies past what a position holds.
s32 Position(s32 page, s32 cell)
{
    const s64 position = s64(page) * SKNTarget::kCells + cell;
    return position >= 0 && position <= s64(0x7FFFFFFF) ? s32(position) : -1;
}

} // namespace

SKNTarget::SKNTarget(s32 player) : PDAScreen(kName, player, kId)
{
    mPage = 0;
    RegisterNames(kGetNames[mPlayer], 2, kSetNames[mPlayer], 2);
    RegisterSounds(kSounds, sizeof kSounds / sizeof kSounds[0]);
    PushLayer(kClaimedActions, sizeof kClaimedActions / sizeof kClaimedActions[0]);
    mAvailableCount = MakeAllAvailable(sAvailable[mPlayer], kSkins);
    ShowPage(0);
    SetCurrent(mPlayer, kId);
}

s32 SKNTarget::SkinAt(s32 position) const { return ListEntry(sAvailable[mPlayer], kSkins, position); }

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
        ChangeSkin(mPlayer, SkinAt(Position(mPage, mItemSelected)));
    }
}

void SKNTarget::ShowPage(s32 page)
{
    if (!registered || !shaderRegistry)
        return;
    for (s32 cell = 0; cell < kCells; ++cell) {
        const s32 skin = SkinAt(Position(page, cell));
        if (skin < kSkins)
            shaderRegistry->RegisterById(CellName(mPlayer, cell), PdaSkins::kTable[skin][0], kName, 0);
    }
}
