// The career panel (see csptarget.h).
#include "pausescreens/csptarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/e_endian.h"
#include "registry/gameregistry.h"
#include "registry/zodiac.h"
#include "simulator/people/person.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "ui/framework/registries/uitexthelpers.h"

using namespace pausescreens;

// The person data field of each skill, in the panel's order. The position also ties a skill to its
// requirement id, which is one higher: requirement 2 reads `mSkills[1]`, filled from field 12. The
// same numbers serve as the ids of the skill names in `GetLocalizable`, so reordering this table
// moves the values, names and promotion icons together.
const u32 CSPTarget::kSkillFields[kSkills] = {10, 12, 11, 17, 18, 15, 9};
// The person data field of each trait, parallel to `kTraitKeys`: position 0 is field 6 and carries
// the outgoing and shy texts. Both tables must keep the same order.
const u32 CSPTarget::kTraitFields[kTraits] = {6, 2, 5, 7, 3};

namespace {

constexpr u32 kCareerIdField = 56;
// The level held here counts from 0; the panel adds 1 when it shows it.
constexpr u32 kCareerLevelField = 57;
constexpr u32 kSkillCategory = 3;   // the "WantCategory" category of the skill names

// Pairs a career id with its icon. `LoadCareer` searches by id, so the order of the entries is
// free, and a career that is not listed gets the blank texture.
struct CareerIcon {
    u32 career;
    u32 texture;
};
constexpr CareerIcon kCareerIcons[] = {{0, kBlankTexture}, {23, 0xCB3662B5}, {26, 0xD7672368}, {21, 0x8E69876C},
                                       {22, 0x3242ECB6},   {28, 0xC4D4144C}, {20, 0xF22615A1}, {27, 0xC9FE4685},
                                       {18, 0x8DBDD8F6},   {17, 0xE6F217F4}, {19, 0xEAA3CA61}};
// Promotion icons by requirement id 0..7 (ids 8 and 9 have none).
constexpr u32 kPromotionIcons[] = {0x7B923E43, 0xCDD35218, 0xC7754B98, 0xB00EEBB2,
                                   0x7C8D23C4, 0x2FE5B4BA, 0x0EFCF589, 0x5CCE0B69};
// Indexed by the zodiac sign: 0 stands for no sign and is blank, 1 to 12 are the signs.
constexpr u32 kZodiacIcons[] = {kBlankTexture, 0x9A05A3B4, 0xCD5119DB, 0x6C19CE2F, 0x74BB10E6,
                                0x41EF072E,    0xF9994AE4, 0x1FE2ADA4, 0x3174C15F, 0x79E08C01,
                                0xF44E7FCB,    0x8A739229, 0x14FD94C6};

constexpr const char* kCspTabShapes[CSPTarget::kTabs] = {"CSP_TabIcon0", "CSP_TabIcon1", "CSP_TabIcon2"};
constexpr const char* kPromotionShapes[CSPTarget::kRequirementSlots] = {"CSP_PromotionIcon0", "CSP_PromotionIcon1",
                                                                        "CSP_PromotionIcon2"};
constexpr const char* kTabNameKeys[CSPTarget::kTabs] = {"header_career", "header_skills", "header_personality"};
// The help text of each tab, in the same tab order as `kCspTabShapes` and `kTabNameKeys`.
constexpr const char* kHelpKeys[CSPTarget::kTabs] = {"career_help", "skill_help", "personality_help"};

// The two ends of one trait: `name` answers "CSP_ZodiacName<i>" and `opposite` answers
// "CSP_ZodiacOppositeName<i>".
struct TraitKeys {
    const char* name;
    const char* opposite;
};
constexpr TraitKeys kTraitKeys[CSPTarget::kTraits] = {{"personality_2outgoing", "personality_2shy"},
                                                      {"personality_5nice", "personality_5grouchy"},
                                                      {"personality_4playful", "personality_4serious"},
                                                      {"personality_1neat", "personality_1sloppy"},
                                                      {"personality_3active", "personality_3lazy"}};

constexpr SoundName kCspSounds[] = {{"CSP_SndTabChanged", CSPTarget::kSoundTabChanged},
                                 {"CSP_SndCancel", CSPTarget::kSoundCancel}};

// Every name the panel serves; the lists keep the pointers, so they are static texts.
constexpr const char* kCspGetNames[] = {
    "CSP_exists",           "CSP_CancelEnabled",    "CSP_IsUnemployed",     "CSP_SkillValue0",
    "CSP_SkillValue1",      "CSP_SkillValue2",      "CSP_SkillValue3",      "CSP_SkillValue4",
    "CSP_SkillValue5",      "CSP_SkillValue6",      "CSP_RequirementCurr0", "CSP_RequirementCurr1",
    "CSP_RequirementCurr2", "CSP_RequirementNext0", "CSP_RequirementNext1", "CSP_RequirementNext2",
    "CSP_ZodiacValue0",     "CSP_ZodiacValue1",     "CSP_ZodiacValue2",     "CSP_ZodiacValue3",
    "CSP_ZodiacValue4"};
constexpr const char* kCspSetNames[] = {"CSP_Cancel", "CSP_CurrTab", "CSP_ShowHelp"};
constexpr const char* kCspTextNames[] = {
    "CSP_TabName",         "CSP_Salary",           "CSP_JobLevel",          "CSP_Hours",
    "CSP_PromotionRequirements", "CSP_CareerDescription", "CSP_CareerName", "CSP_CareerJobName",
    "CSP_CareerSalary",    "CSP_CareerHours",      "CSP_PromotionFriends",  "CSP_PromotionFriendsNext",
    "CSP_SkillName0",      "CSP_SkillName1",       "CSP_SkillName2",        "CSP_SkillName3",
    "CSP_SkillName4",      "CSP_SkillName5",       "CSP_SkillName6",        "CSP_SkillValueText0",
    "CSP_SkillValueText1", "CSP_SkillValueText2",  "CSP_SkillValueText3",   "CSP_SkillValueText4",
    "CSP_SkillValueText5", "CSP_SkillValueText6",  "CSP_ZodiacSignName",    "CSP_ZodiacName0",
    "CSP_ZodiacName1",     "CSP_ZodiacName2",      "CSP_ZodiacName3",       "CSP_ZodiacName4",
    "CSP_ZodiacOppositeName0", "CSP_ZodiacOppositeName1", "CSP_ZodiacOppositeName2", "CSP_ZodiacOppositeName3",
    "CSP_ZodiacOppositeName4", "CSP_ZodiacValue0", "CSP_ZodiacValue1",      "CSP_ZodiacValue2",
    "CSP_ZodiacValue3",    "CSP_ZodiacValue4"};

// The index of a name "<prefix><digit>" with the digit below `count`, else -1.
s32 IndexOf(const char* name, const char* prefix, s32 count)
{
    // Once the prefix matches, the character after it can be read, at worst the closing zero, and
    // the one after that is read only behind a digit. The whole name must match: with prefix
    // "CSP_SkillValue" and count 7, "CSP_SkillValue3" gives 3, while "CSP_SkillValueText3" and
    // "CSP_SkillValue7" give -1. A single digit is read, so `count` can be at most 10.
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0 || name[length] < '0' || name[length] >= '0' + count ||
        name[length + 1] != 0)
        return -1;
    return name[length] - '0';
}

// A text of the career table (big-endian units) into `out`; empty when the word names none.
void CareerText(u32 textWord, RefWString& out)
{
    // Cleared first, because the units below are appended and a missing manager or text must not
    // leave the old content.
    out = RefWString();
    u32 length = 0;
    const u8* units = gCareerManager ? gCareerManager->GetText(textWord, &length) : nullptr;
    for (u32 i = 0; units && i < length; ++i)
        out.PushBack(char16_t(EBE::Read16(units + 2 * i)));
}

bool ContainsAscii(const RefWString& text, const char* part)
{
    // The part is widened first, since the search runs on 16-bit text.
    RefWString wide;
    AppendAscii(wide, part);
    return text.Find(wide) != RefWString::npos;
}

} // namespace

// Registers the panel's names, reads the selected person once and opens the screen on the first
// tab. The order matters: `mPlayer` must be set before the person is looked up, and the skills
// must be read before the career, whose promotion slots copy from `mSkills`. The tab is set last,
// over the plain icons bound to all the tabs earlier. Without a selected person the three reading
// steps are skipped.
CSPTarget::CSPTarget(s32 firstTab, s32 player) : UITarget(kName)
{
    for (const char* name : kCspGetNames)
        RegisterGet(name);
    for (const char* name : kCspSetNames)
        RegisterSet(name);
    for (const char* name : kCspTextNames)
        RegisterLocalizable(name);
    for (s32 tab = 0; tab < kTabs; ++tab)
        BindTexture(*this, kCspTabShapes[tab], kTabPlain[tab]);
    RegisterSounds(*this, kCspSounds, sizeof kCspSounds / sizeof kCspSounds[0]);
    // No tab is selected yet, so the first `SetTab` has no old icon to put back.
    mTab = -1;
    // Any number but 1 becomes player 0.
    mPlayer = player == 1 ? 1 : 0;
    if (SelectedPerson(mPlayer)) {
        ReadSkills();
        LoadCareer();
        ReadPersonality();
    }
    OpenScreen(kScreen, mPlayer);
    SetTab(firstTab);
}

// Closes the screen that the constructor opened.
CSPTarget::~CSPTarget() { CloseScreen(*this, kScreen); }

// Turns a stored trait, in hundredths, into whole points with the rest dropped: 250 gives 250 /
// 101 = 2, 249 gives 249 / 100 = 2 and 999 gives 999 / 101 = 9.
s32 CSPTarget::TraitPoints(s32 value) { return value % 100 > 49 ? value / 101 : value / 100; }

void CSPTarget::FormatHours(s32 start, s32 end, bool hours24, RefWString& out)
{
    // Large enough for any pair of hours: two s32 values of 11 characters make a 24-hour text of
    // 31 characters.
    char text[48];
    if (hours24) {
        // Hours 9 and 17 give "9:00 - 17:00".
        std::snprintf(text, sizeof text, "%d:00 - %d:00", int(start), int(end));
    } else {
        // On a 12-hour clock both 0 and 12 are shown as 12, and the half of the day comes from the
        // unreduced hour: 0 and 12 give "12 AM - 12 PM", 9 and 17 give "9 AM - 5 PM".
        const int shownStart = start % 12 == 0 ? 12 : start % 12;
        const int shownEnd = end % 12 == 0 ? 12 : end % 12;
        std::snprintf(text, sizeof text, "%d%s%d%s", shownStart, start < 12 ? " AM - " : " PM - ", shownEnd,
                      end < 12 ? " AM" : " PM");
    }
    out = RefWString();
    AppendAscii(out, text);
}

// ---- Reading the person -----------------------------------------------------------------------------------

void CSPTarget::ReadSkills()
{
    // Skills are stored in hundredths and cut to whole points, so 350 counts as 3. Without a
    // person they all read 0.
    Person* person = SelectedPerson(mPlayer);
    for (s32 i = 0; i < kSkills; ++i)
        mSkills[i] = person ? person->GetPersonData(kSkillFields[i]) / 100 : 0;
}

void CSPTarget::LoadCareer()
{
    Person* person = SelectedPerson(mPlayer);
    const u8* career = person && gCareerManager ? gCareerManager->FindCareer(u32(person->GetPersonData(kCareerIdField)))
                                                : nullptr;
    // The slots are emptied before the early return below, so a person without a career shows no
    // requirements. An id of -1 marks an empty slot, for which `GetVariable` answers 0.
    for (s32 slot = 0; slot < kRequirementSlots; ++slot) {
        mRequirement[slot] = -1;
        mRequirementNext[slot] = 0;
        mRequirementCurrent[slot] = 0;
    }
    mFriends = 0;
    mFriendsNext = 0;
    mLevel = person ? person->GetPersonData(kCareerLevelField) : 0;
    // A career without level records has no job to show: it reads as none.
    const s32 levels = career ? s32(gCareerManager->GetLevelCount(career)) : 0;
    // Past this test there is at least one level, which the clamp and the record lookups below
    // rely on: with 0 levels the upper bound would be -1, under the lower one.
    if (!career || levels <= 0) {
        PDAText(mCareerName, "career_unemployed");
        // -1 means no salary; "CSP_CareerSalary" then answers an empty text instead of an amount.
        mSalary = -1;
        // The empty job name is also what makes "CSP_IsUnemployed" answer 1.
        mJobName = RefWString();
        mHours = RefWString();
        // The icons are blanked here because the return below skips `UpdatePromotionIcons`.
        BindTexture(*this, "CSP_CareerIcon", kBlankTexture);
        for (const char* shape : kPromotionShapes)
            BindTexture(*this, shape, kBlankTexture);
        return;
    }
    // The level is save data: kept within the career's levels.
    mLevel = std::clamp(mLevel, 0, levels - 1);
    const u32 careerId = gCareerManager->GetCareerId(career);
    // Stays blank for a career id that the table does not list.
    u32 icon = kBlankTexture;
    for (const CareerIcon& entry : kCareerIcons)
        if (entry.career == careerId)
            icon = entry.texture;
    BindTexture(*this, "CSP_CareerIcon", icon);

    const u8* level = gCareerManager->GetLevel(career, mLevel);
    CareerText(gCareerManager->GetLevelWord(level, CareerManager::kLevelDescriptionWord), mDescription);
    // The name belongs to the career record, not to a level, so its text word is read straight
    // from the record, in big-endian order.
    CareerText(EBE::Read32(career + CareerManager::kCareerNameOffset), mCareerName);
    const bool male = person->IsMale();
    const u32 title = male ? CareerManager::kLevelMaleTitleWord : CareerManager::kLevelFemaleTitleWord;
    CareerText(gCareerManager->GetLevelWord(level, title), mJobName);
    mSalary = s32(gCareerManager->GetLevelWord(level, CareerManager::kLevelSalaryWord));

    RefWString time;
    // The HUD string "time" chooses the clock: the hours are written in the 24-hour form when it
    // contains "hours24".
    CurrentGameRegistry().GetHUDString(time, "time");
    FormatHours(s32(gCareerManager->GetLevelWord(level, CareerManager::kLevelStartHourWord)),
                s32(gCareerManager->GetLevelWord(level, CareerManager::kLevelEndHourWord)),
                ContainsAscii(time, "hours24"), mHours);

    // The count stays 0 when there is no neighborhood or no record for the person.
    if (gNeighborhood)
        if (const Neighbor* record = gNeighborhood->GetNeighborById(person->GetNeighborId()))
            mFriends = record->GetHighClassCount();

    // The next promotion: the next level's requirements, or the top level's own at the top.
    const u8* next = gCareerManager->GetLevel(career, std::min(mLevel + 1, levels - 1));
    // With 10 levels, level index 3 reads the record of index 4, and index 9 reads its own record
    // again, as min(10, 9) is 9.
    mFriendsNext = s32(gCareerManager->GetLevelWord(next, CareerManager::kLevelFriendsWord));
    s32 slot = 0;
    // Packs the requirements that are not 0 into the slots in id order; once the slots are full,
    // later ones are left out. Ids count from 1 and the words from 0, hence the - 1. Words of 0,
    // 300, 0, 200 give slot 0 id 2 with 3 points and slot 1 id 4 with 2 points.
    for (u32 id = 1; id <= CareerManager::kLevelRequirements && slot < kRequirementSlots; ++id) {
        const u32 points = gCareerManager->GetLevelWord(next, CareerManager::kLevelFirstRequirementWord + id - 1);
        if (points == 0)
            continue;
        mRequirement[slot] = s32(id);
        // Cut to whole points, the scale of `mSkills`, so that the current and needed values
        // compare directly.
        mRequirementNext[slot] = s32(points / 100);
        ++slot;
    }
    // Needs the slot ids set just above and the values of `ReadSkills`.
    UpdatePromotionIcons();
}

void CSPTarget::UpdatePromotionIcons()
{
    // Fills each slot's current value and icon from its requirement id. Id 3 shows `mSkills[2]`
    // with icon 3; an empty slot gets 0 and the blank texture. Limiting the id to `kSkills` keeps
    // it inside both tables.
    for (s32 slot = 0; slot < kRequirementSlots; ++slot) {
        const s32 id = mRequirement[slot];
        u32 texture = kBlankTexture;
        if (id >= 1 && id <= kSkills) {
            mRequirementCurrent[slot] = mSkills[id - 1];
            texture = kPromotionIcons[id];
        } else if (id == 0) {
            texture = kPromotionIcons[0];
        } else {
            mRequirementCurrent[slot] = 0;   // an empty slot, or ids 8 and 9 that no skill stands for
        }
        BindTexture(*this, kPromotionShapes[slot], texture);
    }
}

void CSPTarget::ReadPersonality()
{
    Person* person = SelectedPerson(mPlayer);
    // The sign is worked out from the person's whole data array; without a person it is 0, which
    // has the blank icon.
    const s16* data = person ? person->GetPersonDataAddress() : nullptr;
    mZodiacSign = data ? PersonalityToZodiacSign(data) : 0;
    mZodiacName = RefWString();
    // A sign without a name leaves the text empty.
    if (const char16_t* name = GetZodiacName(mZodiacSign))
        mZodiacName = name;
    const u32 count = sizeof kZodiacIcons / sizeof kZodiacIcons[0];
    // The sign is checked at both ends before it indexes the table; one outside it shows the blank
    // icon.
    BindTexture(*this, "CSP_ZodiacIcon",
                mZodiacSign >= 0 && u32(mZodiacSign) < count ? kZodiacIcons[mZodiacSign] : kBlankTexture);
    for (s32 i = 0; i < kTraits; ++i)
        mTraits[i] = person ? TraitPoints(person->GetPersonData(kTraitFields[i])) : 0;
}

// ---- Tabs -------------------------------------------------------------------------------------------------

void CSPTarget::SetTab(s32 tab)
{
    // The old icon goes back to plain before the new one is lit, so choosing the current tab again
    // leaves it lit. A number outside the tabs is stored too: no icon is lit then, the tab name is
    // empty and help does not open.
    const s32 old = mTab;
    mTab = tab;
    if (old >= 0 && old < kTabs)
        BindTexture(*this, kCspTabShapes[old], kTabPlain[old]);
    if (tab >= 0 && tab < kTabs)
        BindTexture(*this, kCspTabShapes[tab], kTabSelected[tab]);
}

// ---- The movie's names ------------------------------------------------------------------------------------

char* CSPTarget::GetVariable(const char* name)
{
    const char* bare = StripDigit(name);
    if (Is(bare, "CSP_exists")) {
        // The movie's question whether the panel exists also marks it as loaded.
        mLoaded = 1;
        return Answer("loaded");
    }
    // Cancel is off while the help is open; `SetVariable` applies the same rule to the cancel
    // itself.
    if (Is(bare, "CSP_CancelEnabled"))
        return AnswerNumber(mHelp.IsOpen() ? 0 : 1);
    if (Is(bare, "CSP_IsUnemployed"))
        return Answer(mJobName.IsEmpty() ? "1" : "0");
    if (s32 i = IndexOf(bare, "CSP_SkillValue", kSkills); i >= 0)
        return AnswerNumber(mSkills[i]);
    if (s32 i = IndexOf(bare, "CSP_RequirementCurr", kRequirementSlots); i >= 0)
        return AnswerNumber(mRequirement[i] < 0 ? 0 : mRequirementCurrent[i]);
    if (s32 i = IndexOf(bare, "CSP_RequirementNext", kRequirementSlots); i >= 0)
        return AnswerNumber(mRequirement[i] < 0 ? 0 : mRequirementNext[i]);
    if (s32 i = IndexOf(bare, "CSP_ZodiacValue", kTraits); i >= 0)
        return AnswerNumber(mTraits[i]);
    // An unknown name gets an empty text.
    return Answer("");
}

void CSPTarget::SetVariable(const char* name, const char* value)
{
    const char* bare = StripDigit(name);
    if (Is(bare, "CSP_Cancel")) {
        if (!mHelp.IsOpen())
            ReturnToPause();
    } else if (Is(bare, "CSP_CurrTab")) {
        // The number comes from the movie unchecked; `SetTab` does the range tests.
        SetTab(Whole(value));
    } else if (Is(bare, "CSP_ShowHelp")) {
        // The tab may be out of range, so it is tested before it picks the help key.
        if (mTab >= 0 && mTab < kTabs)
            mHelp.ShowByKey(mPlayer, kHelpKeys[mTab], this, 0, nullptr);
    }
}

char16_t* CSPTarget::GetLocalizable(const char* name)
{
    const char* bare = StripDigit(name);
    if (Is(bare, "CSP_TabName"))
        return mTab >= 0 && mTab < kTabs ? AnswerPDA(kTabNameKeys[mTab]) : AnswerWide(u"");
    if (Is(bare, "CSP_Salary"))
        return AnswerPDA("career_salary");
    if (Is(bare, "CSP_JobLevel"))
        return AnswerPDA("career_level");
    if (Is(bare, "CSP_Hours"))
        return AnswerPDA("career_hours");
    // A fixed text, unlike its neighbours, which are looked up by key.
    if (Is(bare, "CSP_PromotionRequirements"))
        return AnswerWide(u"Promotion Requirements");
    if (Is(bare, "CSP_CareerDescription"))
        return AnswerText(mDescription);
    if (Is(bare, "CSP_CareerName"))
        return AnswerText(mCareerName);
    if (Is(bare, "CSP_CareerJobName")) {
        if (!SelectedPerson(mPlayer))
            return AnswerWide(u"");
        char number[kNumberBytes];
        // The level counts from 0 but is shown from 1: level index 2 puts "3. " before the job
        // name.
        std::snprintf(number, sizeof number, "%d. ", int(mLevel + 1));
        RefWString text;
        AppendAscii(text, number);
        text += mJobName;
        return AnswerText(text);
    }
    if (Is(bare, "CSP_CareerSalary")) {
        // -1 is the mark `LoadCareer` leaves for a person without a career.
        if (mSalary == -1)
            return AnswerWide(u"");
        char16_t money[kUIMoneyUnits];
        UIFormatMoney(mSalary, money, kUIMoneyUnits, 1);
        RefWString text(money);
        RefWString rate;
        // `PDAText` fills `rate` and hands back the text, which is joined to the amount.
        text += PDAText(rate, "career_rate");
        return AnswerText(text);
    }
    if (Is(bare, "CSP_CareerHours"))
        return AnswerText(mHours);
    if (Is(bare, "CSP_PromotionFriends"))
        return AnswerNumberText(mFriends);
    if (Is(bare, "CSP_PromotionFriendsNext")) {
        char text[kNumberBytes];
        // Only the second half of the pair, such as "/ 5"; the current count is served by
        // "CSP_PromotionFriends".
        std::snprintf(text, sizeof text, "/ %d", int(mFriendsNext));
        RefWString wide;
        AppendAscii(wide, text);
        return AnswerText(wide);
    }
    if (s32 i = IndexOf(bare, "CSP_SkillName", kSkills); i >= 0) {
        RefWString text;
        // The name is looked up by the skill's person data field, not by its position on the
        // panel.
        return AnswerText(CurrentGameRegistry().GetWantCategoryString(text, kSkillCategory, kSkillFields[i]));
    }
    if (s32 i = IndexOf(bare, "CSP_SkillValueText", kSkills); i >= 0)
        return AnswerNumberText(mSkills[i]);
    if (Is(bare, "CSP_ZodiacSignName"))
        return AnswerText(mZodiacName);
    if (s32 i = IndexOf(bare, "CSP_ZodiacName", kTraits); i >= 0)
        return AnswerPDA(kTraitKeys[i].name);
    if (s32 i = IndexOf(bare, "CSP_ZodiacOppositeName", kTraits); i >= 0)
        return AnswerPDA(kTraitKeys[i].opposite);
    return AnswerWide(u"");   // "CSP_ZodiacValue0".."4" among them: the values are read as variables
}
