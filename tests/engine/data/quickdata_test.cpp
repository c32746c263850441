// Quick data: reading and relocating images, what the reader refuses, sections, the searches and the set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/e_quickdata.h"
#include "disc_index_test_support.h"
#include "heap_test_support.h"
#include "io/e_filesystem.h"
#include "quickdata_builders.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sdk_memory.h"
#include "stream_test_support.h"

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;
using streamtest::ReadBE32At;
using namespace quicktest;

namespace quickdata_test {

// Gives the cases a main heap and a VM heap of 1 MiB, and counts the VM heap's blocks, so that a
// refused read can be shown to leave no block behind.
class QuickDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }

    // Freed small blocks wait on the heap's fast lists, which count as in use until consolidated.
    static u32 BlocksInUse()
    {
        EHeap::GetVMHeap()->Consolidate();
        return heaptest::TakeCensus(EHeap::GetVMHeap()).inUse;
    }

    // Reads a resource into a fresh block.
    static u8* Read(const Bytes& resource, u32* size, u32 section = 0)
    {
        // The null buffer makes ReadImage allocate the block itself and report its size through
        // the pointer. A block that comes back belongs to the caller, who returns it with
        // gQuickDataSet.Free.
        ByteStream stream(resource);
        *size = 0;
        return ERQuickData::ReadImage(&stream, nullptr, size, section);
    }
};

TEST_F(QuickDataTest, AnImageLinkedForItsOwnBufferIsReadWithoutRelocation)
{
    Area image = Image({{"a", {}, 1, 4}});
    // The buffer must exist before the resource is built, because its address is written into the
    // resource as the link address. Equal addresses mean a delta of 0, so there is nothing to
    // relocate.
    u8* buffer = static_cast<u8*>(gQuickDataSet.Alloc(u32(image.bytes.size()), 8));
    ASSERT_NE(buffer, nullptr);
    // A list that relocation would refuse: it is not even read.
    Bytes refused = BE().u32v(0x7FFFFFF0u).bytes;
    Bytes resource = Resource(image, {}, &refused, ToAddr32(buffer));
    ByteStream stream(resource);
    // With a caller's buffer the size is also an input: it states how large the block is, and a
    // wrong value is refused.
    u32 size = u32(image.bytes.size());
    ASSERT_EQ(ERQuickData::ReadImage(&stream, buffer, &size, 0), buffer);
    EXPECT_EQ(Bytes(buffer, buffer + size), image.bytes) << "pointers keep their stored values";
    gQuickDataSet.Free(buffer);
}

TEST_F(QuickDataTest, RelocationWordsMoveThePointersTheyName)
{
    // The low two bits of a list word choose its kind. Kinds 0, 2 and 3 name one, two or three
    // pointers in a row at the offset left when those bits are cleared: 0x13 is kind 3 at 0x10, so
    // 0x10, 0x14 and 0x18 move. Kind 1 holds a count in the upper bits and takes its offset from
    // the next word: 9 >> 2 is 2, so with 0x40 it moves 0x40 and 0x44.
    struct Case {
        const char*      what;
        std::vector<u32> list;
        std::vector<u32> moved;   // offsets of the words that move; the others keep their values
    } cases[] = {
        {"one pointer", {0x10}, {0x10}},
        {"a run of two at the next word's offset", {0x00000009, 0x40}, {0x40, 0x44}},
        {"two pointers", {0x12}, {0x10, 0x14}},
        {"three pointers", {0x13}, {0x10, 0x14, 0x18}},
        {"the last word of the image", {0x4C}, {0x4C}},
    };
    for (const Case& c : cases) {
        Area image;
        // Twenty words, each filled with the link address plus its own offset. A word that moves
        // wrongly, or stays wrongly, then shows up at its own place.
        image.bytes.assign(0x50, 0);
        for (u32 at = 0; at < 0x50; at += 4)
            WriteBE32(image.bytes, at, kLink + at);
        BE list;
        for (u32 w : c.list)
            list.u32v(w);
        u32 size;
        u8* buffer = Read(Resource(image, {}, &list.bytes), &size);
        ASSERT_NE(buffer, nullptr) << c.what;
        // Unsigned arithmetic, so a block below the link address works as well: the delta wraps,
        // and adding it wraps back.
        u32 delta = ToAddr32(buffer) - kLink;
        for (u32 at = 0; at < 0x50; at += 4) {
            bool moved = std::find(c.moved.begin(), c.moved.end(), at) != c.moved.end();
            EXPECT_EQ(ReadBE32At(Bytes(buffer, buffer + size), at), kLink + at + (moved ? delta : 0))
                << c.what << " at " << at;
        }
        gQuickDataSet.Free(buffer);
    }
}

TEST_F(QuickDataTest, RelocationOutsideTheImageRefusesItAndFreesTheBlock)
{
    // The image is 0x50 bytes, so the last pointer may start at 0x4C. 0x4B is kind 3 at 0x48 and
    // its third pointer would be at 0x50. 0x0D is a run of three from 0x48, which ends at the same
    // place. 0xFFFFFFFD is a run of 0x3FFFFFFF pointers: its length of 0xFFFFFFFC bytes plus 0x10
    // wraps to 0x0C, so a bound check on the wrapped sum would accept it.
    struct Case {
        const char*      what;
        std::vector<u32> list;
    } cases[] = {
        {"a pointer past the end", {0x50}},
        {"a pointer straddling the end", {0x4E}},   // kind 2 at 0x4C: the second pointer is outside
        {"three pointers reaching past the end", {0x4B}},
        {"a run past the end", {0x0000000D, 0x48}},
        {"a run at an offset off the word grid", {0x00000005, 0x42}},
        {"a run whose offset word is missing", {0x00000005}},
        {"a run that wraps", {0xFFFFFFFDu, 0x10}},
    };
    Area image;
    image.bytes.assign(0x50, 0);
    // Taken before the first read. An unchanged count after each refusal means that the block
    // allocated for the image was given back.
    u32 before = BlocksInUse();
    for (const Case& c : cases) {
        BE list;
        for (u32 w : c.list)
            list.u32v(w);
        u32 size;
        EXPECT_EQ(Read(Resource(image, {}, &list.bytes), &size), nullptr) << c.what;
        EXPECT_EQ(BlocksInUse(), before) << c.what;
    }
}

TEST_F(QuickDataTest, BrokenHeadersAndRecordsAreRefused)
{
    Area image = Image({{"a", {}, 1, 4}});
    // One section of 8 bytes, so that the section record's fields exist and can be broken. Each
    // case below copies this resource and spoils it in one respect, which leaves that as the
    // reason for the refusal.
    Bytes good = Resource(image, {Area{Bytes(8, 0), {}}});
    // The word at 4 is where the section table ends, so with one record it is 24 + 24, and 8 would
    // put the end inside the header itself. The record starts at 24, which is why its fields are
    // written at 24 + 4 and 24 + 8. In the case of sizes too large to add up, 0xFFFFFFF0 + 0x100
    // wraps to 0xF0, a small total that would pass for a block the stream can fill.
    struct Case {
        const char* what;
        Bytes       bytes;
    } cases[] = {
        {"a short header", Bytes(good.begin(), good.begin() + 20)},
        {"a header size other than 24", [&] { Bytes b = good; WriteBE32(b, 0, 28); return b; }()},
        {"a section table ending inside the header", [&] { Bytes b = good; WriteBE32(b, 4, 8); return b; }()},
        {"a section record size other than 24", [&] { Bytes b = good; WriteBE32(b, 24, 20); return b; }()},
        {"a section table past the end", [&] { Bytes b = good; WriteBE32(b, 4, 24 + 24 * 1000); return b; }()},
        {"an image larger than the stream", [&] { Bytes b = good; WriteBE32(b, 8, 0x10000); return b; }()},
        {"an image and section too large to add up",
         [&] { Bytes b = good; WriteBE32(b, 8, 0xFFFFFFF0u); WriteBE32(b, 24 + 8, 0x100); return b; }()},
        {"a relocation list past the end", [&] { Bytes b = good; WriteBE32(b, 12, 0x100000); return b; }()},
        {"section data past the end", [&] { Bytes b = good; WriteBE32(b, 24 + 4, 0x100000); return b; }()},
    };
    u32 size;
    u32 before = BlocksInUse();
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.bytes, &size), nullptr) << c.what;
        EXPECT_EQ(BlocksInUse(), before) << c.what;
    }

    // A caller's block of the wrong size is refused and left to the caller.
    u8* buffer = static_cast<u8*>(gQuickDataSet.Alloc(64, 8));
    ByteStream stream(good);
    size = 64;
    EXPECT_EQ(ERQuickData::ReadImage(&stream, buffer, &size, 0), nullptr);
    // The one block more is the caller's own: ReadImage frees what it allocated itself, not what
    // it was handed.
    EXPECT_EQ(BlocksInUse(), before + 1);
    gQuickDataSet.Free(buffer);
}

TEST_F(QuickDataTest, TheSelectedSectionIsReadAfterTheImageIntoRoomForTheLargest)
{
    Area image = Image({{"abc", {}, 1, 4}});   // 24 + 20 + 4 + 4 bytes, a multiple of 4
    image.bytes.push_back(0);                   // 53 bytes: padded to 56 in the block
    Area small, large;
    small.bytes = BE().u32v(0x11111111).u32v(0).bytes;
    // The section's second word points at offset 0 of the image, which makes it a pointer that
    // crosses from the section into the image.
    small.Pointer(4, 0);
    large.bytes = BE().u32v(0x22222222).u32v(0x33333333).u32v(0).u32v(0).bytes;
    Bytes resource = Resource(image, {small, large});
    // With two sections the valid indexes are 0 and 1. Anything higher, such as 2 or 77, falls
    // back to section 0 instead of failing.
    struct Case {
        u32 asked;
        u32 first;   // the first word of the section read
    } cases[] = {{0, 0x11111111}, {1, 0x22222222}, {2, 0x11111111}, {77, 0x11111111}};
    for (const Case& c : cases) {
        u32 size;
        u8* buffer = Read(resource, &size, c.asked);
        ASSERT_NE(buffer, nullptr) << c.asked;
        // 56 + 16 = 72 even when the 8-byte section is read: the room does not depend on the
        // selection.
        EXPECT_EQ(size, 56u + 16u) << "the padded image and the largest section";
        Bytes block(buffer, buffer + size);
        EXPECT_EQ(ReadBE32At(block, 56), c.first) << c.asked;
        if (c.first == 0x11111111) {
            // The sum comes down to the block's own address, because the pointer's target is
            // offset 0. The section has to use the image's delta, since both lie in one block.
            EXPECT_EQ(ReadBE32At(block, 60), kLink + (ToAddr32(buffer) - kLink)) << "relocated by the same delta";
        }
        gQuickDataSet.Free(buffer);
    }

    u32 size;
    u8* plain = Read(Resource(image), &size, 3);
    ASSERT_NE(plain, nullptr) << "an image without sections ignores the index";
    // With no section to follow, the image is not padded: 53 bytes, not 56.
    EXPECT_EQ(size, 53u);
    gQuickDataSet.Free(plain);
}

// An image of three tables for the searches: "a" (2 records of 8 bytes, keys), "b" (3 records of 4 bytes,
// keys), "c" (no data).
class QuickDataSearch : public QuickDataTest {
protected:
    void SetUp() override
    {
        QuickDataTest::SetUp();
        resource = Resource(Image({{"a", {"k1", "k2"}, 2, 8},
                                   {"b", {"apple", "kiwi", "pear"}, 3, 4},
                                   {"c", {}, 0, 4, false}}));
        // The stream ends with SetUp while the resource lives on, so the searches work on the
        // block in memory alone.
        data = new ERQuickData();
        ByteStream stream(resource);
        data->Read(&stream, 0);
        ASSERT_NE(data->GetImage(), nullptr);
    }
    void TearDown() override { data->Destroy(); }

    Bytes        resource;
    ERQuickData* data = nullptr;
};

TEST_F(QuickDataSearch, ElementsAreFoundByName)
{
    for (const char* name : {"a", "b", "c"}) {
        const u8* element = data->FindElement(name);
        // FindElement gives a raw place in the image. GetElement checks it and turns it into
        // usable pointers and counts.
        EQuickElement e;
        ASSERT_TRUE(data->GetElement(element, &e)) << name;
        EXPECT_STREQ(e.name, name);
    }
    // Names that sort before "a" ("", "0" and "B"), between "b" and "c" ("bb") and after "c"
    // ("d"), so a search in order is tried at both ends and in a gap. "B" also shows that case
    // matters.
    for (const char* missing : {"bb", "", "0", "d", "B"})
        EXPECT_EQ(data->FindElement(missing), nullptr) << missing;
    EQuickElement b;
    ASSERT_TRUE(data->GetElement(data->FindElement("b"), &b));
    EXPECT_EQ(b.count, 3u);
    EXPECT_EQ(b.recordSize, 4u);
    EXPECT_EQ(streamtest::ReadBE32At(Bytes(b.data, b.data + 4), 0), 100u);
}

TEST_F(QuickDataSearch, RecordsAreFoundByKey)
{
    const u8* b = data->FindElement("b");
    // "banana" would fall between two keys, "zebra" after the last and "" before the first. A
    // record's address follows from its key's index: "pear" is 2, so it lies 2 * 4 = 8 bytes into
    // the data.
    struct Case {
        const char* key;
        s32         index;   // -1: not found
    } cases[] = {{"apple", 0}, {"kiwi", 1}, {"pear", 2}, {"banana", -1}, {"zebra", -1}, {"", -1}};
    EQuickElement e;
    ASSERT_TRUE(data->GetElement(b, &e));
    for (const Case& c : cases) {
        void* record = data->FindRecordInElement(b, c.key);
        if (c.index < 0)
            EXPECT_EQ(record, nullptr) << c.key;
        else
            EXPECT_EQ(record, e.data + c.index * 4) << c.key;
    }
    EXPECT_EQ(data->FindRecordInElement(data->FindElement("c"), "x"), nullptr) << "no keys";
    EXPECT_EQ(data->FindRecordInElement(nullptr, "kiwi"), nullptr);
    EXPECT_NE(data->FindRecordInElement(data->FindElement("a"), "k2"), nullptr);
}

TEST_F(QuickDataSearch, ARecordsKeyIsReadByIndexAndEndsInsideTheImage)
{
    const u8* b = data->FindElement("b");
    // Index 3 is the first one past the three records. "c" has no records and no keys, and a null
    // element is accepted and gives no key.
    struct Case {
        const u8*   element;
        u32         index;
        const char* key;   // null: none
    } cases[] = {{b, 0, "apple"}, {b, 1, "kiwi"}, {b, 2, "pear"}, {b, 3, nullptr},
                 {data->FindElement("c"), 0, nullptr}, {nullptr, 0, nullptr}};
    for (const Case& c : cases) {
        const char* key = data->GetRecordKey(c.element, c.index);
        if (c.key)
            EXPECT_STREQ(key, c.key) << c.index;
        else
            EXPECT_EQ(key, nullptr) << c.index;
    }

    // A key whose text runs to the image's last byte without its terminator is not read.
    u8* image = data->GetImage();
    const u32 size = data->GetImageSize();
    // Overwrites the last byte, so that a text starting there has no terminator before the image
    // ends.
    image[size - 1] = 'x';
    // The element's word at 8 holds the address of its key pointers. Subtracting the image's
    // address turns it into an offset that can be indexed from here.
    const u32 keys = streamtest::ReadBE32At(Bytes(b + 8, b + 12), 0) - ToAddr32(image);
    const u32 last = ToAddr32(image) + size - 1;
    // Points the third key at the last byte. The pointers are 4 bytes each, so key 2 starts at
    // byte 8, and the shifts 24, 16, 8 and 0 store the address high byte first, the way the image
    // keeps it.
    for (int i = 0; i < 4; ++i)
        image[keys + 8 + i] = u8(last >> (24 - 8 * i));
    EXPECT_EQ(data->GetRecordKey(b, 2), nullptr);
    // One bad key spoils just its own record; its neighbour is still readable.
    EXPECT_STREQ(data->GetRecordKey(b, 1), "kiwi");
}

TEST_F(QuickDataSearch, AnAddressGivesItsElementOnlyAtARecordBoundary)
{
    EQuickElement a, b;
    ASSERT_TRUE(data->GetElement(data->FindElement("a"), &a));
    ASSERT_TRUE(data->GetElement(data->FindElement("b"), &b));
    u32 index = 99;
    // 8 bytes into "a" is record 8 / 8 = 1, while the same distance into "b" is record 8 / 4 = 2:
    // the index depends on the element's record size.
    EXPECT_EQ(data->FindElementByAddress(a.data + 8, &index), data->FindElement("a"));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(data->FindElementByAddress(b.data + 8, &index), data->FindElement("b"));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(data->FindElementByAddress(a.data + 4, &index), nullptr) << "the middle of a record";
    // The name lookup is looser than the search above: any address inside the element's records
    // will do, not only the start of one.
    EXPECT_STREQ(data->GetElementNameAt(a.data + 4), "a");
    // Three records of 4 bytes end at 12, so this address is the first one outside them.
    EXPECT_EQ(data->FindElementByAddress(b.data + 12, &index), nullptr) << "past the last record";
    EXPECT_EQ(data->FindElementByAddress(data->GetImage(), &index), nullptr) << "the image header";
    u8 outside[4];
    EXPECT_EQ(data->FindElementByAddress(outside, &index), nullptr);
}

TEST_F(QuickDataSearch, PointersLeavingTheImageAreNotFollowed)
{
    // The element table starts at 24 and its entries are 20 bytes, so "b" is at 24 + 20. Its name
    // pointer is the first word and its key pointer is at 8. The word at 8 of the image itself is
    // the number of elements.
    struct Case {
        const char* what;
        u32         at;      // a word of the element table
        u32         value;
    } cases[] = {
        {"a name outside the image", 24 + 20, 0x7E000000u},
        {"a name just past the end", 24 + 20, 0},   // 0 stands for the image's end
        {"records running past the end", 24 + 20 + 12, 0x01000000u},
        {"keys outside the image", 24 + 20 + 8, 4},
        {"an element count beyond the image", 8, 0x1000},
    };
    Bytes original(data->GetImage(), data->GetImage() + data->GetImageSize());
    for (const Case& c : cases) {
        // Restores the whole image, so that a pass tests its own damage and not what earlier ones
        // left.
        std::copy(original.begin(), original.end(), data->GetImage());
        // The image's end is known only once the block is allocated, so it is worked out here. It
        // is one past the last byte, the nearest address that must already be refused.
        u32 value = c.value ? c.value : ToAddr32(data->GetImage()) + data->GetImageSize();
        u8* word = data->GetImage() + c.at;
        word[0] = u8(value >> 24);
        word[1] = u8(value >> 16);
        word[2] = u8(value >> 8);
        word[3] = u8(value);
        // The refusal may come from either call: if FindElement already gives null,
        // FindRecordInElement and GetRecordKey pass that on as null.
        EXPECT_EQ(data->FindRecordInElement(data->FindElement("b"), "kiwi"), nullptr) << c.what;
        EXPECT_EQ(data->GetRecordKey(data->FindElement("b"), 1), nullptr) << c.what;
    }
}

// A scratch disc whose "quickdatas" archive holds two resources, read through the set.
class QuickDataSetTest : public QuickDataTest {
protected:
    void SetUp() override
    {
        QuickDataTest::SetUp();
        Area english;
        english.bytes = BE().text("hello").bytes;
        Area french;
        french.bytes = BE().text("bonjour").bytes;
        // Kept as a member because another case writes the same bytes to loose files, once broken
        // and once whole.
        first = Resource(Image({{"t", {"x"}, 1, 4}}), {english, french});
        disctest::Archive archive;
        archive.Add(1, first).Add(2, Resource(Image({{"u", {}, 2, 4}})));
        // The index entry and the Init call below must use the same archive name. The files are
        // put on the disc and the reader is installed before the loader starts.
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", archive.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", archive.bytes);
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
    }
    // The program's set keeps what a case released cached: the next case reads its own resources afresh.
    void TearDown() override { DestroyTableResources(gQuickDataSet); }

    static std::string SectionText(ERQuickData* data)
    {
        // The section lies at the end of the block, after the padded image.
        u32 image = u32(Image({{"t", {"x"}, 1, 4}}).bytes.size());
        return reinterpret_cast<const char*>(data->GetImage() + ((image + 3) & ~3u));
    }

    streamtest::ScratchDisc disc;
    Bytes                   first;
};

TEST_F(QuickDataSetTest, TheSetReadsEachResourceWithTheSelectedSection)
{
    // Set before the first get, because the section is chosen when a resource is read and is then
    // part of its block.
    gQuickDataSet.SetSelectedSection(1);
    auto* data = EStorableCast<ERQuickData>(gQuickDataSet.GetAndWait(1));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(SectionText(data), "bonjour");
    EXPECT_EQ(data->GetSize(), data->GetImageSize());
    EXPECT_NE(data->FindRecordInElement(data->FindElement("t"), "x"), nullptr);
    auto* second = EStorableCast<ERQuickData>(gQuickDataSet.GetAndWait(2));
    ASSERT_NE(second, nullptr) << "the stream was left at the next resource";
    EXPECT_NE(second->FindElement("u"), nullptr);

    // A new section purges what is cached, so the next get reads it again.
    gQuickDataSet.Release(data, true);
    // The released resource is still cached and would be handed out again with the old text.
    // SetSection brings the count to 0, which forces the read below.
    EXPECT_EQ(gQuickDataSet.GetPurgeCount(), 1u);
    gQuickDataSet.SetSection(0);
    EXPECT_EQ(gQuickDataSet.GetPurgeCount(), 0u);
    data = EStorableCast<ERQuickData>(gQuickDataSet.GetAndWait(1));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(SectionText(data), "hello");

    // Reloading reads the image again into the same block.
    u8* image = data->GetImage();
    // Damages the section's room and the element table, whose first byte is at 24. The lookup of
    // "t" after the reload works only if the stored bytes were read over the damage.
    image[data->GetImageSize() - 1] = 'X';
    data->GetImage()[24] ^= 0xFF;
    EXPECT_TRUE(gQuickDataSet.ReloadById(1));
    // The address must not change, since holders of the resource may keep pointers into its image.
    EXPECT_EQ(data->GetImage(), image);
    EXPECT_NE(data->FindElement("t"), nullptr);
    EXPECT_FALSE(gQuickDataSet.ReloadById(3)) << "not resident";
    gQuickDataSet.Release(data, true);
    gQuickDataSet.Release(second, true);
}

TEST_F(QuickDataSetTest, ABrokenResourceGivesAResourceWithoutAnImage)
{
    Bytes broken = first;
    // A header size of 0 instead of 24 is enough for the reader to refuse the resource.
    WriteBE32(broken, 0, 0);
    disc.Put("DATA/BROKEN.QD", broken);
    disc.Put("DATA/GOOD.QD", first);
    gFileSystem.Init(kStreamKeyUnset);   // already done when the loader started
    ERQuickData* data = new ERQuickData();
    EXPECT_FALSE(data->LoadImageFromFile("DATA/BROKEN.QD", 0));
    EXPECT_EQ(data->GetImage(), nullptr);
    EXPECT_EQ(data->FindElement("t"), nullptr);
    // Without an image no address can belong to an element, and the index pointer may be null.
    EXPECT_EQ(data->FindElementByAddress(data, nullptr), nullptr);
    // A failed load leaves the object usable: the same one takes a whole image afterwards, here
    // with section 1.
    EXPECT_TRUE(data->LoadImageFromFile("DATA/GOOD.QD", 1));
    EXPECT_EQ(SectionText(data), "bonjour");
    EXPECT_FALSE(data->LoadImageFromFile("DATA/MISSING.QD", 0));
    data->Destroy();
}

} // namespace quickdata_test
