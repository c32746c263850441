// The game's language index from the console's language, and its hand-over to the quick-data set.
#include <gtest/gtest.h>

#include "resource/e_resourcesets.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "simulator/objectdata/gamelanguage.h"

namespace gamelanguage_test {

struct LanguageCase {
    u8  console;
    u32 index;
};

// The console language and the selected section are global state, so TearDown puts both back and
// later tests do not inherit the last case.
class GameLanguageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SubSetLanguage(OS_LANG_ENGLISH);
        gQuickDataSet.SetSelectedSection(0);
    }
};

TEST_F(GameLanguageTest, EachConsoleLanguageGivesItsIndexAndTheQuickDataSection)
{
    // Spanish, Italian and the unknown number 9 share index 1 with English.
    const LanguageCase cases[] = {{OS_LANG_ENGLISH, 1}, {OS_LANG_GERMAN, 3}, {OS_LANG_FRENCH, 2},
                                  {OS_LANG_SPANISH, 1}, {OS_LANG_ITALIAN, 1}, {OS_LANG_DUTCH, 6},
                                  {9, 1}};
    for (const LanguageCase& c : cases) {
        SubSetLanguage(c.console);
        EXPECT_EQ(GameLanguageIndex(), c.index) << "console language " << int(c.console);
        // No expected index is 0, so clearing the section first proves that SelectGameLanguage
        // wrote it. Otherwise Italian could pass on the 1 left by Spanish.
        gQuickDataSet.SetSelectedSection(0);
        SelectGameLanguage();
        EXPECT_EQ(gQuickDataSet.GetSelectedSection(), c.index) << "console language " << int(c.console);
    }
}

} // namespace gamelanguage_test
