// The progress screen through the flow-test harness: the nine items counted from family 1's unlocks, the
// current family's statistics and player one's skills, each capped at its maximum, the overall percentage,
// the aspiration points, and the three ways back to the pause menu.
#include "pause_fixture.h"

#include "pausescreens/prgtarget.h"
#include "simulator/world/cakprogress.h"

namespace prgtarget_test {

using namespace pausetest;

// The seven data fields behind items 5 and 6. With all of them at 1000 item 5 reads 70/70 and item
// 6 reads 7/7; a single field at 999 already takes item 6 down to 6.
constexpr u32 kSkillFields[] = {10, 12, 11, 17, 18, 15, 9};

std::vector<Element> Texts()
{
    return {Strings("PDAStrings", {{"header_progress", u"Progress"},
                                   {"unlock_recipes", u"Recipes"},
                                   {"unlock_overall", u"Overall"}}),
            Strings("NewUIStrings", {{"money_less_than_1000", u"$<100s>"},
                                     {"money_greater_than_999", u"$<1000s>,<100s>"},
                                     {"money_less_than_1000_no_symbol", u"<100s>"},
                                     {"money_greater_than_999_no_symbol", u"<1000s>,<100s>"}})};
}

class ProgressTest : public PauseScreenTest {
protected:
    void SetUp() override
    {
        PauseScreenTest::SetUp();
        Start(Texts(), "PRG");
        // Family 1 must exist before a test unlocks anything, as Unlock writes into its table. The
        // cast is unchecked; the assertion below only catches a null result.
        progressFamily = static_cast<CakProgress*>(hood.CreateProgressFamily(1));
        ASSERT_NE(progressFamily, nullptr);
    }
    void DropScreen() override { screen.reset(); }
    // One frame runs after construction. Tests may still unlock or change data afterwards, because
    // the texts are worked out when they are asked for.
    void Open(s32 player = 0)
    {
        screen = std::make_unique<PRGTarget>(player);
        flow.Frames(1);
    }
    // Unlocks indices 0 to count - 1 of the kind, always from 0. Repeated calls therefore overlap
    // instead of adding up: Unlock(2, 6) followed by Unlock(2, 12) leaves twelve distinct entries,
    // not eighteen.
    void Unlock(s32 kind, s32 count)
    {
        for (s32 i = 0; i < count; ++i)
            progressFamily->GetTable()->Unlock(kind, i);
    }
    // The current family (a progress family of its own) with its statistics.
    CakProgress* Current(s32 number, std::vector<std::pair<s32, s16>> stats)
    {
        auto* family = static_cast<CakProgress*>(hood.CreateProgressFamily(number));
        for (auto [index, value] : stats) {
            s16* cell = nullptr;
            EXPECT_TRUE(family->GetValuePointer(index, &cell));
            *cell = value;
        }
        // The current family is chosen by its number in the global flags, while the unlocks and
        // aspiration points still come from family 1. Both sources can therefore be set up
        // separately in one test.
        gGameFlowFlags.currentFamily = number;
        return family;
    }
    // Item numbers on the screen are not the unlock kinds: kind 0 shows as item 1, kind 1 as item
    // 0, kind 5 as item 2 and kind 2 as item 8.
    std::string Value(s32 item) { return Says(("PRG_item" + std::to_string(item) + "_value").c_str()); }
    std::string Share(s32 item) { return Says(("PRG_item" + std::to_string(item) + "_percentage").c_str()); }

    CakProgress* progressFamily = nullptr;
    std::unique_ptr<PRGTarget> screen;
};

// Each of the four unlock kinds gets a different fill, so that a swapped mapping would show. Only
// kind 1 goes past its maximum: 80 unlocks are cut to 76, which also keeps its share at 100%.
TEST_F(ProgressTest, UnlocksOfFamilyOneAreCountedAndCappedAtTheirMaximum)
{
    Unlock(0, 12);   // recipes
    Unlock(1, 80);   // fashion
    Unlock(5, 3);    // objects
    Unlock(2, 12);   // locations
    Open();
    EXPECT_EQ(Value(1), "12/24");
    EXPECT_EQ(Share(1), "50%");
    EXPECT_EQ(Value(0), "76/76");
    EXPECT_EQ(Share(0), "100%");
    EXPECT_EQ(Value(2), "3/50");
    // 3 of 50 is exactly 6%, so this line says nothing about rounding; the next test does.
    EXPECT_EQ(Share(2), "6%");
    EXPECT_EQ(Value(8), "12/12");
    EXPECT_EQ(Says("PRG_item1_name"), "Recipes");
    EXPECT_EQ(Says("PRG_title"), "Progress");
    EXPECT_EQ(Read("PRG_exists"), "loaded");
    EXPECT_TRUE(screen->IsLoaded());
}

// 23 of 24 is 95.83 percent; rounding to the nearest would give 96.
TEST_F(ProgressTest, PercentagesAreTruncated)
{
    Unlock(0, 23);
    Open();
    EXPECT_EQ(Share(1), "95%");
}

// Statistic 10 feeds item 7 on its own, while 11 to 20 feed two items: their sum is the promotions
// (ten times 9 is 90), and the number of them standing at 9 is the topped careers.
TEST_F(ProgressTest, TheCurrentFamilysStatisticsGivePromotionsCareersAndGoldWants)
{
    std::vector<std::pair<s32, s16>> stats = {{10, 4}};
    for (s32 index = 11; index <= 20; ++index)
        stats.push_back({index, 9});
    Current(3, stats);
    Open();
    EXPECT_EQ(Value(3), "90/90");
    EXPECT_EQ(Share(3), "100%");
    EXPECT_EQ(Value(4), "10/10");
    EXPECT_EQ(Share(4), "100%");
    EXPECT_EQ(Value(7), "4/15");
}

// Ten statistics of 10 would add up to 100, but item 3 stops at 90. Item 4 stays at 0, because a
// career counts as topped at the value 9 and a 10 does not match.
TEST_F(ProgressTest, StatisticsOfTenStopThePromotionSumAtNinetyAndTopNoCareer)
{
    std::vector<std::pair<s32, s16>> stats;
    for (s32 index = 11; index <= 20; ++index)
        stats.push_back({index, 10});
    Current(3, stats);
    Open();
    EXPECT_EQ(Value(3), "90/90");
    EXPECT_EQ(Value(4), "0/10");
    EXPECT_EQ(PRGTarget::ItemValue(3), 90) << "the running sum is clamped after each addition";
}

// The two people get different skills, and the members are added in the opposite order to the
// players. The expected 70/70 can then only come from following player one's reference to member
// 1, not from taking member 0 or the player who opened the screen.
TEST_F(ProgressTest, PlayerOnesSkillsCountWhicheverPlayerOpenedTheScreenAndGiveTheOverallShare)
{
    Person& one = MakePerson(0x600);
    Person& two = MakePerson(0x601);
    for (u32 field : kSkillFields) {
        one.SetPersonData(field, 1000);
        two.SetPersonData(field, 300);
    }
    // Skills are reached through the neighbour record's live person, so both records are linked
    // before the screen asks. Unlinking player one's record at the end brings item 5 to 0.
    RecordOf(one)->SetLivePerson(&one);
    RecordOf(two)->SetLivePerson(&two);
    CakProgress* current = Current(4, {});
    current->AddMember(0x601);   // member 0: player two's person
    current->AddMember(0x600);   // member 1: player one's
    // Player one points at member 1 (0x600) and player two at member 0 (0x601). The screen is
    // opened for player two, yet the values expected are those of 0x600.
    gGameFlowFlags.playerRef[0].index = 1;
    gGameFlowFlags.playerRef[1].index = 0;
    Open(1);
    EXPECT_EQ(Value(5), "70/70");
    EXPECT_EQ(Value(6), "7/7");
    Unlock(1, 76);
    Unlock(0, 24);
    Unlock(5, 50);
    Unlock(2, 12);
    // Four items full and two of skills: 600 of 900 shares; with the statistics 0, "66%".
    EXPECT_EQ(Says("PRG_overall_value"), "66%");
    one.SetPersonData(9, 999);
    EXPECT_EQ(Value(6), "6/7") << "values are read afresh for each text";
    RecordOf(one)->SetLivePerson(nullptr);
    EXPECT_EQ(Value(5), "0/70") << "a record without its person counts nothing";
}

// The overall figure is the mean of nine item shares, each worth up to 100. The same open screen
// is asked twice, first with 450 of 900 and then, once the missing items are filled, with 900 of
// 900.
TEST_F(ProgressTest, HalfTheItemsFullGiveFiftyPercentOverallAndAllOfThemAHundred)
{
    Person& one = MakePerson(0x600);
    for (u32 field : kSkillFields)
        one.SetPersonData(field, 1000);
    RecordOf(one)->SetLivePerson(&one);
    CakProgress* current = Current(4, {});
    current->AddMember(0x600);
    Open();
    Unlock(1, 76);
    Unlock(0, 24);
    // Items 0, 1, 5 and 6 full, and half of item 8: 450 of 900.
    Unlock(2, 6);
    EXPECT_EQ(Says("PRG_overall_value"), "50%");
    Unlock(5, 50);
    Unlock(2, 12);
    // Statistic 10 needs 15 to fill item 7, and each of 11 to 20 needs exactly 9 to fill items 3
    // and 4 together. These were the last items short of their maximum.
    for (s32 index = 10; index <= 20; ++index) {
        s16* cell = nullptr;
        ASSERT_TRUE(current->GetValuePointer(index, &cell));
        *cell = index == 10 ? 15 : 9;
    }
    EXPECT_EQ(Says("PRG_overall_value"), "100%");
}

// Reaches the same 50% as the test before from other items, so that the overall figure is shown to
// weigh statistics, skills and unlocks alike.
TEST_F(ProgressTest, TopCareersAndSkillsWithHalfTheRecipesAndNothingElseReadFiftyPercent)
{
    Person& one = MakePerson(0x600);
    for (u32 field : kSkillFields)
        one.SetPersonData(field, 1000);
    RecordOf(one)->SetLivePerson(&one);
    std::vector<std::pair<s32, s16>> stats;
    for (s32 index = 11; index <= 20; ++index)
        stats.push_back({index, 9});
    // Current returns the family it made, so the person can join it in the same statement. As the
    // only member it sits at index 0.
    Current(4, stats)->AddMember(0x600);
    Unlock(0, 12);
    Open();
    // Items 3, 4, 5 and 6 full (400 shares) and half the recipes (50): 450 of 900.
    EXPECT_EQ(Says("PRG_overall_value"), "50%");
}

TEST_F(ProgressTest, WithoutFamiliesOrPersonsEverythingCountsNothing)
{
    // Removes the family that SetUp made as well, so progressFamily is not used after this point
    // in the test.
    hood.Clear();
    Open();
    // ItemValue is static and needs no screen; asking it directly checks the bare counts for every
    // item before the texts built on them.
    for (s32 item = 0; item < PRGTarget::kItems; ++item)
        EXPECT_EQ(PRGTarget::ItemValue(item), 0) << item;
    EXPECT_EQ(Says("PRG_overall_value"), "0%");
    EXPECT_EQ(Says("PRG_aspiration_value"), "0");
}

// 12345 lies above 999, so the pattern with both groups is used: 12 goes into the thousands, 345
// into the hundreds, with the comma taken from the string table.
TEST_F(ProgressTest, TheAspirationPointsAreFamilyOnesAsMoneyWithoutSymbol)
{
    progressFamily->SetAspirationPoints(12345);
    Open();
    EXPECT_EQ(Says("PRG_aspiration_value"), "12,345");
}

TEST_F(ProgressTest, EachCancelReturnsToThePauseMenu)
{
    Open();
    // The harness notes a request that differs from the flow in force: another flow between the cancels.
    auto elsewhere = [this] {
        Write("flowGoto", "ingame");
        flow.Frames(1);
        flow.TakeFlowRequests();
    };
    for (const char* name : {"PRG_CANCEL_BUTTON", "PRG_Close_Screen", "PRG_Cancel"}) {
        elsewhere();
        Write(name);
        EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause}) << name;
    }
    elsewhere();
    // Calls the screen directly with a leading player digit. The digit is 1 although the screen
    // belongs to player 0, and the cancel still works.
    screen->SetVariable("1PRG_Cancel", "");
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause}) << "with the player digit";
    elsewhere();
    // A name that is only meant for reading must not start a flow when it is written.
    Write("PRG_exists");
    EXPECT_TRUE(Flows().empty());
}

} // namespace prgtarget_test
