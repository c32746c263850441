// The body, shape and tattoo sub-screens: the body menu's steps, the shape sliders' parts, values, answers
// and the undo on "prev", and the underwear of the tattoo area with the outfit put back afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "cak_fixture.h"
#include "ui/cak/caksubscreens.h"
#include "ui/framework/targets/uihandlerlist.h"

namespace caktest {

// Drives the body, shape and tattoo sub-screens of a screen built in mode 0 and checks them
// through the event log and the first editor's working description. Input goes straight to a
// sub-target, or through the screen's own `SetVariable` where the whole route matters. Events are
// taken before a step, so the next check sees that step alone. `MorphGet` and `Slide` read and
// write the shape target's variables, with a slider value given as text from 0 to 1.
class CakBodyTest : public CakTest {
protected:
    std::string MorphGet(const char* name)
    {
        char* answer = screen->morph->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    void Slide(const char* value, const char* name = "CAK_setmorph1") { screen->morph->SetVariable(name, value); }
};

TEST_F(CakBodyTest, TheBodyMenuStepsSkinBodyTypeAndHair)
{
    CAKTarget& cak = Make(0);
    struct Case {
        s32         option, change;
        const char* first;   // the first event posted, or null for none
    };
    // Options 0, 1 and 4 step parts 45, 41 and 18. A change of 1 posts change type 0, while -1 and
    // 5 post type 1. Changes of 0 and 2, and options 2 and 3, post nothing.
    const Case cases[] = {{0, 1, "change 45 0 0 0"}, {1, -1, "change 41 1 0 0"}, {4, 5, "change 18 1 0 0"},
                          {4, 1, "change 18 0 0 0"}, {0, 2, nullptr},             {1, 0, nullptr},
                          {4, 0, nullptr},           {2, 1, nullptr},             {3, -1, nullptr}};
    for (const Case& c : cases) {
        TakeEvents();
        cak.body->OnSubnav(5, c.option, c.change);
        const std::vector<std::string> events = TakeEvents();
        if (c.first) {
            // The editor hears it first and posts the value it applied, which the log hears before it.
            EXPECT_NE(std::find(events.begin(), events.end(), c.first), events.end()) << c.option << " " << c.change;
        } else {
            EXPECT_TRUE(events.empty()) << c.option << " " << c.change;
        }
    }
}

TEST_F(CakBodyTest, TheSlidersPostTheirPartScaledToItsRangeOnceAValueChanges)
{
    CAKTarget& cak = Make(0);
    // Option 2 of screen 6 selects part 3, whose range is 2, so the 0.25 below is posted as 0.5.
    cak.morph->OnSubnav(6, 2, 0);
    EXPECT_EQ(cak.morph->part, 3);
    TakeEvents();
    Slide("0.25");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"morph 3 0.5"});
    Slide("0.25");
    EXPECT_TRUE(TakeEvents().empty()) << "the same part and value again";
    // Clamped to 1 before scaling, so the result is 1 times 2 and not 3.4.
    Slide("1.7");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"morph 3 2"}) << "clamped to the legs' largest value";

    cak.morph->OnSubnav(8, 3, 0);
    EXPECT_EQ(cak.morph->part, 5) << "the face's fourth slider is the nose";
    // Part 5 has a range of 3: 0.9 becomes 2.7 in the event, and the read below divides it back to
    // 0.9.
    Slide("0.9");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"morph 5 2.7"});
    EXPECT_EQ(MorphGet("CAK_morphvalueV"), "0.900000") << "the editor has applied it";
    EXPECT_EQ(MorphGet("1CAK_morphvalueH"), "0.900000");
    Slide("-0.4");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"morph 5 0"});
    Slide("0.7", "CAK_setmorph2");
    EXPECT_TRUE(TakeEvents().empty()) << "the second slider's name is ignored";
    // Moves the value off 0 first. An unchanged value posts nothing, so without this step the
    // NaN's 0 would leave no event to check.
    Slide("0.5");
    Slide("nan");
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"morph 5 1.5", "morph 5 0"})) << "NaN counts as 0";
    Slide("0.5");
    Slide("abc");
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"morph 5 1.5", "morph 5 0"})) << "not a number reads 0";

    // Part 2 has a range of 7, so the middle of the slider posts 3.5.
    cak.morph->OnSubnav(8, 0, 0);
    Slide("0.5");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"morph 2 3.5"});
    EXPECT_EQ(MorphGet("CAK_morphvalueH"), "0.500000");
    // Three calls that must not select anything: one with a change of 1, then options 7 and 3,
    // which have no slider on their screens.
    cak.morph->OnSubnav(8, 4, 1);
    cak.morph->OnSubnav(8, 7, 0);
    cak.morph->OnSubnav(6, 3, 0);
    EXPECT_EQ(cak.morph->part, 2) << "a change, or an option without a slider, keeps the part";
}

TEST_F(CakBodyTest, TheAlienAnswerFollowsTheHead)
{
    CAKTarget& cak = Make(0);
    EXPECT_EQ(MorphGet("CMH_is_alien"), "0");
    // Written straight into the editor with no event, so the new answer shows that the head is
    // read at the time of the question.
    cak.editors[0].GetWorking().head = 1;
    EXPECT_EQ(MorphGet("CMH_is_alien"), "1");
}

TEST_F(CakBodyTest, PrevAfterThreeMovesPutsBackTheDescriptionFromBeforeTheScreen)
{
    CAKTarget& cak = Make(0);
    Open(5);
    // A copy, not a reference, so it keeps the old values while the sliders change the working
    // description.
    const KinDescription before = cak.editors[0].GetWorking();
    cak.SetVariable("CAK_nav", "option_2");
    // The screen change completes only with the removal notice, so screen 6 is checked after it.
    Settle();
    ASSERT_EQ(cak.currentScreen, 6);
    for (const char* value : {"0.1", "0.8", "0.3"})
        Slide(value);
    // Moves to option 1, the arms, so the undo has to cover two parts and not just the last one
    // moved.
    cak.SetVariable("CAK_subnav", "0100");
    Slide("0.95");
    EXPECT_NE(cak.editors[0].GetWorking().morphTorso, before.morphTorso);
    EXPECT_NE(cak.editors[0].GetWorking().morphArms, before.morphArms);
    TakeEvents();
    cak.SetVariable("CAK_nav", "prev");
    Settle();
    EXPECT_EQ(cak.currentScreen, 5);
    const std::vector<std::string> events = TakeEvents();
    ASSERT_FALSE(events.empty());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with "init".
    EXPECT_EQ(events.front().rfind("init", 0), 0u);
    EXPECT_EQ(cak.editors[0].GetWorking().morphTorso, before.morphTorso);
    EXPECT_EQ(cak.editors[0].GetWorking().morphArms, before.morphArms);
    // "prev" has already used up the kept description, so a second cancel finds none to put back.
    cak.morph->CancelEdit();
    EXPECT_TRUE(TakeEvents().empty()) << "no kept description: nothing";
}

TEST_F(CakBodyTest, AcceptingDropsTheKeptDescription)
{
    CAKTarget& cak = Make(0);
    cak.morph->BeginEdit();
    cak.morph->AcceptEdit();
    TakeEvents();
    cak.morph->CancelEdit();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(CakBodyTest, TheTattooAreaUndressesToUnderwearAndRedressesWithTheNewTattoos)
{
    struct Case {
        u32 male;
        s8  torso, torsoTexture;
        s32 sleeve;
        s8  lower, shoes;
    };
    // One row for each sex, since the underwear differs: torso 3, lower body 8 and shoes 9 for the
    // male, 8, 7 and 4 for the other.
    const Case cases[] = {{1, 3, 0, 3, 8, 9}, {0, 8, 2, 0, 7, 4}};
    for (const Case& c : cases) {
        CAKTarget& cak = Make(0);
        // A reference into the editor, so the changes made by `Undress` show through it without
        // fetching it again.
        KinDescription& kin = cak.editors[0].GetWorking();
        kin.isMale = c.male;
        // The clothing values from here to the hat differ from what undressing must leave in both
        // rows, so a field it missed would fail its check.
        kin.innerLayerTorso = 5;
        kin.innerLayerTexture = 1;
        kin.innerLayerTorsoStyle = 2;
        kin.midLayerTorso = 2;
        kin.lowerBody = 3;
        kin.lowerBodyTexture = 2;
        kin.lowerBodyStyle = 1;
        kin.shoes = 2;
        kin.shoesTexture = 3;
        kin.bootTopDisplayed = 1;
        kin.hat = 2;
        kin.hair = 4;
        kin.hairTexture = 2;
        kin.hairStyle = 1;
        kin.skinColor = 6;
        kin.tattoos[2] = 0;
        // Copied before undressing, as the reference to compare the clothes with after `Redress`.
        const KinDescription dressed = kin;
        TakeEvents();

        cak.tattoo->Undress();
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{"draw 0"});
        EXPECT_EQ(kin.innerLayerTorso, c.torso);
        EXPECT_EQ(kin.innerLayerTexture, c.torsoTexture);
        EXPECT_EQ(kin.innerLayerSleeveStyle, c.sleeve);
        EXPECT_EQ(kin.innerLayerTorsoStyle, 0);
        EXPECT_EQ(kin.midLayerTorso, 0) << "every other layer back to its default";
        EXPECT_EQ(kin.lowerBody, c.lower);
        EXPECT_EQ(kin.lowerBodyTexture, 0);
        EXPECT_EQ(kin.lowerBodyStyle, 0);
        EXPECT_EQ(kin.shoes, c.shoes);
        EXPECT_EQ(kin.shoesTexture, 0);
        EXPECT_EQ(kin.bootTopDisplayed, 0u);
        EXPECT_EQ(kin.hat, 0) << "no hat while the tattoos are chosen";
        EXPECT_EQ(kin.hair, 4) << "the hair is kept";
        EXPECT_EQ(kin.hairTexture, 2);
        EXPECT_EQ(kin.hairStyle, 1) << "its accessory too";
        EXPECT_EQ(kin.skinColor, 6) << "who the person is stays";
        EXPECT_EQ(kin.isMale, c.male);

        kin.tattoos[2] = 1;   // a leg tattoo chosen
        cak.tattoo->Redress();
        const KinDescription& after = cak.editors[0].GetWorking();
        EXPECT_EQ(after.innerLayerTorso, dressed.innerLayerTorso);
        EXPECT_EQ(after.lowerBody, dressed.lowerBody);
        EXPECT_EQ(after.shoes, dressed.shoes);
        EXPECT_EQ(after.hat, 2) << "the hat is back";
        EXPECT_EQ(after.tattoos[2], 1) << "and the new tattoo kept";
        const std::vector<std::string> events = TakeEvents();
        // Searched for anywhere in the list, so the test does not fix which other events
        // redressing posts or their order.
        EXPECT_NE(std::find(events.begin(), events.end(), "reset " + std::to_string(c.male)), events.end());
        // Ends this case's screen before the next `Make`, which would otherwise construct the new
        // one while the old one still exists.
        screen.reset();
    }
}

TEST_F(CakBodyTest, TheShapeAndTattooNamesAreServedByTheirTargets)
{
    CAKTarget& cak = Make(0);
    ASSERT_TRUE(cak.morph->registered);
    // Compares addresses, so the name must lead to this very target's delegate and not to another
    // bound to the same member.
    EXPECT_EQ(cak.morph->getList->Find("CAK_morphvalueV"), &cak.morph->getDelegate);
    EXPECT_EQ(cak.morph->setList->Find("CAK_setmorph1"), &cak.morph->setDelegate);
    EXPECT_EQ(cak.tattoo->setList->Find("CAK_cta_clothingChange"), &cak.tattoo->setDelegate);
}

} // namespace caktest
