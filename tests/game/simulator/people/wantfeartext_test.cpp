// The texts of wants and fears from the want/fear object's string list on a running lot: the long and short
// forms with their points, the default texts by target, placeholders (money, numbers, names, the registry's
// category names) filled once each, and the validity and satisfaction trees run on that object.
#include <gtest/gtest.h>

#include <string>

#include "../objects/operand_fixture.h"
#include "../../support/wantfear_builders.h"
#include "foundation/refstring.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/primitives/tokenexpansion.h"
#include "simulator/world/neighbor.h"

namespace wantfeartext_test {

using namespace optest;

constexpr u32 kWantFearType = WantFear::kWantFearObjectType;
constexpr s16 kWantFearObject = 5;
constexpr s16 kPersonObject = 3;
constexpr u16 kTexts = 60;
constexpr s16 kValidTree = 4200;

// String list 60: odd numbers long forms, the next even number their short forms.
const std::vector<std::string> kWantTexts = {
    "Earn $moneyHundreds or $money",  "Get $money",               // 1, 2: no target
    "Befriend $kin",                  "Meet $kin",                // 3, 4: with a target
    "Learn $skill $skill",            "Learn $skill",             // 5, 6
    "Reach $int with $me",            "Reach $int",               // 7, 8
};

void TestMoney(s32 amount, FixedWString& out, u32 withSymbol)
{
    out.Clear();
    if (withSymbol)
        out.AppendChar(u'\u00A7');
    out.AppendInt(amount);
}

void TestCategory(s32 type, u16 target, RefWString& out)
{
    out = RefWString(type == WantFear::kPlaceholderSkill && target == 2 ? u"Cooking" : u"");
}

class WantFearTextTest : public OperandFixture {
protected:
    void AdjustKins(objtest::Kins& kins) override
    {
        kins.sources[treetest::kPrivateFile].definitions.push_back(objtest::Definition{kWantFearType, 5, 4});
        kins.sources[treetest::kPrivateFile].strings.push_back({kTexts, kWantTexts});
    }
    std::vector<treetest::Tree> ExtraTrees() override
    {
        // Answers what the test scripts for the want/fear object's primitive 200.
        return {treetest::Tree(kValidTree, {treetest::Node(kScriptedOpcode, 254, 255)}).Arguments(4)};
    }
    void SetUp() override
    {
        OperandFixture::SetUp();
        TextTokenHooks hooks;
        hooks.formatMoney = &TestMoney;
        TextTokens::SetHooks(hooks);
        WantFearHooks wantFear;
        wantFear.categoryString = &TestCategory;
        WantFear::SetHooks(wantFear);
        gNeighborhood = &hood;
        person = PlacePerson(kPersonObject);
        TypeOf(kPersonType)->SetNameString(RefWString(u"$me"));
        // The named neighbour has a type without a name string: its record's name answers.
        kin = hood.AddNeighborForType(TypeOf(kPlainType));
        ASSERT_NE(kin, nullptr);
        kin->SetName("Bella");

        // 50: money, 500 points; 51: a fear with its own text 6 (strings 7 and 8); 52: a neighbour's name;
        // 53: a skill, its category with a validity and a satisfaction tree.
        book.CategoryOf(50).textList = kTexts;
        wftest::Category& fear = book.CategoryOf(51);
        fear.textList = kTexts;
        fear.kind = WantFear::kKindFear;
        wftest::Category& kinCategory = book.CategoryOf(52);
        kinCategory.textList = kTexts;
        kinCategory.placeholder = WantFear::kPlaceholderPerson;
        wftest::Category& skill = book.CategoryOf(53);
        skill.textList = kTexts;
        skill.placeholder = WantFear::kPlaceholderSkill;
        skill.validityTree = kValidTree;
        skill.satisfactionTree = kValidTree;
        book.Define(50, 0).definitions[0] = {.category = 50, .amount = 12, .points = 500};
        book.Define(51, WantFear::kKindFear).definitions[0] = {.category = 51, .text = 6, .amount = 3, .points = -300};
        wftest::Want& kinWant = book.Define(52);
        kinWant.definitions[0] = {.category = 52, .target = u16(kin->GetId()), .points = 10};
        kinWant.definitions.push_back({.category = 52, .text = 6, .flags = 2});   // own target
        book.Define(53).definitions[0] = {.category = 53, .text = 4, .target = 2, .amount = 40, .points = 7};
        book.Rebuild();
    }
    void TearDown() override
    {
        book.Drop();
        hood.Clear();
        WantFear::SetHooks({});
        TextTokens::SetHooks({});
        OperandFixture::TearDown();
    }

    Scripted* PlaceWantFearObject() { return Place(kWantFearObject, kWantFearType); }

    wftest::Book book;
    Neighborhood hood;
    Person*      person = nullptr;
    Neighbor*    kin = nullptr;
};

TEST_F(WantFearTextTest, TextsComeFromTheWantFearObjectWithTheirPlaceholdersFilled)
{
    // Without the want/fear object on the lot the text says so.
    EXPECT_EQ(book.Entry(50).ExpandText(person, true), u"<No Want Fears Object>");
    PlaceWantFearObject();

    const struct Case {
        const char*    what;
        WantFear       entry;
        bool           shortForm;
        std::u16string text;
    } cases[] = {
        {"money in hundreds and plain", book.Entry(50), false, u"Earn \u00A71200 or \u00A712 (+500)"},
        {"the short form has no points", book.Entry(50), true, u"Get \u00A712"},
        {"a fear's own text, a name holding $me", book.Entry(51), false, u"Reach 3 with $me (-300)"},
        {"a fear's own short text", book.Entry(51), true, u"Reach 3"},
        {"a neighbour's name", book.Entry(52), false, u"Befriend Bella (+10)"},
        {"the registry's skill name, every time", book.Entry(53), false, u"Learn Cooking Cooking (+7)"},
        {"an own text that needs a target: defaults", book.Entry(52, 0, 1), true, u"Get \u00A70"},
        {"an own text with its target", book.Entry(52, u16(kin->GetId()), 1), true, u"Reach 0"},
        {"a neighbour that is not there", book.Entry(52, 99, 1), false, u"Reach 0 with $me (+0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry.ExpandText(person, c.shortForm), c.text) << c.what;

    // The kin placeholder of a neighbour that does not exist.
    book.Define(52).definitions[0].target = 99;
    book.Rebuild();
    EXPECT_EQ(book.Entry(52).ExpandText(person, true), u"Meet <??? Kin>");
    // Without a subject "$me" stays; an empty entry has no text.
    EXPECT_EQ(book.Entry(51).ExpandText(nullptr, false), u"Reach 3 with $me (-300)");
    EXPECT_EQ(WantFear().ExpandText(person, false), u"");

    // Strings outside the list, and a category without texts.
    std::u16string out = u"x";
    EXPECT_FALSE(WantFear::GetText(gWantFearDatabase->FindCategory(50), 9, out));
    EXPECT_EQ(out, u"");
    EXPECT_FALSE(WantFear::GetText(gWantFearDatabase->FindCategory(50), 0, out));
    EXPECT_TRUE(WantFear::GetText(gWantFearDatabase->FindCategory(50), 8, out));
    EXPECT_EQ(out, u"Reach $int");
}

TEST_F(WantFearTextTest, ValidityAndSatisfactionRunTheCategorysTreesOnTheObject)
{
    Neighbor neighbor;
    const WantFear skill = book.Entry(53);
    // Without the object: valid, not yet met.
    EXPECT_TRUE(skill.IsValidFor(neighbor, false));
    EXPECT_FALSE(skill.IsAlreadyMet(neighbor));

    Scripted* object = PlaceWantFearObject();
    object->answers = {TreeRunner::kResultTrue, TreeRunner::kResultFalse};
    EXPECT_TRUE(skill.IsValidFor(neighbor, false));
    EXPECT_FALSE(skill.IsValidFor(neighbor, false));
    object->answers = {TreeRunner::kResultTrue, TreeRunner::kResultFalse};
    EXPECT_TRUE(skill.IsAlreadyMet(neighbor));
    EXPECT_FALSE(skill.IsAlreadyMet(neighbor));
    EXPECT_EQ(object->scriptedRuns, 4);
    // A category without trees: valid, never met, and nothing runs.
    EXPECT_TRUE(book.Entry(50).IsValidFor(neighbor, false));
    EXPECT_FALSE(book.Entry(50).IsAlreadyMet(neighbor));
    EXPECT_EQ(object->scriptedRuns, 4);
}

} // namespace wantfeartext_test
