// The dialog object: modal dialogs with their selection counts and default texts, texts from table 301 of
// the private or semi-global file with their tokens expanded, the player selector, messages, bubbles, the
// retired dialog types, icons that cannot be found, the answer and the modal-screen result word.
#include <gtest/gtest.h>

#include <string>

#include "../objects/operand_fixture.h"
#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "quickdata_builders.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/primitives/dialog.h"
#include "simulator/primitives/tokenexpansion.h"
#include "../../support/recording_dialog_screen.h"
#include "../../support/recording_hud_link.h"

namespace dialog_test {

using namespace optest;

constexpr s16 kMe = 1;
constexpr s16 kPersonId = 3;
// An id of 254 in byte 4 or byte 0 leaves out the second or third selection, while an id of 0
// keeps it and asks for the default text.
constexpr u8 kNone = 254;

// Table 301 of the private file: string ids 1 to 6; of the semi-global file: 1 to 3.
const std::vector<std::string> kPrivateTexts = {"Title", "Hello $Object", "Eat?", "Sure", "Never", ""};
// String ids count from 1, so id 3 of this table is the text full of printf conversions. It shows
// up changed if a table text is ever handed on as a format.
const std::vector<std::string> kSemiGlobalTexts = {"Semi title", "Semi body", "100%s %n %d"};

// UI strings in brackets, so that a default is told apart from a table text.
void TestUIString(const char* key, RefWString& out)
{
    // Key "ok" comes out as "[ok]". The key is narrow and the output is a 16-bit string, so it is
    // widened into a string of its own before it is appended.
    out = u"[";
    RefWString name;
    name.AssignNarrow(key);
    out.Append(name);
    out.Append(u"]");
}

// The operand bytes as the dialog reads them: 0 third selection, 1 icon index, 2 title, 3 first
// selection, 4 second selection, 5 type in the high nibble and player in the low one, 6 body, 7
// the file in bit 0x80 and the icon kind shifted left by one.
struct Bytes8 {
    u8 b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

class DialogTest : public OperandFixture {
protected:
    // Both files get a table under the same number with different texts, so a text that is shown
    // tells which file it was read from.
    void AdjustKins(objtest::Kins& kins) override
    {
        kins.sources[treetest::kPrivateFile].strings.push_back({QuillDialogPrimitive::kTextTable, kPrivateTexts});
        kins.sources[treetest::kSemiGlobalFile].strings.push_back({QuillDialogPrimitive::kTextTable, kSemiGlobalTexts});
    }
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(kMe);
        PlacePerson(kPersonId);
        // The token $Object in private string 2 expands to this name, because the person is the
        // stack object of the frame pushed next.
        TypeOf(kPersonType)->SetNameString(RefWString(u"Bella"));
        PushFrame(me, kPersonId, {}, 2, source);
        // The icon data hook stays unset here, so an icon of kind 4 has no table to look in until
        // a test installs one.
        TextTokenHooks hooks;
        hooks.uiString = &TestUIString;
        TextTokens::SetHooks(hooks);
        dialogs.Reset();
        gHUDLink = &hud;
        gModalScreenResult = kModalScreenIdle;
    }
    void TearDown() override
    {
        // The HUD double is a member of the fixture, so the global pointer must be cleared before
        // the fixture goes away. The hooks are global too, and would carry the bracketed strings
        // into other tests.
        gHUDLink = nullptr;
        TextTokens::SetHooks({});
        dialogs.Reset();
        gModalScreenResult = kModalScreenIdle;
        OperandFixture::TearDown();
    }

    // Runs the dialog on my top frame (or none) with the eight operand bytes.
    s64 Run(const Bytes8& bytes, bool withFrame = true, bool placeholders = false)
    {
        s16 operands[4];
        // Each operand word takes its first byte as the high half. Modal(4, 5, 0, 4) has the bytes
        // 05 00 00 00 04 40 00 00, which become 0x0500, 0, 0x0440 and 0.
        for (int w = 0; w < 4; ++w)
            operands[w] = s16(u16(bytes.b[2 * w] << 8 | bytes.b[2 * w + 1]));
        return dialog.Run(operands, withFrame ? me->GetTopFrame() : nullptr, me, placeholders);
    }
    // Builds the operands for the message and retired types as well as the modal ones. Title,
    // body, icon and player stay 0 until a test sets their bytes.
    static Bytes8 Modal(u8 type, u8 byte0, u8 byte3, u8 byte4)
    {
        Bytes8 bytes;
        bytes.b[0] = byte0;
        bytes.b[3] = byte3;
        bytes.b[4] = byte4;
        bytes.b[5] = u8(type << 4);
        return bytes;
    }

    Scripted*            me = nullptr;
    QuillDialogPrimitive dialog;
    RecordingHUDLink      hud;
    RecordingDialogScreen dialogs;
};

TEST_F(DialogTest, ModalDialogsCountTheirSelectionsAndFillDefaults)
{
    // For type 0 the count follows the bytes in order: 254 in byte 4 gives one selection even if
    // byte 0 names a text, and 254 in byte 0 alone gives two. The count also picks the first
    // default, [ok] for a lone selection and [yes] beside others. Types 3 and 4 fix the count at
    // one and two whatever the bytes hold, so type 4 with 254 in byte 4 still has a second
    // selection, but without the default [no].
    struct Case {
        const char*    name;
        Bytes8         bytes;
        s32            count;
        std::u16string selections[3];
    } cases[] = {
        {"type 0 without a second", Modal(0, 5, 0, kNone), 1, {u"[ok]", u"", u""}},
        {"type 0, one from the table", Modal(0, 5, 3, kNone), 1, {u"Eat?", u"", u""}},
        {"type 0 without a third", Modal(0, kNone, 0, 7), 2, {u"[yes]", u"[no]", u""}},   // string 7 is missing
        {"type 0, three", Modal(0, 5, 0, 4), 3, {u"[yes]", u"Sure", u"Never"}},
        {"an empty string falls back", Modal(0, 6, 6, 6), 3, {u"[yes]", u"[no]", u"[cancel]"}},
        {"type 4 always two", Modal(4, 5, 0, 4), 2, {u"[yes]", u"Sure", u""}},
        {"type 4, id 254 is empty", Modal(4, kNone, 3, kNone), 2, {u"Eat?", u"", u""}},
        {"type 3 always one", Modal(3, 5, 0, 4), 1, {u"[ok]", u"", u""}},
        {"type 0, the third empty", Modal(0, 0, 0, 4), 3, {u"[yes]", u"Sure", u"[cancel]"}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that entry 0 is this case's dialog and the size check catches
        // a second one.
        dialogs.Reset();
        EXPECT_EQ(Run(c.bytes), 1) << c.name;
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.name;
        const DialogSnapshot& shown = dialogs.shown[0];
        EXPECT_EQ(shown.number_of_selections, c.count) << c.name;
        EXPECT_EQ(shown.continueType, 0) << c.name;
        EXPECT_EQ(shown.autoCloseEnabled, 1) << c.name;
        // A modal dialog carries no closing time, unlike message type 2 and bubble type 5, though
        // its auto-close field is still 1.
        EXPECT_EQ(shown.autoCloseMs, -1) << c.name;
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(shown.selectionText[s], c.selections[s]) << c.name << ", selection " << s + 1;
    }
    EXPECT_TRUE(hud.dialogMessages.empty() && hud.bubbles.empty()) << "modal dialogs do not go to the HUD";
}

TEST_F(DialogTest, TextsComeFromTable301OfTheChosenFileWithTheirTokensExpanded)
{
    // With 254 in bytes 0 and 4 the dialog has one selection, which keeps the later [ok] check
    // simple. The recorder is not reset in this test, so each run adds an entry and the index goes
    // up by one.
    Bytes8 bytes = Modal(0, kNone, 0, kNone);
    bytes.b[2] = 1;   // title
    bytes.b[6] = 2;   // body
    Run(bytes);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].titleText, u"Title");
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Hello Bella");

    bytes.b[7] = 0x80;   // the semi-global file
    Run(bytes);
    EXPECT_EQ(dialogs.shown[1].titleText, u"Semi title");
    EXPECT_EQ(dialogs.shown[1].bodyText, u"Semi body");

    // Back to the private file, whose body holds a token. In placeholder mode the token becomes a
    // fixed run of 20 letters in place of the person's name.
    bytes.b[7] = 0;
    Run(bytes, true, true);
    EXPECT_EQ(dialogs.shown[2].bodyText, u"Hello ABCDEFGHIJKLMNOPQRST") << "placeholder mode reaches the tokens";

    // The file is reached through the frame, so table texts are lost without one, while the
    // defaults come from the UI string hook and do not need it.
    Run(bytes, false);
    EXPECT_EQ(dialogs.shown[3].titleText, u"") << "without a frame there is no file";
    EXPECT_EQ(dialogs.shown[3].selectionText[0], u"[ok]") << "but the defaults remain";

    // Table texts are data, never formats.
    bytes.b[2] = 3;
    // Id 3 is read from the semi-global file here. In the private file the same id is "Eat?",
    // which would prove nothing about formats.
    bytes.b[7] = 0x80;
    Run(bytes);
    EXPECT_EQ(dialogs.shown[4].titleText, u"100%s %n %d");
}

TEST_F(DialogTest, TheLowNibbleOfByte5SelectsThePlayer)
{
    // Nibbles 1 and 2 name that player, and the other values tried, 0 among them, give 3. Modal
    // leaves the nibble at 0, so or-ing the value in is enough.
    const std::pair<u8, s32> cases[] = {{1, 1}, {2, 2}, {0, 3}, {3, 3}, {15, 3}};
    for (const auto& [nibble, player] : cases) {
        Bytes8 bytes = Modal(0, kNone, 0, kNone);
        bytes.b[5] |= nibble;
        Run(bytes);
        EXPECT_EQ(dialogs.shown.back().answeringPlayers, player) << "nibble " << int(nibble);
    }
}

TEST_F(DialogTest, MessagesAndBubblesGoToTheHud)
{
    // Type 1 has no closing time, type 2 closes after 60000 ms and the bubble of type 5 after
    // 10000 ms. A message has a selection only if byte 3 names a text: 0 and 254 both give a count
    // of 0, where a modal dialog would fill in a default for 0. With no selection the continue
    // type turns to 1.
    struct Case {
        u8   type;
        u8   text;
        bool bubble;
        s32  time;
        s32  count;
    } cases[] = {{1, 3, false, -1, 1}, {2, 3, false, 60000, 1}, {5, 3, true, 10000, 1}, {1, 0, false, -1, 0},
                 {2, kNone, false, 60000, 0}};
    for (const Case& c : cases) {
        hud.dialogMessages.clear();
        hud.bubbles.clear();
        EXPECT_EQ(Run(Modal(c.type, 0, c.text, 0)), 1);
        const auto& list = c.bubble ? hud.bubbles : hud.dialogMessages;
        ASSERT_EQ(list.size(), 1u) << "type " << int(c.type);
        // The other list must stay empty, so a bubble is not shown as a message as well, nor a
        // message as a bubble.
        EXPECT_EQ((c.bubble ? hud.dialogMessages : hud.bubbles).size(), 0u);
        EXPECT_EQ(list[0].autoCloseMs, c.time) << "type " << int(c.type);
        EXPECT_EQ(list[0].number_of_selections, c.count) << "type " << int(c.type);
        EXPECT_EQ(list[0].continueType, c.count == 0 ? 1 : 0) << "type " << int(c.type);
        EXPECT_EQ(list[0].selectionText[0], c.count ? u"Eat?" : u"") << "no default for a message";
    }
    EXPECT_TRUE(dialogs.shown.empty()) << "messages are not modal";

    gHUDLink = nullptr;
    EXPECT_EQ(Run(Modal(2, 0, 3, 0)), 1) << "without a HUD the message is dropped, and the tree goes on";
}

TEST_F(DialogTest, RetiredTypesShowAWarningAndAnswerZero)
{
    // All the text operands are filled in, so the empty selections and the replaced body come from
    // the type and not from missing ids. The answer 0 differs from the 1 that the live types give,
    // even though a message still reaches the HUD.
    for (u8 type : {6, 9, 15}) {
        hud.dialogMessages.clear();
        Bytes8 bytes = Modal(type, 4, 3, 4);
        bytes.b[2] = 1;
        bytes.b[6] = 2;
        EXPECT_EQ(Run(bytes), 0) << "type " << int(type);
        ASSERT_EQ(hud.dialogMessages.size(), 1u);
        const DialogSnapshot& shown = hud.dialogMessages[0];
        EXPECT_EQ(shown.bodyText, u"WARNING: DEPRECATED DIALOG");
        EXPECT_EQ(shown.titleText, u"Title") << "the title stays";
        EXPECT_EQ(shown.number_of_selections, 0);
        EXPECT_EQ(shown.continueType, 1);
        for (const std::u16string& selection : shown.selectionText)
            EXPECT_EQ(selection, u"");
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DialogTest, TheAnswerIsRecordedAndRaisesTheModalScreenWord)
{
    Run(Modal(0, 5, 0, 4));
    // The answer comes after Run has returned, so the screen must hold on to the dialog object
    // that is to receive it.
    ASSERT_EQ(dialogs.showing, &dialog);
    EXPECT_EQ(gModalScreenResult, kModalScreenIdle) << "nothing answered yet";
    dialogs.Answer(1);
    EXPECT_EQ(dialog.GetAnswer(), 1);
    EXPECT_EQ(gModalScreenResult, 1);

    // Selections are numbered from 0, so with three of them -1 is recorded as 3 - 1 = 2, and with
    // the two of type 4 as 1.
    dialogs.Answer(-1);
    EXPECT_EQ(dialog.GetAnswer(), 2) << "-1 records the last of three selections";
    Run(Modal(4, 0, 0, 0));
    dialogs.Answer(-1);
    EXPECT_EQ(dialog.GetAnswer(), 1) << "the last of two";
}

TEST_F(DialogTest, TheObjectKeepsNothingOnceTheUserInterfaceHasItsCopy)
{
    // Type 2 with a title and a selection fills the fields and sets a time of 60000 ms, so the
    // empty texts and the -1 below show that they were put back after the HUD call.
    Bytes8 bytes = Modal(2, 0, 3, 0);
    bytes.b[2] = 1;
    Run(bytes);
    EXPECT_TRUE(dialog.titleText.IsEmpty() && dialog.bodyText.IsEmpty() && dialog.selectionText[0].IsEmpty());
    EXPECT_EQ(dialog.autoCloseMs, -1);
    EXPECT_EQ(dialog.icon, nullptr);
}

TEST_F(DialogTest, AnIconThatCannotBeFoundLeavesTheDialogWithout)
{
    // For kinds 2 and 3 the index picks a local of a frame, and for kind 4 a row of the icon
    // table. Each case breaks off at a different step of the lookup, and the dialog must still be
    // shown and answer 1.
    struct Case {
        const char* name;
        u8 kind;
        u8 index;
    } cases[] = {
        {"no icon data for a table row", 4, 0},
        {"the neighbour's local is missing", 2, 2},
        {"the object's local is missing", 3, 7},
        {"an object whose type has no thumbnail", 3, 0},
        {"kinds 5 to 7 have none", 6, 0},
    };
    // Local 0 names a real object, so kind 3 with index 0 gets as far as the object's type and
    // fails only at the thumbnail.
    me->GetTopFrame()->GetLocals()[0] = kPersonId;
    for (const Case& c : cases) {
        Bytes8 bytes = Modal(0, kNone, 0, kNone);
        bytes.b[1] = c.index;
        bytes.b[7] = u8(c.kind << 1);
        EXPECT_EQ(Run(bytes), 1) << c.name;
        EXPECT_EQ(dialogs.shown.back().icon, nullptr) << c.name;
        EXPECT_EQ(dialogs.shown.back().iconWidth, 0) << c.name;
    }
}

// The icon data the test installs: "DialogIconTable" with rows {0x1234, 32, 16} and {0x9999, 8, 8}.
const ERQuickData* sIconData = nullptr;
// The hook is a plain function without a context argument, so the data reaches it through the
// file-level pointer.
const ERQuickData* TestIconData() { return sIconData; }

TEST_F(DialogTest, ATableRowNamesTheIconAndItsSize)
{
    quicktest::Area image = quicktest::Image({{"DialogIconTable", {}, 2, 8}});
    // The word at byte 28 holds the link to the table's rows with kLink added. Taking that off
    // leaves the offset in the image at which the rows can be written.
    const u32 rows = EBE::Read32(image.bytes.data() + 24 + 4) - quicktest::kLink;
    quicktest::WriteBE32(image.bytes, rows, 0x1234);
    // The width is the high half and the height the low half: 0x0020 is 32 and 0x0010 is 16. A row
    // takes 8 bytes, so the second one starts at rows + 8.
    quicktest::WriteBE32(image.bytes, rows + 4, 0x00200010);
    quicktest::WriteBE32(image.bytes, rows + 8, 0x9999);
    quicktest::WriteBE32(image.bytes, rows + 12, 0x00080008);
    const auto resource = quicktest::Resource(image);
    streamtest::ByteStream stream(resource);
    ERQuickData* data = EStorableCast<ERQuickData>(gQuickDataSet.Create(&stream, u32(resource.size()), 77));
    ASSERT_NE(data, nullptr);
    sIconData = data;
    // Starts from the hooks already set, because SetHooks replaces the whole set and a fresh one
    // would lose the UI strings.
    TextTokenHooks hooks = TextTokens::GetHooks();
    hooks.dialogIconData = &TestIconData;
    TextTokens::SetHooks(hooks);
    // A resident resource under the first row's id stands for the icon.
    gShaderSet.Init("shaders");
    ERQuickData* icon = new ERQuickData();
    gShaderSet.AddResource(icon, 0x1234);
    // The count is taken after the resource has joined the set, so any reference that a run takes
    // and does not give back shows as a higher number.
    const s32 held = icon->GetRefCount();

    struct Case {
        u8          index;
        const void* icon;
        u16         width, height;
    } cases[] = {{0, icon, 32, 16}, {1, nullptr, 0, 0} /* not resident */, {2, nullptr, 0, 0} /* no such row */};
    for (const Case& c : cases) {
        Bytes8 bytes = Modal(0, kNone, 0, kNone);
        bytes.b[1] = c.index;
        // Kind 4 shifted left by one is 0x08, which leaves bit 0x80 clear.
        bytes.b[7] = 4 << 1;
        Run(bytes);
        EXPECT_EQ(dialogs.shown.back().icon, c.icon) << "row " << int(c.index);
        EXPECT_EQ(dialogs.shown.back().iconWidth, c.width) << "row " << int(c.index);
        EXPECT_EQ(dialogs.shown.back().iconHeight, c.height) << "row " << int(c.index);
        EXPECT_EQ(icon->GetRefCount(), held) << "the icon is given back once the UI has its copy";
    }
    // The pointer is cleared before the data is destroyed, and the icon leaves the set before it
    // is destroyed, so neither global is left pointing at freed memory.
    sIconData = nullptr;
    gShaderSet.RemoveFromTable(icon);
    icon->Destroy();
    data->Destroy();
}

TEST_F(DialogTest, TheRegistrysInstanceIsTheFirstMade)
{
    EXPECT_EQ(QuillDialogPrimitive::Instance(), &dialog);
    {
        // A later instance must not take over the registration when it is made, nor clear it when
        // it is destroyed at the end of this block.
        QuillDialogPrimitive second;
        EXPECT_EQ(QuillDialogPrimitive::Instance(), &dialog);
    }
    EXPECT_EQ(QuillDialogPrimitive::Instance(), &dialog);
}

} // namespace dialog_test
