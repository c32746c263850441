// The movies' side of the UI variable database, through the root dispatcher: reads by type letter, writes
// that act only on well-formed names, texts converted between UTF-8 and UTF-16 and cut to 63 units.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "heap_test_support.h"
#include "ui/base/uidb.h"
#include "ui/framework/dispatch/uidbtarget.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uilists.h"

namespace uidbtarget_test {

class DatabaseTargetTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        UIDB::Destroy();
        UIDB::Create();
        // Made once the heaps are there, as the game makes its targets (their registration traces go where
        // the heaps put them).
        root = std::make_unique<UIRootTarget>();
        database = std::make_unique<UIDBTarget>();
    }
    void TearDown() override
    {
        database.reset();
        root.reset();
        UIDB::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
    }
    std::string Read(const char* name)
    {
        char* text = root->GetVariable(name);
        const std::string answer = text ? text : "<null>";
        JotViewer::Free(text);
        return answer;
    }
    std::unique_ptr<UIRootTarget> root;
    std::unique_ptr<UIDBTarget>   database;
};

TEST_F(DatabaseTargetTest, ReadsAnswerByTheTypeLetter)
{
    UIDB::SetString("Player1FirstName", u"Zo\u00EB");
    struct Case {
        const char* name;
        const char* answer;
    } cases[] = {
        {"uidb:i:P2RingtoneSample", "1165309635"}, {"uidb:s:Item_Count03P2", "3"}, {"uidb:f:CAK_mode", "0.000000"},
        {"uidb:x:mins", "<null>"}, {"uidb:i:hours", "12"}, {"uidb:integer:hours", "12"}, {"uidb:s:meridian", "PM"},
        {"uidb:i:meridian", "0"}, {"uidb:s:hours", "<null>"}, {"uidb:s:Player1FirstName", "Zo\xC3\xAB"},
        {"uidb:i:hours:extra", "12"}, {"uidb:", "<null>"}, {"uidb:i", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.name), c.answer) << c.name;
    char* none = database->GetVariable("");
    EXPECT_EQ(none, nullptr);
}

TEST_F(DatabaseTargetTest, WritesActOnlyOnNamesWithTwoColonsAndBothFields)
{
    root->SetVariable("uidb:integer:MEM_result", "5");
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 5) << "only the first letter of the type counts";
    root->SetVariable("uidb:i:MEM_result:x", "6");
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 5) << "a third colon: ignored";
    root->SetVariable("uidb::MEM_result", "7");
    root->SetVariable("uidb:i:", "7");
    root->SetVariable("uidbi:MEM_result", "7");
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 5);
    root->SetVariable("uidb:i:MEM_result", "-12 apples");
    EXPECT_EQ(UIDB::GetInt("MEM_result"), -12) << "the number the value begins with";
    {
        heaptest::LogCapture log;
        for (const char* bad : {"abc", "", "99999999999"})
            root->SetVariable("uidb:i:MEM_result", bad);
        EXPECT_EQ(UIDB::GetInt("MEM_result"), -12) << "no number: left as it was";
        EXPECT_TRUE(log.Contains("UI: MEM_result is not set")) << log.Text();
    }
    root->SetVariable("uidb:i:MEM_result", nullptr);
    EXPECT_EQ(UIDB::GetInt("MEM_result"), -12);
    root->SetVariable("uidb:s:FamilyName", std::string(100, 'w').c_str());
    EXPECT_EQ(std::u16string(UIDB::GetString("FamilyName")), std::u16string(63, u'w'));
    root->SetVariable("uidb:s:FamilyName", "Andr\xC3\xA9");
    EXPECT_EQ(std::u16string(UIDB::GetString("FamilyName")), u"Andr\u00E9");
    root->SetVariable("uidb:f:CAK_mode", "2.5");
    EXPECT_EQ(UIDB::GetInt("CAK_mode"), 0) << "an f write finds no integer";
}

TEST_F(DatabaseTargetTest, FieldsAreCutTo127Characters)
{
    // A variable field of 200 characters is cut to 127 and names no variable; a type field that long still
    // counts by its first letter.
    root->SetVariable(("uidb:i:MEM_result" + std::string(200, 'x')).c_str(), "9");
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 0);
    root->SetVariable(("uidb:i" + std::string(200, 'x') + ":MEM_result").c_str(), "9");
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 9);
    EXPECT_EQ(Read(("uidb:i" + std::string(300, 'n') + ":hours").c_str()), "12");
}

} // namespace uidbtarget_test
