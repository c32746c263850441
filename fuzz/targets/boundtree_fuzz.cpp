// Bounding trees in object graphs: "EBoundTreeNode" bodies (the box as two vectors, then the item and the two
// children as references; a body of another class version is not read) read through the object-graph reader
// from a storable stream and from a file stream; a node read is cloned (written and read again), and a
// graph that is a tree is deleted as one.
#include <cstring>
#include <set>
#include <string>

#include "fuzz_graphs.h"
#include "fuzz_target.h"
#include "io/e_storable.h"
#include "math/e_bound.h"

namespace {

// Every object a read makes, so that each input ends with none left whatever shape the graph had.
std::set<EStorable*> gLive;

// A node as the graph reader makes it, counted. It has no class record of its own: it is exactly an
// EBoundTreeNode to the reader, the writer and DeleteTree.
class CountedNode : public EBoundTreeNode {
public:
    CountedNode() { gLive.insert(this); }
    ~CountedNode() override { gLive.erase(this); }
};

// The plain storable a node's item or child may be.
class CountedStorable : public EStorable {
public:
    CountedStorable() { gLive.insert(this); }
    ~CountedStorable() override { gLive.erase(this); }
};

EStorable* CreateNode() { return new CountedNode(); }
EStorable* CreateStorable() { return new CountedStorable(); }

// Graphs hold nodes and plain storables only; the engine's other registered classes read as unknown.
void SetUp()
{
    for (EClassRecord* r = EClassRecord::GetFirst(); r; r = r->next) {
        if (r == &EBoundTreeNode::sClassRecord)
            r->create = CreateNode;
        else if (r == &EStorable::sClassRecord)
            r->create = CreateStorable;
        else
            r->create = nullptr;
    }
}

// The objects the child links reach from `node`, into `seen`; false when one is reached twice (the graph is
// not a tree).
bool CollectTree(EStorable* object, std::set<EStorable*>& seen)
{
    if (!object)
        return true;
    if (!seen.insert(object).second)
        return false;
    if (!EBoundTreeNode::IsNode(object))
        return true;
    EBoundTreeNode* node = static_cast<EBoundTreeNode*>(object);
    return CollectTree(node->child1, seen) && CollectTree(node->child2, seen);
}

void DestroyAll()
{
    while (!gLive.empty())
        delete *gLive.begin();
}

void Input(const u8* data, size_t size)
{
    // The first byte picks the stream kind; the rest is the graph.
    EStorable* root = fuzz::ReadGraph(data, size);
    if (root && !gLive.count(root))
        fuzz::Fail("the root is not an object the read made");

    if (EBoundTreeNode::IsNode(root)) {
        EBoundTreeNode* node = static_cast<EBoundTreeNode*>(root);
        EStorable* copy = EBoundTreeNode::Clone(node);
        if (!EBoundTreeNode::IsNode(copy) ||
            std::memcmp(static_cast<EBoundTreeNode*>(copy)->box.v, node->box.v, sizeof node->box.v) != 0)
            fuzz::Fail("a clone of a node is not a node with its box");
        std::set<EStorable*> tree;
        if (CollectTree(root, tree)) {
            EBoundTreeNode::DeleteTree(node);
            for (EStorable* gone : tree)
                if (gLive.count(gone))
                    fuzz::Fail("deleting a tree left one of its nodes or children");
        }
    }
    DestroyAll();
}

CountedNode* Node(f32 at)
{
    CountedNode* node = new CountedNode();
    for (u32 i = 0; i < 3; ++i) {
        node->box.v[i] = at - f32(i);
        node->box.v[3 + i] = at + f32(i);
    }
    return node;
}

void Seeds(const fuzz::Seeds& out)
{
    CountedNode* root = Node(0.0f);
    CountedNode* left = Node(1.0f);
    CountedNode* right = Node(2.0f);
    CountedStorable* item = new CountedStorable();
    root->child1 = left;
    root->child2 = right;
    left->item = item;
    right->child1 = new CountedStorable();   // a leaf that is not a node
    right->item = item;                      // items may be shared
    for (u8 kind : {0, 1}) {
        out.Add("tree-" + std::to_string(kind), fuzz::GraphInput(kind, root));
        out.Add("leaf-" + std::to_string(kind), fuzz::GraphInput(kind, left));
    }
    left->child1 = root;   // a cycle: not a tree
    out.Add("cycle-0", fuzz::GraphInput(0, root));
    DestroyAll();
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
