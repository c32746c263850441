// The context menu: the lines and arrows it is given, its list shown and hidden with the mode panel's arrows,
// the direct-control prompt and the waiting hourglass, the two-player places and its texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../simulator/world/objectmodule_fixture.h"
#include "hudpanels/contextmenu.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "simulator/objectdata/objecttype.h"
#include "interactor_tools.h"
#include "recorded_movie_calls.h"
#include "registry/gameregistry.h"
#include "registry/objecttext.h"
#include "interactors/interactormanager.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace contextmenu_test {

using Strings = std::vector<std::string>;

// Stands in for the panel's host and turns each arrow request into a line of text, the player
// first and the value second, so "arrows 0 1" is a request with value 1 for player 0. Tests
// compare the whole list, so the order and the number of requests count as much as their values.
class HostDouble : public CXMHost {
public:
    void SetModeArrows(s32 player, s32 on) override { calls.push_back("arrows " + std::to_string(player) + " " + std::to_string(on)); }
    void SetNoticeArrowUp(s32 player, s32 on) override { calls.push_back("up " + std::to_string(player) + " " + std::to_string(on)); }
    Strings calls;
};

// Lives outside the fixture because the lambda SetUp installs has no captures and so can't reach a
// member. The start value -1 matches neither player index.
s32 sCatalogPlayer = -1;

// Surrounds one panel with the globals it is used with: the movie recorder, the screen manager,
// the registry, the tools and the game-flow flags. A test gets its panel from Make, drives it with
// calls and movie callbacks, then compares what Take returns with the exact command texts.
class ContextMenuTest : public objmtest::ObjectModuleTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so everything built here lives
        // inside its lifetime.
        ObjectModuleTest::SetUp();
        recorder = std::make_unique<RecordedMovieCalls>();
        screens = std::make_unique<UIScreenManager>();
        // The whole flags record is kept and put back in TearDown, so a test that turns twoPlayer
        // on doesn't change the next one.
        savedFlags = gGameFlowFlags;
        gGameFlowFlags.twoPlayer = 0;
        gGameRegistry = &registry;
        interactor_tools::ResetTools();
        sCatalogPlayer = -1;
        CXMTarget::SetCatalogPlayerSource([] { return sCatalogPlayer; });
        // Emptied last, so calls recorded while the fixture was being set up can't turn up in a
        // test's first look.
        RecordedMovieCalls::Calls().clear();
    }
    void TearDown() override
    {
        // The panel goes before the registry, the tools, the screen manager and the recorder, so
        // its destructor still finds the surroundings it was made in.
        panel.reset();
        CXMTarget::SetCatalogPlayerSource(nullptr);
        // The selections are raw person pointers, so both are dropped before the base fixture is
        // torn down.
        registry.SetPlayerSelection(0, nullptr);
        registry.SetPlayerSelection(1, nullptr);
        gGameRegistry = nullptr;
        interactor_tools::ShutdownTools();
        gGameFlowFlags = savedFlags;
        screens.reset();
        recorder.reset();
        ObjectModuleTest::TearDown();
    }
    // A loaded panel of the player, its commands so far forgotten.
    CXMTarget& Make(s32 player)
    {
        // The new panel is constructed before the assignment destroys the old one. When a loop
        // calls Make again for the same player, the old destructor therefore runs after the new
        // constructor, and a reference from the earlier call is dead from then on.
        panel = std::make_unique<CXMTarget>(player, &host);
        char* answer = panel->GetVariable(player == 0 ? "0CXM_exists" : "1CXM_exists");
        // An EXPECT and not an ASSERT, because an ASSERT returns without a value and can't be used
        // in a function that returns a reference.
        EXPECT_STREQ(answer, "loaded");
        JotViewer::Free(answer);
        Take();
        return *panel;
    }
    // The commands sent since the last look, without the "cmdProc " in front.
    static Strings Take()
    {
        Strings commands;
        // rfind with position 0 matches only at the very start, so a call that merely contains
        // "cmdProc " further on is skipped. The substr drops the prefix's eight characters, the
        // space included.
        for (const std::string& call : RecordedMovieCalls::Calls())
            if (call.rfind("cmdProc ", 0) == 0)
                commands.push_back(call.substr(8));
        // Clearing also throws away the calls that lacked the prefix, so each command is reported
        // by one look only.
        RecordedMovieCalls::Calls().clear();
        return commands;
    }
    static RefWString W(const char16_t* text)
    {
        RefWString out;
        out = text;
        return out;
    }
    // A null CStr is mapped to an empty text, since building a std::u16string from a null pointer
    // is undefined.
    static std::u16string Text(const RefWString& text) { return std::u16string(text.CStr() ? text.CStr() : u""); }
    std::u16string Localizable(const char* name)
    {
        // A null answer becomes "(null)", which keeps it apart from an empty text. The characters
        // are copied before the buffer is freed.
        char16_t* text = panel->GetLocalizable(name);
        std::u16string out = text ? text : u"(null)";
        JotViewer::Free(text);
        return out;
    }
    // Player 0's selected person, idle and aimed at the object of the id, with the direct control active.
    RecordingPerson* AimedPerson(s16 targetId)
    {
        RecordingPerson* person = PlacePerson(0);
        registry.SetPlayerSelection(0, person);
        // The flag, not the id, says whether there is a target: callers pass 0 as a target id and
        // still expect a prompt.
        person->GetTargetRecord().hasObject = 1;
        person->GetTargetRecord().objectId = targetId;
        EXPECT_NE(interactor_tools::Activate<Interactor>(0, kInteractorDirect), nullptr);
        return person;
    }

    // Members are destroyed in reverse order, so the panel, declared last, goes before the host
    // whose address it was given.
    std::unique_ptr<RecordedMovieCalls> recorder;
    GameFlowFlags                    savedFlags{};
    std::unique_ptr<UIScreenManager> screens;
    GameRegistry                     registry;
    HostDouble                       host;
    std::unique_ptr<CXMTarget>       panel;
};

// The cases run in order on one panel, each starting from the state the one before it left. The
// first sends no Choice0 and no up arrow, as both already had those values; the second repeats the
// first and sends nothing; the third keeps the name and the down arrow, so only the three lines
// and the up arrow are sent.
TEST_F(ContextMenuTest, ChoicesSendOnlyWhatChangedAndAnEmptyOneHidesItsLine)
{
    CXMTarget& cxm = Make(0);
    struct Case {
        const char16_t* name;
        const char16_t* lines[3];
        s32             up;
        s32             down;
        const char*     reflow;   // "" when nothing may be sent
        Strings         host;
    } cases[] = {
        {u"Fridge", {u"", u"Eat", u"Stock"}, 0, 1,
         "Reflow <reflow><id>0CXM_name</id><vis>1</vis><id>0CXM_name_text</id><fnt>11</fnt>"
         "<id>0CXM_Choice1</id><vis>1</vis><id>0CXM_Choice1</id><fnt>11</fnt>"
         "<id>0CXM_Choice2</id><vis>1</vis><id>0CXM_Choice2</id><fnt>11</fnt>"
         "<id>0CXM_arrow_down</id><vis>1</vis></reflow>",
         {}},
        {u"Fridge", {u"", u"Eat", u"Stock"}, 0, 1, "", {}},
        {u"Fridge", {u"Eat", u"Stock", u""}, 1, 1,
         "Reflow <reflow><id>0CXM_Choice0</id><vis>1</vis><id>0CXM_Choice0</id><fnt>11</fnt>"
         "<id>0CXM_Choice1</id><vis>1</vis><id>0CXM_Choice1</id><fnt>11</fnt>"
         "<id>0CXM_Choice2</id><vis>0</vis><id>0CXM_Choice2</id><fnt>11</fnt>"
         "<id>0CXM_arrow_up</id><vis>1</vis></reflow>",
         {"up 0 1"}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so "up 0 1" in the third shows that the host is told when the up
        // value goes from 0 to 1, and not in the two cases where it stays 0.
        host.calls.clear();
        cxm.SetChoices(W(c.name), W(c.lines[0]), W(c.lines[1]), W(c.lines[2]), c.up, c.down);
        const Strings sent = Take();
        if (*c.reflow) {
            EXPECT_EQ(sent, (Strings{c.reflow}));
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(host.calls, c.host);
        for (s32 i = 0; i < 3; ++i)
            EXPECT_EQ(Text(cxm.GetChoice(i)), std::u16string(c.lines[i]));
    }
    EXPECT_EQ(Localizable("0CXM_Option0"), u"Eat");
    EXPECT_EQ(Localizable("0CXM_Option1"), u"Stock");
    // An index beyond the three lines gives an empty text and not null, and so does a name the
    // panel doesn't know.
    EXPECT_EQ(Localizable("0CXM_Option7"), u"");
    EXPECT_EQ(Localizable("0CXM_ObjName"), u"Fridge");
    EXPECT_EQ(Localizable("0CXM_Other"), u"");
}

// The list shows in 100 and hides in 250; the mode panel's arrows follow it through the host.
TEST_F(ContextMenuTest, TheListShowsAndHidesWithTheModePanelsArrows)
{
    CXMTarget& cxm = Make(0);
    // A freshly loaded panel starts hidden and wants nothing, so an update sends no command.
    cxm.Update();
    EXPECT_TRUE(Take().empty());
    cxm.Show();
    cxm.Update();
    EXPECT_EQ(Take(), (Strings{"Reflow <reflow><id>0CXM_list</id><vis>1</vis><id>0CXM_IconShader</id><vis>1</vis>"
                               "<id>0CXM_item_backdrop</id><vis>1</vis></reflow>",
                               "Tween <tween><id>0CXM_list</id><dur>100</dur><method>0</method>"
                               "<cb>0CXM_show_callback</cb><alpha>100</alpha></tween>"}));
    EXPECT_TRUE(cxm.IsShown());
    // The hide arrives while the show tween still runs. It is remembered, not lost: once the
    // callback reports the end of the tween, the next update sends the hide tween without a second
    // Hide call.
    cxm.Hide();
    cxm.Update();
    EXPECT_TRUE(Take().empty()) << "no new tween while one runs";
    // The test plays the movie's part here: a tween is over when the variable named in its cb
    // element is set.
    cxm.SetVariable("0CXM_show_callback", "1");
    cxm.Update();
    EXPECT_EQ(Take(), (Strings{"Tween <tween><id>0CXM_list</id><dur>250</dur><method>0</method>"
                               "<cb>0CXM_hide_callback</cb><alpha>0</alpha></tween>"}));
    // The list is made invisible by the callback itself, with no update in between, and IsShown
    // stays true until then.
    cxm.SetVariable("0CXM_hide_callback", "1");
    EXPECT_EQ(Take(), (Strings{"Reflow <reflow><id>0CXM_list</id><vis>0</vis></reflow>"}));
    EXPECT_FALSE(cxm.IsShown());
    // One request for each change, although Update ran several times in between.
    EXPECT_EQ(host.calls, (Strings{"arrows 0 1", "arrows 0 0"}));

    // The icon's visibility is sent while the list shows, remembered while it does not.
    cxm.SetIconVisible(0);
    EXPECT_TRUE(Take().empty());
    cxm.Show();
    cxm.Update();
    EXPECT_EQ(Take().front(), "Reflow <reflow><id>0CXM_list</id><vis>1</vis><id>0CXM_IconShader</id><vis>0</vis>"
                              "<id>0CXM_item_backdrop</id><vis>0</vis></reflow>");
    // With the list showing, the change goes out at once without an update, and the backdrop
    // follows the icon.
    cxm.SetIconVisible(1);
    EXPECT_EQ(Take(), (Strings{"Reflow <reflow><id>0CXM_IconShader</id><vis>1</vis><id>0CXM_item_backdrop</id>"
                               "<vis>1</vis></reflow>"}));
}

// Only a catalogue open for player 0 brings that player's list back to x 0; player 1's catalogue
// leaves it at -320. Player 1's own list is sent no x at all.
TEST_F(ContextMenuTest, PlayerZerosListMovesAsideInATwoPlayerGameUnlessItsCatalogueIsOpen)
{
    gGameFlowFlags.twoPlayer = 1;
    struct Case {
        s32         player;
        s32         catalogue;
        const char* place;   // what the show reflow holds after the list's visibility
    } cases[] = {
        {0, -1, "<x>-320</x>"},
        {0, 1, "<x>-320</x>"},
        {0, 0, "<x>0</x>"},
        {1, -1, ""},
    };
    for (const Case& c : cases) {
        sCatalogPlayer = c.catalogue;
        CXMTarget& cxm = Make(c.player);
        cxm.Show();
        cxm.Update();
        const std::string digit = std::to_string(c.player);
        const std::string expected = "Reflow <reflow><id>" + digit + "CXM_list</id><vis>1</vis>" + c.place + "<id>" +
                                     digit + "CXM_IconShader</id>";
        // Compares only the beginning of the first command. For player 1 the place is empty, so
        // the icon's id must follow directly after the list's visibility, which shows that no x
        // was sent.
        EXPECT_EQ(Take().front().rfind(expected, 0), 0u) << c.player << " " << c.catalogue;
    }
}

// The prompt: the selected person idle and aimed at something while the direct control is active. Its
// middle line is the "csm_more" text, its icon the aimed object's; a hide does not close it, the lapse does.
TEST_F(ContextMenuTest, TheDirectControlPromptNamesTheTargetAndClosesWhenItLapses)
{
    RecordingObject* marker = PlaceGeneric(0, ObjectText::kMarkerTypeId);
    RecordingObject* plain = PlaceGeneric(0);
    RefWString more;
    registry.GetUIString(more, "csm_more");
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    struct Case {
        s16 target;
        u32 icon;
    } cases[] = {
        {0, CXMTarget::kBlankIcon},
        {marker->GetObjectId(), ObjectText::kMarkerIconId},
        {plain->GetObjectId(), CXMTarget::kBlankIcon},   // no catalogue icon
    };
    // Pins the constant to its number, because the cases compare against the same name and would
    // not notice if it changed.
    EXPECT_EQ(ObjectText::kMarkerIconId, 0xFE47C11Au);
    for (const Case& c : cases) {
        // A new panel for each case, so an icon or a prompt left from the previous target can't
        // satisfy the checks.
        CXMTarget& cxm = Make(0);
        RecordingPerson* person = AimedPerson(c.target);
        cxm.Update();
        EXPECT_EQ(cxm.IsWanted(), 1) << c.target;
        EXPECT_EQ(cxm.IsOpenedAsPrompt(), 1);
        EXPECT_EQ(Text(cxm.GetChoice(1)), Text(more));
        EXPECT_EQ(Text(cxm.GetChoice(0)), u"");
        EXPECT_EQ(shaders->GetShaderId("0CXM_IconShader"), c.icon) << c.target;
        cxm.Update();
        EXPECT_TRUE(cxm.IsShown());
        cxm.Hide();
        EXPECT_EQ(cxm.IsWanted(), 1) << "a hide does not close the prompt";
        // Only the target flag is cleared; the person stays selected and idle with the same tool
        // active, so the lost target alone ends the prompt.
        person->GetTargetRecord().hasObject = 0;
        cxm.Update();
        EXPECT_EQ(cxm.IsWanted(), 0) << "the prompt lapsed";
        // The selection is dropped before its person is killed, so the registry isn't left
        // pointing at a removed object when the next case places its own.
        registry.SetPlayerSelection(0, nullptr);
        module.KillObject(person->GetObjectId());
    }
}

// Aimed at a person, the prompt's icon is that person's thumbnail: the shader of the person's type, registered
// as a resource (the registry holds a reference of its own while it shows, and lets it go with the panel).
TEST_F(ContextMenuTest, ThePromptAimedAtAPersonShowsThePersonsThumbnail)
{
    RecordingPerson* other = PlacePerson(0, 0x300);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->IsPerson());
    ObjectType* type = other->GetObjectType();
    ERTexture* picture = new ERTexture();
    type->SetThumbnailTexture(picture);
    // The test gives up its own reference once the type has the texture, so picture must not be
    // used after this.
    picture->Release();
    // Peek adds no reference: the count of 2 further down is made up of the type's and the
    // registry's alone.
    ERShader* thumbnail = type->PeekThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    // The id has to differ from the blank icon's, or the match below could also come from a prompt
    // that found no picture.
    ASSERT_NE(thumbnail->GetId(), CXMTarget::kBlankIcon);

    CXMTarget& cxm = Make(0);
    AimedPerson(other->GetObjectId());
    cxm.Update();
    EXPECT_EQ(cxm.IsOpenedAsPrompt(), 1);
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    EXPECT_EQ(shaders->GetShaderId("0CXM_IconShader"), thumbnail->GetId());
    EXPECT_EQ(thumbnail->GetRefCount(), 2u) << "the type's reference and the registry's";
    // Reset by hand rather than left to TearDown, so the count can be seen to fall from 2 to 1.
    panel.reset();
    EXPECT_EQ(shaders->Contains("0CXM_IconShader"), 0u);
    EXPECT_EQ(thumbnail->GetRefCount(), 1u) << "the registry's reference goes with the panel";
}

// Both halves start from everything a prompt needs and take away one condition, so each refusal
// has a single cause.
TEST_F(ContextMenuTest, ThePromptNeedsAnIdlePersonAndTheDirectControl)
{
    CXMTarget& cxm = Make(0);
    RecordingPerson* person = AimedPerson(0);
    person->SetRunningFlag(1);
    cxm.Update();
    EXPECT_EQ(cxm.IsWanted(), 0) << "busy";
    // Idle again before the tool changes, with no update in between: the prompt gets no chance to
    // open, and the second refusal can only come from the tool.
    person->SetRunningFlag(0);
    ASSERT_NE(interactor_tools::Activate(0, kInteractorCursor), nullptr);
    cxm.Update();
    EXPECT_EQ(cxm.IsWanted(), 0) << "another tool";
}

// The hourglass: state code 3 or a wait of mode 1, while the list is hidden; at x -320 for player 0 of two.
TEST_F(ContextMenuTest, TheHourglassShowsWhileTheSelectedPersonWaits)
{
    gGameFlowFlags.twoPlayer = 1;
    CXMTarget& cxm = Make(0);
    RecordingPerson* person = PlacePerson(0);
    registry.SetPlayerSelection(0, person);
    person->SetRunningFlag(1);   // busy: no prompt
    cxm.Update();
    EXPECT_TRUE(Take().empty());
    person->SetStateCode(3);
    cxm.Update();
    EXPECT_EQ(Take(), (Strings{"Tween <tween><id>0CXM_hourglass_swf</id><dur>250</dur><method>0</method>"
                               "<cb>0CXM_hourglass_show_callback</cb><alpha>100</alpha></tween>",
                               "Reflow <reflow><id>0CXM_hourglass_swf</id><vis>1</vis></reflow>",
                               "Reflow <reflow><id>0CXM_hourglass</id><x>-320</x></reflow>"}));
    EXPECT_EQ(cxm.IsHourglassShown(), 1);
    // The show tween is reported finished first, so the silence checked below isn't merely that of
    // a tween still running.
    cxm.SetVariable("0CXM_hourglass_show_callback", "1");
    // The state code is cleared and the wait mode set before the next update, so no update sees
    // the person without a reason to wait.
    person->SetStateCode(0);
    person->GetWaitRecord().mode = 1;
    cxm.Update();
    EXPECT_TRUE(Take().empty()) << "a wait of mode 1 keeps it";
    cxm.Show();   // the list shows: the hourglass goes
    cxm.Update();
    const Strings sent = Take();
    // The first two commands are the list's own, its reflow and its show tween; the hourglass's
    // hide tween comes third.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], "Tween <tween><id>0CXM_hourglass_swf</id><dur>250</dur><method>0</method>"
                       "<cb>0CXM_hourglass_hide_callback</cb><alpha>0</alpha></tween>");
    cxm.SetVariable("0CXM_hourglass_hide_callback", "1");
    EXPECT_EQ(Take(), (Strings{"Reflow <reflow><id>0CXM_hourglass_swf</id><vis>0</vis></reflow>"}));
    EXPECT_EQ(cxm.IsHourglassShown(), 0);
}

TEST_F(ContextMenuTest, ThePanelOpensItsScreenAndBindsItsShaders)
{
    {
        // The inner scope ends this reference before the reset below destroys the panel it names.
        CXMTarget& cxm = Make(1);
        EXPECT_EQ(CXMTarget::ForPlayer(1), &cxm);
        EXPECT_EQ(CXMTarget::ForPlayer(0), nullptr);
        EXPECT_TRUE(screens->IsScreenOpen(51));
        UIShaderRegistry* shaders = UIShaderRegistry::Get();
        EXPECT_EQ(shaders->GetShaderId("1CXM_arrow_up"), 0x90A4EAB9u);
        EXPECT_EQ(shaders->GetShaderId("1CXM_arrow_down"), 389133406u);
        EXPECT_EQ(shaders->GetShaderId("1CXM_textshdr1"), 2818310419u);
        EXPECT_EQ(shaders->GetShaderId("1CXM_nameshdr"), 2591936872u);
        EXPECT_EQ(shaders->GetShaderId("1CXM_item_backdrop"), 3066600219u);
        EXPECT_STREQ(shaders->GetGroup("1CXM_textshdr0"), "1CXMTarget");
    }
    panel.reset();
    EXPECT_EQ(CXMTarget::ForPlayer(1), nullptr);
    // Destroying the panel starts the screen's removal, so the manager is asked whether it is
    // removing, not whether it is gone.
    EXPECT_TRUE(screens->IsScreenRemoving(51));
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("1CXM_arrow_up"), 0u);
}

} // namespace contextmenu_test
