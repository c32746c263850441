// Stand-in type index and type references of the object database (see
// stubs/objm_database_stub.h and simulator/objectdata/objectdatabase.h).
#include "stubs/objm_database_stub.h"

#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"

// Streams object type references either as a 16-bit position in a shared id table or as a full
// 32-bit id. Positions mean something only against the table they were saved with, so
// SaveTypeIndex has to run before a save's references, not between them.
std::vector<u32> gTypeRefTable{0};

namespace {
constexpr u32 kPlaceholderTypeId = 0x3C08965F;
}

s32 ObjectDatabase::PrepareForModuleLoad(ResFile&) { return 0; }

s32 ObjectDatabase::SaveTypeIndex(ResFile&)
{
    gTypeRefTable.assign(1, 0);
    return 0;
}

void ObjectDatabase::StreamTypeRef(ObjectType*& type, Recon& stream, u32 compact, u32 version)
{
    if (version >= 47 && compact != 0) {
        s16 index = 0;
        if (stream.GetMode() != Recon::kLoad && type) {
            const u32 id = type->GetTypeId();
            // The search skips entry 0, which is what a null type is saved as. With {0, A, B},
            // saving B writes 2, and saving an unlisted C appends it and writes 3.
            size_t at = 1;
            while (at < gTypeRefTable.size() && gTypeRefTable[at] != id)
                ++at;
            if (at == gTypeRefTable.size())
                gTypeRefTable.push_back(id);
            index = s16(at);
        }
        stream.StreamShorts(&index, 1);
        if (stream.GetMode() == Recon::kLoad) {
            type = index >= 0 && size_t(index) < gTypeRefTable.size() ? FindTypeById(gTypeRefTable[size_t(index)])
                                                                       : nullptr;
            if (!type)
                type = FindTypeById(kPlaceholderTypeId);
        }
        return;
    }
    // Older versions and non-compact references carry the id itself; here an unknown id gets no
    // placeholder.
    u32 id = stream.GetMode() != Recon::kLoad && type ? type->GetTypeId() : 0;
    stream.StreamWords(&id, 1);
    if (stream.GetMode() == Recon::kLoad)
        type = FindTypeById(id);
}
