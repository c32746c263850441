// The personality and aspiration screens: the trait and aspiration answers, the pending values and the sign
// sent to the movie, the texts, the trait animations on the preview, and the icons of the highlighted
// aspiration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cak_fixture.h"
#include "ui/cak/caksubscreens.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace caktest {

// Sends trait and aspiration values straight to the personality sub-screen and checks its answers,
// its calls to the movie, its texts, the preview's animation and the icon shaders. Trait values
// stay pending in the sub-screen, apart from the person's own bytes, while an aspiration is
// written to the person at once. Setting CAK_cpr_exportDone sends the sign of the pending values;
// getting it sends the sign of the person's own.
class CakPersonalTest : public CakMovieTest {
protected:
    // The answer is a string the caller must free, so it is copied first. A null answer becomes
    // "(null)", which keeps an unknown name apart from an empty answer.
    std::string PersonalGet(const char* name)
    {
        char* answer = screen->personal->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    void Set(const char* name, const char* value) { screen->personal->SetVariable(name, value); }
};

TEST_F(CakPersonalTest, ThePendingValuesGiveTheSignTheMovieIsSent)
{
    CAKTarget& cak = Make(0);
    EXPECT_EQ(cak.personal->GetTrait(0), 0) << "nothing pending at the start";
    const char* names[] = {"CAK_cpr_outgoingVal", "CAK_cpr_niceVal", "CAK_cpr_playfulVal", "CAK_cpr_neatVal",
                           "1CAK_cpr_activeVal"};
    const char* values[] = {"3", "7", "3", "5", "7"};
    for (int i = 0; i < 5; ++i)
        Set(names[i], values[i]);
    EXPECT_EQ(cak.personal->GetTrait(4), 7) << "a leading player digit is skipped";
    // Setting the five values sends nothing by itself; the sign goes out once, when the export is
    // asked for.
    EXPECT_TRUE(RootCalls().empty());
    Set("CAK_cpr_exportDone", "");
    EXPECT_EQ(RootCalls(), std::vector<std::string>{"cprSetSign 12"});
    Set("CAK_cpr_neatVal", "abc");
    EXPECT_EQ(cak.personal->GetTrait(3), 0) << "not a number reads 0";
    Set("CAK_cpr_niceVal", "-5");
    EXPECT_EQ(cak.personal->GetTrait(1), -5) << "kept as sent, for the accept step to judge";
    // Traits are numbered 0 to 4, so 5 is out of range and reads 0.
    EXPECT_EQ(cak.personal->GetTrait(5), 0);

    // The get form sends the person's own values' sign.
    KinDescription& kin = cak.editors[0].GetWorking();
    // By now the pending values are 3, -5, 3, 0, 7. The get answering 7 for niceVal, not -5, shows
    // that it reads the person's bytes.
    const u8 pisces[5] = {3, 7, 3, 5, 7};
    std::copy(pisces, pisces + 5, kin.personality);
    EXPECT_EQ(PersonalGet("CAK_cpr_exportDone"), "");
    EXPECT_EQ(RootCalls(), std::vector<std::string>{"cprSetSign 12"});
    EXPECT_EQ(PersonalGet("CAK_cpr_niceVal"), "7");
    EXPECT_EQ(PersonalGet("CAK_cpr_unknown"), "(null)");
}

TEST_F(CakPersonalTest, TheAspirationIsSetAtOnce)
{
    CAKTarget& cak = Make(0);
    Set("CAK_cap_aspVal", "4");
    // No accept step is needed, unlike the traits, whose pending values wait for one.
    EXPECT_EQ(cak.editors[0].GetWorking().aspiration, 4);
    EXPECT_EQ(PersonalGet("CAK_cap_aspVal"), "4");
    Set("CAK_cap_aspVal", "3");
    EXPECT_EQ(PersonalGet("0CAK_cap_aspVal"), "3");
}

TEST_F(CakPersonalTest, SignTraitAndAspirationTexts)
{
    CAKTarget& cak = Make(0);
    CAKPersonalTarget& personal = *cak.personal;
    // The text names count from 0, so Pisces is 11 here, while the movie is sent 12 for the same
    // sign.
    EXPECT_EQ(Localized(personal, "CAK_cpr_signName11"), u"Pisces");
    EXPECT_EQ(Localized(personal, "1CAK_cpr_signName0"), u"Aries");
    EXPECT_EQ(Localized(personal, "CAK_cpr_signName12"), u"");
    EXPECT_EQ(Localized(personal, "CAK_cpr_signName3"), u"") << "a text the table lacks";
    EXPECT_EQ(Localized(personal, "CAK_cpr_textNeat"), u"Neat");
    EXPECT_EQ(Localized(personal, "CAK_cpr_textGrouchy").rfind(u"Grouchy ", 0), 0u);
    EXPECT_EQ(Localized(personal, "CAK_cpr_textGrouchy").find(u"<money>"), std::u16string::npos)
        << "tokens are substituted";
    EXPECT_EQ(Localized(personal, "CAK_cap_description1"), u"Wants money");
    EXPECT_EQ(Localized(personal, "CAK_cap_description5"), u"");
    EXPECT_EQ(Localized(personal, "CAK_cap_highScore"), u"Best");
    // A name that is not recognised, or whose number is missing or malformed, gets no answer at
    // all. A well-formed name without a text, such as signName12, gets an empty one.
    for (const char* name : {"CAK_cpr_signName", "CAK_cpr_signNamex", "CAK_cap_other", "CAK_cpr_signName1x"})
        EXPECT_EQ(Localized(personal, name), u"(null)") << name;
}

TEST_F(CakPersonalTest, TraitWordsPlayTheirAnimationOnThePreview)
{
    CAKTarget& cak = Make(0);
    struct Case {
        const char* word;
        u32         animation;
    };
    // The words are matched with their case: "Neat" is 1, but "neat" falls to 5, the same as an
    // empty word or null.
    for (const Case& c : {Case{"Neat", 1}, Case{"neat", 5}, Case{"Sloppy", 0}, Case{"Nice", 9}, Case{"", 5},
                          Case{"Grouchy", 8}}) {
        EXPECT_EQ(CAKPersonalTarget::AnimationOf(c.word), s32(c.animation)) << c.word;
        Set("CAK_cpr_animate", c.word);
        // The number is an offset into the preview's idle table, counted from its first reaction:
        // "Grouchy" asks for the entry 8 places after it.
        EXPECT_EQ(cak.previews[0].GetPendingAnimation(),
                  cak.previews[0].GetIdleTable()[CakPreviewScene::kFirstReaction + c.animation])
            << c.word;
    }
    EXPECT_EQ(CAKPersonalTarget::AnimationOf(nullptr), 5);
    cak.dispatcher.SetPreview(nullptr);
    Set("CAK_cpr_animate", "Neat");   // without a preview nothing happens
}

TEST_F(CakPersonalTest, HighlightingAnAspirationShowsItsIcons)
{
    CAKTarget& cak = Make(0);
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    // Until an aspiration is highlighted, the five icon names share one shader.
    for (const char* name : CAKPersonalTarget::kIconShaderNames)
        EXPECT_EQ(shaders->GetShaderId(name), 0x9F93FF74u) << name;
    cak.personal->OnSubnav(20, 4, 0);
    const u32 creativity[] = {0xA337A53F, 0xCCC67593, 0xE0A03245, 0x362D6466, 0x1CE6C830};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shaders->GetShaderId(CAKPersonalTarget::kIconShaderNames[i]), creativity[i]) << i;
    // Neither call may touch the icons: the first carries a change, and in the second option 5 has
    // no aspiration. The icons of option 4 must remain.
    cak.personal->OnSubnav(20, 2, 1);
    cak.personal->OnSubnav(20, 5, 0);
    EXPECT_EQ(shaders->GetShaderId("CAK_cap_itemShader0"), 0xA337A53Fu) << "a change or no aspiration: unchanged";
    cak.personal->OnSubnav(20, 2, 0);
    EXPECT_EQ(shaders->GetShaderId("CAK_cap_itemShader4"), 0xD6C840F1u);
    // Destroying the screen takes its icon names out of the registry, which then answers 0 for
    // them.
    screen.reset();
    EXPECT_EQ(shaders->GetShaderId("CAK_cap_itemShader0"), 0u);
}

} // namespace caktest
