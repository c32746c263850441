// Stand-ins for the services the registry's start runs that are not built yet: each recorded.
#include "stubs/registry_startup_stub.h"

#include <new>

#include "memory/e_heap.h"
#include "stubs/objectservices.h"
#include "stubs/registry_ui_stub.h"

void ResetPrimitiveProfiling() { RegistryStubTrace("ResetPrimitiveProfiling"); }

ObjectRecordBlock* CreateObjectRecordBlock()
{
    RegistryStubTrace("CreateObjectRecordBlock");
    ObjectRecordBlock* block = new ObjectRecordBlock();
    block->description = KinDescription::Create(EHeap::GetMainHeap()->Alloc(KinDescription::kBytes, 0));
    return block;
}

void InitKinDescriptionForGender(KinDescription* description, u32 male)
{
    if (description)
        description->bytes[0] = male ? 1 : 2;
}
