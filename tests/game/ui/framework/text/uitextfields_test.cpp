// Text fields: the initial text resolved by its prefix, the layout written back as fractions of the stage,
// and the records beyond the 250, each a record of its own.
#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "ui/base/uidb.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uitarget.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfields.h"
#include "ui_test_font.h"

namespace uitextfields_test {

// Keeps only the low byte of each unit, so comparisons through it are meant for ASCII text; a null
// pointer gives an empty string.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(char(*s));
    return out;
}

// A screen that answers one localizable name, with a text from the player's heap the caller frees.
class TitleScreen : public UITarget {
public:
    TitleScreen() : UITarget("TitleScreen") { RegisterLocalizable("0G2D_title_text"); }
    // A test's screen is a local and dies before TearDown clears the lists, so it has to take its
    // own name out here.
    ~TitleScreen() override { UnregisterAll(); }
    char16_t* GetLocalizable(const char* name) override
    {
        ++asked;
        lastName = name;
        static const char16_t kTitle[] = u"Save <money>?";
        // sizeof counts bytes and includes the terminator: 14 units, 28 bytes.
        auto* text = static_cast<char16_t*>(JotViewer::Alloc(sizeof(kTitle)));
        std::memcpy(text, kTitle, sizeof(kTitle));
        return text;
    }
    int         asked = 0;
    std::string lastName;
};

class TextFieldTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        // Destroyed first, so that each test starts from a new store holding only the string set
        // below.
        UIDB::Destroy();
        UIDB::Create();
        // The value that fills the <money> token: "Pay <money>" becomes "Pay 2,500".
        UIDB::SetString("dovrelins", u"2,500");
    }
    void TearDown() override
    {
        UIDB::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
    }
    std::string Resolved(const char* source)
    {
        // Filled with '?' instead of zeros, so an expected empty result proves that the resolver
        // wrote the terminator itself.
        std::vector<char16_t> out(kUITextUnits, u'?');
        UIResolveFieldText(source, out.data(), kUITextUnits);
        return Narrow(out.data());
    }
    // Layouts are measured with this font, whose advance is half the size in the cases here: 8
    // units at size 16, 6 at size 12.
    UITestFont font;
};

TEST_F(TextFieldTest, AnEmptyInitialTextIsLaidOutAsOneSpace)
{
    // The cast gives both list elements one type; a bare nullptr beside "" would not let the
    // list's type be deduced.
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        UITextFieldRequest field;
        field.bounds[2] = 200.0f;
        field.bounds[3] = 40.0f;
        field.size = 16.0f;
        field.text = text;
        // The call returns the record and also writes the line count, width and height back into
        // the request.
        UITextRecord* record = UICreateTextRender(field);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->source, " ");
        EXPECT_EQ(field.lines, 1u);
        // One space is 8 units of the 640-unit stage width; the height below is 16 of 448.
        EXPECT_FLOAT_EQ(field.width, 0.0125f);
        EXPECT_NEAR(field.height, 0.0357143f, 1e-6f);
        UIDestroyTextRender(record);
    }
    EXPECT_EQ(UITextRecordsInUse(), 0u);
}

TEST_F(TextFieldTest, TheInitialTextIsResolvedByItsPrefix)
{
    // The value holds a token on purpose: a stored string must come back without a second
    // substitution.
    UIDB::SetString("FamilyName", u"The <money>s");
    TitleScreen screen;
    const struct {
        const char* source;
        const char* text;
    } cases[] = {
        {"Pay <money>", "Pay 2,500"},                    // literal, tokens filled
        {"uidb:s:FamilyName", "The <money>s"},           // copied as it is
        {"uidb:s:NoSuchName", ""},
        {"getloc:0G2D_title_text", "Save <money>?"},     // the screen's answer, as it is
        {"getloc:1G2D_title_text", ""},                  // nobody answers
        {"qd:MemCardStrings::ok", ""},                   // not a served table
        {"QD:HUDStrings::time", "QD:HUDStrings::time"},  // the prefixes are case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(c.source), c.text) << c.source;
    // Of the two getloc cases only the registered key reaches the screen, and it is asked once.
    EXPECT_EQ(screen.asked, 1);
    EXPECT_EQ(screen.lastName, "0G2D_title_text") << "the key without its prefix";
}

TEST_F(TextFieldTest, TheLayoutIsWrittenBackAsFractionsOfTheStage)
{
    UITextFieldRequest field;
    field.bounds[0] = 10.0f;
    field.bounds[2] = 210.0f;
    field.bounds[3] = 100.0f;
    // Red 0xFF gives 1.0 and green 0x80 gives 128 / 255; alpha is 1.0 although the colour carries
    // none.
    field.colour = 0xFF8000;
    field.text = "Pay <money>";
    UITextRecord* record = UICreateTextRender(field);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->layout, nullptr);
    EXPECT_EQ(field.lines, 1u);
    // Substituted, the text has no markup left and fits: one run of 9 glyphs at 6 units each.
    EXPECT_FLOAT_EQ(field.width, 54.0f / 640.0f);
    EXPECT_FLOAT_EQ(field.height, 12.0f / 448.0f);
    EXPECT_FLOAT_EQ(record->layout->baseColour[0], 1.0f);
    EXPECT_NEAR(record->layout->baseColour[1], 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(record->layout->baseColour[3], 1.0f);
    std::string shown;
    // Runs are joined before comparing, so the check does not depend on how the line is split; one
    // line was asserted above.
    for (const JotTextRun* r = record->layout->lines->runs; r; r = r->next)
        shown += Narrow(r->text);
    EXPECT_EQ(shown, "Pay 2,500");
    UIDestroyTextRender(record);
}

TEST_F(TextFieldTest, FieldsBeyondTheRecordsGetRecordsOfTheirOwn)
{
    std::vector<UITextRecord*> records;
    // Two more than the table holds, so that the overflow records can also be told apart from each
    // other.
    std::vector<UITextFieldRequest> fields(kUITextRecords + 2);
    for (UITextFieldRequest& f : fields) {
        f.bounds[2] = 100.0f;
        f.text = "x";
        records.push_back(UICreateTextRender(f));
    }
    // The count covers the table alone: the two extra records exist but do not raise it.
    EXPECT_EQ(UITextRecordsInUse(), kUITextRecords);
    EXPECT_TRUE(records[kUITextRecords]->ownRecord);
    EXPECT_NE(records[kUITextRecords], records[kUITextRecords + 1]);
    EXPECT_STREQ(records[kUITextRecords]->source, "x") << "the field before keeps its text";
    ASSERT_NE(records[kUITextRecords]->layout, nullptr);
    // Both kinds of record go through the same call, table entries and those with ownRecord set.
    for (UITextRecord* r : records)
        UIDestroyTextRender(r);
    EXPECT_EQ(UITextRecordsInUse(), 0u);
    // A null record must be accepted and ignored.
    UIDestroyTextRender(nullptr);
}

} // namespace uitextfields_test
