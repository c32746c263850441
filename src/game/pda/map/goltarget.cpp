// The handheld's go-to-lot map (see goltarget.h).
#include "pda/map/goltarget.h"

#include <cstdio>
#include <iterator>
#include <cstring>

#include "hud/reptitle.h"
#include "hudpanels/panelsupport.h"
#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_scan.h"
#include "ui/framework/dialogs/dialoganswers.h"

namespace {

// Answers the map movie's queries for one player and takes its two commands. The constructor
// formats every name with the player's digit into static buffers, registers it and binds the map
// texture; from then on the movie drives the screen through the three variable methods, which
// compare the bare name without the digit. Set calls store the map mode and the picked lot, and
// later text queries read that lot, so a pick must arrive before its name and legend are asked
// for. Apart from those two numbers no answer is cached: each is worked out from the game's
// globals when asked.
constexpr const char* kName = "GOLTarget";

constexpr PDAScreen::SoundName kSounds[] = {
    {"GOL_UI_BROWSE_SAMPLE", 0x0064ac15}, {"GOL_UI_CLOSE_SAMPLE", 0x76d81c2a}, {"GOL_UI_BACK_SAMPLE", 0x048ae94f},
    {"GOL_UI_SELECT_SAMPLE", 0x374bdcea}, {"GOL_UI_OPEN_SAMPLE", 0xcd34abdc},
};

// Legend n shows field kLegendFields[n - 1] of the house's record.
constexpr s32 kLegendFields[GOLTarget::kLegendTexts] = {0, 4, 8, 9, 5, 6, 7, 1, 2, 3, 10, 11, 12, 13};

// The numbered families of names, in the order they are registered.
struct Numbered {
    const char* format;
    s32         count;
};
constexpr Numbered kUnlocks[] = {
    {"%dGOL_map_unlock_%d", 14}, {"%dGOL_lot_unlock_%d", 12}, {"%dGOL_cfMachine_%d", 9},
    {"%dGOL_eyetoy_unlock_%d", 5}, {"%dGOL_vaz_unlock_%d", 3},
};
// Must equal the sum of the counts in kUnlocks, 43, because the constructor fills one row of
// sUnlockNames per name and checks no bound.
constexpr s32 kUnlockNames = 14 + 12 + 9 + 5 + 3;
// Room for a name and its terminator. The longest unlock name, such as 0GOL_eyetoy_unlock_5, has
// 20 characters; snprintf would cut a name that did not fit, and the cut name would be the one
// registered.
constexpr u32 kUnlockBytes = 25;
constexpr u32 kStatBytes = 20;

// GOL_exists must stay first: the constructor registers it by itself ahead of the unlock names and
// then starts its loop over this list at index 1.
constexpr const char* kAnswered[] = {"GOL_exists", "GOL_skill_mental", "GOL_skill_physical", "GOL_skill_creative",
                                     "GOL_current_lot"};
constexpr const char* kAccepted[] = {"GOL_mode", "GOL_select_lot"};
constexpr const char* kTexts[] = {"GOL_rep_level", "GOL_rep_title", "GOL_rep_next_title", "GOL_rep_friend_title",
                                  "GOL_rep_enemy_title", "GOL_lot_name", "GOL_skilltitle_creative",
                                  "GOL_skilltitle_physical", "GOL_skilltitle_mental"};

// The handler lists keep the name pointers rather than copies: the one map's names live for the program.
char sUnlockNames[kUnlockNames][kUnlockBytes];
char sStatNames[GOLTarget::kStatistics][kStatBytes];
char sLegendNames[GOLTarget::kLegendTexts][kUnlockBytes];
// One row per entry of the three lists, so a name added to a list gets its row without further
// change.
char sPlainNames[std::size(kAnswered) + std::size(kAccepted) + std::size(kTexts)][PDAScreen::kNameBytes];
char sMapShader[16];

// Matches a numbered name and reads the number behind the prefix: GOL_stat_7 with prefix GOL_stat_
// gives 7. *n is written only on a match, so callers can chain several tests on one variable.
bool Starts(const char* name, const char* prefix, s32* n)
{
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0)
        return false;
    *n = EAtoi(name + length);
    return true;
}

// Only the presence of the unlock record counts. The flags inside it are not looked at, so all
// unlocks that depend on this test change together.
bool ProgressUnlocked()
{
    Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(GOLTarget::kProgressFamily) : nullptr;
    return family && family->GetUnlockFlags() != nullptr;
}

char* UnlockAnswer(bool unlocked) { return hudpanels::Answer(unlocked ? "1" : "0"); }

// Looks up the player's selection anew at each call, so a change of selection shows at the next
// query.
s32 PersonField(s32 player, u32 field)
{
    Person* person = hudpanels::PersonOf(hudpanels::Selection(player));
    return person ? person->GetPersonData(field) : 0;
}

// "<title text> <field / 30>".
RefWString SkillTitle(s32 player, const char* key, u32 field)
{
    RefWString text;
    if (gGameRegistry)
        gGameRegistry->GetPDAString(text, key);
    char number[16];
    // Integer division drops the remainder: 29 points give 0 and 95 give 3. The blank in the
    // format parts the number from the title.
    std::snprintf(number, sizeof number, " %d", int(PersonField(player, field) / GOLTarget::kTitleStep));
    RefWString suffix;
    suffix.AssignNarrow(number);
    return text + suffix;
}

RefWString NumberText(s32 value)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(value));
    RefWString text;
    text.AssignNarrow(number);
    return text;
}

} // namespace

// Legend numbers start at 1, so legend 2 gives field 4 and legend 8 gives field 1. GetLocalizable
// relies on the -1 to skip the table read.
s32 GOLTarget::LegendField(s32 n) { return n >= 1 && n <= kLegendTexts ? kLegendFields[n - 1] : -1; }

// The comma expression runs ConsolidateHeaps before the base class is constructed; its result is
// dropped and kName is what gets passed.
GOLTarget::GOLTarget(s32 player) : PDAScreen((ConsolidateHeaps(), kName), player, kApplicationId)
{
    const int digit = Player();
    s32 plain = 0;
    // Each call uses up one row of sPlainNames, so the calls below must add up to its size: 1 + 4
    // + 2 + 9 = 16.
    auto plainName = [&](const char* name) {
        std::snprintf(sPlainNames[plain], PDAScreen::kNameBytes, "%d%s", digit, name);
        return sPlainNames[plain++];
    };
    RegisterGet(plainName("GOL_exists"));
    s32 u = 0;
    // u runs on across the families while n restarts at 1, so the names lie without gaps; the
    // first lot name lands at index 14.
    for (const Numbered& family : kUnlocks)
        for (s32 n = 1; n <= family.count; ++n, ++u) {
            std::snprintf(sUnlockNames[u], kUnlockBytes, family.format, digit, int(n));
            RegisterGet(sUnlockNames[u]);
        }
    for (size_t i = 1; i < std::size(kAnswered); ++i)
        RegisterGet(plainName(kAnswered[i]));
    for (const char* name : kAccepted)
        RegisterSet(plainName(name));
    for (s32 n = 1; n <= kStatistics; ++n) {
        std::snprintf(sStatNames[n - 1], kStatBytes, "%dGOL_stat_%d", digit, int(n));
        RegisterLocalizable(sStatNames[n - 1]);
    }
    for (s32 n = 1; n <= kLegendTexts; ++n) {
        std::snprintf(sLegendNames[n - 1], kUnlockBytes, "%dGOL_legend_%d", digit, int(n));
        RegisterLocalizable(sLegendNames[n - 1]);
    }
    for (const char* name : kTexts)
        RegisterLocalizable(plainName(name));
    // Must be formatted before RefreshMapTexture, which binds by this name.
    std::snprintf(sMapShader, sizeof sMapShader, "%dGOL_map", digit);
    RegisterSounds(kSounds, std::size(kSounds));
    RefreshMapTexture();
}

GOLTarget::~GOLTarget() = default;

// At construction the mode still has its initial 1, so the map starts out bound.
void GOLTarget::RefreshMapTexture() { BindShader(sMapShader, mMapMode == 1 ? kMapTexture : 0); }

// ---- Variables ---------------------------------------------------------------------------------------

char* GOLTarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = Bare(variable);
    s32 n = 0;
    if (std::strcmp(bare, "GOL_exists") == 0)
        return hudpanels::Answer("loaded");
    if (Starts(bare, "GOL_map_unlock_", &n) || Starts(bare, "GOL_cfMachine_", &n))
        return UnlockAnswer(ProgressUnlocked());
    // The range test keeps GOL_lot_unlock_13 at 0 whatever the progress.
    if (Starts(bare, "GOL_lot_unlock_", &n))
        return UnlockAnswer(n >= 1 && n <= 12 && ProgressUnlocked());
    if (Starts(bare, "GOL_eyetoy_unlock_", &n))
        return UnlockAnswer(n >= 1 && n <= 5);
    if (Starts(bare, "GOL_vaz_unlock_", &n))
        return UnlockAnswer(n >= 1 && n <= 3 && ProgressUnlocked());
    if (std::strcmp(bare, "GOL_skill_mental") == 0)
        return UIDialogAnswers::Number(PersonField(Player(), kMentalField));
    if (std::strcmp(bare, "GOL_skill_physical") == 0)
        return UIDialogAnswers::Number(PersonField(Player(), kPhysicalField));
    if (std::strcmp(bare, "GOL_skill_creative") == 0)
        return UIDialogAnswers::Number(PersonField(Player(), kCreativeField));
    // House numbers start at 1 and the movie's lots at 0, so house 5 answers 4. Without a lot
    // level the answer is 0, the same as for house 1.
    if (std::strcmp(bare, "GOL_current_lot") == 0)
        return UIDialogAnswers::Number(gLotLevel ? gLotLevel->GetHouseNumber() - 1 : 0);
    return nullptr;
}

void GOLTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable)
        return;
    const char* bare = Bare(variable);
    const s32 number = Number(value);
    if (std::strcmp(bare, "GOL_mode") == 0) {
        // Compared before the store overwrites the old mode; sending the same mode again does not
        // rebind the texture.
        const bool changed = number != mMapMode;
        mMapMode = number;
        if (changed)
            RefreshMapTexture();
    } else if (std::strcmp(bare, "GOL_select_lot") == 0) {
        mSelectedLot = number;
    }
}

char16_t* GOLTarget::GetLocalizable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = Bare(variable);
    s32 n = 0;
    RefWString text;
    if (Starts(bare, "GOL_stat_", &n)) {
        // Statistics come from the family numbered currentFamily, not from the fixed family that
        // decides the unlocks. Statistic n reads value n - 1, and without a family it shows 0.
        Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily) : nullptr;
        text = NumberText(family ? family->GetValue(n - 1) : 0);
    } else if (Starts(bare, "GOL_legend_", &n)) {
        // A legend number outside the table, or a missing registry, skips the read and answers the
        // still empty text instead of null.
        const s32 field = LegendField(n);
        if (gGameRegistry && field >= 0)
            gGameRegistry->Tables().ReadGoalsLegendText(mSelectedLot + 1, u32(field), text);
    } else if (std::strcmp(bare, "GOL_lot_name") == 0) {
        if (gGameRegistry)
            gGameRegistry->GetHouseDataString(text, LotLevel::GetHouseLevelName(mSelectedLot + 1));
    } else if (std::strcmp(bare, "GOL_skilltitle_creative") == 0) {
        text = SkillTitle(Player(), "gol_skill_creative", kCreativeField);
    } else if (std::strcmp(bare, "GOL_skilltitle_physical") == 0) {
        text = SkillTitle(Player(), "gol_skill_physical", kPhysicalField);
    } else if (std::strcmp(bare, "GOL_skilltitle_mental") == 0) {
        text = SkillTitle(Player(), "gol_skill_mental", kMentalField);
    } else if (std::strcmp(bare, "GOL_rep_level") == 0) {
        text = RepTitle::GetLevelText(Player());
    } else if (std::strcmp(bare, "GOL_rep_title") == 0) {
        text = RepTitle::GetTitleTextForPerson(Player());
    } else if (std::strcmp(bare, "GOL_rep_next_title") == 0) {
        text = RepTitle::GetTitleText(Player());
    } else if (std::strcmp(bare, "GOL_rep_friend_title") == 0) {
        text = RepTitle::GetTitleTextA(Player());
    } else if (std::strcmp(bare, "GOL_rep_enemy_title") == 0) {
        text = RepTitle::GetTitleTextC(Player());
    } else {
        return nullptr;
    }
    return UIDialogAnswers::Localizable(&text);
}
