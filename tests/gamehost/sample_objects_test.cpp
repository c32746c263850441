// The sample disc's object data as the generator writes it ("KinsObjects" and "CreateAKin"), read back
// through the game's own object database: every person of neighborhood.txt is a person type under its id,
// named by its NPC record, and the first is the template of person types.
#include <gtest/gtest.h>

#include <string>

#include "foundation/refstring.h"
#include "objectdata_test_support.h"
#include "sample_disc_support.h"
#include "sample_objects.h"
#include "simulator/objectdata/objecttype.h"

namespace {

class SampleObjects : public objtest::ObjectDataFixture {
protected:
    // The generator's two quick data on a scratch disc, and a database initialised from them as the game's
    // simulator start-up does.
    void LoadGenerated()
    {
        const auto resources = sampletest::SampleResources();
        disctest::Archive quick;
        for (const sampledisc::Resource& r : resources)
            if (std::string(r.set) == "quickdatas" &&
                (r.id == ECrc32::OfIdentifier("KinsObjects") || r.id == ECrc32::OfIdentifier("CreateAKin")))
                quick.Add(r.id, r.bytes);
        disctest::Archive trees;
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", quick.Table()},
                                                         {"quilltreesets", trees.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", quick.bytes);
        disc.Put("DATA/QUILLTRE.ARC", trees.bytes);
        ERQuickData::InstallReader();
        ERQuillTreeSet::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gQuillTreeSetSet.Init("quilltreesets");
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
    }

    static std::string Narrow(const RefWString& text)
    {
        std::string out;
        for (u32 i = 0; i < text.Length(); ++i)
            out.push_back(char(text.CStr()[i]));
        return out;
    }
};

TEST_F(SampleObjects, EveryPersonOfTheNeighbourhoodIsAPersonTypeNamedByItsNpcRecord)
{
    sampledisc::NeighborhoodSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(SAMPLE_DISC_SOURCES, &source, &problem)) << problem;
    ASSERT_GE(source.people.size(), 2u);
    LoadGenerated();
    ASSERT_NE(gObjectDatabase, nullptr);
    EXPECT_EQ(gObjectDatabase->GetTypeCount(), source.people.size());
    for (const auto& person : source.people) {
        SCOPED_TRACE(person.name);
        ObjectType* type = gObjectDatabase->FindTypeById(person.personId);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->IsPerson());
        EXPECT_NE(type->GetNpcRecord(), nullptr);
        EXPECT_TRUE(type->HasNameString());
        EXPECT_EQ(Narrow(type->GetNameString()), person.name);
        EXPECT_EQ(std::string(type->GetName()), sampledisc::PersonSourceName(person.personId));
    }
    // The global source and the template of person types are found.
    EXPECT_NE(gObjectDatabase->GetGlobalFile(), nullptr);
    ASSERT_NE(gObjectDatabase->GetTemplateDefinition(), nullptr);
    EXPECT_EQ(gObjectDatabase->GetTemplateDefinition()->Field32(Objd::kTypeId), source.people.front().personId);
}

} // namespace
