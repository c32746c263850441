// The wants and fears bar through the real 2D HUD host: a neighbour record's wants and fears reach the bar of
// the player who selected its person (the attach, the slot changes and their animations, the notices), the
// fill bar's snaps and tweens, the slot texts and the two-player layout.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../simulator/world/neighbor_fixture.h"
#include "hudpanels/waftarget.h"
#include "panels_fixture.h"
#include "sample_wants.h"
#include "resource/e_resourcesets.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/wantsfears.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "tree_paths.h"

namespace waftarget_test {

using Strings = std::vector<std::string>;

// The HUD host runs on top of the neighbour fixture, so the record that owns the wants and the bar
// that shows them live in one world. A test changes an entry in the record, sends it to the host,
// moves time on with Steps and answers for the movie by setting the callback variables.
class WantsBarTest : public panels_fixture::PanelWorldOn<nbrtest::NeighborTest> {
protected:
    static constexpr u16 kGoldWant = 40;
    static constexpr u16 kPlatinumWant = 41;
    static constexpr u16 kPlainWant = 42;
    static constexpr u16 kFearWant = 43;

    void SetUp() override
    {
        PanelWorldOn::SetUp();
        // Four wants and three fears can be drawn, just enough for the seven slots: 0 to 3 hold
        // wants and 4 to 6 fears.
        for (u16 id = 1; id <= 4; ++id)
            Define(id).definitions[0].points = 50;
        for (u16 id = 101; id <= 103; ++id)
            Define(id, WantFear::kKindFear).definitions[0].points = -50;
        // The kinds a test puts in a slot itself are never chosen at random.
        const std::pair<u16, u8> own[] = {{kGoldWant, 0}, {kPlatinumWant, WantFear::kKindPlatinum},
                                          {kPlainWant, 0}, {kFearWant, WantFear::kKindFear}};
        for (const auto& [id, kind] : own)
            Define(id, kind).definitions[0].weight = wftest::Weight::Scoring(0);
        // Gold and plain wants are both of kind 0; this flag is what tells them apart.
        Define(kGoldWant).flags = 1;
        for (wftest::Category& category : book.spec.categories)
            category.textList = 1;
        // The definitions are edited in the book's spec, so the rebuild comes after the last edit
        // and before the neighbour draws its entries.
        book.Rebuild();
        n = AddNeighbor(0x10);
        n->InitWantsFears();
        gShaderSet.Init("shaders");
        MakeHud();
        person = PlacePerson(1, 0x10);
        // The link is made both ways: the person carries the neighbour's id and the neighbour
        // points to the live person.
        person->SetPersonData(Person::kFieldNeighbor, n->GetId());
        n->SetLivePerson(person);
    }
    void TearDown() override
    {
        // This selection is not held by the fixture, so it is cleared before the base tears down
        // the world its person stands in.
        RegistrySelection::SetPlayerSelection(0, nullptr);
        gShaderSet.Shutdown();
        PanelWorldOn::TearDown();
    }

    // A new host starts with bars that are neither loaded nor attached, so a test that calls this
    // has to load them again, and attach them if it needs their slots.
    void Remake()
    {
        mHud.reset();
        MakeHud();
    }
    WAFTarget& Bar(s32 player = 0) { return *Host().GetWantsPanel(player); }
    // The person selected by player 0, in the registry the HUD reads and the one the world reads.
    void SelectPerson()
    {
        Select(0, person);
        RegistrySelection::SetPlayerSelection(0, person);
    }
    WantsFears& Table() { return n->GetWantsFears(); }
    // The cast is not checked: this holds only while the fixture gives the host a
    // MessageBoxDouble.
    MessageBoxDouble& Dialog() { return *dynamic_cast<MessageBoxDouble*>(Host().GetMessageDialog()); }

    // Loaded, the person selected and attached; the movie calls and sounds so far dropped.
    void Attach()
    {
        Load(Bar(), "0WAF_exists");
        SelectPerson();
        // Update is what attaches the bar, and it does so only for a loaded bar with a person
        // selected, so it comes last.
        Bar().Update();
        TakeMovieCalls();
        TakeSounds();
    }
    // The bar on screen: asked for, its tween ended.
    void ShowBar(s32 player = 0)
    {
        Bar(player).Show();
        Bar(player).Update();
        // The movie would send this callback at the end of the show tween. Without it the tween
        // would still count as running.
        Bar(player).SetVariable(player == 0 ? "0WAF_show_callback" : "1WAF_show_callback", "");
    }
    // Six host frames: one step of every bar.
    void Steps(s32 count)
    {
        // The timers lose about 0.2 in a step: a wait of 2.5 is still open after 12 steps (2.4)
        // and over after 13 (2.6).
        for (s32 i = 0; i < 6 * count; ++i)
            Host().Update();
    }
    // The slot's shown entry becomes the first definition of the want.
    void PutInSlot(s32 slot, u16 wantId)
    {
        const u8* want = gWantFearDatabase->FindWant(wantId);
        ASSERT_NE(want, nullptr);
        // The slot gives an entry, the entry its position in the table, and the entry at that
        // position is filled in anew. Only the record changes; the bar learns of it through Send.
        const s32 position = Table().PositionOf(Table().GetSlot(slot));
        ASSERT_GE(position, 0);
        Table().GetEntry(position).Init(wantId, 0, gWantFearDatabase->GetDefinition(want, 0), 0);
    }
    // The slot's entry sent to the host as the neighbour record sends it.
    void Send(s32 slot, s32 change)
    {
        const WantFear* entry = Table().GetSlot(slot);
        ASSERT_NE(entry, nullptr);
        // The host gets the icon ids as they are at this moment, with the record as owner, so
        // PutInSlot has to come before Send.
        Host().SetWantSlot(0, slot, entry->GetIconId(), entry->GetFrameIconId(), change, n);
    }
    size_t CountWith(const Strings& calls, const std::string& piece)
    {
        // This counts the calls that contain the piece, not its occurrences. A piece made of
        // several tags therefore also checks that they stand side by side, in that order, in one
        // call.
        return size_t(std::count_if(calls.begin(), calls.end(),
                                    [&](const std::string& call) { return call.find(piece) != std::string::npos; }));
    }
    void SetMood(f32 mood) { SetMotive(*person, Motives::kAspiration, mood); }

    Neighbor* n = nullptr;
    RecordingPerson* person = nullptr;
};

TEST_F(WantsBarTest, SlotsAreIgnoredUntilTheAttachAsksTheSelectedPersonOnceForAllSeven)
{
    Load(Bar(), "0WAF_exists");
    // The bar is loaded but not attached, so the change is dropped, not kept for later: the
    // pending icon stays 0.
    Send(0, WAFTarget::kImmediate);
    EXPECT_EQ(Bar().GetSlot(0).newIconId, 0u) << "not attached yet";
    EXPECT_FALSE(Bar().IsAttached());
    Bar().Update();
    EXPECT_FALSE(Bar().IsAttached()) << "nobody selected";

    SelectPerson();
    TakeMovieCalls();
    Bar().Update();
    ASSERT_TRUE(Bar().IsAttached());
    const Strings calls = TakeMovieCalls();
    for (s32 slot = 0; slot < WAFTarget::kSlots; ++slot) {
        const WantFear* entry = Table().GetSlot(slot);
        ASSERT_NE(entry, nullptr) << slot;
        // Shown at once: the icon bound, the background movie of its kind, no animation.
        EXPECT_EQ(Bar().GetSlot(slot).newIconId, entry->GetIconId()) << slot;
        // The shader name ends in the slot and then a shape digit: 0WAF_shdr30 is the first of
        // slot 3's two shapes.
        EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId(("0WAF_shdr" + std::to_string(slot) + "0").c_str()),
                  entry->GetIconId()) << slot;
        EXPECT_EQ(Bar().GetSlot(slot).backgroundKind, slot < 4 ? WAFTarget::kWant : WAFTarget::kFear) << slot;
        EXPECT_EQ(Bar().GetSlot(slot).text, entry->ExpandText(person, true)) << slot;
        const std::string movie = slot < 4 ? "q7x_comp_wants_bkgd.swf" : "q7x_comp_fears_bkgd.swf";
        EXPECT_EQ(CountWith(calls, "<id>0WAF_swf" + std::to_string(slot) + "</id><swffn>" + movie), 1u) << slot;
        EXPECT_EQ(Bar().GetSlot(slot).revealTimer + Bar().GetSlot(slot).spinTimer, 0.0f) << slot;
    }
    Bar().Update();
    // Another Update with the same person must not ask the record again, or every slot would be
    // sent to the movie a second time.
    EXPECT_EQ(CountWith(TakeMovieCalls(), "WAF_swf"), 0u) << "asked once";
    // A slot index outside 0..6 is refused before the record's table is read.
    Host().SetWantSlot(0, 7, 0x1234, WantFear::kFrameIcon, WAFTarget::kImmediate, n);
    EXPECT_EQ(CountWith(TakeMovieCalls(), "WAF_swf"), 0u);
}

TEST_F(WantsBarTest, ASatisfiedSlotSoundsByItsOldKindAndFlashesTheWantsAlert)
{
    struct Case {
        const char* what;
        u16         before;
        s32         slot;
        Strings     sounds;   // the satisfied entry's sound, then the spin's at the reveal's end
        const char* alert;    // the mode panel's wants clip label: 0 after a fear, 1 otherwise
    };
    const Case cases[] = {
        {"platinum", kPlatinumWant, 0, {"4d250577"}, "a1"},
        {"gold", kGoldWant, 1, {"92469522"}, "a1"},
        {"plain want", kPlainWant, 2, {}, "a1"},
        {"fear", kFearWant, 4, {}, "a0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Remake();
        // Being asked for this name is what loads the mode panel, which then sends its clip
        // labels. The answer itself is not needed, but the string has to be freed by the caller.
        JotViewer::Free(Host().GetModePanel(0)->GetVariable("0MOD_exists"));
        Attach();
        PutInSlot(c.slot, c.before);
        // The old entry is put on the bar without animation first, so that the bar knows which
        // kind is about to be satisfied.
        Send(c.slot, WAFTarget::kImmediate);
        // The replacement is a plain want or fear. If the sound were picked by the new entry, the
        // platinum and gold cases would play nothing.
        PutInSlot(c.slot, c.slot < 4 ? u16(1) : u16(101));
        TakeMovieCalls();
        Send(c.slot, WAFTarget::kSatisfied);
        Strings played;
        char hex[16];
        for (u32 id : TakeSounds()) {
            std::snprintf(hex, sizeof hex, "%08x", id);
            played.push_back(hex);
        }
        // The bar was never shown, so no spin follows and the satisfied entry's own sound, if it
        // has one, is the only one.
        EXPECT_EQ(played, c.sounds);
        // The alert state is the same after a fear and after a want; only the label sent to the
        // clip differs.
        EXPECT_EQ(Host().GetModePanel(0)->GetClipState(4), MODTarget::kAlert);
        EXPECT_EQ(CountWith(TakeMovieCalls(), std::string("<id>0MOD_dpad_right_swf</id><swfAnim>") + c.alert), 1u);
        EXPECT_EQ(Bar().GetSlot(c.slot).delayTimer, WAFTarget::kDelayTime) << "the bar is not on screen";
    }
}

TEST_F(WantsBarTest, ARevealThenASpinEndWithTheBackgroundAndAWantsNotice)
{
    struct Case {
        s32  slot;
        u16  entry;
        bool notice;
    };
    // Slot 0 stands for the wants and slot 5 for the fears. Both run through the same timing and
    // differ in the background movie and the notice.
    for (const Case& c : {Case{0, 2, true}, Case{5, 102, false}}) {
        SCOPED_TRACE(c.slot);
        Remake();
        Attach();
        ShowBar();
        PutInSlot(c.slot, c.entry);
        const u32 icon = Table().GetSlot(c.slot)->GetIconId();
        TakeMovieCalls();
        Send(c.slot, WAFTarget::kSatisfied);
        const std::string clip = "<id>0WAF_swf" + std::to_string(c.slot) + "</id>";
        // The reveal plays on the slot's present movie; the slot machine is loaded only when the
        // reveal is over.
        EXPECT_EQ(CountWith(TakeMovieCalls(), clip + "<swfAnim>a0</swfAnim>"), 1u);
        EXPECT_FLOAT_EQ(Bar().GetSlot(c.slot).revealTimer, WAFTarget::kRevealTime);
        // Sounds made by Send are dropped here, so the spin's sound can be checked alone.
        TakeSounds();
        Steps(14);
        EXPECT_EQ(CountWith(TakeMovieCalls(), "q7x_comp_wantsfears_slotmachine.swf"), 0u);
        // The fifteenth step ends the reveal and starts the spin at once: one call swaps the movie
        // and hides both shapes, and the new icon is bound while they are out of sight.
        Steps(1);
        const Strings spin = TakeMovieCalls();
        const std::string shapes = "<id>0WAF_shdr" + std::to_string(c.slot);
        EXPECT_EQ(CountWith(spin, clip + "<swffn>q7x_comp_wantsfears_slotmachine.swf</swffn>" + shapes +
                                      "0</id><vis>0</vis>" + shapes + "1</id><vis>0</vis>"), 1u);
        EXPECT_EQ(TakeSounds(), std::vector<u32>{WAFTarget::kSoundSpin});
        // substr(4) cuts the leading <id> from the piece, so for slot 0 the name asked for is
        // 0WAF_shdr00.
        EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId((shapes.substr(4) + "0").c_str()), icon);
        // The notice belongs to the end of the spin, so none may be queued yet.
        EXPECT_EQ(Dialog().queued, 0u);
        // After a reveal the spin takes 13 steps, against the 3 of a new entry that spins without
        // one.
        Steps(12);
        EXPECT_GT(Bar().GetSlot(c.slot).spinTimer, 0.0f);
        Steps(1);
        const std::string movie = c.slot < 4 ? "q7x_comp_wants_bkgd.swf" : "q7x_comp_fears_bkgd.swf";
        EXPECT_EQ(CountWith(TakeMovieCalls(), clip + "<swffn>" + movie + "</swffn>" + shapes + "0</id><vis>1</vis>" +
                                                  shapes + "1</id><vis>1</vis><id>0WAF_text"),
                  1u);
        // With the change landed, its icon and owner are cleared, so nothing is left for a later
        // step to apply.
        EXPECT_EQ(Bar().GetSlot(c.slot).newIconId, 0u);
        EXPECT_EQ(Bar().GetSlot(c.slot).pendingOwner, nullptr);
        EXPECT_EQ(Dialog().queued, c.notice ? 1u : 0u) << "a want raises the owner's notice, a fear none";
    }
}

TEST_F(WantsBarTest, ANewEntrySpinsAtOnceAndAChangeWhileHiddenWaits)
{
    Attach();
    // Off screen: the change waits 2.5 (13 steps) and lands without animation.
    Send(1, WAFTarget::kNewEntry);
    // The slot's text is hidden as soon as the change arrives, although the change itself still
    // has to wait.
    EXPECT_EQ(CountWith(TakeMovieCalls(), "<id>0WAF_text1</id><vis>0</vis><fnt>14</fnt>"), 1u);
    EXPECT_TRUE(TakeSounds().empty());
    // Steps do nothing while the simulation is paused.
    mGlobals->SetGlobal(kGlobalPauseBits, 1);
    // Twenty steps are more than the 13 the wait needs, so an untouched timer can only come from
    // the pause.
    Steps(20);
    EXPECT_FLOAT_EQ(Bar().GetSlot(1).delayTimer, WAFTarget::kDelayTime);
    mGlobals->SetGlobal(kGlobalPauseBits, 0);
    Steps(12);
    EXPECT_GT(Bar().GetSlot(1).delayTimer, 0.0f);
    Steps(1);
    // The timer may end below zero, as the last step can take more than is left: 2.5 less 13 steps
    // of about 0.2.
    EXPECT_LE(Bar().GetSlot(1).delayTimer, 0.0f);
    const Strings landed = TakeMovieCalls();
    EXPECT_EQ(CountWith(landed, "slotmachine"), 0u);
    EXPECT_EQ(CountWith(landed, "<id>0WAF_swf1</id><swffn>q7x_comp_wants_bkgd.swf</swffn>"), 1u);
    EXPECT_TRUE(TakeSounds().empty());
    // A change that lands off screen without animation still raises the notice.
    EXPECT_EQ(Dialog().queued, 1u) << "the new want's notice";

    // A waiting change animates as soon as the bar comes on screen.
    Send(2, WAFTarget::kNewEntry);
    // Three steps use up only part of the wait, so the change is still pending when the bar is
    // shown.
    Steps(3);
    TakeMovieCalls();
    Bar().Show();
    // This Update cuts the rest of the wait to zero and starts the spin. It does not wait for the
    // show tween, whose callback is never sent here.
    Bar().Update();
    EXPECT_EQ(Bar().GetSlot(2).delayTimer, 0.0f);
    EXPECT_FLOAT_EQ(Bar().GetSlot(2).spinTimer, WAFTarget::kSpinTime);
    EXPECT_EQ(CountWith(TakeMovieCalls(), "<id>0WAF_swf2</id><swffn>q7x_comp_wantsfears_slotmachine.swf"), 1u);
    EXPECT_EQ(TakeSounds(), std::vector<u32>{WAFTarget::kSoundSpin});

    // Shown: a new entry spins 0.5 (3 steps) with its sound at once.
    Send(3, WAFTarget::kNewEntry);
    // The bar has been asked for by now, so this change skips the wait that slots 1 and 2 went
    // through.
    EXPECT_EQ(TakeSounds(), std::vector<u32>{WAFTarget::kSoundSpin});
    Steps(2);
    EXPECT_GT(Bar().GetSlot(3).spinTimer, 0.0f);
    TakeMovieCalls();
    Steps(1);
    // The spin timer is set to exactly zero at its end, while the delay timer may be left below
    // it.
    EXPECT_EQ(Bar().GetSlot(3).spinTimer, 0.0f);
    EXPECT_EQ(CountWith(TakeMovieCalls(), "<id>0WAF_swf3</id><swffn>q7x_comp_wants_bkgd.swf"), 1u);
}

TEST_F(WantsBarTest, TheBarSnapsToTheMoodWhenItComesOnScreen)
{
    struct Case {
        f32         mood;
        s32         bar;
        s32         bottom;
        s32         top;
        const char* colour;
        s32         glow;   // percent
    };
    // From bar 57 up, the top mask fits y = 240 - 3.2 x (bar - 50), cut to a whole number: 57
    // gives 217.6, sent as 217, and 100 gives 80. The bottom mask stands at 40 for an empty bar
    // and at -40 in the other rows.
    const Case cases[] = {
        {-50, 57, -40, 217, "0x00ff00", 0},
        {0, 70, -40, 176, "0x00ff00", 0},
        {50, 81, -40, 140, "0x00ff00", 0},
        {100, 100, -40, 80, "0xffffff", 100},
        {-100, 0, 40, 240, "0x00ff00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mood);
        // Each mood needs a fresh host: the bar snaps when it comes on screen, while a bar already
        // shown would tween to the new value.
        Remake();
        Attach();
        SetMood(c.mood);
        ShowBar();
        EXPECT_EQ(Bar().GetBarCurrent(), f32(c.bar));
        // Current and target are equal, so no tween is left for the next step to start.
        EXPECT_EQ(Bar().GetBarTarget(), f32(c.bar));
        const Strings calls = TakeMovieCalls();
        const std::string bottom = std::to_string(c.bottom), top = std::to_string(c.top);
        EXPECT_EQ(CountWith(calls, "<id>0WAF_mask_bottom_maskAdd</id><y>" + bottom +
                                       "</y><id>0WAF_mask_bottom_maskSub</id><y>" + bottom + "</y>"), 1u);
        EXPECT_EQ(CountWith(calls, "<id>0WAF_mask_maskAdd</id><y>" + top + "</y><id>0WAF_mask_maskSub</id><y>" + top +
                                       "</y>"), 1u);
        // A snap is sent as a tween of duration 1 with the callback name 0NO_CALLBACK, so the bar
        // has no completion to wait for.
        EXPECT_EQ(CountWith(calls, std::string("<id>0WAF_fullbar</id><dur>1</dur><method>0</method><cb>0NO_CALLBACK</cb>"
                                               "<clr>") + c.colour), 1u);
        EXPECT_EQ(CountWith(calls, "<id>0WAF_glow</id><dur>1</dur><method>0</method><cb>0NO_CALLBACK</cb><alpha>" +
                                       std::to_string(c.glow) + "</alpha>"), 1u);
    }
}

TEST_F(WantsBarTest, ARisingBarTweensToEachStopAndLightsTheGlowThere)
{
    Attach();
    SetMood(-50);
    ShowBar();
    ASSERT_EQ(Bar().GetBarCurrent(), 57.0f);
    Steps(1);   // the first step takes the selection as seen: nothing moves
    SetMood(50);
    TakeMovieCalls();
    Steps(1);
    // The target is the full 81 at once, but the tween below goes only to y 160, which is bar 75,
    // the first stop on the way.
    EXPECT_EQ(Bar().GetBarTarget(), 81.0f);
    Strings calls = TakeMovieCalls();
    EXPECT_EQ(CountWith(calls, "<id>0WAF_mask_maskAdd</id><dur>141</dur><method>0</method>"
                               "<cb>0WAF_top_tween_complete</cb><y>160</y>"), 1u);
    // Both masks move together, but only maskAdd carries the real callback, so the end of the
    // tween is reported once.
    EXPECT_EQ(CountWith(calls, "<id>0WAF_mask_maskSub</id><dur>141</dur><method>0</method><cb>0NO_CALLBACK</cb><y>160</y>"),
              1u);
    Steps(3);
    EXPECT_EQ(CountWith(TakeMovieCalls(), "0WAF_mask"), 0u) << "one tween at a time";

    // Reporting the end moves the current value to the stop. As 75 is a stop, the glow is lit and
    // has to run its course before the bar goes on.
    Bar().SetVariable("0WAF_top_tween_complete", "");
    EXPECT_EQ(Bar().GetBarCurrent(), 75.0f);
    EXPECT_TRUE(Bar().IsGlowActive());
    EXPECT_EQ(CountWith(TakeMovieCalls(), "<id>0WAF_glow</id><dur>500</dur><method>0</method>"
                                          "<cb>0WAF_glow_full_complete</cb><alpha>100</alpha>"), 1u);
    Bar().SetVariable("0WAF_glow_full_complete", "");
    Bar().Update();
    calls = TakeMovieCalls();
    // Order matters here: the bar's colour is set first, while the glow is at its full, and only
    // then does the glow begin to fade.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("<id>0WAF_fullbar</id><dur>1</dur><method>0</method><cb>0NO_CALLBACK</cb><clr>0x00ff00"),
              std::string::npos);
    EXPECT_NE(calls[1].find("<id>0WAF_glow</id><dur>500</dur><method>0</method><cb>0WAF_glow_away_complete</cb>"
                            "<alpha>0</alpha>"), std::string::npos);
    Steps(1);
    EXPECT_EQ(CountWith(TakeMovieCalls(), "WAF_mask"), 0u) << "the glow is still fading";
    Bar().SetVariable("0WAF_glow_away_complete", "");
    // With the glow gone, the next step starts the second leg, from 75 to the target 81 at y 140.
    Steps(1);
    EXPECT_EQ(CountWith(TakeMovieCalls(), "<id>0WAF_mask_maskAdd</id><dur>69</dur><method>0</method>"
                                          "<cb>0WAF_top_tween_complete</cb><y>140</y>"), 1u);
    Bar().SetVariable("0WAF_top_tween_complete", "");
    EXPECT_EQ(Bar().GetBarCurrent(), 81.0f);
    EXPECT_FALSE(Bar().IsGlowActive());
    EXPECT_EQ(CountWith(TakeMovieCalls(), "WAF_glow"), 0u) << "81 is no stop";
}

TEST_F(WantsBarTest, FromThirtyToNinetyFiveTheBarStopsAtFiftySeventyFiveAndEightySevenWhereTheGlowStays)
{
    Attach();
    // This mood and the next both fit scaled = (mood + 100) x 5: 12.2 x 5 = 61 and 192.4 x 5 =
    // 962. The bar is then cut to a whole number, 30.5 to 30 and 95.06 to 95.
    SetMood(-87.8f);   // scaled 61: bar 5 x 6.1
    ShowBar();
    ASSERT_EQ(Bar().GetBarCurrent(), 30.0f);
    Steps(1);
    SetMood(92.4f);    // scaled 962: bar 87 + 13 x 6.2 / 10
    std::vector<f32> stops;
    // Round 0 is let through because the target still equals the current 30 until the first step
    // reads the new mood. The limit of 8 keeps a bar that never arrives from looping for ever.
    for (s32 round = 0; round < 8 && (round == 0 || Bar().GetBarCurrent() != Bar().GetBarTarget()); ++round) {
        Steps(1);
        const Strings calls = TakeMovieCalls();
        // The callback to answer depends on the mask that moved: the bottom one carries the bar up
        // to 50, the top one from there on.
        if (CountWith(calls, "0WAF_bottom_tween_complete"))
            Bar().SetVariable("0WAF_bottom_tween_complete", "");
        else if (CountWith(calls, "0WAF_top_tween_complete"))
            Bar().SetVariable("0WAF_top_tween_complete", "");
        stops.push_back(Bar().GetBarCurrent());
        // The glow is played to its end here, since a step moves no mask while it fades. The
        // second callback is sent only if a fade was really started.
        if (Bar().IsGlowActive()) {
            Bar().SetVariable("0WAF_glow_full_complete", "");
            Bar().Update();
            if (CountWith(TakeMovieCalls(), "0WAF_glow_away_complete"))
                Bar().SetVariable("0WAF_glow_away_complete", "");
        }
    }
    EXPECT_EQ(stops, (std::vector<f32>{50, 75, 87, 95}));
    EXPECT_FALSE(Bar().IsGlowActive()) << "at 87 the glow stays lit and nothing waits for it";

    // Falling back through 87 puts the glow out.
    SetMood(50);   // 81
    Steps(1);
    // On the way down from 95 to 81 the bar halts at 87 as well, so the first completion leaves it
    // there and not at its target.
    Bar().SetVariable("0WAF_top_tween_complete", "");
    EXPECT_EQ(Bar().GetBarCurrent(), 87.0f);
    // Duration 1 and no callback: the glow is switched off, not faded, and nothing waits for it.
    EXPECT_EQ(CountWith(TakeMovieCalls(), "<id>0WAF_glow</id><dur>1</dur><method>0</method><cb>0NO_CALLBACK</cb>"
                                          "<alpha>0</alpha>"), 1u);
}

TEST_F(WantsBarTest, TextsAnswerBySlotAndTwoPlayersHideThemAndTheCallout)
{
    Attach();
    // The text must not be empty, or the comparison that follows could pass with two empty
    // strings.
    EXPECT_EQ(Narrow(Table().GetSlot(3)->ExpandText(person, true).c_str()).empty(), false);
    EXPECT_EQ(Text(Bar(), "0WAF_Text3"), Narrow(Table().GetSlot(3)->ExpandText(person, true).c_str()));
    // Slot 7 is one past the last. It is asked for directly, so that the null itself is checked.
    char16_t* none = Bar().GetLocalizable("0WAF_Text7");
    EXPECT_EQ(none, nullptr);
    JotViewer::Free(none);
    EXPECT_EQ(Text(Bar(), "0WAF_other"), "");
    EXPECT_EQ(Ask(Bar(), "0WAF_other"), "");
    // One player: the texts fade in on request.
    ShowBar();
    Bar().SetTextVisible(1);
    // The calls are dropped between the request and Update, so the fade counted below can only
    // come from Update.
    TakeMovieCalls();
    Bar().Update();
    EXPECT_EQ(CountWith(TakeMovieCalls(), "<id>0WAF_short_text_container</id><dur>250</dur><method>0</method>"
                                          "<cb>0WAF_text_show_callback</cb><alpha>100</alpha>"), 1u);

    gGameFlowFlags.twoPlayer = 1;
    // The flag has to be set before the host is made again, as the two-player layout belongs to
    // the new host.
    Remake();
    for (s32 p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        Load(Bar(p), p == 0 ? "0WAF_exists" : "1WAF_exists");
        TakeMovieCalls();
        Bar(p).Show();
        Bar(p).SetTextVisible(1);
        Bar(p).Update();
        const Strings calls = TakeMovieCalls();
        const std::string digit = std::to_string(p);
        // Player 1's bar is placed at x 320; for player 0 no x is sent at all.
        const std::string place = p == 1 ? "<x>320</x>" : "";
        EXPECT_EQ(CountWith(calls, "<id>" + digit + "WAF</id><vis>1</vis>" + place + "<id>" + digit +
                                       "WAF_callout_container</id><vis>0</vis>"), 1u);
        EXPECT_EQ(CountWith(calls, "short_text_container"), 0u) << "two players never see the texts";
        Bar(p).SetVariable(p == 0 ? "0WAF_show_callback" : "1WAF_show_callback", "");
        // A second Update, after the bar's tween has ended, gives the text request of
        // SetTextVisible another chance; it still has to be refused.
        Bar(p).Update();
        EXPECT_FALSE(Bar(p).IsTextShown());
    }
}

// The sample disc's database (wants.txt, written as the generator writes it and read by the game's reader): the
// neighbour record draws the person's wants and fears from it, and the selected person's bar holds them, each
// slot's icon the want's own picture of the disc and its background the want's kind.
TEST_F(WantsBarTest, TheSampleDiscsWantsAndFearsFillTheSelectedPersonsBar)
{
    sampledisc::WantsSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadWantsSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    // The bytes are declared before the database read from them, so they are destroyed after it.
    const streamtest::Bytes bytes = source.database.Build();
    // The fixture's own database is dropped first, so that the disc's can take its place as the
    // global one, as the check below confirms.
    book.Drop();
    WantFearDatabase disc(bytes.data(), u32(bytes.size()));
    ASSERT_TRUE(disc.IsLoaded());
    ASSERT_EQ(gWantFearDatabase, &disc);
    // The entries drawn in SetUp came from the fixture's database. They are drawn again from the
    // disc before Attach hands them to the bar.
    n->InitWantsFears();
    Attach();
    ASSERT_TRUE(Bar().IsAttached());
    std::set<u32> pictures;
    for (const sampledisc::HudPictureSource& picture : source.pictures)
        pictures.insert(picture.id);
    std::set<u16> shown;
    for (s32 slot = 0; slot < WAFTarget::kSlots; ++slot) {
        SCOPED_TRACE(slot);
        const WantFear* entry = Table().GetSlot(slot);
        ASSERT_NE(entry, nullptr) << "the disc has wants and fears enough for every slot";
        EXPECT_NE(disc.FindWant(entry->GetWantId()), nullptr);
        EXPECT_EQ(entry->GetDefinition(), disc.GetDefinition(disc.FindWant(entry->GetWantId()), 0));
        // insert reports false for an id already in the set, so a want shown in two slots fails
        // here.
        EXPECT_TRUE(shown.insert(entry->GetWantId()).second) << "each want shows once";
        EXPECT_EQ(entry->IsFear(), slot >= WAFTarget::kFirstFearSlot);
        const u32 icon = UIShaderRegistry::Get()->GetShaderId(("0WAF_shdr" + std::to_string(slot) + "0").c_str());
        EXPECT_EQ(icon, entry->GetIconId());
        // The default icon is ruled out by itself, so a want without a picture of its own cannot
        // pass as one that has it.
        EXPECT_NE(icon, WantFearDatabase::kDefaultIcon);
        EXPECT_EQ(pictures.count(icon), 1u) << "its picture is on the disc";
        // Fear is tested before platinum, so the platinum background is expected only for an entry
        // that is not a fear.
        const s32 background = entry->IsFear() ? WAFTarget::kFear
                               : entry->IsPlatinum() ? WAFTarget::kPlatinum : WAFTarget::kWant;
        EXPECT_EQ(Bar().GetSlot(slot).backgroundKind, background);
    }
    // Without a database the record's entries are all cleared: nothing points into this one when it goes.
    gWantFearDatabase = nullptr;
    n->GetWantsFears().Init();
}

} // namespace waftarget_test
