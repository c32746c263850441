// The handheld's message inbox: counts and read bits by row, the rows' list texts and how scrolling wraps,
// opening a message (its texts, its sender's names and the portrait), and the slots the movie must not open.
#include "pda/messages/msgtarget.h"

#include <memory>
#include <string>

#include "../pda_screen_answers.h"
#include "../../registry/registry_fixture.h"
#include "memory/e_heap.h"
#include "pda/pdalists.h"
#include "../pda_sender.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace msgtarget_test {

using namespace registrytest;

// SetUp builds the one sender of the test database under this type, so records naming it resolve
// to Dina Caliente. kUnknownType is left out of that database on purpose, which makes message 3's
// sender lookup find nothing.
constexpr u32 kSenderType = 0x5E0D;
constexpr u32 kUnknownType = 0x5E0E;

// Message 1 names a known sender and no portrait of its own, 2 has no sender, 3 a portrait of its own and a
// sender the database does not know, 9 a sender whose first portrait is 0.
const std::vector<Element> kTables = {
    Element{"MessagesTable", 20,
            {{"", {TextAt(0, u"Party tonight"), TextAt(4, u"Come over at eight"), Word(8, 0),
                   WordBlock(12, {kSenderType, 0x2222, 0x1111}), Half(16, 1)}},
             {"", {TextAt(0, u"Bills due"), TextAt(4, u"Pay them"), Word(8, 0), Word(12, 0), Half(16, 2)}},
             {"", {TextAt(0, u"Fan mail"), TextAt(4, u"We love you"), Word(8, 0x3333),
                   WordBlock(12, {kUnknownType, 0, 0}), Half(16, 3)}},
             {"", {TextAt(0, u"Note"), TextAt(4, u"Hello"), Word(8, 0), WordBlock(12, {kSenderType, 0x4444, 0}),
                   Half(16, 9)}}}},
};

// The inbox is not made in SetUp: each test fills the slots first and then calls Open, so that the
// state at construction is under its control. The lists, the UI database and the shader names are
// reached through static calls and would outlast a test, which is why both SetUp and TearDown
// reset what they touch.
class MessagesTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gGameRegistry = &WithUIText(kTables);
        UIDB::Create();
        PdaLists::Reset();
        sender = std::make_unique<pdatest::SenderDatabase>(kSenderType, u"Dina", u"Caliente");
    }
    // The inbox goes first, while the sender database, the UI database and the registry it was
    // made with still exist. The base class is torn down last for the same reason.
    void TearDown() override
    {
        inbox.reset();
        sender.reset();
        UIDB::Destroy();
        PdaLists::Reset();
        PDAApplication::SetCurrent(2, 0);
        RegistryFixture::TearDown();
    }
    // make_unique would build the new inbox before the assignment destroyed the old one, so
    // without the reset two would live at once, and the old destructor could remove names the new
    // one had just registered. The returned reference is valid only until the next Open or reset.
    MSGTarget& Open(s32 player = 0)
    {
        inbox.reset();   // as the shell does: the old screen's names go before the new one registers its own
        inbox = std::make_unique<MSGTarget>(player);
        return *inbox;
    }
    // Ask and Text dereference the inbox, so they need an earlier Open. Row and Portrait read
    // global stores instead and also work without one.
    std::string Ask(const char* name) { return pdatest::Ask(*inbox, name); }
    std::u16string Text(const char* name) { return pdatest::Text(*inbox, name); }
    static std::u16string Row(const char* name) { return pdatest::DatabaseText(name); }
    static u32 Portrait(const char* name) { return UIShaderRegistry::Get()->GetShaderId(name); }

    std::unique_ptr<pdatest::SenderDatabase> sender;
    std::unique_ptr<MSGTarget>               inbox;
};

TEST_F(MessagesTest, ItCountsTheFilledSlotsAndReportsReadBitsFromTheScroll)
{
    PdaLists::SetMessage(0, 0, 1);
    // Id 2 with bit 15, the read mark, set. The mark does not keep the slot from being counted,
    // hence the 3 items below.
    PdaLists::SetMessage(0, 1, 0x8002);
    PdaLists::SetMessage(0, 2, 3);
    Open();
    EXPECT_EQ(Ask("0MSG_exists"), "loaded");
    EXPECT_EQ(Ask("0MSG_num_items"), "3");
    EXPECT_EQ(inbox->GetItemCount(), 3);
    EXPECT_EQ(Ask("0MSG_item_read_00"), "0");
    EXPECT_EQ(Ask("0MSG_item_read_01"), "1") << "bit 15 of slot scroll + 1";
    EXPECT_EQ(PDAApplication::GetCurrent(0), MSGTarget::kApplicationId);
    // The written value is a direction, not a position: "0" moves one slot forward, here from
    // scroll 0 to 1, and "1" moves one back.
    inbox->SetVariable("0MSG_scroll", "0");
    EXPECT_EQ(Ask("0MSG_item_read_00"), "1") << "row 0 now shows slot 1";
}

TEST_F(MessagesTest, RowsShowTheListTextsFromTheScrollAndWrapAtTwenty)
{
    PdaLists::SetMessage(0, 0, 1);
    PdaLists::SetMessage(0, 1, 2);
    PdaLists::SetMessage(0, 2, 77);   // no record
    Open();
    EXPECT_EQ(Row("Item_Count00"), u"Party tonight");
    EXPECT_EQ(Row("Item_Count01"), u"Bills due");
    EXPECT_EQ(Row("Item_Count02"), u" ") << "an id without a record";
    EXPECT_EQ(Row("Item_Count11"), u" ") << "an empty slot";

    // Moving back from scroll 0 gives 19: row 0 shows slot 19, row 1 slot 0.
    PdaLists::SetMessage(0, 19, 0x8001);
    inbox->SetVariable("0MSG_scroll", "1");
    EXPECT_EQ(inbox->GetScroll(), 19);
    // Slots 19 and 0 both hold message 1, so rows 0 and 1 show the same text. Only the read bits
    // asked below tell the two slots apart: 0x8001 is read, 1 is not.
    EXPECT_EQ(Row("Item_Count00"), u"Party tonight");
    EXPECT_EQ(Row("Item_Count01"), u"Party tonight");
    EXPECT_EQ(Row("Item_Count02"), u"Bills due");
    EXPECT_EQ(Ask("0MSG_item_read_00"), "1") << "slot 19";
    EXPECT_EQ(Ask("0MSG_item_read_01"), "0") << "slot 0";

    // With scroll 12, row 9 shows slot 1.
    for (s32 i = 0; i < 13; ++i)
        inbox->SetVariable("0MSG_scroll", "0");
    // Of the thirteen steps forward from 19, the first wraps to 0 and the other twelve reach 12.
    // Row 9 then shows slot 12 + 9 - 20 = 1.
    EXPECT_EQ(inbox->GetScroll(), 12);
    EXPECT_EQ(Row("Item_Count09"), u"Bills due");
    EXPECT_EQ(Row("Item_Count08"), u"Party tonight") << "slot 0";
}

TEST_F(MessagesTest, OpeningAMessageMarksItReadAndShowsItsSenderAndPortrait)
{
    // Messages 2 and 3 have texts in their records, yet a single space is expected, because the
    // text is shown only with a sender that was found. For message 1 the portrait is the last word
    // of its sender block, 0x1111; in message 9 that word is 0, so the middle one, 0x4444, is
    // taken.
    struct Case {
        const char*    what;
        u16            id;
        std::u16string first, last, text;
        u32            portrait;
    } cases[] = {
        {"a known sender, its first portrait", 1, u"Dina", u"Caliente", u"Come over at eight", 0x1111},
        {"no sender: spaces and the default portrait", 2, u" ", u" ", u" ", MSGTarget::kDefaultPortrait},
        {"an unknown sender: spaces, the record's portrait", 3, u" ", u" ", u" ", 0x3333},
        {"a sender without a first portrait: its second", 9, u"Dina", u"Caliente", u"Hello", 0x4444},
    };
    for (const Case& c : cases) {
        PdaLists::Reset();
        // Slot 0 holds another unread message, so the check that it is still 2 shows that only the
        // opened slot gets the read mark.
        PdaLists::SetMessage(0, 0, 2);
        PdaLists::SetMessage(0, 1, c.id);
        Open();
        EXPECT_EQ(Portrait("0MSG_kin"), MSGTarget::kDefaultPortrait) << c.what;
        inbox->SetVariable("0MSG_item_selected", "1");
        EXPECT_EQ(PdaLists::GetMessage(0, 1), u16(c.id | 0x8000)) << c.what;
        EXPECT_EQ(PdaLists::GetMessage(0, 0), 2) << c.what;
        EXPECT_EQ(Text("0MSG_first_name"), c.first) << c.what;
        EXPECT_EQ(Text("0MSG_last_name"), c.last) << c.what;
        EXPECT_EQ(Text("0MSG_message"), c.text) << c.what;
        EXPECT_EQ(Portrait("0MSG_kin"), c.portrait) << c.what;
    }
}

TEST_F(MessagesTest, SlotsOutsideTheListAndEmptySlotsAreNotOpened)
{
    PdaLists::SetMessage(0, 0, 1);
    Open();
    // -1 and 20 lie just outside the slots 0 to 19 and 1000 far beyond, while 5 is a valid slot
    // with nothing in it.
    for (const char* slot : {"-1", "20", "5", "1000"})
        inbox->SetVariable("0MSG_item_selected", slot);
    EXPECT_EQ(PdaLists::CountMessages(0), 1);
    // Setting the read bit on an empty slot would leave 0x8000 there, a value that is no longer 0.
    EXPECT_EQ(PdaLists::GetMessage(0, 5), 0) << "an empty slot stays empty";
    // Before a message is opened the name is the empty text, unlike the single space shown for a
    // message without a sender.
    EXPECT_EQ(Text("0MSG_first_name"), u"");
    EXPECT_EQ(Portrait("0MSG_kin"), MSGTarget::kDefaultPortrait);
}

TEST_F(MessagesTest, PlayerOneHasItsOwnListNamesAndRows)
{
    // The list is not chosen by player index: the call with 2 puts message 2 into player 1's list,
    // and the call with 1 puts message 1 into player 0's.
    MSGTarget::AddMessage(2, 2);
    MSGTarget::AddMessage(1, 1);
    Open(1);
    EXPECT_EQ(Ask("1MSG_num_items"), "1");
    EXPECT_EQ(Row("Item_Count00P2"), u"Bills due");
    inbox->SetVariable("1MSG_item_selected", "0");
    EXPECT_EQ(PdaLists::GetMessage(1, 0), 0x8002);
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 1) << "player 0's list is untouched";
    EXPECT_EQ(Portrait("1MSG_kin"), MSGTarget::kDefaultPortrait);
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("0MSG_kin"), 0u);
    EXPECT_EQ(PDAApplication::GetCurrent(1), MSGTarget::kApplicationId);
}

TEST_F(MessagesTest, ALifetimeAdvancesTheEpochTwiceAndTakesItsNamesAway)
{
    // The epoch is global and may have any value by now, so the test compares against this reading
    // and not against fixed numbers.
    const u32 epoch = EHeap::GetEpoch();
    Open();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1);
    inbox.reset();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 2);
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("0MSG_kin"), 0u);
    EXPECT_EQ(UISoundRegistry::Get()->UnregisterGroup("MSGTarget"), 0u) << "its four sounds went with it";
}

} // namespace msgtarget_test
