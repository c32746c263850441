// The recipe book: its pages and rows as the movie reads them, the icons of locked, new and unlocked recipes
// and of each preparation kind, the recipe dialog with its summed effects, the new marks it clears in the
// household's record, the help that holds cancel back, and its end told to its owner.
#include <gtest/gtest.h>

#include "cooking_fixture.h"

namespace recipebook_test {

using cooking_fixture::CookingWorld;
using cooking_fixture::SmallIcon;

// Counts the calls instead of only noting one, so a test can tell "told once" from "told again".
class Owner : public RecipeBookListener {
public:
    void OnRecipeBookClosed() override { ++closed; }
    s32 closed = 0;
};

class RecipeBookTest : public CookingWorld {
protected:
    // The household's own record, which a book reads when it opens. Unlocks therefore have to be
    // made before OpenBook; a later change does not reach the recipe list of a book already open.
    UnlockRegistry& Unlocks() { return *household->GetTable(); }
    // Recipe number n (1-based) unlocked, and new when asked.
    void Unlock(s32 number, bool isNew = false)
    {
        Unlocks().Unlock(0, number);
        // The new mark is written in both cases, so the result does not depend on what Unlock does
        // with it.
        Unlocks().SetNew(0, number, isNew ? 1 : 0);
    }
    RCPTarget& OpenBook(u32 player = 0)
    {
        // The new book is built before the old one is destroyed, and a book's destructor takes its
        // names out of the registries. A test that opens a second book therefore resets the first
        // beforehand.
        book = std::make_unique<RCPTarget>(&owner, player);
        return *book;
    }
    // The book as its movie opens it: the tab count read, then the tab shown.
    RCPTarget& OnTab(u32 tab)
    {
        // The count has to be asked for first: a tab change that comes before it is ignored and
        // the book would stay on tab 0.
        RCPTarget& shown = OpenBook();
        Ask(shown, "RCP_GetTabCount");
        shown.SetVariable("RCP_TabChanged", std::to_string(tab).c_str());
        return shown;
    }
    Owner owner;
};

TEST_F(RecipeBookTest, TabsAndRowsFollowTheCountTheMovieRead)
{
    RCPTarget& shown = OpenBook();
    EXPECT_EQ(Ask(shown, "RCP_exists"), "loaded");
    shown.SetVariable("RCP_TabChanged", "3");
    EXPECT_EQ(shown.GetCurrentTab(), 0u) << "ignored before the movie read the count";
    EXPECT_EQ(Ask(shown, "RCP_GetTabCount"), "8");

    // Tabs are held to 0..7 and show three recipes each: "9" becomes tab 7, whose first recipe is
    // 7 * 3 = 21 counted from 0, shown as number 22. "-4" becomes tab 0.
    struct Case {
        const char* tab;
        u32         current;
        const char* numbers[3];
    } cases[] = {
        {"9", 7, {"22", "23", "24"}},
        {"5", 5, {"16", "17", "18"}},
        {"2", 2, {"7", "8", "9"}},
        {"-4", 0, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        shown.SetVariable("RCP_TabChanged", c.tab);
        EXPECT_EQ(shown.GetCurrentTab(), c.current) << c.tab;
        EXPECT_EQ(shown.GetFirstRecipe(), c.current * 3);
        EXPECT_EQ(Text(shown, "RCP_RecipeNum0"), c.numbers[0]) << c.tab;
        EXPECT_EQ(Text(shown, "RCP_RecipeNum1"), c.numbers[1]);
        EXPECT_EQ(Text(shown, "RCP_RecipeNum2"), c.numbers[2]);
        // All tabs are checked each time, so the tab left behind must also have gone back to its
        // normal icon.
        for (u32 t = 0; t < RCPTarget::kTabs; ++t) {
            const std::string tabShape = "RCP_TabIcon" + std::to_string(t);
            EXPECT_EQ(Bound(tabShape.c_str()),
                      t == c.current ? RCPTarget::kTabIcons[t].current : RCPTarget::kTabIcons[t].normal);
        }
    }
    // Rows run 0 to 2, so there is no number for row 3.
    EXPECT_EQ(Text(shown, "RCP_RecipeNum3"), "(null)");
    // Only the state after the last value is checked: 1 is in range and is kept as it is, whatever
    // the two out-of-range values before it did.
    for (const char* value : {"5", "-1", "1"}) {
        shown.SetVariable("RCP_SelectionChanged", value);
    }
    EXPECT_EQ(shown.GetSelection(), 1u);
    shown.SetVariable("RCP_SelectionChanged", "5");
    EXPECT_EQ(shown.GetSelection(), 2u) << "a value above 2 selects the last row";
    shown.SetVariable("RCP_SelectionChanged", "-3");
    EXPECT_EQ(shown.GetSelection(), 0u) << "a negative value counts as 0";
    EXPECT_EQ(Text(shown, "RCP_DialogName"), "Recipes");
}

TEST_F(RecipeBookTest, TabFourShowsUnlockedLockedAndNewRecipesWithTheirKinds)
{
    // Tab 4 starts at 4 * 3 = 12 counted from 0, so its rows are recipes 13, 14 and 15. Recipe 14
    // is left alone and stays locked.
    Unlock(13);
    Unlock(15, true);
    RCPTarget& shown = OnTab(4);
    // Recipe 13: ingredients 4, 20, 24, 37 (all in the table), kind 4, unlocked.
    for (u32 c = 0; c < 4; ++c) {
        // The shape names end in the column and then the row: "RCP_ItemBack20" is column 2 of row
        // 0.
        const std::string back = "RCP_ItemBack" + std::to_string(c) + "0";
        EXPECT_EQ(Bound(back.c_str()), RCPTarget::kIngredientBack) << c;
    }
    EXPECT_EQ(Bound("RCP_ItemIng00"), SmallIcon(4));
    EXPECT_EQ(Bound("RCP_ItemIng30"), SmallIcon(37));
    EXPECT_EQ(Bound("RCP_ItemProc00"), 0xFF68C9A3u);
    EXPECT_EQ(Bound("RCP_ItemProc10"), 0x0598FCA0u);
    EXPECT_EQ(Bound("RCP_ItemPlus00"), 0x9F932AD0u);
    EXPECT_EQ(Bound("RCP_ItemPlus10"), 0x9F932AD0u);
    // One shape serves both marks: blank for the plain unlocked recipe 13, the lock for 14 and the
    // new mark for 15.
    EXPECT_EQ(Bound("RCP_ItemLocked0"), RCPTarget::kBlankIcon);
    // Ingredients 4 and 24 are both type 3, so the four ingredients have just the three types that
    // find the food.
    EXPECT_EQ(Text(shown, "RCP_RecipeName0"), "Baked stew") << "food 41 (types 3, 4, 5), kind 4's name";

    // Recipe 14: 2, 26, 47, 63, kind 3, locked.
    for (u32 c = 0; c < 4; ++c) {
        const std::string icon = "RCP_ItemIng" + std::to_string(c) + "1";
        EXPECT_EQ(Bound(icon.c_str()), 0x2EE2D2EAu) << c;
    }
    // A locked row shows one process icon and one plus sign here because kind 3 has one of each;
    // the second of both is blank.
    EXPECT_EQ(Bound("RCP_ItemProc01"), 0xE88D3840u);
    EXPECT_EQ(Bound("RCP_ItemProc11"), RCPTarget::kBlankIcon);
    EXPECT_EQ(Bound("RCP_ItemPlus01"), 0x9F932AD0u);
    EXPECT_EQ(Bound("RCP_ItemPlus11"), RCPTarget::kBlankIcon);
    EXPECT_EQ(Bound("RCP_ItemLocked1"), 0x88EE512Fu);
    // Ingredients 2 and 26 are type 3, 47 is type 4 and 63 is type 7, which is food 42; its name
    // at place 3 is the boiled one.
    EXPECT_EQ(Text(shown, "RCP_RecipeName1"), "Boiled soup") << "a locked recipe still names its food";

    // Recipe 15: 19, 35, 61 (column 3 unused), kind 6, new.
    EXPECT_EQ(Bound("RCP_ItemLocked2"), 0x332085A9u);
    EXPECT_EQ(Bound("RCP_ItemBack22"), RCPTarget::kIngredientBack);
    EXPECT_EQ(Bound("RCP_ItemBack32"), RCPTarget::kBlankIcon);
    EXPECT_EQ(Bound("RCP_ItemIng32"), RCPTarget::kBlankIcon);
    EXPECT_EQ(Bound("RCP_ItemProc02"), 0xA34D844Bu);
    // Types 1, 2 and 2 give food 43, whose name at place 6 is used for kind 6.
    EXPECT_EQ(Text(shown, "RCP_RecipeName2"), "Roast pie");
}

TEST_F(RecipeBookTest, EachKindShowsItsProcessIconsAndPlusSigns)
{
    // Recipe 1 is unlocked so that row 0 shows its kind's own icons and not the locked recipe's
    // placeholder.
    Unlock(1);
    for (s32 kind = 0; kind < RCPTarget::kKinds; ++kind) {
        // The old book goes first; the recipe list is static and outlives it, so the kind written
        // next is what the new book shows.
        book.reset();
        RCPTarget::Recipes()[0].kind = u32(kind);
        RCPTarget& shown = OpenBook();
        Ask(shown, "RCP_GetTabCount");
        shown.SetVariable("RCP_TabChanged", "0");
        const RCPTarget::KindLook& look = RCPTarget::kKindLooks[kind];
        // A process of 0 in the table means none, which the book shows as the blank icon.
        EXPECT_EQ(Bound("RCP_ItemProc00"), look.process[0] ? look.process[0] : RCPTarget::kBlankIcon) << kind;
        EXPECT_EQ(Bound("RCP_ItemProc10"), look.process[1] ? look.process[1] : RCPTarget::kBlankIcon) << kind;
        EXPECT_EQ(Bound("RCP_ItemPlus00"), look.plusSigns >= 1 ? RCPTarget::kPlusSign : RCPTarget::kBlankIcon);
        EXPECT_EQ(Bound("RCP_ItemPlus10"), look.plusSigns >= 2 ? RCPTarget::kPlusSign : RCPTarget::kBlankIcon);
    }
}

TEST_F(RecipeBookTest, AcceptingShowsTheFoodAndTheSummedEffectsOrRefusesALockedRecipe)
{
    Unlock(20);
    RCPTarget& shown = OnTab(6);   // recipes 19, 20, 21
    shown.SetVariable("RCP_SelectionChanged", "1");
    // Throws away the sounds made so far, so that the empty check below speaks only of accepting.
    TakeSounds();
    EXPECT_EQ(Text(shown, "RCP_RecipeName1"), "Omelette pie") << "recipe 20, kind 6";
    shown.SetVariable("RCP_Accept", "1");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.showing, &shown.GetDialog());
    EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().titleText.CStr())), "Omelette pie");
    // These are the effects of ingredients 34 and 20 added up: first 25 + 10 = 35, fourth -2 + 3 =
    // 1, second 0 - 5 = -5. The fourth is printed ahead of the second.
    EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().bodyText.CStr())), "hunger: 35\nbladder: 1\nenergy: -5");
    EXPECT_EQ(shown.GetDialog().number_of_selections, 1);
    EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().selectionText[0].CStr())), "OK");
    EXPECT_TRUE(TakeSounds().empty());

    // Forgets the first dialog, so an empty list afterwards proves that the locked recipe opened
    // none.
    dialogs.Reset();
    shown.SetVariable("RCP_SelectionChanged", "0");   // recipe 19, locked
    shown.SetVariable("RCP_Accept", "1");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(TakeSounds(), std::vector<u32>{RCPTarget::kSoundError});
}

TEST_F(RecipeBookTest, SelectingANewRecipeClearsItsMarkInTheRecord)
{
    Unlock(4, true);
    Unlock(5, true);
    // Tab 1 holds recipes 4, 5 and 6, found at places 3, 4 and 5 of the list.
    RCPTarget& shown = OnTab(1);
    EXPECT_EQ(RCPTarget::Recipes()[3].isNew, 1u);
    // Selecting a row clears its mark, not merely showing it: recipe 5 is on the same tab and
    // stays new.
    shown.SetVariable("RCP_SelectionChanged", "0");
    EXPECT_EQ(Unlocks().IsNew(0, 4), 0u) << "recipe 4 is item 4 of kind 0";
    EXPECT_EQ(Unlocks().IsNew(0, 5), 1u) << "not looked at yet";
    EXPECT_EQ(RCPTarget::Recipes()[3].isNew, 1u) << "the list keeps it until the next book";
    // A new book reads the record again, and only then does the list lose recipe 4's mark.
    book.reset();
    OpenBook();
    EXPECT_EQ(RCPTarget::Recipes()[3].isNew, 0u);
    EXPECT_EQ(RCPTarget::Recipes()[4].isNew, 1u);
}

TEST_F(RecipeBookTest, WithoutTheHouseholdEveryRecipeKeepsItsState)
{
    Unlock(1);
    // This book copies the unlock into the static list, which the next book finds there when it
    // has no household to read.
    OpenBook();
    EXPECT_EQ(RCPTarget::Recipes()[0].locked, 0u);
    book.reset();
    gNeighborhood = nullptr;
    RCPTarget& shown = OnTab(0);
    EXPECT_EQ(RCPTarget::Recipes()[0].locked, 0u) << "kept from the last book";
    EXPECT_EQ(RCPTarget::Recipes()[1].locked, 1u);
    shown.SetVariable("RCP_SelectionChanged", "0");   // no record: nothing to clear, nothing breaks
}

TEST_F(RecipeBookTest, CancelIsRefusedWhileTheHelpIsUpAndTheOwnerIsTold)
{
    RCPTarget& shown = OpenBook();
    shown.SetVariable("RCP_ShowHelp", "1");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(Narrow(std::u16string(shown.GetDialog().bodyText.CStr())), "How the book works");
    EXPECT_EQ(Ask(shown, "RCP_CancelEnabled"), "0");
    shown.SetVariable("RCP_Cancel", "1");
    EXPECT_EQ(owner.closed, 0);
    EXPECT_FALSE(shown.IsClosing());
    // Answering ends the help and lets cancel through again. The reset then empties the list of
    // shown dialogs, so that the last check sees only what happens after closing.
    dialogs.Answer(0);
    dialogs.Reset();
    EXPECT_EQ(Ask(shown, "RCP_CancelEnabled"), "1");
    shown.SetVariable("RCP_Cancel", "1");
    EXPECT_EQ(owner.closed, 1);
    EXPECT_TRUE(shown.IsClosing());
    shown.SetVariable("RCP_ShowHelp", "1");
    EXPECT_TRUE(dialogs.shown.empty()) << "no help once closing";
}

TEST_F(RecipeBookTest, SixHundredSecondsWithoutAHandledCommandCloseTheBook)
{
    RCPTarget& shown = OpenBook();
    Ask(shown, "RCP_GetTabCount");
    // Five updates of 100 seconds make 500, still under the limit; the sixth reaches 600 and
    // closes the book, because the unhandled command between them did not set the time back.
    EFrameClock::sFrameTime = 100.0f;
    for (s32 i = 0; i < 5; ++i)
        shown.Update();
    shown.SetVariable("RCP_TabsReady", "1");
    shown.Update();
    EXPECT_EQ(owner.closed, 1) << "an unhandled command does not count";
    EXPECT_TRUE(shown.HasEnded());
    shown.Update();
    EXPECT_EQ(owner.closed, 1) << "told once";

    book.reset();
    RCPTarget& again = OpenBook();
    Ask(again, "RCP_GetTabCount");
    for (s32 i = 0; i < 5; ++i)
        again.Update();
    // Without this command the next update would make 600 seconds; with it, the time stands at
    // only 100.
    again.SetVariable("RCP_TabChanged", "1");
    again.Update();
    EXPECT_FALSE(again.HasEnded()) << "a handled command starts the time again";
}

TEST_F(RecipeBookTest, TheBookOpensItsScreenAndTakesItsNamesAway)
{
    OpenBook(1);
    EXPECT_EQ(mScreens->IsScreenOpen(RCPTarget::kScreen), 1u);
    // The names are bound as soon as the book exists, but stay blank until a tab is shown.
    EXPECT_EQ(Bound("RCP_TabIcon5"), RCPTarget::kBlankIcon);
    EXPECT_EQ(UISoundRegistry::Get()->Find("RCP_SndError"), RCPTarget::kSoundError);
    book.reset();
    // Destroying the book only starts the screen's removal, while its picture and sound names are
    // gone at once.
    EXPECT_EQ(mScreens->IsScreenRemoving(RCPTarget::kScreen), 1u) << "closed";
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("RCP_TabIcon5"), 0u);
    EXPECT_EQ(UISoundRegistry::Get()->Find("RCP_SndError"), 0u);
}

} // namespace recipebook_test
