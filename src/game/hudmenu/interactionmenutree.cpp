// The phone's two-level interaction menu (see interactionmenutree.h).
#include "hudmenu/interactionmenutree.h"

#include "simulator/action.h"
#include "simulator/actionlist.h"

namespace {

using Entry = InteractionMenuTreeEntry;

// Entries below a group are chained through `child`, so the last one has none. The group must
// already have a first entry.
Entry* LastOfSubMenu(Entry* group)
{
    Entry* last = group->child;
    while (last->child)
        last = last->child;
    return last;
}

} // namespace

InteractionMenuTree::~InteractionMenuTree()
{
    // Each `child` chain is freed before its top-level entry, with the next links read before each
    // delete. The interactions are left alone.
    Entry* top = head;
    while (top) {
        Entry* nextTop = top->next;
        Entry* below = top->child;
        while (below) {
            Entry* nextBelow = below->child;
            delete below;
            below = nextBelow;
        }
        delete top;
        top = nextTop;
    }
    head = current = nullptr;
}

void InteractionMenuTree::Build(ActionList& interactions)
{
    if (!interactions.Head())
        return;
    // Entries point straight at the actions inside the list's nodes.
    for (ActionList::Node* node = interactions.Head(); node; node = node->next)
        Insert(&node->action);
    current = head;
}

void InteractionMenuTree::Insert(Action* interaction)
{
    if (!interaction)
        return;
    const RefWString& name = interaction->GetName();
    // The search starts at index 1, so a leading "/" makes no group. "Talk/About/Work" splits at 4
    // into the group "Talk" and the entry "About/Work".
    const u32 slash = name.Length() > 1 ? name.Find(u'/', 1) : RefWString::npos;
    Entry* entry = new Entry;
    if (slash == RefWString::npos) {
        entry->name = name;
        entry->interaction = interaction;
    } else {
        entry->name = name.Substr(0, slash);
        Entry* below = new Entry;
        below->name = name.Substr(slash + 1);
        below->interaction = interaction;
        below->parent = entry;
        below->prev = entry;
        entry->child = below;
        // A group of the same name gathers the entry. Only groups gather: a plain entry that happens to share
        // the name keeps its interaction and stays plain.
        for (Entry* group = head; group; group = group->next) {
            if (group->interaction || !group->child || group->name.Compare(entry->name) != 0)
                continue;
            Entry* last = LastOfSubMenu(group);
            last->child = below;
            below->prev = last;
            below->parent = group;
            // The spare group can go because `below` is already linked under the existing one, and
            // deleting an entry does not delete its child.
            delete entry;
            return;
        }
    }
    if (!head) {
        head = entry;
        return;
    }
    Entry* last = head;
    while (last->next)
        last = last->next;
    last->next = entry;
    entry->prev = last;
}

u32 InteractionMenuTree::CountFrom(const InteractionMenuTreeEntry* entry)
{
    u32 count = 0;
    // An entry with a parent continues through `child`, a top-level one through `next`. From the
    // second of three sub-menu entries the count is 2.
    for (; entry; entry = entry->parent ? entry->child : entry->next)
        ++count;
    return count;
}

InteractionMenuTreeEntry* InteractionMenuTree::GetNth(s32 n) const
{
    if (!current || n < 0)
        return nullptr;
    // Counting starts at the first entry of the level, not at `current`, so 0 gives the group's
    // first entry or `head`.
    Entry* entry = current->parent ? current->parent->child : head;
    for (s32 i = 0; entry && i < n; ++i)
        entry = entry->parent ? entry->child : entry->next;
    return entry;
}
