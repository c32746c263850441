// Stand-in costume table: made empty, loads counted.
#include "stubs/registry_costume_stub.h"

#include "stubs/registry_ui_stub.h"

CostumeTable::CostumeTable() { RegistryStubTrace("new CostumeTable"); }

CostumeTable::~CostumeTable() { RegistryStubTrace("delete CostumeTable"); }

u32 CostumeTable::Load()
{
    ++loads;
    return 1;
}
