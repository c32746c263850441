// Neighbour records on a lot for the neighbour and wants-and-fears tests: the object module's fixture with a
// neighbourhood published, a want/fear database whose wants a test defines (wftest::Book), person types
// with or without a character description, and the stand-ins' shared state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/random.h"
#include "objectmodule_fixture.h"
#include "simulator/core/recon.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/wantsfears.h"
#include "ui/base/hudlink.h"
#include "simulator/world/relationshiptuning.h"
#include "../../support/marker_hooks_double.h"
#include "../../support/wantfear_builders.h"

namespace nbrtest {

// A character description supplied to a person type.
class OwnDescription : public DescriptionSource {
public:
    KinDescription* GetDescription() override { return &description; }
    KinDescription description{};
};

// A score descriptor: weights (bit 7 = required), flags, and the relationship, motive and result ranges.
struct Descriptor {
    u8  aspiration = 0, personality = 0, relationship = 0, mood = 0;
    u16 flags = 0;
    s8  relationLow = 0, relationHigh = 0, motiveLow = 0, motiveHigh = 0, resultLow = 10, resultHigh = 20;

    void WriteTo(u8* d) const
    {
        d[0] = aspiration;
        d[1] = personality;
        d[2] = relationship;
        d[3] = mood;
        d[4] = u8(flags);
        d[5] = u8(flags >> 8);
        d[6] = u8(relationLow);
        d[7] = u8(relationHigh);
        d[8] = u8(motiveLow);
        d[9] = u8(motiveHigh);
        d[10] = u8(resultLow);
        d[11] = u8(resultHigh);
    }
};

class NeighborTest : public objmtest::ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        ResetNeighborShared();
        gNeighborhood = &hood;
        book.Rebuild();
        Random::SetSeed(12345);
    }

    void TearDown() override
    {
        hood.Clear();
        ResetNeighborShared();
        book.Drop();
        ObjectModuleTest::TearDown();
    }

    static void ResetNeighborShared()
    {
        gHUDLink = nullptr;
        gWantsDisplaySuppressed = 0;
        MarkerHooksDouble::Reset();
        MarkerHooksDouble::Install();
        ResetRelationshipTuning();
        Neighbor::SetHooks(NeighborHooks{});
    }

    // A person type, with a character description unless told otherwise.
    ObjectType* PersonType(u32 typeId, bool described = true)
    {
        ObjectType* type = AddType({.typeId = typeId, .kind = 2});
        if (described) {
            descriptions.push_back(std::make_unique<OwnDescription>());
            type->SetDescriptionSource(descriptions.back().get());
        }
        return type;
    }

    Neighbor* AddNeighbor(u32 typeId, bool described = true)
    {
        return hood.AddNeighborForType(PersonType(typeId, described));
    }

    // A family with the number and the persons' records as members.
    Family* AddFamily(s32 number, const std::vector<u32>& members)
    {
        Family* family = hood.CreateFamily();
        family->SetNumber(number);
        for (u32 personId : members)
            EXPECT_EQ(hood.AddFamilyMember(hood.FindNeighborByPersonId(personId), family), 0);
        return family;
    }

    // A want (fear for kind 128) of its own category, scoring 11 for anyone, with icon 0x1000 + id; events
    // of category `id` match it. Call `book.Rebuild()` after editing what this answers.
    wftest::Want& Define(u16 id, u8 kind = 0)
    {
        book.CategoryOf(id).icon = 0x1000u + id;
        return book.Define(id, kind);
    }

    // Saves with a measure pass first, answers the bytes.
    template <class Save> static std::vector<u8> SaveBytes(Save save)
    {
        Recon measure;
        measure.InitMeasure();
        save(measure);
        std::vector<u8> bytes(measure.GetPosition());
        Recon recon;
        recon.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        save(recon);
        EXPECT_EQ(recon.GetError(), 0);
        return bytes;
    }

    Neighborhood hood;
    wftest::Book book;
    std::vector<std::unique_ptr<OwnDescription>> descriptions;
};

} // namespace nbrtest
