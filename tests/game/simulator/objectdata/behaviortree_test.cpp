// Behaviour trees as resources: the effective header values, bounded nodes, loading from the tree sets,
// and the "ResBehavTree" pool.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../support/objectdata_test_support.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/typemapset.h"

using namespace objtest;

namespace behaviortree_test {

// The value is arbitrary; it just has to be the same in source 1 and in the tree set on the disc.
constexpr u32 kTreeSetId = 0x5EEDBEEF;

// Source 1 names the tree set by id, and the set holds trees 4096 to 4099. Source 0 has none, so
// loads from it must fail.
class BehaviorTreeTest : public ObjectDataFixture {
protected:
    void LoadTrees()
    {
        Kins kins;
        kins.sources.resize(2);
        kins.sources[0].definitions = {{0x1, 1, 4}};
        kins.sources[1].treeSetId = kTreeSetId;
        // The header claims more nodes than the data holds, which lets a test tell the two limits
        // apart.
        Bytes cut = Tree(0x0010, 5, 0, 0, 0, 2);   // five nodes stored, two present
        PutDisc(kins, {"maid"},
                {{kTreeSetId, TreeSet({{4096, Tree(0x8000, 1, 9, 9, 0, 1)},
                                       {4097, Tree(0x8001, 1, 7, 2, 0, 1)},
                                       {4098, Tree(0x8002, 1, 7, 9, 0x00000103, 1)},
                                       {4099, cut}})}});
        // The disc is filled first, because the sources reach the database through it when Init
        // runs.
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
    }
};

// The format word decides which stored counts are believed. Format 0x8000 ignores the stored 9 and
// 9 and gives 4 arguments and no locals; 0x8001 also gives 4 arguments but keeps the stored 2
// locals; 0x8002 keeps both, 7 and 9.
TEST_F(BehaviorTreeTest, EffectiveCountsFollowTheFormatWord)
{
    LoadTrees();
    struct Case {
        // The format is signed, so 0x8000 reads as a negative number and the expected values need
        // the same cast.
        u16 id;
        s16 format;
        u8  arguments, locals;
    } cases[] = {{4096, s16(0x8000), 4, 0}, {4097, s16(0x8001), 4, 2}, {4098, s16(0x8002), 7, 9}};
    SetBehavTree* tree = new SetBehavTree();
    tree->AddRef();
    for (const Case& c : cases) {
        ASSERT_EQ(tree->Load({1, c.id}), 1) << c.id;
        EXPECT_EQ(tree->GetFormat(), c.format);
        EXPECT_EQ(tree->GetArgumentCount(), c.arguments) << c.id;
        EXPECT_EQ(tree->GetLocalCount(), c.locals) << c.id;
        EXPECT_EQ(tree->GetId(), c.id);
        EXPECT_EQ(tree->GetKey(), (ResourceKey{1, c.id}));
    }
    // The version belongs to tree 4098, the last case loaded, and the byte is the low one of its
    // version word.
    EXPECT_EQ(tree->GetVersionByte(), 3) << "version word 0x00000103";
    EXPECT_EQ(tree->GetStorageKind(), 8u);
    EXPECT_EQ(tree->Save({1, 4098}), 0);
    tree->Release();
}

// A node is given out when its index is not negative, is below the header's count and lies inside
// the data. Tree 4099 fails the data limit at index 2, tree 4096 the count at index 1. A failed
// load leaves the object without data, and its node count then reads 0.
TEST_F(BehaviorTreeTest, NodesAreBoundedByTheCountAndTheData)
{
    LoadTrees();
    SetBehavTree* tree = new SetBehavTree();
    tree->AddRef();
    ASSERT_EQ(tree->Load({1, 4099}), 1);
    EXPECT_EQ(tree->GetNodeCount(), 5);
    ASSERT_NE(tree->GetNode(1), nullptr);
    EXPECT_EQ(tree->GetNode(1)[1], 1) << "node 1's opcode";
    EXPECT_EQ(tree->GetNode(2), nullptr) << "stored count 5, but the data holds two nodes";
    EXPECT_EQ(tree->GetNode(-1), nullptr);
    ASSERT_EQ(tree->Load({1, 4096}), 1);
    EXPECT_NE(tree->GetNode(0), nullptr);
    EXPECT_EQ(tree->GetNode(1), nullptr) << "at the node count";

    EXPECT_EQ(tree->Load({1, 5000}), 0) << "no such tree";
    EXPECT_EQ(tree->GetData(), nullptr);
    EXPECT_EQ(tree->GetNode(0), nullptr) << "a tree without data reads nothing";
    EXPECT_EQ(tree->GetNodeCount(), 0);
    EXPECT_EQ(tree->Load({0, 4096}), 0) << "source 0 has no tree set";
    tree->Release();
}

// Positions start at 1 and ids at 4096, so position 2 is tree 4097 and position 4 is tree 4099.
// LoadAtEntry counts the same way.
TEST_F(BehaviorTreeTest, LoadAtTurnsAPositionIntoAnIdAndAnswers0BeyondTheCount)
{
    LoadTrees();
    SetBehavTree* tree = new SetBehavTree();
    tree->AddRef();
    EXPECT_EQ(tree->LoadAt(1, 2), 1);
    EXPECT_EQ(tree->GetKey(), (ResourceKey{1, 4097}));
    EXPECT_TRUE(tree->OwnsStorage());
    EXPECT_EQ(tree->LoadAtEntry(1, 4), 1);
    EXPECT_EQ(tree->GetId(), 4099);
    EXPECT_EQ(tree->LoadAt(1, 5), 0) << "four trees in the set";
    EXPECT_EQ(tree->GetData(), nullptr);
    EXPECT_EQ(tree->LoadAt(1, 0), 0);
    tree->Release();
}

// After Load the tree owns its storage; after LoadShared the source's cache holds the set as well,
// and the tree no longer counts as owner. The set is the same object throughout.
TEST_F(BehaviorTreeTest, LoadSharedLeavesTheSetWithTheSourcesCache)
{
    LoadTrees();
    SetBehavTree* tree = new SetBehavTree();
    tree->AddRef();
    ASSERT_EQ(tree->Load({1, 4096}), 1);
    const ERQuillTreeSet* owned = tree->GetTreeSet();
    ASSERT_EQ(tree->LoadShared({1, 4098}), 1) << "the set is still loaded: it is found and cached";
    EXPECT_FALSE(tree->OwnsStorage());
    TypeMapSet* cache = gObjectDatabase->GetResFileCache(1);
    ASSERT_NE(cache->GetTreeSet(), nullptr);
    EXPECT_EQ(cache->GetTreeSet(), tree->GetTreeSet());
    EXPECT_EQ(tree->GetTreeSet(), owned);
    // Once the tree lets go, the set has to live on through the cache alone.
    tree->Release();
    EXPECT_GE(cache->GetTreeSet()->GetRefCount(), 1u) << "the cache holds its own reference";
}

// Five blocks are in the pool, so the sixth tree takes heap memory. The free count of 0 shows that
// the heap tree did not use up a pool block.
TEST_F(BehaviorTreeTest, TheSixthTreeComesFromTheHeapAndGoesBackThere)
{
    NamedBlockPool& pool = SetBehavTree::Pool();
    EXPECT_STREQ(pool.GetName(), "ResBehavTree");
    std::vector<SetBehavTree*> trees;
    for (int i = 0; i < 6; ++i)
        trees.push_back(new SetBehavTree());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pool.Holds(trees[size_t(i)])) << i;
    EXPECT_FALSE(pool.Holds(trees[5]));
    EXPECT_EQ(EHeap::FindAnyOwner(trees[5]), EHeap::GetMainHeap());
    EXPECT_EQ(pool.FreeCount(), 0u);
    for (SetBehavTree* t : trees) {
        t->AddRef();
        t->Release();
    }
    EXPECT_EQ(pool.FreeCount(), 5u) << "the heap block did not join the pool";
}

// The first four bytes of a block change between two marks when it is taken and given back.
// Reading the block after Give works here because its memory is still part of the pool.
TEST_F(BehaviorTreeTest, PoolBlocksAreTaggedWhenTakenAndGivenBack)
{
    NamedBlockPool& pool = SetBehavTree::Pool();
    u8* block = static_cast<u8*>(pool.Take(pool.GetRequestBytes()));
    ASSERT_TRUE(pool.Holds(block));
    EXPECT_EQ(std::memcmp(block, "DESU", 4), 0);
    pool.Give(block);
    EXPECT_EQ(std::memcmp(block, "EERF", 4), 0);
    // All five pool blocks are free at this moment, so it is the size that sends this request to
    // the heap.
    void* other = pool.Take(pool.GetRequestBytes() + 8);
    EXPECT_FALSE(pool.Holds(other)) << "another size goes to the heap";
    pool.Give(other);
    EXPECT_EQ(pool.FreeCount(), 5u);
}

} // namespace behaviortree_test
