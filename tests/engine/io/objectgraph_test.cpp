// Storable object graphs: the stored format, references, cycles, cloning, corrupt input and the body fields.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "containers/e_hashtable.h"
#include "containers/e_list.h"
#include "heap_test_support.h"
#include "io/e_storable.h"
#include "stream_test_support.h"
#include "text/e_crc.h"

using namespace streamtest;

// A node with a tag and up to four references, written as: u32 tag, u32 count, the references.
class TestNode : public EStorable {
    E_STORABLE_DECLARE(TestNode)

public:
    static int sLive;
    TestNode() { ++sLive; }
    ~TestNode() override { --sLive; }

    void Write(EStorableStream& s) const override
    {
        s.WriteBE32(tag);
        s.WriteBE32(u32(refs.size()));
        for (const EStorable* r : refs)
            s.WriteObjectRef(r);
    }
    void Read(EStorableStream& s) override { ReadFields(s); }
    void ReadFromFile(EStream& s) override { ReadFields(s); }

    u32                     tag = 0;
    std::vector<EStorable*> refs;

private:
    // The same fields, whichever kind of stream the graph is read from.
    template <class Stream> void ReadFields(Stream& s)
    {
        u32 count = 0;
        s.ReadBE32(tag);
        s.ReadBE32(count);
        refs.assign(count < 4 ? count : 4, nullptr);
        for (EStorable*& r : refs)
            s.ReadObjectRef(r);
    }
};

// A second class one level further down, so that graphs hold an ancestor with objects of its own.
class TestLeaf : public TestNode {
    E_STORABLE_DECLARE(TestLeaf)
};

// A leaf that notes the version its parent class had when its body was read, as a body with a part of
// its parent's would read that part.
class TestProbe : public TestNode {
    E_STORABLE_DECLARE(TestProbe)

public:
    void Read(EStorableStream& s) override
    {
        parentVersion = TestNode::sClassRecord.loadedVersion;
        TestNode::Read(s);
    }
    void ReadFromFile(EStream& s) override
    {
        parentVersion = TestNode::sClassRecord.loadedVersion;
        TestNode::ReadFromFile(s);
    }

    s32 parentVersion = -2;
};

// A class with container fields.
class TestHolder : public EStorable {
    E_STORABLE_DECLARE(TestHolder)

public:
    TestHolder() : refs(3), values(5) {}
    void Write(EStorableStream& s) const override
    {
        s.WriteRefTable(refs);
        s.WriteValueTable(values);
        s.WriteRefList(list);
        s.WriteCString("text");
        f32 v[3] = {1.5f, -2.0f, 0.25f};
        s.WriteVector3Scalar(v, 8.0f);
    }
    void Read(EStorableStream& s) override
    {
        s.ReadRefTable(refs);
        s.ReadValueTable(values);
        s.ReadRefList(list);
        s.ReadCString(text, sizeof(text));
        s.ReadVector3Scalar(vector, scalar);
    }

    EHashTable refs;
    EHashTable values;
    EList      list;
    char       text[8] = {};
    f32        vector[3] = {};
    f32        scalar = 0.0f;
};

int TestNode::sLive = 0;
E_STORABLE_DEFINE(TestNode, EStorable, 3)
E_STORABLE_DEFINE(TestLeaf, TestNode, 5)
E_STORABLE_DEFINE(TestHolder, EStorable, 1)
E_STORABLE_DEFINE(TestProbe, TestNode, 1)

namespace objectgraph_test {

class GraphTest : public heaptest::WithMainHeap {
protected:

    static TestNode* Node(u32 tag, std::vector<EStorable*> refs = {})
    {
        TestNode* n = new TestNode();
        n->tag = tag;
        n->refs = std::move(refs);
        return n;
    }

    static Bytes Write(const EStorable* root)
    {
        EMemoryStream memory;
        memory.WriteObjectRef(root);
        Bytes bytes(memory.GetSize());
        for (u32 i = 0; i < memory.GetSize(); ++i)
            bytes[i] = memory.ByteAt(i);
        return bytes;
    }

    static EStorable* Read(const Bytes& bytes, u32* consumed = nullptr)
    {
        EMemoryReadStream reader(bytes.data(), u32(bytes.size()));
        EStorable* root = nullptr;
        reader.ReadObjectRef(root);
        if (consumed)
            *consumed = reader.Tell();
        return root;
    }
};

TEST_F(GraphTest, ALoneRootHasAnEmptyGroupForItsBaseClass)
{
    TestNode* root = Node(0xABCD);
    Bytes expected = BE()
                         .u32v(1)
                         .u32v(ECrc32::OfString("EStorable")).u16v(0).u32v(0)
                         .u32v(ECrc32::OfString("TestNode")).u16v(3).u32v(1)
                         .u32v(0xABCD).u32v(0).u8v(0xB7)
                         .u32v(0)
                         .bytes;
    EXPECT_EQ(Write(root), expected);

    EMemoryStream memory;
    EXPECT_EQ(memory.WriteObjects(root), u32(expected.size()));
    EXPECT_EQ(memory.mInGraph, 0u);
    delete root;
}

TEST_F(GraphTest, ReferencedObjectsFollowTheirReferrerDepthFirst)
{
    // A -> (B, C), B -> D, all of one class: written A, B, D, C.
    TestNode* d = Node('D');
    TestNode* b = Node('B', {d});
    TestNode* c = Node('C');
    TestNode* a = Node('A', {b, c});
    Bytes bytes = Write(a);

    ASSERT_EQ(ReadBE32At(bytes, 0), 4u);
    EXPECT_EQ(ReadBE32At(bytes, 4), ECrc32::OfString("EStorable"));
    EXPECT_EQ(ReadBE32At(bytes, 14), ECrc32::OfString("TestNode"));
    EXPECT_EQ(ReadBE32At(bytes, 20), 4u);
    Bytes bodies = BE()
                       .u32v('A').u32v(2).u32v(2).u32v(4).u8v(0xB7)
                       .u32v('B').u32v(1).u32v(3).u8v(0xB7)
                       .u32v('D').u32v(0).u8v(0xB7)
                       .u32v('C').u32v(0).u8v(0xB7)
                       .u32v(0)
                       .bytes;
    EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.end()), bodies);
    delete a;
    delete b;
    delete c;
    delete d;
}

TEST_F(GraphTest, GroupsFixTheFinalOrderAndReferencesArePatchedToIt)
{
    // Root leaf L1 -> (N1, L2); N1 -> N2. Writing order L1, N1, N2, L2; groups: TestLeaf first (found
    // first), then TestNode, then the empty EStorable group first of all.
    TestNode* n2 = Node(2);
    TestNode* n1 = Node(1, {n2});
    TestLeaf* l2 = new TestLeaf();
    l2->tag = 20;
    TestLeaf* l1 = new TestLeaf();
    l1->tag = 10;
    l1->refs = {n1, l2};
    Bytes bytes = Write(l1);

    Bytes header = BE()
                       .u32v(4)
                       .u32v(ECrc32::OfString("EStorable")).u16v(0).u32v(0)
                       .u32v(ECrc32::OfString("TestLeaf")).u16v(5).u32v(2)
                       .u32v(ECrc32::OfString("TestNode")).u16v(3).u32v(2)
                       .bytes;
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + header.size()), header);
    // Final order L1, L2, N1, N2: L1 refers to 3 (N1) and 2 (L2).
    Bytes firstBody = BE().u32v(10).u32v(2).u32v(3).u32v(2).bytes;
    EXPECT_EQ(Bytes(bytes.begin() + header.size(), bytes.begin() + header.size() + firstBody.size()), firstBody);
    EXPECT_EQ(ReadBE32At(bytes, bytes.size() - 4), 0u);

    EStorable* copy = Read(bytes);
    ASSERT_TRUE(EStorable::IsExactly(copy, &TestLeaf::sClassRecord));
    TestNode* c1 = static_cast<TestNode*>(copy);
    ASSERT_EQ(c1->refs.size(), 2u);
    EXPECT_EQ(static_cast<TestNode*>(c1->refs[0])->tag, 1u);
    EXPECT_EQ(static_cast<TestNode*>(c1->refs[1])->tag, 20u);
    EXPECT_EQ(TestLeaf::sClassRecord.loadedVersion, 5);
    EXPECT_EQ(TestNode::sClassRecord.loadedVersion, 3);
}

TEST_F(GraphTest, SharedReferencesAndCyclesAreWrittenOnceAndResolveOnReading)
{
    TestNode* b = Node('B');
    TestNode* a = Node('A', {b, b, nullptr});
    a->refs.push_back(a);
    b->refs = {a};
    Bytes bytes = Write(a);
    EXPECT_EQ(ReadBE32At(bytes, 0), 2u);
    Bytes firstBody = BE().u32v('A').u32v(4).u32v(2).u32v(2).u32v(0).u32v(1).bytes;
    EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.begin() + 24 + firstBody.size()), firstBody);

    TestNode* r = static_cast<TestNode*>(Read(bytes));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->refs.size(), 4u);
    EXPECT_EQ(r->refs[0], r->refs[1]);
    EXPECT_EQ(r->refs[2], nullptr);
    EXPECT_EQ(r->refs[3], r);
    ASSERT_NE(r->refs[0], nullptr);
    EXPECT_EQ(static_cast<TestNode*>(r->refs[0])->refs.at(0), r);
}

TEST_F(GraphTest, CloneMakesAnEqualGraphOfNewObjects)
{
    TestNode* d = Node('D');
    TestNode* a = Node('A', {Node('B', {d}), d});
    TestNode::sClassRecord.loadedVersion = 1;
    TestNode* copy = static_cast<TestNode*>(EStorable::Clone(a));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(Write(copy), Write(a));
    EXPECT_EQ(copy->refs[1], static_cast<TestNode*>(copy->refs[0])->refs[0]) << "sharing is kept";
    EXPECT_NE(copy->refs[1], d);
    EXPECT_EQ(TestNode::sClassRecord.loadedVersion, 3) << "left at the current version";
    EXPECT_EQ(EStorable::Clone(nullptr), nullptr);
}

TEST_F(GraphTest, ANullReferenceIsOneZeroWord)
{
    EXPECT_EQ(Write(nullptr), BE().u32v(0).bytes);
    u32 consumed = 0;
    EXPECT_EQ(Read(BE().u32v(0).u32v(99).bytes, &consumed), nullptr);
    EXPECT_EQ(consumed, 4u);
}

TEST_F(GraphTest, CorruptGraphsReadAsNullWithoutLeavingObjects)
{
    const u32 node = ECrc32::OfString("TestNode");
    const u32 base = ECrc32::OfString("EStorable");
    Bytes body = BE().u32v(0).u32v(0).u8v(0xB7).bytes;
    struct Case {
        const char* what;
        Bytes       bytes;
    } cases[] = {
        {"unknown class after objects were made",
         BE().u32v(2).u32v(node).u16v(3).u32v(1).u32v(0x12345678).u16v(0).u32v(1).raw(body).raw(body).u32v(0).bytes},
        {"group counts beyond N", BE().u32v(1).u32v(node).u16v(3).u32v(2).raw(body).raw(body).u32v(0).bytes},
        {"N beyond the bytes left", BE().u32v(1000000).u32v(node).u16v(3).u32v(1000000).bytes},
        {"groups cut short", BE().u32v(2).u32v(base).u16v(0).bytes},
        {"root index outside the graph", BE().u32v(1).u32v(node).u16v(3).u32v(1).raw(body).u32v(1).bytes},
    };
    for (const Case& c : cases) {
        int live = TestNode::sLive;
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
        if (std::string(c.what) != "root index outside the graph") {
            EXPECT_EQ(TestNode::sLive, live) << c.what << ": objects made so far are destroyed";
        }
    }

    // A reference inside a body beyond the graph reads as null.
    TestNode* r = static_cast<TestNode*>(
        Read(BE().u32v(1).u32v(node).u16v(3).u32v(1).u32v(7).u32v(1).u32v(9).u8v(0xB7).u32v(0).bytes));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->refs.size(), 1u);
    EXPECT_EQ(r->refs[0], nullptr);
}

TEST_F(GraphTest, AFileStreamReadsTheSameFormatThroughReadFromFile)
{
    TestNode* a = Node('A', {Node('B')});
    ByteStream file(Write(a));
    EStorable* read = nullptr;
    file.ReadObjectRef(read);
    TestNode* r = static_cast<TestNode*>(read);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tag, u32('A'));
    ASSERT_EQ(r->refs.size(), 1u);
    EXPECT_EQ(static_cast<TestNode*>(r->refs[0])->tag, u32('B'));
    EXPECT_EQ(file.Tell(), file.GetSize());
    EXPECT_EQ(file.mInGraph, 0u);
}

TEST_F(GraphTest, AParentClassTheGroupsDoNotNameHasNoVersionWhateverAnEarlierReadLeft)
{
    const u32 probe = ECrc32::OfString("TestProbe");
    const u32 node = ECrc32::OfString("TestNode");
    const Bytes body = BE().u32v(5).u32v(0).u8v(0xB7).bytes;
    // The parent named (at another version than the last read left), then not named at all.
    const Bytes named = BE().u32v(1).u32v(node).u16v(2).u32v(0).u32v(probe).u16v(1).u32v(1).raw(body).u32v(0).bytes;
    const Bytes unnamed = BE().u32v(1).u32v(probe).u16v(1).u32v(1).raw(body).u32v(0).bytes;
    for (bool file : {false, true}) {
        auto read = [file](const Bytes& bytes) {
            EStorable* root = nullptr;
            if (file) {
                ByteStream stream(bytes);
                stream.ReadObjectRef(root);
            } else {
                root = Read(bytes);
            }
            return static_cast<TestProbe*>(EStorable::DynamicCast(root, &TestProbe::sClassRecord));
        };
        TestNode::sClassRecord.loadedVersion = 3;
        TestProbe* first = read(named);
        ASSERT_NE(first, nullptr) << file;
        EXPECT_EQ(first->parentVersion, 2) << file;
        EXPECT_EQ(first->tag, 5u) << file;
        delete first;

        TestProbe* second = read(unnamed);
        ASSERT_NE(second, nullptr) << file;
        EXPECT_EQ(second->parentVersion, -1) << file << ": not the version the first read left";
        EXPECT_EQ(TestNode::sClassRecord.loadedVersion, -1) << file;
        delete second;
    }
}

TEST_F(GraphTest, EmbeddedObjectsCarryOneVersionPerClassOfTheirChain)
{
    TestLeaf leaf;
    leaf.tag = 77;
    EMemoryStream memory;
    memory.WriteEmbedded(leaf);
    Bytes expected = BE().u16v(5).u16v(3).u16v(0).u32v(77).u32v(0).bytes;
    ASSERT_EQ(memory.GetSize(), expected.size());
    for (u32 i = 0; i < memory.GetSize(); ++i)
        EXPECT_EQ(memory.ByteAt(i), expected[i]) << i;

    Bytes older = BE().u16v(4).u16v(2).u16v(0).u32v(78).u32v(0).bytes;
    EMemoryReadStream reader(older.data(), u32(older.size()));
    TestLeaf copy;
    reader.ReadEmbedded(copy);
    EXPECT_EQ(copy.tag, 78u);
    EXPECT_EQ(TestLeaf::sClassRecord.loadedVersion, 4);
    EXPECT_EQ(TestNode::sClassRecord.loadedVersion, 2);
}

TEST_F(GraphTest, ContainerFieldsKeepInsertionOrderAndDuplicates)
{
    TestHolder* holder = new TestHolder();
    TestNode* x = Node('X');
    TestNode* y = Node('Y');
    holder->refs.Insert(9, reinterpret_cast<uintptr_t>(x), true);
    holder->refs.Insert(2, reinterpret_cast<uintptr_t>(y), true);
    holder->refs.Insert(9, reinterpret_cast<uintptr_t>(y), true);
    holder->values.Set(100, 0xFFFFFFFFu);
    holder->values.Set(4, 1);
    holder->list.PushBack(reinterpret_cast<uintptr_t>(y));
    holder->list.PushBack(0);

    TestHolder* copy = static_cast<TestHolder*>(EStorable::Clone(holder));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->refs.BucketCount(), 3u);
    std::vector<std::pair<u32, u32>> entries;
    for (EHashNode* n = copy->refs.First(); n; n = n->next)
        entries.push_back({n->key, reinterpret_cast<TestNode*>(n->value)->tag});
    EXPECT_EQ(entries, (std::vector<std::pair<u32, u32>>{{9, 'X'}, {2, 'Y'}, {9, 'Y'}}));
    EXPECT_EQ(copy->refs.Find(2)->value, copy->list.head->value) << "one object for both references";
    EXPECT_EQ(copy->values.BucketCount(), 5u);
    EXPECT_EQ(copy->values.Get(100), 0xFFFFFFFFu);
    EXPECT_EQ(copy->values.Get(4), 1u);
    EXPECT_EQ(copy->list.Count(), 2u);
    EXPECT_EQ(copy->list.tail->value, 0u);
    EXPECT_STREQ(copy->text, "text");
    EXPECT_EQ(copy->vector[0], 1.5f);
    EXPECT_EQ(copy->vector[1], -2.0f);
    EXPECT_EQ(copy->vector[2], 0.25f);
    EXPECT_EQ(copy->scalar, 8.0f);
}

TEST_F(GraphTest, TypeTestsFollowTheParentChain)
{
    TestLeaf leaf;
    TestNode node;
    EStorable* none = nullptr;
    EXPECT_TRUE(EStorable::IsKindOf(&leaf, &TestNode::sClassRecord));
    EXPECT_TRUE(EStorable::IsKindOf(&leaf, &EStorable::sClassRecord));
    EXPECT_FALSE(EStorable::IsKindOf(&node, &TestLeaf::sClassRecord));
    EXPECT_FALSE(EStorable::IsKindOf(none, &EStorable::sClassRecord));
    EXPECT_TRUE(EStorable::IsExactly(&leaf, &TestLeaf::sClassRecord));
    EXPECT_FALSE(EStorable::IsExactly(&leaf, &TestNode::sClassRecord));
    EXPECT_EQ(EStorableCast<TestNode>(&leaf), &leaf);
    EXPECT_EQ(EStorableCast<TestLeaf>(&node), nullptr);
    EXPECT_STREQ(leaf.GetClassName(), "TestLeaf");
    EXPECT_EQ(leaf.GetClassVersion(), 5);
    EXPECT_EQ(EStorable::sClassRecord.parent, nullptr);
}

TEST_F(GraphTest, CStringsKeepWhatFitsAndTerminateAtMin80)
{
    struct Case {
        u32 length;
        u32 capacity;
        u32 terminatorAt;   // where the stored text ends
    } cases[] = {
        {120, 100, 79},
        {50, 40, 39},
        {39, 40, 39},
        {10, 200, 10},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 't');
        Bytes bytes = BE().text(text.c_str()).u8v(0xEE).bytes;
        EMemoryReadStream reader(bytes.data(), u32(bytes.size()));
        std::vector<char> buffer(c.capacity, 'x');
        EXPECT_EQ(reader.ReadCString(buffer.data(), c.capacity), c.length + 1);
        EXPECT_EQ(reader.Tell(), c.length + 1) << "the whole text is consumed";
        EXPECT_EQ(buffer[c.terminatorAt], '\0') << c.length << "/" << c.capacity;
        EXPECT_EQ(std::strlen(buffer.data()), c.terminatorAt);
    }

    // Wide text: 16-bit big-endian units, terminator at capacity - 1 when it does not fit.
    Bytes wide = BE().u16v(0x0041).u16v(0x00E9).u16v(0x4E2D).u16v(0).bytes;
    EMemoryReadStream reader(wide.data(), u32(wide.size()));
    u16 units[3];
    EXPECT_EQ(reader.ReadWString(units, 3), 4u);
    EXPECT_EQ(units[0], 0x0041);
    EXPECT_EQ(units[1], 0x00E9);
    EXPECT_EQ(units[2], 0);
    EMemoryStream memory;
    const u16 text[] = {0x4E2D, 0x0041, 0};
    EXPECT_EQ(memory.WriteWString(text), 3u);
    EXPECT_EQ(memory.ByteAt(0), 0x4E);
    EXPECT_EQ(memory.ByteAt(1), 0x2D);
}

TEST_F(GraphTest, TheMemoryStreamSpansPagesAndCopiesRanges)
{
    EMemoryStream memory;
    Bytes data = CountingBytes(10000);
    u32 written = 0;
    for (u32 piece : {1u, 4094u, 3u, 5000u, 902u})
        written += memory.Write(data.data() + written, piece);
    ASSERT_EQ(written, 10000u);
    EXPECT_EQ(memory.Tell(), 10000u);
    EXPECT_EQ(memory.ByteAt(4095), data[4095]);
    EXPECT_EQ(memory.ByteAt(4096), data[4096]);
    EXPECT_EQ(*memory.PointerAt(9999), data[9999]);

    u8* block = static_cast<u8*>(memory.ToContiguous());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block, block + 10000), data);
    EMemoryStream::FreeContiguous(block);

    Bytes target(6000);
    EMemoryWriteStream out(target.data(), u32(target.size()));
    memory.CopyTo(out, 4000, 5000);
    EXPECT_EQ(out.Tell(), 5000u);
    EXPECT_EQ(Bytes(target.begin(), target.begin() + 5000), Bytes(data.begin() + 4000, data.begin() + 9000));
    u8 nothing;
    EXPECT_EQ(memory.Read(&nothing, 1), 0u);
}

} // namespace objectgraph_test
