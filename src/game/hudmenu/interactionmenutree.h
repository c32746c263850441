// The two-level menu the phone builds from a list of interactions: a name holding a "/" after its first
// character makes a group named by the text before the first "/" and, below it, an entry named by the rest
// (further "/" stay in it); entries sharing a group name gather under the first such group.
//
// Links, as the phone walks them: a top-level entry has `prev`/`next` along the top level, `parent` null and
// `child` the first entry of its sub-menu (null for a plain entry). An entry below a group has `parent` the
// group, `prev` the entry before it (the group for the first one), `next` null and `child` the next entry of
// the same sub-menu. The top level lists plain entries and groups in the order of their first interaction; a
// sub-menu its entries in list order; two interactions of the same plain name give two entries.
//
// The tree owns its entries, never the interactions (they belong to the list it was built from, which must
// outlive it). `current` is the entry at which the level being shown starts: `head` after a build from a
// non-empty list, null before. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class Action;
class ActionList;

struct InteractionMenuTreeEntry {
    InteractionMenuTreeEntry* prev   = nullptr;
    InteractionMenuTreeEntry* next   = nullptr;
    InteractionMenuTreeEntry* parent = nullptr;
    InteractionMenuTreeEntry* child  = nullptr;
    Action*                   interaction = nullptr;   // null for a group
    RefWString                name;

    virtual ~InteractionMenuTreeEntry() = default;
};

class InteractionMenuTree {
public:
    InteractionMenuTree() = default;
    ~InteractionMenuTree();
    InteractionMenuTree(const InteractionMenuTree&) = delete;
    InteractionMenuTree& operator=(const InteractionMenuTree&) = delete;

    // Inserts every interaction of the list in order, then `current` = `head`; an empty list does nothing.
    void Build(ActionList& interactions);
    void Insert(Action* interaction);

    // The entries from `entry` to the end of its level, the entry included; 0 for null.
    static u32 CountFrom(const InteractionMenuTreeEntry* entry);
    // The n-th entry (0-based) of the level `current` belongs to; null when the level is shorter, and on a tree
    // that was never built.
    InteractionMenuTreeEntry* GetNth(s32 n) const;

    InteractionMenuTreeEntry* head    = nullptr;
    InteractionMenuTreeEntry* current = nullptr;
};
