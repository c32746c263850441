#include "memory/e_handletable.h"

namespace {
s32  gRate;
u32  gFlag;
bool gStarted;
bool gMovieMode;
} // namespace

void EHandleTable::Start(s32 rate, u32 flag)
{
    gRate = rate;
    gFlag = flag;
}

void EHandleTable::Stop()
{
    // Nothing starts the table in this program, so there are never entries to release.
    gStarted = false;
}

void EHandleTable::Tick(f32) {}
void EHandleTable::SetMovieMode() { gMovieMode = true; }
void EHandleTable::ClearMovieMode() { gMovieMode = false; }
s32  EHandleTable::GetRate() { return gRate; }
u32  EHandleTable::GetFlag() { return gFlag; }
bool EHandleTable::IsStarted() { return gStarted; }
bool EHandleTable::IsMovieMode() { return gMovieMode; }
