// The sample disc's default neighbourhood file read back through the game's own readers: the neighbourhood
// file object takes its parts and houses, the neighbourhood, neighbour and family records read the family of
// the readable source with its people and lot; copies cut short or with bytes flipped are refused; and a
// source the generator cannot honour is refused with the line that is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "resource/e_resourceloader.h"
#include "sample_disc_support.h"
#include "sample_neighborhood.h"
#include "simulator/core/nghlayout.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "stream_test_support.h"

namespace {

using sampledisc::Bytes;
using sampledisc::kDefaultNeighborhoodFile;
using sampledisc::NeighborhoodSource;

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A little-endian word of the disc file.
u32 Word(const Bytes& file, size_t at)
{
    return u32(file.at(at)) | u32(file.at(at + 1)) << 8 | u32(file.at(at + 2)) << 16 | u32(file.at(at + 3)) << 24;
}

class SampleNeighborhood : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 2u << 20);
        stored = sampletest::ReadFile(std::string(SAMPLE_DISC_PATH) + "/" + kDefaultNeighborhoodFile);
        ASSERT_FALSE(stored.empty()) << "no " << kDefaultNeighborhoodFile << " on the sample disc";
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(SAMPLE_DISC_SOURCES, &source, &problem)) << problem;
    }

    void TearDown() override
    {
        if (gResourceLoader->IsRunning())
            gResourceLoader->Stop();
    }

    // The bytes as the disc file the game reads (the loader reads the scratch disc from now on).
    void Put(const Bytes& bytes)
    {
        disc.Put(kDefaultNeighborhoodFile, bytes);
        ASSERT_TRUE(gResourceLoader->Start());
    }

    Bytes                   stored;
    NeighborhoodSource      source;
    streamtest::ScratchDisc disc;
};

TEST_F(SampleNeighborhood, TheFileReadsBackWithTheFamilyItsPeopleAndItsLot)
{
    ASSERT_EQ(source.people.size(), 2u) << "the sample family is two people";
    Put(stored);
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile(kDefaultNeighborhoodFile), 0);
    EXPECT_TRUE(file.IsFromDisc());

    Neighborhood neighborhood;
    u32 version = 0;
    ASSERT_EQ(ReconBlob::LoadFromResource(neighborhood, file, kNeighborhoodChunkId, &version), 0);
    EXPECT_EQ(version, kNeighborhoodSaveVersion);
    EXPECT_EQ(std::u16string(neighborhood.GetName().CStr()), Wide(source.name));

    ASSERT_EQ(neighborhood.LoadNeighbors(file), 0);
    ASSERT_EQ(neighborhood.GetNeighborSlotCount(), s32(source.people.size()));
    for (size_t i = 0; i < source.people.size(); ++i) {
        SCOPED_TRACE(source.people[i].name);
        const Neighbor* neighbor = neighborhood.GetNeighborById(s32(i + 1));
        ASSERT_NE(neighbor, nullptr);
        EXPECT_EQ(neighbor->GetPersonId(), source.people[i].personId);
        EXPECT_EQ(std::string(neighbor->GetName()), source.people[i].name);
        EXPECT_EQ(neighbor->GetPersonData(Neighbor::kFieldFamily), source.familyNumber);
    }

    EXPECT_EQ(file.CountResources(kFamilyTypeId), 1) << "one family";
    Family family;
    ASSERT_EQ(family.Load(file, source.familyNumber), 1);
    EXPECT_EQ(family.GetNumber(), source.familyNumber);
    EXPECT_EQ(family.GetLot(), source.lot);
    EXPECT_EQ(family.GetMoney(), source.money);
    EXPECT_EQ(std::u16string(family.GetNameString().CStr()), Wide(source.familyName));
    ASSERT_EQ(family.GetMemberCount(), s32(source.people.size()));
    for (size_t i = 0; i < source.people.size(); ++i)
        EXPECT_EQ(*family.GetMemberAt(s32(i)), source.people[i].personId);

    // The houses stay on the disc until asked for; every one reads (none is built yet).
    for (u32 house = 1; house <= NghResFile::kHouseCount; ++house)
        EXPECT_EQ(file.LoadHouseContents(house), 1) << "house " << house;
}

// Where a copy is damaged: `truncate` cuts the file at `at`, else the byte there is flipped. Damage in the
// parts or pictures fails the whole read; damage in a house fails that house when it is loaded.
struct Damage {
    const char* what;
    u32         at;
    bool        truncate;
    bool        houseOnly;
};

TEST_F(SampleNeighborhood, CopiesCutShortOrWithFlippedBytesAreRefused)
{
    // Inside each block's used bytes: its header size field and the middle of its packed payload.
    const u32 part1Packed = Word(stored, kNghPart1Offset + 12);
    const u32 part0Packed = Word(stored, kNghPart0Offset + 12);
    const u32 lotHouse = NghHouseOffset(u32(source.lot));
    ASSERT_GT(part1Packed, 0u);
    const std::vector<Damage> table = {
        {"cut in the header entry", 100, true, false},
        {"cut in part 0", kNghPart0Offset + 20, true, false},
        {"cut in part 1", kNghPart1Offset + 28 + part1Packed / 2, true, false},
        {"cut among the pictures", NghThumbnailOffset(7), true, false},
        {"cut in the lot's house", lotHouse + 100, true, true},
        {"part 0 header", kNghPart0Offset + 4, false, false},
        {"part 0 payload", kNghPart0Offset + 28 + part0Packed / 2, false, false},
        {"part 1 header", kNghPart1Offset + 4, false, false},
        {"part 1 payload", kNghPart1Offset + 28 + part1Packed / 2, false, false},
        {"a picture's header", NghThumbnailOffset(5) + 4, false, false},
        {"the lot's house header", lotHouse + 4, false, true},
        {"the lot's house checksum", lotHouse + 16, false, true},
    };
    for (const Damage& d : table) {
        SCOPED_TRACE(d.what);
        Bytes copy = stored;
        ASSERT_LT(d.at, copy.size());
        if (d.truncate)
            copy.resize(d.at);
        else
            copy[d.at] ^= 0xA5;
        Put(copy);
        NghResFile file;
        if (!d.houseOnly) {
            EXPECT_EQ(file.ReadFromFile(kDefaultNeighborhoodFile), -1);
            EXPECT_STREQ(file.GetName(), "");
        } else {
            ASSERT_EQ(file.ReadFromFile(kDefaultNeighborhoodFile), 0);
            EXPECT_NE(file.LoadHouseContents(u32(source.lot)), 1);
            EXPECT_FALSE(file.IsHouseLoaded(u32(source.lot)));
        }
        gResourceLoader->Stop();
    }
}

TEST(SampleNeighborhoodSource, ASourceTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::string good = "neighbourhood\tTown\nfamily\tF\nnumber\t1\nlot\t1\nmoney\t10\nperson\t0000A001\tAda\n";
    struct Case {
        const char* what;
        std::string text;
        const char* problem;   // what the reason names
    };
    const std::vector<Case> cases = {
        {"no tab", good + "lot 2\n", ":7:"},
        {"unknown key", good + "pets\t2\n", "unknown key"},
        {"a key twice", good + "lot\t2\n", "given twice"},
        {"lot outside 1..16", "lot\t17\n" + good.substr(0, good.find("lot")), "\"lot\""},
        {"family 0 is the game's own", "number\t0\n", "\"number\""},
        {"a person id that is not hexadecimal", good + "person\tzz\tBen\n", "\"person\""},
        {"the same person twice", good + "person\t0000A001\tBen\n", "\"person\""},
        {"no person", good.substr(0, good.find("person")), "no \"person\""},
        {"no lot", "neighbourhood\tTown\nfamily\tF\nnumber\t1\nmoney\t10\nperson\t1\tAda\n", "\"lot\" is missing"},
    };
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "ngh-source";
    std::filesystem::create_directories(dir);
    NeighborhoodSource read;
    std::string problem;
    std::ofstream(dir / "neighborhood.txt") << good;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem)) << problem;
    ASSERT_EQ(read.people.size(), 1u);
    EXPECT_EQ(read.people[0].personId, 0xA001u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "neighborhood.txt", std::ios::trunc) << c.text;
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
