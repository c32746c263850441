#include "text/e_stringmap.h"

#include <new>
#include "containers/e_listlinks.h"

namespace {

auto KeyOrder(const char* key)
{
    return [key](const EStringMapNode* node) { return EString::CompareNoCase(key, node->key.CStr()); };
}

} // namespace

EStringMap::EStringMap(const EStringMap& other) { Assign(other); }

EStringMapNode* EStringMap::Find(const char* key, uintptr_t* value) const
{
    EStringMapNode* node = mTree.Find<EStringMapNode>(KeyOrder(key));
    if (node != nullptr && value != nullptr)
        *value = node->value;
    return node;
}

EStringMapNode* EStringMap::FindFirst(const char* key, uintptr_t* value) const
{
    EStringMapNode* node = mTree.FindFirst<EStringMapNode>(KeyOrder(key));
    if (node != nullptr && value != nullptr)
        *value = node->value;
    return node;
}

uintptr_t EStringMap::Get(const char* key) const
{
    EStringMapNode* node = Find(key);
    return node != nullptr ? node->value : 0;
}

uintptr_t* EStringMap::At(const char* key)
{
    EStringMapNode* node = Find(key);
    if (node == nullptr)
        node = Insert(key, 0, false);
    return node != nullptr ? &node->value : nullptr;
}

EStringMapNode* EStringMap::Set(const char* key, uintptr_t value)
{
    EStringMapNode* node = Find(key);
    if (node != nullptr) {
        node->value = value;
        return node;
    }
    return Insert(key, value, false);
}

EStringMapNode* EStringMap::Insert(const char* key, uintptr_t value, bool allowDuplicates)
{
    ERbLinks* parent;
    bool asLeft;
    if (!mTree.FindSlot<EStringMapNode>(KeyOrder(key), allowDuplicates, &parent, &asLeft))
        return nullptr;
    EStringMapNode* node = new (std::nothrow) EStringMapNode;
    if (node == nullptr)
        return nullptr;
    node->value = value;
    node->key.Assign(key);
    mTree.Link(node, parent, asLeft);
    return node;
}

int EStringMap::Remove(const char* key)
{
    EStringMapNode* node = Find(key);
    if (node == nullptr)
        return 0;
    RemoveNode(node);
    return 1;
}

void EStringMap::RemoveNode(EStringMapNode* node)
{
    mTree.Unlink(node);
    delete node;
}

void EStringMap::Clear()
{
    EListLinks::DeleteAll(Last());
    mTree.Reset();
}

void EStringMap::ClearAndFreeValues()
{
    EListLinks::FreeValues(First());
    Clear();
}

u32 EStringMap::Count() const { return EListLinks::Count(First()); }

void EStringMap::InsertAll(const EStringMap& other, bool allowDuplicates)
{
    if (&other == this) {
        EStringMap copy(other);
        InsertAll(copy, allowDuplicates);
        return;
    }
    for (EStringMapNode* node = other.First(); node != nullptr; node = node->Next()) {
        if (allowDuplicates)
            Insert(node->key.CStr(), node->value, true);
        else
            Set(node->key.CStr(), node->value);
    }
}

void EStringMap::Assign(const EStringMap& other)
{
    if (&other == this)
        return;
    Clear();
    InsertAll(other, true);
}

EStringMapNode* EStringMap::NextSame(const EStringMapNode* node) const
{
    EStringMapNode* next = node->Next();
    if (next != nullptr && EString::CompareNoCase(next->key.CStr(), node->key.CStr()) == 0)
        return next;
    return nullptr;
}

void EStringMap::RemoveKeysOf(const EStringMap& other)
{
    if (&other == this) {
        Clear();
        return;
    }
    for (EStringMapNode* node = other.First(); node != nullptr; node = node->Next())
        while (Remove(node->key.CStr()) != 0) {
        }
}

int EStringMap::Equals(const EStringMap& other) const
{
    EStringMapNode* a = First();
    EStringMapNode* b = other.First();
    for (; a != nullptr && b != nullptr; a = a->Next(), b = b->Next())
        if (a->value != b->value || EString::CompareNoCase(a->key.CStr(), b->key.CStr()) != 0)
            return 0;
    return a == nullptr && b == nullptr ? 1 : 0;
}
