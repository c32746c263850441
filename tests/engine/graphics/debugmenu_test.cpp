// The debug menu's entry list: appending and removing keep both ends and the count right, and an entry that
// is not in the list changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/e_debugmenu.h"
#include "text/e_format.h"

namespace {

// A minimal entry with a name and an integer value, enough to fill a list and to format a line.
class NamedItem : public EDebugValueItem {
public:
    explicit NamedItem(const char* name) : mName(name) {}
    void GetName(char* buffer, u32 size) const override { ESnprintf(buffer, size, "%s", mName); }
    void GetValueText(char* buffer, u32 size) const override { ESnprintf(buffer, size, "%d", mValue); }
    // Zero steps the value down by 1, other directions step it up by 1.
    void Step(s32 direction) override { mValue += direction ? 1 : -1; }
    void StepBy(s32, f32) override {}

    // The pointer is kept, not the text, so the string must outlive the item; the tests pass
    // literals.
    const char* mName;
    s32         mValue = 0;
};

std::vector<const EDebugValueItem*> Forward(const EDebugMenuList& list)
{
    std::vector<const EDebugValueItem*> out;
    for (const EDebugValueItem* at = list.first; at; at = at->mNext)
        out.push_back(at);
    return out;
}

// Walks from the last entry and inserts at the front, so the result reads in the same order as
// Forward. The two are equal only if both chains of links agree.
std::vector<const EDebugValueItem*> Backward(const EDebugMenuList& list)
{
    std::vector<const EDebugValueItem*> out;
    for (const EDebugValueItem* at = list.last; at; at = at->mPrevious)
        out.insert(out.begin(), at);
    return out;
}

TEST(DebugMenu, AppendLinksAtTheEndAndRemoveUnlinksFromAnyPlace)
{
    EDebugMenuList list;
    NamedItem a("a"), b("b"), c("c"), d("d");
    for (NamedItem* item : {&a, &b, &c, &d})
        EDebugMenu::Append(list, item);
    EXPECT_EQ(list.count, 4u);
    EXPECT_EQ(Forward(list), (std::vector<const EDebugValueItem*>{&a, &b, &c, &d}));
    EXPECT_EQ(Backward(list), Forward(list));

    // Each removal changes what the next one meets: without b the list is a, c, d, then c becomes
    // the first entry, and at last it is the only one.
    EDebugMenu::Remove(list, &b);   // middle
    EDebugMenu::Remove(list, &a);   // first
    EDebugMenu::Remove(list, &d);   // last
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(Forward(list), (std::vector<const EDebugValueItem*>{&c}));
    EXPECT_EQ(Backward(list), Forward(list));
    // A removed entry does not keep its old links, so it no longer points into the list.
    EXPECT_EQ(b.mNext, nullptr);
    EXPECT_EQ(b.mPrevious, nullptr);

    EDebugMenu::Remove(list, &c);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
}

TEST(DebugMenu, RemovingAnEntryThatIsNotInTheListChangesNothing)
{
    EDebugMenuList list, other;
    NamedItem a("a"), b("b"), stray("stray"), elsewhere("elsewhere"), x("x");
    EDebugMenu::Append(list, &a);
    EDebugMenu::Append(list, &b);
    EDebugMenu::Append(other, &x);
    EDebugMenu::Append(other, &elsewhere);

    EDebugMenu::Remove(list, &stray);
    // This entry has a previous link, but to x in the other list. Links alone do not show
    // membership, and following them here would damage the other list, which is checked below.
    EDebugMenu::Remove(list, &elsewhere);
    EDebugMenu::Remove(list, nullptr);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(Forward(list), (std::vector<const EDebugValueItem*>{&a, &b}));
    EXPECT_EQ(Forward(other), (std::vector<const EDebugValueItem*>{&x, &elsewhere}));

    // Here the entry does belong to a list, just not to the one passed in.
    EDebugMenuList empty;
    EDebugMenu::Remove(empty, &a);
    EXPECT_EQ(empty.count, 0u);
    EXPECT_EQ(list.first, &a) << "an empty list leaves the entry where it is";
}

TEST(DebugMenu, LineIsNameColonValueCutToTheBuffer)
{
    NamedItem item("speed");
    item.Step(1);
    item.Step(1);
    char line[32];
    EDebugMenu::FormatLine(item, line, sizeof(line));
    EXPECT_STREQ(line, "speed: 2");
    // The size includes the terminator: six bytes hold the five letters of the name, and the colon
    // and value are dropped.
    char small[6];
    EDebugMenu::FormatLine(item, small, sizeof(small));
    EXPECT_STREQ(small, "speed");
}

} // namespace
