// Reference vectors and lists read from a file stream, and the payload view the readers are handed.
#include <gtest/gtest.h>

#include "containers/e_list.h"
#include "heap_test_support.h"
#include "io/e_payloadreader.h"
#include "io/e_storable.h"
#include "stream_test_support.h"

using namespace streamtest;

// A storable holding one big-endian word.
class RefWord : public EStorable {
    E_STORABLE_DECLARE(RefWord)

public:
    void Write(EStorableStream& s) const override { s.WriteBE32(word); }
    void Read(EStorableStream& s) override { s.ReadBE32(word); }
    void ReadFromFile(EStream& s) override { s.ReadBE32(word); }

    u32 word = 0;
};

// A storable whose body is a reference vector: read inside a graph, its entries are indexes.
class RefWordVector : public EStorable {
    E_STORABLE_DECLARE(RefWordVector)

public:
    void Write(EStorableStream& s) const override { s.WriteRefVector(items); }
    void ReadFromFile(EStream& s) override { s.ReadRefVector(items); }

    EVector<EStorable*> items;
};

E_STORABLE_DEFINE(RefWord, EStorable, 0)
E_STORABLE_DEFINE(RefWordVector, EStorable, 0)

namespace filestreamrefs_test {

class FileStreamRefsTest : public heaptest::WithMainHeap {
protected:
    // A whole graph of one RefWord.
    static Bytes WordGraph(u32 word)
    {
        return BE().u32v(1).u32v(EStorable::sClassRecord.id).u16v(0).u32v(0).u32v(RefWord::sClassRecord.id)
            .u16v(0).u32v(1).u32v(word).u8v(0xB7).u32v(0).bytes;
    }
    static u32 WordOf(EStorable* object)
    {
        RefWord* w = EStorableCast<RefWord>(object);
        return w ? w->word : 0xFFFFFFFFu;
    }
};

TEST_F(FileStreamRefsTest, OutsideAGraphEachEntryIsAWholeGraph)
{
    BE bytes;
    bytes.u32v(3).raw(WordGraph(7)).u32v(0).raw(WordGraph(9));
    for (bool asList : {false, true}) {
        SCOPED_TRACE(asList ? "list" : "vector");
        ByteStream stream(bytes.bytes);
        std::vector<EStorable*> read;
        if (asList) {
            EList list;
            stream.ReadRefList(list);
            for (const EListNode* n = list.head; n; n = n->next)
                read.push_back(reinterpret_cast<EStorable*>(n->value));
        } else {
            EVector<EStorable*> vector;
            stream.ReadRefVector(vector);
            read.assign(vector.begin(), vector.end());
        }
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(WordOf(read[0]), 7u);
        EXPECT_EQ(read[1], nullptr);
        EXPECT_EQ(WordOf(read[2]), 9u);
        EXPECT_EQ(stream.Tell(), stream.GetSize());
        for (EStorable* object : read)
            if (object)
                object->Destroy();
    }
}

TEST_F(FileStreamRefsTest, InsideAGraphEntriesAreIndexes)
{
    RefWordVector holder;
    RefWord a, b;
    a.word = 1;
    b.word = 2;
    holder.items.PushBack(&b);
    holder.items.PushBack(&a);
    holder.items.PushBack(&b);
    EMemoryStream memory;
    memory.WriteObjects(&holder);
    void* block = memory.ToContiguous();
    const u8* p = static_cast<const u8*>(block);
    ByteStream stream(Bytes(p, p + memory.GetSize()));
    EMemoryStream::FreeContiguous(block);

    EStorable* root = nullptr;
    stream.ReadObjectRef(root);
    RefWordVector* read = EStorableCast<RefWordVector>(root);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->items.Count(), 3u);
    EXPECT_EQ(WordOf(read->items[0]), 2u);
    EXPECT_EQ(WordOf(read->items[1]), 1u);
    EXPECT_EQ(read->items[0], read->items[2]) << "one object, referred to twice";
    read->items[0]->Destroy();
    read->items[1]->Destroy();
    read->Destroy();
}

TEST_F(FileStreamRefsTest, ACountBeyondTheBytesLeftReadsNothing)
{
    for (bool asList : {false, true}) {
        // Two references announced, four bytes left: not a list.
        ByteStream stream(BE().u32v(2).u32v(0).bytes);
        EVector<EStorable*> vector;
        EList list;
        vector.PushBack(nullptr);
        list.PushBack(1);
        if (asList)
            stream.ReadRefList(list);
        else
            stream.ReadRefVector(vector);
        EXPECT_EQ(asList ? list.Count() : vector.Count(), 0u) << "what was held goes in any case";
        EXPECT_EQ(stream.Tell(), 4u);
    }
}

TEST_F(FileStreamRefsTest, APayloadStreamSeesOnlyItsBytes)
{
    ByteStream base(CountingBytes(40));
    base.Seek(10, 0);
    EPayloadStream view(base, 8);
    EXPECT_EQ(view.GetSize(), 8u);
    EXPECT_EQ(view.Tell(), 0u);
    u8 bytes[16] = {};
    EXPECT_EQ(view.Read(bytes, 16), 8u);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[7], 17);
    EXPECT_EQ(view.Remaining(), 0u);
    EXPECT_EQ(view.Seek(3, 0), 3u);
    EXPECT_EQ(base.Tell(), 13u);
    EXPECT_EQ(view.Seek(100, 1), 8u) << "a seek past the end stops there";
    EXPECT_EQ(view.Seek(2, 2), 6u);
    // ... and one before its start stops at the start, never past the end or before the view.
    const struct {
        s32 offset;
        s32 whence;
    } before[] = {{-100, 1}, {-1, 0}, {9, 2}, {-0x7FFFFFFF - 1, 1}};
    for (const auto& c : before) {
        view.Seek(6, 0);
        EXPECT_EQ(view.Seek(c.offset, c.whence), 0u) << c.offset << "," << c.whence;
        EXPECT_EQ(base.Tell(), 10u) << c.offset << "," << c.whence;
    }
    EXPECT_EQ(view.Seek(-5, 2), 8u) << "a negative distance from the end stops at the end";
    view.Seek(6, 0);
    // A view longer than what its stream holds is cut to it.
    EPayloadStream longer(base, 1000);
    EXPECT_EQ(longer.GetSize(), 40u - 16u);
    // A count in the view is bounded by the view, not by the stream behind it.
    ByteStream refs(BE().u32v(1).u32v(0).u32v(0).bytes);
    EPayloadStream cut(refs, 7);
    EVector<EStorable*> vector;
    cut.ReadRefVector(vector);
    EXPECT_EQ(vector.Count(), 0u);
}

} // namespace filestreamrefs_test
