// The tree lookup: scopes and files of ids, the three-entry node cache (rebinding the least recently used
// entry, moving hits to the front), node copies and branch checks, and the closure stamp of a tree.
#include <gtest/gtest.h>

#include "../../support/tree_source_fixture.h"
#include "base/e_endian.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/behaviortree.h"

using namespace treetest;

namespace treelookup_test {

// The lowest ids of the private range, which runs from 4096 to 8191.
constexpr u16 kA = 4096, kB = 4097, kC = 4098, kD = 4099;

// Four private trees whose first node's opcode names the tree: 10, 11, 12, 13.
std::vector<Tree> FourTrees()
{
    return {{kA, {{10}, {20}}}, {kB, {{11}}}, {kC, {{12}, {22}, {32}}}, {kD, {{13}}}};
}

// The opcode word of a tree's first node; 0xFFFF when the lookup fails.
u16 FirstOpcode(TreeSource* source, s32 tree)
{
    const u8* node = nullptr;
    // Nodes are stored big-endian, so the word is read through EBE. None of the trees looked up
    // through here starts with opcode 0xFFFF, which keeps the failure value distinct.
    return TreeLookup::FindNode(source, tree, 0, &node) ? EBE::Read16(node) : 0xFFFF;
}

class TreeLookupTest : public TreeSourceFixture {
protected:
    void SetUp() override
    {
        TreeSourceFixture::SetUp();
        // Installing makes no entries by itself; the cache stays empty until a source exists.
        TreeLookup::Install();
    }

    // The cache's entries, front first.
    static std::vector<ResBehavTree*> Entries()
    {
        // The pointers identify the entries, not the trees bound to them. A test can keep them,
        // compare their order later and read from GetKey which tree an entry holds by then.
        std::vector<ResBehavTree*> entries;
        for (u32 i = 0; i < TreeLookup::CacheCount(); ++i)
            entries.push_back(TreeLookup::CacheEntry(i));
        return entries;
    }
};

TEST_F(TreeLookupTest, ScopesAndFilesFollowTheIdRanges)
{
    TreeSource* source = LoadTrees({});
    ASSERT_NE(source, nullptr);
    // Scope 0 covers both the primitives below 256 and ids outside the ranges; neither has a file,
    // hence -1. Scopes 1, 2 and 3 are the global, private and semi-global files.
    struct Case {
        s32 id, scope, file;
    } cases[] = {
        {0, 0, -1},       {255, 0, -1},    {256, 1, kGlobalFile},        {4095, 1, kGlobalFile},
        {4096, 2, kPrivateFile},           {8191, 2, kPrivateFile},      {8192, 3, kSemiGlobalFile},
        {9000, 3, kSemiGlobalFile},        {9001, 0, -1},                {-1, 0, -1},
        {0x10005, 0, -1},  // the primitive test looks at the low 16 bits only
        {0x11000, 0, -1},  // beyond 9000 however its low bits read
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TreeLookup::ScopeOfId(c.id), c.scope) << c.id;
        EXPECT_EQ(source->SourceForId(c.id), c.file) << c.id;
    }
    // Scopes without a range of their own, here -1, 0 and 4, answer a base of 0.
    const s32 bases[][2] = {{-1, 0}, {0, 0}, {1, 256}, {2, 4096}, {3, 8192}, {4, 0}};
    for (const auto& b : bases)
        EXPECT_EQ(TreeLookup::ScopeBase(b[0]), b[1]) << b[0];
    EXPECT_EQ(source->GetPrivateFileId(), kPrivateFile);
    EXPECT_EQ(source->GetSemiGlobalFileId(), kSemiGlobalFile);
    EXPECT_EQ(TreeSource::GetGlobalFileId(), kGlobalFile);
}

TEST_F(TreeLookupTest, TheFourthTreeRebindsTheFirstTreesEntryAndTheFirstThenTheSeconds)
{
    TreeSource* source = LoadTrees(FourTrees());
    // Asserted because the entries are indexed from 0 to 2 below.
    ASSERT_EQ(TreeLookup::CacheCount(), TreeLookup::kCacheSize);
    EXPECT_EQ(FirstOpcode(source, kA), 10);
    EXPECT_EQ(FirstOpcode(source, kB), 11);
    EXPECT_EQ(FirstOpcode(source, kC), 12);
    const std::vector<ResBehavTree*> abc = Entries();   // C, B, A
    ResBehavTree* entryOfA = abc[2];
    ResBehavTree* entryOfB = abc[1];
    ResBehavTree* entryOfC = abc[0];
    EXPECT_EQ(entryOfA->GetKey(), (ResourceKey{kPrivateFile, kA}));
    EXPECT_EQ(entryOfC->GetKey(), (ResourceKey{kPrivateFile, kC}));

    const u8* node = nullptr;
    ASSERT_TRUE(TreeLookup::FindNode(source, kD, 0, &node));
    EXPECT_EQ(EBE::Read16(node), 13);
    // The entry at the back, A's, is taken for D and moved to the front, while C and B keep their
    // order behind it. The variable names tell what the entries held at first: entryOfA now holds
    // D.
    EXPECT_EQ(Entries(), (std::vector<ResBehavTree*>{entryOfA, entryOfC, entryOfB}));
    EXPECT_EQ(entryOfA->GetKey(), (ResourceKey{kPrivateFile, kD}));
    EXPECT_EQ(node, entryOfA->GetNode(0)) << "the address is the node inside the rebound entry's tree";

    // A is no longer bound, so this lookup is a miss in its turn and takes the entry now at the
    // back, B's. The order becomes A, D, C.
    EXPECT_EQ(FirstOpcode(source, kA), 10);
    EXPECT_EQ(Entries(), (std::vector<ResBehavTree*>{entryOfB, entryOfA, entryOfC}));
    EXPECT_EQ(entryOfB->GetKey(), (ResourceKey{kPrivateFile, kA}));
    EXPECT_EQ(entryOfA->GetKey(), (ResourceKey{kPrivateFile, kD})) << "D stays bound";
}

TEST_F(TreeLookupTest, AHitMovesItsEntryToTheFrontAndRebindsNothing)
{
    TreeSource* source = LoadTrees(FourTrees());
    const u8* first = nullptr;
    ASSERT_TRUE(TreeLookup::FindNode(source, kA, 1, &first));
    EXPECT_EQ(FirstOpcode(source, kB), 11);
    const std::vector<ResBehavTree*> before = Entries();   // B, A, the unused entry

    const u8* again = nullptr;
    ASSERT_TRUE(TreeLookup::FindNode(source, kA, 1, &again));
    EXPECT_EQ(EBE::Read16(again), 20);
    // A's entry trades places with B's and the unused entry stays last, so it remains the next one
    // to be taken.
    EXPECT_EQ(Entries(), (std::vector<ResBehavTree*>{before[1], before[0], before[2]}));
    EXPECT_EQ(again, first) << "a hit finds the node where the bound tree holds it";
    EXPECT_EQ(before[0]->GetKey(), (ResourceKey{kPrivateFile, kB}));
    EXPECT_EQ(before[2]->GetData(), nullptr) << "the third entry was never bound";

    // A hit at the front changes nothing.
    ASSERT_TRUE(TreeLookup::FindNode(source, kA, 0, &again));
    EXPECT_EQ(Entries(), (std::vector<ResBehavTree*>{before[1], before[0], before[2]}));
}

TEST_F(TreeLookupTest, NodesOutsideTheTreeAndMissingTreesAnswerFalse)
{
    TreeSource* source = LoadTrees(FourTrees());
    // Binds A and then B, leaving the order B, A, unused, which the final check refers to as
    // `before`.
    EXPECT_EQ(FirstOpcode(source, kA), 10);
    EXPECT_EQ(FirstOpcode(source, kB), 11);
    const std::vector<ResBehavTree*> before = Entries();
    struct Case {
        s32         tree, node;
        bool        found;
        const char* what;
    } cases[] = {
        {kC, 2, true, "the last node"},
        {kC, 3, false, "a node index equal to the node count"},
        {kC, -1, false, "a negative node index"},
        {4500, 0, false, "a private tree the file does not hold"},
        {9001, 0, false, "an id of no scope"},
        {200, 0, false, "a primitive"},
    };
    for (const Case& c : cases) {
        // Starts as a non-null address, so that a null after a failed lookup must have been
        // written by FindNode.
        const u8* node = reinterpret_cast<const u8*>(this);
        EXPECT_EQ(TreeLookup::FindNode(source, c.tree, c.node, &node), c.found) << c.what;
        EXPECT_EQ(node != nullptr, c.found) << c.what;
    }
    // Node 0 of A exists, so here the null destination is what fails. It is refused before the
    // cache is touched: a successful lookup would have moved A to the front, which the order
    // checked below rules out.
    EXPECT_FALSE(TreeLookup::FindNode(source, kA, 0, nullptr));
    EXPECT_FALSE(TreeLookup::FindNode(nullptr, kA, 0, nullptr));

    // C was bound in the unused entry; the missing tree failed to rebind the last one (A's), leaving the
    // order as it was: C, B, A.
    EXPECT_EQ(Entries(), (std::vector<ResBehavTree*>{before[2], before[0], before[1]}));
    EXPECT_EQ(FirstOpcode(source, kB), 11);
    EXPECT_EQ(FirstOpcode(source, kA), 10) << "the failed entry is bound again";
}

TEST_F(TreeLookupTest, CopyNodeDecodesTheBigEndianFieldsAndOperandBytesComeFromTheWords)
{
    // The values try the sign and the byte order: the opcode has its top bit set and must stay
    // unsigned, while the operands -2 and -32768 must stay negative.
    Node stored{0x8105, 7, 253, -2, 0x1234, 0x7FFF, -32768};
    TreeSource* source = LoadTrees({{kA, {{1}, stored}}});
    TreeNode node{};
    ASSERT_TRUE(TreeLookup::CopyNode(source, kA, 1, &node));
    EXPECT_EQ(node.opcode, 0x8105);
    EXPECT_EQ(node.trueTarget, 7);
    EXPECT_EQ(node.falseTarget, 253);
    EXPECT_EQ(node.operands[0], -2);
    EXPECT_EQ(node.operands[1], 0x1234);
    EXPECT_EQ(node.operands[2], 0x7FFF);
    EXPECT_EQ(node.operands[3], -32768);
    // Two bytes for each operand, the high one first: -2 is 0xFFFE and gives bytes 0 and 1, -32768
    // is 0x8000 and gives bytes 6 and 7.
    const u8 bytes[] = {0xFF, 0xFE, 0x12, 0x34, 0x7F, 0xFF, 0x80, 0x00};
    for (u32 n = 0; n < 8; ++n)
        EXPECT_EQ(node.OperandByte(n), bytes[n]) << "byte " << n;
    // Four operands hold eight bytes, so index 8 is past the end and answers 0.
    EXPECT_EQ(node.OperandByte(8), 0);

    TreeNode untouched{};
    // A marker that must survive: a failed copy leaves the destination as it was, whereas a failed
    // FindNode sets its pointer to null.
    untouched.opcode = 77;
    EXPECT_FALSE(TreeLookup::CopyNode(source, kA, 2, &untouched));
    EXPECT_EQ(untouched.opcode, 77);
    EXPECT_FALSE(TreeLookup::CopyNode(source, kA, 0, nullptr));
}

TEST_F(TreeLookupTest, ANodeIsTargetedWhenAnotherNodeBranchesToIt)
{
    // A node is given as opcode, true target and false target. The targets 254 and 255 lie outside
    // this tree of four nodes, so they lead to none of them.
    TreeSource* source = LoadTrees({{kA,
                                     {
                                         {1, 2, 255},     // 0: true to 2
                                         {1, 1, 254},     // 1: only to itself
                                         {1, 254, 0},     // 2: false to 0
                                         {1, 254, 255},   // 3: never a target
                                     }}});
    // Node 1 is the case to watch: its one branch inside the tree leads to itself and does not
    // count. Indices outside the tree and a tree that was not loaded answer false.
    struct Case {
        s32  tree, node;
        bool targeted;
    } cases[] = {{kA, 0, true}, {kA, 1, false}, {kA, 2, true}, {kA, 3, false},
                 {kA, 4, false}, {kA, -1, false}, {kB, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TreeLookup::IsNodeTargeted(source, c.tree, c.node), c.targeted) << c.tree << " node " << c.node;
}

TEST_F(TreeLookupTest, TheClosureStampCountsEveryTreeReachedOnceAndTheRootsVersionHigh)
{
    const u16 kGlobal = 256, kMissingGlobal = 300, kSemi = 8192, kSelf = 4100, kHighBit = 4101;
    // An opcode that names a tree is followed into that tree. A and the semi-global tree call each
    // other, so the walk ends only if a tree already counted is not entered again. Missing trees
    // and primitives add nothing.
    TreeSource* source = LoadTrees({
        Tree(kA, {{kA}, {kGlobal}, {kSemi}, {4500}, {5}, {kA}}).Version(3),   // calls itself, a missing tree
        Tree(kGlobal, {{5}, {200}}).Version(5),
        Tree(kSemi, {{kA}, {kGlobal}, {kMissingGlobal}}).Version(7),
        Tree(kSelf, {{kSelf}, {kSelf}}).Version(9),
        Tree(kHighBit, {{u16(0x8000 | kSemi)}}).Version(1),   // only the low 15 bits name the tree
    });
    // The high half is the root's version, the low half the sum of the versions reached. For A
    // that is 3 * 65536 + 15 = 196623: A itself with 3, the global tree with 5 and the semi-global
    // one with 7, though A and the global tree are called more than once.
    struct Case {
        s32 root;
        u32 stamp;
    } cases[] = {
        {kA, 3 * 65536u + 3 + 5 + 7},
        {kSelf, 9 * 65536u + 9},
        {kHighBit, 1 * 65536u + 1 + 7 + 3 + 5},
        {kGlobal, 5 * 65536u + 5},
        {4999, 0},   // a missing root
        {9001, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeLookup::TreeClosureStamp(source, c.root), c.stamp) << c.root;
    EXPECT_EQ(TreeLookup::TreeClosureStamp(nullptr, kA), 0u);
}

TEST_F(TreeLookupTest, TheCacheIsFilledByTheFirstSourceAndEmptiedWhenTheLastGoes)
{
    // The lookup is installed by now, but no source has been made.
    EXPECT_EQ(TreeLookup::CacheCount(), 0u);
    TreeSource* source = LoadTrees(FourTrees());
    EXPECT_EQ(TreeLookup::CacheCount(), TreeLookup::kCacheSize);
    const std::vector<ResBehavTree*> entries = Entries();
    EXPECT_EQ(FirstOpcode(source, kA), 10);

    TreeSource* another = MakeIffSource();
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(Entries().size(), TreeLookup::kCacheSize) << "later sources make no further entries";
    // Destroying the database also gives up the source it loaded, so `source` must not be used
    // from here on. Clearing the global keeps it from pointing at the destroyed database.
    ObjectDatabase::Destroy(gObjectDatabase);
    gObjectDatabase = nullptr;
    EXPECT_EQ(TreeLookup::CacheCount(), TreeLookup::kCacheSize) << "one source still lives";
    another->Release();
    // Releasing the test's own source brings the count of live ones to zero, which is what empties
    // the cache.
    EXPECT_EQ(TreeSource::GetLiveCount(), 0u);
    EXPECT_EQ(TreeLookup::CacheCount(), 0u);
    EXPECT_EQ(TreeLookup::CacheEntry(0), nullptr);
}

// A lookup installed after the sources attached still fills the cache.
class TreeLookupLateTest : public TreeSourceFixture {};

TEST_F(TreeLookupLateTest, InstallingWhileSourcesLiveFillsTheCache)
{
    TreeSource* source = LoadTrees(FourTrees());
    EXPECT_EQ(TreeLookup::CacheCount(), 0u);
    // The tree is loaded and the source is valid, so the missing cache alone makes the lookup
    // fail; the same call succeeds after Install.
    EXPECT_EQ(FirstOpcode(source, kA), 0xFFFF) << "no cache, no node";
    TreeLookup::Install();
    EXPECT_EQ(TreeLookup::CacheCount(), TreeLookup::kCacheSize);
    EXPECT_EQ(FirstOpcode(source, kA), 10);
}

} // namespace treelookup_test
