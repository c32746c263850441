// The movies' localized texts and the tokens in them: every token with its database value, the order that
// keeps "<money2>" whole, markup passing through, the name keyboard's modes, and "qd:" reads through the
// root dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "heap_test_support.h"
#include "ui/base/uidb.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uilists.h"

namespace uiqdtarget_test {

// Each byte becomes one unit, with no UTF-8 decoding, so only ASCII texts keep their meaning. The
// cast through u8 keeps a byte above 0x7F from being sign-extended to 0xFFxx where char is signed.
std::u16string U(const char* s)
{
    std::u16string out;
    for (; *s; ++s)
        out.push_back(char16_t(u8(*s)));
    return out;
}

// The way back from U: it keeps the low byte of each unit and stops at the first zero, so a unit
// above 0xFF would lose its high half.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; *s; ++s)
        out.push_back(char(*s));
    return out;
}

// Gives the tests a fresh database with known strings, and Substitute to run one text through the
// token code in a buffer of its own.
class TokenTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        UIDB::Destroy();
        UIDB::Create();
        // The mode is reached through a reference and outlives a test, so it is put back to 0 here
        // and again in TearDown.
        UINameKeyboardMode() = 0;
        // Each of these variables holds its own name, so a result tells which variable a token
        // read: a mix-up of the two players shows as "Player2FirstName" where "Player1FirstName"
        // was due.
        const char* const names[] = {"Player1FirstName", "Player2FirstName", "Player1LastName", "Player2LastName",
                                     "FamilyName",       "FamilyFirstName",  "FamilyLastName",  "Motive_Name",
                                     "Motive_NameP2",    "Motive_Value",     "Motive_ValueP2",  "Object_Value",
                                     "Object_ValueP2",   "meridian",         "unlock_aspiration_points"};
        for (const char* name : names)
            UIDB::SetString(name, U(name).c_str());
        UIDB::SetString("dovrelins", u"2,500");
        UIDB::SetString("dovrelinsP2", u"75");
    }
    void TearDown() override
    {
        UINameKeyboardMode() = 0;
        UIDB::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
    }
    // The text after substitution, and what the call answered.
    std::pair<std::string, u32> Substitute(const char* text, u32 capacity = kUITextUnits)
    {
        // The buffer has kUITextUnits units whatever capacity the call is told. Its zero fill
        // supplies the terminator, which the copy below leaves out. That copy is unchecked, so a
        // source must stay shorter than the buffer; the longest here is 500 * 7 = 3500 units.
        std::u16string buffer(kUITextUnits, u'\0');
        const std::u16string source = U(text);
        std::copy(source.begin(), source.end(), buffer.begin());
        const u32 answer = UISubstituteTokensW(buffer.data(), capacity);
        // Reading stops at the first zero, so units left behind a result shorter than its source
        // are not compared.
        return {Narrow(buffer.c_str()), answer};
    }
};

TEST_F(TokenTest, EveryTokenIsReplacedByItsValue)
{
    // Single digits show the padding: minutes 9 and seconds 4 come out as "09" and "04", while
    // hour 7 stays "7".
    UIDB::SetInt("hours", 7);
    UIDB::SetInt("hours24", 23);
    UIDB::SetInt("mins", 9);
    UIDB::SetInt("secs", 4);
    UIDB::SetInt("MemoryCardRecordSize", 912);
    // PlayerNumber and SelectedMemoryCard are not set here, so "<first_name>" reading player 1 and
    // "<#>" giving "A" also check what a new database leads to.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"Pay <money> now", "Pay 2,500 now"},
        {"<money2>", "75"},
        {"<#>", "A"},
        {"<size> blocks", "912 blocks"},
        {"<p1_first_name>", "Player1FirstName"},
        {"<p2_first_name>", "Player2FirstName"},
        {"<p1_last_name>", "Player1LastName"},
        {"<p2_last_name>", "Player2LastName"},
        {"<first_name> <last_name>", "Player1FirstName Player1LastName"},
        {"<motive_name><motive_name2>", "Motive_NameMotive_NameP2"},
        {"<motive_value>,<motive_value2>", "Motive_Value,Motive_ValueP2"},
        {"<object_value>,<object_value2>", "Object_Value,Object_ValueP2"},
        {"<hour>", "7"},
        {"<hours24>:<minutes>", "23:09"},
        {"<seconds>", "04"},
        {"<meridian>", "meridian"},
        {"<unlock_aspiration_points>", "unlock_aspiration_points"},
    };
    for (const auto& c : cases) {
        const auto [result, answer] = Substitute(c.text);
        EXPECT_EQ(result, c.result) << c.text;
        // The answer is a flag, not a count: a text with two tokens also gives 1.
        EXPECT_EQ(answer, 1u) << c.text;
    }
}

TEST_F(TokenTest, TheSecondPlayerAndTheSecondCardChangeTheirTokens)
{
    // Both numbers count from zero, so 1 selects the second player and card "B".
    UIDB::SetInt("PlayerNumber", 1);
    UIDB::SetInt("SelectedMemoryCard", 1);
    EXPECT_EQ(Substitute("<first_name>").first, "Player2FirstName");
    EXPECT_EQ(Substitute("<last_name>").first, "Player2LastName");
    EXPECT_EQ(Substitute("<#>").first, "B");
}

TEST_F(TokenTest, TheNameKeyboardsModeChoosesItsName)
{
    // Modes 2 and 3, 4 and 5, and 7 and 8 share their names, and mode 6 gives the same name for
    // first and last. Modes 1 and 9, on either side of that range, give one space rather than an
    // empty text.
    const struct {
        s32         mode;
        const char* first;
        const char* last;
    } cases[] = {
        {1, " ", " "},
        {2, "Player1FirstName", "Player1LastName"},
        {3, "Player1FirstName", "Player1LastName"},
        {4, "Player2FirstName", "Player2LastName"},
        {5, "Player2FirstName", "Player2LastName"},
        {6, "FamilyName", "FamilyName"},
        {7, "FamilyFirstName", "FamilyLastName"},
        {8, "FamilyFirstName", "FamilyLastName"},
        {9, " ", " "},
    };
    for (const auto& c : cases) {
        UINameKeyboardMode() = c.mode;
        EXPECT_EQ(Substitute("<kb_first_name>").first, c.first) << c.mode;
        EXPECT_EQ(Substitute("<kb_last_name>").first, c.last) << c.mode;
    }
}

TEST_F(TokenTest, TextsWithoutATokenAreLeftAsTheyAre)
{
    // A token needs its closing bracket and its exact lower case. An unknown tag such as the
    // colour is no token, so it stays in the text and the answer is 0.
    const char* const texts[] = {"<money", "<COLOR_FFFF0000>Bella", "no marks", "<MONEY>", "<money2", ""};
    for (const char* text : texts) {
        const auto [result, answer] = Substitute(text);
        EXPECT_EQ(result, text);
        EXPECT_EQ(answer, 0u) << text;
    }
    // Markup around a token passes through.
    EXPECT_EQ(Substitute("<COLOR_FFFF0000><money>").first, "<COLOR_FFFF0000>2,500");
}

TEST_F(TokenTest, ResultsAreCutToTheOutputAndToTheCallersBuffer)
{
    std::string many;
    for (int i = 0; i < 500; ++i)
        many += "<money>";   // 2500 units once replaced
    const auto [result, answer] = Substitute(many.c_str());
    EXPECT_EQ(answer, 1u);
    // The output limit counts the terminator, hence one unit less. The 2500 units would not fit,
    // and the surplus is dropped without changing the answer.
    EXPECT_EQ(result.size(), kUITokenOutputUnits - 1);
    // A buffer of 8 units holds the token and its terminator, but only 7 units of the amount.
    UIDB::SetString("dovrelins", u"1,234,567,890");
    // The memory behind the buffer is larger than 8 units, so a call that ignored the capacity
    // would show up as a longer text. The amount has 13 units and loses its last 6.
    const auto [small, smallAnswer] = Substitute("<money>", 8);
    EXPECT_EQ(smallAnswer, 1u);
    EXPECT_EQ(small, "1,234,5");
}

// Adds the root dispatcher and the string target to the token fixture, so that "qd:" names can be
// read by the path a movie's read takes.
class QDTargetTest : public TokenTest {
protected:
    void SetUp() override
    {
        // The base part comes first because the targets need the heaps it sets up; TearDown goes
        // in the opposite order, so the targets are gone before the database and the lists.
        TokenTest::SetUp();
        root = std::make_unique<UIRootTarget>();
        strings = std::make_unique<UIQDTarget>();
    }
    void TearDown() override
    {
        strings.reset();
        root.reset();
        TokenTest::TearDown();
    }
    // The returned text belongs to the caller, so it is copied before it is freed. "<null>" keeps
    // a null answer apart from an empty one.
    std::string Read(const char* name)
    {
        char* text = root->GetVariable(name);
        const std::string answer = text ? text : "<null>";
        JotViewer::Free(text);
        return answer;
    }
    std::unique_ptr<UIRootTarget> root;
    std::unique_ptr<UIQDTarget>   strings;
};

TEST_F(QDTargetTest, ShortNamesReadNothingAndTablesNotServedReadEmpty)
{
    // The two misses differ: "qd:x" answers null, while a name with a table and a key that finds
    // nothing answers an empty text.
    EXPECT_EQ(Read("qd:x"), "<null>");
    EXPECT_EQ(Read("qd:MemCardStrings::ok"), "");
    EXPECT_EQ(Read("qd:Nothing::x"), "");
    RefWString raw;
    // Called without a target object, the raw read reports both kinds of miss as false, and the
    // text is still empty after the two calls.
    EXPECT_FALSE(UIQDTarget::GetRawText("qd:MemCardStrings::ok", raw));
    EXPECT_FALSE(UIQDTarget::GetRawText("qd:x", raw));
    EXPECT_TRUE(raw.IsEmpty());
}

TEST_F(QDTargetTest, TheStringTableTargetIsTheOneThatAnswersQd)
{
    // The target is found through the dispatcher by its prefix; with it gone, nobody answers "qd:".
    EXPECT_EQ(Read("qd:HouseData::nothing_here"), "");
    // Destroying the target is enough to take it out of the dispatcher's search. The reset in
    // TearDown then finds an empty pointer and does nothing.
    strings.reset();
    EXPECT_NE(Read("qd:HouseData::nothing_here"), "");
}

} // namespace uiqdtarget_test
