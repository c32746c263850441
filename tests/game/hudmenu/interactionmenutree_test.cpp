// The phone's two-level interaction menu: groups by the text before the first "/", sub-menus in list order,
// plain names never merged, the counts and n-th entries of a level, and names that do not split.
#include "hudmenu/interactionmenutree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "simulator/actionlist.h"

namespace interactionmenutree_test {

// A missing entry gives "(none)", so a failed comparison shows in the output and doesn't crash on
// null.
std::u16string Name(const InteractionMenuTreeEntry* entry)
{
    return entry ? std::u16string(entry->name.CStr(), entry->name.Length()) : u"(none)";
}

class InteractionMenuTreeTest : public heaptest::WithMainHeap {
protected:
    // Appends copies in the given order without clearing the list, so a second call adds to the
    // first. Names go in whole; splitting at the slash is left to Build.
    void Fill(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names) {
            Action action;
            action.SetName(name);
            list.PushBackCopy(action);
        }
    }
    // The interaction of the n-th node of the list.
    Action* Nth(s32 n)
    {
        ActionList::Node* node = list.Head();
        for (; node && n > 0; --n)
            node = node->next;
        return node ? &node->action : nullptr;
    }
    static std::vector<std::u16string> Level(InteractionMenuTreeEntry* first)
    {
        std::vector<std::u16string> names;
        // The links differ by level: top entries follow next, while entries inside a group, which
        // have a parent, are chained through child.
        for (InteractionMenuTreeEntry* e = first; e; e = e->parent ? e->child : e->next)
            names.push_back(Name(e));
        return names;
    }

    // Entries point at the actions inside the list's nodes, so the list is declared first and
    // outlives the tree.
    ActionList list;
    InteractionMenuTree tree;
};

TEST_F(InteractionMenuTreeTest, GroupsGatherTheirEntriesInListOrderAndPlainNamesStayApart)
{
    // Six names give five top entries. Both Eat names share the entry made by the first, while the
    // two plain Waves each keep their own.
    Fill({u"Eat/Snack", u"Wave", u"Eat/Meal", u"Talk/Joke/Bad", u"/Hidden", u"Wave"});
    tree.Build(list);
    ASSERT_EQ(tree.current, tree.head);
    EXPECT_EQ(Level(tree.head), (std::vector<std::u16string>{u"Eat", u"Wave", u"Talk", u"/Hidden", u"Wave"}));
    EXPECT_EQ(InteractionMenuTree::CountFrom(tree.head), 5u);

    InteractionMenuTreeEntry* eat = tree.head;
    EXPECT_EQ(eat->interaction, nullptr) << "a group runs nothing";
    EXPECT_EQ(Level(eat->child), (std::vector<std::u16string>{u"Snack", u"Meal"}));
    EXPECT_EQ(InteractionMenuTree::CountFrom(eat->child), 2u) << "a sub-menu counts only its own entries";
    EXPECT_EQ(eat->child->interaction, Nth(0));
    EXPECT_EQ(eat->child->child->interaction, Nth(2));
    // The first entry of a sub-menu leads back to its group through prev, later ones to the entry
    // before them.
    EXPECT_EQ(eat->child->prev, eat);
    EXPECT_EQ(eat->child->child->prev, eat->child);
    EXPECT_EQ(eat->child->child->parent, eat);
    EXPECT_EQ(eat->child->next, nullptr);

    InteractionMenuTreeEntry* talk = eat->next->next;
    EXPECT_EQ(Name(talk->child), u"Joke/Bad") << "further slashes stay in the entry's name";
    EXPECT_EQ(talk->prev, eat->next);
    EXPECT_EQ(talk->next->interaction, Nth(4)) << "a slash at the start does not split";

    // Counting from 0, Eat, Wave, Talk and /Hidden take 0 to 3, so 4 is the second Wave, made from
    // the list's node 5.
    EXPECT_EQ(tree.GetNth(4)->interaction, Nth(5)) << "the second Wave";
    EXPECT_EQ(tree.GetNth(5), nullptr);
    // current is the second entry here, yet GetNth counts from the start of that sub-menu.
    tree.current = eat->child->child;   // the phone went into Eat's sub-menu
    EXPECT_EQ(Name(tree.GetNth(0)), u"Snack");
    EXPECT_EQ(Name(tree.GetNth(1)), u"Meal");
    EXPECT_EQ(tree.GetNth(2), nullptr);
}

// Even when a group is the only top entry, index 0 is the group itself and not its first child,
// Home.
TEST_F(InteractionMenuTreeTest, ASingleGroupAnswersItselfAsTheLevelsFirstEntry)
{
    Fill({u"Call/Home", u"Call/Work"});
    tree.Build(list);
    EXPECT_EQ(tree.GetNth(0), tree.head);
    EXPECT_EQ(Name(tree.GetNth(0)), u"Call");
    EXPECT_EQ(tree.GetNth(1), nullptr);
    EXPECT_EQ(InteractionMenuTree::CountFrom(nullptr), 0u);
}

TEST_F(InteractionMenuTreeTest, AnEmptyListBuildsNothingAndAPlainEntryNeverGathersAGroupsEntries)
{
    tree.Build(list);
    EXPECT_EQ(tree.head, nullptr);
    EXPECT_EQ(tree.current, nullptr);
    EXPECT_EQ(tree.GetNth(0), nullptr);

    // The plain Call has an interaction of its own to run, so Call/Home gets a separate group
    // entry with the same name.
    Fill({u"Call", u"Call/Home"});
    tree.Build(list);
    EXPECT_EQ(Level(tree.head), (std::vector<std::u16string>{u"Call", u"Call"}));
    EXPECT_EQ(tree.head->child, nullptr) << "the plain entry stays plain";
    EXPECT_EQ(tree.head->interaction, Nth(0));
    EXPECT_EQ(Name(tree.head->next->child), u"Home");
}

} // namespace interactionmenutree_test
