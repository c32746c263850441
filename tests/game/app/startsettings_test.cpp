// Start-up settings: the command line, the neighbourhood file name, the language code, the localised shader
// package and the disc-error texts the disc monitor shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startsettings.h"
#include "e_application.h"
#include "sdk_dvd.h"
#include "sdk_os.h"
#include "sdk_test.h"

namespace startsettings_test {

// Checks how start-up options and the console language become the settings that StartSettings
// keeps in static state. A test feeds in a command line, a file name or a language and reads the
// result back through the getters. The settings, the console language and the disc-error hook
// outlive a test, so the fixture resets the settings before each one and puts all three back
// afterwards. The last test runs the whole path at once, from an application's stored arguments
// through Start to the hook.
class StartSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { StartSettings::Reset(); }
    void TearDown() override
    {
        StartSettings::Reset();
        // The console language is global, so a test that left it at German would change what the
        // next test reads.
        SubSetLanguage(OS_LANG_ENGLISH);
        // Start fills this hook; clearing it lets the check for a non-null hook prove that Start
        // set it.
        EApplication::sDiscErrorText = nullptr;
    }

    // Parses a copy of the arguments and checks that the parse left them as they were.
    static void Parse(const std::vector<std::string>& arguments)
    {
        // The parser takes writable pointers, so it gets copies and the originals stay behind for
        // the comparison.
        std::vector<std::string> copies = arguments;
        std::vector<char*>       argv;
        // The reference matters: the pointers must lead into the strings of copies, not into a
        // loop variable that dies at the end of each turn.
        for (std::string& a : copies)
            argv.push_back(a.data());
        // No null pointer closes the array, so the count is the only thing that marks its end.
        StartSettings::ParseCommandLine(int(argv.size()), argv.data());
        EXPECT_EQ(copies, arguments) << "the arguments are not written to";
    }
};

TEST_F(StartSettingsTest, TheCommandLineSetsLotFileAndTestFlag)
{
    // Lot 9 and DEFAULT.NGH are what Reset leaves, so a row expecting them shows that an option
    // was refused. One argument may hold several options, as in "-lot 12 -ngh MY.NGH". The
    // 20-character file name passes the extension check and is then cut to 15 characters, which
    // drops the extension.
    struct Case {
        std::vector<std::string> args;
        s32                      lot;
        const char*              file;
        bool                     test;
    } cases[] = {
        {{"game", "-lot", "12"}, 12, "DEFAULT.NGH", false},
        {{"game", "-lot 12 -ngh MY.NGH"}, 12, "MY.NGH", false},
        {{"game", "-lot", "12", "-ngh", "MY.NGH"}, 12, "MY.NGH", false},   // 12 is not taken as an argument
        {{"game", "-LOT", "99"}, 9, "DEFAULT.NGH", false},
        {{"game", "-lot", "-test_NGC"}, 9, "DEFAULT.NGH", false},          // the value is consumed, even bad
        {{"game", "-lot 0", "-lot", "16"}, 16, "DEFAULT.NGH", false},
        {{"game", "-lot", "abc"}, 9, "DEFAULT.NGH", false},
        {{"game", "-lot", ""}, 9, "DEFAULT.NGH", false},                   // an empty value is none
        {{"game", "-lotnumber", "3"}, 3, "DEFAULT.NGH", false},            // three letters compared
        {{"game", "-ngh", "ABCDEFGHIJKLMNOP.NGH"}, 9, "ABCDEFGHIJKLMNO", false},
        {{"game", "-ngh", "house.txt"}, 9, "DEFAULT.NGH", false},
        {{"game", "-NGH", "my.ngh"}, 9, "my.ngh", false},
        {{"game", "-ngh", "my.Ngh"}, 9, "DEFAULT.NGH", false},             // the extension's case as written
        {{"game", "-ngh", ".NGH"}, 9, "DEFAULT.NGH", false},               // four characters or fewer
        {{"game", "-Test_NGC"}, 9, "DEFAULT.NGH", true},
        {{"game", "-test_listen"}, 9, "DEFAULT.NGH", true},
        {{"game", "-test"}, 9, "DEFAULT.NGH", false},                       // no value
        {{"game", "-test", "-lot", "5"}, 9, "DEFAULT.NGH", true},           // "-lot" is the test value
        {{"game", "-tests", "1"}, 9, "DEFAULT.NGH", false},
        {{"game", "lot", "4", "-x", "-lot", "7"}, 7, "DEFAULT.NGH", false},
        {{"game"}, 9, "DEFAULT.NGH", false},
    };
    for (const Case& c : cases) {
        // A refused option leaves the old value standing, so without this reset a row would show
        // the value of the row before.
        StartSettings::Reset();
        std::string what;
        for (const std::string& a : c.args)
            what += "[" + a + "]";
        // The brackets show where each argument begins and ends, which tells an empty or a joined
        // argument apart in a failure message.
        SCOPED_TRACE(what);
        Parse(c.args);
        EXPECT_EQ(StartSettings::GetLotNumber(), c.lot);
        EXPECT_STREQ(StartSettings::GetDefaultNeighborhoodFile(), c.file);
        EXPECT_EQ(StartSettings::GetTestFlag(), c.test);
        EXPECT_STREQ(StartSettings::GetProgramName(), "game");
    }
}

TEST_F(StartSettingsTest, ANeighbourhoodFileNameMustBePlain)
{
    for (const char* name : {"../SAVE.NGH", "dir/A.NGH", "dir\\A.NGH", "A..NGH", "/A.NGH", "A B.NGH", "A%s.NGH",
                             "A\tB.NGH"}) {
        // With the default back in place, a refused name can be told from one accepted in an
        // earlier turn.
        StartSettings::Reset();
        SCOPED_TRACE(name);
        StartSettings::SetDefaultNeighborhoodFile(name);
        EXPECT_STREQ(StartSettings::GetDefaultNeighborhoodFile(), "DEFAULT.NGH");
        // The same name goes through the parser too, so both ways of setting it must keep the
        // default.
        Parse({"game", "-ngh", name});
        EXPECT_STREQ(StartSettings::GetDefaultNeighborhoodFile(), "DEFAULT.NGH");
    }
    // The counterpart to the refusals: letters, an underscore, a hyphen, a digit and a single dot
    // are accepted, so the setter does not simply refuse everything.
    StartSettings::SetDefaultNeighborhoodFile("My_Town-2.NGH");
    EXPECT_STREQ(StartSettings::GetDefaultNeighborhoodFile(), "My_Town-2.NGH");
}

TEST_F(StartSettingsTest, TheConsoleLanguageGivesTheCodeAndTheShaderPackage)
{
    // Spanish, Italian and the value 9, which has no language constant here, all fall back to code
    // 1 and the package English uses.
    struct Case {
        u8  console;
        s32 code;
        u32 package;
    } cases[] = {
        {OS_LANG_ENGLISH, 1, 0x41A71754u}, {OS_LANG_GERMAN, 3, 0x720FA61Du}, {OS_LANG_FRENCH, 2, 0xF2F00962u},
        {OS_LANG_SPANISH, 1, 0x41A71754u}, {OS_LANG_ITALIAN, 1, 0x41A71754u}, {OS_LANG_DUTCH, 6, 0xD3E8AF20u},
        {9, 1, 0x41A71754u},
    };
    for (const Case& c : cases) {
        SubSetLanguage(c.console);
        // The code is read before SelectLanguage runs, so it has to follow the console directly;
        // the package is read only after the selection.
        EXPECT_EQ(StartSettings::GetLanguageCode(), c.code) << int(c.console);
        StartSettings::SelectLanguage();
        EXPECT_EQ(StartSettings::GetLocalizedShaderPackage(), c.package) << int(c.console);
    }
}

TEST_F(StartSettingsTest, DiscErrorTextsAreTheConsoleFontsCodesInTheConsolesLanguage)
{
    // Accented letters appear as their 8-bit code with the high byte filled: U+00E0 becomes FFE0
    // and U+00E9 becomes FFE9. The code 0099 keeps a zero high byte, so the two kinds must not be
    // treated alike.
    SubSetLanguage(OS_LANG_FRENCH);
    // Wrapping the result in a string compares the characters; two bare pointers would compare
    // addresses.
    EXPECT_EQ(std::u16string(StartSettings::GetDiscErrorText(DVD_STATE_COVER_OPEN)),
              u"Le couvercle est ouvert. Pour continuer \uFFE0 jouer, veuillez fermer le couvercle.");
    EXPECT_EQ(std::u16string(StartSettings::GetDiscErrorText(DVD_STATE_NO_DISK)),
              u"Veuillez ins\uFFE9rer le disque \nLes Kins\u0099 2.");
    SubSetLanguage(OS_LANG_GERMAN);
    EXPECT_EQ(std::u16string(StartSettings::GetDiscErrorText(DVD_STATE_COVER_OPEN)),
              u"Der Disc-Deckel ist ge\uFFF6ffnet. Bitte den Disc-Deckel schlie\uFFDFen, um mit dem Spiel "
              u"fortzufahren.");
    SubSetLanguage(OS_LANG_DUTCH);
    EXPECT_EQ(std::u16string(StartSettings::GetDiscErrorText(DVD_STATE_WRONG_DISK)), u"Plaats de disc van \nDe Kins\u0099 2.");

    // Spanish consoles read English; statuses 4 and 6 ask for the disc, the rest cannot read it.
    SubSetLanguage(OS_LANG_SPANISH);
    struct Case {
        s32             status;
        const char16_t* text;
    } cases[] = {
        {DVD_STATE_NO_DISK, u"Please insert The Kins\u0099 2 Game Disc."},
        {DVD_STATE_WRONG_DISK, u"Please insert The Kins\u0099 2 Game Disc."},
        {DVD_STATE_COVER_OPEN, u"The Disc Cover is open.  If you want to continue the game, please close the Disc "
                               u"Cover."},
        {DVD_STATE_RETRY, u"The Game Disc could not be read.  Please read the console Instruction Booklet for more "
                          u"information."},
        {DVD_STATE_FATAL_ERROR, u"The Game Disc could not be read.  Please read the console Instruction Booklet for "
                                u"more information."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(StartSettings::GetDiscErrorText(c.status)), c.text) << c.status;
}

TEST_F(StartSettingsTest, StartParsesTheApplicationsCommandLineAndGivesTheMonitorTheTexts)
{
    // The pointer is saved before the application exists and put back after the inner scope has
    // destroyed it, so no later test can find it pointing at a dead object.
    EApplication* previous = gApplication;
    {
        EApplication application;
        // These strings are named locals because argv points into them and they must live until
        // Start has parsed the line.
        std::string  name = "game", option = "-lot 3 -ngh TOWN.NGH", flag = "-test_NGC";
        char*        argv[] = {name.data(), option.data(), flag.data()};
        application.SetCommandLine(3, argv);
        SubSetLanguage(OS_LANG_GERMAN);
        // A lot other than the default is set first, so reading 3 afterwards shows that the
        // command line wins over an earlier setting.
        StartSettings::SetLotNumber(14);
        StartSettings::Start(application);
        EXPECT_EQ(StartSettings::GetLotNumber(), 3);
        EXPECT_STREQ(StartSettings::GetDefaultNeighborhoodFile(), "TOWN.NGH");
        EXPECT_TRUE(StartSettings::GetTestFlag());
        // Nothing here calls SelectLanguage, so Start itself must have taken the language from the
        // console.
        EXPECT_EQ(StartSettings::GetSelectedLanguage(), StartSettings::kGerman);
        ASSERT_NE(EApplication::sDiscErrorText, nullptr);
        // The text is fetched through the hook and directly, and both calls must give the same
        // result.
        EXPECT_EQ(EApplication::sDiscErrorText(DVD_STATE_COVER_OPEN),
                  StartSettings::GetDiscErrorText(DVD_STATE_COVER_OPEN));
    }
    gApplication = previous;
}

} // namespace startsettings_test
