/*
 * Builds small chunked images in memory and checks how a quill tree set reads them and finds trees
 * in them. Chunk appends one chunk behind the 64-byte file header, Quil wraps the finished image
 * in its leading words, and the set reads the result from a byte stream. Its walk goes from chunk
 * to chunk by their stored sizes and keeps the "BHAV" ones as trees. The cases then look trees up
 * by id, position and name, and feed the walk and the reader lengths that cannot be right.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/e_rquilltreeset.h"
#include "heap_test_support.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"

namespace quilltreeset_test {

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;

// One chunk: type, size of the whole chunk, id, two bytes, a 64-byte name, then the data.
BE& Chunk(BE& out, const char* type, u16 id, const char* name, const Bytes& data, u32 sizeOverride = 0xFFFFFFFFu)
{
    // The 76 bytes before the data are 4 + 4 + 2 + 2 + 64, so two bytes of data give a stored size
    // of 78. An override replaces the stored number only; the bytes written stay the same.
    out.text(type, false).u32v(sizeOverride != 0xFFFFFFFFu ? sizeOverride : 76 + u32(data.size())).u16v(id).u16v(0);
    Bytes field(64, 0);
    // The rest of the field stays zero, which ends a name shorter than 64 characters.
    std::memcpy(field.data(), name, std::strlen(name));
    return out.raw(field).raw(data);
}

Bytes FileHeader() { return Bytes(64, 'h'); }

Bytes Quil(const Bytes& image)
{
    BE out;
    out.u32v(3).text("QUIL", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(image.size()));
    return out.raw(image).bytes;
}

class QuillTreeSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERQuillTreeSet::InstallReader();
    }
};

TEST_F(QuillTreeSet, TreesAreFoundByIdPositionAndLowerCaseName)
{
    BE image;
    image.raw(FileHeader());
    Chunk(image, "BHAV", 4097, "Walk To Fridge", {0xA1, 0xA2});
    Chunk(image, "BCON", 5, "constants", {0xB1});
    Chunk(image, "BHAV", 4096, "idle", {0xC1, 0xC2, 0xC3});
    ByteStream stream(Quil(image.bytes));
    // The entry size is given as 0 here: an image with this header carries its own length in the
    // last word before it.
    EResource* r = gQuillTreeSetSet.Create(&stream, 0, 12);
    ERQuillTreeSet* set = EStorableCast<ERQuillTreeSet>(r);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSize(), u32(image.bytes.size()));
    ASSERT_EQ(set->GetTreeCount(), 2u);
    // Positions count from 1 and follow the ids, not the order in the file: 4096 is stored last
    // but comes first. Positions 0 and 3 are outside and give 0, which stands for no tree.
    EXPECT_EQ(set->GetTreeByIndex(1), 4096u);
    EXPECT_EQ(set->GetTreeByIndex(2), 4097u);
    EXPECT_EQ(set->GetTreeByIndex(0), 0u);
    EXPECT_EQ(set->GetTreeByIndex(3), 0u);
    ASSERT_NE(set->FindTreeData(4096), nullptr);
    EXPECT_EQ(set->FindTreeData(4096)[2], 0xC3);
    EXPECT_EQ(set->FindTreeData(4097)[0], 0xA1);
    ASSERT_NE(set->FindTree(4096), nullptr);
    EXPECT_EQ(set->FindTree(4096)->bytes, 3u) << "the chunk's data size, without its header";
    EXPECT_EQ(set->FindTree(4097)->bytes, 2u);
    EXPECT_EQ(set->FindTree(5), nullptr);
    EXPECT_EQ(set->FindTreeData(5), nullptr);      // below every tree, and not a tree
    EXPECT_EQ(set->FindTreeData(5000), nullptr);
    // The set holds the names in lower case and compares the argument as it is, so callers must
    // pass lower case. The original spelling finds nothing.
    EXPECT_EQ(set->FindTreeIdByName("walk to fridge"), 4097u);
    EXPECT_EQ(set->FindTreeIdByName("Walk To Fridge"), 0u);
    EXPECT_EQ(set->FindTreeIdByName("constants"), 0u);
    EXPECT_EQ(EHeap::FindAnyOwner(set->FindTreeData(4096)), EHeap::GetVMHeap());   // the image in the set's heap
    r->Destroy();
}

TEST_F(QuillTreeSet, AWalkStopsWhereNoWholeChunkHeaderFitsOrASizeIsImpossible)
{
    // 64 + 75 bytes: no room for a chunk header.
    BE tight;
    // One byte short of the 76 a chunk header needs, although the type is there. The read still
    // succeeds, with no trees.
    tight.raw(FileHeader()).raw(Bytes(75, 0));
    std::memcpy(tight.bytes.data() + 64, "BHAV", 4);
    ByteStream a(Quil(tight.bytes));
    ERQuillTreeSet noChunk;
    EXPECT_TRUE(noChunk.Read(&a, 0));
    EXPECT_EQ(noChunk.GetTreeCount(), 0u);

    // A chunk claiming a size below its own header would never advance; one claiming more than the image
    // would run past it. Both end the walk; the tree before them stays.
    for (u32 badSize : {0u, 75u, 100000u}) {
        // 75 is the largest size still below the header's 76. With the walk ended at "bad", the
        // whole chunk "after" is not reached either, which leaves a count of 1.
        BE image;
        image.raw(FileHeader());
        Chunk(image, "BHAV", 1, "first", {1});
        Chunk(image, "BHAV", 2, "bad", {2}, badSize);
        Chunk(image, "BHAV", 3, "after", {3});
        ByteStream s(Quil(image.bytes));
        ERQuillTreeSet set;
        EXPECT_TRUE(set.Read(&s, 0));
        EXPECT_EQ(set.GetTreeCount(), 1u) << badSize;
        EXPECT_EQ(set.GetTreeByIndex(1), 1u);
    }
}

TEST_F(QuillTreeSet, AHeaderlessImageFollowsItsNameAndAnIffMarkerMeansNothing)
{
    BE image;
    image.raw(FileHeader());
    Chunk(image, "BHAV", 7, "x", {9});
    const std::string name = "objects.iff";
    BE prefixed;
    // The length word covers the name, its NUL and the image: 11 + 1 + 141 = 153. The image's size
    // is what remains after the NUL, 141 bytes.
    prefixed.raw(Bytes(16, 0)).u32v(u32(name.size() + 1 + image.bytes.size())).text(name.c_str()).raw(image.bytes);
    ByteStream s(prefixed.bytes);
    ERQuillTreeSet set;
    EXPECT_TRUE(set.Read(&s, u32(prefixed.bytes.size())));
    EXPECT_EQ(set.GetSize(), u32(image.bytes.size()));
    EXPECT_EQ(set.GetTreeByIndex(1), 7u);

    BE marker;
    marker.u8v(0x20).u8v(0x46).u8v(0x46).u8v(0x49).raw(Bytes(200, 0));
    ByteStream m(marker.bytes);
    ERQuillTreeSet empty;
    EXPECT_FALSE(empty.Read(&m, u32(marker.bytes.size())));
    EXPECT_EQ(empty.GetTreeCount(), 0u);
    EXPECT_EQ(empty.FindTreeData(7), nullptr);
    EXPECT_EQ(empty.FindTreeIdByName("x"), 0u);

    // A length beyond the entry, or a name without its NUL, loads nothing.
    BE tooLong;
    tooLong.raw(Bytes(16, 0)).u32v(1000).raw(Bytes(20, 'a'));
    BE noNul;
    // Here the length fits the 20 bytes that follow, so the missing NUL alone is the reason for
    // the refusal.
    noNul.raw(Bytes(16, 0)).u32v(20).raw(Bytes(20, 'a'));
    for (const Bytes& bytes : {tooLong.bytes, noNul.bytes}) {
        ByteStream bad(bytes);
        ERQuillTreeSet none;
        EXPECT_FALSE(none.Read(&bad, u32(bytes.size())));
        EXPECT_EQ(none.GetImageSize(), 0u);
    }
}

} // namespace quilltreeset_test
