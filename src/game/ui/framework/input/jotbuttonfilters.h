// Per-player button filters of the vector-UI host.
//
// Each of the two players keeps a stack of up to ten named filters in the host (`JotViewer::filterStacks`,
// `filterDepth`). A filter is a focus layer of the player's controller: buttons it claims are hidden from
// everything below it, so a dialog that claims the confirm action keeps the screens under it from seeing it.
// `filterDepth` holds the number of filters on the stack (the top is level depth - 1), which is what the host's
// `GetTopButtonFilter` reads. Every operation does nothing while the host's filtersEnabled is 0 or while the
// player has no controller; a player number above 1 counts as player 0. Names are copied (31 characters
// kept), so a caller's temporary name is safe. Application thread only.
#pragma once

#include "base/e_types.h"

class EController;
class JotViewer;

namespace JotButtonFilters {

constexpr u32 kNameBytes = 32;
constexpr u32 kLastAction = 49;   // claims of higher actions are ignored
constexpr u32 kPriority = 100;    // focus priority of a filter layer

// The player's controller: that of the port the player is assigned to, else the first port with any input,
// else null.
EController* GetPlayerController(u32 player);

// Pushes a filter layer onto the player's controller; its handle, 0 when refused (filters off, no controller,
// or all ten levels full, which logs the overflow line).
u32  Push(JotViewer& host, u32 player, const char* name);
// Removes the player's top filter (callers pass the handle they pushed; the top is removed regardless).
void Pop(JotViewer& host, u32 player);
void Claim(JotViewer& host, u32 player, u32 handle, u32 action);
void Release(JotViewer& host, u32 player, u32 handle, u32 action);
// The handle of the top filter: 0 with an empty stack, kNoFocus (all bits) while filters are off.
u32  GetTop(const JotViewer& host, u32 player);

} // namespace JotButtonFilters

// What screens call: the host's filters through the one host (nothing while no host exists).
namespace UIButtonFilter {
u32  Push(u32 player, const char* name);
void Pop(u32 player, u32 handle);
void Claim(u32 player, u32 handle, u32 action);
void Release(u32 player, u32 handle, u32 action);
// Pushes a filter and claims actions 1 to 49 for it; the handle, or 0 when the push failed (nothing claimed).
u32  PushClaimAll(u32 player, const char* name);
} // namespace UIButtonFilter
