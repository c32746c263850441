// The handheld's phone: the top level and the sub-menus of the telephone's interactions, choosing a group or a
// leaf, going back, scrolling long and short levels, and a lot without a telephone.
#include "pda/phone/fontarget.h"

#include <string>
#include <vector>

#include "../pda_screen_answers.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "simulator/action.h"
#include "simulator/people/person.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace fontarget_test {

// A person that keeps the names of the actions it is asked to queue.
class CallingPerson : public Person {
public:
    bool QueueAction(Action* action) override
    {
        // The name is copied by pointer and length into a string of its own, so the list does not
        // depend on how long the action lives.
        const RefWString& name = action->GetName();
        queued.emplace_back(name.CStr(), name.Length());
        return true;
    }
    std::vector<std::u16string> queued;
};

// The collector is a plain function pointer and cannot carry the fixture with it, so the caller
// and the names reach it through these two globals.
CallingPerson*           sCaller = nullptr;
std::vector<std::u16string> sNames;

// Answers as the telephone would: one action for each name in sNames, in that order, each with the
// caller as its actor. That is how a chosen leaf ends up in the caller's queue.
bool Telephone(s32, ActionList& out)
{
    for (const std::u16string& name : sNames) {
        Action action;
        action.SetName(name.c_str());
        action.actor = sCaller;
        out.PushBackCopy(action);
    }
    return true;
}

// Puts a phone over a collector that the test controls. Tests act through the movie's variable
// names, then read the answers, the row texts in the UI database and the caller's queue.
class PhoneTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        UIDB::Create();
        sCaller = &caller;
        FONTarget::SetCollector(&Telephone);
    }
    void TearDown() override
    {
        // The phone goes first, while the caller, the collector and the UI database it works with
        // are still there.
        phone.reset();
        FONTarget::SetCollector(nullptr);
        sCaller = nullptr;
        sNames.clear();
        UIDB::Destroy();
        PDAApplication::SetCurrent(2, 0);
    }
    // The names have to be set before the phone is built, because the collector reads them from
    // the global when it is called.
    FONTarget& Open(std::vector<std::u16string> names, s32 player = 0)
    {
        sNames = std::move(names);
        phone = std::make_unique<FONTarget>(player);
        return *phone;
    }
    std::string Ask(const char* name) { return pdatest::Ask(*phone, name); }
    static std::u16string Row(const char* name) { return pdatest::DatabaseText(name); }
    // Reads the nine rows, Item_Count00 to Item_Count08. The suffix "P2" selects player 1's set.
    static std::vector<std::u16string> Rows(const char* suffix = "")
    {
        std::vector<std::u16string> rows;
        for (s32 i = 0; i < FONTarget::kRows; ++i)
            rows.push_back(Row(("Item_Count0" + std::to_string(i) + suffix).c_str()));
        return rows;
    }
    // Pads the expected names to the full nine rows, since a row without an entry is written as a
    // single space.
    static std::vector<std::u16string> Shown(std::vector<std::u16string> names)
    {
        names.resize(FONTarget::kRows, u" ");
        return names;
    }

    CallingPerson              caller;
    std::unique_ptr<FONTarget> phone;
};

// Only the first slash splits a name, so the top level is Dial and Listen, and Dial holds Home,
// Work and Friend/Best.
const std::vector<std::u16string> kCalls = {u"Dial/Home", u"Listen", u"Dial/Work", u"Dial/Friend/Best"};

TEST_F(PhoneTest, TheTopLevelGroupsByTheFirstSlashAndAGroupOpensItsSubMenu)
{
    Open(kCalls);
    EXPECT_EQ(Ask("0FON_exists"), "loaded");
    EXPECT_EQ(Ask("0FON_num_items"), "2");
    EXPECT_EQ(Rows(), Shown({u"Dial", u"Listen"}));
    EXPECT_EQ(PDAApplication::GetCurrent(0), FONTarget::kApplicationId);

    phone->SetVariable("0FON_item_selected", "0");
    EXPECT_EQ(Rows(), Shown({u"Home", u"Work", u"Friend/Best"}));
    EXPECT_EQ(Ask("0FON_num_items"), "3");
    EXPECT_EQ(Ask("0FON_continue"), "1");
    EXPECT_TRUE(caller.queued.empty()) << "a group runs nothing";

    // Asking this name is what performs the step back, so the order of these lines matters. The
    // first answer, 1, means the phone went up a level; the second, 0, means there was no level
    // left.
    EXPECT_EQ(Ask("0FON_back_selected"), "1") << "back from a sub-menu: the top level again";
    EXPECT_EQ(Rows(), Shown({u"Dial", u"Listen"}));
    EXPECT_EQ(Ask("0FON_num_items"), "2");
    EXPECT_EQ(Ask("0FON_back_selected"), "0") << "back at the top level: the movie closes the phone";
}

TEST_F(PhoneTest, ALeafIsQueuedOnItsStackObjectAndThePhoneAsksToClose)
{
    Open(kCalls);
    phone->SetVariable("0FON_item_selected", "1");
    EXPECT_EQ(caller.queued, std::vector<std::u16string>{u"Listen"});
    EXPECT_EQ(Ask("0FON_continue"), "0");

    phone->SetVariable("0FON_item_selected", "0");   // the Dial group
    // Positions count within the open level: in the Dial group 2 is Friend/Best. The valid ones
    // are 0 to 2, so the 3 and -1 below queue nothing.
    phone->SetVariable("0FON_item_selected", "2");
    EXPECT_EQ(caller.queued.back(), u"Dial/Friend/Best") << "the interaction keeps its whole name";
    phone->SetVariable("0FON_item_selected", "3");   // no such entry
    phone->SetVariable("0FON_item_selected", "-1");
    EXPECT_EQ(caller.queued.size(), 2u);
}

TEST_F(PhoneTest, LongLevelsScrollWithinTheLevelWhileChoosingCountsFromItsFirstEntry)
{
    std::vector<std::u16string> names;
    for (char16_t c = u'A'; c < u'A' + 11; ++c)
        names.push_back(std::u16string(1, c));
    Open(names);
    EXPECT_EQ(Ask("0FON_num_items"), "11");
    // Two steps forward make the rows start at entry 2. Entries 2 to 10 are C to K and just fill
    // the nine rows.
    phone->SetVariable("0FON_scroll", "0");
    phone->SetVariable("0FON_scroll", "0");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K"}));
    phone->SetVariable("0FON_item_selected", "0");
    EXPECT_EQ(caller.queued, std::vector<std::u16string>{u"A"}) << "n counts from the level's first entry";

    // Twenty steps are more than the 11 entries allow in either direction, so the first row has to
    // stop at K and then at A rather than wrap or run out of the level.
    for (s32 i = 0; i < 20; ++i)
        phone->SetVariable("0FON_scroll", "0");
    EXPECT_EQ(Row("Item_Count00"), u"K") << "the last entry stays where it is";
    for (s32 i = 0; i < 20; ++i)
        phone->SetVariable("0FON_scroll", "1");
    EXPECT_EQ(Row("Item_Count00"), u"A") << "and so does the first";
}

TEST_F(PhoneTest, ShortLevelsOnlyRefreshTheirRowsWhenScrolled)
{
    std::vector<std::u16string> names;
    // Nine entries under Call are exactly as many as there are rows, the longest level that does
    // not scroll.
    for (char16_t c = u'A'; c < u'A' + 9; ++c)
        names.push_back(u"Call/" + std::u16string(1, c));
    names.push_back(u"Hang up");
    Open(names);
    phone->SetVariable("0FON_item_selected", "0");
    EXPECT_EQ(Ask("0FON_num_items"), "9");
    // A wrong text is planted in the row, because an A that was there all along could not show
    // whether the scroll rewrote it.
    UIDB::SetString("Item_Count00", u"stale");
    phone->SetVariable("0FON_scroll", "0");
    EXPECT_EQ(Row("Item_Count00"), u"A") << "refreshed, not moved";
    phone->SetVariable("0FON_scroll", "1");
    EXPECT_EQ(Row("Item_Count00"), u"A");
    phone->SetVariable("0FON_item_selected", "8");
    EXPECT_EQ(caller.queued, std::vector<std::u16string>{u"Call/I"});
}

TEST_F(PhoneTest, PlayerOneWritesItsOwnRows)
{
    // Player 0's row is filled beforehand, so a phone that wrote to the names without a suffix
    // would be noticed.
    UIDB::SetString("Item_Count00", u"player 0's");
    Open(kCalls, 1);
    EXPECT_EQ(Ask("1FON_num_items"), "2");
    EXPECT_EQ(Rows("P2"), Shown({u"Dial", u"Listen"}));
    EXPECT_EQ(Row("Item_Count00"), u"player 0's");
    EXPECT_EQ(PDAApplication::GetCurrent(1), FONTarget::kApplicationId);
}

TEST_F(PhoneTest, WithoutATelephoneNothingIsShownOrChosen)
{
    FONTarget::SetCollector(nullptr);   // the lot's own: no object module, no telephone
    UIDB::SetString("Item_Count00", u"earlier");
    // The epoch goes up once when the phone is built and once when it is destroyed, even though
    // there is no menu.
    const u32 epoch = EHeap::GetEpoch();
    Open(kCalls);
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1);
    EXPECT_EQ(phone->GetMenu(), nullptr);
    EXPECT_EQ(Ask("0FON_num_items"), "0");
    EXPECT_EQ(Row("Item_Count00"), u"earlier") << "the rows are not written";
    phone->SetVariable("0FON_item_selected", "0");
    phone->SetVariable("0FON_scroll", "0");
    EXPECT_EQ(Row("Item_Count00"), u"earlier");
    EXPECT_EQ(Ask("0FON_back_selected"), "0");
    EXPECT_TRUE(caller.queued.empty());
    phone.reset();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 2);
    // The phone is already destroyed, so a count of 0 means that its destructor left nothing
    // registered under this group.
    EXPECT_EQ(UISoundRegistry::Get()->UnregisterGroup("FONTarget"), 0u);
}

} // namespace fontarget_test
