// The progress screen (see prgtarget.h).
#include "pausescreens/prgtarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/unlockregistry.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/registries/uitexthelpers.h"

using namespace pausescreens;

// Answers the movie's questions about nine counted items, working each number out when it is asked
// for. GetLocalizable picks the answer by name and gets its counts from ItemValue, which reads the
// unlock table, the family statistics or the person's skills. Shown caps a count at its maximum
// for display, and OverallPercentage combines the nine shares. This table, kItemKeys and the cases
// of ItemValue share one item order, so an item must be moved or added in all three together.
const s32 PRGTarget::kMaximum[kItems] = {76, 24, 50, 90, 10, 70, 7, 15, 12};

namespace {

constexpr s32 kProgressFamily = 1;
// Statistics 11 to 20 are ten careers. With a top of 9 each they give the promotions maximum of 10
// * 9 = 90, and the careers maximum of 10.
constexpr s32 kFirstCareerStat = 11;
constexpr s32 kLastCareerStat = 20;
constexpr s32 kGoldWantsStat = 10;
constexpr s32 kCareerTop = 9;          // a career statistic at its top level
constexpr s32 kSkillTop = 1000;
// Seven fields, each worth up to 1000 / 100 = 10 points, which is where the maxima 70 (points) and
// 7 (skills at the top) come from.
constexpr u32 kSkillFields[] = {10, 12, 11, 17, 18, 15, 9};

constexpr const char* kItemKeys[PRGTarget::kItems] = {
    "unlock_fashion",      "unlock_recipes",     "unlock_objects",    "unlock_promotions", "unlock_careers",
    "unlock_skill_points", "unlock_skill_maxed", "unlock_wants_gold", "unlock_locations"};

constexpr const char* kPrgSetNames[] = {"PRG_CANCEL_BUTTON", "PRG_Close_Screen", "PRG_Cancel"};
constexpr const char* kPrgTextNames[] = {
    "PRG_title",        "PRG_aspiration_title", "PRG_aspiration_value", "PRG_overall_title", "PRG_overall_value",
    "PRG_item0_name",   "PRG_item1_name",       "PRG_item2_name",       "PRG_item3_name",    "PRG_item4_name",
    "PRG_item5_name",   "PRG_item6_name",       "PRG_item7_name",       "PRG_item8_name",    "PRG_item0_value",
    "PRG_item1_value",  "PRG_item2_value",      "PRG_item3_value",      "PRG_item4_value",   "PRG_item5_value",
    "PRG_item6_value",  "PRG_item7_value",      "PRG_item8_value",      "PRG_item0_percentage",
    "PRG_item1_percentage", "PRG_item2_percentage", "PRG_item3_percentage", "PRG_item4_percentage",
    "PRG_item5_percentage", "PRG_item6_percentage", "PRG_item7_percentage", "PRG_item8_percentage"};

Family* FamilyNumber(s32 number) { return gNeighborhood ? gNeighborhood->GetFamilyByNumber(number) : nullptr; }

s32 Unlocked(s32 kind)
{
    // Unlocks are read from the fixed family 1, while CurrentFamilyStat follows the current
    // family's number, so the two can come from different families.
    Family* family = FamilyNumber(kProgressFamily);
    const UnlockRegistry* table = family ? family->GetTable() : nullptr;
    return table ? table->CountUnlocked(kind) : 0;
}

s32 CurrentFamilyStat(s32 index)
{
    const Family* family = FamilyNumber(gGameFlowFlags.currentFamily);
    return family ? family->GetValue(index) : 0;
}

// Player one's person (the live person of the neighbour record player one's reference resolves to), whichever
// player opened the screen; null when any step finds nothing.
Person* PlayerOnesPerson()
{
    const Neighbor* record = NeighborRef::Resolve(gGameFlowFlags.playerRef[0]);
    WorldObjectImpl* live = record ? record->GetLivePerson() : nullptr;
    return live ? PersonFacetOf(live) : nullptr;
}

// The item indexes kMaximum unchecked, so it must be 0 to 8. ItemOf returns nothing else except
// -1, which the callers filter out.
s32 Shown(s32 item) { return std::min(PRGTarget::ItemValue(item), PRGTarget::kMaximum[item]); }

// "PRG_item<d>_<suffix>": the item, else -1.
s32 ItemOf(const char* name, const char* suffix)
{
    // The order of the tests keeps the reads inside the text: a name ending right after "PRG_item"
    // has its terminator at position 8, which fails the digit test before position 9 is touched.
    // "PRG_item3_value" with "_value" gives 3.
    if (std::strncmp(name, "PRG_item", 8) != 0 || name[8] < '0' || name[8] >= '0' + PRGTarget::kItems ||
        std::strcmp(name + 9, suffix) != 0)
        return -1;
    return name[8] - '0';
}

char16_t* AnswerFormatted(const char* text)
{
    RefWString wide;
    AppendAscii(wide, text);
    return AnswerText(wide);
}

} // namespace

// Any player other than 1 counts as player one. The button claims are a member and so exist before
// this body runs, and the names are registered before the screen is loaded.
PRGTarget::PRGTarget(s32 player) : UITarget(kName), mPlayer(player == 1 ? 1 : 0)
{
    RegisterGet("PRG_exists");
    for (const char* name : kPrgSetNames)
        RegisterSet(name);
    for (const char* name : kPrgTextNames)
        RegisterLocalizable(name);
    const SoundName sounds[] = {{"PRG_SndCancel", kSoundCancel}};
    RegisterSounds(*this, sounds, 1);
    OpenScreen(kScreen, mPlayer);
}

PRGTarget::~PRGTarget() { CloseScreen(*this, kScreen); }

s32 PRGTarget::ItemValue(s32 item)
{
    switch (item) {
    case 0: return Unlocked(1);
    case 1: return Unlocked(0);
    case 2: return Unlocked(5);
    case 3: {
        s32 sum = 0;
        // The cap is applied at each step: 88 plus a statistic of 9 gives 97, which is kept as 90.
        for (s32 stat = kFirstCareerStat; stat <= kLastCareerStat; ++stat)
            sum = std::min(sum + CurrentFamilyStat(stat), kMaximum[3]);
        return sum;
    }
    case 4: {
        s32 count = 0;
        // Only a statistic of exactly 9 counts as topped.
        for (s32 stat = kFirstCareerStat; stat <= kLastCareerStat; ++stat)
            count += CurrentFamilyStat(stat) == kCareerTop ? 1 : 0;
        return count;
    }
    case 5:
    // Both skill items come from one pass. Points are cut off per skill before adding, so two
    // skills at 250 give 2 + 2 = 4 points, not 5, and a skill is maxed only at exactly 1000.
    case 6: {
        Person* person = PlayerOnesPerson();
        s32 points = 0;
        s32 maxed = 0;
        for (u32 field : kSkillFields) {
            const s32 value = person ? person->GetPersonData(field) : 0;
            points += s16(value / 100);
            maxed += value == kSkillTop ? 1 : 0;
        }
        return item == 5 ? points : maxed;
    }
    case 7: return CurrentFamilyStat(kGoldWantsStat);
    case 8: return Unlocked(2);
    default: return 0;
    }
}

s32 PRGTarget::OverallPercentage()
{
    // Each item weighs the same whatever its maximum, and is capped at 100 so that a surplus in
    // one cannot make up for another. One full item with the rest at 0 gives 100 * 100 / 900 = 11.
    s32 sum = 0;
    for (s32 item = 0; item < kItems; ++item)
        sum += std::min(ItemValue(item) * 100 / kMaximum[item], 100);
    return std::min(sum, 900) * 100 / 900;
}

char* PRGTarget::GetVariable(const char* name)
{
    if (!Is(StripDigit(name), "PRG_exists"))
        return Answer("");
    // Asking for this name is also what marks the screen as loaded for IsLoaded.
    mLoaded = 1;
    return Answer("loaded");
}

void PRGTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = StripDigit(name);
    // The value is ignored: setting any of these names leaves the screen, whatever is written to
    // it.
    for (const char* known : kPrgSetNames)
        if (Is(bare, known)) {
            ReturnToPause();
            return;
        }
}

char16_t* PRGTarget::GetLocalizable(const char* name)
{
    const char* bare = StripDigit(name);
    char text[kNumberBytes];
    if (Is(bare, "PRG_title"))
        return AnswerPDA("header_progress");
    if (Is(bare, "PRG_aspiration_title"))
        return AnswerPDA("unlock_aspiration");
    if (Is(bare, "PRG_aspiration_value")) {
        Family* family = FamilyNumber(kProgressFamily);
        char16_t money[kUIMoneyUnits];
        UIFormatMoney(family ? family->GetAspirationPoints() : 0, money, kUIMoneyUnits, 0);
        return AnswerWide(money);
    }
    if (Is(bare, "PRG_overall_title"))
        return AnswerPDA("unlock_overall");
    if (Is(bare, "PRG_overall_value")) {
        std::snprintf(text, sizeof text, "%d%%", int(OverallPercentage()));
        return AnswerFormatted(text);
    }
    if (s32 item = ItemOf(bare, "_name"); item >= 0)
        return AnswerPDA(kItemKeys[item]);
    if (s32 item = ItemOf(bare, "_value"); item >= 0) {
        std::snprintf(text, sizeof text, "%d/%d", int(Shown(item)), int(kMaximum[item]));
        return AnswerFormatted(text);
    }
    if (s32 item = ItemOf(bare, "_percentage"); item >= 0) {
        // The division cuts off, so 75 of 76 shows 98% and 100% appears only once the maximum is
        // reached.
        std::snprintf(text, sizeof text, "%d%%", int(Shown(item) * 100 / kMaximum[item]));
        return AnswerFormatted(text);
    }
    return AnswerWide(u"");
}
