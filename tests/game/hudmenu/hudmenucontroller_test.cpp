// A player's interaction menu: built level by level, opened on the player's controller, walked with recorded
// presses through the flow-test harness (the real UI host and player running the sample root movie, the pad
// substitute and the controllers), its choices handed to the player's interaction menu or the grab tool, and
// the context menu that shows it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../simulator/world/objectmodule_fixture.h"
#include "camera/lotcamera.h"
#include "characters/kininstance.h"
#include "hudmenu/hudmenucontroller.h"
#include "hudpanels/contextmenu.h"
#include "input/e_controller.h"
#include "material/e_rshader.h"
#include "material_builders.h"
#include "input/e_controllermanager.h"
#include "interactor_tools.h"
#include "registry/gameregistry.h"
#include "registry/interactionmenu.h"
#include "registry/playerlotview.h"
#include "simulator/interpreter/treerunner.h"
#include "recording_tool.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui_flow_harness.h"
#include "ui_sound_bench.h"

namespace hudmenu_test {

using Menu = HUDMenuController;

// Each row ties one menu action to the pad button that raises it. The tests press the matching
// PAD_BUTTON bits in the recorded rows, and SetUp passes the row count through std::size, so an
// added row needs no other change.
EControllerAction gActions[] = {
    {Menu::kActionUp, kButtonPadUp}, {Menu::kActionDown, kButtonPadDown},
    {Menu::kActionA, kButtonA},      {Menu::kActionB, kButtonB},
};

// The scene model an object shows as.
class ShownModel : public TreePresentation {
public:
    // GetInstance hands out the address of the member model, so that pointer is good only while
    // this object lives. An object showing it must drop its presentation before this goes.
    explicit ShownModel(WorldObjectImpl* owner) : model(owner) {}
    s32 Query(s32) override { return 1; }
    IKinInstance* GetInstance() override { return &model; }
    IKinInstance model;
};

// What the context menu asks of the host.
class HostDouble : public CXMHost {
public:
    // Both calls append to one list as text, for example "arrows 0 1" for player 0 switched on, so
    // a test can check their order as well as their arguments.
    void SetModeArrows(s32 player, s32 on) override { calls.push_back("arrows " + std::to_string(player) + " " + std::to_string(on)); }
    void SetNoticeArrowUp(s32 player, s32 on) override { calls.push_back("up " + std::to_string(player) + " " + std::to_string(on)); }
    std::vector<std::string> calls;
};

// The world round one menu of player 0. A test builds levels with Item, Push and PopLevel, opens
// the menu, then drives it one frame at a time with Step. Results are read from the recording
// cursor tool, the camera's control mode, the sound bench and the context menu panel.
class MenuTest : public objmtest::ObjectModuleTest {
protected:
    // Everything the menu reaches is in place before Bind, which comes last. An ASSERT that fails
    // here leaves SetUp early, so later members may still be null.
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, u32(std::size(gActions)), &problem)) << problem;
        flow.UseDouble("CXM");
        // The bench is given the four menu sounds by id, and TakeSounds reads back the ids that
        // were played.
        sounds = std::make_unique<uisoundtest::SoundBench>(
            std::vector<u32>{Menu::kSoundOpen, Menu::kSoundBrowse, Menu::kSoundSelect, Menu::kSoundBack});
        screens = std::make_unique<UIScreenManager>();
        owner = std::make_unique<UITarget>("HUDTarget");
        panel = std::make_unique<CXMTarget>(0, &host);
        // The global points at this fixture's own member, so TearDown must clear it before the
        // fixture is destroyed.
        gGameRegistry = &registry;
        registry.GetPlayerLotView(0).menu = &context;
        interactor_tools::ResetTools();
        // With the cursor tool active for player 0, a chosen leaf ends up in cursor->queued, where
        // the tests look for it.
        cursor = interactor_tools::Activate(0, kInteractorCursor);
        ASSERT_NE(cursor, nullptr);
        LotCamera::sPlayerCameras[0] = &camera;
        person = PlacePerson(0);
        registry.SetPlayerSelection(0, person);
        // The name of the bound target, "HUDTarget", is the group under which the menu's icon
        // shader is later found.
        menu.Bind(owner.get(), 0);
    }
    void TearDown() override
    {
        // The menu is reset first, while the registry, sounds and owner target are still there:
        // Reset unbinds the icon names and gives back the references they hold.
        menu.Reset();
        registry.SetPlayerSelection(0, nullptr);
        registry.GetPlayerLotView(0).menu = nullptr;
        gGameRegistry = nullptr;
        LotCamera::sPlayerCameras[0] = nullptr;
        interactor_tools::ShutdownTools();
        // These four go in the reverse of the order SetUp made them.
        panel.reset();
        owner.reset();
        screens.reset();
        sounds.reset();
        uiflow::StopWithPads(flow);
        ObjectModuleTest::TearDown();
    }

    // An action of the selected person on the object.
    Action On(WorldObjectImpl* object, const char16_t* name)
    {
        Action action;
        action.actor = person;
        action.target = object;
        action.name = name;
        return action;
    }
    // Adds a leaf to the level being built. The label doubles as the action's name, so a queued
    // action can be recognised by its label. Icon id 0 and no texture mean the item has no icon.
    void Item(WorldObjectImpl* object, const char16_t* label, s32 disabled = 0)
    {
        RefWString text;
        text = label;
        menu.AddItem(object, On(object, label), text, 0, nullptr, disabled);
    }
    // Opens a sub-menu in the level being built. Items added afterwards land inside it until
    // PopLevel is called.
    void Push(WorldObjectImpl* object, const char16_t* label)
    {
        RefWString text;
        text = label;
        menu.PushLevel(object, text, 0, nullptr);
    }
    // One frame of the harness with the rows of that frame, then one input step of the menu.
    Menu::State Step(u16 buttons)
    {
        // The row is stamped with the frame about to run and carries the pad's buttons for it.
        // Step(0) is therefore a frame with the buttons released, which the tests put after a
        // press.
        flow.Run({{flow.Frame() + 1, 0, buttons}}, 1);
        menu.Update();
        return menu.GetState();
    }
    std::vector<u32> TakeSounds()
    {
        // Copied before the list is cleared, so each call returns just the sounds since the last
        // one.
        std::vector<u32> played = sounds->device.Played();
        sounds->device.calls.clear();
        return played;
    }
    // A string without a buffer reads as empty, so a comparison fails cleanly and doesn't
    // construct from null.
    static std::u16string Text(const RefWString& text) { return std::u16string(text.CStr() ? text.CStr() : u""); }
    // Looks up the menu's layer on player 0's focus stack by handle. Handle 0 stands for no layer
    // and is never matched. The result points into the stack itself, so read it before the next
    // step changes the stack.
    const EFocusLayer* FilterLayer() const
    {
        const EController* controller = EPlayerPorts::GetController(0);
        const EFocusStack& stack = controller->GetFocusStack();
        // stack.top is the index of the last layer, not a count, hence the <=.
        for (s32 i = 0; i <= stack.top; ++i)
            if (stack.layers[i].handle == menu.GetFilterLayer() && menu.GetFilterLayer() != 0)
                return &stack.layers[i];
        return nullptr;
    }

    // Members are destroyed from the last to the first, so the menu goes before everything it
    // refers to, and the panel before the host whose address it was given.
    uiflow::Harness                          flow;
    std::unique_ptr<uisoundtest::SoundBench> sounds;
    std::unique_ptr<UIScreenManager>         screens;
    std::unique_ptr<UITarget>                owner;
    HostDouble                               host;
    std::unique_ptr<CXMTarget>               panel;
    GameRegistry                             registry;
    InteractionMenu                          context{0};
    RecordingTool*                       cursor = nullptr;
    LotCamera                                camera{0};
    RecordingPerson*                         person = nullptr;
    Menu                                     menu;
};

// Open needs at least one item in the level. On an empty one it must leave no trace: no state
// change, no layer and no sound.
TEST_F(MenuTest, OpeningAnEmptyLevelAnswersFalseAndPushesNoLayer)
{
    EXPECT_FALSE(menu.Open());
    EXPECT_EQ(menu.GetState(), Menu::kClosed);
    EXPECT_EQ(menu.GetFilterLayer(), 0u);
    EXPECT_TRUE(TakeSounds().empty());

    Item(PlaceGeneric(0), u"Sit");
    EXPECT_TRUE(menu.Open());
    // Open only gets as far as kOpening; the first Update afterwards makes it kOpen, which is why
    // most tests call Step(0) right after opening.
    EXPECT_EQ(menu.GetState(), Menu::kOpening);
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{Menu::kSoundOpen}));
    const EFocusLayer* layer = FilterLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->priority, Menu::kLayerPriority);
    const EController* controller = EPlayerPorts::GetController(0);
    // The whole mask is compared, so a layer claiming one action too many fails just as one
    // claiming too few.
    const u32 claimed = controller->ActionMask(1) | controller->ActionMask(2) | controller->ActionMask(5) |
                        controller->ActionMask(6);
    EXPECT_EQ(layer->claimed, claimed);

    // An open menu is not opened again: a second layer would lose the first.
    const u32 handle = menu.GetFilterLayer();
    EXPECT_FALSE(menu.Open());
    EXPECT_EQ(menu.GetFilterLayer(), handle);
    EXPECT_TRUE(TakeSounds().empty());
}

// The level [A, G (x, y), B] walked with recorded presses: down, A into G, B back out, B at the top.
TEST_F(MenuTest, RecordedPressesWalkTheTreeAndBackOutOfIt)
{
    RecordingObject* a = PlaceGeneric(0);
    RecordingObject* g = PlaceGeneric(0);
    RecordingObject* b = PlaceGeneric(0);
    Item(a, u"A");
    // G becomes a node of the top level and x and y go inside it. Without the PopLevel below, B
    // would end up as G's third child.
    Push(g, u"G");
    Item(g, u"x");
    Item(g, u"y");
    menu.PopLevel();
    Item(b, u"B");
    ASSERT_TRUE(menu.Open());
    EXPECT_EQ(menu.GetState(), Menu::kOpening);
    // Only the current level is counted: A, G and B, but not x and y.
    EXPECT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{Menu::kSoundOpen}));

    // Each row is one Step and what must hold after it. A press takes two updates: the first only
    // enters the state, the next carries it out. Row 1 presses down and gives kMovingDown with the
    // cursor still 0; row 2 gives kOpen with the cursor at 1.
    struct Press {
        u16         buttons;
        Menu::State state;
        u16         cursor;
        u8          level;
    } presses[] = {
        {0, Menu::kOpen, 0, 0},
        {PAD_BUTTON_DOWN, Menu::kMovingDown, 0, 0},
        {0, Menu::kOpen, 1, 0},
        {PAD_BUTTON_A, Menu::kSelect, 1, 0},
        {0, Menu::kOpen, 0, 1},      // into G
        {PAD_BUTTON_B, Menu::kBack, 0, 1},
        {0, Menu::kOpen, 1, 0},      // back on G
        {PAD_BUTTON_B, Menu::kBack, 1, 0},
        {0, Menu::kCloseRequested, 0, 0},
        {0, Menu::kClosing, 0, 0},
        {0, Menu::kClosed, 0, 0},
    };
    // Sounds are kept per update, so the checks after the loop can tell in which step each one was
    // played.
    std::vector<u32> soundsAt[std::size(presses)];
    for (size_t i = 0; i < std::size(presses); ++i) {
        if (i == 9)
            camera.ResetControl();   // the cancel closed the context once; the close tells it again
        EXPECT_EQ(Step(presses[i].buttons), presses[i].state) << "update " << i;
        // Cursor and level are compared only up to update 8; the zeros in the last two rows just
        // fill the table.
        if (i < 9) {
            EXPECT_EQ(menu.GetCursor(), presses[i].cursor) << "update " << i;
            EXPECT_EQ(menu.GetLevel(), presses[i].level) << "update " << i;
        }
        soundsAt[i] = TakeSounds();
        if (i == 8) {
            EXPECT_EQ(camera.GetControlMode(), 0) << "Back at the top cancels the context";
        }
        // In kClosing the layer is still on the stack. Update 10 removes it, as the FilterLayer
        // check after the loop confirms.
        if (i == 9) {
            EXPECT_EQ(camera.GetControlMode(), 0) << "the close tells the context nothing was chosen";
            EXPECT_NE(FilterLayer(), nullptr) << "the layer goes with the next step";
        }
    }
    // Browse sounds with the press itself, in update 1, while select and back sound one update
    // after theirs, when the move between levels is carried out (4, 6 and 8).
    EXPECT_EQ(soundsAt[1], (std::vector<u32>{Menu::kSoundBrowse}));
    EXPECT_EQ(soundsAt[4], (std::vector<u32>{Menu::kSoundSelect}));
    EXPECT_EQ(soundsAt[6], (std::vector<u32>{Menu::kSoundBack}));
    EXPECT_EQ(soundsAt[8], (std::vector<u32>{Menu::kSoundBack}));
    // Together with the four updates above these make up all eleven, so a stray sound in any step
    // is caught.
    for (size_t i : {0, 2, 3, 5, 7, 9, 10})
        EXPECT_TRUE(soundsAt[i].empty()) << "update " << i;
    EXPECT_EQ(FilterLayer(), nullptr);
    EXPECT_EQ(menu.GetFilterLayer(), 0u);
    EXPECT_EQ(menu.GetCurrentLevel()->firstChild, nullptr) << "the tree was freed";
    EXPECT_TRUE(cursor->queued.empty());
}

// With a single item, a press must not even enter a moving state: the menu stays kOpen, the cursor
// stays 0 and no browse sound is played.
TEST_F(MenuTest, WithOneItemUpAndDownDoNothing)
{
    Item(PlaceGeneric(0), u"Sit");
    ASSERT_TRUE(menu.Open());
    Step(0);
    TakeSounds();
    // A braced list needs one element type, so every value is cast to u16. The zeros release the
    // button between the presses.
    for (u16 buttons : {u16(PAD_BUTTON_DOWN), u16(0), u16(PAD_BUTTON_UP), u16(0)}) {
        EXPECT_EQ(Step(buttons), Menu::kOpen);
        EXPECT_EQ(menu.GetCursor(), 0);
    }
    EXPECT_TRUE(TakeSounds().empty());
}

// The action is handed over in the update after the press, the one that reaches kCloseRequested.
// Two more updates then close the menu.
TEST_F(MenuTest, ALeafGoesToTheInteractionMenuWhichQueuesItOnThePersonsTool)
{
    RecordingObject* fridge = PlaceGeneric(0);
    Item(fridge, u"Eat");
    ASSERT_TRUE(menu.Open());
    Step(0);
    EXPECT_EQ(Step(PAD_BUTTON_A), Menu::kSelect);
    EXPECT_EQ(Step(0), Menu::kCloseRequested);
    ASSERT_EQ(cursor->queued.size(), 1u);
    EXPECT_EQ(cursor->queued[0].name, u"Eat");
    EXPECT_EQ(cursor->queued[0].target, fridge);
    EXPECT_EQ(Step(0), Menu::kClosing);
    EXPECT_EQ(Step(0), Menu::kClosed);
}

// queueAnswer 0 makes the tool refuse. The menu then skips kCloseRequested and goes straight to
// kClosing. The attempt is still recorded, so one queued action is expected.
TEST_F(MenuTest, ARefusedChoiceClosesTheMenuAtOnce)
{
    cursor->queueAnswer = 0;
    Item(PlaceGeneric(0), u"Eat");
    ASSERT_TRUE(menu.Open());
    Step(0);
    Step(PAD_BUTTON_A);
    EXPECT_EQ(Step(0), Menu::kClosing);
    EXPECT_EQ(cursor->queued.size(), 1u);
}

// The grab tool replaces the cursor tool as the active one. It is handed the id of the leaf's
// owner as its target and the leaf's action is not queued.
TEST_F(MenuTest, WithTheGrabToolActiveTheLeafsOwnerBecomesItsTarget)
{
    RecordingTool* grab = interactor_tools::Activate(0, kInteractorGrab);
    ASSERT_NE(grab, nullptr);
    RecordingObject* chair = PlaceGeneric(0);
    Item(chair, u"Move");
    ASSERT_TRUE(menu.Open());
    Step(0);
    // Drops the opening sound, so the check below sees the select sound alone.
    TakeSounds();
    Step(PAD_BUTTON_A);
    EXPECT_EQ(Step(0), Menu::kCloseRequested);
    EXPECT_EQ(grab->chosenTargets, (std::vector<s16>{chair->GetObjectId()}));
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{Menu::kSoundSelect}));
    EXPECT_TRUE(grab->queued.empty());
}

// Same presses as for an enabled leaf, but the update after the press returns to kOpen, where an
// enabled one would give kCloseRequested, and nothing is queued.
TEST_F(MenuTest, ADisabledLeafCanBeHighlightedButNotChosen)
{
    RecordingObject* sink = PlaceGeneric(0);
    Item(sink, u"Clean", 1);
    ASSERT_TRUE(menu.Open());
    Step(0);
    Step(PAD_BUTTON_A);
    EXPECT_EQ(Step(0), Menu::kOpen);
    EXPECT_TRUE(cursor->queued.empty());
}

// A level is matched by name and owner together. Pushing a known pair enters the existing node, so
// its new items follow the ones already there.
TEST_F(MenuTest, ALevelPushedAgainWithTheSameNameAndOwnerIsReused)
{
    RecordingObject* tv = PlaceGeneric(0);
    RecordingObject* radio = PlaceGeneric(0);
    Push(tv, u"Watch");
    Item(tv, u"News");
    menu.PopLevel();
    Push(tv, u"Watch");
    Item(tv, u"Sports");
    menu.PopLevel();
    Push(radio, u"Watch");   // the same name of another owner is a level of its own
    Item(radio, u"Static");
    menu.PopLevel();
    // All pushes have been popped, so the current level is the top one and its first child is the
    // first level pushed.
    const HUDMenuNode* top = menu.GetCurrentLevel();
    ASSERT_NE(top->firstChild, nullptr);
    const HUDMenuNode* watch = top->firstChild;
    ASSERT_NE(watch->next, nullptr);
    EXPECT_EQ(watch->next->owner, radio);
    // Three pushes leave two nodes: one for tv and one for radio.
    EXPECT_EQ(watch->next->next, nullptr);
    ASSERT_NE(watch->firstChild, nullptr);
    EXPECT_EQ(Text(watch->firstChild->label), u"News");
    ASSERT_NE(watch->firstChild->next, nullptr);
    EXPECT_EQ(Text(watch->firstChild->next->label), u"Sports");
}

// Eight levels hold the top and seven sub-menus: a deeper push is refused, and its pop does not leave the
// level it was made in; a pop at the top does nothing.
TEST_F(MenuTest, PushesBeyondTheDeepestLevelAreRefusedAndTheirPopsIgnored)
{
    RecordingObject* box = PlaceGeneric(0);
    // Owner and name are the same each time, yet nothing is merged: a level is looked for only
    // among the children of the current one, and each push has already gone one deeper.
    for (s32 i = 0; i < 7; ++i)
        Push(box, u"deeper");
    EXPECT_EQ(menu.GetLevel(), 7);
    Push(box, u"too deep");
    EXPECT_EQ(menu.GetLevel(), 7);
    // After the refused push the builder is still in level 7, so this item lands there.
    Item(box, u"bottom");
    // The menu has to remember the refused push. If this pop were taken at face value, it would
    // leave level 7 and items added next would land one level too high.
    menu.PopLevel();   // the refused push's
    EXPECT_EQ(menu.GetLevel(), 7);
    // Seven of the nine pops reach the top; the last two find level 0 and must change nothing.
    for (s32 i = 0; i < 9; ++i)
        menu.PopLevel();
    EXPECT_EQ(menu.GetLevel(), 0);
    Item(box, u"top");
    // "deeper" was added before "top", so it is the first child. The loop follows first children
    // through all seven levels down to "bottom".
    const HUDMenuNode* node = menu.GetCurrentLevel()->firstChild;
    for (s32 depth = 0; depth < 7; ++depth) {
        ASSERT_NE(node, nullptr) << depth;
        EXPECT_EQ(Text(node->label), u"deeper");
        node = node->firstChild;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Text(node->label), u"bottom");
    // "bottom" stands alone, so the refused push left no node behind.
    EXPECT_EQ(node->next, nullptr);
}

// Six items, the cursor moved to 3 and 4: the context menu gets the cursor owner's name, the three lines
// round the cursor and the arrows; the icon shaders follow the cursor item's icon.
TEST_F(MenuTest, TheContextMenuShowsTheWindowRoundTheCursor)
{
    RefWString ada;
    ada = u"Ada";
    person->GetObjectType()->SetNameString(ada);
    RecordingObject* things[6] = {};
    for (RecordingObject*& thing : things)
        thing = PlaceGeneric(0);
    const char16_t* labels[6] = {u"i0", u"i1", u"i2", u"i3", u"i4", u"i5"};
    for (s32 i = 0; i < 6; ++i) {
        RefWString label;
        label = labels[i];
        // Item 3 alone belongs to the person, whose type was named above, and it alone carries an
        // icon id. The name and shader checks can therefore only pass for the item under the
        // cursor.
        WorldObjectImpl* itemOwner = i == 3 ? static_cast<WorldObjectImpl*>(person) : things[i];
        menu.AddItem(itemOwner, On(itemOwner, labels[i]), label, i == 3 ? 0x1234u : 0u, nullptr, 0);
    }
    ASSERT_TRUE(menu.Open());
    Step(0);
    // Each move needs two steps, one for the press and one that shifts the cursor, so three rounds
    // bring it from 0 to 3.
    for (s32 i = 0; i < 3; ++i) {
        Step(PAD_BUTTON_DOWN);
        Step(0);
    }
    ASSERT_EQ(menu.GetCursor(), 3);
    // Step only advances the menu; it is Present that hands the lines, name and arrows to the
    // panel.
    menu.Present();
    EXPECT_TRUE(panel->IsWanted());
    EXPECT_EQ(Text(panel->GetObjectName()), u"Ada");
    EXPECT_EQ(Text(panel->GetChoice(0)), u"i2");
    EXPECT_EQ(Text(panel->GetChoice(1)), u"i3");
    EXPECT_EQ(Text(panel->GetChoice(2)), u"i4");
    // The window holds items 2 to 4 of 0 to 5. Items remain above and below it, so both arrows are
    // on.
    EXPECT_EQ(panel->GetUpArrow(), 1);
    EXPECT_EQ(panel->GetDownArrow(), 1);
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    EXPECT_EQ(shaders->GetShaderId("0CXM_IconShader"), 0x1234u);
    EXPECT_EQ(shaders->GetShaderId("0INT_shader"), 0x1234u);
    EXPECT_STREQ(shaders->GetGroup("0INT_shader"), "HUDTarget");

    Step(PAD_BUTTON_DOWN);
    Step(0);
    menu.Present();
    EXPECT_EQ(Text(panel->GetChoice(1)), u"i4");
    // With the cursor on 4 the window reaches item 5, the last, so nothing is left below.
    EXPECT_EQ(panel->GetDownArrow(), 0);
    EXPECT_EQ(menu.AreIconsBound(), 0) << "no icon on item 4: both names unregistered";
    EXPECT_EQ(shaders->Contains("0CXM_IconShader"), 0u);
    EXPECT_EQ(shaders->Contains("0INT_shader"), 0u);
    // The panel's movie (the double) asked for it, and its list came up with the next frame's update,
    // showing the mode panel's arrows through the host.
    EXPECT_EQ(panel->IsLoaded(), 1);
    EXPECT_EQ(panel->IsShown(), true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"up 0 1", "arrows 0 1"}));
}

// An item without an icon id shows its icon texture: the node holds a reference while it lives, and the
// two icon names hold the registry's until they are unbound.
TEST_F(MenuTest, AnIconTextureIsHeldByItsItemAndBoundWhenTheItemHasNoId)
{
    ERShader* icon = new ERShader();
    mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(mattest::RecordSpec())));
    icon->ReadFromFile(stream);
    // This reference keeps the shader alive through the counts below, whatever the menu and the
    // registry release.
    icon->AddRef();   // the test's own
    // The baseline already includes the test's own reference; the later counts are relative to it.
    const u16 refs = icon->GetRefCount();
    RecordingObject* easel = PlaceGeneric(0);
    RefWString label;
    label = u"Paint";
    menu.AddItem(easel, On(easel, u"Paint"), label, 0, icon, 0);
    EXPECT_EQ(icon->GetRefCount(), refs + 1);
    ASSERT_TRUE(menu.Open());
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    // The item's icon id is 0, so the texture is used. Open itself binds the names; no Step or
    // Present is needed.
    EXPECT_EQ(shaders->Find("0CXM_IconShader"), icon);
    EXPECT_EQ(shaders->Find("0INT_shader"), icon);
    // One reference from the node and one from each of the two names.
    EXPECT_EQ(icon->GetRefCount(), refs + 3);
    menu.Close();
    EXPECT_EQ(icon->GetRefCount(), refs + 2) << "the tree went; the names are still bound";
    menu.Reset();
    EXPECT_EQ(icon->GetRefCount(), refs);
    EXPECT_EQ(shaders->Contains("0CXM_IconShader"), 0u);
    icon->Release();
}

// The highlight is looked up by player: it is the model of the object under that player's cursor,
// null before opening and null for a player without an open menu.
TEST_F(MenuTest, TheHighlightIsTheCursorOwnersModelWhileOpen)
{
    RecordingObject* lamp = PlaceGeneric(0);
    ShownModel shown(lamp);
    lamp->SetPresentation(&shown);
    Item(lamp, u"Turn on");
    EXPECT_EQ(Menu::GetHighlight(0), nullptr);
    ASSERT_TRUE(menu.Open());
    EXPECT_EQ(Menu::GetHighlight(0), &shown.model);
    EXPECT_EQ(Menu::GetHighlight(2), nullptr);
    menu.Close();
    EXPECT_EQ(menu.GetState(), Menu::kClosing);
    // Entering kClosing is enough to end the highlight; no further update is needed.
    EXPECT_EQ(Menu::GetHighlight(0), nullptr);
    // shown is a local and dies at the end of this body, before TearDown runs, so the lamp must
    // let go of it here.
    lamp->SetPresentation(nullptr);
}

// An owner that leaves the object module while its item is shown closes the menu, in the step or the
// presentation that meets it.
TEST_F(MenuTest, AVanishedOwnerClosesTheMenu)
{
    RecordingObject* first = PlaceGeneric(0);
    RecordingObject* second = PlaceGeneric(0);
    Item(first, u"one");
    Item(second, u"two");
    ASSERT_TRUE(menu.Open());
    Step(0);
    EXPECT_TRUE(menu.HasOwner(second));
    // The first item is under the cursor, so killing the second's owner goes unnoticed until the
    // cursor moves there.
    module.KillObject(second->GetObjectId());
    Step(PAD_BUTTON_DOWN);
    EXPECT_EQ(Step(0), Menu::kClosing) << "the move meets the gone owner";

    // Lets the closing finish, so that the menu can be filled and opened a second time.
    Step(0);
    RecordingObject* third = PlaceGeneric(0);
    Item(third, u"three");
    ASSERT_TRUE(menu.Open());
    Step(0);
    module.KillObject(third->GetObjectId());
    // Here the gone owner is already under the cursor and no step runs in between, so it is
    // Present that finds it missing.
    menu.Present();
    EXPECT_EQ(menu.GetState(), Menu::kClosing);
}

// After both pops the current level is the top one. The book sits two levels below it, so it is
// found only if the search goes down into sub-menus of sub-menus.
TEST_F(MenuTest, HasOwnerSearchesEveryLevel)
{
    RecordingObject* shelf = PlaceGeneric(0);
    RecordingObject* book = PlaceGeneric(0);
    RecordingObject* other = PlaceGeneric(0);
    Push(shelf, u"Shelf");
    Push(shelf, u"Books");
    Item(book, u"Read");
    menu.PopLevel();
    menu.PopLevel();
    EXPECT_TRUE(menu.HasOwner(shelf));
    EXPECT_TRUE(menu.HasOwner(book));
    EXPECT_FALSE(menu.HasOwner(other));
    EXPECT_FALSE(menu.HasOwner(nullptr));
}

} // namespace hudmenu_test
