// The game's application as the host runs it (see game_host.h).
#include "game_host.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/e_endian.h"
#include "camera/lotcamera.h"
#include "e_system.h"
#include "flow/createcharacterdevstate.h"
#include "flow/maingamestatemachine.h"
#include "flow/mainmenustate.h"
#include "hud/h2dtarget.h"
#include "household/inventory.h"
#include "modes/ingamestate.h"
#include "pda/pdalists.h"
#include "pda/pdastaterecord.h"
#include "registry/gameregistry.h"
#include "registry/optionregistry.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"
#include "simulator/action.h"
#include "simulator/people/motives.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "sub_host.h"
#include "text/e_log.h"
#include "ui/base/uidialogdata.h"

namespace {

// The motives a person acts on (the others are states or meters), for its lowest one.
constexpr struct {
    u32         index;
    const char* name;
} kNeeds[] = {
    {Motives::kEnergy, "energy"}, {Motives::kComfort, "comfort"}, {Motives::kHunger, "hunger"},
    {Motives::kHygiene, "hygiene"}, {Motives::kBladder, "bladder"}, {Motives::kRoom, "room"},
    {Motives::kSocial, "social"}, {Motives::kFun, "fun"},
};

// A UTF-16 action name as ASCII for the log ('?' for the rest), at most `size` - 1 characters.
void AsciiName(const RefWString& name, char* out, size_t size)
{
    size_t n = 0;
    for (u32 i = 0; i < name.Length() && n + 1 < size; ++i) {
        const char16_t c = name.CStr()[i];
        out[n++] = c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    out[n] = '\0';
}

// Whether the run's end for a resource has been told: only the first missing or refused resource is, as
// requests queued behind it meet the same end before the power switch is honoured.
bool gResourceEndTold = false;

void MissingResource(const char* setName, u32 id)
{
    if (gResourceEndTold)
        return;
    gResourceEndTold = true;
    std::fprintf(stderr, "game: resource %08X of set \"%s\" is not on the disc\n", id, setName);
    std::fflush(stderr);
    SubRequestExit(1);
}

// An archive the disc's index names that the disc cannot give (not on it, or unreadable): the loads of its
// set would yield nothing and the game would wait for them for ever. One line naming the archive, its set
// and the host's reason, and the run ends with status 1.
void ArchiveUnavailable(const char* setName, const char* archivePath)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    const std::string why = SubDiscOpenError(archivePath);
    std::fprintf(stderr, "game: archive %s of set \"%s\" cannot be opened: %s\n", archivePath, setName,
                 why.empty() ? "the disc does not give it" : why.c_str());
    std::fflush(stderr);
    SubRequestExit(1);
}

// The developer entry could not load the default neighbourhood, so the lot asked for has no house to play:
// one line naming the file and why, and the run ends with status 1.
void NeighborhoodFailed(s32 lot, const char* file, const char* why)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    const std::string host = SubDiscOpenError(file);
    std::fprintf(stderr, "game: lot %d cannot be played: the default neighbourhood %s cannot be used: %s%s\n", lot,
                 file ? file : "", why ? why : "it did not load", host.empty() ? "" : (" (the host: " + host + ")").c_str());
    std::fflush(stderr);
    SubRequestExit(1);
}

// A resource the disc's index lists that its reader refused ends the run as a missing one does.
void RefusedResource(const char* setName, u32 id, const char* reason)
{
    if (gResourceEndTold)
        return;
    gResourceEndTold = true;
    std::fprintf(stderr, "game: resource %08X of set \"%s\" was refused: %s\n", id, setName, reason);
    std::fflush(stderr);
    SubRequestExit(1);
}

// The debug options the command line gave (--debug-option NAME=VALUE), checked, in the order given.
std::vector<std::pair<std::string, std::string>>& GivenDebugOptions()
{
    static std::vector<std::pair<std::string, std::string>> given;
    return given;
}

std::string AcceptedValues(u32 type, u32 valueBytes)
{
    switch (type) {
    case OptionRecord::kBool:  return "true, false, 1 or 0";
    case OptionRecord::kU8:    return "a whole number from 0 to 255";
    case OptionRecord::kS8:    return "a whole number from -128 to 127";
    case OptionRecord::kS16:   return "a whole number from -32768 to 32767";
    case OptionRecord::kFloat: return "a finite decimal number";
    default:                   return "a text of at most " + std::to_string(valueBytes - 1) + " characters";
    }
}

bool CheckDebugOption(const char* value, std::string* wrong, std::string* accepted)
{
    const char* equals = std::strchr(value, '=');
    if (!equals || equals == value) {
        *wrong = "not NAME=VALUE";
        *accepted = "NAME=VALUE, NAME a debug option of the game (such as skip_to_lot or skip_startup_movies)";
        return false;
    }
    const std::string name(value, equals);
    u32 type = 0, valueBytes = 0;
    switch (OptionRegistry::CheckText(name.c_str(), equals + 1)) {
    case OptionRegistry::SetResult::kSet:
        GivenDebugOptions().emplace_back(name, equals + 1);
        return true;
    case OptionRegistry::SetResult::kUnknownName:
        *wrong = "the game has no debug option " + name;
        *accepted = "NAME=VALUE, NAME a debug option of the game (such as skip_to_lot or skip_startup_movies)";
        return false;
    case OptionRegistry::SetResult::kBadValue:
        OptionRegistry::DescribeFixed(name.c_str(), &type, &valueBytes);
        *wrong = "not a value of " + name;
        *accepted = name + "=VALUE, VALUE " + AcceptedValues(type, valueBytes);
        return false;
    }
    return false;
}

// ---- The console's arguments ----------------------------------------------------------------------------
// The game reads "-lot N" as its start-up does (StartSettings): an argument is split at blanks into words,
// an option is a word starting with '-', and its value is the next word of the argument or else the next
// argument. The game ignores a lot it cannot use and plays lot 9; a user who asked for a lot is told instead.

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> Words(const char* argument)
{
    std::vector<std::string> words;
    for (const char* at = argument; *at;) {
        while (IsBlank(*at))
            ++at;
        const char* start = at;
        while (*at && !IsBlank(*at))
            ++at;
        if (at > start)
            words.emplace_back(start, at);
    }
    return words;
}

bool StartsNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(u8(text[i])) != prefix[i])
            return false;
    return true;
}

// A lot the game can start on: a whole number from 1 to 16, written in decimal digits alone.
s32 LotNumber(const std::string& text)
{
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const s32 lot = std::stoi(text);
    return lot >= 1 && lot <= 16 ? lot : 0;
}

// The lot the debug option skip_to_lot names (1..16), 0 when it is not given or names none.
s32 SkipToLot()
{
    s32 lot = 0;
    for (const auto& [name, value] : GivenDebugOptions())
        if (name == "skip_to_lot")
            lot = LotNumber(value);
    return lot;
}

bool CheckConsoleArguments(int argc, char* const* argv, SubConsoleArgumentProblem* problem)
{
    static const char* const kLots = "-lot N, N a whole number from 1 to 16";
    for (int arg = 1; arg < argc; ++arg) {
        const std::vector<std::string> words = Words(argv[arg]);
        for (size_t w = 0; w < words.size(); ++w) {
            if (words[w][0] != '-')
                continue;
            const std::string name = words[w].substr(1);
            const bool fromNext = w + 1 >= words.size();
            const std::string value = !fromNext ? words[w + 1] : arg + 1 < argc ? argv[arg + 1] : "";
            bool consumed = false;
            if (StartsNoCase(name, "lot")) {
                if (value.empty()) {
                    *problem = {words[w], "", "no lot follows it", kLots};
                    return false;
                }
                const s32 lot = LotNumber(value);
                if (lot == 0) {
                    *problem = {words[w], value, "not a lot from 1 to 16", kLots};
                    return false;
                }
                // The game starts on the lot skip_to_lot names, whatever -lot says: both must name one lot.
                if (const s32 skipTo = SkipToLot(); skipTo != 0 && skipTo != lot) {
                    *problem = {words[w], value,
                                "the debug option skip_to_lot=" + std::to_string(skipTo) + " takes the game to lot "
                                    + std::to_string(skipTo) + " instead",
                                "the lot skip_to_lot names, or skip_to_lot naming this lot"};
                    return false;
                }
                consumed = true;
            } else {
                // The game's other options that take a value (-ngh FILE, -test VALUE) consume it as it does.
                consumed = !value.empty() && (StartsNoCase(name, "ngh") || (name.size() == 4 && StartsNoCase(name, "test")));
            }
            if (!consumed)
                continue;
            if (fromNext)
                ++arg;   // the next argument is the value: its words are not options
            else
                ++w;
        }
    }
    return true;
}

const bool kConsoleArgumentsChecked = SubSetConsoleArgumentCheck(&CheckConsoleArguments);

// A game saved through the card screens, and a game loaded from a card: the log names the lot's part of the
// summary when the save has ended, and again once the game is back in live play, unpaused, after the save (the
// save ends while the pause menu's screens still hold the game paused) and once the loaded game's lot is in
// live play, so that a run can compare what was saved with what came back.
bool gSavedGameAwaited = false;
bool gLoadedGameAwaited = false;

void NoteGameSaved(s32 saved)
{
    char lot[HostApplication::kSummaryBytes] = {};
    int at = 0;
    GameHostApplication::AppendLotPart(lot, sizeof lot, at);
    ELog("game: game %s at frame %u%s\n", saved ? "saved" : "not saved", ESystem::sFrameCount, lot);
    gSavedGameAwaited = saved != 0;
}

void NoteGameLoaded()
{
    ELog("game: game loaded from the card at frame %u\n", ESystem::sFrameCount);
    gLoadedGameAwaited = true;
}

const bool kDebugOptionAdded = SubAddHostOption(
    "--debug-option", "NAME=VALUE",
    "set one of the game's debug options once it has started (e.g. skip_startup_movies=1, skip_to_lot=1)",
    &CheckDebugOption);

} // namespace

GameHostApplication::GameHostApplication() : HostApplication("game")
{
    EResourceLoader::sMissingResource = &MissingResource;
    CreateCharacterDevState::sNeighborhoodFailed = &NeighborhoodFailed;
    EResourceSet::sArchiveUnavailable = &ArchiveUnavailable;
    EResourceLoader::sRefusedResource = &RefusedResource;
    InGameState::sGameSaveEnded = &NoteGameSaved;
    MainMenuState::sGameLoaded = &NoteGameLoaded;
}

int GameHostApplication::GameInit()
{
    const int result = HostApplication::GameInit();
    // The options exist once the registry has started; the boot states read them from the first frame on.
    OptionRegistry* options = gTheGameRegistry.GetOptionRegistry();
    for (const auto& [name, value] : GivenDebugOptions()) {
        const bool set =
            options && options->SetFromText(name.c_str(), value.c_str()) == OptionRegistry::SetResult::kSet;
        ELog("game: debug option %s=%s%s\n", name.c_str(), value.c_str(), set ? "" : " could not be set");
    }
    return result;
}

void GameHostApplication::AppendSummary(char* line, size_t size, int& at) const
{
    const MainGameStateMachine* main = GetMainMachine();
    HostAppend(line, size, at, "; main machine state %d", main ? main->CurrentStateId() : -1);
    // Player 1's lot camera, once the players' set-up has made it.
    if (const LotCamera* camera = LotCamera::ForPlayer(0))
        HostAppend(line, size, at, "; camera zoom %.2f yaw %.1f", double(camera->GetTarget().zoom),
                   double(camera->GetTarget().yaw));
    // After the game's shutdown the lot is gone: its part as the last frame saw it.
    if (mLotAtEnd[0] != '\0' && !gObjectModule) {
        HostAppend(line, size, at, "%s", mLotAtEnd);
        return;
    }
    AppendLot(line, size, at);
}

void GameHostApplication::GameUpdate()
{
    HostApplication::GameUpdate();
    // The saved game's lot, once live play runs on it again with nothing holding it paused; a game that leaves
    // the lot first (the options screen's quit) is not noted.
    if (gSavedGameAwaited && !gGameFlowFlags.liveModeHud)
        gSavedGameAwaited = false;
    if (gSavedGameAwaited && H2DTarget::GetPauseCount() == 0) {
        gSavedGameAwaited = false;
        char lot[kSummaryBytes] = {};
        int at = 0;
        AppendLot(lot, sizeof lot, at);
        ELog("game: saved game in live play at frame %u%s\n", ESystem::sFrameCount, lot);
    }
    // The loaded game's lot, once live play runs on it.
    if (gLoadedGameAwaited && gGameFlowFlags.liveModeHud) {
        gLoadedGameAwaited = false;
        char lot[kSummaryBytes] = {};
        int at = 0;
        AppendLot(lot, sizeof lot, at);
        ELog("game: loaded game in live play at frame %u%s\n", ESystem::sFrameCount, lot);
    }
    if (GetQuit() != 0 && mLotAtEnd[0] == '\0') {
        int at = 0;
        AppendLot(mLotAtEnd, sizeof mLotAtEnd, at);
    }
}

void GameHostApplication::AppendLot(char* line, size_t size, int& at)
{
    const s32 lot = gTheGameRegistry.GetCurrentLot();
    if (lot <= 0) {
        HostAppend(line, size, at, "; no lot");
        return;
    }
    // The lot is chosen before its house loads; it counts as loaded once the neighbourhood holds it.
    const Neighborhood* neighborhood = GetNeighborhood();
    if (!gWorldGlobals || !gObjectModule || !neighborhood || neighborhood->GetCurrentLot() != lot) {
        HostAppend(line, size, at, "; lot %d not loaded", lot);
        return;
    }
    HostAppend(line, size, at, "; lot %d; day %d %02d:%02d", lot, gWorldGlobals->GetDaysElapsed(),
               gWorldGlobals->GetGlobal(kGlobalHour), gWorldGlobals->GetGlobal(kGlobalMinute));
    // What the household has and what stands on the lot: a purchase lowers the one and raises the other.
    s32 objects = 0;
    for (WorldObjectImpl* object = gObjectModule->GetFirstObject(); object; object = object->GetNextObject())
        ++objects;
    // The active household's inventory in units: an item placed from it moves a unit onto the lot.
    s32 units = 0;
    if (Family* family = neighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily))
        if (const Inventory* inventory = family->GetInventory())
            for (s32 i = 0; i < inventory->GetSlotCount(); ++i)
                if (const InventoryItem* item = inventory->GetSlot(i))
                    units += item->GetCount();
    HostAppend(line, size, at, "; funds %d objects %d inventory %d", gTheGameRegistry.GetHouseholdFunds(), objects,
               units);
    for (s32 i = 0; i < gObjectModule->PersonCount(); ++i) {
        Person* person = dynamic_cast<Person*>(gObjectModule->GetPerson(i));
        if (!person)
            continue;
        char action[48] = "none";
        if (Action* running = person->GetCurrentAction())
            AsciiName(running->GetName(), action, sizeof action);
        const auto* lowest = &kNeeds[0];
        const auto* highest = &kNeeds[0];
        for (const auto& need : kNeeds) {
            if (person->GetMotive(need.index) < person->GetMotive(lowest->index))
                lowest = &need;
            if (person->GetMotive(need.index) > person->GetMotive(highest->index))
                highest = &need;
        }
        char chosen[48];
        AsciiName(person->GetLastFoundActionName(), chosen, sizeof chosen);
        HostAppend(line, size, at, "; person %d action \"%s\" lowest %s %.1f highest %s %.1f chose %u last \"%s\"",
                   person->GetObjectId(), action, lowest->name, double(person->GetMotive(lowest->index)),
                   highest->name, double(person->GetMotive(highest->index)), person->GetFoundActionCount(), chosen);
    }
    // What a save keeps beside the lot: the game's pause count, whether a dialog is up, and each player's
    // handheld (its ringtone, skin and the messages in its inbox), read through the save's own record.
    const UIDialogScreen* dialogs = UIDialogScreen::Get();
    HostAppend(line, size, at, "; paused %d dialogs %u", H2DTarget::GetPauseCount(), dialogs ? dialogs->IsDialogUp() : 0u);
    for (s32 player = 0; player < (gGameFlowFlags.twoPlayer ? 2 : 1); ++player) {
        u8 record[PDAStateRecord::kRecordSize] = {};
        PDAStateRecord::Sync(player, record, PDAStateRecord::kStore, 0);
        s32 inbox = 0;
        for (s32 slot = 0; slot < PdaLists::kMessageSlots; ++slot)
            if (ELE::Read32(record + PDAStateRecord::kMessagesOffset + 4 * u32(slot)) != 0)
                ++inbox;
        HostAppend(line, size, at, "; handheld %d ringtone %08X skin %u inbox %d", player,
                   ELE::Read32(record + PDAStateRecord::kRingtoneOffset),
                   ELE::Read32(record + PDAStateRecord::kSkinOffset), inbox);
    }
}
