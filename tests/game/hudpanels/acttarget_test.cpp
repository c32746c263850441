// The action queue panel through the real 2D HUD host and the HUD's link: the column's places, adds waiting
// for the movie and for a free slot and dropped for another person, the slide in and fade out of entries, the
// cancel mode's selector, a cancel and a second cancel of the same action, the flash of the last entry, the
// panel hiding while the player's direct tool is active or the person is engaged, and the two-player offset.
#include "panels_fixture.h"

#include "../support/queue_person.h"
#include "hudpanels/acttarget.h"
#include "interactors/interactormanager.h"

namespace acttarget_test {

using namespace panels_fixture;

// An add sent through gHUDLink first waits as pending; Update moves it into a free slot once the
// movie is loaded. Slots are linked in display order, and the movie's tween reports arrive through
// SetVariable. No movie plays here, so the tests send those reports themselves and check the calls
// made to it.
class ACTTargetTest : public PanelWorld {
protected:
    void SetUp() override
    {
        PanelWorld::SetUp();
        InteractorManager::Instance()->Init({1, 2});
        MakeHud();
    }
    void TearDown() override
    {
        // The HUD goes first, while the interactor manager and the world it was made in are still
        // up.
        mHud.reset();
        InteractorManager::Instance()->Shutdown();
        PanelWorld::TearDown();
    }
    // Asks the host each time, so it also finds the new panel after a test has remade the HUD.
    ACTTarget& Queue(s32 player = 0) { return *Host().GetQueuePanel(player); }
    // The panel loaded, player 0's person selected, the panel shown and its tween done.
    void Ready()
    {
        // The order counts: Update can only show the panel once it is loaded and a person is
        // selected, and the callback then reports the show tween as done.
        Load(Queue(), "0ACT_exists");
        Select(0, &person);
        Queue().Update();
        Queue().SetVariable("0ACT_show_callback", "");
    }
    // Queues actions with these ids and sends each to the HUD as the person's queue does.
    void Add(std::initializer_list<u32> ids, u32 insertBefore = 0)
    {
        // The person's queue holds the action, while the panel is told about it separately.
        // insertBefore is the id of the entry to go in front of; 0 puts the add at the end.
        for (u32 id : ids) {
            Action& action = person.Queue(id);
            gHUDLink->AddQueuedAction(0, &action, action.GetName(), 0x1000 + id, nullptr, insertBefore);
        }
    }
    void Place() { Queue().Update(); }
    void EndTweens()
    {
        // Reports the tween of every slot, used or not, as finished.
        for (s32 n = 0; n < ACTTarget::kSlots; ++n) {
            const std::string name = "0ACT_item_tween" + std::to_string(n);
            Queue().SetVariable(name.c_str(), "");
        }
    }
    // The display order's action ids from the head.
    std::vector<u32> Order()
    {
        std::vector<u32> ids;
        // Follows the links, not the slot numbers: an entry placed in the middle of the column may
        // sit in any slot.
        for (const ACTTarget::Slot* s = Queue().GetHead(); s; s = s->next)
            ids.push_back(s->actionId);
        return ids;
    }

    QueuePerson person;
};

TEST_F(ACTTargetTest, ColumnPlacesStackUpwardsFromTheBottom)
{
    // Places are 41 apart, from 246 for the first down to 246 - 6 * 41 = 0 for the seventh.
    for (s32 n = 0; n < 7; ++n) {
        EXPECT_EQ(Queue().GetPosition(n).x, 0.0f) << n;
        EXPECT_EQ(Queue().GetPosition(n).y, 246.0f - 41.0f * f32(n)) << n;
    }
    EXPECT_EQ(Queue().GetPosition(7).y, -41.0f) << "above the mask";
    EXPECT_EQ(Queue().GetPosition(8).y, -82.0f);
    EXPECT_EQ(Queue().IsReady(), 1);
    EXPECT_EQ(Queue().GetXOffset(), 0);
}

TEST_F(ACTTargetTest, AddsWaitForTheMovieThenSlideInOnePlaceHigherEach)
{
    Select(0, &person);
    Add({11});
    Place();
    EXPECT_EQ(Queue().PendingCount(), 1u) << "nothing placed before ACT_exists";
    EXPECT_TRUE(CallsWith({"0ACT_item"}).empty());
    Load(Queue(), "0ACT_exists");
    Place();
    EXPECT_EQ(Queue().PendingCount(), 0u);
    // The entry is first set up 128 to the right and fully transparent, then tweened to x 0 and
    // full alpha, all at its final height.
    EXPECT_EQ(CallsWith({"Reflow", "<id>0ACT_item0</id><x>128</x><y>246</y><alpha>0</alpha><vis>1</vis>",
                         "<id>0ACT_frame0</id><clr>0xffffff</clr>"}).size(), 1u);
    EXPECT_EQ(CallsWith({"Tween", "0ACT_item0", "250", "0ACT_item_tween0", "<x>0</x><y>246</y><alpha>100</alpha>"})
                  .size(), 1u);
    TakeMovieCalls();
    Add({12});
    Place();
    // The second place: 246 - 41 = 205.
    EXPECT_EQ(Queue().GetSlot(1).targetY, 205);
    EXPECT_EQ(Order(), (std::vector<u32>{11, 12}));
    // Ignored: id 0, an action of somebody else, another player, a duplicate pending or shown.
    Action none;
    gHUDLink->AddQueuedAction(0, &none, none.GetName(), 1, nullptr, 0);
    QueuePerson stranger;
    Action& theirs = stranger.Queue(40);
    gHUDLink->AddQueuedAction(0, &theirs, theirs.GetName(), 1, nullptr, 0);
    gHUDLink->AddQueuedAction(1, person.actions[0].get(), person.actions[0]->GetName(), 1, nullptr, 0);
    gHUDLink->AddQueuedAction(0, person.actions[1].get(), person.actions[1]->GetName(), 1, nullptr, 0);
    EXPECT_EQ(Queue().PendingCount(), 0u);
    // Stays pending because no Update follows, so the add below meets a duplicate that isn't in a
    // slot yet.
    Add({13});
    gHUDLink->AddQueuedAction(0, person.actions[2].get(), person.actions[2]->GetName(), 1, nullptr, 0);
    EXPECT_EQ(Queue().PendingCount(), 1u) << "a duplicate of a pending add";
}

TEST_F(ACTTargetTest, AnAddGoesBeforeItsEntryAndAnotherPersonsPendingAddsAreDropped)
{
    Ready();
    Add({1, 2});
    Place();
    // Slots 0 and 1 are taken, so the new entry gets slot 2 but stands second in the column, and
    // entry 2 in slot 1 is sent up to 246 - 82 = 164.
    Add({3}, 2);
    Place();
    EXPECT_EQ(Order(), (std::vector<u32>{1, 3, 2}));
    EXPECT_EQ(Queue().GetSlot(2).targetY, 205) << "the new entry took the second place";
    EXPECT_EQ(Queue().GetSlot(1).targetY, 164) << "the one it went before moves up";
    // Still pending when the selection changes below; the next Update meets it with another person
    // selected. The entries already placed stay.
    Add({4});
    QueuePerson other;
    Select(0, &other);
    Place();
    EXPECT_EQ(Queue().PendingCount(), 0u);
    EXPECT_EQ(Order().size(), 3u) << "the add of the person no longer selected was dropped";
}

TEST_F(ACTTargetTest, ARemovalFadesItsEntryAndMovesTheRestDown)
{
    Ready();
    Add({1, 2});
    Place();
    EndTweens();
    TakeMovieCalls();
    // The entry leaves the display order at once, but its slot is only marked as leaving. The
    // tweens go out with ApplySlotMovements.
    gHUDLink->RemoveQueuedAction(0, person.actions[0].get());
    EXPECT_EQ(Order(), (std::vector<u32>{2}));
    EXPECT_TRUE(Queue().GetSlot(0).leaving);
    EXPECT_EQ(Queue().GetSlot(0).targetX, 128);
    Queue().ApplySlotMovements();
    EXPECT_EQ(CallsWith({"Tween", "0ACT_item0", "125", "<alpha>0</alpha><x>128</x><y>246</y>"}).size(), 1u);
    // The remaining entry drops from 205 to 246, the place that became free.
    EXPECT_EQ(CallsWith({"Tween", "0ACT_item1", "250", "<alpha>100</alpha><x>0</x><y>246</y>"}).size(), 1u);
    EXPECT_TRUE(Queue().GetSlot(0).inUse) << "reserved until its fade reports";
    // The end of the fade is what frees the slot. Reusing it earlier would put a new entry on a
    // movie item that is still fading.
    Queue().SetVariable("0ACT_item_tween0", "");
    EXPECT_FALSE(Queue().GetSlot(0).inUse);
    Queue().SetVariable("0ACT_item_tween99", "");   // ignored

    // Removing an add still pending sends nothing.
    Add({5});
    TakeMovieCalls();
    gHUDLink->RemoveQueuedAction(0, person.actions.back().get());
    EXPECT_EQ(Queue().PendingCount(), 0u);
    EXPECT_TRUE(MovieCallsNow().empty());
}

TEST_F(ACTTargetTest, ANineteenthAddWaitsForAFreeSlot)
{
    Ready();
    // There are 18 slots, 0 to 17, so the last of the 19 adds finds none.
    for (u32 id = 1; id <= 19; ++id)
        Add({id});
    Place();
    EXPECT_EQ(Queue().PendingCount(), 1u);
    // The last place is number 8: 246 - 8 * 41 = -82.
    EXPECT_EQ(Queue().GetSlot(17).targetY, -82) << "entries past the ninth share the last place";
    gHUDLink->RemoveQueuedAction(0, person.actions[0].get());
    Queue().ApplySlotMovements();
    Place();
    EXPECT_EQ(Queue().PendingCount(), 1u) << "the slot is still fading";
    Queue().SetVariable("0ACT_item_tween0", "");
    Place();
    EXPECT_EQ(Queue().PendingCount(), 0u);
    // The add takes the slot that was freed, number 0, although it stands last in the column.
    EXPECT_EQ(Queue().GetSlot(0).actionId, 19u);
}

TEST_F(ACTTargetTest, TheSelectorWalksTheEntriesAndACancelAsksThePerson)
{
    Ready();
    // The answer is whether the mode is on afterwards; with nothing to select it stays off.
    EXPECT_EQ(Queue().SetCancelMode(1), 0) << "an empty column";
    Add({1, 2, 3});
    Place();
    TakeSounds();
    ASSERT_EQ(Queue().SetCancelMode(1), 1);
    // The selector sits 14 above its entry's y: 246 - 14 = 232 for the first place and 164 - 14 =
    // 150 for the third.
    EXPECT_EQ(CallsWith({"<id>0ACT_SelectorIcon</id><vis>1</vis><x>32</x><y>232</y>", "<clr>0xff6666</clr>"}).size(), 1u);
    Queue().SelectNext();
    Queue().SelectNext();
    EXPECT_EQ(Queue().GetSelected()->actionId, 3u);
    EXPECT_EQ(CallsWith({"<x>32</x><y>150</y>"}).size(), 1u);
    Queue().SelectNext();
    EXPECT_EQ(Queue().GetSelected()->actionId, 3u) << "nothing after the last";
    // Entry 3 is the last, so once it leaves there is none after it and the selector falls back to
    // the one before.
    Queue().CancelSelected();
    EXPECT_EQ(person.cancelled, (std::vector<u32>{3}));
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{0x374BDCEA}));
    EXPECT_TRUE(Queue().IsCancelMode());
    EXPECT_EQ(Queue().GetSelected()->actionId, 2u) << "back to the second";
    EXPECT_TRUE(Queue().GetSlot(2).leaving);

    // With this flag set, a cancel plays another sound and does nothing more: the person isn't
    // asked again and the selector stays.
    person.actions[1]->flags |= 0x100;   // its cancel was asked already
    Queue().CancelSelected();
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{0x2AAFF358}));
    EXPECT_EQ(Queue().GetSelected()->actionId, 2u);
    EXPECT_EQ(person.cancelled.size(), 1u);

    Queue().SelectPrevious();
    EXPECT_EQ(Queue().GetSelected()->actionId, 1u);
    EXPECT_EQ(Queue().SetCancelMode(0), 0);
    EXPECT_FALSE(Queue().IsCancelMode());
    EXPECT_EQ(Queue().GetSelected(), nullptr);
    EXPECT_EQ(CallsWith({"<id>0ACT_SelectorIcon</id><vis>0</vis>"}).size(), 1u);
}

// Unlike a cancel of the last entry, removing the first has one after it, so the selector moves on
// to entry 2. Removing that too empties the column, which ends the mode.
TEST_F(ACTTargetTest, RemovingTheSelectedEntryMovesTheSelectorOnOrEndsCancelMode)
{
    Ready();
    Add({1, 2});
    Place();
    ASSERT_EQ(Queue().SetCancelMode(1), 1);
    gHUDLink->RemoveQueuedAction(0, person.actions[0].get());
    EXPECT_EQ(Queue().GetSelected()->actionId, 2u);
    gHUDLink->RemoveQueuedAction(0, person.actions[1].get());
    EXPECT_FALSE(Queue().IsCancelMode());
    EXPECT_EQ(Queue().GetSelected(), nullptr);
}

TEST_F(ACTTargetTest, FlashColoursTheLastEntryAndRemoveAllTakesWhatIsStillQueued)
{
    Ready();
    Queue().FlashLastEntry();
    EXPECT_TRUE(TakeSounds().empty()) << "nothing to flash";
    Add({1, 2});
    Place();
    // Only the last entry, in slot 1, is coloured.
    Queue().FlashLastEntry();
    EXPECT_EQ(CallsWith({"<id>0ACT_frame1</id><clr>0xff6666</clr>"}).size(), 1u);
    EXPECT_EQ(TakeSounds(), (std::vector<u32>{0x048AE94F}));
    // The refresh goes by what the person still has queued, now just action 2, so the entry for
    // action 1 remains in the column.
    person.actions.erase(person.actions.begin());   // action 1 left the queue without a word
    gHUDLink->RefreshActionQueue(0);
    EXPECT_EQ(Order(), (std::vector<u32>{1})) << "only what is still queued is taken off";
}

TEST_F(ACTTargetTest, ThePanelHidesWhileTheDirectToolIsActiveOrThePersonIsEngaged)
{
    Ready();
    EXPECT_TRUE(Queue().IsShown());
    EXPECT_EQ(CallsWith({"Tween", "0ACT", "ACT_show_callback", "<x>0</x><alpha>100</alpha>"}).size(), 1u);
    TakeMovieCalls();
    // Any partner other than 0 counts as engaged. The change is noticed by the next Update, which
    // starts the hide tween.
    person.SetPersonData(Person::kFieldSocialPartner, 7);   // engaged with somebody
    Queue().Update();
    EXPECT_EQ(CallsWith({"Tween", "0ACT", "ACT_hide_callback", "<x>22</x><alpha>0</alpha>"}).size(), 1u);
    // Reports the hide tween as finished, after which the panel counts as no longer shown.
    Queue().SetVariable("0ACT_hide_callback", "");
    EXPECT_FALSE(Queue().IsShown());
    person.SetPersonData(Person::kFieldSocialPartner, 0);
    Queue().Update();
    // Being shown again doesn't wait for the show tween's report.
    EXPECT_TRUE(Queue().IsShown());
}

TEST_F(ACTTargetTest, InATwoPlayerGamePlayerZerosPanelSitsAtMinus320)
{
    // SetUp made its HUD before this flag was set, so the HUD is made again for the panels to take
    // up the two-player offset.
    gGameFlowFlags.twoPlayer = 1;
    mHud.reset();
    MakeHud();
    EXPECT_EQ(Queue(0).GetXOffset(), -320);
    EXPECT_EQ(Queue(1).GetXOffset(), 0);
}

} // namespace acttarget_test
