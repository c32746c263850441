// The card operations of the memory-card flows over the save-game layer (see memcard/cardops.h).
#include "memcard/cardops.h"

#include "registry/savegame.h"
#include "simulator/core/nghresfile.h"

namespace {

// Adapts the save-game layer's calls to the table of function pointers the card flows use. Some
// adapters invert a flag, some fold the outcome into 1 or 0, and others pass the layer's result
// straight through. Get hands out whichever table Install last set, starting with the default one.
constexpr s32 kCardOk = 1;

s32 GetCardState(s32 slot, s32* state)
{
    u32 inserted = 0, wrong = 0;
    SaveGame::IsCardInserted(slot, &inserted);
    SaveGame::IsWrongDevice(slot, &wrong);
    *state = inserted && !wrong ? 1 : 0;
    return kCardOk;
}

s32 GetFreeBlocks(s32 slot, u32* tooFull)
{
    u32 room = 0, second = 0;
    // Room starts at 0, so a call that leaves it unset reports the card as too full.
    const s32 result = SaveGame::HasRoomForSave(slot, &room, &second);
    *tooFull = room ? 0 : 1;
    return result;
}

s32 QueryFile(s32 slot, u32* exists)
{
    *exists = 0;
    const s32 result = SaveGame::SaveFileExists(slot, exists);
    return result;
}

s32 IsFileMissing(s32 slot, u32* missing)
{
    u32 exists = 0;
    const s32 result = SaveGame::SaveFileExists(slot, &exists);
    *missing = exists ? 0 : 1;
    return result;
}

s32 IsCardBroken(s32 slot, u32* broken) { return SaveGame::IsCardBroken(slot, broken); }

s32 AccessSaveFile(s32 slot, u32* ok)
{
    *ok = SaveGame::CheckCard(slot) == kCardOk ? 1 : 0;
    return kCardOk;
}

s32 CheckSaveFile(s32 slot, u32* unusable) { return SaveGame::CheckSaveFile(slot, unusable); }
s32 FormatCard(s32 slot) { return SaveGame::FormatCard(slot); }
s32 MountCard(s32 slot) { return SaveGame::CheckCard(slot) == kCardOk ? 1 : 0; }

s32 LoadSettings(s32 slot, u32* refused)
{
    const s32 result = SaveGame::LoadSettings(slot);
    *refused = result == SaveGame::kSettingsRefused ? 1 : 0;
    // A refusal counts as a completed call: the caller sees 1 with the flag set, while other
    // results pass unchanged.
    return result == SaveGame::kSettingsRefused ? kCardOk : result;
}

s32 LoadFromCard(s32 slot) { return SaveGame::LoadAll(slot) == kCardOk ? 1 : 0; }
s32 SaveToCard(s32 slot, u32 resetFirst) { return SaveGame::SaveAll(slot, 1, resetFirst) == kCardOk ? 1 : 0; }
s32 WriteAll(s32 slot) { return SaveGame::SaveAll(slot, 1, 0) == kCardOk ? 1 : 0; }
// Unlike LoadSettings above, a refusal reaches the caller as the layer's own code.
s32 ReloadSettings(s32 slot) { return SaveGame::LoadSettings(slot); }

s32 ReloadCurrentHouse()
{
    return gNghResFile ? SaveGame::LoadHouse(s32(gNghResFile->GetCurrentHouse())) : 0;
}

// Entries are positional and several share a signature, so a swapped pair would still compile;
// keep the order of CardOps.
const CardOps kSaveGameOps = {
    GetCardState, GetFreeBlocks, QueryFile, IsFileMissing, IsCardBroken, AccessSaveFile, CheckSaveFile,
    FormatCard, MountCard, LoadSettings, LoadFromCard, SaveToCard, WriteAll, ReloadSettings, ReloadCurrentHouse,
};

const CardOps* sInstalled = &kSaveGameOps;

} // namespace

namespace CardOpsSet {

const CardOps& SaveGameOps() { return kSaveGameOps; }
const CardOps& Get() { return *sInstalled; }
// Only the pointer is kept, so an installed set must outlive its use.
void Install(const CardOps* ops) { sInstalled = ops ? ops : &kSaveGameOps; }

} // namespace CardOpsSet
