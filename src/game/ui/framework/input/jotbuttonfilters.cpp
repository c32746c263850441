/*
 * Keeps a stack of named button filters for each player, each level paired with a focus layer
 * pushed on a controller. The functions in JotButtonFilters work on the JotViewer they are given,
 * whose filterStacks and filterDepth hold the levels; those in UIButtonFilter forward to the
 * current JotViewer and do nothing, or return 0, when there is none. Push returns the handle that
 * Claim and Release later pass to the controller, and Pop takes off the top level only, so filters
 * come off in the reverse of the order they were pushed.
 */
#include "ui/framework/input/jotbuttonfilters.h"

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "text/e_log.h"
#include "ui/framework/host/jotviewer.h"

#include <cstring>

namespace {

// The filters' names, copied; the host's levels point here.
char gNames[JotViewer::kPlayers][JotViewer::kFilterLevels][JotButtonFilters::kNameBytes];

// An out-of-range player is treated as player 0, which keeps every index into the names and the
// host's stacks in bounds.
u32 PlayerIndex(u32 player) { return player < JotViewer::kPlayers ? player : 0; }

// Gives the level a name that does not depend on the caller's string staying alive. A null name
// becomes an empty one, a long one is cut to fit, and the text lasts until the same player and
// level are pushed again.
const char* CopyName(u32 player, u32 level, const char* name)
{
    char* copy = gNames[player][level];
    copy[0] = 0;
    if (name) {
        std::strncpy(copy, name, JotButtonFilters::kNameBytes - 1);
        // strncpy writes no terminator when the name fills the space it was given.
        copy[JotButtonFilters::kNameBytes - 1] = 0;
    }
    return copy;
}

const char* NameOf(const JotViewer::FilterLevel& level) { return level.name ? level.name : ""; }

} // namespace

namespace JotButtonFilters {

EController* GetPlayerController(u32 player)
{
    player = PlayerIndex(player);
    if (EPlayerPorts::IsAssigned(s32(player)))
        return EPlayerPorts::GetController(s32(player));
    // A player without an assigned port falls back to whichever port is active, so the result can
    // still be null when there is none.
    const s32 port = EPlayerPorts::FindActivePort();
    return port >= 0 ? EControllerManager::GetController(port) : nullptr;
}

u32 Push(JotViewer& host, u32 player, const char* name)
{
    if (!host.filtersEnabled)
        return 0;
    player = PlayerIndex(player);
    EController* controller = GetPlayerController(player);
    if (!controller)
        return 0;
    const s32 depth = host.filterDepth[player];
    // The depth is the index of the next free level, so it must stay below kFilterLevels here,
    // while Pop and GetTop accept a depth equal to it.
    if (depth < 0 || depth >= s32(JotViewer::kFilterLevels)) {
        ELog("JotViewer::PushJotButtonFilter JotFilterStack OVERFLOW <%d> items\n", depth);
        return 0;
    }
    const u32 level = u32(depth);
    const char* kept = CopyName(player, level, name);
    const u32 handle = controller->PushFocus(0, kept, kPriority);
    // Leaves the depth as it was, so the next push reuses this level and its name buffer.
    if (handle == 0)
        return 0;   // the controller's own layers are full
    host.filterStacks[player][level] = {s32(handle), kept};
    host.filterDepth[player] = depth + 1;
    ELog("New JotButtonFilter plyr:<%d> lvl:<%d> str:<%s> fid:<%x>\n", s32(player), s32(level), kept, handle);
    return handle;
}

void Pop(JotViewer& host, u32 player)
{
    if (!host.filtersEnabled)
        return;
    player = PlayerIndex(player);
    const s32 depth = host.filterDepth[player];
    if (depth <= 0 || depth > s32(JotViewer::kFilterLevels))
        return;
    EController* controller = GetPlayerController(player);
    if (!controller)
        return;
    // The depth counts levels, so the top one is at depth - 1: after two pushes the depth is 2 and
    // the top is level 1.
    JotViewer::FilterLevel& top = host.filterStacks[player][depth - 1];
    if (top.handle == 0)
        return;
    controller->PopFocus(u32(top.handle));
    ELog("Removed JotButtonFilter plyr:<%d> lvl:<%d> str:<%s> fid:<%x>\n", s32(player), depth - 1, NameOf(top),
         u32(top.handle));
    top = {0, nullptr};
    host.filterDepth[player] = depth - 1;
    if (depth - 1 > 0) {
        const JotViewer::FilterLevel& below = host.filterStacks[player][depth - 2];
        ELog("Returned to JotButtonFilter plyr:<%d> lvl:<%d> str:<%s> fid:<%x>\n", s32(player), depth - 2,
             NameOf(below), u32(below.handle));
    }
}

void Claim(JotViewer& host, u32 player, u32 handle, u32 action)
{
    if (!host.filtersEnabled || action > kLastAction)
        return;
    if (EController* controller = GetPlayerController(player))
        controller->ClaimAction(handle, action);
}

void Release(JotViewer& host, u32 player, u32 handle, u32 action)
{
    if (!host.filtersEnabled || action > kLastAction)
        return;
    if (EController* controller = GetPlayerController(player))
        controller->ReleaseAction(handle, action);
}

u32 GetTop(const JotViewer& host, u32 player)
{
    // Two different answers without a filter: kNoFocus when filters are switched off, 0 when the
    // player's stack is empty.
    if (!host.filtersEnabled)
        return kNoFocus;
    player = PlayerIndex(player);
    const s32 depth = host.filterDepth[player];
    if (depth <= 0 || depth > s32(JotViewer::kFilterLevels))
        return 0;
    return u32(host.filterStacks[player][depth - 1].handle);
}

} // namespace JotButtonFilters

namespace UIButtonFilter {

u32 Push(u32 player, const char* name)
{
    JotViewer* host = JotViewer::Get();
    return host ? JotButtonFilters::Push(*host, player, name) : 0;
}

void Pop(u32 player, u32)
{
    if (JotViewer* host = JotViewer::Get())
        JotButtonFilters::Pop(*host, player);
}

void Claim(u32 player, u32 handle, u32 action)
{
    if (JotViewer* host = JotViewer::Get())
        JotButtonFilters::Claim(*host, player, handle, action);
}

void Release(u32 player, u32 handle, u32 action)
{
    if (JotViewer* host = JotViewer::Get())
        JotButtonFilters::Release(*host, player, handle, action);
}

u32 PushClaimAll(u32 player, const char* name)
{
    const u32 handle = Push(player, name);
    if (handle == 0)
        return 0;
    // Starts at 1, so action 0 is left unclaimed, and includes kLastAction, the highest number
    // Claim accepts.
    for (u32 action = 1; action <= JotButtonFilters::kLastAction; ++action)
        Claim(player, handle, action);
    return handle;
}

} // namespace UIButtonFilter
