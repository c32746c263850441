// Record pools and the pooled linked lists built on them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "graphics/e_linkedlist.h"
#include "heap_test_support.h"

namespace linkedlist_test {

// Builds the priority part of a mode or flags word. The tests read it back with a shift of 25 and
// a mask of 63, so it takes bits 25 to 30. Bit 30 is also LLNode::kNoRelease, which means that a
// priority of 32 or more sets that flag too.
u32 Priority(u32 p) { return p << LLNode::kPriorityShift; }

// ---- Pools ----------------------------------------------------------------------------------------------

using LLPoolTest = heaptest::WithMainHeap;

// The size asked for, 20, is deliberately not a multiple of 16, so the test sees the rounding: 20
// becomes 32, and the alignment and zeroing checks then cover the rounded size.
TEST_F(LLPoolTest, RecordsComeOutInOrderAlignedAndZeroedUntilThePoolIsEmpty)
{
    LLPool* pool = nullptr;
    ASSERT_EQ(LLPool::Create(&pool, "test", 3, 20), 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool) % 16, 0u);
    EXPECT_EQ(pool->GetRecordSize(), 32u) << "rounded up to 16";
    std::vector<u8*> records;
    for (int i = 0; i < 3; ++i) {
        u8* r = static_cast<u8*>(LLPool::Alloc(pool));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 16, 0u);
        EXPECT_EQ(std::count(r, r + 32, 0), 32) << "the block starts zeroed";
        records.push_back(r);
    }
    // The step between neighbours is 48: 32 bytes of record plus 16 for the link header. Both
    // parts are multiples of 16, which keeps every later record aligned once the first one is.
    EXPECT_EQ(records[1] - records[0], 48) << "record plus its link header";
    EXPECT_EQ(records[2] - records[1], 48);
    EXPECT_EQ(pool->GetOutCount(), 3u);
    EXPECT_EQ(LLPool::Alloc(pool), nullptr) << "exhausted";
    EXPECT_EQ(LLPool::Alloc(nullptr), nullptr);
    LLPool::Destroy(&pool);
    EXPECT_EQ(pool, nullptr);
    LLPool::Destroy(&pool);   // a cleared variable is ignored
}

// Frees b and then a, so the free chain runs a, b and then the fourth record, which has not been
// used yet. The allocations that follow must come out in that order.
TEST_F(LLPoolTest, AFreedRecordIsTheNextOneOutWithItsContentsKept)
{
    LLPool* pool = nullptr;
    ASSERT_EQ(LLPool::Create(&pool, "test", 4, 16), 0);
    u8* a = static_cast<u8*>(LLPool::Alloc(pool));
    u8* b = static_cast<u8*>(LLPool::Alloc(pool));
    u8* c = static_cast<u8*>(LLPool::Alloc(pool));
    // The pattern fills the whole 16-byte record, so any clearing or link written inside it on
    // free or reuse would show up in the count below. Only a fresh pool promises zeroed records; a
    // user of a reused one has to initialise it.
    std::memset(b, 0x5A, 16);
    EXPECT_EQ(LLPool::Free(pool, b), 0);
    EXPECT_EQ(pool->GetOutCount(), 2u);
    EXPECT_EQ(LLPool::Free(pool, a), 0);
    EXPECT_EQ(LLPool::Alloc(pool), a) << "last freed, first out";
    u8* again = static_cast<u8*>(LLPool::Alloc(pool));
    EXPECT_EQ(again, b);
    EXPECT_EQ(std::count(again, again + 16, 0x5A), 16) << "as the previous user left it";
    EXPECT_NE(LLPool::Alloc(pool), c) << "the never-used record is next";
    // This count also proves that the allocation above succeeded, since a null result would have
    // passed the comparison with c.
    EXPECT_EQ(pool->GetOutCount(), 4u);
    LLPool::Destroy(&pool);
}

// Each refusal is tried in a state where a simpler check could not explain it: a foreign pointer
// both with nothing out and with one record out, and a repeated free both with another record
// still out and with none.
TEST_F(LLPoolTest, FreeRefusesRecordsThatAreNotOut)
{
    LLPool* pool = nullptr;
    ASSERT_EQ(LLPool::Create(&pool, "test", 2, 16), 0);
    u8 outside[32] = {};
    EXPECT_EQ(LLPool::Free(pool, outside), -1) << "nothing out";
    u8* a = static_cast<u8*>(LLPool::Alloc(pool));
    EXPECT_EQ(LLPool::Free(pool, outside), -1) << "not of this pool";
    // The address lies inside the pool's memory, so a plain range check would accept it; the
    // offset must also fall on a record boundary.
    EXPECT_EQ(LLPool::Free(pool, a + 8), -1) << "not a record start";
    EXPECT_EQ(LLPool::Free(nullptr, a), -1);
    // With b out, the count is still 1 when a is freed for the second time, so the refusal has to
    // come from the state of a itself and not from an empty pool.
    u8* b = static_cast<u8*>(LLPool::Alloc(pool));
    EXPECT_EQ(LLPool::Free(pool, a), 0);
    EXPECT_EQ(LLPool::Free(pool, a), -1) << "twice";
    EXPECT_EQ(pool->GetOutCount(), 1u);
    EXPECT_EQ(LLPool::Free(pool, b), 0);
    EXPECT_EQ(LLPool::Free(pool, b), -1);
    EXPECT_EQ(pool->GetOutCount(), 0u);
    LLPool::Destroy(&pool);
}

TEST_F(LLPoolTest, CreateFailsWithoutRoomOrOverAnExistingPool)
{
    struct Case {
        u32 count, size;
    };
    // With the 16-byte link header each 16-byte record takes 32 bytes. The first case needs
    // 1,600,000,000 bytes, which fits in 32 bits but not in the heap. The second needs 0x10000000
    // x 32 = 2^33, which would wrap to 0 in 32 bits. In the third, 0xFFFFFFF0 plus 16 wraps to 0
    // for a single record. A wrapped size must not pass for a small one.
    for (const Case c : {Case{50000000, 16}, Case{0x10000000, 16}, Case{2, 0xFFFFFFF0u}}) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.size);
        LLPool* pool = nullptr;
        EXPECT_EQ(LLPool::Create(&pool, "big", c.count, c.size), -1);
        EXPECT_EQ(pool, nullptr);
    }
    // Create takes only a variable that is null, so callers have to initialise it. A refused call
    // leaves the pool already held untouched.
    LLPool* pool = nullptr;
    ASSERT_EQ(LLPool::Create(&pool, "one", 1, 8), 0);
    LLPool* held = pool;
    EXPECT_EQ(LLPool::Create(&pool, "two", 1, 8), -1) << "the pool held would be lost";
    EXPECT_EQ(pool, held);
    EXPECT_EQ(LLPool::Create(nullptr, "none", 1, 8), -1);
    LLPool::Destroy(&pool);
}

// ---- Lists ----------------------------------------------------------------------------------------------

struct ReleaseCall {
    uintptr_t* data;
    // Copied during the callback, because data points into the node, and that node may be back in
    // the pool and reused by the time a test looks.
    uintptr_t  value;
    LLNode*    node;
};
// Global because the release callback is a plain function that gets only the data word and the
// node, with no place for a test's own context. SetUp empties it, and tests that loop over cases
// empty it again.
std::vector<ReleaseCall> gReleases;
void RecordRelease(uintptr_t* data, LLNode* node) { gReleases.push_back({data, *data, node}); }

// Gives each test fresh list and node pools. They are small so that a test can use them up with a
// handful of calls.
class LLTest : public heaptest::WithMainHeap {
protected:
    static constexpr u32 kLists = 3;
    static constexpr u32 kNodes = 6;

    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        gReleases.clear();
        ASSERT_EQ(LLNode::CreatePools(kLists, kNodes), 0);
    }
    // Expects pools to exist at the end of each test, so a test that destroys them creates them
    // again. A node that is still out does not make DestroyPools fail.
    void TearDown() override { EXPECT_EQ(LLNode::DestroyPools(), 0); }

    // The data words from head to tail, checked against the walk from tail to head and the count.
    static std::vector<uintptr_t> Contents(const LL* list)
    {
        std::vector<uintptr_t> forward, backward;
        // The size limit lets the walk collect at most kNodes + 1 = 7 words. A list whose links
        // form a loop therefore ends with more entries than the pool has nodes and fails the
        // comparison, where an unbounded walk would hang.
        for (LLNode* n = list->GetHead(); n && forward.size() <= kNodes; n = n->next)
            forward.push_back(n->data);
        for (LLNode* n = list->GetTail(); n && backward.size() <= kNodes; n = n->previous)
            backward.insert(backward.begin(), n->data);
        EXPECT_EQ(forward, backward) << "next and previous links agree";
        // A negative count turns into a huge size_t here, so it fails as well.
        EXPECT_EQ(size_t(list->GetCount()), forward.size());
        if (list->GetHead()) {
            EXPECT_EQ(list->GetHead()->previous, nullptr);
        }
        if (list->GetTail()) {
            EXPECT_EQ(list->GetTail()->next, nullptr);
        }
        return forward;
    }
};

TEST_F(LLTest, AddPlacesNodesAtTheHeadTheTailOrByPriority)
{
    // The low bits of the mode choose the place: 1 is the head, 2 the tail and 3 the position by
    // priority, where lower values come first. The priority sits in the high bits of the same
    // word.
    struct Step {
        uintptr_t data;
        u32       mode;
    };
    struct Case {
        const char*            what;
        std::vector<Step>      steps;
        std::vector<uintptr_t> expected;
    };
    // In the first priority case 10 (5) goes in, 20 (2) goes before it, 30 (5) goes after its
    // equal 10, 40 (0) goes to the front and 50 (63) to the end, giving 40, 20, 10, 30, 50. In the
    // next one the head insertions give 2 (1), 1 (9); then 3 (4) stops before the 9, and 4 (9)
    // goes behind its equal.
    const Case cases[] = {
        {"head", {{1, 1}, {2, 1}, {3, 1}}, {3, 2, 1}},
        {"tail", {{1, 2}, {2, 2}, {3, 2}}, {1, 2, 3}},
        {"priority, equal ones in arrival order",
         {{10, 3 | Priority(5)}, {20, 3 | Priority(2)}, {30, 3 | Priority(5)}, {40, 3}, {50, 3 | Priority(63)}},
         {40, 20, 10, 30, 50}},
        {"priority before a greater one added at the head",
         {{1, 1 | Priority(9)}, {2, 1 | Priority(1)}, {3, 3 | Priority(4)}, {4, 3 | Priority(9)}}, {2, 3, 1, 4}},
        {"priorities 4, 2, 4, 6",
         {{1, 3 | Priority(4)}, {2, 3 | Priority(2)}, {3, 3 | Priority(4)}, {4, 3 | Priority(6)}}, {2, 1, 3, 4}},
        {"head and tail ignore priority", {{1, 2 | Priority(1)}, {2, 1 | Priority(40)}, {3, 2}}, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LL* list = nullptr;
        ASSERT_EQ(LL::Create(&list, "order", nullptr), 0);
        for (const Step& s : c.steps) {
            LLNode* node = LL::AddNode(list, "test", s.data, s.mode);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->data, s.data);
            // The priority is stored even when the head or tail mode ignores it for placing. The
            // shift and mask are written as numbers so that a change to the node's constants is
            // noticed here.
            EXPECT_EQ(node->Priority(), (s.mode >> 25) & 63u);
        }
        EXPECT_EQ(Contents(list), c.expected);
        // There are six cases but only three list records and six nodes, so each case has to give
        // its own back.
        EXPECT_EQ(LL::Destroy(&list), 0);
    }
}

TEST_F(LLTest, AddKeepsOnlyThePriorityOfTheModeAndAWholePointer)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "flags", nullptr), 0);
    static int target;
    const uintptr_t pointer = reinterpret_cast<uintptr_t>(&target);
    // Mode 3 comes with a priority, the keep bit and the unrelated bit 0x100. The add must still
    // recognise the placement, and of all these bits only the priority may reach the node.
    LLNode* node = LL::AddNode(list, "test", pointer, 3 | Priority(7) | LLNode::kKeepNode | 0x100);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags, Priority(7)) << "no keep bit, no placement bits";
    EXPECT_EQ(node->data, pointer);
    EXPECT_EQ(LL::Destroy(&list), 0);
    // Had the keep bit been stored, Destroy would have left the node out and this count would be
    // 1.
    EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), 0u);
}

TEST_F(LLTest, AddFailsWhenNoNodeIsFreeOrTheModeIsUnknown)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "full", nullptr), 0);
    // 0xFF has both low bits set, so a check of those two bits alone would take it for mode 3.
    // Modes 0 and 4 have neither of them set.
    for (u32 mode : {0u, 4u, 0xFFu}) {
        EXPECT_EQ(LL::AddNode(list, "test", 1, mode), nullptr) << mode;
    }
    EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), 0u) << "a refused add takes no node";
    // A set merges duplicates, so six entries without a null mean that six different nodes were
    // handed out.
    std::set<LLNode*> nodes;
    for (u32 i = 0; i < kNodes; ++i)
        nodes.insert(LL::AddNode(list, "test", i + 1, 2));
    EXPECT_EQ(nodes.size(), size_t(kNodes));
    EXPECT_EQ(nodes.count(nullptr), 0u);
    EXPECT_EQ(LL::AddNode(list, "test", 99, 2), nullptr);
    EXPECT_EQ(list->GetCount(), s32(kNodes));
    EXPECT_EQ(LL::AddNode(nullptr, "test", 1, 2), nullptr);
    EXPECT_EQ(LL::Destroy(&list), 0);
}

TEST_F(LLTest, CreateCopiesTheNameAndFailsWhenNoRecordIsFree)
{
    LL* lists[kLists] = {};
    char name[8] = "first";
    ASSERT_EQ(LL::Create(&lists[0], name, nullptr), 0);
    // Overwriting the caller's buffer shows that the list holds its own copy of the name. The new
    // text with its terminator fills the 8 bytes exactly.
    std::strcpy(name, "changed");
    EXPECT_STREQ(lists[0]->GetName(), "first");
    const std::string longName(100, 'x');
    ASSERT_EQ(LL::Create(&lists[1], longName.c_str(), nullptr), 0);
    // A long name is cut to kNameBytes - 1 characters, which leaves the last byte for the
    // terminator.
    EXPECT_EQ(std::string(lists[1]->GetName()), longName.substr(0, LL::kNameBytes - 1));
    ASSERT_EQ(LL::Create(&lists[2], nullptr, nullptr), 0);
    EXPECT_STREQ(lists[2]->GetName(), "");
    EXPECT_EQ(lists[2]->GetCount(), 0);
    EXPECT_EQ(lists[2]->GetHead(), nullptr);
    LL* extra = nullptr;
    // All three records are out, which gives -2; a null variable gives -1. In the first case the
    // caller's variable stays null.
    EXPECT_EQ(LL::Create(&extra, "extra", nullptr), -2);
    EXPECT_EQ(LL::Create(nullptr, "extra", nullptr), -1);
    EXPECT_EQ(extra, nullptr);
    // Taken by reference because Destroy clears the variable it is given.
    for (LL*& l : lists)
        EXPECT_EQ(LL::Destroy(&l), 0);
    EXPECT_EQ(LL::Create(&extra, "extra", nullptr), 0) << "records come back";
    EXPECT_EQ(LL::Destroy(&extra), 0);
}

// RemoveNode makes two separate decisions. The callback runs only if there is one, the data is not
// zero and neither bit 30 nor bit 31 is set. The node goes back to the pool unless bit 31 is set,
// whether or not the callback ran.
TEST_F(LLTest, RemoveCallsTheReleaseOnlyForUnflaggedNonZeroDataAndKeepsBit31Nodes)
{
    struct Case {
        const char* what;
        bool        callback;
        uintptr_t   data;
        u32         flags;
        bool        released;
        bool        returned;   // back in the node pool
    };
    // Priority(63) covers bits 25 to 30, so bit 30 is masked out in the second case; otherwise it
    // would be the same as the "bit 30" case and suppress the release.
    const Case cases[] = {
        {"plain", true, 7, 0, true, true},
        {"priority bits do not matter", true, 7, Priority(63) & ~LLNode::kNoRelease, true, true},
        {"bit 30", true, 7, LLNode::kNoRelease, false, true},
        {"bit 31", true, 7, LLNode::kKeepNode, false, false},
        {"both", true, 7, LLNode::kKeepNode | LLNode::kNoRelease, false, false},
        {"zero data", true, 0, 0, false, true},
        {"no callback", false, 7, 0, false, true},
        {"no callback, bit 31", false, 7, LLNode::kKeepNode, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gReleases.clear();
        LL* list = nullptr;
        ASSERT_EQ(LL::Create(&list, "remove", c.callback ? RecordRelease : nullptr), 0);
        // Neighbours on both sides put the node in the middle, so both of their links have to be
        // repaired.
        LL::AddNode(list, "test", 100, 2);
        LLNode* node = LL::AddNode(list, "test", c.data, 2);
        LL::AddNode(list, "test", 300, 2);
        ASSERT_NE(node, nullptr);
        // Set directly, because AddNode keeps only the priority bits of its mode and would drop
        // bit 31.
        node->flags = c.flags;
        LL::RemoveNode(list, node);
        EXPECT_EQ(Contents(list), (std::vector<uintptr_t>{100, 300}));
        ASSERT_EQ(gReleases.size(), c.released ? 1u : 0u);
        if (c.released) {
            // The callback gets the address of the data word inside the node, not a copy. Only
            // addresses are compared here, as the node may already be back in the pool.
            EXPECT_EQ(gReleases[0].data, &node->data);
            EXPECT_EQ(gReleases[0].value, c.data);
            EXPECT_EQ(gReleases[0].node, node);
        }
        // Three nodes were out before the removal, so 2 means that the node was returned and 3
        // that it was kept.
        EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), c.returned ? 2u : 3u);
        if (!c.returned) {
            EXPECT_EQ(node->data, c.data) << "a kept node is its owner's";
            EXPECT_EQ(node->next, nullptr);
            EXPECT_EQ(node->previous, nullptr);
        }
        // Emptied so that the next count covers Destroy alone, which releases the two neighbours,
        // 100 and 300, when there is a callback.
        gReleases.clear();
        EXPECT_EQ(LL::Destroy(&list), 0);
        EXPECT_EQ(gReleases.size(), c.callback ? 2u : 0u);
        // Give a kept node back so that every case starts with a full pool.
        if (!c.returned) {
            EXPECT_EQ(LLPool::Free(LLNode::GetNodePool(), node), 0);
        }
        EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), 0u);
    }
}

TEST_F(LLTest, AKeptNodeIsNeverHandedOutAgain)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "kept", nullptr), 0);
    LLNode* kept = LL::AddNode(list, "test", 1, 2);
    kept->flags |= LLNode::kKeepNode;
    LL::RemoveNode(list, kept);
    // One of the six nodes is kept, so exactly five adds can succeed; the sixth, after the loop,
    // must fail.
    for (u32 i = 0; i < kNodes - 1; ++i) {
        LLNode* n = LL::AddNode(list, "test", i + 2, 2);
        ASSERT_NE(n, nullptr);
        EXPECT_NE(n, kept);
    }
    EXPECT_EQ(LL::AddNode(list, "test", 99, 2), nullptr) << "the kept node stays out of the pool";
    EXPECT_EQ(LL::Destroy(&list), 0);
}

// Unlink only detaches: it calls no release and returns nothing to the pool, so whoever unlinks a
// node has to free it. RemoveNode differs in both respects.
TEST_F(LLTest, UnlinkKeepsHeadAndTailRightAndNeverCountsBelowZero)
{
    struct Case {
        const char*            what;
        int                    index;   // of the node unlinked among 1, 2, 3
        std::vector<uintptr_t> expected;
    };
    const Case cases[] = {
        {"head", 0, {2, 3}},
        {"middle", 1, {1, 3}},
        {"tail", 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in each round because the Destroy that ended the previous case recorded releases
        // for its two remaining nodes.
        gReleases.clear();
        LL* list = nullptr;
        ASSERT_EQ(LL::Create(&list, "unlink", RecordRelease), 0);
        LLNode* nodes[3];
        for (int i = 0; i < 3; ++i)
            nodes[i] = LL::AddNode(list, "test", uintptr_t(i + 1), 2);
        LLNode* node = nodes[c.index];
        // Placed on the node about to go, since a cursor left there would point at a node outside
        // the list.
        list->SetCursor(node);
        LL::Unlink(list, node);
        EXPECT_EQ(Contents(list), c.expected);
        EXPECT_EQ(node->next, nullptr);
        EXPECT_EQ(node->previous, nullptr);
        EXPECT_NE(list->GetCursor(), node) << "the cursor leaves the unlinked node";
        EXPECT_TRUE(gReleases.empty()) << "unlinking releases nothing";
        EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), 3u) << "nor gives the node back";
        EXPECT_EQ(LLPool::Free(LLNode::GetNodePool(), node), 0);
        EXPECT_EQ(LL::Destroy(&list), 0);
    }

    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "count", nullptr), 0);
    LLNode* only = LL::AddNode(list, "test", 1, 2);
    LL::Unlink(list, only);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetHead(), nullptr);
    EXPECT_EQ(list->GetTail(), nullptr);
    // The node is already detached, with both links null, and the list is empty. A second unlink
    // must leave the count at 0 and not take it to -1.
    LL::Unlink(list, only);
    EXPECT_EQ(list->GetCount(), 0) << "never below 0";
    EXPECT_EQ(LLPool::Free(LLNode::GetNodePool(), only), 0);
    EXPECT_EQ(LL::Destroy(&list), 0);
}

// The four nodes cover the possible outcomes: 1 and 4 are released and returned, 2 is kept and not
// released, and the zero word is returned without a release.
TEST_F(LLTest, DestroyRemovesEveryNodeGivesTheRecordBackAndClearsTheVariable)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "destroy", RecordRelease), 0);
    LL::AddNode(list, "test", 1, 2);
    LLNode* kept = LL::AddNode(list, "test", 2, 2);
    kept->flags = LLNode::kKeepNode;
    LL::AddNode(list, "test", 0, 2);
    LL::AddNode(list, "test", 4, 2);
    ASSERT_EQ(LLNode::GetListPool()->GetOutCount(), 1u);
    EXPECT_EQ(LL::Destroy(&list), 0);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(gReleases.size(), 2u) << "not the kept node nor the zero word";
    // The releases arrive from head to tail, so 1 comes before 4.
    EXPECT_EQ(gReleases[0].value, 1u);
    EXPECT_EQ(gReleases[1].value, 4u);
    EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), 1u) << "only the kept node stays out";
    EXPECT_EQ(LLNode::GetListPool()->GetOutCount(), 0u);
    EXPECT_EQ(kept->next, nullptr);
    // Destroy reports -1 for a variable that is already null, so a second call on the same
    // variable does no harm but does not return 0.
    EXPECT_EQ(LL::Destroy(&list), -1) << "a cleared variable";
    EXPECT_EQ(LL::Destroy(nullptr), -1);
}

TEST_F(LLTest, OrderedInsertionLeavesAWalksCursorWhereItWas)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "walk", nullptr), 0);
    LL::AddNode(list, "test", 1, 3 | Priority(1));
    LLNode* middle = LL::AddNode(list, "test", 2, 3 | Priority(5));
    LL::AddNode(list, "test", 3, 3 | Priority(9));
    list->SetCursor(middle);
    // Priority 7 belongs between 5 and 9, so the insertion has to look past the node that the
    // cursor stands on.
    ASSERT_NE(LL::AddNode(list, "test", 4, 3 | Priority(7)), nullptr);
    EXPECT_EQ(list->GetCursor(), middle);
    EXPECT_EQ(Contents(list), (std::vector<uintptr_t>{1, 2, 4, 3}));
    // The saved-cursor stack is shared by all lists, so an entry left behind by an insertion would
    // use up room for other walks.
    EXPECT_EQ(LL::SavedCursorCount(), 0u);
    EXPECT_EQ(LL::Destroy(&list), 0);
}

TEST_F(LLTest, RemoveDataRemovesTheFirstMatchAndKeepsTheCursor)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "data", RecordRelease), 0);
    LLNode* first = LL::AddNode(list, "test", 7, 2);
    LLNode* second = LL::AddNode(list, "test", 8, 2);
    // A second 7 at the tail makes the direction of the search visible: from the head, the first
    // node goes and 8, 7 remain.
    LL::AddNode(list, "test", 7, 2);
    list->SetCursor(second);
    EXPECT_EQ(LL::RemoveData(list, 7), 0);
    EXPECT_EQ(Contents(list), (std::vector<uintptr_t>{8, 7}));
    EXPECT_EQ(list->GetHead(), second) << "the first 7 went, not the last";
    EXPECT_EQ(list->GetCursor(), second) << "the walk's position is kept";
    ASSERT_EQ(gReleases.size(), 1u);
    EXPECT_EQ(gReleases[0].node, first);

    list->SetCursor(second);
    EXPECT_EQ(LL::RemoveData(list, 8), 0);
    // Only the last 7 is left, and it followed the removed node, so it is both the next node and
    // the head.
    EXPECT_EQ(list->GetCursor(), list->GetHead()) << "a cursor on the removed node moves on";
    EXPECT_EQ(LL::RemoveData(list, 99), -1);
    EXPECT_EQ(LL::RemoveData(nullptr, 7), -1);
    EXPECT_EQ(Contents(list), (std::vector<uintptr_t>{7}));
    EXPECT_EQ(LL::Destroy(&list), 0);
}

TEST_F(LLTest, RemovingTheOnlyNodeEmptiesHeadAndTail)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "one", nullptr), 0);
    LLNode* only = LL::AddNode(list, "test", 5, 2);
    // The node has no neighbour on either side, so both ends of the list must become null in the
    // same removal.
    LL::RemoveNode(list, only);
    EXPECT_EQ(list->GetHead(), nullptr);
    EXPECT_EQ(list->GetTail(), nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), 0u);
    EXPECT_EQ(LL::Destroy(&list), 0);
}

// Clear differs from Destroy in that the list stays usable and no callback runs, even for non-zero
// data. Nodes with the keep bit still leave the list without going back to the pool.
TEST_F(LLTest, ClearFreesEveryPoolNodeWithoutCallbacks)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "clear", RecordRelease), 0);
    LL::AddNode(list, "test", 1, 2);
    LLNode* kept = LL::AddNode(list, "test", 2, 2);
    kept->flags |= LLNode::kKeepNode;
    LL::AddNode(list, "test", 3, 2);
    // The cursor is put on the kept node, which stays allocated after the clear, to show that the
    // cursor is reset for that node too.
    list->SetCursor(kept);
    LL::Clear(list);
    EXPECT_TRUE(gReleases.empty());
    EXPECT_EQ(Contents(list), std::vector<uintptr_t>{});
    EXPECT_EQ(list->GetCursor(), nullptr);
    EXPECT_EQ(LLNode::GetNodePool()->GetOutCount(), 1u) << "the kept node stays with its owner";
    for (u32 i = 0; i < kNodes - 1; ++i)
        EXPECT_NE(LL::AddNode(list, "test", i + 1, 2), nullptr) << "the other nodes are back in the pool";
    EXPECT_EQ(LL::Destroy(&list), 0);
}

TEST_F(LLTest, TheCursorStackHoldsEightAndRestoresInReverse)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "stack", nullptr), 0);
    // Two nodes saved in turn make the order visible: even saves hold the first node and odd ones
    // the second, so the restores begin with the second.
    LLNode* nodes[2] = {LL::AddNode(list, "test", 1, 2), LL::AddNode(list, "test", 2, 2)};
    for (u32 i = 0; i < LL::kCursorStackDepth; ++i) {
        list->SetCursor(nodes[i % 2]);
        EXPECT_EQ(LL::SaveCursor(list), 0) << i;
    }
    // With the cursor null, the first restore must really set it. The refused save that follows
    // must not disturb the eight entries below it.
    list->SetCursor(nullptr);
    EXPECT_EQ(LL::SaveCursor(list), -1) << "a ninth save";
    for (u32 i = LL::kCursorStackDepth; i-- > 0;) {
        EXPECT_EQ(LL::RestoreCursor(list), 0);
        EXPECT_EQ(list->GetCursor(), nodes[i % 2]) << i;
    }
    EXPECT_EQ(LL::RestoreCursor(list), -1) << "nothing saved";
    // Leaves one entry on the stack before the pools go, so the count of 0 at the end proves a
    // reset. The list's record went with the old pools, so the list is not destroyed afterwards
    // and must not be used.
    ASSERT_EQ(LL::SaveCursor(list), 0);
    ASSERT_EQ(LLNode::DestroyPools(), 0);
    ASSERT_EQ(LLNode::CreatePools(kLists, kNodes), 0);
    EXPECT_EQ(LL::SavedCursorCount(), 0u) << "new pools start with an empty stack";
}

// Walks nested nine deep, each keeping the position of the walk around it: every walk, the outermost
// included, finds its cursor where it left it.
void NestedWalk(LL* list, u32 depth, std::vector<LLNode*>& seenAfter)
{
    // Has to come before the first SetCursor, because it takes the cursor of the surrounding walk
    // and puts it back when this call returns.
    LLCursorScope keep(list);
    list->SetCursor(list->GetHead());
    // Depth 0 stops at the first node, 1 at the second, 2 at the third, 3 at the first again.
    // Adjacent depths thus differ, and a missed restore shows. The list needs at least three
    // nodes, or the step would follow a null cursor.
    for (u32 step = 0; step < depth % 3; ++step)
        list->SetCursor(list->GetCursor()->next);
    LLNode* mine = list->GetCursor();
    if (depth + 1 < 9)
        NestedWalk(list, depth + 1, seenAfter);
    // Runs after the inner walk has returned and its scope has ended. Null marks a lost position,
    // and seenAfter needs an entry for each of the nine depths.
    seenAfter[depth] = list->GetCursor() == mine ? mine : nullptr;
}

TEST_F(LLTest, ANinthNestedWalkStillRestoresTheOuterCursor)
{
    LL* list = nullptr;
    ASSERT_EQ(LL::Create(&list, "nested", nullptr), 0);
    for (uintptr_t i = 1; i <= 3; ++i)
        LL::AddNode(list, "test", i, 2);
    LLNode* outside = list->GetTail();
    list->SetCursor(outside);
    // Fill the global stack first, as eight enclosing saves would.
    for (u32 i = 0; i < LL::kCursorStackDepth; ++i)
        ASSERT_EQ(LL::SaveCursor(list), 0);
    std::vector<LLNode*> seen(9, nullptr);
    // Set again so that the walk starts from a known position, whatever the saves above did to the
    // cursor.
    list->SetCursor(outside);
    // The stack is already full, so a save at any of the nine depths would be refused. The scope
    // must therefore keep the position without relying on a free stack entry.
    NestedWalk(list, 0, seen);
    for (u32 depth = 0; depth < 9; ++depth)
        EXPECT_NE(seen[depth], nullptr) << "walk " << depth << " lost its position";
    EXPECT_EQ(list->GetCursor(), outside);
    // An ordered insertion inside the ninth walk keeps it too.
    list->SetCursor(outside);
    // Mode 3 with priority 0 puts the node behind its equals, at the tail. The search for that
    // place must not lose the cursor even though the stack has no room.
    ASSERT_NE(LL::AddNode(list, "test", 9, 3), nullptr);
    EXPECT_EQ(list->GetCursor(), outside);
    // Takes the eight saves off the shared stack, ending when RestoreCursor returns -1, so that
    // none of them outlives the list.
    while (LL::RestoreCursor(list) == 0) {
    }
    EXPECT_EQ(LL::Destroy(&list), 0);
}

TEST_F(LLTest, CreatePoolsFailsWhenAPoolCannotBeMade)
{
    EXPECT_EQ(LLNode::CreatePools(1, 1), -1) << "the pools exist";
    EXPECT_EQ(LLNode::DestroyPools(), 0);
    EXPECT_EQ(LLNode::GetListPool(), nullptr);
    EXPECT_EQ(LLNode::GetNodePool(), nullptr);
    // One list record can be allocated but the huge node pool cannot, so the list pool made along
    // the way has to be given up again.
    EXPECT_EQ(LLNode::CreatePools(1, 100000000), -1);
    EXPECT_EQ(LLNode::GetListPool(), nullptr) << "no half-made pair is kept";
    EXPECT_EQ(LLNode::GetNodePool(), nullptr);
    LL* list = nullptr;
    // Without pools Create gives the same -2 as when every record is out, so callers cannot tell
    // the two apart by the result.
    EXPECT_EQ(LL::Create(&list, "none", nullptr), -2);
    EXPECT_EQ(LL::AddNode(list, "test", 1, 2), nullptr);
    // Succeeds only if the failed attempt left nothing behind, and gives TearDown the pools it
    // expects to destroy.
    EXPECT_EQ(LLNode::CreatePools(kLists, kNodes), 0);
}

} // namespace linkedlist_test
