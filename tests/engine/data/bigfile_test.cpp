// Archive directories: the three layouts, the version trailer, lookups by name and position, the data
// lookups and the bounds every walk keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "data/e_bigfile.h"
#include "stream_test_support.h"

using streamtest::BE;
using streamtest::Bytes;

namespace bigfile_test {

// The offset and size are the numbers to be stored, with nothing tying them to real data, so a
// case may state places that no archive holds. The width chosen later decides how many low bytes
// of each survive.
struct EntrySpec {
    u32         offset;
    u32         size;
    const char* name;
};

// Big-endian field of `width` bytes (a wider field has zero bytes in front).
void Field(Bytes& out, u64 value, u32 width)
{
    // Counts down so that the highest byte goes out first: 0x123456 with width 3 gives 12 34 56.
    // The test against 8 keeps the shift below 64 bits, beyond which shifting a u64 is undefined,
    // and a width of 0 writes nothing.
    for (u32 i = width; i-- > 0;)
        out.push_back(i < 8 ? u8(value >> (8 * i)) : 0);
}

Bytes Entries(const std::vector<EntrySpec>& entries, u32 offsetWidth, u32 sizeWidth)
{
    Bytes out;
    for (const EntrySpec& e : entries) {
        Field(out, e.offset, offsetWidth);
        Field(out, e.size, sizeWidth);
        // The + 1 copies the NUL as well, since names have no stored length and the next entry
        // starts right behind that byte.
        out.insert(out.end(), e.name, e.name + std::strlen(e.name) + 1);
    }
    return out;
}

// Layout 1: 0xC0 0xFB, u16 size - 4, u16 count, entries with 3-byte fields; then `tail` inside the directory.
Bytes Layout1(const std::vector<EntrySpec>& entries, const Bytes& tail = {}, u32 count = 0xFFFFFFFFu)
{
    // `count` left at 0xFFFFFFFF means the true number of entries. Another value lets the header
    // claim more than `entries` holds, which the trailer test uses to offer the trailer as a
    // possible second entry.
    Bytes body = Entries(entries, 3, 3);
    body.insert(body.end(), tail.begin(), tail.end());
    // The 6 bytes are the two marks, the stored size and the count. With "a.jot" and "b.const" the
    // entries take 12 and 14 bytes, so the directory has 32 bytes and 28 is stored.
    const u32 size = 6 + u32(body.size());
    BE out;
    out.u8v(0xC0).u8v(0xFB).u16v(u16(size - 4)).u16v(u16(count == 0xFFFFFFFFu ? entries.size() : count));
    return out.raw(body).bytes;
}

// Layouts 2 and 3: "BIG" and `fourth`, u32 archive size, u32 count, u32 directory size, the entries.
Bytes Layout23(char fourth, const std::vector<EntrySpec>& entries, u32 offsetWidth, u32 sizeWidth,
               u32 count = 0xFFFFFFFFu, u32 storedSize = 0)
{
    Bytes body = Entries(entries, offsetWidth, sizeWidth);
    // The 16 bytes are four words: the mark, the archive size, the count and the directory size.
    // The archive size is a fixed 0x1000 whatever the entries are, and a `storedSize` of 0 stands
    // for the true size, so a stated size of 0 cannot be built here.
    const u32 size = 16 + u32(body.size());
    BE out;
    out.text("BIG", false).u8v(u8(fourth)).u32v(0x1000).u32v(count == 0xFFFFFFFFu ? u32(entries.size()) : count)
        .u32v(storedSize ? storedSize : size);
    return out.raw(body).bytes;
}

// Pads an image to at least the 16 bytes every directory image holds.
Bytes Padded(Bytes b)
{
    if (b.size() < 16)
        b.resize(16, 0);
    return b;
}

// Holds the name as a copy, because the lookup answers with a pointer into the directory image.
struct Found {
    std::string name;
    u32         offset;
    u32         size;
};

// Asks for positions 0, 1, 2 and so on, with a null name, until the lookup gives null. There is no
// upper limit of its own, so the loop relies on the walk under test to end. The 99s show up in a
// comparison if an output is left unwritten.
std::vector<Found> AllEntries(const Bytes& dir)
{
    std::vector<Found> found;
    for (u32 i = 0;; ++i) {
        u32 index = i, offset = 99, size = 99;
        const char* name = BigFileFind(dir.data(), nullptr, &index, &offset, &size);
        if (!name)
            break;
        found.push_back({name, offset, size});
    }
    return found;
}

// The ASSERT on the count keeps the loop from indexing past the shorter list. It leaves this
// helper alone, not the calling test, so a table of cases goes on with its next row; `what` tells
// the rows apart in the output.
void ExpectEntries(const Bytes& dir, const std::vector<Found>& expected, const char* what)
{
    const std::vector<Found> found = AllEntries(dir);
    ASSERT_EQ(found.size(), expected.size()) << what;
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].name, expected[i].name) << what << " entry " << i;
        EXPECT_EQ(found[i].offset, expected[i].offset) << what << " entry " << i;
        EXPECT_EQ(found[i].size, expected[i].size) << what << " entry " << i;
    }
}

// The images hold a directory and no data behind it, so the header size must equal the whole
// image. For an unknown mark the type, count and header size are all 0 and the walk finds nothing.
TEST(BigFile, EachLayoutIsToldByItsFirstBytesAndReadsItsFieldWidths)
{
    // 0x123456 fills its three bytes with different values, so a wrong byte order or width gives
    // another number. 0x000102 does the same for a size with a zero byte in front.
    const std::vector<EntrySpec> two = {{0x123456, 0x000102, "a.jot"}, {0x200, 0x30, "b.const"}};
    struct Case {
        const char*        what;
        Bytes              dir;
        u32                type;
        u32                count;
        std::vector<Found> entries;
    } cases[] = {
        {"layout 1, 3-byte fields", Layout1(two), 1, 2, {{"a.jot", 0x123456, 0x102}, {"b.const", 0x200, 0x30}}},
        {"layout 2, BIGF", Layout23('F', {{0x89ABCDEF, 0x01020304, "x"}}, 4, 4), 2, 1,
         {{"x", 0x89ABCDEF, 0x01020304}}},
        {"layout 3 with '4'", Layout23('4', {{0x01020304, 0x0A0B0C0D, "y"}}, 4, 4), 3, 1,
         {{"y", 0x01020304, 0x0A0B0C0D}}},
        {"layout 3 with '2'", Layout23('2', {{0x0102, 0x0304, "z"}}, 2, 2), 3, 1, {{"z", 0x0102, 0x0304}}},
        {"not a directory", Padded(BE().text("RIFF", false).u32v(1).u32v(1).u32v(40).bytes), 0, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigFileType(c.dir.data()), c.type) << c.what;
        EXPECT_EQ(BigFileEntryCount(c.dir.data()), c.count) << c.what;
        EXPECT_EQ(BigFileHeaderSize(c.dir.data()), c.type ? u32(c.dir.size()) : 0u) << c.what;
        ExpectEntries(c.dir, c.entries, c.what);
    }
}

TEST(BigFile, ALayout3DirectoryWithDigitFiveHasFiveByteOffsetsWhoseLastFourCountAndFourByteSizes)
{
    // Written with 5-byte offsets and 4-byte sizes; the first offset byte is not part of the offset.
    Bytes dir = Layout23('5', {{0, 0x11223344, "a.geo"}, {0, 0x55, "b.tgq"}}, 5, 4);
    // The builder wrote zero offsets, and the five bytes at 16 to 20 are now set by hand. If the
    // first byte were counted, or the last one dropped, the result would not be 0x100.
    dir[16] = 0xAB;
    dir[17] = 0x00; dir[18] = 0x00; dir[19] = 0x01; dir[20] = 0x00;       // offset 0xAB00000100 -> 0x100
    // The first entry takes 5 offset bytes, 4 size bytes and the 6 bytes of "a.geo" with its NUL,
    // so the second one starts at 31.
    const u32 second = 16 + 5 + 4 + 6;
    dir[second] = 0xCD;
    dir[second + 4] = 0x40;                                                // offset 0xCD00000040 -> 0x40
    ExpectEntries(dir, {{"a.geo", 0x100, 0x11223344}, {"b.tgq", 0x40, 0x55}}, "layout 3 with '5'");
}

TEST(BigFile, ATrailerNeedsALetterThenThreeDigits)
{
    // Layout 1 with 3-byte fields, so that the last 8 bytes read as a complete entry when they are no
    // trailer: offset = the first three characters, size = the fourth and the value's first two bytes,
    // name = the value's last two bytes ("A" and its NUL).
    const std::vector<EntrySpec> one = {{0x40, 4, "m.jot"}};
    // Both images state a count of 2 with one real entry, and differ in a single byte, 'L' or '1'.
    // That byte alone decides whether the last 8 bytes are a trailer or a second entry.
    const Bytes withLetter = Layout1(one, BE().text("L203", false).u32v(0x4100).bytes, 2);
    const Bytes withDigit = Layout1(one, BE().text("1203", false).u32v(0x4100).bytes, 2);

    u32 version = 0, value = 0;
    EXPECT_EQ(BigFileTrailer(withLetter.data(), &version, &value), 8u);
    EXPECT_EQ(version, 203u);
    EXPECT_EQ(value, 0x4100u);
    EXPECT_EQ(BigFileVersion(withLetter.data()), 203u);
    EXPECT_EQ(BigFileTrailer(withLetter.data(), nullptr, nullptr), 8u) << "the outputs are optional";
    ExpectEntries(withLetter, {{"m.jot", 0x40, 4}}, "the trailer is no entry");

    // Both outputs get the same recognisable number, so that a write of 0 would be noticed as well
    // as a write of the digits.
    version = value = 77;
    EXPECT_EQ(BigFileTrailer(withDigit.data(), &version, &value), 0u);
    EXPECT_EQ(version, 77u) << "nothing written without a trailer";
    EXPECT_EQ(BigFileVersion(withDigit.data()), 0u);
    // The tail is 31 32 30 33 00 00 41 00, which in 3-byte fields reads as offset 0x313230, size
    // 0x330000 and the name "A".
    ExpectEntries(withDigit, {{"m.jot", 0x40, 4}, {"A", 0x313230, 0x330000}}, "the 8 bytes read as an entry");

    // Each string breaks one position of the pattern. '@' is the character just before 'A', so it
    // tests the edge of the letter range, and "L20" is filled up with zeros, which puts a NUL
    // where the third digit belongs.
    for (const char* notTrailer : {"LL03", "L2x3", "@203", "L20"}) {
        const Bytes dir = Layout1(one, BE().text(notTrailer, false).raw(Bytes(8 - std::strlen(notTrailer), 0)).bytes);
        EXPECT_EQ(BigFileVersion(dir.data()), 0u) << notTrailer;
    }
}

TEST(BigFile, NamesAreFoundWithoutRegardToLetterCaseAndAbsentNamesGiveNothing)
{
    // The third entry repeats the first name with another offset and size, so the outputs show
    // which of the two was taken.
    const Bytes dir = Layout23('F', {{0x100, 8, "menu.jot"}, {0x108, 4, "MENU.const"}, {0x10C, 2, "menu.jot"}},
                               4, 4);
    u32 index = 99, offset = 0, size = 0;
    const char* name = BigFileFind(dir.data(), "Menu.JOT", &index, &offset, &size);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "menu.jot");
    // The first entry starts behind the 16 header bytes and its name behind two 4-byte fields. The
    // pointer stays valid only as long as the image does.
    EXPECT_EQ(name, reinterpret_cast<const char*>(dir.data()) + 16 + 8) << "the name inside the directory";
    EXPECT_EQ(index, 0u) << "the first of two equal names";
    EXPECT_EQ(offset, 0x100u);
    EXPECT_EQ(size, 8u);
    EXPECT_NE(BigFileFind(dir.data(), "menu.const", &index, nullptr, nullptr), nullptr);
    EXPECT_EQ(index, 1u);

    // An absent name treats its outputs differently: offset and size are cleared to 0, while the
    // index keeps what the caller put there. A caller therefore has to test the returned name, not
    // the index.
    index = 5;
    offset = size = 123;
    EXPECT_EQ(BigFileFind(dir.data(), "menu.geo", &index, &offset, &size), nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(index, 5u) << "no position for an absent name";
    EXPECT_EQ(BigFileFind(dir.data(), "menu.jo", nullptr, nullptr, nullptr), nullptr) << "a prefix is no match";
    // Three entries have positions 0 to 2, so 3 is the first position outside.
    index = 3;
    EXPECT_EQ(BigFileFind(dir.data(), nullptr, &index, &offset, &size), nullptr) << "past the last position";
    EXPECT_EQ(BigFileFind(dir.data(), nullptr, nullptr, &offset, &size), nullptr) << "neither name nor index";
}

TEST(BigFile, DataLookupsPointIntoTheArchiveBehindTheDirectory)
{
    // A whole archive in memory: directory, then "abcd" at 0x40 and "xyz" at 0x44; one entry at offset 0.
    Bytes archive = Layout23('F', {{0x40, 4, "one"}, {0x44, 3, "two"}, {0, 5, "zero"}}, 4, 4);
    // The directory ends at byte 53 (16 for the header, then 12, 12 and 13), which leaves the data
    // at 0x40 clear of it. The image grows to 0x48 to hold the three bytes at 0x44.
    archive.resize(0x48, 0);
    std::memcpy(archive.data() + 0x40, "abcdxyz", 7);
    const u8* dir = archive.data();

    // An offset of 0 doubles as the answer for an absent or null name, so a caller of this lookup
    // cannot tell an entry stored at offset 0 from a missing one.
    EXPECT_EQ(BigFileOffsetOf(dir, "TWO"), 0x44u);
    EXPECT_EQ(BigFileOffsetOf(dir, "three"), 0u);
    EXPECT_EQ(BigFileOffsetOf(dir, nullptr), 0u);
    EXPECT_EQ(BigFileDataAt(dir, 1), dir + 0x44);
    EXPECT_EQ(BigFileDataAt(dir, 2), dir) << "by position an offset of 0 is data";
    EXPECT_EQ(BigFileDataAt(dir, 3), nullptr);
    EXPECT_EQ(BigFileDataOf(dir, "one"), dir + 0x40);
    EXPECT_EQ(BigFileDataOf(dir, "zero"), nullptr) << "by name an offset of 0 is none";
    // The size starts at 9, so both the 3 of a found name and the 0 of an absent one must have
    // been written.
    u32 size = 9;
    EXPECT_EQ(BigFileDataAndSize(dir, "two", &size), dir + 0x44);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(BigFileDataAndSize(dir, "none", &size), nullptr);
    EXPECT_EQ(size, 0u);

    // A writable array, compared again after the call. The outputs start with the opposite of what
    // is expected: `dir` in the slot of the absent name, which must turn null, and null in the
    // last slot, which must be filled.
    char list[] = "two,absent,One";
    const u8* out[3] = {dir, dir, nullptr};
    // The returned pointer is that of "One", the last name in the list, not of the first one
    // found.
    EXPECT_EQ(BigFileDataOfList(dir, list, out), dir + 0x40);
    EXPECT_EQ(out[0], dir + 0x44);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], dir + 0x40);
    EXPECT_STREQ(list, "two,absent,One") << "the list is given back unchanged";
    // A list without a comma is one name and fills one slot.
    const u8* single[1] = {nullptr};
    EXPECT_EQ(BigFileDataOfList(dir, "one", single), dir + 0x40);
    EXPECT_EQ(BigFileDataOfList(dir, nullptr, single), nullptr);
}

TEST(BigFile, AWalkEndsAtTheStoredCountOrWhereTheDirectoryEnds)
{
    const std::vector<EntrySpec> two = {{1, 2, "first"}, {3, 4, "second"}};
    Bytes cutName = Layout23('F', two, 4, 4);
    cutName.pop_back();                                   // the last name loses its NUL ...
    // The stored size is set before the filler is added, so it stays at 44. The second name starts
    // at 38 and its six letters reach exactly to 44 with no NUL inside the directory, so that
    // entry does not count and one remains.
    EBE::Write32(cutName.data() + 12, u32(cutName.size()));   // ... and the directory ends there
    cutName.resize(cutName.size() + 8, 'x');              // bytes past the directory are never read as the name
    struct Case {
        const char* what;
        Bytes       dir;
        // The number of entries the walk must give, which is the smaller of what the count states
        // and what fits whole inside the directory. In the last row both fields have width 0, so
        // each entry is a bare name.
        size_t      entries;
    } cases[] = {
        {"count below the entries", Layout23('F', two, 4, 4, 1), 1},
        {"count above the entries", Layout23('F', two, 4, 4, 50), 2},
        {"a name cut by the directory's end", cutName, 1},
        {"directory size below the entries' start", Padded(Layout23('F', two, 4, 4, 2, 12)), 0},
        {"layout 1 smaller than its header", Padded(BE().u8v(0xC0).u8v(0xFB).u16v(0).u16v(3).bytes), 0},
        {"layout 3 with a width below '0'", Layout23('\x01', {{0, 0, "p"}, {0, 0, "q"}}, 0, 0), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllEntries(c.dir).size(), c.entries) << c.what;
}

} // namespace bigfile_test
