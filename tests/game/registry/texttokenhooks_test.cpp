// The registry's text services for text tokens and dialogs, as installed by its Init: "HouseData" location
// names by row, UI strings, money and clock formats, and the dialog icon rows of the UI text image.
#include "registry/texttokenhooks.h"

#include "registry_fixture.h"
#include "simulator/primitives/dialog.h"
#include "simulator/primitives/tokenexpansion.h"

using namespace registrytest;

namespace texttokenhooks_test {

class TextTokenHooksTest : public RegistryFixture {
protected:
    void TearDown() override
    {
        gGameRegistry = nullptr;
        TextTokens::SetHooks({});
        RegistryFixture::TearDown();
    }
};

// Three rows: a name, no name, a name; the first two also carry the table's other texts.
const std::vector<Element> kTables = {
    {"DialogIconTable", 8, {{"", {Word(0, 0xABCD), Half(4, 48), Half(6, 24)}}}},
    {"HouseData", 44,
     {{"a", {TextAt(0, u"First"), TextAt(20, u"Pleasantview")}}, {"b", {TextAt(0, u"Second")}},
      {"c", {TextAt(20, u"Strangetown")}}},
     true},
    Strings("NewUIStrings", {{"cancel", u"Cancel"}, {"money_less_than_1000", u"§<100s>"},
                             {"money_less_than_1000_no_symbol", u"<100s> coins"}, {"ok", u"OK"}}),
};


TEST_F(TextTokenHooksTest, LocationNamesAreReadByRow)
{
    WithUIText(kTables);
    const TextTokenHooks& hooks = TextTokens::GetHooks();
    ASSERT_NE(hooks.locationName, nullptr) << "Init installs the services";
    struct Case {
        s32            row;
        bool           found;
        std::u16string name;
    } cases[] = {{0, true, u"Pleasantview"}, {1, true, u""}, {2, true, u"Strangetown"}, {3, false, u"-"},
                 {-1, false, u"-"}};
    for (const Case& c : cases) {
        RefWString out(u"-");
        EXPECT_EQ(hooks.locationName(c.row, out), c.found) << "row " << c.row;
        EXPECT_EQ(Str(out), c.name) << "row " << c.row;
    }
    registry.reset();
    EXPECT_EQ(TextTokens::GetHooks().locationName, nullptr) << "a registry that goes takes its services along";
}

TEST_F(TextTokenHooksTest, UIStringsMoneyAndIconsComeFromTheUIText)
{
    WithUIText(kTables);
    gGameRegistry = registry.get();   // the money patterns are read from the published registry
    const TextTokenHooks& hooks = TextTokens::GetHooks();
    RefWString text;
    TextTokens::GetUIString("cancel", text);
    EXPECT_EQ(Str(text), u"Cancel");
    char16_t units[256];
    FixedWString money(units, 256);
    TextTokens::FormatMoney(512, money);
    EXPECT_EQ(std::u16string(money.CStr()), u"512 coins") << "tokens show money without the symbol";

    DialogIconRow row{};
    ASSERT_TRUE(ReadDialogIconRow(hooks.dialogIconData(), 0, &row));
    EXPECT_EQ(row.resourceId, 0xABCDu);
    EXPECT_EQ(row.width, 48);
    EXPECT_EQ(row.height, 24);
    EXPECT_FALSE(ReadDialogIconRow(hooks.dialogIconData(), 1, &row)) << "one row only";
}

TEST_F(TextTokenHooksTest, TablesOfAnotherRowSizeHoldNoRows)
{
    WithUIText({{"DialogIconTable", 12, {{"", {Word(0, 1)}}}}, {"HouseData", 40, {{"a", {TextAt(20, u"X")}}}, true}});
    const TextTokenHooks& hooks = TextTokens::GetHooks();
    RefWString out;
    EXPECT_FALSE(hooks.locationName(0, out));
    DialogIconRow row{};
    EXPECT_FALSE(ReadDialogIconRow(hooks.dialogIconData(), 0, &row));
}

} // namespace texttokenhooks_test
