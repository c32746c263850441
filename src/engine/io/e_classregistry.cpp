#include "io/e_classregistry.h"

#include "text/e_crc.h"

namespace {

// Constant-initialised, so static initialisers of any source file may register before this one's run.
EClassRecord* gTreeRoot = nullptr;
EClassRecord* gAllRecords = nullptr;
u32           gRegistrationCount = 0;

} // namespace

EClassRecord* EClassRecord::Register(EClassRecord* record, EClassCreateFn create, EClassConstructFn construct,
                                     EClassDestroyFn destroy, u16 version, const char* name,
                                     EClassRecord* parent)
{
    record->create = create;
    record->construct = construct;
    record->destroy = destroy;
    record->name = name;
    record->id = ECrc32::OfString(name);
    record->version = version;
    record->loadedVersion = -1;
    record->parent = parent == record ? nullptr : parent;
    ++gRegistrationCount;

    // Registering a record again (with another version) updates it in place: pushing it a second time
    // would link the all-records list into a cycle.
    for (EClassRecord* r = gAllRecords; r != nullptr; r = r->next)
        if (r == record)
            return record;
    record->next = gAllRecords;
    gAllRecords = record;

    // An unbalanced tree: records are few and registered once.
    EClassRecord** link = &gTreeRoot;
    while (*link != nullptr) {
        if ((*link)->id == record->id)
            return record;          // a duplicate id stays out of the tree
        link = record->id < (*link)->id ? &(*link)->left : &(*link)->right;
    }
    record->left = nullptr;
    record->right = nullptr;
    *link = record;
    return record;
}

EClassRecord* EClassRecord::FindById(u32 id)
{
    EClassRecord* node = gTreeRoot;
    while (node != nullptr && node->id != id)
        node = id < node->id ? node->left : node->right;
    return node;
}

bool EClassRecord::IsKindOf(const EClassRecord* record, const EClassRecord* base)
{
    for (const EClassRecord* r = record; r != nullptr; r = r->parent)
        if (r == base)
            return true;
    return false;
}

EClassRecord* EClassRecord::GetFirst() { return gAllRecords; }
u32           EClassRecord::GetRegistrationCount() { return gRegistrationCount; }
