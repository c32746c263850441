// The debug item list: pushing keeps both ends and the count right, removing unlinks from any place and
// leaves the removed item's own links, and an empty list or an item that is not in the list changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/e_debugitemlist.h"
#include "text/e_format.h"

namespace debugitemlist_test {

class NamedItem : public EDebugValueItem {
public:
    explicit NamedItem(const char* name) : mName(name) {}
    void GetName(char* buffer, u32 size) const override { ESnprintf(buffer, size, "%s", mName); }
    void GetValueText(char* buffer, u32 size) const override { ESnprintf(buffer, size, "0"); }
    void Step(s32) override {}
    void StepBy(s32, f32) override {}

    const char* mName;
};

using Items = std::vector<const EDebugValueItem*>;

Items Forward(const EDebugItemList& list)
{
    Items out;
    for (const EDebugValueItem* at = list.GetHead(); at; at = at->mNext)
        out.push_back(at);
    return out;
}

Items Backward(const EDebugItemList& list)
{
    Items out;
    for (const EDebugValueItem* at = list.GetTail(); at; at = at->mPrevious)
        out.insert(out.begin(), at);
    return out;
}

TEST(DebugItemList, RemovingTheMiddleItemLinksItsNeighbours)
{
    EDebugItemList list;
    NamedItem a("a"), b("b"), c("c");
    for (NamedItem* item : {&a, &b, &c})
        list.PushBack(item);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Forward(list), (Items{&a, &b, &c}));
    EXPECT_EQ(Backward(list), Forward(list));

    list.Remove(&b);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &c);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(a.mNext, &c);
    EXPECT_EQ(c.mPrevious, &a);
    EXPECT_EQ(a.mPrevious, nullptr);
    EXPECT_EQ(c.mNext, nullptr);
    EXPECT_EQ(b.mPrevious, &a) << "the removed item's own links are left as they were";
    EXPECT_EQ(b.mNext, &c);
}

TEST(DebugItemList, RemovingTheEndsMovesHeadAndTail)
{
    EDebugItemList list;
    NamedItem a("a"), b("b"), c("c");
    for (NamedItem* item : {&a, &b, &c})
        list.PushBack(item);
    list.Remove(&a);
    EXPECT_EQ(Forward(list), (Items{&b, &c}));
    EXPECT_EQ(b.mPrevious, nullptr);
    list.Remove(&c);
    EXPECT_EQ(Forward(list), (Items{&b}));
    EXPECT_EQ(Backward(list), (Items{&b}));
    EXPECT_EQ(b.mNext, nullptr);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(DebugItemList, RemovingTheOnlyItemEmptiesTheList)
{
    EDebugItemList list;
    NamedItem a("a");
    list.PushBack(&a);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &a);
    list.Remove(&a);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(DebugItemList, RemoveOnAnEmptyListChangesNothing)
{
    EDebugItemList list;
    NamedItem a("a"), b("b");
    a.mNext = &b;   // links of an item that was in some list once
    list.Remove(&a);
    list.Remove(nullptr);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(a.mNext, &b);
}

TEST(DebugItemList, AnItemThatIsNotInTheListChangesNothing)
{
    EDebugItemList list, other;
    NamedItem a("a"), b("b"), stray("stray"), x("x"), elsewhere("elsewhere");
    list.PushBack(&a);
    list.PushBack(&b);
    other.PushBack(&x);
    other.PushBack(&elsewhere);

    list.Remove(&stray);       // never pushed: its links are empty, as the head's previous is
    list.Remove(&elsewhere);   // in another list: its previous is not in this one
    list.Remove(&b);
    list.Remove(&b);           // already removed: its links still name a
    EXPECT_EQ(Forward(list), (Items{&a}));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Forward(other), (Items{&x, &elsewhere}));
    EXPECT_EQ(Backward(other), Forward(other));
}

TEST(DebugItemList, TheEnginesListStartsEmpty)
{
    EXPECT_EQ(gDebugItemList.GetHead(), nullptr);
    EXPECT_EQ(gDebugItemList.GetCount(), 0);
}

} // namespace debugitemlist_test
