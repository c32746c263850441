// The sample disc's object data as the generator writes it ("KinsObjects" and "CreateAKin"), read back
// through the game's own object database: every person of neighborhood.txt is a person type under its id,
// named by its NPC record, and the first is the template of person types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/e_rdataset.h"
#include "foundation/refstring.h"
#include "objectdata_test_support.h"
#include "sample_disc_support.h"
#include "sample_objects.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/typeattributes.h"

namespace {

class SampleObjects : public objtest::ObjectDataFixture {
protected:
    void TearDown() override
    {
        if (gDatasetSet.IsInitialised())
            gDatasetSet.Shutdown();
        objtest::ObjectDataFixture::TearDown();
        TreeSource::SetCacheHooks({});   // the node cache installs itself only in the cases that ask for it
    }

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
        for (const sampledisc::Resource& r : resources)
            if (std::string(r.set) == "quilltreesets")
                trees.Add(r.id, r.bytes);
        disctest::Archive datasets;
        for (const sampledisc::Resource& r : resources)
            if (std::string(r.set) == "datasets")
                datasets.Add(r.id, r.bytes);
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", quick.Table()},
                                                         {"quilltreesets", trees.Table()},
                                                         {"datasets", datasets.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", quick.bytes);
        disc.Put("DATA/QUILLTRE.ARC", trees.bytes);
        disc.Put("DATA/DATASETS.ARC", datasets.bytes);
        ERQuickData::InstallReader();
        ERQuillTreeSet::InstallReader();
        ERDataset::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gQuillTreeSetSet.Init("quilltreesets");
        gDatasetSet.Init("datasets");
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

// The people's main tree is the event table's default, a global tree of trees.txt: read back through the
// game's tree lookup from each person type's own tree source, node for node as the source gives it.
TEST_F(SampleObjects, EveryPersonRunsTheMainTreeOfTheTreeSource)
{
    sampledisc::NeighborhoodSource people;
    std::vector<sampledisc::TreeSetSource> sets;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(SAMPLE_DISC_SOURCES, &people, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadTreeSources(SAMPLE_DISC_SOURCES, &sets, &problem)) << problem;
    const treetest::Tree* main = nullptr;
    for (const auto& set : sets)
        for (const auto& tree : set.trees)
            if (set.name == "global" && tree.id == TypeAttributes::kDefaultMainTree)
                main = &tree;
    ASSERT_NE(main, nullptr) << "trees.txt gives the global set the people's main tree";
    LoadGenerated();
    TreeLookup::Install();
    for (const auto& person : people.people) {
        SCOPED_TRACE(person.name);
        ObjectType* type = gObjectDatabase->FindTypeById(person.personId);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(TypeAttributes(type).Get(TypeAttributes::kMainTree), TypeAttributes::kDefaultMainTree);
        TreeSource* source = type->GetTreeSource();
        ASSERT_NE(source, nullptr);
        for (size_t n = 0; n < main->nodes.size(); ++n) {
            TreeNode node{};
            ASSERT_TRUE(TreeLookup::CopyNode(source, main->id, s32(n), &node)) << n;
            EXPECT_EQ(node.opcode, main->nodes[n].opcode) << n;
            EXPECT_EQ(node.trueTarget, main->nodes[n].trueTarget) << n;
            EXPECT_EQ(node.falseTarget, main->nodes[n].falseTarget) << n;
            for (int w = 0; w < 4; ++w)
                EXPECT_EQ(node.operands[w], main->nodes[n].operands[w]) << n << " word " << w;
        }
        TreeNode past{};
        EXPECT_FALSE(TreeLookup::CopyNode(source, main->id, s32(main->nodes.size()), &past)) << "no node more";
        EXPECT_EQ(source->FindTreeIdByName(main->name.c_str()), main->id);
    }
}

// The live-mode start empties the resource sets once the database has let go of its tree sets; the lot's
// preload data sets bring them back, so the people's main tree is found again.
TEST_F(SampleObjects, TheLotsPreloadDataSetsBringTheTreeSetsBackAfterAPurge)
{
    sampledisc::NeighborhoodSource people;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(SAMPLE_DISC_SOURCES, &people, &problem)) << problem;
    LoadGenerated();
    TreeLookup::Install();
    ObjectType* type = gObjectDatabase->FindTypeById(people.people.front().personId);
    ASSERT_NE(type, nullptr);
    TreeNode node{};
    gResourceLoader->PurgeAllSets();
    EXPECT_FALSE(TreeLookup::CopyNode(type->GetTreeSource(), TypeAttributes::kDefaultMainTree, 0, &node))
        << "nothing holds the tree set once it is purged";
    for (const char* suffix : {"", "b", "c"}) {
        SCOPED_TRACE(suffix);
        char name[16];
        std::snprintf(name, sizeof name, "housepre%02d%s", int(people.lot), suffix);
        auto* preload = EStorableCast<ERDataset>(gDatasetSet.GetAndWait(EResourceNameToId(name)));
        ASSERT_NE(preload, nullptr) << name;
        bool holdsTrees = false;
        for (const EDatasetEntry& entry : preload->entries)
            holdsTrees |= entry.set == &gQuillTreeSetSet && entry.id == sampledisc::TreeSetId("global") &&
                          entry.resource != nullptr;
        EXPECT_TRUE(holdsTrees) << name << " holds the global tree set";
        EXPECT_TRUE(TreeLookup::CopyNode(type->GetTreeSource(), TypeAttributes::kDefaultMainTree, 0, &node));
        preload->Release();
    }
}

// A tree source the generator cannot honour is refused, the reason naming the line (a tree left without nodes
// at the end of the file names the file's last line).
TEST(SampleTreeSource, ASourceTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::string good = "# trees\nset\tglobal\ntree\t271\t0\t1\tmain\n17\t254\t255\t0\t1\t0\t0\n";
    struct Case {
        const char* what;
        std::string text;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"a node before any tree", "set\tglobal\n17\t254\t255\t0\t1\t0\t0\n", "trees.txt:2: a node before any tree"},
        {"a tree before any set", "tree\t271\t0\t1\tmain\n", "trees.txt:1: a tree before any set"},
        {"a set twice", good + "set\tglobal\n", "trees.txt:5: not \"set"},
        {"a tree without nodes at the end", good + "tree\t272\t0\t0\tidle\n", "trees.txt:5: tree 272 has no nodes"},
        {"a target past the tree", good + "tree\t272\t0\t0\tidle\n17\t3\t255\t0\t1\t0\t0\n",
         "trees.txt:6: a target of tree 272"},
        {"a node that is not one", good + "17\t254\n", "trees.txt:5: not a node"},
    };
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "tree-source";
    std::filesystem::create_directories(dir);
    std::vector<sampledisc::TreeSetSource> sets;
    std::string problem;
    std::ofstream(dir / "trees.txt") << good;
    ASSERT_TRUE(sampledisc::ReadTreeSources(dir.string(), &sets, &problem)) << problem;
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].trees.size(), 1u);
    EXPECT_EQ(sets[0].trees[0].nodes.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "trees.txt", std::ios::trunc) << c.text;
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadTreeSources(dir.string(), &sets, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
