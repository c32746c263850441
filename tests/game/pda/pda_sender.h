// A message sender for the handheld's tests: an object database holding one person type with the given first
// and last names, installed as the game's database while the object lives.
#pragma once

#include <vector>

#include "../support/type_record.h"
#include "foundation/refstring.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"

namespace pdatest {

class SenderDatabase {
public:
    SenderDatabase(u32 typeId, const char16_t* first, const char16_t* last)
        : mRecord(objmtest::TypeSpec{.typeId = typeId, .kind = 2}.Record())
    {
        mDatabase.AddType(mRecord.data(), "sender", "file", nullptr, 1, nullptr);
        ObjectType* sender = mDatabase.FindTypeById(typeId);
        sender->SetNameString(RefWString(first));
        sender->SetAltNameString(RefWString(last));
        gObjectDatabase = &mDatabase;
    }
    ~SenderDatabase() { gObjectDatabase = nullptr; }
    SenderDatabase(const SenderDatabase&) = delete;
    SenderDatabase& operator=(const SenderDatabase&) = delete;

private:
    ObjectDatabase  mDatabase;
    std::vector<u8> mRecord;
};

} // namespace pdatest
