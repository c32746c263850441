// Careers: loading the table through the quick-data set, finding careers, the level field codes, texts, and
// tables whose pointers and counts lead outside the quick-data block.
#include "simulator/world/careermanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/career_builders.h"
#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "disc_index_test_support.h"
#include "heap_test_support.h"
#include "resource/e_resource.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"
#include "stream_test_support.h"

using namespace careertest;

namespace careermanager_test {

// The key under which tests store the career table, and the one References looks up. Adding 1 to
// it gives an id that no resource in the archive has.
const u32 kCareersId = EResourceNameToId(CareerManager::kQuickDataName);

// A level whose value word w holds 0x5A5A0000 | (100 + w): the high halves are not part of a value.
Level NumberedLevel()
{
    // Only words 0 to 21 are filled here; text words such as 22, 26 and 27 are set through `texts`
    // by the tests that need them. Word 17 becomes 0x5A5A0075, whose low half is 117, so a reader
    // that took the wrong half would return 0x5A5A instead.
    Level level;
    for (u32 w = 0; w < 22; ++w)
        level.words[w] = 0x5A5A0000u | (100 + w);
    return level;
}

// A scratch disc whose "quickdatas" archive holds the resources given, read through the set.
class CareerManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }
    void TearDown() override
    {
        // A test that deletes the manager itself must set the pointer to null, or this would
        // delete it a second time.
        if (manager)
            delete manager;
        // One test publishes its manager here. The pointer is global and outlives the fixture, so
        // it is cleared to keep the next test from reaching a deleted manager.
        gCareerManager = nullptr;
    }

    // Starts the set over an archive of (id, resource) pairs, then makes a manager and loads it.
    void Load(const std::vector<std::pair<u32, Bytes>>& resources, u32 section = 0)
    {
        // The order matters: index and archive are on the disc before the loader starts and the
        // set opens them, and the language section is chosen before the manager loads its table.
        disctest::Archive archive;
        for (const auto& [id, bytes] : resources)
            archive.Add(id, bytes);
        // The index entry carries the same name that Init is given below; that is how the set
        // finds this archive.
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", archive.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", archive.bytes);
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gQuickDataSet.SetSelectedSection(section);
        manager = CareerManager::Create();
        ASSERT_NE(manager, nullptr);
        manager->LoadTables("gamedata/objects/", -1);
    }
    void Load(const Table& table, u32 section = 0) { Load({{kCareersId, table.Resource()}}, section); }

    // Gives 0 both when the resource is not found in the set and when nobody holds it. The lookup
    // adds no lasting reference itself: repeated calls on a loaded manager keep answering 1.
    static u32 References()
    {
        EResource* data = gQuickDataSet.FindById(kCareersId);
        return data ? u32(data->GetRefCount()) : 0;
    }

    // Overwrites a word of a loaded record (the image is writable memory of the set's heap).
    static void Poke(const u8* record, u32 word, u32 value) { EBE::Write32(const_cast<u8*>(record) + 4 * word, value); }

    // Keeps only the low byte of each 16-bit unit, so it suits plain ASCII texts. A missing text
    // gives "(none)", which stays distinct from an empty one.
    std::string TextOf(u32 textWord) const
    {
        u32 length;
        const u8* units = manager->GetText(textWord, &length);
        if (!units)
            return "(none)";
        std::string out;
        for (u32 i = 0; i < length; ++i)
            out += char(EBE::Read16(units + 2 * i));
        return out;
    }

    streamtest::ScratchDisc disc;
    CareerManager*          manager = nullptr;
};

TEST_F(CareerManagerTest, CareersAreFoundByIdIndexAndRecord)
{
    Level level = NumberedLevel();
    // Id 7 appears twice, with one level and then with none, so a lookup that took the later
    // record would show. Career 9 has a null level pointer.
    Load(Build({{7, {level}}, {3, {level, level}}, {7, {}}, {9, {}, false}}));
    ASSERT_TRUE(manager->IsLoaded());
    ASSERT_EQ(manager->GetCareerCount(), 4u);

    const u8* first = manager->GetCareerByIndex(0);
    ASSERT_NE(first, nullptr);
    for (s32 i = 0; i < 4; ++i) {
        const u8* career = manager->GetCareerByIndex(i);
        // Career records are 20 bytes each and lie one after another, so an index and an address
        // convert into each other by arithmetic.
        EXPECT_EQ(career, first + 20 * i) << i;
        EXPECT_EQ(manager->GetCareerIndex(career), i);
    }
    EXPECT_EQ(manager->GetCareerId(manager->GetCareerByIndex(1)), 3u);

    // Of two records with one id the first in element order is found.
    EXPECT_EQ(manager->FindCareer(7), manager->GetCareerByIndex(0));
    EXPECT_EQ(manager->FindCareer(3), manager->GetCareerByIndex(1));
    EXPECT_EQ(manager->FindCareer(9), manager->GetCareerByIndex(3));
    EXPECT_EQ(manager->FindCareer(4), nullptr);

    EXPECT_EQ(manager->GetLevelCount(manager->FindCareer(3)), 2u);
    EXPECT_EQ(manager->GetLevelCount(manager->FindCareer(9)), 0u) << "a null level pointer means no levels";

    // Indexes outside the table give no record; addresses that are not records give no index.
    for (s32 index : {-1, 4, 0x7FFFFFFF})
        EXPECT_EQ(manager->GetCareerByIndex(index), nullptr) << index;
    // With four records the table spans 80 bytes: first + 80 is just past the last one, first - 20
    // just before the first, and first + 1 lies inside the table but not on a record boundary.
    for (const u8* other : {static_cast<const u8*>(nullptr), first + 1, first + 80, first - 20})
        EXPECT_EQ(manager->GetCareerIndex(other), -1);
}

TEST_F(CareerManagerTest, LevelFieldCodesReadTheLowHalfOfTheirWords)
{
    Level level = NumberedLevel();
    // The low half 0xFFFF is -1 as an s16, while the whole word would be 131071. Code 11 reads
    // this word below.
    level.words[9] = 0x0001FFFFu;   // a negative value
    Level other = NumberedLevel();
    other.words[17] = 4242;
    Load(Build({{1, {level, other}}}));
    const u8* career = manager->FindCareer(1);
    ASSERT_NE(career, nullptr);

    // A field code is not a word index: code 1 reads word 17 and so gives 117, code 2 reads word 0
    // and gives 100.
    struct Case {
        s32 code;
        s32 word;
    } cases[] = {{1, 17}, {2, 0}, {3, 1}, {7, 5}, {11, 9}, {12, 18}, {13, 19}, {14, 10}, {17, 13}, {20, 16},
                 {21, 20}, {23, 21}};
    for (const Case& c : cases) {
        s16 out = 0;
        EXPECT_EQ(manager->GetLevelField(career, 0, c.code, &out), 1) << c.code;
        s16 expected = c.word == 9 ? s16(-1) : s16(100 + c.word);
        EXPECT_EQ(out, expected) << "code " << c.code << " reads word " << c.word;
    }
    s16 out = 0;
    EXPECT_EQ(manager->GetLevelField(career, 1, 1, &out), 1);
    EXPECT_EQ(out, 4242) << "the level chooses the record";

    // Code 0 is the level count whatever the level; the others need a level from 0 to count - 1.
    out = -7;
    EXPECT_EQ(manager->GetLevelField(career, 99, 0, &out), 1);
    EXPECT_EQ(out, 2);
    for (s32 badLevel : {2, -1, 1000}) {
        out = -7;
        EXPECT_EQ(manager->GetLevelField(career, badLevel, 5, &out), 0) << badLevel;
        EXPECT_EQ(out, -7) << "a failure leaves the result alone";
    }
    // Level 0 exists here, so the refusal comes from the code alone. Code 23 was accepted above,
    // which makes 24 the first one past the end.
    for (s32 badCode : {-1, 24, 25, 1000}) {
        out = -7;
        EXPECT_EQ(manager->GetLevelField(career, 0, badCode, &out), 0) << badCode;
        EXPECT_EQ(out, -7);
    }
}

TEST_F(CareerManagerTest, CareersWithoutLevelsAnswerCountZeroAndNoLevel)
{
    // Two ways to have no levels: career 1 has a null level pointer, career 2 a level list with
    // nothing in it. Both must answer alike.
    Load(Build({{1, {}, false}, {2, {}}}));
    for (u32 id : {1u, 2u}) {
        const u8* career = manager->FindCareer(id);
        ASSERT_NE(career, nullptr);
        s16 out = -7;
        // Asking for the count succeeds even at zero, so the return value tells whether the
        // question was valid and `out` carries the answer.
        EXPECT_EQ(manager->GetLevelField(career, 0, 0, &out), 1) << id;
        EXPECT_EQ(out, 0) << id;
        EXPECT_EQ(manager->GetLevelField(career, 0, 5, &out), 0) << "level 0 = count";
        EXPECT_EQ(manager->GetLevel(career, 0), nullptr);
    }
}

TEST_F(CareerManagerTest, CodeTwentyTwoTellsWhetherWordTwentySixHoldsText)
{
    struct Case {
        const char* what;
        bool        present;
        Text        text;
        s16         expected;
    } cases[] = {
        {"no word", false, {}, 0},
        {"a null word", true, {Text::kNull}, 0},
        {"a representation without units", true, {Text::kNullUnits}, 0},
        {"an empty text", true, Units(u""), 0},
        {"a text", true, Units(u"Walk"), 1},
    };
    std::vector<Career> careers;
    for (u32 i = 0; i < std::size(cases); ++i) {
        Level level = NumberedLevel();
        if (cases[i].present)
            level.texts[26] = cases[i].text;
        // Ids start at 1 and follow the case order, so case i is found again as career i + 1.
        careers.push_back({i + 1, {level}});
    }
    Load(Build(careers));
    for (u32 i = 0; i < std::size(cases); ++i) {
        s16 out = -7;
        // A missing text is a valid answer of 0, not a failure: the call returns 1 in all five
        // cases.
        EXPECT_EQ(manager->GetLevelField(manager->FindCareer(i + 1), 0, 22, &out), 1) << cases[i].what;
        EXPECT_EQ(out, cases[i].expected) << cases[i].what;
    }
}

// Texts in the image, or in the language sections (the second one selected).
class CareerTextTest : public CareerManagerTest, public testing::WithParamInterface<bool> {};

TEST_P(CareerTextTest, TextsAreReadFromTheSelectedLanguage)
{
    const bool sections = GetParam();
    Level level = NumberedLevel();
    level.texts[22] = Units(u"Intern", u"Stagiaire");
    level.texts[27] = Units(u"Copies", u"Photocopies");
    // Without sections the texts sit in the image and section 0 is selected. With them section 1
    // is selected, so the second string of each pair must come back.
    Load(Build({{5, {level}, true, Units(u"Business", u"Affaires")}}, sections), sections ? 1 : 0);
    const u8* career = manager->FindCareer(5);
    const u8* record = manager->GetLevel(career, 0);
    ASSERT_NE(record, nullptr);
    // The career record keeps text words at byte offsets 8 and 12. Only the first is given a text
    // here, so the second reads as none further down.
    EXPECT_EQ(TextOf(EBE::Read32(career + 8)), sections ? "Affaires" : "Business");
    EXPECT_EQ(TextOf(manager->GetLevelWord(record, 22)), sections ? "Stagiaire" : "Intern");
    EXPECT_EQ(TextOf(manager->GetLevelWord(record, 27)), sections ? "Photocopies" : "Copies");
    EXPECT_EQ(TextOf(manager->GetLevelWord(record, 23)), "(none)");
    EXPECT_EQ(TextOf(EBE::Read32(career + 12)), "(none)");
    // A level record has 28 words, 0 to 27, or 112 bytes. A word index past that gives 0 rather
    // than the memory that follows.
    EXPECT_EQ(manager->GetLevelWord(record, 28), 0u) << "past the record";
}

INSTANTIATE_TEST_SUITE_P(ImageOrSections, CareerTextTest, testing::Bool());

TEST_F(CareerManagerTest, PointersAndCountsLeadingOutsideTheBlockReadAsNone)
{
    Level level = NumberedLevel();
    level.texts[26] = Units(u"Run");
    Load(Build({{1, {level}}}));
    const u8* career = manager->FindCareer(1);
    ASSERT_NE(career, nullptr);
    const u8* record = manager->GetLevel(career, 0);
    ASSERT_NE(record, nullptr);
    auto* data = EStorableCast<ERQuickData>(gQuickDataSet.FindById(kCareersId));
    ASSERT_NE(data, nullptr);
    const u32 start = ToAddr32(data->GetImage());
    // The block covers addresses from start up to, but not including, end. The cases below plant
    // addresses at or around these two limits.
    const u32 end = start + data->GetImageSize();
    const u32 text = manager->GetLevelWord(record, 26);
    // A text word leads to a representation whose first word is the address of the units. That
    // address is kept so it can be put back after the last patch.
    const u32 units = EBE::Read32(data->Pointer(text, 4));
    // The level count is stored in the word just before the first level, which is why a level
    // pointer equal to the block's start cannot be valid.
    u8* countWord = const_cast<u8*>(record) - 4;

    // Levels take 112 bytes, so a count of 0x01000000 needs 0x70000000 bytes, far past the block.
    // A count of 0xFFFFFFFF wraps in 32 bits to 0xFFFFFF90, which is -112, so an end computed that
    // way would land before the first level and seem to fit. A text word of end - 2 leaves only
    // two bytes for a four-byte address.
    struct Case {
        const char* what;
        u8*         at;
        u32         value;
        u32         count;   // levels then read
        s16         hasText; // code 22 on level 0 (when there is one)
    } cases[] = {
        {"levels past the end", const_cast<u8*>(career) + 4, end, 0, 0},
        {"levels at the start (no room for the count)", const_cast<u8*>(career) + 4, start, 0, 0},
        {"levels below the block", const_cast<u8*>(career) + 4, start - 112, 0, 0},
        {"levels at address 2", const_cast<u8*>(career) + 4, 2, 0, 0},
        {"a count past the end", countWord, 0x01000000, 0, 0},
        {"a count that wraps", countWord, 0xFFFFFFFFu, 0, 0},
        {"a text past the end", const_cast<u8*>(record) + 4 * 26, end - 2, 1, 0},
        {"a text whose units lie outside", const_cast<u8*>(data->Pointer(text, 4)), end, 1, 0},
        {"a text whose units have no terminator", const_cast<u8*>(data->Pointer(text, 4)), end - 2, 1, 0},
    };
    // Each case patches one word and puts it back, so the next case starts from an intact table.
    for (const Case& c : cases) {
        u32 saved = EBE::Read32(c.at);
        EBE::Write32(c.at, c.value);
        s16 out = -7;
        EXPECT_EQ(manager->GetLevelCount(career), c.count) << c.what;
        EXPECT_EQ(manager->GetLevelField(career, 0, 0, &out), 1) << c.what;
        EXPECT_EQ(out, s16(c.count)) << c.what;
        out = -7;
        // The count doubles as the expected return value: with one level the call succeeds and
        // returns 1, with none level 0 is refused and returns 0, leaving -7 in `out`.
        EXPECT_EQ(manager->GetLevelField(career, 0, 22, &out), s32(c.count)) << c.what;
        EXPECT_EQ(out, c.count ? c.hasText : s16(-7)) << c.what;
        EBE::Write32(c.at, saved);
    }
    // The last unit of the block, when it is not zero, is a text without a terminator.
    u8* last = data->GetImage() + data->GetImageSize() - 2;
    u16 savedUnit = EBE::Read16(last);
    // The loop's last case left this unit as it was, and code 22 answers 0 for an empty text as
    // well as for an unterminated one. A nonzero unit here forces the search for the terminator to
    // reach the end of the block.
    EBE::Write16(last, 'x');
    Poke(data->Pointer(text, 4), 0, end - 2);
    u32 length = 99;
    EXPECT_EQ(manager->GetText(text, &length), nullptr);
    // On failure the length is set to 0, not left at its old value, unlike the result of
    // GetLevelField.
    EXPECT_EQ(length, 0u);
    EBE::Write16(last, savedUnit);
    Poke(data->Pointer(text, 4), 0, units);
    s16 out = 0;
    // Success after the patches are undone shows that the refusals came from the patched words and
    // not from a damaged table.
    EXPECT_EQ(manager->GetLevelField(career, 0, 22, &out), 1);
    EXPECT_EQ(out, 1) << "restored";

    // A record that is not one of the table is refused, whatever it holds.
    s16 untouched = -7;
    EXPECT_EQ(manager->GetLevelField(career + 4, 0, 0, &untouched), 0);
    EXPECT_EQ(manager->GetLevelField(nullptr, 0, 0, &untouched), 0);
    // A level record lies inside the block too, so being within the block is not enough: the
    // address must be that of a career record.
    EXPECT_EQ(manager->GetLevelField(record, 0, 0, &untouched), 0);
    EXPECT_EQ(untouched, -7);
    // The table has a single career, so 20 bytes on is already past its end.
    EXPECT_EQ(manager->GetLevelCount(career + 20), 0u);
    EXPECT_EQ(manager->GetCareerId(career + 20), 0u);
}

// `loaded` is what IsLoaded must answer: a resource that is found counts as loaded even if it
// holds no usable careers.
struct NotCareerTable {
    const char* what;
    Bytes       resource;
    u32         id;
    bool        loaded;
};

std::vector<NotCareerTable> NotCareerTables()
{
    // The first case stores a good table under an id the manager does not ask for. The third uses
    // 24-byte records, where steps of 20 bytes would land inside them.
    return {
        {"no resource of that name", Build({{1, {}}}).Resource(), kCareersId + 1, false},
        {"no \"Career\" element", quicktest::Resource(quicktest::Image({{"Job", {}, 2, 20}})), kCareersId, true},
        {"records of another size", Build({{1, {}}, {2, {}}}, false, 24).Resource(), kCareersId, true},
    };
}

class NotCareerTableTest : public CareerManagerTest, public testing::WithParamInterface<size_t> {};

TEST_P(NotCareerTableTest, TablesThatAreNotCareerTablesHoldNoCareers)
{
    const NotCareerTable c = NotCareerTables()[GetParam()];
    SCOPED_TRACE(c.what);
    Load({{c.id, c.resource}});
    EXPECT_EQ(manager->IsLoaded(), c.loaded);
    EXPECT_EQ(manager->GetCareerCount(), 0u);
    EXPECT_EQ(manager->GetCareerByIndex(0), nullptr);
    EXPECT_EQ(manager->FindCareer(1), nullptr);
    // Id 0 is tried as well, because GetCareerId answers 0 for something that is not a record and
    // that must not turn into a match.
    EXPECT_EQ(manager->FindCareer(0), nullptr);
    // Deleted here and not in TearDown, so that the reference count can be checked afterwards.
    delete manager;
    manager = nullptr;
    EXPECT_EQ(References(), 0u) << "the manager gave its reference back";
}

INSTANTIATE_TEST_SUITE_P(Cases, NotCareerTableTest, testing::Range(size_t(0), NotCareerTables().size()));

TEST_F(CareerManagerTest, TheManagerHoldsOneReferenceWhileLoaded)
{
    Load(Build({{1, {NumberedLevel()}}}));
    EXPECT_EQ(References(), 1u);
    // Without the unload first, the second load would leave the count at 2, and a single unload
    // could not bring it back to 0.
    manager->LoadTables("gamedata/objects/", -1);
    EXPECT_EQ(References(), 1u) << "loading again unloads first";
    manager->UnloadTables();
    EXPECT_FALSE(manager->IsLoaded());
    EXPECT_EQ(References(), 0u);
    EXPECT_EQ(manager->GetCareerCount(), 0u);
    EXPECT_EQ(manager->FindCareer(1), nullptr);
    manager->UnloadTables();   // unloading twice is harmless

    // The database's calls act on the published manager only.
    CareerManagerLoadTables("gamedata/objects/", -1);
    EXPECT_FALSE(manager->IsLoaded()) << "nothing is published yet";
    // From here the free functions reach this manager; the call just before found a null pointer
    // and loaded nothing.
    gCareerManager = manager;
    CareerManagerLoadTables("gamedata/objects/", -1);
    EXPECT_EQ(manager->GetCareerCount(), 1u);
    EXPECT_EQ(References(), 1u);
    CareerManagerUnloadTables();
    EXPECT_EQ(References(), 0u);

    // Deleting a loaded manager gives its reference back.
    manager->LoadTables(nullptr, 0);
    EXPECT_EQ(References(), 1u);
    delete manager;
    manager = nullptr;
    EXPECT_EQ(References(), 0u);
}

} // namespace careermanager_test
