// The name keyboard: the name each mode edits in its UI variable, the keys, the length measured with the
// registry's UI font (the sample disc's), the modes without a name and the 63-unit bound of a UI text.
#include "pda/keyboard/keytarget.h"

#include <string>
#include <vector>

#include "../../registry/registry_fixture.h"
#include "font/e_rfont.h"
#include "sample_font_sets.h"
#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/text/uitextfont.h"
#include "ui_sound_recorder.h"
#include "tree_paths.h"

namespace keytarget_test {

using namespace registrytest;

// What each key appends. The key name is looked up in this table, so a key can add more than one
// unit: "key_wide" adds twenty at once, which the length bound needs.
const std::vector<Element> kTables = {
    Strings("NewUIStrings", {{"key_b", u"B"},
                             {"key_lb", u"b"},
                             {"key_o", u"o"},
                             {"key_wide", u"WWWWWWWWWWWWWWWWWWWW"},
                             {"deprecated_string_message", u"(old key)"}}),
};

class KeyboardTest : public RegistryFixture {
protected:
    // The order matters: the sample font is entered before the registry that takes it as its UI
    // font, and the UI variables exist before the keyboard that edits them. If an assertion fails
    // here, the test body is skipped.
    void SetUp() override
    {
        RegistryFixture::SetUp();
        samplefont::StartSets();
        std::string problem;
        font = samplefont::Enter(treepaths::SampleDiscSources(), EResourceNameToId(GameRegistry::kUIFontName), true,
                                 &problem);
        ASSERT_NE(font, nullptr) << problem;
        gGameRegistry = &WithUIText(kTables);
        ASSERT_NE(gGameRegistry->GetUIFont(), nullptr) << "the registry took the sample font";
        UIDB::Create();
        keyboard = std::make_unique<KEYTarget>();
    }
    // Takes things down in reverse: the keyboard before the UI variables, and the font sets last,
    // once the registry fixture is down.
    void TearDown() override
    {
        keyboard.reset();
        UIDB::Destroy();
        RegistryFixture::TearDown();
        samplefont::StopSets(font);
    }
    void Set(const char* name, const char* value = "") { keyboard->SetVariable(name, value); }
    std::string Ask(const char* name)
    {
        char* answer = keyboard->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    // A variable that has no string reads as the empty name, so the tests cannot tell the two
    // apart.
    static std::u16string Name(const char* variable)
    {
        const char16_t* text = UIDB::GetString(variable);
        return text ? std::u16string(text) : std::u16string();
    }

    // A member of the fixture, so it exists before SetUp runs. Its list grows over the whole test,
    // and the expectations count sounds from the start.
    uisoundtest::PlayRecorder  sounds;
    ERFont*                    font = nullptr;
    std::unique_ptr<KEYTarget> keyboard;
};

TEST_F(KeyboardTest, EachModeEditsItsName)
{
    const char* const variables[4] = {"Player1FirstName", "Player1LastName", "Player2FirstName", "Player2LastName"};
    for (s32 mode = 1; mode <= 4; ++mode) {
        // Emptied for each mode, or the "B" typed in an earlier round would still stand in another
        // name. In the round for mode 3, Player2FirstName alone may read "B".
        for (const char* variable : variables)
            UIDB::SetString(variable, u"");
        Set("KEY_mode", std::to_string(mode).c_str());
        Set("KEY_add", "key_b");
        for (s32 other = 1; other <= 4; ++other)
            EXPECT_EQ(Name(variables[other - 1]), other == mode ? u"B" : u"") << mode << " " << other;
    }
    EXPECT_EQ(Ask("KEY_exists"), "loaded");
    EXPECT_EQ(Ask("KEY_player_num"), "0");
    EXPECT_EQ(Ask("0KEY_exists"), "") << "no player digit";
}

TEST_F(KeyboardTest, KeysAppendRemoveAndSpaceOnce)
{
    UIDB::SetString("Player1FirstName", u"");
    Set("KEY_mode", "1");
    Set("KEY_back");
    EXPECT_EQ(Name("Player1FirstName"), u"") << "nothing to remove";
    // A space is kept in the name as an underscore.
    Set("KEY_space");
    EXPECT_EQ(Name("Player1FirstName"), u"_");
    EXPECT_TRUE(sounds.Played().empty());
    Set("KEY_space");
    EXPECT_EQ(Name("Player1FirstName"), u"_") << "one space";
    // The refused second space plays the out-of-bounds sound once. The earlier key on an empty
    // name was silent, as the empty list above shows.
    EXPECT_EQ(sounds.Played(), std::vector<u32>{0x6e2778b7u});
    // Removes the underscore, so that the letters start from an empty name.
    Set("KEY_back");
    for (const char* key : {"key_b", "key_o", "key_lb"})
        Set("KEY_add", key);
    EXPECT_EQ(Name("Player1FirstName"), u"Bob");
    EXPECT_EQ(Ask("KEY_name_length"), "3");
    Set("KEY_back");
    EXPECT_EQ(Name("Player1FirstName"), u"Bo");
    Set("KEY_add", "not_in_the_table");
    // The registry is asked for the fallback itself, so the test does not depend on its wording,
    // and the key is expected to append exactly that.
    RefWString fallbackText;
    gGameRegistry->GetUIString(fallbackText, "not_in_the_table");
    const std::u16string fallback = Str(fallbackText);
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(Name("Player1FirstName"), u"Bo" + fallback) << "an absent key appends its fallback text";
}

TEST_F(KeyboardTest, ANameWiderThanItsFieldReadsFifteen)
{
    // Has to use the same font and size as the keyboard, or the two would pass 140 units at
    // different letters.
    UIFontText measure(gGameRegistry->GetUIFont());
    measure.SetSize(12.0f);
    UIDB::SetString("Player2LastName", u"");
    Set("KEY_mode", "4");
    // Letters one at a time: the length is their count until the drawn name passes 140 units.
    std::u16string name;
    bool passed = false;
    // Forty ends the loop if the font is so narrow that the limit is not reached; the check after
    // the loop then fails. It also stays below the 63 units at which keys are refused, so the
    // local name keeps in step with the edited one.
    for (s32 i = 0; i < 40 && !passed; ++i) {
        Set("KEY_add", "key_b");
        name += u"B";
        passed = measure.Measure(name.c_str()).x > 140.0f;
        EXPECT_EQ(Ask("KEY_name_length"), passed ? "15" : std::to_string(name.size())) << name.size();
    }
    EXPECT_TRUE(passed) << "forty letters pass the field";
    EXPECT_GT(name.size(), 3u);
}

TEST_F(KeyboardTest, ModesWithoutANameIgnoreTheKeys)
{
    UIDB::SetString("Player1FirstName", u"Al");
    // Modes 1 to 4 have a name; 0 and 5 lie just outside either end. The length then reads as
    // empty text and not as "0", and the keys make no sound.
    for (const char* mode : {"0", "5"}) {
        Set("KEY_mode", mode);
        Set("KEY_add", "key_b");
        Set("KEY_back");
        Set("KEY_space");
        EXPECT_EQ(Ask("KEY_name_length"), "") << mode;
    }
    EXPECT_EQ(Name("Player1FirstName"), u"Al");
    EXPECT_TRUE(sounds.Played().empty());
}

TEST_F(KeyboardTest, AKeyThatWouldPassSixtyThreeUnitsIsRefused)
{
    Set("KEY_mode", "2");
    // Written straight into the variable, past the keyboard. Two keys bring it from 60 to 62
    // units, and twenty more would make 82, so that key is refused without adding a part of its
    // text.
    UIDB::SetString("Player1LastName", std::u16string(60, u'x').c_str());
    Set("KEY_add", "key_b");
    Set("KEY_add", "key_b");
    EXPECT_EQ(Name("Player1LastName").size(), 62u);
    Set("KEY_add", "key_wide");   // 20 more
    EXPECT_EQ(Name("Player1LastName").size(), 62u) << "refused whole";
    EXPECT_EQ(sounds.Played(), std::vector<u32>{0x6e2778b7u});
    // 62 + 1 = 63 still fits, so the bound itself is allowed. The next key would make 64 and is
    // refused with a second sound.
    Set("KEY_space");
    EXPECT_EQ(Name("Player1LastName").size(), 63u);
    Set("KEY_add", "key_o");
    EXPECT_EQ(Name("Player1LastName").size(), 63u);
    EXPECT_EQ(sounds.Played().size(), 2u);
}

TEST_F(KeyboardTest, ItsSoundsAreRegisteredUnderItsNameWhileItLives)
{
    UISoundRegistry* registry = UISoundRegistry::Get();
    // The same id that the recorder hears in the tests above when a key is refused.
    EXPECT_EQ(registry->Find("KEY_UI_OUT_OF_BOUNDS_SAMPLE"), 0x6e2778b7u);
    EXPECT_EQ(registry->Find("KEY_UI_OPEN_SAMPLE"), 0xcd34abdcu);
    // The names are withdrawn when the keyboard is destroyed, and Find gives 0 for a name it does
    // not hold.
    keyboard.reset();
    EXPECT_EQ(registry->Find("KEY_UI_OPEN_SAMPLE"), 0u);
}

} // namespace keytarget_test
