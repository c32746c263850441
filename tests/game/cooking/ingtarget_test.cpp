// The cooking screen: its tabs over the type table, the ingredients offered and owned with their counts,
// prices and states, choosing and removing with the funds and counts, the food a mix makes, cooking into
// the receiving object with the household's payment, the exit question, the help pages, the idle time-out
// and the recipe book it owns.
#include <gtest/gtest.h>

#include "cooking_fixture.h"

namespace ingtarget_test {

using cooking_fixture::CookingWorld;
using cooking_fixture::kCounterId;
using cooking_fixture::LargeIcon;
using cooking_fixture::SmallIcon;
using cooking_fixture::Strings;
using cooking_fixture::TabIcon;

// Drives the screen as its movie does, by writing ING_ variables as text, and checks what comes
// back: cells, bound icons, texts, movie calls, sounds, funds and flow requests. The helpers build
// on each other: Choose shows a tab, finds the ingredient's cell with CellOf and selects it, so a
// test names ingredients by id and not by position. The fixture owns the screen, and each test
// first calls Own for what the household holds, then Open.
class IngredientScreenTest : public CookingWorld {
protected:
    // Shows tab t and answers its cells' ingredient ids (0 for an empty cell).
    std::vector<s16> ShowTab(INGTarget& shown, s32 tab)
    {
        shown.SetVariable("ING_CurrTab", std::to_string(tab).c_str());
        std::vector<s16> ids;
        // An empty cell has no entry, so the pointer is tested before the id at the start of the
        // row is read.
        for (s32 c = 0; c < INGTarget::kCells; ++c)
            ids.push_back(shown.GetCell(c) ? EBE::ReadS16(shown.GetCell(c)->row) : 0);
        // Only trailing empty cells are dropped, so a tab with three ingredients compares with a
        // list of three. A gap between filled cells stays in the list as 0 and fails the
        // comparison.
        while (!ids.empty() && ids.back() == 0)
            ids.pop_back();
        return ids;
    }
    // The cell of the tab shown that holds the ingredient (1-based, as the movie numbers them).
    static s32 CellOf(const INGTarget& shown, s16 id)
    {
        for (s32 c = 0; c < INGTarget::kCells; ++c)
            if (shown.GetCell(c) && EBE::ReadS16(shown.GetCell(c)->row) == id)
                return c + 1;
        // 0 is no cell number, since cells count from 1; Choose would write it as the current cell
        // when the tab lacks the ingredient.
        return 0;
    }
    // Shows the ingredient's tab, moves to its cell and chooses it.
    void Choose(INGTarget& shown, s32 tab, s16 id)
    {
        // The tab must change first: CellOf looks only at the cells now shown, and the selection
        // acts on the current cell of that tab.
        ShowTab(shown, tab);
        shown.SetVariable("ING_CurrCell", std::to_string(CellOf(shown, id)).c_str());
        shown.SetVariable("ING_SelectIng", "1");
    }
    // The states the last "SetIngredientState" calls sent, cell 1 first.
    Strings LastCellStates()
    {
        Strings calls = CallsOf("SetIngredientState");
        Strings states;
        // A refresh sends one call for each of the twelve cells, so the last twelve calls are the
        // newest refresh. With fewer calls the loop starts at 0, which keeps the unsigned
        // subtraction from wrapping.
        for (size_t i = calls.size() >= 12 ? calls.size() - 12 : 0; i < calls.size(); ++i)
            states.push_back(calls[i].substr(calls[i].size() - 1));
        return states;
    }
    s16 Attribute(s32 index) { return counter.GetAttribute(index); }
};

TEST_F(IngredientScreenTest, TabsBindTheirTypesAndTheLastThreeListOwnedIngredients)
{
    Own(50, 4);
    INGTarget& shown = Open();
    // Indexed by tab, the value being the type id. For the last three tabs this type supplies the
    // name and icon only, while filterType picks the ingredients: tab 7 is named "Type8" but lists
    // owned ingredients of type 1.
    const s16 types[INGTarget::kTabCount] = {1, 5, 6, 3, 4, 2, 7, 8, 9, 10};
    for (s32 t = 0; t < INGTarget::kTabCount; ++t) {
        EXPECT_EQ(IngredientDataTables::GetTypeId(shown.GetTab(t).type), types[t]) << t;
        EXPECT_EQ(shown.GetTab(t).ownedOnly, t >= 7) << t;
    }
    EXPECT_EQ(shown.GetTab(7).filterType, 1);
    EXPECT_EQ(shown.GetTab(8).filterType, 6);
    EXPECT_EQ(shown.GetTab(9).filterType, 5);

    shown.SetVariable("ING_TabsReady", "1");
    // Tab icon names count from 0, so ING_TabIcon1 is the second tab, type 5. Cell icon names
    // count from 1, so ING_IngIcon2 below is the second ingredient of the tab.
    EXPECT_EQ(Bound("ING_TabIcon1"), TabIcon(5, false));
    EXPECT_EQ(Bound("ING_TabIcon8"), TabIcon(9, false));
    EXPECT_EQ(ShowTab(shown, 5), (std::vector<s16>{34, 35, 61})) << "the bought ingredients of type 2";
    // The second argument is true for the tab being shown; tab 0, no longer current, has its plain
    // icon.
    EXPECT_EQ(Bound("ING_TabIcon5"), TabIcon(2, true));
    EXPECT_EQ(Bound("ING_TabIcon0"), TabIcon(1, false));
    EXPECT_EQ(Bound("ING_IngIcon2"), SmallIcon(35));
    EXPECT_EQ(Bound("ING_IngIcon4"), INGTarget::kBlankIcon);
    EXPECT_EQ(Text(shown, "ING_TabName"), "Type2");
    EXPECT_EQ(ShowTab(shown, 0), (std::vector<s16>{19})) << "owned ingredients are not in the bought tabs";
    EXPECT_EQ(ShowTab(shown, 7), std::vector<s16>{50}) << "owned of type 1";
    EXPECT_EQ(Text(shown, "ING_TabName"), "Type8");
    shown.SetVariable("ING_CurrCell", "1");
    // An owned ingredient shows a count and no price; a bought one, as the group meal test shows,
    // has a price and no count.
    EXPECT_EQ(Text(shown, "ING_IngCount"), "4");
    EXPECT_EQ(Text(shown, "ING_IngCost"), "(null)");
    EXPECT_EQ(Text(shown, "ING_PriceLabel"), "(null)");
    EXPECT_EQ(ShowTab(shown, 8), std::vector<s16>{51}) << "owned of type 6, none held";
    EXPECT_EQ(LastCellStates().front(), "0") << "nothing held: not selectable";
    EXPECT_EQ(ShowTab(shown, 9), std::vector<s16>{}) << "no owned ingredient of type 5";
    // Tab 12 is past the last tab, 9: it must give no cells and no name.
    EXPECT_EQ(ShowTab(shown, 12), std::vector<s16>{});
    EXPECT_EQ(Text(shown, "ING_TabName"), "(null)");

    // The owned list: what the household holds, with its count, then what it lacks, with 0.
    EXPECT_EQ(EBE::ReadS16(shown.GetListEntry(0).row), 50);
    EXPECT_EQ(shown.GetListEntry(0).count, 4u);
    // Stays false both when 51 is missing from the list and when it has a count, so either case
    // fails the test.
    bool lacking = false;
    for (s32 i = 0; i < shown.GetListCount(); ++i)
        if (EBE::ReadS16(shown.GetListEntry(i).row) == 51)
            lacking = shown.GetListEntry(i).count == 0;
    EXPECT_TRUE(lacking) << "ingredient 51 is offered with nothing owned";
}

TEST_F(IngredientScreenTest, GroupMealsTakeThreePortionsOfEachIngredient)
{
    Own(50, 2);
    // 150 is picked to sit between the costs: 34 at 3 x 40 = 120 fits and leaves 30, after which
    // 35 at 3 x 20 = 60 does not fit but 61 at 3 x 6 = 18 does.
    mGlobals->StoreFunds(150);
    INGTarget& shown = Open(2);
    EXPECT_EQ(shown.GetMultiplier(), 3u);
    EXPECT_FALSE(shown.IsSelectable(shown.GetListEntry(0))) << "2 owned, 3 needed";

    ShowTab(shown, 5);   // 34 (40), 35 (20), 61 (6)
    shown.SetVariable("ING_CurrCell", "1");
    EXPECT_EQ(Bound("ING_LargeIcon"), LargeIcon(34));
    EXPECT_EQ(Text(shown, "ING_IngCost"), Money(120)) << "three times the price";
    EXPECT_EQ(Text(shown, "ING_PriceLabel"), "Price");
    EXPECT_EQ(Text(shown, "ING_IngCount"), "(null)");
    EXPECT_EQ(Text(shown, "ING_IngName"), "Ing34");
    EXPECT_EQ(Text(shown, "ING_IngDescription"), "About Ing34");
    // The effects are not shown in their stored order: 34 stores 25, 0, 0, -2, yet the 25 for
    // hunger appears as value 2 and the -2 as value 3.
    EXPECT_EQ(Text(shown, "ING_IngModName1"), "energy");
    EXPECT_EQ(Text(shown, "ING_IngModValue1"), "0");
    EXPECT_EQ(Text(shown, "ING_IngModName2"), "hunger");
    EXPECT_EQ(Text(shown, "ING_IngModValue2"), "25");
    EXPECT_EQ(Text(shown, "ING_IngModValue3"), "-2");
    shown.SetVariable("ING_SelectIng", "1");
    EXPECT_EQ(shown.GetFunds(), 30);
    // The mix line gives the unit price and the portions, 40 x 3, whereas the cell's cost text
    // gives the product, 120.
    EXPECT_EQ(Text(shown, "ING_MixIngName1"), "Ing34 " + Money(40) + " x 3");

    shown.SetVariable("ING_CurrCell", "2");   // 35: 60 > 30
    // The colour tag in front of the price marks it as more than the remaining funds.
    EXPECT_EQ(Text(shown, "ING_IngCost"), "<COLOR_FFFF0000>" + Money(60));
    shown.SetVariable("ING_CurrCell", "3");   // 61: 18, affordable
    EXPECT_EQ(Text(shown, "ING_IngCost"), Money(18));
    // Empty cells are sent "1" like selectable ones, so the state alone does not tell whether a
    // cell holds anything.
    EXPECT_EQ(LastCellStates(), (Strings{"0", "0", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}))
        << "chosen, unaffordable, selectable, then empty cells";
}

TEST_F(IngredientScreenTest, ChoosingTwiceIsRefusedAndTheMixFindsItsFoodByType)
{
    INGTarget& shown = Open();
    Choose(shown, 1, 20);   // type 5
    EXPECT_EQ(Bound("MixIngIcon1"), SmallIcon(20));
    EXPECT_EQ(CallsOf("UpdateMixIngredientName"), Strings{"UpdateMixIngredientName 1"});
    // One ingredient of type 5 matches no food, so the done button stays off.
    EXPECT_EQ(CallsOf("SetDoneButtonState").back(), "SetDoneButtonState 0");
    // Empties the record, so that the next check sees only the sound of the refused choice.
    TakeSounds();
    shown.SetVariable("ING_SelectIng", "1");
    EXPECT_EQ(TakeSounds(), std::vector<u32>{INGTarget::kSoundError}) << "the same ingredient again";
    EXPECT_EQ(shown.GetMixSlot(1).count, 0u);

    Choose(shown, 5, 34);   // type 2
    Choose(shown, 1, 21);   // type 5 again
    Choose(shown, 5, 35);   // type 2 again
    EXPECT_EQ(CallsOf("SetDoneButtonState").back(), "SetDoneButtonState 1") << "types 5, 2, 5, 2 make food 40";
    EXPECT_EQ(EBE::ReadS16(shown.FindMixFood()), 40);
    s32 filled = 0;
    // The unit prices of 20, 34, 21 and 35 add up to 85, and the out parameter counts the occupied
    // slots.
    EXPECT_EQ(shown.TotalCost(&filled), 10 + 40 + 15 + 20);
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(Text(shown, "ING_TotalCost"), "Total " + Money(85));
    Choose(shown, 3, 4);
    // This covers every sound since the last take, so it also shows that the three accepted
    // choices in between played none.
    EXPECT_EQ(TakeSounds(), std::vector<u32>{INGTarget::kSoundError}) << "no free slot";
}

TEST_F(IngredientScreenTest, RemovingEveryChoiceRestoresTheFundsAndTheOwnedCounts)
{
    Own(50, 5);
    INGTarget& shown = Open();
    EXPECT_EQ(Text(shown, "ING_TotalCost"), "(null)");
    const s32 funds = shown.GetFunds();
    Choose(shown, 1, 20);
    Choose(shown, 5, 34);
    // The owned ingredient from the list directly: the list's first entry is ingredient 50.
    EXPECT_EQ(shown.GetListEntry(0).count, 5u);
    // Mix slots count from 1 here, so "2" is GetMixSlot(1), which holds 34. Removing it first
    // leaves 20 in its own slot.
    shown.SetVariable("ING_CurrMixIng", "2");
    shown.SetVariable("ING_UnselectIng", "1");
    EXPECT_EQ(Bound("MixIngIcon2"), INGTarget::kBlankIcon);
    EXPECT_EQ(CallsOf("UpdateMixIngredientName").back(), "UpdateMixIngredientName 2");
    shown.SetVariable("ING_CurrMixIng", "1");
    shown.SetVariable("ING_UnselectIng", "1");
    EXPECT_EQ(shown.GetFunds(), funds);
    // Still 5, as both choices were bought and neither drew on the owned ingredient 50.
    EXPECT_EQ(shown.GetListEntry(0).count, 5u);
    TakeSounds();
    shown.SetVariable("ING_UnselectIng", "1");
    // There are four mix slots, so 9 is out of range. Exactly two errors are expected below, so
    // setting the slot number makes no sound itself; only the removals do.
    shown.SetVariable("ING_CurrMixIng", "9");
    shown.SetVariable("ING_UnselectIng", "1");
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{INGTarget::kSoundError, INGTarget::kSoundError}))
        << "an empty slot, a slot out of range";
    EXPECT_EQ(Text(shown, "ING_MixIngName1"), "(null)");
}

TEST_F(IngredientScreenTest, AnOwnedIngredientIsTakenFromTheListAndGivenBack)
{
    Own(51, 4);
    INGTarget& shown = Open();
    Choose(shown, 8, 51);
    // One portion is taken from the 4 owned, and the cell shows the reduced count at once.
    EXPECT_EQ(shown.GetCell(0)->count, 3u);
    EXPECT_EQ(shown.GetFunds(), 1000) << "owned: nothing paid";
    EXPECT_EQ(Text(shown, "ING_IngCount"), "3");
    // Clears the calls made by opening and choosing, so that the count below is of the removal
    // alone.
    hud_fixture::MovieCalls().clear();
    shown.SetVariable("ING_CurrMixIng", "1");
    shown.SetVariable("ING_UnselectIng", "1");
    EXPECT_EQ(shown.GetCell(0)->count, 4u);
    EXPECT_EQ(CallsOf("UpdateItemCount").size(), 1u) << "the current cell's count changed";
}

TEST_F(IngredientScreenTest, ConfirmingCooksIntoTheCounterPaysAndEnds)
{
    Own(50, 3);
    INGTarget& shown = Open();
    // Fills the attributes with a value the cooking does not write, so that a written 0 can be
    // told from an attribute left alone.
    for (s32 a = 0; a < 30; ++a)
        counter.SetAttribute(a, 99);
    Choose(shown, 1, 20);   // 10: effects 10, -5, 0, 3
    Choose(shown, 5, 34);   // 40: effects 25, 0, 0, -2
    // The screen opened with 1000 and now shows 950. Ending at 850 proves that the total of 50 is
    // taken from the current funds and that the screen's own figure is not written back.
    mGlobals->StoreFunds(900);   // the funds moved while the screen was open
    shown.SetVariable("ING_EndDialog", "1");
    EXPECT_EQ(Attribute(14), 40) << "the food's id";
    // Each effect is the sum over the mix: 10 + 25 = 35, -5 + 0 = -5, 0 + 0 = 0 and 3 - 2 = 1.
    EXPECT_EQ(Attribute(0), 35);
    EXPECT_EQ(Attribute(1), -5);
    EXPECT_EQ(Attribute(2), 0);
    EXPECT_EQ(Attribute(3), 1);
    for (s32 a : {7, 8, 9, 10, 12})
        EXPECT_EQ(Attribute(a), 0) << a;
    EXPECT_EQ(Attribute(11), 99) << "not the food's";
    // The seven values go to every other attribute, 15, 17 and so on up to 27; those between, such
    // as 16, keep their 99.
    for (s32 v = 0; v < 7; ++v)
        EXPECT_EQ(Attribute(15 + 2 * v), v + 1);
    EXPECT_EQ(Attribute(16), 99);
    EXPECT_EQ(Funds(), 900 - 50) << "the current funds less the total";
    EXPECT_EQ(gModalScreenResult, 1);
    EXPECT_EQ(Flows(), Strings{"ingame"});
    shown.SetVariable("ING_EndDialog", "1");
    EXPECT_EQ(Funds(), 900 - 50) << "a second confirmation before the screen goes pays nothing more";
    EXPECT_EQ(Flows().size(), 1u);
    EXPECT_EQ(household->GetInventory()->CountById(50), 3) << "the owned one was not used";
}

TEST_F(IngredientScreenTest, CookingRemovesTheOwnedUnitsUsed)
{
    Own(50, 4);
    INGTarget& shown = Open(2);
    Choose(shown, 7, 50);   // owned, type 1: three taken
    Choose(shown, 5, 35);   // type 2: 60 paid
    EXPECT_EQ(EBE::ReadS16(shown.FindMixFood()), 43);
    // 3 confirms just as 1 does, while 0 asks the exit question.
    shown.SetVariable("ING_EndDialog", "3");
    EXPECT_EQ(gModalScreenResult, 1);
    // The group meal takes three of the four owned units, and only the bought 35 costs money, 3 x
    // 20 = 60.
    EXPECT_EQ(household->GetInventory()->CountById(50), 1);
    EXPECT_EQ(Funds(), 1000 - 60);
}

TEST_F(IngredientScreenTest, WithoutAFoodOrTheCounterNothingIsCookedOrPaid)
{
    Own(50, 4);
    // The first round has a counter but a single ingredient that makes no food; the second has a
    // food of types 1 and 2 but no counter.
    for (bool counterThere : {true, false}) {
        // The old screen goes before the counter changes and a new one opens, and the trace is
        // emptied so that the first round's records do not carry over.
        screen.reset();
        CallTraceLog().clear();
        module.counter = counterThere ? &counter : nullptr;
        INGTarget& shown = Open();
        Choose(shown, 7, 50);
        if (!counterThere)
            Choose(shown, 5, 35);   // a food, but nothing receives it
        shown.SetVariable("ING_EndDialog", "1");
        EXPECT_EQ(gModalScreenResult, 0) << counterThere;
        // Choosing lowered the count in the screen's list only; the household's inventory changes
        // when something is cooked.
        EXPECT_EQ(household->GetInventory()->CountById(50), 4);
        EXPECT_EQ(Funds(), 1000);
        EXPECT_EQ(Flows(), Strings{"ingame"});
        // Both rounds expect 0, so the result is set back to idle to keep the first round's answer
        // from passing for the second's.
        gModalScreenResult = kModalScreenIdle;
    }
}

TEST_F(IngredientScreenTest, TheExitQuestionEndsTheScreenOnlyOnYes)
{
    INGTarget& shown = Open();
    shown.SetVariable("ING_EndDialog", "x");
    EXPECT_TRUE(dialogs.shown.empty()) << "a value that does not parse is ignored";
    shown.SetVariable("ING_EndDialog", "0");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const HelpDialogData& asked = shown.GetDialog();
    EXPECT_EQ(Narrow(std::u16string(asked.bodyText.CStr())), "Leave?");
    EXPECT_EQ(asked.titleText.Length(), 0u);
    EXPECT_EQ(asked.number_of_selections, 2);
    EXPECT_EQ(Narrow(std::u16string(asked.selectionText[0].CStr())), "Yes");
    EXPECT_EQ(Narrow(std::u16string(asked.selectionText[1].CStr())), "No");
    EXPECT_EQ(asked.autoCloseEnabled, 0);
    EXPECT_EQ(asked.preselection, 0);
    // Answers are indexes into selectionText, so 1 is "No" and 0 is "Yes".
    dialogs.Answer(1);
    EXPECT_TRUE(Flows().empty()) << "no: the screen stays";
    dialogs.Reset();
    shown.SetVariable("ING_EndDialog", "0");
    dialogs.Answer(0);
    EXPECT_EQ(gModalScreenResult, 0);
    EXPECT_EQ(Flows(), Strings{"ingame"});
}

TEST_F(IngredientScreenTest, TheHelpWalksTwoPagesAndStartsAgain)
{
    INGTarget& shown = Open();
    // The second round shows that closing the last page puts the help back to page 0.
    for (s32 round = 0; round < 2; ++round) {
        dialogs.Reset();
        shown.SetVariable("ING_ShowHelp", "1");
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().titleText.CStr())), "Cooking");
        EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().bodyText.CStr())), "In short");
        EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().selectionText[0].CStr())), "OK");
        dialogs.Answer(0);
        ASSERT_EQ(dialogs.shown.size(), 2u) << "page 1 follows";
        EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().bodyText.CStr())), "At length");
        EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().selectionText[0].CStr())), "Close");
        // The last page closes even on an index other than its one button's; no third dialog may
        // open.
        dialogs.Answer(3);
        EXPECT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(shown.GetHelpPage(), 0u);
    }
}

TEST_F(IngredientScreenTest, IdleTimeEndsTheScreenAndWithdrawsItsDialog)
{
    INGTarget& shown = Open();
    shown.SetVariable("ING_EndDialog", "0");
    ASSERT_NE(dialogs.showing, nullptr);
    // At 200 for each update the screen survives 400 and ends at 600. The command after the first
    // two updates restarts the count: without that, the next update would already reach 600.
    EFrameClock::sFrameTime = 200.0f;
    shown.Update();
    shown.Update();
    shown.SetVariable("ING_Scroll", "1");   // any command starts the time again
    shown.Update();
    shown.Update();
    EXPECT_FALSE(shown.HasEnded());
    shown.Update();
    EXPECT_TRUE(shown.HasEnded());
    EXPECT_EQ(dialogs.showing, nullptr) << "the exit question was withdrawn first";
    EXPECT_EQ(gModalScreenResult, 0);
    EXPECT_EQ(Flows(), Strings{"ingame"});
    shown.Update();
    EXPECT_EQ(Flows().size(), 1u) << "ended once";
}

TEST_F(IngredientScreenTest, TheRecipeBookIsMadeAndDestroyedByTheUpdateAndStopsTheIdleTime)
{
    // The second argument is the player, which the screen hands on to the book it makes.
    INGTarget& shown = Open(1, 1);
    shown.SetVariable("ING_ShowRecipes", "1");
    EXPECT_EQ(shown.GetRecipeBook(), nullptr) << "made by the update";
    shown.Update();
    ASSERT_NE(shown.GetRecipeBook(), nullptr);
    EXPECT_EQ(shown.GetRecipeBook()->GetPlayer(), 1u);
    // A single update of 700 exceeds the 600 that ends the screen in the idle test, so surviving
    // it shows that the open book holds the time.
    EFrameClock::sFrameTime = 700.0f;
    shown.Update();
    EXPECT_FALSE(shown.HasEnded()) << "no idle time while the book is open";
    // Without this, the update that destroys the book could count another 700 and end the screen
    // too.
    EFrameClock::sFrameTime = 0.0f;
    shown.GetRecipeBook()->SetVariable("RCP_Cancel", "1");
    ASSERT_NE(shown.GetRecipeBook(), nullptr) << "the owner destroys it outside the call";
    shown.Update();
    EXPECT_EQ(shown.GetRecipeBook(), nullptr);

    // Destroyed from outside with the book open: the book goes first and the screen's names with it.
    shown.SetVariable("ING_ShowRecipes", "1");
    shown.Update();
    ASSERT_NE(shown.GetRecipeBook(), nullptr);
    screen.reset();
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("RCP_TabIcon0"), 0u);
    EXPECT_EQ(INGTarget::GetLevelLimit(), 0) << "cleared with the screen";
}

TEST_F(IngredientScreenTest, TheLevelLimitKeepsIngredientsFromTheOffer)
{
    // The third argument is the level limit: 1 hides the level 2 ingredient, and a limit of 2 lets
    // it in, since the limit itself is included.
    INGTarget& shown = Open(1, 0, 1);
    EXPECT_EQ(ShowTab(shown, 3), (std::vector<s16>{4, 24, 26})) << "ingredient 2 (level 2) is not offered";
    // Destroys the screen that shown refers to, so only the new reference may be used from here
    // on.
    screen.reset();
    INGTarget& higher = Open(1, 0, 2);
    EXPECT_EQ(ShowTab(higher, 3), (std::vector<s16>{4, 24, 26, 2}));
    EXPECT_EQ(Ask(higher, "ING_exists"), "loaded");
    // The two counts add up to the ten tabs and match the split between three tabs of owned
    // ingredients and seven of bought ones.
    EXPECT_EQ(Ask(higher, "ING_GetTabCount1"), "3");
    EXPECT_EQ(Ask(higher, "ING_GetTabCount2"), "7");
    EXPECT_EQ(Ask(higher, "ING_GetMixOK"), "");
    EXPECT_EQ(Text(higher, "ING_Done"), "Done");
}

} // namespace ingtarget_test
