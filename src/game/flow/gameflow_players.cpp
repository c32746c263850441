// The game flow's neighbourhood and player operations: loading the default neighbourhood, the
// create-a-character records, choosing the lot and setting the players up, and letting go of them again
// (see flow/gameflow.h).
#include "flow/gameflow.h"

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "jobs/loadjobs.h"
#include "lot/houserating.h"
#include "memcard/memcardflow.h"
#include "registry/gameregistry.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/nghsavecache.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "modes/gameflowshared.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_timer.h"
#include "ui/base/uidb.h"

namespace {

// The neighbourhood values the flow marks: whether the neighbourhood is played in story mode, and the
// story's lot.
constexpr s32 kValueStoryMode = kValueTutorialStage;
constexpr s32 kValueStoryLot  = kValueTutorialHouse;

// Lies inside the kFirstLot to kLastLot range, so it passes IsLot. It serves both as the story's
// fallback in SetUpPlayers and as the start lot when no lotNumber hook is set.
constexpr s32 kStoryLot = 9;
constexpr s32 kFirstLot = 1;
constexpr s32 kLastLot  = 16;
constexpr u32 kFamilyFlagMovedIn = 2;   // flag bit of a family that moved onto its lot and is not set up yet

// Both ends count: 1 and 16 are lots, while 0 (SetUpPlayers' "not decided") and -1
// (ReleaseNeighborhoodSelection's "none") are not.
bool IsLot(s32 lot) { return lot >= kFirstLot && lot <= kLastLot; }
bool StoryMode() { return gGameFlow.freePlay == 0; }

// The household with that number, or null.
Family* FindFamilyById(Neighborhood* neighborhood, s32 id)
{
    // Number 0 means no household and is never looked up. A null neighbourhood also gives null, so
    // a family returned from here implies that the neighbourhood exists.
    return neighborhood && id != 0 ? neighborhood->GetFamilyByNumber(id) : nullptr;
}

// Seconds on the play timer since the record was last stamped (restamping it); 0 without a timer.
f32 Lap(ETimerRecord& record) { return gTimer ? gTimer->Elapsed(&record) : 0.0f; }

void Stamp(ETimerRecord& record)
{
    // Cleared before the timer is asked for, so the record holds defaults even when there is no
    // timer to reset it.
    record = ETimerRecord{};
    if (gTimer)
        gTimer->Reset(&record);
}

// Record `slot` of the data from the neighbour (emptied without one), with the person id kept beside it.
void FillCakRecord(CakData& data, s32 slot, Neighborhood* neighborhood, Neighbor* neighbor)
{
    CakPersonRecord& record = data.records[slot];
    // Emptied before the neighbour is tested, so a slot that loses its person keeps nothing of the
    // previous one. The id in personIds must follow the record, hence the matching reset to 0.
    record = CakPersonRecord{};
    data.personIds[slot] = 0;
    if (!neighbor)
        return;
    data.personIds[slot] = neighbor->GetPersonId();
    record.personId = neighbor->GetPersonId();
    record.neighborId = neighbor->GetId();
    s32 number = 0, index = -1;
    // A person who belongs to no family keeps the default family and member of the cleared record.
    // The locals number and index are copied only on success.
    if (neighborhood->FindFamilyOfPerson(record.personId, number, index)) {
        record.family = number;
        record.member = index;
    }
}

// The neighbour of the member at `index` of the household, or null.
Neighbor* MemberNeighbor(Neighborhood* neighborhood, Family* family, s32 index)
{
    // The neighbourhood needs no test of its own as long as the family came from FindFamilyById,
    // which gives null without one. An index with no member gives null here and ends as "no
    // neighbour".
    const u32* personId = family ? family->GetMemberAt(index) : nullptr;
    return personId ? neighborhood->FindNeighborByPersonId(*personId) : nullptr;
}

} // namespace

const char* GameFlow::GetDefaultNeighborhoodFile() const
{
    return mStart.neighborhoodFile ? mStart.neighborhoodFile() : nullptr;
}

// Without a hook the answer is lot 9, so callers get a valid lot even when nothing was configured
// at start-up.
s32 GameFlow::GetStartLotNumber() const { return mStart.lotNumber ? mStart.lotNumber() : kStoryLot; }

// Const because the flow stores nothing itself: the number goes to the start-up hook, and without
// that hook the call has no effect.
void GameFlow::SetStartLotNumber(s32 lot) const
{
    if (mStart.setLotNumber)
        mStart.setLotNumber(lot);
}

void GameFlow::SetDefaultNeighborhoodFile(const char* name) const
{
    if (mStart.setNeighborhoodFile)
        mStart.setNeighborhoodFile(name);
}

void GameFlow::SetControllerRequired(s32 player, bool required) const
{
    if (mStart.requireController)
        mStart.requireController(player, required);
}

namespace {
// One maker of each kind is kept for the whole program, and a later Set call replaces the earlier
// one. Until one is set, the Make functions return an empty pointer, which callers must expect.
GameFlow::MainMenuMaker sMainMenuMaker = nullptr;
GameFlow::FreePlayMaker sFreePlayMaker = nullptr;
}

void GameFlow::SetMainMenuMaker(MainMenuMaker maker) { sMainMenuMaker = maker; }

std::unique_ptr<FlowMainMenu> GameFlow::MakeMainMenu()
{
    return sMainMenuMaker ? sMainMenuMaker() : nullptr;
}

void GameFlow::SetFreePlayMaker(FreePlayMaker maker) { sFreePlayMaker = maker; }

std::unique_ptr<FlowFreePlayScreen> GameFlow::MakeFreePlayScreen()
{
    return sFreePlayMaker ? sFreePlayMaker() : nullptr;
}

void GameFlow::InstallLoadJobs()
{
    // Starts from the hooks already installed and changes one entry. Building a fresh set here
    // would drop whatever others had put in.
    LoadJobs::Hooks hooks = LoadJobs::GetHooks();
    hooks.loadDefaultNeighborhood = [] { GameFlow::Get().LoadDefaultNeighborhood(); };
    LoadJobs::SetHooks(hooks);
}

void GameFlow::InstallMemCardFlow()
{
    // Unlike InstallLoadJobs this starts from an empty set, so installing replaces every memory
    // card hook, not just the two filled in below.
    MemCardFlow::Hooks hooks{};
    hooks.quitToMenuRequested = [] { return gGameFlow.quitRequest != 0; };
    // Giving up raises the same quitRequest that quitToMenuRequested reports, so the card flow
    // sees a quit request from then on. The slot and bits are kept on the flow for later reading.
    hooks.gaveUp = [](s32 slot, u32 bits) {
        gGameFlow.quitRequest = 1;
        GameFlow::Get().cardGaveUpSlot = slot;
        GameFlow::Get().cardGaveUpBits = bits;
    };
    MemCardFlow::SetHooks(hooks);
}

// ---- The neighbourhood ---------------------------------------------------------------------------------

NeighborhoodLoadTimes GameFlow::LoadDefaultNeighborhood()
{
    NeighborhoodLoadTimes times;
    const char* name = GetDefaultNeighborhoodFile();
    Neighborhood* neighborhood = GetNeighborhood();
    // The problem text is set before each step that can fail, so an early return already carries
    // the right reason. A new step needs its own text ahead of it, or it would report the previous
    // step's.
    times.problem = "the game has no neighbourhood to load it into";
    if (!name || !neighborhood || !gNghResFile)
        return times;
    NghResFile& file = *gNghResFile;
    ETimerRecord step, total;
    Stamp(step);
    Stamp(total);

    // Success is not the same value throughout: ReadFromFile, Load and Save succeed with 0, but
    // CopyDefaultNghToCache and SavePart1 succeed with 1.
    if (file.ReadFromFile(name) != 0) {
        times.problem = file.GetReadProblem();
        return times;
    }
    f32 delta = Lap(step);
    GameDebugPrintf("\n---LoadDefaultNeighborhood(): ReadFromFile, Delta %f, Time %f\n", delta, Lap(total));

    times.problem = "it could not be copied into the card cache";
    if (CopyDefaultNghToCache(file, name) != 1)
        return times;
    delta = Lap(step);
    GameDebugPrintf("\n---LoadDefaultNeighborhood(): CopyDefaultNghToCache, Delta %f, Time %f\n", delta, Lap(total));

    times.problem = "the neighbourhood in it could not be loaded";
    if (neighborhood->Load(file) != 0)
        return times;
    times.load = Lap(step);
    GameDebugPrintf("\n---LoadDefaultNeighborhood(): GetNeighborhood()->GetImpl()->Load, Delta %f, Time %f\n",
                    times.load, Lap(total));

    // Written after Load, and before Save so that the saved copy carries them. The story lot
    // starts at 0, no lot, until SetUpPlayers picks one.
    neighborhood->SetValue(kValueStoryMode, StoryMode() ? 1 : 0);
    neighborhood->SetValue(kValueStoryLot, 0);
    times.problem = "the neighbourhood could not be saved back into the card cache";
    // SavePart1 runs only when Save returned 0, because the test stops at the first failure.
    if (neighborhood->Save(file, kNeighborhoodSaveVersion) != 0 || file.SavePart1() != 1)
        return times;
    times.save = Lap(step);
    GameDebugPrintf("\n---LoadDefaultNeighborhood(): GetNeighborhood()->GetImpl()->Save, Delta %f, Time %f\n",
                    times.save, Lap(total));
    times.ok = true;
    times.problem = nullptr;
    return times;
}

bool GameFlow::ReloadNeighborhood()
{
    Neighborhood* neighborhood = GetNeighborhood();
    if (!neighborhood || !gNghResFile || neighborhood->Load(*gNghResFile) != 0)
        return false;
    // The loaded data brings its own story mode value, so it is set again from the current play
    // mode. The story lot stays as loaded, and nothing is saved here.
    neighborhood->SetValue(kValueStoryMode, StoryMode() ? 1 : 0);
    return true;
}

// Differs from ReloadNeighborhood in leaving the story mode value exactly as the data holds it.
bool GameFlow::ApplyLoadedNeighborhood()
{
    Neighborhood* neighborhood = GetNeighborhood();
    return neighborhood && gNghResFile && neighborhood->Load(*gNghResFile) == 0;
}

// ---- Create-a-character records ------------------------------------------------------------------------

bool GameFlow::SetCakPerson(s32 personId, s32 record)
{
    Neighborhood* neighborhood = GetNeighborhood();
    if (!mCak || record < 0 || record >= CakData::kRecords)
        return false;
    Neighbor* neighbor = nullptr;
    if (neighborhood) {
        // A positive id names the person directly, 0 asks for an empty record, and a negative id
        // means "the current player's household member at this record's index".
        if (personId >= 0) {
            neighbor = personId != 0 ? neighborhood->FindNeighborByPersonId(u32(personId)) : nullptr;
        } else {
            const s32 player = UIDB::GetInt("PlayerNumber");
            const RegistryPlayWords& words = gTheGameRegistry.GetPlayWords();
            // Only the first player falls back to household 1. With personId -1, record 2,
            // PlayerNumber 0 and familyWord[0] 0, the record gets member 2 of household 1. Any
            // other player with a word of 0 finds no family and gets an empty record.
            const s32 familyWord = player == 0 ? (words.familyWord[0] != 0 ? words.familyWord[0] : 1)
                                               : words.familyWord[1];
            neighbor = MemberNeighbor(neighborhood, FindFamilyById(neighborhood, familyWord), record);
        }
    }
    // Runs even when nobody was found, so a false result also means that the record has been
    // emptied.
    FillCakRecord(*mCak, record, neighborhood, neighbor);
    return neighbor != nullptr;
}

bool GameFlow::SetCakFamily(s32 household)
{
    if (!mCak)
        return false;
    // Stored before the lookup, so the number is kept even when no such household exists and the
    // function returns false.
    mCak->household = household;
    Neighborhood* neighborhood = GetNeighborhood();
    Family* family = FindFamilyById(neighborhood, household);
    // Goes through every record, not just the household's members, so slots beyond its size are
    // emptied instead of showing people from the previous household.
    for (s32 i = 0; i < CakData::kRecords; ++i) {
        FillCakRecord(*mCak, i, neighborhood, family ? MemberNeighbor(neighborhood, family, i) : nullptr);
    }
    return family != nullptr;
}

// ---- Players -------------------------------------------------------------------------------------------

void GameFlow::SetUpPlayers()
{
    Neighborhood* neighborhood = GetNeighborhood();
    RegistryPlayWords& words = gTheGameRegistry.GetPlayWords();
    const s32 startLot = GetStartLotNumber();
    const bool story = StoryMode();

    s32 lot = 0;
    words.houseLoadFlag = 0;
    if (Family* family = FindFamilyById(neighborhood, words.familyWord[0])) {
        // A houseless household given start lot 12 moves to 12 and is saved there, even in story
        // mode. With start lot 0 it does not move, and lot stays 0 for the fallback below.
        if (!IsLot(family->GetLot())) {
            // A household without a house moves onto the lot given at start-up, when that is a lot.
            if (IsLot(startLot)) {
                family->SetLot(startLot);
                if (gNghResFile)
                    family->Save(*gNghResFile);
                lot = startLot;
                words.houseLoadFlag = 1;
            }
        } else {
            lot = family->GetLot();
            // An already housed family raises the load flag only in free play and only while its
            // moved-in bit is set.
            if (!story && family->GetFlagBit(kFamilyFlagMovedIn) != 0)
                words.houseLoadFlag = 1;
        }
    }
    if (!IsLot(lot))
        lot = story ? kStoryLot : startLot;

    gTheGameRegistry.SetCurrentLot(lot);
    // The live-mode start loads this house (its preload data sets and its part of the neighbourhood file),
    // whichever road led here: the developer entry, free play's lot choice or the pre-game state.
    gGameFlowFlags.eventRequest[GameFlowFlags::kHouseNumber] = u32(lot);
    if (neighborhood) {
        neighborhood->SetValue(kValueLastLot, s16(lot));
        if (story)
            neighborhood->SetValue(kValueStoryLot, s16(lot));
    }

    const bool twoPlayer = gGameFlowFlags.twoPlayer != 0;
    for (s32 player = 0; player < 2; ++player) {
        FlowPlayerRecord& record = mPlayers[player];
        // The ids are cleared for both players first, so a second player in a one-player game, or
        // a reference that does not resolve, leaves 0 rather than the last game's person.
        record.personId = 0;
        record.neighborId = 0;
        if (player == 1 && !twoPlayer)
            continue;
        if (Neighbor* neighbor = NeighborRef::Resolve(gGameFlowFlags.playerRef[player])) {
            record.family = gGameFlowFlags.currentFamily;
            record.member = s32(gGameFlowFlags.playerRef[player].index);
            record.personId = neighbor->GetPersonId();
            record.neighborId = neighbor->GetId();
        }
    }

    if (twoPlayer && !EPlayerPorts::IsAssigned(1)) {
        // The first player's port is skipped so that both never share a controller; -1 matches no
        // port. With player one on port 0 and controllers present on 0 and 2, player two gets port
        // 2. If none is found, the second player stays unassigned.
        const s32 first = EPlayerPorts::IsAssigned(0) ? EPlayerPorts::GetPort(0) : -1;
        for (s32 port = 0; port < kControllerPorts; ++port) {
            if (port == first)
                continue;
            EController* controller = EControllerManager::GetController(port);
            if (controller && (controller->GetFlags() & kControllerPresent) == kControllerPresent) {
                EPlayerPorts::Assign(1, port);
                break;
            }
        }
    }
    // Each player's lot view: the interaction menu and the lot camera (kept when the player has them).
    gTheGameRegistry.SetUpPlayerLotViews();
    // Raised last, once the lot, the player records, the ports and the lot views are in place.
    // ResetPlayers lowers it again.
    words.playersReady = 1;
}

void GameFlow::ResetPlayers()
{
    if (gLotFlowState.rating)
        *gLotFlowState.rating = HouseRating{};      // no rating until the next lot computes one
    mPlayers[0] = FlowPlayerRecord{};
    mPlayers[1] = FlowPlayerRecord{};
    loadChoice = 0;
    newCharacters = 0;
    gTheGameRegistry.GetPlayWords().playersReady = 0;
    gTheGameRegistry.GetPlayWords().houseLoadFlag = 0;
}

void GameFlow::ReleaseNeighborhoodSelection()
{
    // -1 is outside the lot range, so IsLot rejects it. The household numbers in the registry's
    // familyWord are not touched.
    gTheGameRegistry.SetCurrentLot(-1);
    gGameFlowFlags.currentFamily = 0;
}
