// Tree sources: both kinds count, list and name the trees of their three files (names searched private,
// semi-global, then global), the factory makes the kind of its mode, attachments count live sources for the
// cache hooks, tree-set sources hold their sets, and a type's tree checks are closure stamps.
#include <gtest/gtest.h>

#include <string>

#include "../../support/tree_source_fixture.h"
#include "data/e_rquilltreeset.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/objectfunctiontable.h"

using namespace treetest;

namespace treesource_test {

// The same names in several files: the private file wins, then the semi-global one.
std::vector<treetest::Tree> NamedTrees()
{
    // The first number is the tree's id, and the tests rely on its range to tell the file: 256 to
    // 258 are global, 4096 and 4097 private, 8192 and 8193 semi-global. That gives 3, 2 and 2
    // trees, each with a single node. "shared" stands in all three files, "semiandglobal" in two.
    return {{4096, {{1}}, "shared"},       {4097, {{1}}, "privateonly"},
            {8192, {{1}}, "shared"},       {8193, {{1}}, "semiandglobal"},
            {256, {{1}}, "shared"},        {257, {{1}}, "semiandglobal"},
            {258, {{1}}, "globalonly"}};
}

class TreeSourceTest : public TreeSourceFixture, public testing::WithParamInterface<u32> {
protected:
    // The type's own source for kind 3, a kind-1 source of the type otherwise; released by the fixture.
    TreeSource* SourceOfKind(u32 kind)
    {
        // The load comes first for either kind, because the kind-1 source is made for the type
        // that this load brings in.
        TreeSource* own = LoadTrees(NamedTrees());
        if (kind == TreeSource::kKindTreeSet)
            return own;
        mMade = MakeIffSource();
        return mMade;
    }
    void TearDown() override
    {
        // Given back before the base fixture takes the data down. The pointer stays null when the
        // type's own source was used, since that one is not the test's to release.
        if (mMade)
            mMade->Release();
        TreeSourceFixture::TearDown();
    }

private:
    TreeSource* mMade = nullptr;
};

TEST_P(TreeSourceTest, CountsListsAndNamesTheTreesOfItsThreeFiles)
{
    TreeSource* source = SourceOfKind(GetParam());
    ASSERT_NE(source, nullptr);

    // Pairs of scope and expected count. Scope 1 is the global file, 2 the private and 3 the
    // semi-global one; 0 and 4 lie outside that range and count nothing.
    const s32 counts[][2] = {{0, 0}, {1, 3}, {2, 2}, {3, 2}, {4, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(source->GetTreeCount(c[0]), c[1]) << "scope " << c[0];

    // Indexes start at 1: index 1 of scope 1 is tree 256, index 3 is 258, and index 4 is past the
    // end. An id of 0 marks a row where no tree may be found, be it for its index or its scope.
    struct ByIndex {
        s32 index, scope, id, file;
    } indexes[] = {
        {1, 1, 256, kGlobalFile}, {3, 1, 258, kGlobalFile},   {2, 2, 4097, kPrivateFile},
        {1, 3, 8192, kSemiGlobalFile}, {4, 1, 0, 0},          {0, 2, 0, 0},
        {-1, 2, 0, 0},            {1, 0, 0, 0},               {1, 4, 0, 0},
    };
    for (const ByIndex& c : indexes) {
        ResBehavTree* tree = nullptr;
        EXPECT_EQ(source->GetTreeByIndex(c.index, c.scope, &tree), c.id != 0) << c.index << " of scope " << c.scope;
        if (c.id != 0) {
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(tree->GetKey(), (ResourceKey{u32(c.file), u16(c.id)}));
            EXPECT_EQ(tree->GetId(), c.id);
            EXPECT_EQ(tree->GetNodeCount(), 1);
        }
        // A tree handed out carries a reference for the caller, so each one found is released
        // before the next row.
        if (tree)
            tree->Release();
    }

    // Upper and lower case do not matter, but length does: "shared " with a trailing space finds
    // nothing. "SemiAndGlobal" answers 8193 and not 257, because the semi-global file is searched
    // before the global one. An id of 0 means no such tree.
    struct ByName {
        const char* name;
        s32         id;
    } names[] = {
        {"shared", 4096},        {"SemiAndGlobal", 8193}, {"GLOBALONLY", 258}, {"privateonly", 4097},
        {"missing", 0},          {"", 0},                 {"shared ", 0},
    };
    for (const ByName& c : names)
        EXPECT_EQ(source->FindTreeIdByName(c.name), c.id) << '"' << c.name << '"';
    EXPECT_EQ(source->FindTreeIdByName(nullptr), 0);
    // A name that cannot fit a tree's name field is no name, even when its first 63 characters are one.
    const std::string longName = "shared" + std::string(70, ' ');
    EXPECT_EQ(source->FindTreeIdByName(longName.c_str()), 0);
    EXPECT_EQ(iffOpens, iffCloses) << "every file asked for is given back";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TreeSourceTest, testing::Values(TreeSource::kKindIff, TreeSource::kKindTreeSet));

class TreeSourceKindsTest : public TreeSourceFixture {};

TEST_F(TreeSourceKindsTest, TheFactoryMakesTheKindOfItsModeAndTheSourceAnswersItsInterface)
{
    ObjectResourceFactory* factory = ObjectResourceFactory::Instance();
    const ResourceKey one{7, 1}, two{7, 2}, three{7, 3};
    factory->SetMode(TreeSource::kInterfaceNumber, one, TreeSource::kKindIff);
    factory->SetMode(TreeSource::kInterfaceNumber, two, 2);
    factory->SetMode(TreeSource::kInterfaceNumber, three, TreeSource::kKindTreeSet);
    // Mode 2 makes nothing, so CreateFor answers 0 and the pointer stays null. Key {8, 0} is given
    // no mode here and comes out as a tree-set source.
    struct Case {
        ResourceKey key;
        bool        iff, set;
    } cases[] = {{one, true, false}, {two, false, false}, {three, false, true}, {{8, 0}, false, true}};
    for (const Case& c : cases) {
        ObjectDataObject* made = nullptr;
        EXPECT_EQ(factory->CreateFor(TreeSource::kInterfaceNumber, c.key, &made), (c.iff || c.set) ? 1 : 0);
        EXPECT_EQ(dynamic_cast<IffTreeSource*>(made) != nullptr, c.iff) << c.key.id;
        EXPECT_EQ(dynamic_cast<TreeSetSource*>(made) != nullptr, c.set) << c.key.id;
        if (!made)
            continue;
        ObjectDataObject* asked = nullptr;
        EXPECT_EQ(made->QueryInterface(ResBehavTree::kInterface, &asked), 0);
        EXPECT_EQ(made->QueryInterface(1, &asked), 1);
        EXPECT_EQ(made->QueryInterface(TreeSource::kInterfaceNumber, &asked), 1);
        EXPECT_EQ(asked, made);
        // CreateFor hands over one reference and the two queries that were answered add one each,
        // which makes 3; the refused query adds none. The releases therefore answer 2, 1 and 0.
        EXPECT_EQ(made->Release(), 2u);
        made->Release();
        EXPECT_EQ(made->Release(), 0u) << "the last release destroys it";
    }
}

// Kept outside the test because the hook lambdas capture nothing and can reach only names with
// static lifetime.
int gAttached = 0, gDetached = 0;

TEST_F(TreeSourceKindsTest, AnAttachedSourceCountsOnceAndTellsTheCacheHooks)
{
    gAttached = 0;   // the counters outlive the case: count this run's calls only
    gDetached = 0;
    TreeSource::CacheHooks hooks;
    hooks.attached = [] { ++gAttached; };
    hooks.detached = [] { ++gDetached; };
    TreeSource::SetCacheHooks(hooks);
    // Later counts are compared with this one, so sources that were alive before the test do not
    // disturb it.
    const u32 live = TreeSource::GetLiveCount();

    TreeSource* unattached = ObjectResourceFactory::Instance()->Create<TreeSetSource>({0, 0});
    TreeSource* source = ObjectResourceFactory::Instance()->Create<TreeSetSource>({0, 0});
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->IsAttached());
    // Attached twice on purpose: the second call must not raise the live count or call the hook
    // again. Null for the type leaves the source without files, hence the missing private file and
    // the zero tree count below.
    source->Attach(nullptr, nullptr);
    source->Attach(nullptr, nullptr);
    EXPECT_TRUE(source->IsAttached());
    EXPECT_EQ(TreeSource::GetLiveCount(), live + 1);
    EXPECT_EQ(gAttached, 1);
    EXPECT_EQ(source->SourceForId(4096), -1) << "no type: no private file";
    EXPECT_EQ(source->GetTreeCount(1), 0);

    // The source that was never attached goes first, while the detach counter must still read 0.
    unattached->Release();
    EXPECT_EQ(gDetached, 0) << "a source never attached was never counted";
    source->Release();
    EXPECT_EQ(TreeSource::GetLiveCount(), live);
    EXPECT_EQ(gDetached, 1);
    // The hooks are static and outlast the test; left in place they would go on counting for the
    // sources of later tests.
    TreeSource::SetCacheHooks({});
}

// References on the sets, resident or cached (a cached set has none).
u16 References(u32 setId)
{
    // 0xFFFF stands for a set that is not in the table at all, which keeps it apart from 0, a set
    // that is cached but held by nobody.
    const EResource* set = gQuillTreeSetSet.GetTable().Find(setId);
    return set ? set->GetRefCount() : 0xFFFF;
}

TEST_F(TreeSourceKindsTest, ATreeSetSourceHoldsTheSetsOfItsFilesUntilItGoes)
{
    TreeSource* own = LoadTrees(NamedTrees());
    auto* ownSets = dynamic_cast<TreeSetSource*>(own);
    ASSERT_NE(ownSets, nullptr);
    // Maps a scope to the set of its file. The scopes run global, private, semi-global, while the
    // set ids are indexed by file constant; scopes 0 and 4 have no set and answer 0.
    const u32 setOfScope[] = {0, kSetIds[kGlobalFile], kSetIds[kPrivateFile], kSetIds[kSemiGlobalFile], 0};
    for (s32 scope = 0; scope <= 4; ++scope)
        EXPECT_EQ(ownSets->GetSetId(scope), setOfScope[scope]) << scope;
    // Taken before the second source exists, so that any difference later is what that source
    // holds.
    u16 before[4] = {};
    for (s32 scope = 1; scope <= 3; ++scope)
        before[scope] = References(setOfScope[scope]);

    TreeSource* another = ObjectResourceFactory::Instance()->Create<TreeSetSource>({0, 0});
    ASSERT_NE(another, nullptr);
    another->Attach(Type()->GetDialogIconTable(), Type());
    EXPECT_EQ(another->GetOwner(), Type()->GetDialogIconTable());
    EXPECT_EQ(another->GetType(), Type());
    for (s32 scope = 1; scope <= 3; ++scope)
        EXPECT_EQ(References(setOfScope[scope]), before[scope] + 1) << scope;
    EXPECT_EQ(another->GetTreeCount(1), 3);
    for (s32 scope = 1; scope <= 3; ++scope)
        EXPECT_EQ(References(setOfScope[scope]), before[scope] + 1) << "a call gives back what it takes " << scope;
    // This gives back the reference from Create. The source goes, and its one reference on each of
    // the three sets goes with it.
    another->Release();
    for (s32 scope = 1; scope <= 3; ++scope)
        EXPECT_EQ(References(setOfScope[scope]), before[scope]) << scope;
}

TEST_F(TreeSourceKindsTest, ASetPurgedAfterTheDatabaseLetItGoIsReadAgain)
{
    // The database releases every reference of the tree sets after loading its types, the sources' too: the
    // sets are then cached without references, and a purge frees them.
    TreeSource* own = LoadTrees(NamedTrees());
    ASSERT_NE(own, nullptr);
    // The expected 0 is a real count and not the 0xFFFF of an absent set: the set is still
    // resident here, and having no references is what lets the purge free it.
    EXPECT_EQ(References(kSetIds[kGlobalFile]), 0);
    gQuillTreeSetSet.PurgeAll();
    EXPECT_FALSE(gQuillTreeSetSet.IsLoaded(kSetIds[kGlobalFile]));
    // Each of the following calls needs a set that the purge may have freed, so a right answer
    // shows that the source reads it again instead of using an old pointer.
    EXPECT_EQ(own->GetTreeCount(1), 3);
    EXPECT_EQ(own->FindTreeIdByName("semiandglobal"), 8193);
    ResBehavTree* tree = nullptr;
    EXPECT_TRUE(own->GetTreeByIndex(2, 3, &tree));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetId(), 8193);
    tree->Release();
}

TEST_F(TreeSourceKindsTest, ATypesTreeChecksAreTheClosureStampsOfItsFirstTwoTrees)
{
    TreeSource* source = LoadTrees({treetest::Tree(4096, {{256}, {4097}}).Version(2), treetest::Tree(4097, {{4097}}).Version(6),
                                    treetest::Tree(256, {{3}}).Version(11)},
                                   [](objtest::Kins& kins) { kins.sources[kPrivateFile].functions = {{1, {4096, 4097}}}; });
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(Type()->GetFunctionTable()->GetFirstTree(0), 4096);
    // A stamp is the tree's own version times 65536 plus the versions of the trees it reaches,
    // itself included. Tree 4096 has version 2 and calls 256 (11) and 4097 (6): 131072 + 19 =
    // 131091.
    EXPECT_EQ(Type()->GetTreeCheckA(), 2 * 65536u + 2 + 6 + 11);
    // Tree 4097 calls itself, yet its version is added once: 6 * 65536 + 6 = 393222. The walk has
    // to remember the trees it has visited, or this call would never end.
    EXPECT_EQ(Type()->GetTreeCheckB(), 6 * 65536u + 6);
    EXPECT_EQ(TreeSource::TreeClosureStamp(source, 4096), Type()->GetTreeCheckA());
}

} // namespace treesource_test
