// Text token expansion on a running object: the parameter parser, each token's conditions and its
// replacement, placeholder mode, the career and food lookups, the order of the passes, the rule that a
// replacement is never expanded again by its own pass, and the limit on the text's length.
#include <gtest/gtest.h>

#include <string>

#include "../../support/food_builders.h"
#include "../../support/loaded_careers.h"
#include "../objects/operand_fixture.h"
#include "data/e_quickdata.h"
#include "household/ingredienttables.h"
#include "stream_test_support.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/primitives/tokenexpansion.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/gameflowflags.h"

namespace tokenexpansion_test {

ERQuickData* sFoodData = nullptr;   // the quick data of the cooking tables, when a test loads one
// Handed to the ingredient tables as a function, so it reads the pointer at call time: a test can
// swap the data, and after TearDown the answer is null.
ERQuickData* FoodSource() { return sFoodData; }

using namespace optest;

// Ids 1, 3 and 4 name placed objects, while 9 is known only to the test neighbourhood. An id of
// the wrong kind therefore finds nothing instead of matching by accident.
constexpr s16 kMe = 1;
constexpr s16 kPersonId = 3;
constexpr s16 kOtherPersonId = 4;
constexpr s16 kNeighborId = 9;
constexpr u32 kPlayerPersonId = 77;

// A neighbourhood that holds what a test puts in: one family (number 7) and neighbour records by person id.
class TestNeighborhood : public Neighborhood {
public:
    // Each of the three lookups answers for a single key and gives null for anything else, so a
    // token that passes the wrong id stays unexpanded and the test fails.
    Family* GetFamilyByNumber(s32 number) const override { return number == 7 ? family : nullptr; }
    Neighbor* FindNeighborByPersonId(u32 id) const override { return id == kPlayerPersonId ? player : nullptr; }
    ObjectType* GetNeighborType(s32 id) const override { return id == kNeighborId ? neighborType : nullptr; }

    // The family and the type are borrowed. The player record is allocated by the test that needs
    // it and deleted in the fixture's TearDown.
    Family*     family = nullptr;
    Neighbor*   player = nullptr;
    ObjectType* neighborType = nullptr;
};

// Money as "§" and the amount, times as "h" and the hour: enough to tell the formatter was asked.
void TestMoney(s32 amount, FixedWString& out, u32 withSymbol)
{
    out.Clear();
    // The tests expect the "§" form, for example "§5" for a local of 5, so they also check that
    // the expansion asks for the amount with withSymbol at zero.
    out.Append(withSymbol ? u"$" : u"§");
    out.AppendInt(amount);
}
void TestTime(s32 hour, s32 minute, FixedWString& out)
{
    out.Clear();
    out.Append(u"h");
    out.AppendInt(hour);
    out.Append(u":");
    out.AppendInt(minute);
}
bool TestLocation(s32 row, RefWString& out)
{
    // Row 1 exists but has an empty name, so its token is replaced by nothing. Row 2 fails, which
    // must leave the token standing in the text.
    if (row > 1)
        return false;
    out = row == 0 ? u"Pleasantview" : u"";
    return true;
}

class TokenExpansionTest : public OperandFixture {
protected:
    // The frame is pushed on the plain object with the person as its stack object and four locals,
    // so local indices 0 to 3 are valid and 4 is the first bad one. It has to be there before
    // SetLocals, which writes straight into the top frame.
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(kMe);
        person = PlacePerson(kPersonId);
        PlacePerson(kOtherPersonId);
        personType = TypeOf(kPersonType);
        personType->SetNameString(RefWString(u"Bella"));
        personType->SetAltNameString(RefWString(u"Goth"));
        PushFrame(me, kPersonId, {}, 4, source);
        SetLocals({0, 0, 0, 0});

        // The hooks are set on TextTokens itself and not on an object, so they outlast the test
        // unless TearDown clears them.
        TextTokenHooks hooks;
        hooks.formatMoney = &TestMoney;
        hooks.formatTime = &TestTime;
        hooks.locationName = &TestLocation;
        TextTokens::SetHooks(hooks);

        neighborhood.family = &family;
        gNeighborhood = &neighborhood;
    }
    // Undoes the state that lives outside the fixture: hooks, game flow flags, ingredient tables
    // and careers. The tables and their source are dropped before the quick data they were built
    // from is destroyed.
    void TearDown() override
    {
        TextTokens::SetHooks({});
        gGameFlowFlags = GameFlowFlags{};
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        if (sFoodData)
            sFoodData->Destroy();
        sFoodData = nullptr;
        careers.Unload();
        // Null in tests that made no player record, where delete does nothing.
        delete neighborhood.player;
        OperandFixture::TearDown();
    }

    // Writes from local 0 upward without checking the count, so the list must not be longer than
    // the top frame's locals. A shorter list leaves the rest as they were: {55} changes local 0
    // only.
    void SetLocals(std::initializer_list<s16> values)
    {
        s16* locals = me->GetTopFrame()->GetLocals();
        for (s16 value : values)
            *locals++ = value;
    }
    // Storing the current value back changes nothing; it is done because SetDefaultArgument
    // returns the address of the cell, which lets a test assign to a temp directly.
    s16& Temp(s32 index) { return *me->SetDefaultArgument(index, me->GetDefaultArgument(index)); }

    // Runs the expansion on the plain object and returns the resulting text. Tests that need a
    // person as the running object call ExpandTokens themselves. The type and neighbour id are
    // optional outputs, and withFrame = false passes a null frame.
    std::u16string Expand(const std::u16string& text, bool placeholders = false, bool withFrame = true,
                          ObjectType** type = nullptr, s16* neighborId = nullptr)
    {
        RefWString value(text.c_str());
        me->ExpandTokens(value, withFrame ? me->GetTopFrame() : nullptr, neighborId, type, placeholders);
        return std::u16string(value.CStr(), value.Length());
    }

    // Careers 10 (two levels: titles "Intern"/"Internee", "Clerk"/"Clerkess"; descriptions "Fetch", "File";
    // track "Business") and 11 (one level), loaded as the career manager's table.
    void LoadCareers()
    {
        using namespace careertest;
        Career business{10, {}, true, Units(u"Business"), Units(u"")};
        Level intern, clerk;
        // Text 22 is the first title, 23 the second and 24 the description. The two titles differ
        // here so that a test can tell which one was picked.
        intern.texts = {{22, Units(u"Intern")}, {23, Units(u"Internee")}, {24, Units(u"Fetch")}};
        clerk.texts = {{22, Units(u"Clerk")}, {23, Units(u"Clerkess")}, {24, Units(u"File")}};
        business.levels = {intern, clerk};
        Career science{11, {}, true, Units(u"Science"), Units(u"")};
        Level lab;
        lab.texts = {{22, Units(u"Lab rat")}, {23, Units(u"Lab rat")}, {24, Units(u"Wash")}};
        science.levels = {lab};
        // A failed ASSERT returns from this helper only, so the calling test carries on and fails
        // again at its own expectations.
        ASSERT_TRUE(careers.Load({business, science}));
        ASSERT_NE(gCareerManager->FindCareer(10), nullptr);
    }

    Scripted*        me = nullptr;
    Person*          person = nullptr;
    ObjectType*      personType = nullptr;
    // The neighbourhood and the family live in the fixture, and SetUp only links them by pointer,
    // so neither is freed by hand.
    TestNeighborhood neighborhood;
    Family           family;
    careertest::LoadedCareers careers;
};

// ---- The parameter parser --------------------------------------------------------------------------------

TEST_F(TokenExpansionTest, FindParameterizedTokenParsesTheParametersAndMeasuresWhatItTook)
{
    // The length counts the token name, its first colon and the digits taken: "$Local:12, x" gives
    // 6 + 1 + 2 = 9. A second separator counts only if a digit follows, so "$Local:2:" is 8 long,
    // yet the first colon counts even alone. Saturating digits are still consumed, 7 + 11 = 18.
    struct Case {
        const char16_t* token;
        const char16_t* text;
        s32 start, index, length, a, b;
    } cases[] = {
        {u"$JobName", u"$JobName:0:1", 0, 0, 12, 0, 1},
        {u"$JobName", u"$JobName:0,1", 0, 0, 12, 0, 1},
        {u"$JobName", u"$JobName:0", 0, 0, 10, 0, -1},
        {u"$Local", u"x $Local", 0, 2, 6, -1, -1},
        {u"$Local", u"$Local:", 0, 0, 7, -1, -1},                    // a colon alone belongs to the token
        {u"$Local", u"$Local:-3", 0, 0, 7, -1, -1},                  // no sign
        {u"$Local", u"$Local:12, x", 0, 0, 9, 12, -1},               // a comma without digits is the text's
        {u"$Local", u"$Local:2:", 0, 0, 8, 2, -1},
        {u"$Local", u"$Local:99999999999", 0, 0, 18, 0x7FFFFFFF, -1},   // saturates
        {u"$Local", u"$Local:1 $Local:2", 1, 9, 8, 2, -1},           // from the start index on
        {u"$Local", u"$Local:1", 1, -1, 0, -1, -1},
        {u"$Local", u"$local:1", 0, -1, 0, -1, -1},                  // case counts
        {u"$Local", u"$Local:1", 9, -1, 0, -1, -1},                  // a start beyond the text
    };
    for (const Case& c : cases) {
        // The outputs start at 99 so that a search that finds nothing is seen to write them too:
        // length 0 and both parameters -1.
        s32 length = 99, a = 99, b = 99;
        const std::u16string text(c.text);
        EXPECT_EQ(FindParameterizedToken(RefWString(c.text), c.token, c.start, &length, &a, &b), c.index)
            << std::string(text.begin(), text.end());
        EXPECT_EQ(length, c.length) << std::string(text.begin(), text.end());
        EXPECT_EQ(a, c.a) << std::string(text.begin(), text.end());
        EXPECT_EQ(b, c.b) << std::string(text.begin(), text.end());
    }
}

// ---- Names -------------------------------------------------------------------------------------------------

TEST_F(TokenExpansionTest, NamesComeFromTheObjectsTypes)
{
    ObjectType* type = nullptr;
    EXPECT_EQ(Expand(u"Hi $Object!", false, true, &type), u"Hi Bella!") << "a person's own name";
    EXPECT_EQ(type, personType);
    EXPECT_EQ(Expand(u"$Me"), u"?") << "an object that is not a person shows its catalogue name";
    // Local 0 names the person and local 1 the plain object, so the same token can be tried on
    // both kinds.
    SetLocals({kPersonId, kMe});
    EXPECT_EQ(Expand(u"$NameLocal:0 $LastNameLocal:0"), u"Bella Goth");
    EXPECT_EQ(Expand(u"$LastNameLocal:1"), u"$LastNameLocal:1") << "only a person has a family name";
    EXPECT_EQ(Expand(u"$NameLocal:4"), u"$NameLocal:4") << "no such local";

    SetLocals({55});   // no object has that id
    // Preset to a real type, so that an expansion which cleared the output on failure would be
    // noticed.
    type = personType;
    EXPECT_EQ(Expand(u"$NameLocal:0", false, true, &type), u"$NameLocal:0");
    EXPECT_EQ(type, personType) << "an id that names nothing leaves the type output alone";
    EXPECT_EQ(Expand(u"$Object", false, false), u"$Object") << "without a frame there is no stack object";
}

TEST_F(TokenExpansionTest, NeighborNamesTheStackObjectsNeighbour)
{
    ObjectType* type = nullptr;
    s16 neighborId = 0;
    EXPECT_EQ(Expand(u"$Neighbor", false, true, &type, &neighborId), u"$Neighbor") << "no neighbour of id 3";
    EXPECT_EQ(neighborId, 0);
    // The token takes the stack object's id as a neighbour id. No object 9 is placed, so the name
    // can come only from the neighbourhood's type for that id.
    me->GetTopFrame()->SetStackObject(kNeighborId);
    neighborhood.neighborType = personType;
    EXPECT_EQ(Expand(u"$Neighbor says", false, true, &type, &neighborId), u"Bella says");
    EXPECT_EQ(type, personType);
    EXPECT_EQ(neighborId, kNeighborId);
}

TEST_F(TokenExpansionTest, PlayerNameNeedsPlayerOneOrTwoButNoFrame)
{
    // Sets up the chain from player to name: the current family is 7, the player's index 0 picks
    // its first member, person id 77, and that id leads to the neighbour record whose type is
    // named Bella.
    family.AddMember(kPlayerPersonId);
    neighborhood.player = new Neighbor(s16(kPlayerPersonId), personType);
    gGameFlowFlags.currentFamily = 7;
    EXPECT_EQ(Expand(u"$PlayerName:1"), u"$PlayerName:1") << "the game flow holds no person for player 1";
    // Both players point at the same member, which is why both tokens give Bella. The set flag is
    // needed as well as the index: before this loop, player 1 had no name.
    for (s32 player : {0, 1}) {
        gGameFlowFlags.playerRef[player].index = 0;
        gGameFlowFlags.playerRefSet[player] = 1;
    }
    EXPECT_EQ(Expand(u"$PlayerName:1 and $PlayerName:2", false, false), u"Bella and Bella");
    EXPECT_EQ(Expand(u"$PlayerName:0 $PlayerName:3 $PlayerName"), u"$PlayerName:0 $PlayerName:3 $PlayerName");
}

// ---- Numbers, money, funds, places and times ----------------------------------------------------------------

TEST_F(TokenExpansionTest, LocalsAreValidBelowTheLocalsCount)
{
    // The value after "$LocationName:" is the row itself and not a local's index. Local 0 holds 5,
    // which has no row, yet "$LocationName:0" still gives row 0.
    SetLocals({5, -7, -12, 3});
    struct Case {
        const char16_t* text;
        const char16_t* expanded;
    } cases[] = {
        {u"$Local:2", u"-12"},
        {u"[$Local:1]", u"[-7]"},
        {u"$Local:4", u"$Local:4"},                // four locals
        {u"$Local", u"$Local"},                    // A is -1
        {u"$Local:", u"$Local:"},
        {u"$MoneyLocal:0", u"§5"},
        {u"$MoneyLocal:9", u"$MoneyLocal:9"},
        {u"$TimeLocal:3", u"h3:0"},
        {u"$TimeLocal:7", u"$TimeLocal:7"},
        {u"$LocationName:0 in $LocationName:1.", u"Pleasantview in ."},
        {u"$LocationName:2", u"$LocationName:2"},  // no such row
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.text), c.expanded) << std::string(c.text, c.text + std::u16string(c.text).size());
    // "$LocationName" reads no local but still needs a frame, unlike "$PlayerName".
    EXPECT_EQ(Expand(u"$Local:0", false, false), u"$Local:0") << "no frame, no locals";
    EXPECT_EQ(Expand(u"$LocationName:0", false, false), u"$LocationName:0");
}

TEST_F(TokenExpansionTest, PlayerFundsIncludeWhatIsPending)
{
    WorldGlobals globals;
    gWorldGlobals = &globals;
    gNeighborhood = nullptr;
    globals.StoreFunds(1200);
    globals.SetFunds(1500);   // 300 pending
    gNeighborhood = &neighborhood;
    // The plain getter still answers the stored 1200, so the expected 1500 can only be 1200 plus
    // the 300 pending.
    ASSERT_EQ(globals.GetFunds(), 1200);
    EXPECT_EQ(Expand(u"$PlayerFunds:0/$PlayerFunds:1"), u"§1500/§1500");
    EXPECT_EQ(Expand(u"$PlayerFunds:2 $PlayerFunds"), u"$PlayerFunds:2 $PlayerFunds");
    EXPECT_EQ(Expand(u"$PlayerFunds:0", false, false), u"$PlayerFunds:0") << "only with a frame";
    // The globals are a local variable of this test, so the global pointer must be cleared before
    // they go out of scope.
    gWorldGlobals = nullptr;
}

TEST_F(TokenExpansionTest, PlaceholderModePutsTheWidestTexts)
{
    // Neither 25 nor 9 names an object, and the neighbourhood has no type set, so the name tokens
    // show that placeholders are put in without a successful lookup. "$Me" still gives the real
    // catalogue name.
    SetLocals({25, 0, 0, 0});
    me->GetTopFrame()->SetStackObject(kNeighborId);
    EXPECT_EQ(Expand(u"$Me|$Object|$Neighbor|$NameLocal:0|$LastNameLocal:0", true),
              u"?|ABCDEFGHIJKLMNOPQRST|ABCDEFGHI|ABCDEFGHIJKLMNOPQRST|ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(Expand(u"$MoneyLocal:0 $Local:0", true), u"§999999 999999");
    // Placeholder mode replaces the value, not the range check: index 5 is beyond the four locals,
    // so the token stays.
    EXPECT_EQ(Expand(u"$Local:5", true), u"$Local:5") << "the local must still exist";

    // A person running the tree keeps its own name.
    PushFrame(person, kMe, {}, 0, source);
    RefWString text(u"$Me/$Object");
    person->ExpandTokens(text, person->GetTopFrame(), nullptr, nullptr, true);
    EXPECT_EQ(std::u16string(text.CStr()), u"Bella/ABCDEFGHIJKLMNOPQRST");
}

// ---- Food and careers ----------------------------------------------------------------------------------------

// The cooking tables over a quick data holding one food, 40, with the names given.

void LoadFood(std::vector<std::u16string> names)
{
    foodtest::Tables tables{{}, {}, {{40, {}, names}}};
    const streamtest::Bytes resource = tables.Resource();
    sFoodData = new ERQuickData();
    streamtest::ByteStream stream(resource);
    sFoodData->Read(&stream, 0);
    IngredientDataTables::SetQuickDataSource(&FoodSource);
    // Throws away tables built earlier, so that the next lookup builds them from the source just
    // set.
    IngredientDataTables::Destroy();
}

TEST_F(TokenExpansionTest, FoodNameIsLookedUpOnceAndUsedForEveryOccurrence)
{
    // The position in this list is the variant number. Variants outside 0 to 6, such as 7 and -1,
    // fall back to name 0, while variant 3 is in range and keeps its empty name.
    LoadFood({u"Salad", u"Green salad", u"Caesar", u"", u"", u"", u"Chef's salad"});
    ASSERT_NE(sFoodData->GetImage(), nullptr);
    // Temp 0 holds the food's id and temp 1 the variant, so "$FoodName" itself takes no
    // parameters.
    Temp(0) = 40;
    struct Case {
        s16 variant;
        const char16_t* name;
    } cases[] = {{0, u"Salad"}, {1, u"Green salad"}, {6, u"Chef's salad"}, {7, u"Salad"}, {-1, u"Salad"},
                 {3, u""}};
    for (const Case& c : cases) {
        Temp(1) = c.variant;
        EXPECT_EQ(Expand(u"$FoodName and $FoodName"), std::u16string(c.name) + u" and " + c.name)
            << "variant " << c.variant;
    }
    Temp(0) = 41;
    EXPECT_EQ(Expand(u"a $FoodName b"), u"a  b") << "a missing record gives the empty text";
}

TEST_F(TokenExpansionTest, AFoodNameHoldingTheTokenIsNotExpandedAgain)
{
    LoadFood({u"Soup $FoodName"});
    Temp(0) = 40;
    Temp(1) = 0;
    EXPECT_EQ(Expand(u"$FoodName/$FoodName/$FoodName"), u"Soup $FoodName/Soup $FoodName/Soup $FoodName");
    EXPECT_EQ(Expand(u"no food"), u"no food");
    // Variant 2 is within 0 to 6 but this food has a single name, so the result is empty and does
    // not fall back to name 0.
    Temp(1) = 2;
    EXPECT_EQ(Expand(u"[$FoodName]"), u"[]") << "a variant without its name";
}

TEST_F(TokenExpansionTest, JobTokensReadTheCareerLevels)
{
    LoadCareers();
    // Parameter A is the local holding the career and B the local holding the level.
    // "$JobName:0:1" reads career 10 and level 1, the second level, hence "Clerk"; "$JobDesc:2,3"
    // reads career 11 and level 0, hence "Wash".
    SetLocals({10, 1, 11, 0});
    EXPECT_EQ(Expand(u"$JobName:0:1"), u"Clerk");
    EXPECT_EQ(Expand(u"$JobName:0,1"), Expand(u"$JobName:0:1"));
    EXPECT_EQ(Expand(u"$JobName:0"), u"$JobName:0") << "B is -1";
    EXPECT_EQ(Expand(u"$JobDesc:2,3 $JobTrackName:2 $JobDesc:0,3"), u"Wash Science Fetch");
    EXPECT_EQ(Expand(u"$JobName:2,3 $JobName:0,4 $JobName:0,0"), u"Lab rat $JobName:0,4 $JobName:0,0")
        << "no local 4; local 0 holds 10, which is no level of the career";

    // A person takes the second title while its title-form flag (person data 65) is set.
    PushFrame(person, kPersonId, {}, 2, source);
    person->GetTopFrame()->GetLocals()[0] = 10;
    person->GetTopFrame()->GetLocals()[1] = 0;
    // The same text and locals run with the flag at 0 and then at 1, so the flag alone decides
    // between texts 22 and 23 of level 0.
    for (s16 secondForm : {0, 1}) {
        person->SetPersonData(65, secondForm);
        RefWString text(u"$JobName:0,1");
        person->ExpandTokens(text, person->GetTopFrame(), nullptr, nullptr, false);
        EXPECT_EQ(std::u16string(text.CStr()), secondForm ? u"Internee" : u"Intern");
    }
}

TEST_F(TokenExpansionTest, AMissingCareerLeavesEveryLaterJobNameAlone)
{
    LoadCareers();
    SetLocals({99, 0, 10, 0});   // career 99 does not exist
    // The first and third tokens are identical and valid, career 10 at level 0. Only the first is
    // replaced, because the failed lookup of career 99 between them ends the pass.
    EXPECT_EQ(Expand(u"$JobName:2,1 $JobName:0,1 $JobName:2,1"), u"Intern $JobName:0,1 $JobName:2,1");
    EXPECT_EQ(Expand(u"$JobTrackName:0 $JobTrackName:2 $JobDesc:2,1"), u"$JobTrackName:0 $JobTrackName:2 Fetch")
        << "each pass ends on its own";
}

// ---- Passes, replacements and the length limit ------------------------------------------------------------

TEST_F(TokenExpansionTest, AReplacementIsExpandedByLaterPassesButNeverByItsOwn)
{
    // A player-typed name holding tokens: its own pass and earlier ones leave it alone, later ones expand it.
    personType->SetNameString(RefWString(u"$Me $Object $Local:0"));
    SetLocals({42, 0, 0, 0});
    // The "$Me" pass has already run when the name goes in, and the "$Object" pass continues after
    // its replacement, so both stay. The "$Local" pass comes later and turns "$Local:0" into 42.
    EXPECT_EQ(Expand(u"$Object"), u"$Me $Object 42");
    personType->SetNameString(RefWString(u"$Object$Object"));
    // If a pass searched its own replacement again, this name would put two new tokens in for each
    // one and never finish.
    EXPECT_EQ(Expand(u"<$Object><$Object>"), u"<$Object$Object><$Object$Object>");
}

TEST_F(TokenExpansionTest, TheTextNeverGrowsBeyondItsLimit)
{
    // Ten names of 300 units plus their full stops would need 3010 units, more than the limit
    // allows, so the later replacements have to be cut.
    personType->SetNameString(RefWString(std::u16string(300, u'n').c_str()));
    std::u16string text;
    for (int i = 0; i < 10; ++i)
        text += u"$Object.";
    const std::u16string expanded = Expand(text);
    ASSERT_EQ(expanded.size(), TextTokens::kMaxExpandedUnits) << "the replacements are cut to what fits";
    EXPECT_EQ(expanded.substr(0, 301), std::u16string(300, u'n') + u".");
    EXPECT_EQ(expanded.find(u"$Object"), std::u16string::npos) << "every token is still replaced";
    // Once the text is full, taking out the 7 units of "$Object" makes room for exactly 7 units of
    // the name, followed by the token's own full stop.
    EXPECT_EQ(expanded.substr(expanded.size() - 8), u"nnnnnnn.") << "by as much as its own token's room";

    // Local 0 holds 0, so an ordinary expansion would end in "0". Removing the token leaves no
    // room here, so nothing is put in its place.
    const std::u16string longText(2000, u'x');
    EXPECT_EQ(Expand(longText + u"$Local:0"), longText) << "a text already too long only loses its tokens";
}

TEST_F(TokenExpansionTest, WithoutTheRegistryMoneyAndTimesArePlainNumbers)
{
    // With empty hooks, money and times fall back to the bare number in the local, with no symbol
    // or minutes. A location has no number to fall back on, so its token stays.
    TextTokens::SetHooks({});
    SetLocals({-250, 13, 0, 0});
    EXPECT_EQ(Expand(u"$MoneyLocal:0 at $TimeLocal:1 in $LocationName:0"), u"-250 at 13 in $LocationName:0");
}

} // namespace tokenexpansion_test
