/*
 * Keeps u32 keys with pointer-sized values in an ordered tree whose nodes can also be walked as a
 * list. Lookups and inserts share one key order, and an insert first finds its slot, then links a
 * new node there. The map owns its nodes but not what the values point to; only ClearAndFreeValues
 * releases those.
 */
#include "containers/e_map.h"

#include <new>
#include "containers/e_listlinks.h"

namespace {

// Keys compare as unsigned numbers.
auto KeyOrder(u32 key)
{
    // Compares instead of subtracting, because 1 - 0xFFFFFFFF wraps to 2 and would sort the
    // smaller key last.
    return [key](const EMapNode* node) { return key < node->key ? -1 : key > node->key ? 1 : 0; };
}

} // namespace

EMap::EMap(const EMap& other) { Assign(other); }

EMapNode* EMap::Find(u32 key, uintptr_t* value) const
{
    EMapNode* node = mTree.Find<EMapNode>(KeyOrder(key));
    if (node != nullptr && value != nullptr)
        *value = node->value;
    return node;
}

EMapNode* EMap::FindFirst(u32 key, uintptr_t* value) const
{
    EMapNode* node = mTree.FindFirst<EMapNode>(KeyOrder(key));
    if (node != nullptr && value != nullptr)
        *value = node->value;
    return node;
}

// A missing key and a stored 0 both answer 0; Find tells them apart.
uintptr_t EMap::Get(u32 key) const
{
    EMapNode* node = Find(key);
    return node != nullptr ? node->value : 0;
}

// Adds a missing key with value 0, so null means the node could not be allocated. The pointer
// leads into the node and dies with it.
uintptr_t* EMap::At(u32 key)
{
    EMapNode* node = Find(key);
    if (node == nullptr)
        node = Insert(key, 0, false);
    return node != nullptr ? &node->value : nullptr;
}

EMapNode* EMap::Set(u32 key, uintptr_t value)
{
    EMapNode* node = Find(key);
    if (node != nullptr) {
        node->value = value;
        return node;
    }
    return Insert(key, value, false);
}

EMapNode* EMap::Insert(u32 key, uintptr_t value, bool allowDuplicates)
{
    ERbLinks* parent;
    bool asLeft;
    // Null is returned both for a refused duplicate and for a failed allocation.
    if (!mTree.FindSlot<EMapNode>(KeyOrder(key), allowDuplicates, &parent, &asLeft))
        return nullptr;
    EMapNode* node = new (std::nothrow) EMapNode;
    if (node == nullptr)
        return nullptr;
    node->key = key;
    node->value = value;
    mTree.Link(node, parent, asLeft);
    return node;
}

int EMap::Remove(u32 key)
{
    EMapNode* node = Find(key);
    if (node == nullptr)
        return 0;
    RemoveNode(node);
    return 1;
}

void EMap::RemoveNode(EMapNode* node)
{
    mTree.Unlink(node);
    delete node;
}

void EMap::Clear()
{
    EListLinks::DeleteAll(Last());
    mTree.Reset();
}

void EMap::ClearAndFreeValues()
{
    // Values go first, since Clear deletes the nodes that hold them.
    EListLinks::FreeValues(First());
    Clear();
}

u32 EMap::Count() const { return EListLinks::Count(First()); }

void EMap::InsertAll(const EMap& other, bool allowDuplicates)
{
    if (&other == this) {
        EMap copy(other);                // merging a map into itself walks a snapshot
        InsertAll(copy, allowDuplicates);
        return;
    }
    // Without duplicates, values from the other map overwrite those already here.
    for (EMapNode* node = other.First(); node != nullptr; node = node->Next()) {
        if (allowDuplicates)
            Insert(node->key, node->value, true);
        else
            Set(node->key, node->value);
    }
}

void EMap::Assign(const EMap& other)
{
    // Clearing first would empty the source as well.
    if (&other == this)
        return;
    Clear();
    InsertAll(other, true);
}
