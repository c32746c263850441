#include "registry/savegame.h"

#include "e_system.h"
#include "io/e_memorycard.h"
#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "pda/pdastaterecord.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_log.h"

static_assert(SaveGame::kSaveSize == kNghSaveSize, "the save file is the layout's size");
static_assert(SaveGame::kSaveSize % SaveGame::kCardBlockSize == 0, "the save file is whole card blocks");
static_assert(SaveGame::kSettingsSize == SettingsBlock::kFileSize, "the settings file fills its entry");

namespace {
u32 sApplicationLoadSuppress = 0;
}

u32  GetApplicationLoadSuppress() { return sApplicationLoadSuppress; }
void SetApplicationLoadSuppress(u32 on) { sApplicationLoadSuppress = on; }

namespace SaveGame {

namespace {

// The card code that ended a failed load or write of the cache: the card's own answer when it gave one,
// else a plain failure (the cache refused what it read, or had nothing to write).
s32 CacheFailure(NghResFile& file)
{
    const s32 card = file.GetSaveCache().LastCardResult();
    return card != kCardOk ? card : kCardFailed;
}

// The lot whose house the game registry holds loaded, 0 when none.
s32 LoadedLot()
{
    const LotLevel* level = gGameRegistry ? gGameRegistry->GetLotLevel() : nullptr;
    return level ? level->GetHouseNumber() : 0;
}

// The neighbourhood's records into the file object, version 97. A failed record save ends a save: the
// cache must not be written from records that were only partly stored.
bool SaveNeighborhoodRecords(Neighborhood& neighborhood, NghResFile& file)
{
    return neighborhood.Save(file, kNghSaveVersion) == 0;
}

} // namespace

// ---- Card inspection -------------------------------------------------------------------------------

s32 IsCardInserted(s32 slot, u32* inserted)
{
    *inserted = gMemoryCard && gMemoryCard->IsCardPresent(slot) ? 1 : 0;
    return kCardOk;
}

s32 IsWrongDevice(s32 slot, u32* wrong)
{
    *wrong = gMemoryCard && gMemoryCard->IsWrongDevice(slot) ? 1 : 0;
    return kCardOk;
}

s32 ProbeBothSlots()
{
    u32 inserted = 0;
    IsCardInserted(0, &inserted);
    IsCardInserted(1, &inserted);
    return kCardOk;
}

s32 CheckCard(s32 slot)
{
    if (!gMemoryCard)
        return kCardFailed;
    int usable = 0;
    return gMemoryCard->CheckCard(slot, &usable);
}

s32 IsCardBroken(s32 slot, u32* broken)
{
    *broken = CheckCard(slot) == kCardBroken ? 1 : 0;
    return kCardOk;
}

s32 HasCardIoError(s32 slot, u32* ioError)
{
    *ioError = CheckCard(slot) == kCardIoError ? 1 : 0;
    return kCardOk;
}

s32 SaveFileExists(s32 slot, u32* exists)
{
    *exists = 0;
    if (!gMemoryCard)
        return kCardFailed;
    int found = 0;
    const s32 result = gMemoryCard->FindFile(kNghCardFileName, slot, &found);
    *exists = found ? 1 : 0;
    return result;
}

s32 CheckSaveFile(s32 slot, u32* damaged)
{
    *damaged = 1;
    if (!gNghResFile)
        return kCardFailed;
    NghSaveCache& cache = gNghResFile->GetSaveCache();
    u32 complete = 0;
    cache.ReadMarker(slot, &complete);
    *damaged = complete ? 0 : 1;
    return cache.LastCardResult();
}

s32 HasRoomForSave(s32 slot, u32* room, u32* second)
{
    *second = 0;
    *room = 0;
    if (!gMemoryCard)
        return kCardFailed;
    int entries = 0;
    s32 result = gMemoryCard->HasFreeEntries(slot, 1, &entries);
    if (result != kCardOk)
        return result;
    int bytes = 0;
    result = gMemoryCard->HasFreeBytes(slot, GetSaveSize(), &bytes);
    *room = result == kCardOk && entries && bytes ? 1 : 0;
    return result;
}

s32 CheckForeignSave(s32 slot, u32* differs)
{
    *differs = 1;
    if (!gNghResFile)
        return kCardFailed;
    // A game started from the disc's default neighbourhood and never stored cannot be the card's: the
    // file object answers that without a card call.
    const s32 result = gNghResFile->CheckForeignSave(slot, differs);
    if (result != kCardOk)
        *differs = 1;
    return result;
}

u32 GetSaveSize() { return kSaveSize; }

void PrintSaveGameSize()
{
    ELog("\n----> Save Game Size is %d bytes\n", s32(kSaveSize));
    ELog("      (i.e. %d NGC blocks)\n\n", s32(kSaveSize / kCardBlockSize));
}

// ---- Card maintenance ------------------------------------------------------------------------------

s32 FormatCard(s32 slot)
{
    return gMemoryCard ? gMemoryCard->FormatCard(slot) : kCardFailed;
}

s32 DeleteSaveFile(s32 slot)
{
    return gMemoryCard ? gMemoryCard->DeleteFile(kNghCardFileName, slot) : kCardFailed;
}

// ---- Loading and saving ----------------------------------------------------------------------------

s32 LoadSettings(s32 slot)
{
    SettingsBlock* current = SettingsBlock::GetCurrent();
    return current ? current->LoadFromCard(slot) : 0;
}

s32 SaveSettings(s32)
{
    SettingsBlock* current = SettingsBlock::GetCurrent();
    return current ? current->SaveToCard() : 0;
}

s32 LoadAll(s32 slot)
{
    NghResFile* file = gNghResFile;
    if (!file || !gMemoryCard)
        return kCardFailed;
    if (file->LoadCacheFromCard(slot) != kNghOk)
        return CacheFailure(*file);

    // The card's settings go to a block of their own first: the current ones are replaced only when the
    // whole load went through.
    SettingsBlock fresh;
    const bool settingsAccepted = fresh.LoadFromCard(slot) == 1;

    // The neighbourhood's parts are opened even when the settings were refused, so that the parts in
    // memory always belong to the image now in the cache.
    const s32 opened = file->OpenNamed(kNghCardFileName, slot);
    if (opened != kNghOk)
        return opened;
    if (!settingsAccepted)
        return kSettingsRefused;
    if (SettingsBlock* current = SettingsBlock::GetCurrent())
        *current = fresh;
    return opened;
}

s32 SaveAll(s32 slot, u32 writeToCard, u32 resetFirst)
{
    NghResFile* file = gNghResFile;
    Neighborhood* neighborhood = GetNeighborhood();
    if (!file || !neighborhood)
        return kCardFailed;

    const s32 lot = LoadedLot();
    if (lot != 0 && !gGameFlowFlags.scenarioMode)
        neighborhood->AssignCurrentFamilyToLot(lot);
    if (!SaveNeighborhoodRecords(*neighborhood, *file))
        return kCardFailed;
    if ((gGameFlowFlags.pristineReset || resetFirst) && HouseRecon::ResetNeighborhoodToPristine() != 1)
        return kCardFailed;
    s32 result = file->SaveAll(kNghCardFileName, slot);
    if (result != kNghOk)
        return result;
    // Without the settings in the cache the card write would store the settings of an earlier save as if
    // they were these.
    result = SaveSettings(slot);
    if (result != 1 || !writeToCard)
        return result;
    if (!gMemoryCard)
        return kCardFailed;
    return file->WriteCacheToCard(slot) == 1 ? kCardOk : CacheFailure(*file);
}

s32 SaveToCache(s32 slot)
{
    NghResFile* file = gNghResFile;
    Neighborhood* neighborhood = GetNeighborhood();
    if (!file || !neighborhood)
        return kCardFailed;
    neighborhood->SetValue(kValueLastLot, kLastLotScenarioValue);
    if (!SaveNeighborhoodRecords(*neighborhood, *file))
        return kCardFailed;
    const s32 result = file->SaveAll(kNghCardFileName, slot);
    return result == kNghOk ? SaveSettings(slot) : result;
}

s32 LoadHouse(s32 house)
{
    NghResFile* file = gNghResFile;
    if (!file)
        return 0;
    if (!gGameFlowFlags.scenarioProgress && !gGameFlowFlags.pristineReset)
        file->ClearAllHouses();
    s32 result = 0;
    if (!GetApplicationLoadSuppress())
        result = house >= 1 ? file->LoadHouseContents(u32(house)) : 0;
    if (gSystem)
        gSystem->SetPostLoad(1);
    return result;
}

s32 InstallUserDataHandlers(NghResFile& file)
{
    return file.AddUserDataHandler(PDAStateRecord::Handler());
}

} // namespace SaveGame
