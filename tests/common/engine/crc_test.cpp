/*
 * Checks the checksums that turn names into ids, and the class registry that finds records by
 * those ids. The CRC tests compare the engine's results with known values, with a bitwise
 * calculation and with one another, including ids continued from an earlier result. The registry
 * tests register static records and then look at the count, the list from newest to oldest, the
 * lookup by id and the parent chain. Registered records stay linked together, so they have to
 * outlive the test body, and counts are compared with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "e_classregistry.h"
#include "e_crc.h"

namespace {

// Bit-by-bit CRC-32, independent of the table.
u32 ReferenceCrc(const void* data, size_t length)
{
    const u8* p = static_cast<const u8*>(data);
    u32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        // The byte enters at the low end because this form of the CRC shifts right; 0xEDB88320 is
        // the CRC-32 polynomial with its bits reversed.
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    // With no bytes the complement of the all-ones start value is 0, which is why empty input is
    // expected to give 0.
    return ~crc;
}

TEST(Crc32, MatchesTheStandardChecksum)
{
    EXPECT_EQ(ECrc32::OfString("EStorable"), 0xF76B628Fu);
    // The customary check value of CRC-32 for these nine digits.
    EXPECT_EQ(ECrc32::OfString("123456789"), 0xCBF43926u);
    EXPECT_EQ(ECrc32::OfBuffer("x", 0), 0u);
    EXPECT_EQ(ECrc32::OfString(""), 0u);
    // Values from 0x80 up would be sign-extended if they were read as signed characters, and would
    // give another checksum.
    const u8 bytes[] = {0x00, 0x80, 0xFF, 0x7F, 0x41};
    EXPECT_EQ(ECrc32::OfBuffer(bytes, sizeof bytes), ReferenceCrc(bytes, sizeof bytes));
    EXPECT_EQ(ECrc32::OfString("\xE9t\xE9"), ReferenceCrc("\xE9t\xE9", 3));   // bytes are unsigned

    const u32* table = ECrc32::Table();
    // Entry i is i itself put through eight shift steps, without the inversions at the start and
    // the end.
    for (u32 i = 0; i < 256; ++i) {
        u32 entry = i;
        for (int k = 0; k < 8; ++k)
            entry = (entry >> 1) ^ ((entry & 1) ? 0xEDB88320u : 0);
        EXPECT_EQ(table[i], entry) << i;
    }
}

TEST(Crc32, IdentifierFormFoldsCaseAndPunctuation)
{
    // Letters become capitals, other characters outside letters and digits become "_", and a
    // leading digit gets a "_" put before it.
    struct Case { const char* text; const char* asStored; };
    const Case cases[] = {
        {"abc", "ABC"},
        {"a-b", "A_B"},
        {"2x", "_2X"},
        {"Model.lod 1", "MODEL_LOD_1"},
        {"\xE9", "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ECrc32::OfIdentifier(c.text), ECrc32::OfString(c.asStored)) << c.text;
    EXPECT_EQ(ECrc32::OfIdentifier(""), 0u);
}

TEST(Crc32, IdentifierSeedContinuesAnEarlierId)
{
    const char* prefixes[] = {"chair", "2x", "lamp_01"};
    for (const char* prefix : prefixes) {
        // The seed is a finished id, so continuing from it has to undo the closing complement
        // first.
        u32 seed = ECrc32::OfIdentifier(prefix);
        // 0 is the id of empty text, so it could not stand for an earlier prefix.
        ASSERT_NE(seed, 0u);
        std::string whole = std::string(prefix) + "_LOD";
        EXPECT_EQ(ECrc32::OfIdentifier("_LOD", seed), ECrc32::OfIdentifier(whole.c_str())) << prefix;
    }
    // A continuation never puts "_" before a leading digit.
    u32 seed = ECrc32::OfIdentifier("A");
    EXPECT_EQ(ECrc32::OfIdentifier("1", seed), ECrc32::OfIdentifier("A1"));
    EXPECT_EQ(ECrc32::OfIdentifier("", seed), seed);
}

TEST(Crc32, StringHash64)
{
    EXPECT_EQ(EHashString64("", 42), 42u);
    // The FNV-1 order: multiply by the prime first, then mix in the character.
    u64 expected = 7;
    for (const char c : {'a', '\xFF'}) {
        expected *= 0x100000001B3ull;
        // Characters are mixed in signed: 0xFF widens to 64 one bits and flips the whole hash, not
        // just its low byte.
        expected ^= u64(s64(static_cast<signed char>(c)));
    }
    EXPECT_EQ(EHashString64("a\xFF", 7), expected);
    EXPECT_EQ(EHashString64("b", EHashString64("a", 7)), EHashString64("ab", 7));
}

// Each test runs in its own process, so the registry starts with whatever the program registers
// statically; the tests only look at what they add.
TEST(ClassRegistry, RegistersFindsAndWalksParents)
{
    static EClassRecord root, child, grandchild;
    u32 before = EClassRecord::GetRegistrationCount();
    // A root names itself as its parent; the record then stores null, which ends the walk through
    // the parents.
    EXPECT_EQ(EClassRecord::Register(&root, nullptr, nullptr, nullptr, 0, "TestRoot", &root), &root);
    EClassRecord::Register(&child, nullptr, nullptr, nullptr, 3, "TestChild", &root);
    EClassRecord::Register(&grandchild, nullptr, nullptr, nullptr, 1, "TestGrandchild", &child);

    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 3);
    EXPECT_EQ(root.parent, nullptr);
    EXPECT_EQ(child.id, ECrc32::OfString("TestChild"));
    EXPECT_EQ(child.version, 3);
    EXPECT_EQ(child.loadedVersion, -1);
    // New records go to the front of the list, so the last one registered comes first.
    EXPECT_EQ(EClassRecord::GetFirst(), &grandchild);
    EXPECT_EQ(grandchild.next, &child);

    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("TestRoot")), &root);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("TestGrandchild")), &grandchild);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("NoSuchClass")), nullptr);

    EXPECT_TRUE(EClassRecord::IsKindOf(&child, &child));
    EXPECT_TRUE(EClassRecord::IsKindOf(&grandchild, &root));
    EXPECT_FALSE(EClassRecord::IsKindOf(&root, &child));
}

TEST(ClassRegistry, ADuplicateNameIsCountedButTheFirstIsFound)
{
    static EClassRecord first, second;
    static EClassRecord many[40];
    static char names[40][24];
    u32 before = EClassRecord::GetRegistrationCount();
    // Enough records that the duplicate has to descend through a tree of some depth.
    for (int i = 0; i < 40; ++i) {
        std::snprintf(names[i], sizeof names[i], "Filler%d", i);
        EClassRecord::Register(&many[i], nullptr, nullptr, nullptr, 0, names[i], nullptr);
    }
    EClassRecord::Register(&first, nullptr, nullptr, nullptr, 1, "Twin", nullptr);
    EClassRecord::Register(&second, nullptr, nullptr, nullptr, 2, "Twin", nullptr);
    // 40 fillers and both twins: the duplicate counts although a lookup by id does not reach it.
    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 42);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("Twin")), &first);
    EXPECT_EQ(EClassRecord::GetFirst(), &second);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString(names[i])), &many[i]) << names[i];
}

TEST(ClassRegistry, RegisteringARecordAgainUpdatesItInPlace)
{
    static EClassRecord a, b;
    EClassRecord::Register(&a, nullptr, nullptr, nullptr, 1, "AgainA", nullptr);
    EClassRecord::Register(&b, nullptr, nullptr, nullptr, 1, "AgainB", nullptr);
    u32 before = EClassRecord::GetRegistrationCount();
    EClassRecord::Register(&a, nullptr, nullptr, nullptr, 7, "AgainA", nullptr);
    // Registering again raises the count, while the list must still hold the record once.
    EXPECT_EQ(EClassRecord::GetRegistrationCount(), before + 1);
    EXPECT_EQ(a.version, 7);
    EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString("AgainA")), &a);
    int seen = 0, walked = 0;
    // Linking a listed record a second time could close the list into a ring; the limit of 1000
    // ends the walk in that case, and the last check then fails.
    for (EClassRecord* r = EClassRecord::GetFirst(); r != nullptr && walked < 1000; r = r->next, ++walked)
        seen += r == &a;
    EXPECT_EQ(seen, 1);
    EXPECT_LT(walked, 1000);
}

} // namespace
