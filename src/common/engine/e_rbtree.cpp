/*
 * Keeps caller-owned nodes in a red-black tree that is also threaded in order through prev and
 * next. The caller finds the insertion point itself; Link attaches the node there as a red leaf,
 * splices it into the thread and lets InsertFixup repair the colours. Unlink takes a node out of
 * thread and tree, then calls RemoveFixup if a black node left its place. Rotations change only
 * tree links, since they keep the in-order sequence. An absent child is the shared sentinel gNil,
 * while the root's parent and the thread's ends are nullptr.
 */
#include "e_rbtree.h"

namespace {

constexpr u32 kBlack = 0;
constexpr u32 kRed = 1;

// One sentinel serves every tree, so it must stay black with null links. SetBlack and SetParent
// skip it for that reason, and Check tests it.
ERbLinks gNil = {nullptr, nullptr, nullptr, nullptr, nullptr, kBlack};

inline bool IsRed(const ERbLinks* n) { return n != &gNil && n->colour == kRed; }
inline void SetBlack(ERbLinks* n)
{
    if (n != &gNil)
        n->colour = kBlack;
}
inline void SetParent(ERbLinks* n, ERbLinks* parent)
{
    if (n != &gNil)
        n->parent = parent;
}

template <typename Links>
Links* Minimum(Links* n)
{
    while (n->left != &gNil)
        n = n->left;
    return n;
}

// Black height of a subtree, -1 when a rule is broken.
int CheckSubtree(const ERbLinks* n, const ERbLinks* parent)
{
    // An empty subtree counts as 1, so a lone black node gives 2 and a lone red node gives 1. A
    // failure on the right needs no test of its own, because -1 never equals a valid left height.
    if (n == &gNil)
        return 1;
    if (n->parent != parent)
        return -1;
    if (n->colour == kRed && (IsRed(n->left) || IsRed(n->right)))
        return -1;
    int l = CheckSubtree(n->left, n);
    int r = CheckSubtree(n->right, n);
    if (l < 0 || l != r)
        return -1;
    return l + (n->colour == kBlack ? 1 : 0);
}

} // namespace

ERbLinks* ERbTree::Nil() { return &gNil; }

// x->right must be a real node, since y->parent is written without a sentinel check. y takes x's
// place, x becomes y's left child, and y's old left subtree, whose keys lie between the two, moves
// under x.
void ERbTree::RotateLeft(ERbLinks* x)
{
    ERbLinks* y = x->right;
    x->right = y->left;
    SetParent(y->left, x);
    y->parent = x->parent;
    if (x->parent == nullptr)
        root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void ERbTree::RotateRight(ERbLinks* x)
{
    ERbLinks* y = x->left;
    x->left = y->right;
    SetParent(y->right, x);
    y->parent = x->parent;
    if (x->parent == nullptr)
        root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

// The chosen side of parent must be empty, because its link is overwritten. A null parent means
// the tree is empty, and asLeft is then ignored.
void ERbTree::Link(ERbLinks* node, ERbLinks* parent, bool asLeft)
{
    node->left = &gNil;
    node->right = &gNil;
    node->parent = parent;
    node->colour = kRed;
    if (parent == nullptr) {
        root = node;
        node->prev = nullptr;
        node->next = nullptr;
        first = last = node;
    } else if (asLeft) {
        parent->left = node;
        // The in-order predecessor of a new left leaf is its parent's predecessor.
        node->next = parent;
        node->prev = parent->prev;
        if (parent->prev != nullptr)
            parent->prev->next = node;
        else
            first = node;
        // Comes last because the lines above still need the old parent->prev to reach the
        // predecessor.
        parent->prev = node;
    } else {
        parent->right = node;
        node->prev = parent;
        node->next = parent->next;
        if (parent->next != nullptr)
            parent->next->prev = node;
        else
            last = node;
        parent->next = node;
    }
    InsertFixup(node);
}

// On entry the only rule that can be broken is a red z under a red parent, or a red root.
void ERbTree::InsertFixup(ERbLinks* z)
{
    while (z->parent != nullptr && IsRed(z->parent)) {
        ERbLinks* p = z->parent;
        ERbLinks* g = p->parent;          // a red parent is never the root
        if (p == g->left) {
            ERbLinks* uncle = g->right;
            // With a red uncle, recolouring keeps the black count of every path but may leave g
            // red under a red parent, so the check resumes two levels up.
            if (IsRed(uncle)) {
                p->colour = kBlack;
                uncle->colour = kBlack;
                g->colour = kRed;
                z = g;
                continue;
            }
            // An inner grandchild is first rotated to the outside. z then names the old parent, so
            // p has to be read again.
            if (z == p->right) {
                z = p;
                RotateLeft(z);
                p = z->parent;
            }
            p->colour = kBlack;
            g->colour = kRed;
            RotateRight(g);
        } else {
            ERbLinks* uncle = g->left;
            if (IsRed(uncle)) {
                p->colour = kBlack;
                uncle->colour = kBlack;
                g->colour = kRed;
                z = g;
                continue;
            }
            if (z == p->left) {
                z = p;
                RotateRight(z);
                p = z->parent;
            }
            // Adding 10, 20, 30 in turn arrives here with g = 10, p = 20 and z = 30: 20 turns
            // black, 10 turns red, and the rotation makes 20 the root over two red leaves. A black
            // p on top ends the loop.
            p->colour = kBlack;
            g->colour = kRed;
            RotateLeft(g);
        }
    }
    // Recolouring may have reached the root and left it red. Blackening it adds one to all paths
    // alike.
    root->colour = kBlack;
}

// Only the link from above and v's parent change; u keeps its own links, and moving u's children
// is up to the caller.
void ERbTree::Transplant(ERbLinks* u, ERbLinks* v)
{
    if (u->parent == nullptr)
        root = v;
    else if (u == u->parent->left)
        u->parent->left = v;
    else
        u->parent->right = v;
    SetParent(v, u->parent);
}

// The node is not freed and keeps its old links, so the caller may delete it afterwards.
void ERbTree::Unlink(ERbLinks* z)
{
    if (z->prev != nullptr)
        z->prev->next = z->next;
    else
        first = z->next;
    if (z->next != nullptr)
        z->next->prev = z->prev;
    else
        last = z->prev;

    // x moves into the vacated place and may be gNil, which records no parent, so its parent is
    // tracked separately.
    ERbLinks* x;
    ERbLinks* xParent;
    u32 removedColour = z->colour;
    if (z->left == &gNil) {
        x = z->right;
        xParent = z->parent;
        Transplant(z, z->right);
    } else if (z->right == &gNil) {
        x = z->left;
        xParent = z->parent;
        Transplant(z, z->left);
    } else {
        // The successor leaves its place and takes z's, with z's colour and links.
        ERbLinks* y = Minimum(z->right);
        // What matters is the colour lost at y's old place, since y takes over z's colour. As a
        // minimum, y has no left child, so x is its only possible child.
        removedColour = y->colour;
        x = y->right;
        // When y is z's own right child, x stays below y. Otherwise y is first cut out of its
        // place and adopts z's right subtree.
        if (y->parent == z) {
            xParent = y;
        } else {
            xParent = y->parent;
            Transplant(y, y->right);
            y->right = z->right;
            y->right->parent = y;
        }
        Transplant(z, y);
        y->left = z->left;
        y->left->parent = y;
        y->colour = z->colour;
    }
    if (removedColour == kBlack)
        RemoveFixup(x, xParent);
}

// Paths through x are one black node short. A red x makes up for it by turning black; at the root
// the shortage is common to all paths and disappears.
void ERbTree::RemoveFixup(ERbLinks* x, ERbLinks* xParent)
{
    while (x != root && !IsRed(x)) {
        if (x == xParent->left) {
            ERbLinks* w = xParent->right;
            // A red sibling is rotated above xParent, which gives x a black sibling for the cases
            // below.
            if (IsRed(w)) {
                w->colour = kBlack;
                xParent->colour = kRed;
                RotateLeft(xParent);
                w = xParent->right;
            }
            // Reddening w makes its side equally short, so the shortage moves up to xParent.
            if (!IsRed(w->left) && !IsRed(w->right)) {
                w->colour = kRed;
                x = xParent;
                xParent = x->parent;
            } else {
                // The last rotation needs a red child on w's far side, so a red near child is
                // rotated there first.
                if (!IsRed(w->right)) {
                    SetBlack(w->left);
                    w->colour = kRed;
                    RotateRight(w);
                    w = xParent->right;
                }
                w->colour = xParent->colour;
                xParent->colour = kBlack;
                SetBlack(w->right);
                RotateLeft(xParent);
                // The black count is restored, and setting x to root ends the loop.
                x = root;
            }
        } else {
            ERbLinks* w = xParent->left;
            if (IsRed(w)) {
                w->colour = kBlack;
                xParent->colour = kRed;
                RotateRight(xParent);
                w = xParent->left;
            }
            if (!IsRed(w->right) && !IsRed(w->left)) {
                w->colour = kRed;
                x = xParent;
                xParent = x->parent;
            } else {
                if (!IsRed(w->left)) {
                    SetBlack(w->right);
                    w->colour = kRed;
                    RotateLeft(w);
                    w = xParent->left;
                }
                w->colour = xParent->colour;
                xParent->colour = kBlack;
                SetBlack(w->left);
                RotateRight(xParent);
                x = root;
            }
        }
    }
    SetBlack(x);
}

// Returns the black height, which is 1 for an empty tree, or -1 when the links, colours or thread
// disagree.
int ERbTree::Check() const
{
    if (root != &gNil && (root->parent != nullptr || root->colour != kBlack))
        return -1;
    if (gNil.colour != kBlack || gNil.left != nullptr || gNil.right != nullptr || gNil.parent != nullptr)
        return -1;
    // The thread must list the tree's in-order walk, with consistent back links.
    const ERbLinks* expected = root == &gNil ? nullptr : Minimum(root);
    const ERbLinks* prev = nullptr;
    for (const ERbLinks* n = first; n != nullptr; n = n->next) {
        if (n != expected || n->prev != prev)
            return -1;
        prev = n;
        // In-order successor through the tree.
        if (n->right != &gNil) {
            expected = Minimum(n->right);
        } else {
            const ERbLinks* c = n;
            const ERbLinks* p = n->parent;
            // Climbing out of right children ends at the first ancestor reached from its left,
            // which is the successor, or at null after the last node.
            while (p != nullptr && c == p->right) {
                c = p;
                p = p->parent;
            }
            expected = p;
        }
    }
    // Catches a thread that stops before the tree's last node, or a stale last pointer.
    if (expected != nullptr || prev != last)
        return -1;
    return CheckSubtree(root, nullptr);
}
