// The background-card-work flag: not 0 while the game's card flows load or write a saved game on the
// Background worker.
//
// The game's load and save flows set it around their card job and clear it on every way out; the reset
// monitor holds a reset back while it is set, and the game's card watches and music leave the card alone
// meanwhile. The engine owns the word so that its monitor can read it without knowing the game. Written on
// the Application thread, read on any (the monitor's thread among them).
#pragma once

#include <atomic>

#include "base/e_types.h"

extern std::atomic<u32> gBackgroundCardWork;

inline bool IsBackgroundCardWork() { return gBackgroundCardWork.load(std::memory_order_acquire) != 0; }
inline void SetBackgroundCardWork(u32 on) { gBackgroundCardWork.store(on, std::memory_order_release); }
