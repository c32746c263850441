/*
 * Keeps each map's nodes in a balanced red-black tree and, beside it, on a list in key order. Link
 * hangs a red leaf where FindSlot pointed, threads it next to its parent, and InsertFixup repairs
 * two reds in a row. Unlink takes a node off both structures and calls RemoveFixup when a black
 * node left its place. The repairs change colours and tree links but leave the thread alone, since
 * rotations keep key order.
 */
#include "containers/e_rbtree.h"

#include "containers/e_listlinks.h"

namespace {

constexpr u32 kBlack = 0;
constexpr u32 kRed = 1;

ERbLinks gNil = {nullptr, nullptr, nullptr, nullptr, nullptr, kBlack};

inline bool IsRed(const ERbLinks* n) { return n != &gNil && n->colour == kRed; }
inline void SetBlack(ERbLinks* n)
{
    if (n != &gNil)
        n->colour = kBlack;
}
// The sentinel has no single parent to record, so writes to it are skipped; this is why Unlink
// hands RemoveFixup the parent separately.
inline void SetParent(ERbLinks* n, ERbLinks* parent)
{
    if (n != &gNil)
        n->parent = parent;
}

// Needs a real node: the sentinel's left is null, not itself, so the loop would step onto null and
// read through it.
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
    if (n == &gNil)
        return 1;
    if (n->parent != parent)
        return -1;
    if (n->colour == kRed && (IsRed(n->left) || IsRed(n->right)))
        return -1;
    int l = CheckSubtree(n->left, n);
    int r = CheckSubtree(n->right, n);
    // Testing l alone is enough for failures: if only r is -1 the two differ.
    if (l < 0 || l != r)
        return -1;
    return l + (n->colour == kBlack ? 1 : 0);
}

} // namespace

ERbLinks* ERbTree::Nil() { return &gNil; }

ERbTree::Side ERbTree::Opposite(Side side) { return side == &ERbLinks::left ? &ERbLinks::right : &ERbLinks::left; }

// The child opposite `side` must be a real node, because its links are written. Its inner subtree
// sorts between y and x, so it can move under x.
void ERbTree::Rotate(ERbLinks* x, Side side)
{
    Side other = Opposite(side);
    ERbLinks* y = x->*other;
    x->*other = y->*side;
    SetParent(y->*side, x);
    // Reads x->parent, so it must run before that link is turned to y.
    Transplant(x, y);
    y->*side = x;
    x->parent = y;
}

void ERbTree::Link(ERbLinks* node, ERbLinks* parent, bool asLeft)
{
    node->left = &gNil;
    node->right = &gNil;
    node->parent = parent;
    // A red leaf adds no black height; only a red parent can now break a rule.
    node->colour = kRed;
    if (parent == nullptr)
        root = node;
    else if (asLeft)
        parent->left = node;
    else
        parent->right = node;
    // A new leaf is its parent's neighbour in key order: just before it as a left child, just after it
    // as a right one.
    ERbLinks* before = parent == nullptr ? nullptr : asLeft ? parent->prev : parent;
    EListLinks::LinkAfter(first, last, before, node);
    InsertFixup(node);
}

void ERbTree::InsertFixup(ERbLinks* z)
{
    while (z->parent != nullptr && IsRed(z->parent)) {
        ERbLinks* p = z->parent;
        ERbLinks* g = p->parent;          // a red parent is never the root
        Side near = p == g->left ? &ERbLinks::left : &ERbLinks::right;   // the side p hangs on
        Side far = Opposite(near);
        ERbLinks* uncle = g->*far;
        // Moving g's black down to both children keeps the black heights, but g may now clash with
        // a red parent, so the check resumes there.
        if (IsRed(uncle)) {
            p->colour = kBlack;
            uncle->colour = kBlack;
            g->colour = kRed;
            z = g;
            continue;
        }
        // Keys 10, 30, 20: 20 is the inner grandchild, so 30 is rotated down to the right and 20
        // becomes p, ready for the outer case.
        if (z == p->*far) {
            z = p;
            Rotate(z, near);
            p = z->parent;
        }
        // Keys 10, 20, 30: 20 turns black, 10 red, and rotating 10 left puts 20 on top.
        p->colour = kBlack;
        g->colour = kRed;
        Rotate(g, far);
    }
    // Recolouring may have reddened the root.
    root->colour = kBlack;
}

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

void ERbTree::Unlink(ERbLinks* z)
{
    EListLinks::Unlink(first, last, z);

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
        // z's colour stays in the tree on y, so the colour lost is the one at y's old place.
        removedColour = y->colour;
        x = y->right;
        if (y->parent == z) {
            // x moves along with y here, so its parent is y itself, not z.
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

// Paths through x are one black short, so the sibling w is always a real node.
void ERbTree::RemoveFixup(ERbLinks* x, ERbLinks* xParent)
{
    while (x != root && !IsRed(x)) {
        Side near = x == xParent->left ? &ERbLinks::left : &ERbLinks::right;   // the side x hangs on
        Side far = Opposite(near);
        ERbLinks* w = xParent->*far;
        // Rotating a red sibling up gives x a black one, which the cases below need.
        if (IsRed(w)) {
            w->colour = kBlack;
            xParent->colour = kRed;
            Rotate(xParent, near);
            w = xParent->*far;
        }
        // Reddening w makes both sides equally short, so the shortage moves up to the parent.
        if (!IsRed(w->left) && !IsRed(w->right)) {
            w->colour = kRed;
            x = xParent;
            xParent = x->parent;
        } else {
            // The red child is on the inner side; this rotation brings a red to the outer side for
            // the last step.
            if (!IsRed(w->*far)) {
                SetBlack(w->*near);
                w->colour = kRed;
                Rotate(w, far);
                w = xParent->*far;
            }
            w->colour = xParent->colour;
            xParent->colour = kBlack;
            SetBlack(w->*far);
            Rotate(xParent, near);
            // The shortage is settled; this ends the loop.
            x = root;
        }
    }
    // A red x absorbs the missing black.
    SetBlack(x);
}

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
            while (p != nullptr && c == p->right) {
                c = p;
                p = p->parent;
            }
            expected = p;
        }
    }
    if (expected != nullptr || prev != last)
        return -1;
    return CheckSubtree(root, nullptr);
}
