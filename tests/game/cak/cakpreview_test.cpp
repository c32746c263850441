// The create-a-character preview over the sample's people and catalogue: its rebuild, the stick's turn, the
// focus reactions and pose groups, the events it posts for skin colour and body type, the idle machine, the
// picker lists with their unlock flags, the shadow's matrix and the developer page.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "anim/e_animplayer.h"
#include "cak/cakmode.h"
#include "cak/cakpreview.h"
#include "cak/cakscreen.h"
#include "cak_fixture.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "math/e_matrix.h"
#include "registry/gameoptions.h"
#include "sample_cak_stage.h"

namespace cakpreview_test {

using caktest::CakFixture;
using caktest::Heard;
using caktest::RecordingListener;

constexpr f32 kPi = 3.141592f;

class ScreenDouble : public CakScreen {
public:
    bool IsMirrorShown() const override { return mirror; }
    bool IsGeneticsShown() const override { return genetics; }
    u32  GetShownPreviews() const override { return shown; }
    bool HasDescriptionEditor() const override { return false; }
    bool mirror = false, genetics = false;
    u32  shown = 1;
};

// Random numbers in the order a test queues them (0 once the queue is empty).
std::deque<u32> gDraws;
// A plain function over a global queue, because its address is handed to SetRandomSource. Each
// call uses up one queued number, so a test must queue them in the order the code under test
// draws.
u32 NextDraw()
{
    if (gDraws.empty())
        return 0;
    const u32 v = gDraws.front();
    gDraws.pop_front();
    return v;
}

// The dispatcher is the hub: the editor is both its edit record and a listener, the screen is its
// mode owner, and the preview is both its registered preview and a listener. Tests post events and
// read the result from the preview or from the editor's working description.
class CakPreviewTest : public CakFixture {
protected:
    void SetUp() override
    {
        CakFixture::SetUp();
        EnterCatalogue();
        editor.GetWorking() = Person(0);   // the sample's first person, a woman
        dispatcher.SetEditRecord(&editor);
        dispatcher.AddListener(&editor);
        dispatcher.SetModeOwner(&screen);
        dispatcher.SetPreviewScene(&mode);
        dispatcher.SetPlayerObject(&layer, 0);
        dispatcher.AddListener(&preview);
        dispatcher.SetPreview(&preview);
        // The random source is set on the class, not on this preview, so it outlives the test
        // unless TearDown takes it back.
        CakPreviewScene::SetRandomSource(&NextDraw);
        gDraws.clear();
    }
    // The order matters. First the class-wide sources, the page and the options pointer are reset,
    // then the dispatcher lets go of its listeners and pointers, and only then are the preview and
    // the mode destroyed. The base fixture goes last because it empties the sets they draw on.
    void TearDown() override
    {
        CakPreviewScene::SetRandomSource(nullptr);
        CakPreviewScene::SetUnlockFlagSource({nullptr, nullptr});
        CakPreviewScene::SetDebugPage(0);
        gGameOptions = nullptr;
        dispatcher.RemoveAllListeners();
        dispatcher.SetPreview(nullptr);
        dispatcher.SetPreviewScene(nullptr);
        previewHolder.reset();
        modeHolder.reset();
        pad.Release();
        CakFixture::TearDown();
    }

    void Pad() { pad.Connect(); }
    void Frame(u32 buttons, f32 stickX) { pad.Frame(buttons, stickX, 0.0f); }
    // Goes through the dispatcher, so the preview reacts as a listener; a preview that was not
    // added as one must be called directly.
    void Focus(s32 focus) { dispatcher.Post(CakEventChangeFocus(focus, 0)); }

    CakEventDispatcher dispatcher;
    CakEditController  editor;
    ScreenDouble       screen;
    // Held on the heap so that they go, with the quick data they hold, before the fixture empties the sets.
    std::unique_ptr<CakLightRigDefault> modeHolder = std::make_unique<CakLightRigDefault>();
    std::unique_ptr<CakPreviewScene>    previewHolder = std::make_unique<CakPreviewScene>();
    // These references are bound when the fixture is constructed, so the holders have to be
    // declared above them. After TearDown resets the holders they refer to nothing and must not be
    // used.
    CakLightRigDefault& mode = *modeHolder;
    CakPreviewScene&    preview = *previewHolder;
    u32                layer = kNoFocus;
    caktest::CakPad    pad;
};

TEST_F(CakPreviewTest, RebuildingAManPublishesHisGenderBindsHisCharacterAndNamesThePages)
{
    KinDescription& kin = editor.GetWorking();
    kin = Person(1);   // the man
    // Starts at a nonzero value, as CAK_gender below starts at the wrong gender, so that the
    // checks can pass only if Rebuild wrote both.
    kin.bakedPages = 1;
    UIDB::SetInt("CAK_gender", 0);
    preview.Rebuild();
    EXPECT_EQ(UIDB::GetInt("CAK_gender"), 1);
    EXPECT_EQ(preview.GetCharacterId(), CakPreview::kMaleCharacter);
    // The player's speed and pose scale: without the scale the parts (in 1/4096 units of the body) would be
    // drawn 4096 times the person's size.
    EXPECT_FLOAT_EQ(preview.GetAnimPlayer().speed, 1.18f);
    EXPECT_FLOAT_EQ(preview.GetAnimPlayer().globalScale, 1.0f / 4096.0f);
    EXPECT_EQ(kin.bakedPages, 0u) << "the editor always composites";
    EXPECT_EQ(preview.GetBody().GetHighDetail(), 1u);
    EXPECT_NE(preview.GetBody().GetCatalogue(), nullptr);
    EXPECT_TRUE(preview.HoldsShadowModel());
    EXPECT_EQ(preview.GetIdleTable(), CakPreviewScene::kMaleIdles);
    EXPECT_EQ(preview.GetPendingAnimation(), CakPreviewScene::kMaleIdles[0]) << "the idle asked for";
    std::string base;
    // Joins the names as first_last. The underscore is added only when something already stands
    // before it, so an empty first name gives just the last name. Each UTF-16 unit is cut to a
    // char, which is enough for plain ASCII names only.
    for (const char16_t* name : {kin.firstName, kin.lastName}) {
        base += base.empty() ? "" : "_";
        for (u32 i = 0; i < KinDescription::kNameUnits && name[i]; ++i)
            base += char(name[i]);
    }
    // An empty base would be found in any page name, and the search below would then prove
    // nothing.
    ASSERT_GT(base.size(), 2u);
    EXPECT_NE(std::string(preview.GetBody().GetPageName(0)).find(base), std::string::npos)
        << preview.GetBody().GetPageName(0) << " from " << base;

    dispatcher.SetEditRecord(nullptr);
    // A second preview that is not a listener, so Rebuild is called by hand. With the edit record
    // taken away it must return without binding a character, which leaves the id at 0.
    CakPreviewScene other;
    other.SetOwner(&dispatcher);
    other.Rebuild();
    EXPECT_EQ(other.GetCharacterId(), 0u) << "without a description nothing happens";
    other.SetOwner(nullptr);
}

TEST_F(CakPreviewTest, TheStickTurnsNinetyDegreesASecondAndWrapsPastAFullTurn)
{
    Pad();
    // Starts near the full turn so that one second crosses it: 350 + 90 = 440, less 360 is 80. The
    // opposite stick then gives 80 - 90 = -10, which wraps to 350.
    preview.turn = 350.0f * kPi / 180.0f;
    Frame(0, 1.0f);
    preview.Update(1.0f);
    EXPECT_NEAR(preview.turn * 180.0f / kPi, 80.0f, 1e-3f);
    Frame(0, -1.0f);
    preview.Update(1.0f);
    EXPECT_NEAR(preview.turn * 180.0f / kPi, 350.0f, 1e-3f) << "below 0 wraps up";
    EXPECT_FLOAT_EQ(preview.position[1], -6.4f) << "slot 0 stands on spot 3";
    EXPECT_FLOAT_EQ(preview.facing, -0.785398f);

    preview.SetTurningDisabled(1);
    Frame(0, 1.0f);
    preview.Update(1.0f);
    EXPECT_NEAR(preview.turn * 180.0f / kPi, 350.0f, 1e-3f) << "turning disabled";

    struct Case {
        bool mirror, genetics;
        f32  y;
    };
    // With both flags set the mirror's height wins over the genetics one. The elapsed time is 0,
    // so the spot is taken from the screen's state on each update and not approached over time.
    for (const Case& c : {Case{true, true, 0.0f}, Case{false, true, 2.99f}}) {
        screen.mirror = c.mirror, screen.genetics = c.genetics;
        preview.Update(0.0f);
        EXPECT_FLOAT_EQ(preview.position[1], c.y) << c.mirror << c.genetics;
    }
    // The default of 1 shows this preview and 2 does not, so the value is no count of previews.
    // The height of 9 belongs to none of the spots used above, so it survives only if Update
    // leaves the position alone.
    screen.shown = 2;
    preview.position[1] = 9.0f;
    preview.Update(0.0f);
    EXPECT_FLOAT_EQ(preview.position[1], 9.0f) << "a preview not shown does nothing";
}

TEST_F(CakPreviewTest, FocusChangesTurnThePersonAroundAndBackAndChooseThePoseGroup)
{
    Focus(20);
    // 0.5 is neither of the two angles a focus change can set (0 and pi), so afterwards it tells a
    // turn that was set from one left alone. Only crossing between the front and back groups sets
    // the angle; moving within a group keeps what the player turned to.
    preview.turn = 0.5f;
    Focus(33);
    EXPECT_FLOAT_EQ(preview.turn, kPi) << "33 after 20 turns around";
    preview.turn = 0.5f;
    Focus(34);
    EXPECT_FLOAT_EQ(preview.turn, 0.5f) << "34 after 33 does not turn again";
    Focus(31);
    EXPECT_FLOAT_EQ(preview.turn, 0.0f) << "31 after 34 turns back";
    preview.turn = 0.5f;
    Focus(32);
    EXPECT_FLOAT_EQ(preview.turn, 0.5f) << "32 after 31 stays";

    // A new preview has no previous focus (-1), which counts as facing front, so going straight to
    // a back focus still turns it. It is not a listener, hence the direct call.
    CakPreviewScene fresh;
    fresh.SetOwner(&dispatcher);
    EXPECT_EQ(fresh.GetLastFocus(), -1);
    fresh.OnChangeFocus(CakEventChangeFocus(34, 0));
    EXPECT_FLOAT_EQ(fresh.turn, kPi) << "the first change to 34 turns";
    fresh.SetOwner(nullptr);

    struct Case {
        s32 focus;
        u32 entry;
    };
    // Focus 0 and 1 share a group, and focus 4 and 40 both fall back to entry 0. The expected idle
    // is looked up in the current table, so the check holds for either gender's table.
    for (const Case& c : {Case{0, 10}, Case{1, 10}, Case{2, 7}, Case{3, 15}, Case{4, 0}, Case{40, 0}}) {
        Focus(c.focus);
        EXPECT_EQ(preview.GetBaseIdle(), preview.GetIdleTable()[c.entry]) << c.focus;
    }
    // Runs past both ends of the quiet ranges, so an edge that is off by one shows up: 22 and 35
    // allow the flourish, 23 and 34 do not.
    for (s32 focus = -1; focus <= 50; ++focus) {
        Focus(focus);
        const bool quiet = focus == 18 || focus == 19 || (focus >= 23 && focus <= 34) || (focus >= 37 && focus <= 47);
        EXPECT_EQ(preview.IsFlourishAllowed(), quiet ? 0u : 1u) << focus;
    }

    Focus(2);   // group C: entry 7
    // The gender is changed in the description first, and the reset event then makes the preview
    // pick its table again. The base idle has to be looked up again by entry, since keeping the
    // old id would leave a man with an idle from the woman's table.
    editor.GetWorking().isMale = 1;
    dispatcher.Post(CakEventResetKinDraw(1));
    EXPECT_EQ(preview.GetIdleTable(), CakPreviewScene::kMaleIdles);
    EXPECT_EQ(preview.GetBaseIdle(), CakPreviewScene::kMaleIdles[7]) << "a gender change keeps the pose group";
}

TEST_F(CakPreviewTest, SkinColourFiveAndBodyTypesPostTheirChanges)
{
    RecordingListener heard;
    dispatcher.AddListener(&heard);
    preview.Rebuild();
    KinDescription& kin = editor.GetWorking();
    kin.head = 1;

    // The order in which listeners hear a posted event is the dispatcher's: look the events up.
    auto heardOf = [&](const Heard& h) {
        return std::count(heard.heard.begin(), heard.heard.end(), h);
    };
    // The description is given the new colour before the event is posted. The event carries the
    // new value first and the old one second, so 5, 2 means from 2 to 5. Entering colour 5 posts
    // part 21 with 1, and leaving it posts part 21 with 0.
    kin.skinColor = 5;
    dispatcher.Post(CakEventChangeKin(45, kCakChangeSet, 5, 2));
    EXPECT_EQ(heardOf(Heard{kCakEventChangeKin, 21, kCakChangeSet, 1, 1}), 1) << "2 -> 5";
    heard.heard.clear();
    dispatcher.Post(CakEventChangeKin(45, kCakChangeSet, 3, 5));
    EXPECT_EQ(heardOf(Heard{kCakEventChangeKin, 21, kCakChangeSet, 0, 1}), 1) << "5 -> 3";
    heard.heard.clear();
    dispatcher.Post(CakEventChangeKin(45, kCakChangeSet, 4, 3));
    // The one event heard is the posted one itself; neither 3 nor 4 is the special colour.
    EXPECT_EQ(heard.heard.size(), 1u) << "3 -> 4 posts nothing more";

    heard.heard.clear();
    dispatcher.Post(CakEventChangeKin(41, kCakChangeSet, 2, 1));
    // Read after the post, because the expected morph values are those the description holds once
    // the body type has been applied.
    const KinDescription& now = editor.GetWorking();
    EXPECT_EQ(now.bodyType, 2);
    // The posted event plus three morphs, numbered 0, 1 and 3. Each value is the morph times 100
    // with the fraction cut off, so 0.375 would be sent as 37.
    EXPECT_EQ(heard.heard.size(), 4u);
    EXPECT_EQ(heardOf(Heard{kCakEventMorphKin, 0, s32(now.morphTorso * 100.0f)}), 1);
    EXPECT_EQ(heardOf(Heard{kCakEventMorphKin, 1, s32(now.morphArms * 100.0f)}), 1);
    EXPECT_EQ(heardOf(Heard{kCakEventMorphKin, 3, s32(now.morphLegs * 100.0f)}), 1);

    heard.heard.clear();
    dispatcher.Post(CakEventChangeKin(27, kCakChangeSet, 4, 0));
    dispatcher.Post(CakEventChangeKin(32, kCakChangeSet, 3, 0));
    dispatcher.Post(CakEventChangeKin(44, kCakChangeSet, 3, 0));
    EXPECT_EQ(heard.heard.size(), 3u) << "styles out of range and numbers that are no edit part post nothing";
    // The listener is a local, and TearDown clears the list only after it is gone, so it has to be
    // removed here.
    dispatcher.RemoveListener(&heard);
}

TEST_F(CakPreviewTest, IdleDrawsPickTheSecondThirdAndFirstEntries)
{
    struct Case {
        u32 draw, expected;
    };
    // The cases sit on the edges: 10 and 14 give the second, 15 to 29 the third, 30 and 50 the
    // first. 110 gives the same as 10, so the draw counts by its remainder after hundreds.
    for (const Case& c : {Case{10, 2}, Case{20, 3}, Case{50, 1}, Case{14, 2}, Case{15, 3}, Case{29, 3}, Case{30, 1},
                          Case{110, 2}})
        EXPECT_EQ(CakPreviewScene::PickOfThree(1, 2, 3, c.draw), c.expected) << c.draw;
}

TEST_F(CakPreviewTest, TheIdleMachineWalksThePoseGroupsAndPlaysAQueuedReactionBackInGroupA)
{
    preview.PlayIdle();
    // The gender does not change in this test, so the table pointer stays good throughout.
    const u32* t = preview.GetIdleTable();
    auto played = [&] { return preview.GetPendingAnimation(); };

    // Group A, base in A, a reaction queued: it plays and becomes the base.
    Focus(10);
    // Reaction 4 is entry 30 of the table. It is only queued here and starts when the running idle
    // ends, which also clears the pending flag.
    preview.SetReaction(4);
    preview.RunIdleMachine(t[0]);
    EXPECT_EQ(played(), t[30]);
    EXPECT_EQ(preview.GetBaseIdle(), t[30]);
    EXPECT_EQ(preview.IsReactionPending(), 0u);
    // The reaction ended: a new A idle becomes the base (draw 20: the third).
    gDraws = {20};
    preview.RunIdleMachine(t[30]);
    EXPECT_EQ(preview.GetBaseIdle(), t[2]);
    EXPECT_EQ(played(), t[2]);

    struct Case {
        s32 focus;      // sets the base idle (-1: as it stands)
        u32 ended;      // table entry that ended
        std::vector<u32> draws;
        u32 expected;   // entry played next
    };
    // A row needs nothing from the row before it, because Focus sets the base idle and the ended
    // entry is passed in. In the first row focus 0 makes entry 10 (group B) the base while entry 0
    // of group A has just ended, so the step into B, entry 9, plays before any B idle.
    const Case cases[] = {
        {0, 0, {}, 9},          // base in B, back in A: into B
        {2, 0, {}, 6},          // base 7: into C
        {3, 1, {}, 14},         // base 15: into D
        {0, 9, {50}, 10},       // into B done: a B idle (draw 50: the first)
        {0, 10, {15}, 12},      // B idle ended, base still B: another B idle
        {4, 10, {}, 13},        // base no longer B: B back to A
        {2, 7, {}, 7},          // C idle again
        {4, 7, {}, 8},          // C back to A
        {3, 15, {}, 15},        // D idle again
        {4, 25, {}, 16},        // D back to A
        {4, 3, {}, 4},          // the flourish runs 3, 4, 5
        {4, 4, {}, 5},
        {4, 6, {}, 7},
        {4, 14, {}, 15},
        {4, 2, {40}, 3},        // base in A, flourish allowed, draw divisible by 20: a flourish
    };
    for (const Case& c : cases) {
        Focus(c.focus);
        // Replaces the whole queue, so a draw that one case left unused cannot reach the next.
        gDraws.assign(c.draws.begin(), c.draws.end());
        preview.RunIdleMachine(t[c.ended]);
        EXPECT_EQ(played(), t[c.expected]) << "focus " << c.focus << " ended " << c.ended;
    }
}

TEST_F(CakPreviewTest, PickerListsSkipHiddenPartsAndShowTheUnlockFlagsUnlessTheCatalogIsOpen)
{
    // Marks the second pair of glasses as hidden in the sample data. The catalogue is entered
    // again afterwards so that it is built from the changed value.
    Female().arrays[caktest::kp::kGlasses][1].Float(12, f32(CakPreview::kHiddenUnlockId));
    EnterCatalogue();
    preview.Rebuild();
    // Two functions, the first asked about parts and the second about tattoos. Only one woman's
    // part, category 2 index 1, answers 0x04, which shows that the gender, category and index of
    // the listed part are passed on.
    CakPreviewScene::SetUnlockFlagSource({[](u32 male, u32 category, s32 index) -> u8 {
                                              return male == 0 && category == 2 && index == 1 ? 0x04 : 0x02;
                                          },
                                          [](u32, s32, s32) -> u8 { return 0x02; }});
    u8 indexes[256], flags[256];
    ASSERT_EQ(preview.ListParts(kKinGlasses, indexes, flags), 1u) << "unlock id 1000 is never listed";
    EXPECT_EQ(indexes[0], 0);
    EXPECT_EQ(flags[0], 0x02);
    ASSERT_EQ(preview.ListParts(kKinHairTop, indexes, flags), 2u);
    EXPECT_EQ(flags[0], 0x02);
    EXPECT_EQ(flags[1], 0x04);
    ASSERT_EQ(preview.ListTattoos(1, indexes, flags), 1u);
    EXPECT_EQ(flags[0], 0x02);

    GameOptions options{};
    options.enable_clothing_catalog = 1;
    // Points at a local, so TearDown must clear it before another test reads the options.
    gGameOptions = &options;
    ASSERT_EQ(preview.ListParts(kKinGlasses, indexes, flags), 2u) << "the catalog lists everything";
    // The source would answer 0x02 for this part; with the catalog open the flag is 0 instead.
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(preview.ListParts(kKinGlasses, nullptr, flags), 0u);
}

TEST_F(CakPreviewTest, TheShadowIsFlattenedAndTheDeveloperPageFollowsL1)
{
    EMatrix4 s;
    CakPreview::ShadowMatrix(s);
    // A point one unit up, multiplied as a row vector, with w = 1 so that the matrix's last row is
    // added too. The height turns into a shift of 0.2 along x and y, and only 0.01 of it is left.
    const f32 p[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    f32 out[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            out[c] += p[r] * s.At(r, c);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 0.01f);

    Pad();
    EXPECT_EQ(CakPreviewScene::GetDebugPage(), 0);
    for (s32 expected : {1, 2, 3, 4, 5, 0}) {
        // A frame with nothing held comes before each press, so that every round is a new press
        // and not one long hold. The page moves on even with no device to draw to, and wraps from
        // 5 to 0.
        Frame(0, 0.0f);
        Frame(kButtonL, 0.0f);
        preview.DrawDebugPage(nullptr);
        EXPECT_EQ(CakPreviewScene::GetDebugPage(), expected);
    }
    char header[64];
    CakPreviewScene::DebugPageHeader(1, header, sizeof header);
    EXPECT_STREQ(header, "Page 1/5 (L1: next screen)");
    char lines[12][64];
    const KinDescription& kin = editor.GetWorking();
    ASSERT_EQ(CakPreviewScene::DebugPageLines(5, kin, preview.GetBody(), lines, 12), 3u);
    EXPECT_EQ(std::string(lines[0]), "arm tattoo: " + std::to_string(kin.tattoos[0]));
    ASSERT_EQ(CakPreviewScene::DebugPageLines(1, kin, preview.GetBody(), lines, 12), 11u);
    EXPECT_EQ(std::string(lines[2]), "face: " + std::to_string(kin.head) + " (no model)");
    // Page 1 has 11 lines, but the return value is the number written, so a caller may pass a
    // shorter array.
    EXPECT_EQ(CakPreviewScene::DebugPageLines(1, kin, preview.GetBody(), lines, 4), 4u) << "never past the lines given";
}

} // namespace cakpreview_test

namespace cakpreview_test {

// Needs no fixture: it builds the stage's resource list and looks up every id in both idle tables,
// so a table entry added without its sample animation fails here with its index.
TEST(CakPreviewDisc, TheGeneratedStageCarriesThePreviewsIdles)
{
    std::vector<sampledisc::Resource> all;
    sampledisc::AddCakStageResources(sampledisc::CakStageSource(), &all);
    auto has = [&](const char* set, u32 id) {
        // An id counts only together with its set, and the set names are compared as text, not as
        // pointers.
        return std::any_of(all.begin(), all.end(),
                           [&](const sampledisc::Resource& r) { return std::string(r.set) == set && r.id == id; });
    };
    for (const u32* table : {CakPreviewScene::kFemaleIdles, CakPreviewScene::kMaleIdles})
        for (u32 i = 0; i < CakPreviewScene::kIdleEntries; ++i)
            EXPECT_TRUE(has("animations", table[i])) << i;
    EXPECT_TRUE(has("models", CakMode::kMirrorFrameModel));
    EXPECT_TRUE(has("levels", CakMode::kLevelId));
}

} // namespace cakpreview_test
