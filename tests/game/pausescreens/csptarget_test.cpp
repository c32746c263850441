// The career panel through the flow-test harness: the working hours and trait points, the career read from
// the career table (the level kept within the career's levels, the next promotion's requirements and their
// icons), the unemployed person and the panel without a person, the skills and personality, the tabs, the
// help that holds cancel back, and the button layers it keeps while it lives.
#include "pause_fixture.h"

#include "pausescreens/csptarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace csptarget_test {

using namespace pausetest;
using careertest::Career;
using careertest::Level;
using careertest::Units;

// Person data fields: 56 holds the career's id, 57 the level as an index from zero, so a stored 1
// is shown as "2." in front of the job title.
constexpr u32 kCareerField = 56;
constexpr u32 kLevelField = 57;

// A level: friends needed, requirements by id (in hundreds of points), salary, hours and its three texts.
Level MakeLevel(u32 friends, std::vector<std::pair<u32, u32>> requirements, u32 salary, u32 start, u32 end,
                const std::u16string& male, const std::u16string& female, const std::u16string& description)
{
    Level level;
    level.words[0] = friends;
    // A requirement's id is also its word's index, beside the friends at word 0 and the salary and
    // hours from 17 to 19. An id equal to one of those would overwrite or be overwritten by that
    // value; the tables below use ids 1 to 9.
    for (auto [id, points] : requirements)
        level.words[id] = points;
    level.words[17] = salary;
    level.words[18] = start;
    level.words[19] = end;
    // Both titles are given so that a test can tell which one the panel picks for the person's
    // sex; the description is shared.
    level.texts[22] = Units(male);
    level.texts[23] = Units(female);
    level.texts[27] = Units(description);
    return level;
}

// Career 22 with three levels; career 99 (no icon of its own) with one; career 30 with no level records.
std::vector<Career> Careers()
{
    Career law{22, {}};
    law.name = Units(u"Law");
    law.levels.push_back(MakeLevel(0, {}, 100, 8, 20, u"Clerk", u"Clerkess", u"Filing"));
    // Four requirements against the panel's three slots, so this level shows which one is dropped.
    // Its hours, 12 to 0, also run from noon to midnight, the two values a 12-hour clock gets
    // wrong most easily.
    law.levels.push_back(MakeLevel(2, {{2, 300}, {5, 100}, {8, 400}, {9, 200}}, 250, 12, 0, u"Lawyer", u"Lady lawyer",
                                   u"Arguing"));
    law.levels.push_back(MakeLevel(5, {{1, 700}, {7, 900}}, 400, 0, 12, u"Judge", u"Lady judge", u"Judging"));
    Career odd{99, {}};
    odd.name = Units(u"Odd");
    odd.levels.push_back(MakeLevel(0, {}, 10, 9, 17, u"Oddman", u"Oddwoman", u"Odd jobs"));
    Career empty{30, {}};
    // The career is still in the table and has a name, so a lookup by id 30 finds it; what it
    // lacks is a level to show.
    empty.hasLevels = false;
    empty.name = Units(u"Nothing");
    return {law, odd, empty};
}

// The flag changes one string, the HUD's "time" text, and the panel takes its clock form from
// that. The want category lists its names under person data fields 10 and 9, not under skill
// slots.
std::vector<Element> Texts(bool hours24 = false)
{
    return {Strings("PDAStrings", {{"career_unemployed", u"Unemployed"},
                                   {"career_rate", u"/day"},
                                   {"header_career", u"Career"},
                                   {"header_skills", u"Skills"},
                                   {"header_personality", u"Personality"},
                                   {"career_salary", u"Salary"},
                                   {"personality_2outgoing", u"Outgoing"},
                                   {"personality_3lazy", u"Lazy"},
                                   {"career_help_title", u"Careers"},
                                   {"career_help_body", u"Work hard"},
                                   {"zodiac_leo", u"Leo"}}),
            Strings("NewUIStrings", {{"close_help", u"Close"},
                                     {"money_less_than_1000", u"$<100s>"},
                                     {"money_greater_than_999", u"$<1000s>,<100s>"}}),
            Strings("HUDStrings", {{"time", hours24 ? u"hours24" : u"hours12"}}),
            Element{"WantCategory", 8,
                    {{"", {registrytest::Word(0, 3),
                           registrytest::WantList(4, {{10, Units(u"Cooking")}, {9, Units(u"Body")}})}}}}};
}

class CareerPanelTest : public PauseScreenTest {
protected:
    // The fixture's TearDown calls this first, while the selected person, the neighbourhood and
    // the screens still exist for the panel's destructor.
    void DropScreen() override { panel.reset(); }
    // The arguments are the player and then the tab, the reverse of the panel's constructor.
    // Assigning over a live panel would build the new one before destroying the old, so a test
    // that opens twice resets the panel in between. The one frame run here comes before anything
    // is read from the screen.
    void Open(s32 player = 0, s32 tab = 0)
    {
        panel = std::make_unique<CSPTarget>(tab, player);
        flow.Frames(1);
    }
    // A person in career 22 at the level, selected by player one.
    Person& Employed(s32 level, bool male = true, s32 career = 22)
    {
        // The type id is fixed, so tests that employ someone repeatedly clear the persons and the
        // neighbourhood between rounds.
        Person& person = MakePerson(0x500, male);
        person.SetPersonData(kCareerField, s16(career));
        // The cast keeps the sign, so a negative level reaches the panel as negative.
        person.SetPersonData(kLevelField, s16(level));
        Select(0, person);
        return person;
    }
    // Owned through a pointer so that a test can end the panel midway and look at what it leaves
    // behind.
    std::unique_ptr<CSPTarget> panel;
};

// The rules tested with this fixture are static functions of the panel, so they need a heap but no
// screen, registry or person.
class CareerPanelRules : public heaptest::WithMainHeap {};

TEST_F(CareerPanelRules, WorkingHoursIn12And24HourForm)
{
    struct Case {
        s32         start, end;
        bool        hours24;
        const char* shown;
    };
    // In 12-hour form 0 becomes 12 AM, 12 becomes 12 PM and 23 becomes 11 PM; in 24-hour form the
    // hour has no leading zero, so midnight is "0:00". Equal start and end hours are still written
    // as a range.
    const Case cases[] = {{8, 20, false, "8 AM - 8 PM"},   {8, 20, true, "8:00 - 20:00"},
                          {12, 0, false, "12 PM - 12 AM"}, {0, 12, false, "12 AM - 12 PM"},
                          {23, 11, false, "11 PM - 11 AM"}, {0, 0, true, "0:00 - 0:00"}};
    for (const Case& c : cases) {
        RefWString out;
        CSPTarget::FormatHours(c.start, c.end, c.hours24, out);
        std::string text;
        for (u32 i = 0; i < out.Length(); ++i)
            text += char(out[i]);
        EXPECT_EQ(text, c.shown) << c.start << " " << c.end;
    }
}

TEST_F(CareerPanelRules, TraitPointsDivideByAHundredOrByAHundredAndOneAboveHalf)
{
    // Each expected value is the number of whole hundreds: 999 gives 9 and 50 gives 0, so nothing
    // is rounded up, while 1000 gives 10. The values lie on both sides of the half, such as 949
    // and 950, because the rule changes its divisor there.
    const std::pair<s32, s32> cases[] = {{751, 7}, {650, 6}, {999, 9}, {1000, 10}, {950, 9},
                                         {949, 9}, {49, 0},  {50, 0},  {0, 0},     {149, 1}};
    for (auto [value, points] : cases)
        EXPECT_EQ(CSPTarget::TraitPoints(value), points) << value;
}

TEST_F(CareerPanelTest, TheCareerLevelGivesTheTitleSalaryHoursAndTheNextPromotion)
{
    Start(Texts(), "CSP");
    // The table, the person and the selection are all in place before Open, so the panel finds
    // them from its first frame.
    ASSERT_TRUE(careers.Load(Careers()));
    Person& person = Employed(1);
    person.SetPersonData(12, 250);   // skill slot 2: requirement id 2
    person.SetPersonData(18, 999);   // skill slot 5: requirement id 5
    Open();
    EXPECT_EQ(Says("CSP_CareerName"), "Law");
    // The title, salary and hours come from the person's own level, index 1, while the promotion
    // values below come from the level after it. The salary of 250 is under 1000, so it takes the
    // shorter money pattern, followed by the rate text.
    EXPECT_EQ(Says("CSP_CareerJobName"), "2. Lawyer");
    EXPECT_EQ(Says("CSP_CareerDescription"), "Arguing");
    EXPECT_EQ(Says("CSP_CareerHours"), "12 PM - 12 AM");
    EXPECT_EQ(Says("CSP_CareerSalary"), "$250/day");
    EXPECT_EQ(Read("CSP_IsUnemployed"), "0");
    EXPECT_EQ(Shader("CSP_CareerIcon"), 0x3242ECB6u);
    // Level 3's requirements: ids 1 and 7, in id order.
    EXPECT_EQ(Says("CSP_PromotionFriendsNext"), "/ 5");
    // Requirements are stored in hundreds of points and shown in whole points: 700 becomes 7 and
    // 900 becomes 9.
    EXPECT_EQ(Read("CSP_RequirementNext0"), "7");
    EXPECT_EQ(Read("CSP_RequirementNext1"), "9");
    EXPECT_EQ(Read("CSP_RequirementNext2"), "0") << "an empty slot";
    EXPECT_EQ(Read("CSP_RequirementCurr2"), "0");
    EXPECT_EQ(Shader("CSP_PromotionIcon0"), 0xCDD35218u);
    EXPECT_EQ(Shader("CSP_PromotionIcon1"), 0x5CCE0B69u);
    EXPECT_EQ(Shader("CSP_PromotionIcon2"), pausescreens::kBlankTexture);
}

TEST_F(CareerPanelTest, AtMostThreeRequirementsInIdOrderAndIdsEightAndNineShowBlankWithNoValue)
{
    Start(Texts(true), "CSP");
    ASSERT_TRUE(careers.Load(Careers()));
    Person& person = Employed(0, false);
    person.SetPersonData(12, 250);   // skill slot 2
    person.SetPersonData(18, 999);   // skill slot 5
    Open();
    EXPECT_EQ(Says("CSP_CareerJobName"), "1. Clerkess") << "the female title";
    EXPECT_EQ(Says("CSP_CareerHours"), "8:00 - 20:00") << "the HUD's time text asks for 24 hours";
    // Level 2 asks for ids 2, 5, 8 and 9: the first three fill the slots.
    EXPECT_EQ(panel->GetRequirement(0), 2);
    EXPECT_EQ(panel->GetRequirement(1), 5);
    EXPECT_EQ(panel->GetRequirement(2), 8);
    // The needed value and the person's own are both shown in points: 300 needed against 250 held
    // reads 3 and 2, and 100 needed against 999 held reads 1 and 9.
    EXPECT_EQ(Read("CSP_RequirementNext0"), "3");
    EXPECT_EQ(Read("CSP_RequirementCurr0"), "2");
    EXPECT_EQ(Read("CSP_RequirementNext1"), "1");
    EXPECT_EQ(Read("CSP_RequirementCurr1"), "9");
    EXPECT_EQ(Read("CSP_RequirementNext2"), "4");
    EXPECT_EQ(Read("CSP_RequirementCurr2"), "0") << "no skill stands for id 8";
    EXPECT_EQ(Shader("CSP_PromotionIcon0"), 0xC7754B98u);
    EXPECT_EQ(Shader("CSP_PromotionIcon1"), 0x2FE5B4BAu);
    // Id 8 fills the slot and shows its needed value of 4, yet it has no picture, so a blank icon
    // does not by itself mean an empty slot.
    EXPECT_EQ(Shader("CSP_PromotionIcon2"), pausescreens::kBlankTexture);
    EXPECT_EQ(Says("CSP_PromotionFriendsNext"), "/ 2");
}

TEST_F(CareerPanelTest, TheTopLevelShowsItsOwnRequirementsAndALevelPastTheTopIsKeptAtIt)
{
    Start(Texts(), "CSP");
    ASSERT_TRUE(careers.Load(Careers()));
    // The career has levels 0 to 2, so 7 is brought down to 2 and -3 up to 0. At the top there is
    // no next level, and the panel falls back to that level's own needs, 700 points and 5 friends.
    // From level 0 it shows those of level 1: 300 points and 2 friends.
    for (s32 stored : {2, 7, -3}) {
        Employed(stored);
        Open();
        const bool top = stored >= 2;
        EXPECT_EQ(Says("CSP_CareerJobName"), top ? "3. Judge" : "1. Clerk") << stored;
        EXPECT_EQ(Read("CSP_RequirementNext0"), top ? "7" : "3") << stored;
        EXPECT_EQ(Says("CSP_PromotionFriendsNext"), top ? "/ 5" : "/ 2") << stored;
        // The panel goes first, then the selection, which points at the person, and then the
        // person and the neighbour record. Freeing the person earlier would leave the registry
        // with a dangling pointer.
        panel.reset();
        registry->SetPlayerSelection(0, nullptr);
        persons.clear();
        hood.Clear();
    }
}

TEST_F(CareerPanelTest, UnemployedPeopleAndCareersWithoutLevelsShowNoJob)
{
    Start(Texts(), "CSP");
    ASSERT_TRUE(careers.Load(Careers()));
    // Career 0 is not in the table, whereas 30 is there without levels. Both must look the same,
    // so the name "Nothing" is not shown and the stored level 1 has no effect.
    for (s32 career : {0, 30}) {
        Employed(1, true, career);
        Open();
        EXPECT_EQ(Says("CSP_CareerName"), "Unemployed") << career;
        EXPECT_EQ(Says("CSP_CareerSalary"), "") << career;
        EXPECT_EQ(Says("CSP_CareerHours"), "") << career;
        EXPECT_EQ(Read("CSP_IsUnemployed"), "1") << career;
        // The shapes are bound to the blank texture here, unlike the panel without a person, where
        // they are not bound at all.
        EXPECT_EQ(Shader("CSP_CareerIcon"), pausescreens::kBlankTexture) << career;
        for (const char* shape : {"CSP_PromotionIcon0", "CSP_PromotionIcon1", "CSP_PromotionIcon2"})
            EXPECT_EQ(Shader(shape), pausescreens::kBlankTexture) << career;
        panel.reset();
        registry->SetPlayerSelection(0, nullptr);
        persons.clear();
        hood.Clear();
    }
}

TEST_F(CareerPanelTest, ACareerWithoutAnIconOfItsOwnShowsTheBlankIcon)
{
    Start(Texts(), "CSP");
    ASSERT_TRUE(careers.Load(Careers()));
    // This career's single level is both its first and its top one. The missing picture affects
    // the icon alone: the person still counts as employed.
    Employed(0, true, 99);
    Open();
    EXPECT_EQ(Says("CSP_CareerName"), "Odd");
    EXPECT_EQ(Shader("CSP_CareerIcon"), pausescreens::kBlankTexture);
    EXPECT_EQ(Read("CSP_IsUnemployed"), "0");
}

TEST_F(CareerPanelTest, WithoutAPersonNothingIsReadButTheMovieStillOpens)
{
    Start(Texts(), "CSP");
    ASSERT_TRUE(careers.Load(Careers()));
    // No person has been made or selected, so player one's selection is empty although the career
    // table is loaded.
    Open();
    EXPECT_TRUE(screens->IsScreenOpen(CSPTarget::kScreen));
    EXPECT_EQ(Read("CSP_exists"), "loaded");
    EXPECT_TRUE(panel->IsLoaded());
    EXPECT_EQ(Read("CSP_IsUnemployed"), "1");
    for (const char* name : {"CSP_CareerName", "CSP_CareerJobName", "CSP_CareerHours", "CSP_CareerSalary",
                             "CSP_ZodiacSignName", "CSP_CareerDescription"})
        EXPECT_EQ(Says(name), "") << name;
    for (const char* shape : {"CSP_CareerIcon", "CSP_PromotionIcon0", "CSP_ZodiacIcon"})
        EXPECT_FALSE(Bound(shape)) << shape;
    panel.reset();
    // The screen is checked after two more frames, not straight after the panel is destroyed.
    flow.Frames(2);
    EXPECT_FALSE(screens->IsScreenOpen(CSPTarget::kScreen));
    EXPECT_FALSE(Bound("CSP_TabIcon0")) << "its pictures go with it";
}

TEST_F(CareerPanelTest, SkillsAndPersonalityWithTheirNames)
{
    Start(Texts(), "CSP");
    Person& person = MakePerson(0x500);
    Select(0, person);
    // Skill slots do not follow the order of the data fields: slot 1 is field 10 and slot 7 is
    // field 9. The movie's names count from zero, so these two appear as SkillValue0 and
    // SkillValue6.
    person.SetPersonData(10, 450);   // skill slot 1
    person.SetPersonData(9, 1000);   // skill slot 7
    const s16 traits[5] = {751, 650, 999, 1000, 49};   // fields 6, 2, 5, 7, 3
    for (s32 i = 0; i < 5; ++i)
        person.SetPersonData(CSPTarget::kTraitFields[i], traits[i]);
    Open(0, 1);
    EXPECT_EQ(Read("CSP_SkillValue0"), "4");
    EXPECT_EQ(Says("CSP_SkillValueText6"), "10");
    EXPECT_EQ(Says("CSP_SkillName0"), "Cooking") << "the skill names of want category 3 by field";
    EXPECT_EQ(Says("CSP_SkillName6"), "Body");
    const char* points[5] = {"7", "6", "9", "10", "0"};
    for (s32 i = 0; i < 5; ++i)
        EXPECT_EQ(Read(("CSP_ZodiacValue" + std::to_string(i)).c_str()), points[i]) << i;
    // Trait values are answered through the numeric read above, so asking for the same name as a
    // text gives an empty string.
    EXPECT_EQ(Says("CSP_ZodiacValue0"), "") << "as a text it answers nothing";
    EXPECT_EQ(Says("CSP_ZodiacName0"), "Outgoing");
    EXPECT_EQ(Says("CSP_ZodiacOppositeName4"), "Lazy");
    // The sign is held to its range of 1 to 12 and not to one particular value.
    EXPECT_GE(panel->GetZodiacSign(), 1);
    EXPECT_LE(panel->GetZodiacSign(), 12);
    EXPECT_TRUE(Bound("CSP_ZodiacIcon"));
    EXPECT_EQ(Says("CSP_TabName"), "Skills");
}

TEST_F(CareerPanelTest, TabsBindTheirSelectedIconsAndRestoreTheOldOnes)
{
    Start(Texts(), "CSP");
    Open();
    // A tab has two pictures, one for when it is selected and one for when it is not. Tab 0 starts
    // with its selected picture and tab 1 with its plain one; a change of tab must swap both the
    // old tab's and the new one's.
    EXPECT_EQ(Shader("CSP_TabIcon0"), 0x6C2DE84Fu);
    EXPECT_EQ(Shader("CSP_TabIcon1"), 0xCF14D7A6u);
    // The digit is 1 although the panel belongs to player 0, so the name is accepted whichever of
    // the two stands in front.
    panel->SetVariable("1CSP_CurrTab", "2");   // the player digit in front is taken off
    EXPECT_EQ(panel->GetTab(), 2);
    EXPECT_EQ(Shader("CSP_TabIcon0"), 0xA87EAD52u);
    EXPECT_EQ(Shader("CSP_TabIcon2"), 0x81C087D2u);
    EXPECT_EQ(Says("CSP_TabName"), "Personality");
    Write("CSP_CurrTab", "1");
    EXPECT_EQ(Shader("CSP_TabIcon1"), 0xA6572A1Eu);
    EXPECT_EQ(Shader("CSP_TabIcon2"), 0x50742F54u);
    // There are three tabs, 0 to 2. A number outside them is stored as it is, the tab being left
    // gets its plain picture back, and no name is found for the new one.
    Write("CSP_CurrTab", "5");
    EXPECT_EQ(panel->GetTab(), 5) << "kept";
    EXPECT_EQ(Shader("CSP_TabIcon1"), 0xCF14D7A6u);
    EXPECT_EQ(Says("CSP_TabName"), "");
}

TEST_F(CareerPanelTest, CancelIsIgnoredWhileTheHelpIsOpen)
{
    Start(Texts(), "CSP");
    Open();
    // Drops the requests made while opening, so that the checks below see just those that cancel
    // causes.
    flow.TakeFlowRequests();
    Write("CSP_ShowHelp");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(Narrow(dialogs.shown[0].titleText), "Careers");
    EXPECT_EQ(Narrow(dialogs.shown[0].bodyText), "Work hard");
    EXPECT_EQ(Read("CSP_CancelEnabled"), "0");
    Write("CSP_Cancel");
    EXPECT_TRUE(Flows().empty());
    Write("CSP_ShowHelp");
    EXPECT_EQ(dialogs.shown.size(), 1u) << "not again while open";
    // Answering the dialog is what ends the hold on cancel; the same request that was swallowed
    // above now leads to the pause menu.
    dialogs.Answer(0);
    EXPECT_EQ(Read("CSP_CancelEnabled"), "1");
    panel->SetVariable("0CSP_Cancel", "");
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
}

TEST_F(CareerPanelTest, ThePanelClaimsEveryButtonWhileItLives)
{
    Start(Texts(), "CSP");
    flow.Host()->filtersEnabled = 1;   // as live mode turns them on
    // The top layer is noted before the panel exists, so the last check can show that destroying
    // the panel brings back exactly that layer and not merely a different one.
    const u32 before = JotButtonFilters::GetTop(*flow.Host(), 0);
    Open();
    const u32 during = JotButtonFilters::GetTop(*flow.Host(), 0);
    EXPECT_NE(during, before);
    panel.reset();
    EXPECT_EQ(JotButtonFilters::GetTop(*flow.Host(), 0), before);
}

} // namespace csptarget_test
