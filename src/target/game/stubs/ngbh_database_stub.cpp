// Stand-in neighbourhood chunks of the object database: the user-made person types ('User', with their
// thumbnails) and the per-type attribute arrays ('TATT'). Until the database writes and reads them, each
// call is counted (stubs/ngbh_records_stub.h), nothing is read or written, and each answers 0.
#include "simulator/objectdata/objectdatabase.h"
#include "stubs/ngbh_records_stub.h"

s32 ObjectDatabase::LoadUserTypes(ResFile&)
{
    ++gNgbhStubs.loadUserTypes;
    return 0;
}

s32 ObjectDatabase::SaveUserTypes(ResFile&)
{
    ++gNgbhStubs.saveUserTypes;
    return 0;
}

s32 ObjectDatabase::LoadTypeAttributes(ResFile&)
{
    ++gNgbhStubs.loadTypeAttributes;
    return 0;
}

s32 ObjectDatabase::SaveTypeAttributes(ResFile&)
{
    ++gNgbhStubs.saveTypeAttributes;
    return 0;
}
