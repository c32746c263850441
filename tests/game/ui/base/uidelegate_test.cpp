// Bound member callbacks: virtual members resolved at call time, unbound delegates, identity by address,
// members of a base that does not start the object, and copies.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/base/uidelegate.h"

namespace {

// Exercises UIDelegate on small local classes whose members record what reached them: the name
// passed, a call count, the `this` pointer and the selection. The tests bind a member and, where
// they call through the delegate, read those records back from the object itself. Screen and
// MainMenu return different strings from GetVariable, so the answer tells which override ran.
// LoadScreen puts another base ahead of DialogData, so a call that skipped the pointer adjustment
// would record the wrong address.
struct Screen {
    virtual ~Screen() = default;
    virtual char* GetVariable(const char* name) { lastName = name; return const_cast<char*>("base"); }
    void          Plain() { ++plainCalls; }
    const char*   lastName = nullptr;
    int           plainCalls = 0;
};

struct MainMenu : Screen {
    char* GetVariable(const char* name) override { lastName = name; return const_cast<char*>("menu"); }
};

// A dialog-data base that does not start the screen object.
struct Padding {
    virtual ~Padding() = default;
    s64 words[3] = {1, 2, 3};
};
struct DialogData {
    virtual ~DialogData() = default;
    // Records `this` as the member sees it, which inside a LoadScreen is the address of the
    // DialogData part.
    void OnSelection(s32 selection) { seenThis = this; lastSelection = selection; }
    const void* seenThis = nullptr;
    s32         lastSelection = -1;
};
struct LoadScreen : Padding, DialogData {
    void Shown() {}
};

TEST(UIDelegate, AVirtualMemberResolvesToTheOverrideAtCallTime)
{
    MainMenu menu;
    Screen   plain;
    UIDelegate onMenu, onPlain;
    // The cast makes the object's type match the class named by the member pointer; virtual
    // dispatch still picks MainMenu's override.
    onMenu.Bind(static_cast<Screen*>(&menu), &Screen::GetVariable);
    onPlain.Bind(&plain, &Screen::GetVariable);
    EXPECT_STREQ(onMenu.CallGet("MMU_exists"), "menu");
    EXPECT_STREQ(menu.lastName, "MMU_exists");
    EXPECT_STREQ(onPlain.CallGet("x"), "base");
}

TEST(UIDelegate, ANullObjectGivesAnUnboundDelegate)
{
    UIDelegate empty;
    EXPECT_FALSE(empty.IsBound());
    UIDelegate nullObject;
    nullObject.Bind(static_cast<Screen*>(nullptr), &Screen::GetVariable);
    EXPECT_FALSE(nullObject.IsBound());
    EXPECT_NE(nullObject.invoker, nullptr);   // the invoker is set whatever the object
    Screen screen;
    UIDelegate bound;
    bound.Bind(&screen, &Screen::Plain);
    EXPECT_TRUE(bound.IsBound());
    bound.Clear();
    EXPECT_FALSE(bound.IsBound());
}

TEST(UIDelegate, ACopyCallsTheSameMemberOnTheSameObject)
{
    Screen screen;
    UIDelegate first;
    first.Bind(&screen, &Screen::Plain);
    const UIDelegate copy = first;
    copy.CallUpdate();
    first.CallUpdate();
    EXPECT_EQ(screen.plainCalls, 2);
    EXPECT_NE(&copy, &first);   // two records: holders that compare addresses see two delegates
}

TEST(UIDelegate, ABaseMemberIsCalledWithThisAtThatBase)
{
    LoadScreen screen;
    const void* base = static_cast<DialogData*>(&screen);
    // A fatal check, because with equal addresses the comparisons below would pass without any
    // adjustment.
    ASSERT_NE(base, static_cast<const void*>(&screen));   // the base does not start the object

    struct Case {
        const char* how;
        bool        throughBase;
    } cases[] = {{"named through the screen's class", false}, {"named through the base", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Cleared for each case, so the second cannot pass on the address left by the first.
        screen.seenThis = nullptr;
        UIDelegate onSelection;
        if (c.throughBase)
            onSelection.BindThroughBase<DialogData>(&screen, &DialogData::OnSelection);
        else
            onSelection.Bind(&screen, &LoadScreen::OnSelection);
        // The template arguments give the return type first, then the parameter type.
        onSelection.Call<void, s32>(2);
        EXPECT_EQ(screen.seenThis, base);
        EXPECT_EQ(screen.lastSelection, 2);
    }
    UIDelegate nullBase;
    nullBase.BindThroughBase<DialogData>(static_cast<LoadScreen*>(nullptr), &DialogData::OnSelection);
    EXPECT_FALSE(nullBase.IsBound());
}

} // namespace
