// The costume table: its default costumes, look-up by name, the stored blob both ways (also an old version
// and damaged blobs), the edits of the developer's editor, and loading through the "binaries" set.
#include "description/costumetable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "byte_builders.h"
#include "data/e_rbinary.h"
#include "data_bytes.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/resourceblob.h"

namespace costumetable_test {

using streamtest::Bytes;

// Narrows through the table's own NarrowName, into a buffer of one char per name unit. The return
// copies the text, so nothing points at the local buffer afterwards.
std::string Narrow(const char16_t* name)
{
    char out[KinDescription::kNameUnits];
    DescriptionTable::NarrowName(name, out);
    return out;
}

// A description with the gender's standard values and only the first name replaced. The name must
// be shorter than kNameUnits: the copy does not check the length, and the zeroed buffer supplies
// the terminator.
KinDescription Named(u32 isMale, const char* name)
{
    KinDescription d;
    d.InitForGender(isMale);
    char16_t wide[KinDescription::kNameUnits] = {};
    for (u32 i = 0; name[i] != 0; ++i)
        wide[i] = char16_t(name[i]);
    d.SetName(0, wide);
    return d;
}

// A blob written field by field: the 12-byte header (flags 0, version, chunk id, least significant byte
// first), then the stream's version, the two counts and the descriptions, males first.
Bytes Blob(u32 chunkId, u32 version, std::vector<KinDescription> males, std::vector<KinDescription> females)
{
    // Version (4 bytes) and two 16-bit counts (4 bytes) come before the descriptions, which all
    // take the same kStoredBytes, so the full size is known before anything is written.
    Bytes stream(4 + 4 + (males.size() + females.size()) * KinDescription::kStoredBytes, 0);
    ELE::Write32(stream.data(), version);
    ELE::Write16(stream.data() + 4, u16(males.size()));
    ELE::Write16(stream.data() + 6, u16(females.size()));
    Recon recon;
    // The descriptions start after those 8 bytes. The writer gets exactly the room that is left,
    // and the error check below catches a description that does not fit it.
    recon.Init(stream.data() + 8, u32(stream.size() - 8), Recon::kSave);
    for (auto* list : {&males, &females})
        for (KinDescription& d : *list)
            d.Serialize(recon);
    EXPECT_EQ(recon.GetError(), 0);
    // The header's first word, the flags, is left 0. The version is stored twice in the finished
    // blob, at offset 4 in the header and at offset 12 at the start of the stream.
    Bytes blob(12, 0);
    ELE::Write32(blob.data() + 4, version);
    ELE::Write32(blob.data() + 8, chunkId);
    blob.insert(blob.end(), stream.begin(), stream.end());
    return blob;
}

// The names come in the table's own order, so comparing them with a list checks the sorting as
// well as the contents.
std::vector<std::string> Names(const CostumeTable& table, u32 isMale)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < table.Count(isMale); ++i)
        names.push_back(Narrow(table.Get(isMale, i)->firstName));
    return names;
}

class CostumeTableTest : public testing::Test {
protected:
    // The heap is set up here, before any test makes its table.
    void SetUp() override { heaptest::GiveMainHeap(); }
};

TEST_F(CostumeTableTest, TheDefaultsHold81NakedCostumesAGenderSortedByName)
{
    CostumeTable table;
    table.BuildDefaults();
    for (u32 isMale : {0u, 1u}) {
        SCOPED_TRACE(isMale);
        ASSERT_EQ(table.Count(isMale), 81u);
        const std::vector<std::string> names = Names(table, isMale);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        EXPECT_EQ(names.front(), "PJ") << "upper case sorts before lower case";
        KinDescription naked;
        // The naked base of the same gender is the yardstick: whatever its name, each default must
        // have that base's lower body, torso layer and shoes.
        naked.InitNakedBase(isMale);
        for (u32 i = 0; i < 81; ++i) {
            const KinDescription& entry = *table.Get(isMale, i);
            EXPECT_EQ(Narrow(entry.lastName), isMale ? "male" : "female");
            EXPECT_EQ(entry.isMale, isMale);
            EXPECT_EQ(entry.lowerBody, naked.lowerBody);
            EXPECT_EQ(entry.innerLayerTorso, naked.innerLayerTorso);
            EXPECT_EQ(entry.shoes, naked.shoes);
        }
    }
    // These are places in the sorted list; the editing test below relies on "panda" being at 59
    // among the males.
    EXPECT_EQ(Narrow(table.Get(true, 59)->firstName), "panda");
    EXPECT_EQ(Narrow(table.Get(true, 79)->firstName), "workout");
    EXPECT_EQ(Narrow(table.Get(false, 29)->firstName), "fashion1");
    EXPECT_EQ(table.Get(true, 81), nullptr);
    // GetCostumeName counts in another order than the sorted table: number 5 is "sci_fi_jumpsuit",
    // which sorts after "panda" at 59. Its numbers run 0 to 80, and 81 answers null.
    EXPECT_STREQ(CostumeTable::GetCostumeName(5), "sci_fi_jumpsuit");
    EXPECT_STREQ(CostumeTable::GetCostumeName(75), "law_enforcement7");
    EXPECT_STREQ(CostumeTable::GetCostumeName(80), "swimsuit3");
    EXPECT_EQ(CostumeTable::GetCostumeName(81), nullptr);
}

TEST_F(CostumeTableTest, FindGivesTheCostumeOrThePyjamasButNotForANameBeginningWithPJ)
{
    CostumeTable table;
    table.BuildDefaults();
    // Unknown names, and the empty one, fall back to the same gender's "PJ". A name that begins
    // with "PJ" gets no fall-back, so "PJx" gives null, while "PJ" itself is simply found.
    const struct {
        u32         isMale;
        const char* name;
        const char* found;   // null: none
    } cases[] = {
        {1, "robot", "robot"}, {1, "yeti", "yeti"},   {0, "tuxedo", "PJ"}, {0, "unknown", "PJ"},
        {1, "PJx", nullptr},   {0, "PJ", "PJ"},       {1, "", "PJ"},       {0, "law_enforcement7", "law_enforcement7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KinDescription* found = table.Find(c.isMale, c.name);
        if (!c.found) {
            EXPECT_EQ(found, nullptr);
            // The checks below read through the pointer, so a case that expects none has to stop
            // here.
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Narrow(found->firstName), c.found);
        EXPECT_EQ(found->isMale, c.isMale);
    }
    // A table without "PJ" answers null for unknown names.
    table.Clear();
    // The fall-back is itself a table entry, so an empty table has nothing to fall back to.
    EXPECT_EQ(table.Find(true, "robot"), nullptr);
}

TEST_F(CostumeTableTest, AVersion1ChunkGainsTheTwoCostumesNumberedByItsCount)
{
    std::vector<KinDescription> males, females;
    // Five names a gender, deliberately out of order. Because five are stored, the added costumes
    // take numbers 5 and 6 of the GetCostumeName order, of which 5 is "sci_fi_jumpsuit". The
    // result is seven names, sorted together.
    for (const char* name : {"workout", "PJ", "naked", "marriage", "swimsuit"}) {
        males.push_back(Named(1, name));
        females.push_back(Named(0, name));
    }
    const Bytes blob = Blob(CostumeTable::kChunkId, 1, males, females);
    CostumeTable table;
    ASSERT_TRUE(table.ReadBlob(blob.data(), u32(blob.size())));
    for (u32 isMale : {0u, 1u}) {
        EXPECT_EQ(Names(table, isMale), (std::vector<std::string>{"PJ", "athlete1", "marriage", "naked",
                                                                  "sci_fi_jumpsuit", "swimsuit", "workout"}));
        const KinDescription& added = *table.Find(isMale, "athlete1");
        KinDescription naked;
        naked.InitNakedBase(isMale);
        // The added costumes are built like the defaults, on the naked base and with the gender's
        // last name, and not copied from a stored one.
        EXPECT_EQ(added.lowerBody, naked.lowerBody);
        EXPECT_EQ(added.isMale, isMale);
        EXPECT_EQ(Narrow(added.lastName), isMale ? "male" : "female");
    }
}

TEST_F(CostumeTableTest, WritingTwoAGenderMakes892BytesThatReadBackInOrder)
{
    CostumeTable table;
    KinDescription robe = Named(1, "robe");
    // One whole number and one fraction are changed from their standard values, so the read-back
    // shows that fields survive and not only names.
    robe.hat = 3;
    robe.morphChin = 1.5f;
    // Reading nothing fails but leaves the 81 defaults in the table. The good read that follows
    // must replace them, not add to them.
    ASSERT_TRUE(table.ReadBlob(nullptr, 0) == false);   // the defaults
    // "zebra" is stored ahead of "robe"; reading sorts them, which is why the robe is looked for
    // at place 0 later.
    const Bytes source = Blob(CostumeTable::kChunkId, 2, {Named(1, "zebra"), robe},
                              {Named(0, "alpha"), Named(0, "beta")});
    ASSERT_TRUE(table.ReadBlob(source.data(), u32(source.size())));
    ResourceBlob* blob = table.MakeBlob();
    ASSERT_NE(blob, nullptr);
    // 12 bytes of header, 8 of version and counts, and four descriptions of 218 bytes: 12 + 8 +
    // 872 = 892.
    ASSERT_EQ(blob->size, 892u);
    EXPECT_EQ(ELE::Read32(blob->data), 0u);
    EXPECT_EQ(ELE::Read32(blob->data + 4), 2u);
    EXPECT_EQ(ELE::Read32(blob->data + 8), CostumeTable::kChunkId);
    // The stream begins after the 12-byte header: its version is at 12, the male count at 16 and
    // the female count at 18.
    EXPECT_EQ(ELE::Read32(blob->data + 12), 2u);
    EXPECT_EQ(ELE::Read16(blob->data + 16), 2u);
    EXPECT_EQ(ELE::Read16(blob->data + 18), 2u);
    // The bytes are copied out before the blob is freed, since they are still needed for reading
    // back and for the comparison at the end.
    const Bytes written(blob->data, blob->data + blob->size);
    FreeResourceBlob(blob);

    CostumeTable back;
    ASSERT_TRUE(back.ReadBlob(written.data(), u32(written.size())));
    EXPECT_EQ(Names(back, 1), (std::vector<std::string>{"robe", "zebra"}));
    EXPECT_EQ(Names(back, 0), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(back.Get(1, 0)->hat, 3);
    EXPECT_EQ(back.Get(1, 0)->morphChin, 1.5f);
    ResourceBlob* again = back.MakeBlob();
    ASSERT_NE(again, nullptr);
    // The table is already sorted after the first read, so writing it again must give the same
    // bytes, which covers every stored field at once.
    EXPECT_EQ(Bytes(again->data, again->data + again->size), written);
    FreeResourceBlob(again);
}

TEST_F(CostumeTableTest, ABlobOfAnotherChunkOrOneThatRunsShortLeavesTheDefaults)
{
    const Bytes good = Blob(CostumeTable::kChunkId, 2, {Named(1, "a")}, {Named(0, "b")});
    Bytes otherChunk = good;
    // Only the chunk id at offset 8 is changed; the rest would read well, so the id alone must
    // cause the refusal.
    ELE::Write32(otherChunk.data() + 8, MakeResType("CGGP"));
    Bytes tooMany = good;
    ELE::Write16(tooMany.data() + 16, 0xFFFF);   // the male count: far more than the stream holds
    const struct {
        const char* what;
        Bytes       bytes;
    } cases[] = {
        {"another chunk id", otherChunk},
        {"a count past the stream", tooMany},
        {"cut inside a description", Bytes(good.begin(), good.end() - 5)},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 11)},
        {"empty", Bytes()},
    };
    // A failed read is all or nothing. With five bytes cut from the end the male description is
    // still whole, yet neither gender keeps anything from the blob. The header case has 11 of the
    // 12 bytes it needs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a new table that was never filled, so the 81 costumes counted
        // below come from ReadBlob itself.
        CostumeTable table;
        EXPECT_FALSE(table.ReadBlob(c.bytes.data(), u32(c.bytes.size())));
        EXPECT_EQ(table.Count(true), 81u);
        EXPECT_EQ(table.Count(false), 81u);
        EXPECT_EQ(Narrow(table.Get(true, 0)->firstName), "PJ");
    }
}

TEST_F(CostumeTableTest, SetByIndexKeepsTheNameAndSetByNameTakesExactNamesOnly)
{
    CostumeTable table;
    table.BuildDefaults();
    // The edit carries another name, the other gender's last name and a bakedPages of 7. None of
    // these may reach the entry: both names stay and bakedPages becomes 0, while the hat is taken
    // over.
    KinDescription edit = Named(0, "something else");
    edit.hat = 2;
    edit.bakedPages = 7;
    ASSERT_TRUE(table.SetByIndex(true, 59, edit));
    const KinDescription& panda = *table.Get(true, 59);
    EXPECT_EQ(Narrow(panda.firstName), "panda");
    EXPECT_EQ(Narrow(panda.lastName), "male");
    EXPECT_EQ(panda.hat, 2);
    EXPECT_EQ(panda.bakedPages, 0u);
    // 81 is one past the last place and is refused.
    EXPECT_FALSE(table.SetByIndex(true, 81, edit));

    ASSERT_TRUE(table.SetByName(false, "yeti", edit));
    const KinDescription& yeti = *table.Find(false, "yeti");
    EXPECT_EQ(Narrow(yeti.firstName), "yeti");
    EXPECT_EQ(Narrow(yeti.lastName), "female");
    EXPECT_EQ(yeti.hat, 2);
    EXPECT_EQ(yeti.bakedPages, 0u);
    // A different hat from the earlier edits, so that it would show if the refused call had
    // written to the pyjamas after all.
    edit.hat = 5;
    EXPECT_FALSE(table.SetByName(false, "tuxedo", edit)) << "no fall-back to the pyjamas";
    EXPECT_NE(table.Find(false, "PJ")->hat, 5);
}

TEST_F(CostumeTableTest, WritingTheFileAnswersFalseWhereTheHostTakesNoFiles)
{
    CostumeTable table;
    table.BuildDefaults();
    EXPECT_FALSE(table.WriteFile());
    EXPECT_EQ(table.Count(true), 81u) << "the table is unchanged";
}

// Loading goes through the "binaries" set: the resource read when it is there, the defaults without it.
class CostumeTableLoadTest : public CostumeTableTest {
protected:
    void SetUp() override
    {
        CostumeTableTest::SetUp();
        // The base's main heap comes first, then the VM heap with 1 MB (1 << 20 bytes). The reader
        // is installed before the set is used, so that the set can make an ERBinary from the
        // stream.
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERBinary::InstallReader();
        gBinarySet.Init("binaries");
    }
    // The set is global, so it is shut down after each test and the next Init starts with an empty
    // one.
    void TearDown() override { gBinarySet.Shutdown(); }
};

TEST_F(CostumeTableLoadTest, LoadReadsCostumesBinOrBuildsTheDefaults)
{
    // The id the table loads by must be the one made from the file's name, or the resource would
    // never be found under it.
    EXPECT_EQ(EResourceNameToId("costumes.bin"), CostumeTable::kResourceId);
    CostumeTable table;
    // A missing resource still counts as success: Load answers true and the table holds the
    // defaults.
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(table.Count(true), 81u);

    const Bytes blob = Blob(CostumeTable::kChunkId, 2, {Named(1, "suit")}, {Named(0, "dress")});
    const Bytes file = datatest::ResourceFile(ESignature("BINR"), ERBinary::kVersion, blob);
    streamtest::ByteStream stream(file);
    EResource* made = gBinarySet.Create(&stream, u32(file.size()), CostumeTable::kResourceId);
    // Create only makes the resource. It has to be an ERBinary, and it must be added to the set
    // under the table's id before Load can find it.
    ASSERT_NE(EStorableCast<ERBinary>(made), nullptr);
    gBinarySet.AddResource(made, CostumeTable::kResourceId);
    // The same table is loaded a second time, so the one costume a gender must take the place of
    // the 81 defaults.
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(Names(table, 1), std::vector<std::string>{"suit"});
    EXPECT_EQ(Names(table, 0), std::vector<std::string>{"dress"});
}

} // namespace costumetable_test
