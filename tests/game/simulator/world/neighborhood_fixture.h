// A neighbourhood over the object module's fixture: the database with the types a test adds, the module on
// a lot, a neighbourhood published as the global one, the game-flow and world-manager stand-ins and the
// registry hooks cleared, and byte builders for 'NGBH' and 'FAMI' records as the Recon stream stores them
// (a 12-byte blob header, then little-endian fields).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../../support/house_world.h"
#include "../../support/recon_bytes.h"
#include "objectmodule_fixture.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/world/worldmanager.h"

namespace ngbhtest {

using recontest::Bytes;
using recontest::LE;

// A Recon blob: the header (flag 0, version, type id; little-endian) and the record.
inline Bytes Blob(u32 typeId, u32 version, const Bytes& record)
{
    LE out;
    out.u32v(0).u32v(version).u32v(typeId).raw(record);
    return out.bytes;
}

// A 'FAMI' record.
struct FamilyRecord {
    s32              lot = 0;
    s32              order = 1;
    s32              money = 0;
    s32              property = 0;
    s32              friends = 0;
    u32              flags = 0;
    std::vector<u32> members;
    const char16_t*  name = u"Family";

    Bytes Record() const
    {
        LE out;
        out.u32v(u32(lot)).u32v(u32(order)).u32v(u32(money)).u32v(u32(property)).u32v(u32(friends)).u32v(flags);
        out.u32v(u32(members.size()));
        for (u32 id : members)
            out.u32v(id);
        out.wide(name);
        return out.bytes;
    }
};

// An 'NGBH' record: 36 values, the name and, when `borrowed` is given, the borrowed-from family.
inline Bytes NeighborhoodRecord(const std::vector<s16>& values, const char16_t* name, const u16* borrowed)
{
    LE out;
    for (s32 i = 0; i < kNeighborhoodValueCount; ++i)
        out.u16v(u16(size_t(i) < values.size() ? values[size_t(i)] : 0));
    out.wide(name);
    if (borrowed)
        out.u16v(*borrowed);
    return out.bytes;
}

class NeighborhoodTest : public objmtest::ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        services.Enter(neighborhood);
        manager = services.manager;
    }

    void TearDown() override
    {
        services.Leave();
        ObjectModuleTest::TearDown();
    }

    // Puts a chunk into the file as the file's own copy.
    static void Put(NghResFile& file, u32 type, s16 id, const Bytes& bytes)
    {
        ASSERT_TRUE(houseworld::PutChunk(file, type, id, bytes));
    }

    static Bytes ChunkBytes(NghResFile& file, u32 type, s16 id) { return houseworld::ChunkBytes(file, type, id); }

    // A person type and its neighbour record in the neighbourhood.
    Neighbor* AddPerson(u32 typeId)
    {
        ObjectType* type = database.FindTypeById(typeId);
        if (!type)
            type = AddType({.typeId = typeId, .kind = 2});
        return neighborhood.AddNeighborForType(type);
    }

    Family* AddFamily(s32 number, s32 order = 1, s32 lot = 0)
    {
        Family* family = neighborhood.CreateFamily();
        family->SetNumber(number);
        family->SetCreationOrder(order);
        family->SetLot(lot);
        neighborhood.SortFamilies();
        return family;
    }

    Neighborhood  neighborhood;
    houseworld::NeighborhoodServices services;
    WorldManager* manager = nullptr;
};

} // namespace ngbhtest
