// The reader of the sample disc's wants source (wants.txt): categories, wants, target icons and pictures into
// the database it writes; a malformed line stops it with the line named. What it reads reaches the disc and
// reads back through the game's reader in sample_disc_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sample_wants.h"
#include "simulator/people/wantfear.h"
#include "simulator/people/wantfeardatabase.h"

namespace sample_wants_test {

// Runs the wants reader on short texts and follows an accepted one into the game's own classes.
// `Read` writes a case's text as wants.txt in a temporary directory made for that case and reads
// the directory back. The long case checks the parsed source and the object made from it, then
// builds the binary database, opens it with the game's class and initialises three wants from its
// definitions, so a field written to the wrong place shows in a getter. The other case goes
// through a table of refused texts.
class SampleWantsSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sample-wants-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::remove((dir + "/wants.txt").c_str());
        rmdir(dir.c_str());
    }
    bool Read(const std::string& text, sampledisc::WantsSource* out, std::string* problem)
    {
        // The temporary stream closes at the end of the statement, so the reader finds the whole
        // text; opening it again truncates, so no earlier text is left behind.
        std::ofstream(dir + "/wants.txt") << text;
        return sampledisc::ReadWantsSource(dir, out, problem);
    }
    std::string dir;
};

// After the id and one more number come the placeholder kind, the count mode, the icon's picture
// id and its three colour parts. Category 16 therefore takes a skill as target (kind 3) and counts
// in mode 2, while 128 has neither.
constexpr const char* kTwoCategories = "category\t16\t0\t3\t2\t0x100\t1\t2\t3\n"
                                       "category\t128\t128\t0\t0\t0x200\t4\t5\t6\n";

TEST_F(SampleWantsSource, CategoriesWantsIconsAndPicturesBecomeTheDatabaseTheGameReads)
{
    sampledisc::WantsSource source;
    std::string problem;
    // A want line gives id, gold flag, category, target, amount, points and comparison: want 1 is
    // in category 16 with target 10, amount 3, 500 points and comparison 4. The icon line ties
    // placeholder kind 3 and target 10 to picture 0x300. The texts of 128 stand before those of 16
    // on purpose, to show the sorting.
    ASSERT_TRUE(Read(std::string("# a comment\n") + kTwoCategories +
                         "want\t1\t0\t16\t10\t3\t500\t4\n"
                         "want\t9\t1\t16\t0\t0\t900\t0\n"
                         "want\t64\t0\t128\t0\t0\t-250\t0\n"
                         "icon\t3\t10\t0x300\t7\t8\t9\n"
                         "picture\t0x400\t10\t11\t12\n"
                         "text\t128\tFears $int\tFear\n"
                         "text\t16\tLearns $skill\tLearn\n",
                     &source, &problem))
        << problem;
    // Category and icon lines bring a picture each, so two categories, one icon and one picture
    // line make four.
    ASSERT_EQ(source.pictures.size(), 4u);
    EXPECT_EQ(source.pictures[0].id, 0x100u);
    EXPECT_EQ(source.pictures[2].id, 0x300u);
    EXPECT_EQ(source.pictures[2].colour[2], 9);
    EXPECT_EQ(source.pictures[3].id, 0x400u);

    // Each category with texts names its list (the category's id); the lists by id: long and short forms
    // without a target, then with one.
    ASSERT_EQ(source.texts.size(), 2u);
    EXPECT_EQ(source.texts[0].first, 16);
    EXPECT_EQ(source.texts[0].second, (std::vector<std::string>{"Learns $skill", "Learn", "Learns $skill", "Learn"}));
    EXPECT_EQ(source.texts[1].first, 128);
    EXPECT_EQ(source.database.categories[0].textList, 16);
    EXPECT_EQ(source.database.categories[1].textList, 128);
    const objtest::Source object = sampledisc::WantFearObjectSource(source);
    ASSERT_EQ(object.definitions.size(), 1u);
    EXPECT_EQ(object.definitions[0].typeId, WantFear::kWantFearObjectType);
    EXPECT_FALSE(object.definitions[0].graphics) << "out of sight";
    EXPECT_EQ(object.strings, source.texts);
    const sampledisc::ObjectSource placed = sampledisc::WantFearObjectPlacement();
    EXPECT_EQ(placed.typeId, WantFear::kWantFearObjectType);
    // The placement must carry the same name as the object it places.
    EXPECT_EQ(placed.name, object.name);

    // The bytes are declared before the database built over them, so they are destroyed after it.
    const streamtest::Bytes bytes = source.database.Build();
    WantFearDatabase database(bytes.data(), u32(bytes.size()));
    ASSERT_TRUE(database.IsLoaded());
    // Nothing in this case assigns the global, so the constructor must have set it.
    ASSERT_EQ(gWantFearDatabase, &database);
    ASSERT_EQ(database.GetWantCount(), 3u);
    const u8* category = database.FindCategory(16);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(WantFearFields::CategoryPlaceholder(category), WantFear::kPlaceholderSkill);
    EXPECT_EQ(WantFearFields::CategoryCountMode(category), 2);
    EXPECT_EQ(WantFearFields::CategoryIcon(category), 0x100u);
    // No column of the category line holds -1; the writer supplies it for both trees.
    EXPECT_EQ(WantFearFields::CategoryValidityTree(category), -1);
    EXPECT_EQ(WantFearFields::CategorySatisfactionTree(category), -1);
    WantFear skill, gold, fear;
    skill.Init(1, 0, database.GetDefinition(database.FindWant(1), 0), 0);
    // Only this want's count is checked, so only it is given one; it comes from the amount, 3, in
    // the definition.
    skill.InitCount();
    gold.Init(9, 0, database.GetDefinition(database.FindWant(9), 0), 0);
    fear.Init(64, 0, database.GetDefinition(database.FindWant(64), 0), 0);
    EXPECT_EQ(skill.GetTarget(), 10);
    EXPECT_EQ(skill.GetCount(), 3) << "a counted category starts at the amount";
    // Category 16 has placeholder kind 3 and this want has target 10, which matches the icon line.
    // Want 9 is in the same category but has target 0, so it gets the category's picture instead.
    EXPECT_EQ(skill.GetIconId(), 0x300u) << "the skill's icon";
    EXPECT_EQ(gold.GetIconId(), 0x100u) << "no target: the category's icon";
    EXPECT_EQ(gold.GetDisplayKind(), u32(WantFear::kDisplayGold));
    EXPECT_EQ(fear.GetDisplayKind(), u32(WantFear::kDisplayFear));
    EXPECT_EQ(WantFearFields::DefinitionPoints(fear.GetDefinition()), -250);
    EXPECT_EQ(WantFearFields::DefinitionComparison(skill.GetDefinition()), 4);
}

TEST_F(SampleWantsSource, AMalformedLineIsRefusedWithItsLineNamed)
{
    // Many rows open with a valid line for category 16 with picture 0x1, so that the refusal comes
    // from what follows. Ids must rise strictly: a second 16 fails, and so does want 1 after want
    // 2. A picture id may be given once across categories, icons and pictures, which is why 0x1 is
    // refused again in three rows. The amount 40000 is above 32767, the most a signed 16-bit
    // number holds.
    const struct {
        const char* lines;
        // A fragment that must occur in the reported problem, so a text refused for another reason
        // fails the case.
        const char* problem;
    } cases[] = {
        {"want\t1\t0\t16\t0\t0\t1\t0\n", "category"},                                  // its category not given
        {"category\t16\t0\t8\t0\t0x1\t1\t2\t3\n", "a category is"},                     // placeholder 8
        {"category\t16\t0\t0\t0\t0x1\t1\t2\n", "a category is"},                        // a colour short
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\ncategory\t16\t0\t0\t0\t0x2\t1\t2\t3\n", "ascend"},
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\ncategory\t17\t0\t0\t0\t0x1\t1\t2\t3\n", "a category is"},
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\nwant\t2\t0\t16\t0\t0\t1\t0\nwant\t1\t0\t16\t0\t0\t1\t0\n", "ascend"},
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\nwant\t1\t2\t16\t0\t0\t1\t0\n", "a want is"},   // gold 2
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\nwant\t1\t0\t16\t0\t0\t1\t6\n", "a want is"},   // comparison 6
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\nwant\t1\t0\t16\t0\t40000\t1\t0\n", "a want is"},
        {"icon\t0\t10\t0x5\t1\t2\t3\n", "an icon is"},                                  // no placeholder kind
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\nicon\t3\t10\t0x1\t1\t2\t3\n", "an icon is"},   // id given twice
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\npicture\t0x1\t1\t2\t3\n", "given twice"},
        {"text\t16\tLong\tShort\n", "not given before"},                                  // no such category
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\ntext\t16\tLong\tShort\ntext\t16\tL\tS\n", "given twice"},
        {"category\t16\t0\t0\t0\t0x1\t1\t2\t3\ntext\t16\tLong\n", "a text is"},             // no short form
        {"wish\t1\n", "not a category"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Both are made anew for each row, so a problem left by an earlier one can't satisfy the
        // checks.
        sampledisc::WantsSource source;
        std::string problem;
        EXPECT_FALSE(Read(c.lines, &source, &problem));
        EXPECT_NE(problem.find("wants.txt:"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

} // namespace sample_wants_test
