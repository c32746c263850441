// The action queue (ring, HUD mirror, shown entries) and the person's rules on it (adding with priorities and
// the shown-entry limit, front actions, cancelling, running at once, interrupting), over a fake person.
#include "simulator/people/actionqueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/action_fixture.h"

namespace actionqueue_test {

using namespace actiontest;

// A person as the rules see it: plain person data, motives and running flag, and a record of every tree
// run at once (with the running priority and the immediate action at that moment).
class FakeOwner : public ActionQueueOwner {
public:
    // A snapshot taken when a tree is run. The priority and the immediate action must be captured
    // here because both are put back once the run is over, and the arguments are copied since only
    // a pointer to them comes in.
    struct Run {
        TreeSource* source;
        s16 stackObject;
        s16 tree;
        s16 arguments[4];
        s16 priorityDuring;
        Action* immediate;
    };

    WorldObjectImpl* GetQueueOwnerObject() override { return object; }
    // Reads outside the 80 fields answer 0 and writes there are dropped, so an index out of range
    // cannot damage the neighbouring members. The tests below use field 33, the running priority,
    // and field 71, which forbids interrupting when it is 1.
    s16  GetQueueOwnerPersonData(u32 index) const override { return index < 80 ? data[index] : 0; }
    void SetQueueOwnerPersonData(u32 index, s16 value) override
    {
        if (index < 80)
            data[index] = value;
    }
    f32  GetQueueOwnerMotive(u32 index) const override { return index < 16 ? motives[index] : 0.0f; }
    bool IsQueueOwnerRunning() const override { return running; }
    bool RunQueueOwnerTreeImmediate(TreeSource* source, s16 stackObject, s16 tree, const s16 arguments[4]) override
    {
        // The record is made before the hook runs, so it shows the state the rules prepared and
        // not what the hook does to it.
        runs.push_back({source, stackObject, tree, {arguments[0], arguments[1], arguments[2], arguments[3]},
                        data[33], PersonActionRules::GetImmediateAction()});
        // The hook stands in for what a tree might do while it runs, such as changing the priority
        // or queueing further actions.
        if (duringRun)
            duringRun();
        return true;
    }

    WorldObjectImpl* object = nullptr;
    s16  data[80] = {};
    f32  motives[16] = {};
    bool running = false;
    std::vector<Run> runs;
    std::function<void()> duringRun;
};

// Goes by the stored length and yields a type that can be compared with a literal.
std::u16string Text(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

// Joins a real queue and real rules with the fake person. Put writes straight into the queue to
// set up a state, while the rules object is what a test then exercises on that state.
class QueueTest : public ActionFixture {
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        owner.object = &person;
    }

    // Without an object given the action is aimed at the fixture's target. The flags are added to
    // those the constructor may have set instead of replacing them.
    Action Make(s32 id, s32 priority, u32 flags = 0, WorldObject* on = nullptr)
    {
        Action action(&person, on ? on : &target, id, priority);
        action.flags |= flags;
        return action;
    }
    // Stores an action as it is (no rules); answers its unique id.
    u32 Put(s32 id, s32 priority, u32 flags = 0, WorldObject* on = nullptr)
    {
        EXPECT_TRUE(queue.Append(Make(id, priority, flags, on)));
        // The id has to be read back from the queue: the queue numbers its own copy, and the
        // action passed in stays as it was.
        return queue.GetEntry(queue.Count() - 1)->uniqueId;
    }
    std::vector<s32> Priorities() const
    {
        std::vector<s32> all;
        for (s32 i = 0; i < queue.Count(); ++i)
            all.push_back(queue.GetEntry(i)->priority);
        return all;
    }
    std::vector<s32> Interactions() const
    {
        std::vector<s32> all;
        for (s32 i = 0; i < queue.Count(); ++i)
            all.push_back(queue.GetEntry(i)->interaction);
        return all;
    }
    // Counts the runs of event 4 in an object's log, the event an entry's target gets when the
    // rules drop the entry. The log keeps growing over the cases of a test, so expected numbers
    // are totals.
    s32 RemovedEvents(const RecordingObject& object) const
    {
        s32 n = 0;
        for (const std::string& line : object.log)
            n += line == "RunEventTree 4" ? 1 : 0;
        return n;
    }

    ActionQueue queue;
    FakeOwner owner;
    // Declared after the queue and the owner, so both are complete when the rules are built on
    // them and are destroyed only after the rules.
    PersonActionRules rules{queue, owner};
};

// ---- The ring ----

TEST_F(QueueTest, EntriesShiftByCopyingAroundTheRingUpToTen)
{
    // Move the head to ring slot 8, so that the entries below wrap past slot 9.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(queue.Append(Action()) && queue.RemoveAt(0));
    // The queue is empty again, but the head counter stands at 8. The four entries that follow
    // take ring slots 8, 9, 0 and 1, so every shift below crosses the wrap.
    ASSERT_EQ(queue.Count(), 0);
    Put(kEat, 1);
    Put(kChat, 2);
    ASSERT_TRUE(queue.InsertAt(Make(kKeep, 3), 1));
    // Inserting at position 0 moves the entries behind it towards the tail; the head counter does
    // not step back.
    ASSERT_TRUE(queue.InsertAt(Make(kOwn, 4), 0));
    EXPECT_EQ(Interactions(), (std::vector<s32>{kOwn, kEat, kKeep, kChat}));
    EXPECT_EQ(queue.GetHeadCounter(), 8u);
    // The counters keep running and are not wrapped at ten: 12 minus 8 gives the four entries, and
    // only the ring slot is taken modulo 10.
    EXPECT_EQ(queue.GetTailCounter(), 12u);

    EXPECT_FALSE(queue.InsertAt(Make(kEat, 5), 5)) << "beyond the tail";
    EXPECT_FALSE(queue.InsertAt(Make(kEat, 5), -1));
    EXPECT_FALSE(queue.RemoveAt(4));
    EXPECT_FALSE(queue.RemoveAt(-1));

    // Removing from the middle pulls the later entries forward and moves the tail, while removing
    // the first entry moves the head. Code that holds a position must therefore expect it to name
    // another entry after any removal.
    ASSERT_TRUE(queue.RemoveAt(2));   // the later entries close up; the head stays
    EXPECT_EQ(Interactions(), (std::vector<s32>{kOwn, kEat, kChat}));
    EXPECT_EQ(queue.GetHeadCounter(), 8u);
    ASSERT_TRUE(queue.RemoveAt(0));   // the head moves on
    EXPECT_EQ(Interactions(), (std::vector<s32>{kEat, kChat}));
    EXPECT_EQ(queue.GetHeadCounter(), 9u);

    while (queue.Count() < 10)
        Put(kChat, 0);
    // A full queue refuses both ways of adding and keeps its contents, so callers have to look at
    // the answer.
    EXPECT_FALSE(queue.Append(Make(kEat, 9))) << "ten entries are the most";
    EXPECT_FALSE(queue.InsertAt(Make(kEat, 9), 0));
    EXPECT_EQ(queue.Count(), 10);
    EXPECT_EQ(queue.GetEntry(0)->interaction, kEat);
    EXPECT_EQ(queue.GetEntry(10), nullptr);
}

TEST_F(QueueTest, AStoredEntryIsACopyWithAnIdOfItsOwn)
{
    Action given = Make(kEat, 50);
    // Values the queue must not take over: a queue word left from elsewhere is stored as 0, and an
    // id of 0 asks for a fresh one.
    given.queueWord = 5;
    given.uniqueId = 0;
    ASSERT_TRUE(queue.Append(given));
    Action loaded = Make(kChat, 50);
    loaded.uniqueId = 500;   // as a loaded action: its id stays
    ASSERT_TRUE(queue.Append(loaded));

    EXPECT_EQ(given.uniqueId, 0u) << "the caller's action is not changed";
    EXPECT_EQ(queue.GetEntry(0)->uniqueId, 1u);
    EXPECT_EQ(queue.GetEntry(0)->queueWord, 0u);
    EXPECT_EQ(queue.GetEntry(1)->uniqueId, 500u);

    // Init empties the queue and also leaves it detached, so a test that wants HUD calls has to
    // attach again afterwards.
    queue.Init();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_TRUE(queue.IsDetached());
}

// ---- The HUD mirror ----

TEST_F(QueueTest, ShownEntriesReachTheAttachedHudQueueWithTheirIcons)
{
    // Attaching starts with a refresh of the HUD queue; there is nothing to add yet.
    queue.Attach(0);
    EXPECT_FALSE(queue.IsDetached());
    EXPECT_EQ(queue.GetHudQueue(), 0);
    ASSERT_EQ(hud.queueCalls.size(), 1u);
    EXPECT_EQ(hud.queueCalls[0].kind, RecordingHUDLink::QueueCall::kRefresh);
    EXPECT_EQ(hud.queueCalls[0].queue, 0);

    // The cases are not independent: each appends one more entry to the same queue, so row n ends
    // up at position n. The checks after the loop rely on these positions.
    struct Case {
        const char* what;
        u32 flags;
        WorldObject* icon;
        bool sent;
    } cases[] = {
        {"shown", 0, &target, true},
        {"hidden", Action::kFlagHidden, &target, false},
        {"front, not the head", Action::kFlagFront, &target, false},
        {"no icon object", 0, nullptr, false},
        {"an icon object without an icon", 0, &noIcon, false},
        {"another object", 0, &other, true},
    };
    for (const Case& c : cases) {
        hud.queueCalls.clear();
        Action action = Make(kEat, 50, c.flags);
        action.SetIconObject(c.icon);
        ASSERT_TRUE(queue.Append(action)) << c.what;
        const s32 position = queue.Count() - 1;
        // Being shown depends on the flags and on having an icon object. The object without an
        // icon passes here and yet nothing is sent for it, because the HUD call also needs an
        // actual icon.
        EXPECT_EQ(queue.IsEntryShown(position), c.icon != nullptr && c.flags == 0) << c.what;
        ASSERT_EQ(hud.queueCalls.size(), c.sent ? 1u : 0u) << c.what;
        if (!c.sent)
            continue;
        const RecordingHUDLink::QueueCall& call = hud.queueCalls[0];
        EXPECT_EQ(call.kind, RecordingHUDLink::QueueCall::kAdd) << c.what;
        EXPECT_EQ(call.queue, 0) << c.what;
        EXPECT_EQ(call.action, queue.GetEntry(position)) << c.what;
        EXPECT_EQ(call.name, u"Eat") << c.what;
        EXPECT_EQ(call.iconId, 1000u + u32(c.icon->GetObjectId())) << c.what;
        EXPECT_EQ(call.shownId, queue.GetEntry(position)->uniqueId) << c.what;
    }

    // The shown id of a position is the next shown entry's: the front entry at 2 names the one at 4.
    EXPECT_EQ(queue.GetShownEntryId(1), queue.GetEntry(4)->uniqueId);
    // Positions 1 to 3 are hidden, front and without an icon object. The search goes towards the
    // tail, and position 4 is the first that counts as shown. Beyond the last entry the answer is
    // 0.
    EXPECT_EQ(queue.GetShownEntryId(2), queue.GetEntry(4)->uniqueId);
    EXPECT_EQ(queue.GetShownEntryId(6), 0u);

    // Removing an entry takes it out of the HUD; detaching re-reads the queue and leaves it.
    hud.queueCalls.clear();
    // The entry removed here was hidden and had not been sent to the HUD. The removal is reported
    // all the same.
    ASSERT_TRUE(queue.RemoveAt(1));
    ASSERT_EQ(Calls(RecordingHUDLink::QueueCall::kRemove).size(), 1u);
    EXPECT_EQ(Calls(RecordingHUDLink::QueueCall::kRemove)[0].queue, 0);
    queue.Detach();
    EXPECT_TRUE(queue.IsDetached());
    EXPECT_EQ(queue.GetHudQueue(), ActionQueue::kNoHudQueue);
    ASSERT_EQ(Calls(RecordingHUDLink::QueueCall::kRefresh).size(), 1u);
    EXPECT_EQ(Calls(RecordingHUDLink::QueueCall::kRefresh)[0].queue, 0);
    hud.queueCalls.clear();
    queue.Detach();
    EXPECT_TRUE(hud.queueCalls.empty()) << "a detached queue has nothing to leave";
}

TEST_F(QueueTest, AttachingShowsEveryShownEntryInOrderOnlyWhenThePlayersQueueIsReady)
{
    // All entries are put in before any HUD exists, so the calls counted at the end can only come
    // from attaching.
    gHUDLink = nullptr;
    Put(kEat, 50);
    Put(kChat, 50, Action::kFlagHidden);
    Put(kKeep, 50, 0, &other);
    queue.Attach(1);
    EXPECT_TRUE(queue.IsDetached()) << "no HUD";

    gHUDLink = &hud;
    // The link exists but the player's queue is not ready. Attaching has to fail without a single
    // call, not even the refresh.
    hud.queueReady[1] = false;
    queue.Attach(1);
    EXPECT_TRUE(queue.IsDetached());
    EXPECT_TRUE(hud.queueCalls.empty());

    hud.queueReady[1] = true;
    queue.Attach(1);
    EXPECT_EQ(queue.GetHudQueue(), 1);
    // One refresh and two additions; the hidden entry in the middle is left out and the order of
    // the rest is kept.
    ASSERT_EQ(hud.queueCalls.size(), 3u);
    EXPECT_EQ(hud.queueCalls[0].kind, RecordingHUDLink::QueueCall::kRefresh);
    EXPECT_EQ(hud.queueCalls[1].iconId, 1000u + kTargetId);
    EXPECT_EQ(hud.queueCalls[2].iconId, 1000u + kOtherId);
    EXPECT_EQ(hud.queueCalls[2].queue, 1);
}

TEST_F(QueueTest, AQueueNeverAttachedPostsToTheIgnoredQueueNumberOnceAHudExists)
{
    Put(kEat, 50);
    // A queue that was only constructed does not count as detached, unlike one after Init or a
    // failed Attach. Its additions are therefore posted, under the number that stands for no HUD
    // queue.
    EXPECT_FALSE(queue.IsDetached());
    ASSERT_EQ(hud.queueCalls.size(), 1u);
    EXPECT_EQ(hud.queueCalls[0].queue, ActionQueue::kNoHudQueue);
}

// Removing the head uncovers the next entry only if the head itself was shown: the follower then
// loses its hidden flag and is added to the HUD. Its front flag does not matter any longer, since
// that keeps an entry out of view only behind the head.
TEST_F(QueueTest, AFrontActionBehindARemovedShownHeadIsRevealed)
{
    struct Case {
        const char* what;
        u32 headFlags;
        bool revealed;
    } cases[] = {{"shown head", 0, true}, {"hidden head", Action::kFlagHidden, false}};
    for (const Case& c : cases) {
        queue.Init();
        queue.Attach(0);
        Put(kEat, 50, c.headFlags);
        Put(kChat, 50, Action::kFlagFront | Action::kFlagHidden);
        hud.queueCalls.clear();
        ASSERT_TRUE(queue.RemoveAt(0));
        EXPECT_EQ((queue.GetEntry(0)->flags & Action::kFlagHidden) == 0, c.revealed) << c.what;
        EXPECT_EQ(queue.IsEntryShown(0), c.revealed) << c.what;
        EXPECT_EQ(Calls(RecordingHUDLink::QueueCall::kAdd).size(), c.revealed ? 1u : 0u) << c.what;
    }
}

TEST_F(QueueTest, RunsOfOneUniqueIdAmongTheShownEntriesCountOnce)
{
    // Leaving out the hidden and front entries gives 7, 7, 8, 8, 10: three runs. The ids are
    // preset, and Append keeps any id that is not 0, which is how several entries can share one.
    const struct {
        u32 id;
        u32 flags;
    } entries[] = {{7, 0}, {7, 0}, {8, 0}, {9, Action::kFlagHidden}, {8, 0}, {9, Action::kFlagFront}, {10, 0}};
    for (const auto& e : entries) {
        Action action = Make(kChat, 50, e.flags);
        action.uniqueId = e.id;
        ASSERT_TRUE(queue.Append(action));
    }
    EXPECT_EQ(queue.CountShownEntries(), 3) << "7, 8 (twice around a hidden 9), 10";
    EXPECT_EQ(queue.GetShownEntryId(3), 8u);
    EXPECT_EQ(queue.GetShownEntryId(5), 10u);
}

TEST_F(QueueTest, AnEntrysIconAndNameCanBeChanged)
{
    queue.Attach(0);
    Put(kEat, 50);
    hud.queueCalls.clear();
    EXPECT_FALSE(queue.SetEntryIcon(1, &other));
    // Setting the icon object that is already there succeeds but sends nothing, which spares the
    // HUD a needless update.
    EXPECT_TRUE(queue.SetEntryIcon(0, &target));
    EXPECT_TRUE(hud.queueCalls.empty()) << "the same object changes nothing";
    EXPECT_TRUE(queue.SetEntryIcon(0, &other));
    ASSERT_EQ(hud.queueCalls.size(), 1u);
    EXPECT_EQ(hud.queueCalls[0].iconId, 1000u + kOtherId);
    // An entry without an icon object is no longer shown, so the HUD is told to remove it. The
    // entry itself stays in the queue.
    EXPECT_TRUE(queue.SetEntryIcon(0, nullptr));
    ASSERT_EQ(hud.queueCalls.size(), 2u);
    EXPECT_EQ(hud.queueCalls[1].kind, RecordingHUDLink::QueueCall::kRemove);

    EXPECT_FALSE(queue.SetEntryName(RefWString(u"Nap"), 1));
    EXPECT_TRUE(queue.SetEntryName(RefWString(u"Nap"), 0));
    EXPECT_EQ(Text(queue.GetEntry(0)->GetName()), u"Nap");
    // The flag marks the name as set by hand, apart from the one that comes with the interaction.
    EXPECT_NE(queue.GetEntry(0)->flags & Action::kFlagNamed, 0u);
}

// ---- Adding ----

TEST_F(QueueTest, ARepeatOfAnInteractionThatForbidsRepeatsIsStoredOnce)
{
    // A repeat is judged against the last entry alone, by interaction and object: eat, chat, eat
    // is accepted although eat is already queued. All priorities are equal, so no entry is dropped
    // for priority and the counts show this rule by itself.
    struct Case {
        const char* what;
        std::vector<std::pair<s32, WorldObject*>> queued;
        std::vector<bool> stored;
    } cases[] = {
        {"no repeats", {{kEat, &target}, {kEat, &target}}, {true, false}},
        {"repeatable", {{kChat, &target}, {kChat, &target}}, {true, true}},
        {"another icon object", {{kEat, &target}, {kEat, &other}}, {true, true}},
        {"not the last entry", {{kEat, &target}, {kChat, &target}, {kEat, &target}}, {true, true, true}},
    };
    for (const Case& c : cases) {
        queue.Init();
        for (size_t i = 0; i < c.queued.size(); ++i) {
            Action action = Make(c.queued[i].first, 50, 0, c.queued[i].second);
            EXPECT_EQ(rules.QueueAction(action), c.stored[i]) << c.what << " " << i;
        }
        s32 stored = 0;
        for (bool s : c.stored)
            stored += s ? 1 : 0;
        EXPECT_EQ(queue.Count(), stored) << c.what;
    }
    Action none(&person, &target, 999, 50);
    EXPECT_FALSE(rules.QueueAction(none)) << "an action without an interaction";
}

TEST_F(QueueTest, SixShownEntriesRefuseAnEqualActionAndYieldToAHigherOne)
{
    // With six entries shown a new action must outrank them to get in. At 101 it drops all six,
    // leaving 1 entry, or five when the head is running, leaving 2. A front action is refused even
    // at 200, and a kept one gets in as a seventh entry that is hidden.
    struct Case {
        const char* what;
        bool running;
        s32 id;
        s32 priority;
        u32 flags;
        bool stored;
        s32 count;        // entries afterwards
        bool hidden;      // the new action was stored hidden
    } cases[] = {
        {"equal priority", false, kChat, 100, 0, false, 6, false},
        {"higher priority", false, kChat, 101, 0, true, 1, false},
        {"higher priority, one running", true, kChat, 101, 0, true, 2, false},
        {"a front action never makes room", false, kChat, 200, Action::kFlagFront, false, 6, false},
        {"a kept action is stored hidden", false, kKeep, 100, 0, true, 7, true},
    };
    for (const Case& c : cases) {
        queue.Init();
        owner.running = c.running;
        // Put bypasses the rules and gives each entry its own id, so the six count separately;
        // entries sharing an id would count as one.
        for (int i = 0; i < 6; ++i)
            Put(kChat, 100);
        ASSERT_EQ(queue.CountShownEntries(), 6);
        Action action = Make(c.id, c.priority, c.flags);
        EXPECT_EQ(rules.QueueAction(action), c.stored) << c.what;
        EXPECT_EQ(queue.Count(), c.count) << c.what;
        if (c.stored) {
            const Action* last = queue.GetEntry(queue.Count() - 1);
            EXPECT_EQ(last->priority, c.priority) << c.what;
            EXPECT_EQ((last->flags & Action::kFlagHidden) != 0, c.hidden) << c.what;
        }
    }
    // Six entries were dropped in the second case and five in the third. Refused actions and the
    // queue's Init run no event, otherwise the total would be higher.
    EXPECT_EQ(RemovedEvents(target), 6 + 5) << "every entry dropped for priority runs the target's event 4";
}

TEST_F(QueueTest, ANewActionRemovesTheWaitingOnesOfLowerPriorityButNotKeptOnes)
{
    owner.running = true;
    // The head runs at 40, less than the new 60, and must stay. Of the others only the two plain
    // entries at 50 go: 60 is equal, not lower, and the entry at 50 in between is a kept one.
    Put(kChat, 40);   // running: never dropped by priority
    Put(kChat, 70);
    Put(kChat, 60);
    Put(kChat, 50);
    Put(kKeep, 50);
    Put(kChat, 50);
    Action action = Make(kChat, 60);
    ASSERT_TRUE(rules.QueueAction(action));
    EXPECT_EQ(Priorities(), (std::vector<s32>{40, 70, 60, 50, 60}));
    EXPECT_EQ(Interactions(), (std::vector<s32>{kChat, kChat, kChat, kKeep, kChat}));
    EXPECT_EQ(RemovedEvents(target), 2);

    // Without kept entries the waiting priorities never rise towards the tail.
    queue.Init();
    // Traced by the waiting part: 80; 80 50; 80 60, where 60 pushes out 50; 90 clears both; then
    // 90 55 55; and 70 leaves 90 70. The head stays at 50 throughout.
    const s32 sequence[] = {50, 80, 50, 60, 90, 55, 55, 70};
    for (s32 priority : sequence) {
        Action next = Make(kChat, priority);
        ASSERT_TRUE(rules.QueueAction(next)) << priority;
        const std::vector<s32> now = Priorities();
        // The comparison starts with the second waiting entry, because the running head may well
        // have a lower priority than what waits behind it.
        for (size_t i = 2; i < now.size(); ++i)
            EXPECT_GE(now[i - 1], now[i]) << "after " << priority;
    }
}

TEST_F(QueueTest, FrontActionsGoRightAfterTheRunningOne)
{
    // A front action goes behind the running entry, or to position 0 when nothing runs. The
    // at-head flag puts it before even a running one.
    struct Case {
        const char* what;
        bool running;
        u32 flags;
        s32 position;
    } cases[] = {
        {"front", true, Action::kFlagFront, 1},
        {"queued as front", true, Action::kFlagQueuedAsFront, 1},
        {"front, nothing running", false, Action::kFlagFront, 0},
        {"at the head", true, Action::kFlagAtHead, 0},
    };
    for (const Case& c : cases) {
        queue.Init();
        owner.running = c.running;
        Put(kChat, 90);
        Put(kChat, 80);
        Put(kChat, 10);
        // Priority 20 is above the 10 waiting last, so an ordinary action would drop that entry.
        // For these flags the rule is not applied and all three stay.
        Action action = Make(kOwn, 20, c.flags);
        ASSERT_TRUE(rules.QueueAction(action)) << c.what;
        EXPECT_EQ(queue.Count(), 4) << c.what << ": nothing is dropped for a front action";
        EXPECT_EQ(queue.GetEntry(c.position)->interaction, kOwn) << c.what;
    }

    // A front action asking for it takes the running action's display name.
    queue.Init();
    owner.running = true;
    Put(kEat, 90);
    // The name is copied when the action is queued, so the entry at position 1 reads like the
    // running action although its interaction is another.
    Action named = Make(kOwn, 20, Action::kFlagFront | Action::kFlagTakesRunningName);
    ASSERT_TRUE(rules.QueueAction(named));
    EXPECT_EQ(Text(queue.GetEntry(1)->GetName()), u"Eat");
}

// ---- Cancelling ----

TEST_F(QueueTest, CancellingTheRunningKeptActionOnlyMarksIt)
{
    owner.running = true;
    owner.data[33] = 80;
    const u32 running = Put(kKeep, 80);
    EXPECT_TRUE(rules.CancelAction(running));
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_NE(queue.GetEntry(0)->flags & Action::kFlagCancelRequested, 0u);
    EXPECT_EQ(owner.data[33], 80) << "a kept action keeps its priority";
    // The request stays on the entry as a mark, but it must not stop an interaction that asked to
    // be kept.
    EXPECT_FALSE(rules.ShouldInterrupt()) << "a cancel request on a kept action is no reason";
    EXPECT_EQ(RemovedEvents(target), 0);
}

TEST_F(QueueTest, CancellingTheRunningActionAsksForAnInterruptOrQueuesTheIdleInteraction)
{
    // Both cases mark the running entry and lower the running priority to 0. If field 71 forbids
    // interrupting, the mark alone would not end the action, so the idle interaction is queued
    // behind it as well.
    struct Case {
        const char* what;
        s16 noInterrupt;
        bool idleQueued;
    } cases[] = {{"interruptible", 0, false}, {"never interrupted", 1, true}};
    for (const Case& c : cases) {
        queue.Init();
        owner.running = true;
        owner.data[33] = 80;
        owner.data[71] = c.noInterrupt;
        const u32 running = Put(kChat, 80);
        EXPECT_TRUE(rules.CancelAction(running)) << c.what;
        EXPECT_NE(queue.GetEntry(0)->flags & Action::kFlagCancelRequested, 0u) << c.what;
        EXPECT_EQ(owner.data[33], 0) << c.what;
        ASSERT_EQ(queue.Count(), c.idleQueued ? 2 : 1) << c.what;
        if (c.idleQueued) {
            const Action* idle = queue.GetEntry(1);
            // The idle action is aimed at the person itself. Without an icon object it does not
            // appear in the HUD, so the player sees no extra entry.
            EXPECT_EQ(idle->interaction, kIdle);
            EXPECT_EQ(idle->GetTargetObject(), &person);
            EXPECT_EQ(idle->GetStackObject(), &person);
            EXPECT_EQ(idle->GetIconObject(), nullptr);
            EXPECT_EQ(idle->priority, 50);
        }
    }
}

TEST_F(QueueTest, CancellingAnotherEntryRemovesItUnlessKept)
{
    owner.running = true;
    Put(kChat, 90);
    const u32 waiting = Put(kChat, 80);
    const u32 kept = Put(kKeep, 70);
    EXPECT_FALSE(rules.CancelAction(12345));
    // For a kept entry success means it was marked, not removed: the count stays at 3. An unknown
    // id is the case that answers false.
    EXPECT_TRUE(rules.CancelAction(kept));
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.GetEntry(2)->flags & Action::kFlagCancelRequested, Action::kFlagCancelRequested);
    EXPECT_TRUE(rules.CancelAction(waiting));
    EXPECT_EQ(Interactions(), (std::vector<s32>{kChat, kKeep}));
    EXPECT_EQ(RemovedEvents(target), 1);

    // With nothing running the head is waiting too.
    owner.running = false;
    // The same entry at position 0 would only have been marked while it was running. Now it is
    // removed like any waiting one.
    EXPECT_TRUE(rules.CancelAction(queue.GetEntry(0)->uniqueId));
    EXPECT_EQ(Interactions(), (std::vector<s32>{kKeep}));
    // Unlike CancelAction this takes out a kept entry too, and the target still gets its event,
    // the third in all.
    EXPECT_TRUE(rules.RemoveFirstWaitingAction());
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(RemovedEvents(target), 3);
}

TEST_F(QueueTest, TheLastActionIsCancelledUnlessItFollowsAnActionAtTheHead)
{
    // The answer and the count differ in meaning: cancelling the only, running entry answers true
    // but leaves it in the queue, merely marked. Behind an at-head action the last entry is left
    // alone and the answer is false.
    struct Case {
        const char* what;
        bool running;
        std::vector<u32> flags;   // one entry each
        bool cancelled;
        s32 left;
    } cases[] = {
        {"empty", false, {}, false, 0},
        {"last waiting", true, {0, 0, 0}, true, 2},
        {"behind an at-head action", true, {Action::kFlagAtHead, 0}, false, 2},
        {"only the running one", true, {0}, true, 1},
        {"one waiting", false, {0}, true, 0},
    };
    for (const Case& c : cases) {
        queue.Init();
        owner.running = c.running;
        // With interrupting allowed, cancelling the running entry queues no idle interaction;
        // otherwise that row would end with two entries.
        owner.data[71] = 0;
        for (u32 f : c.flags)
            Put(kChat, 50, f);
        EXPECT_EQ(rules.CancelLastAction(), c.cancelled) << c.what;
        EXPECT_EQ(queue.Count(), c.left) << c.what;
    }
}

TEST_F(QueueTest, CancellingTheQueuedOrAllActionsGoesFromTheLastToTheRunningOne)
{
    owner.running = true;
    Put(kChat, 90);
    Put(kChat, 80);
    Put(kKeep, 70);
    Put(kChat, 60);
    // The waiting entries at 60 and 80 are removed and the kept one is only marked. The running
    // entry is not touched until all actions are cancelled.
    EXPECT_TRUE(rules.CancelQueuedActions());
    EXPECT_EQ(Interactions(), (std::vector<s32>{kChat, kKeep}));
    EXPECT_EQ(queue.GetEntry(0)->flags & Action::kFlagCancelRequested, 0u) << "the running action is left";

    EXPECT_TRUE(rules.CancelAllActions());
    EXPECT_NE(queue.GetEntry(0)->flags & Action::kFlagCancelRequested, 0u);

    // Entries that share one id (copies of one action) go together; the running one stays.
    queue.Init();
    Put(kChat, 90);
    Action copy = Make(kChat, 80);
    // The preset id survives Append, so three entries share it and may all leave in one cancel.
    // The walk from the tail must cope with the queue shrinking by more than one and still stop
    // short of the running entry.
    copy.uniqueId = 77;
    ASSERT_TRUE(queue.Append(copy) && queue.Append(copy) && queue.Append(copy));
    EXPECT_TRUE(rules.CancelQueuedActions());
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.GetEntry(0)->flags & Action::kFlagCancelRequested, 0u);

    owner.running = false;
    queue.Init();
    Put(kChat, 50);
    // The answer tells whether a running action was cancelled, not whether anything was removed.
    EXPECT_FALSE(rules.CancelAllActions()) << "nothing runs";
    EXPECT_EQ(queue.Count(), 0) << "but the waiting ones went";
}

// ---- Reading the queue ----

TEST_F(QueueTest, QueuedActionsAreReadWithOrWithoutTheRunningOne)
{
    Put(kEat, 90);
    Put(kChat, 80, 0, &other);
    Put(kKeep, 70);
    // Without the running action, positions count from the first waiting entry: 0 is queue entry 1
    // while something runs and entry 0 otherwise. The count without it is then exactly the first
    // position that answers null.
    struct Case {
        const char* what;
        bool running;
        s32 countWith, countWithout;
        s32 firstWaiting;
    } cases[] = {{"running", true, 3, 2, 1}, {"idle", false, 3, 3, 0}};
    for (const Case& c : cases) {
        owner.running = c.running;
        EXPECT_EQ(rules.CountActions(true), c.countWith) << c.what;
        EXPECT_EQ(rules.CountActions(false), c.countWithout) << c.what;
        EXPECT_EQ(rules.GetQueuedAction(0, false), queue.GetEntry(c.firstWaiting)) << c.what;
        EXPECT_EQ(rules.GetQueuedAction(1, true), queue.GetEntry(1)) << c.what;
        EXPECT_EQ(rules.GetQueuedAction(c.countWithout, false), nullptr) << c.what << ": beyond the end";
        EXPECT_EQ(rules.GetQueuedAction(3, true), nullptr) << c.what;
        EXPECT_EQ(rules.GetQueuedAction(-1, true), nullptr) << c.what;
        // While an action runs, -1 plus the shift by one would land on the running entry, so
        // negative positions have to be refused before the shift.
        EXPECT_EQ(rules.GetQueuedAction(-1, false), nullptr) << c.what;
        EXPECT_EQ(Text(rules.GetQueuedActionName(0)), c.running ? u"Chat" : u"Eat") << c.what;
        EXPECT_TRUE(rules.GetQueuedActionName(5).IsEmpty()) << c.what;
    }

    owner.running = true;
    EXPECT_EQ(rules.GetRunningAction(), queue.GetEntry(0));
    EXPECT_EQ(rules.GetRunningTarget(), &target);
    EXPECT_EQ(rules.GetRunningIcon(), &target);
    owner.running = false;
    // With nothing running the caller still gets an action, the shared empty one, and need not
    // check for null. It is emptied again on each request, so a write by one caller does not reach
    // the next.
    Action* none = rules.GetRunningAction();
    EXPECT_EQ(none, &PersonActionRules::SharedEmptyAction());
    none->uniqueId = 3;   // whoever writes into it does not change what the next caller sees
    EXPECT_EQ(rules.GetRunningAction()->uniqueId, 0u);
    EXPECT_EQ(rules.GetRunningTarget(), nullptr);
    EXPECT_EQ(rules.GetRunningIcon(), nullptr);
}

// Each row puts one entry at the head, at most one behind it, and changes one motive. Waiting
// entries are weighed against the running priority of 80: 81 interrupts, 80 does not, and a front
// entry does even at 10.
TEST_F(QueueTest, ShouldInterruptWeighsTheRunningActionTheNextOneAndTheMotives)
{
    struct Case {
        const char* what;
        s16 noInterrupt;
        u32 runningFlags;
        s32 waitingPriority;   // 0: no waiting entry
        u32 waitingFlags;
        u32 motive;
        // Motives 5, 7 and 9 interrupt strictly below -99: -99.01 is enough, -99.0 is not. Motive
        // 6 has no effect even at -100. In the last row field 71 outweighs every reason at once.
        f32 value;
        bool running;
        bool interrupt;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, 7, 0.0f, true, false},
        {"cancel requested", 0, Action::kFlagCancelRequested, 0, 0, 7, 0.0f, true, true},
        {"cancel requested, kept", 0, Action::kFlagCancelRequested | Action::kFlagKept, 0, 0, 7, 0.0f, true, false},
        {"a higher waiting entry", 0, 0, 81, 0, 7, 0.0f, true, true},
        {"an equal waiting entry", 0, 0, 80, 0, 7, 0.0f, true, false},
        {"a front waiting entry", 0, 0, 10, Action::kFlagFront, 7, 0.0f, true, true},
        {"hunger", 0, 0, 0, 0, 7, -99.5f, true, true},
        {"bladder", 0, 0, 0, 0, 9, -99.01f, true, true},
        {"energy", 0, 0, 0, 0, 5, -100.0f, true, true},
        {"energy at the edge", 0, 0, 0, 0, 5, -99.0f, true, false},
        {"comfort is not urgent", 0, 0, 0, 0, 6, -100.0f, true, false},
        {"the head is at-head, nothing running", 0, Action::kFlagAtHead, 0, 0, 7, 0.0f, false, true},
        {"never interrupted", 1, Action::kFlagCancelRequested, 100, Action::kFlagFront, 7, -100.0f, true, false},
    };
    for (const Case& c : cases) {
        queue.Init();
        owner.running = c.running;
        owner.data[33] = 80;
        owner.data[71] = c.noInterrupt;
        // Clears the urgent motive of the previous case, which would otherwise interrupt in this
        // one too.
        for (f32& m : owner.motives)
            m = 0.0f;
        owner.motives[c.motive] = c.value;
        Put(kChat, 80, c.runningFlags);
        if (c.waitingPriority != 0)
            Put(kChat, c.waitingPriority, c.waitingFlags);
        EXPECT_EQ(rules.ShouldInterrupt(), c.interrupt) << c.what;
    }
}

// ---- Running at once ----

TEST_F(QueueTest, AnInteractionThatRunsAtOnceRunsItsTreeWithTheActionsPriority)
{
    // A priority different from the action's 75, so that both the change during the run and the
    // return to 30 can be seen.
    owner.data[33] = 30;
    Action action = Make(kNow, 75);
    action.SetArguments(1, 2, 3, 4);
    EXPECT_TRUE(rules.QueueAction(action));
    EXPECT_EQ(queue.Count(), 0) << "nothing is stored";
    ASSERT_EQ(owner.runs.size(), 1u);
    const FakeOwner::Run& run = owner.runs[0];
    EXPECT_EQ(run.stackObject, kTargetId);
    EXPECT_EQ(run.tree, kNowTree);
    EXPECT_EQ(run.source, target.GetTypeTreeSource());
    EXPECT_EQ(std::vector<s16>(run.arguments, run.arguments + 4), (std::vector<s16>{1, 2, 3, 4}));
    EXPECT_EQ(run.priorityDuring, 75);
    // The address is compared on purpose: during the run the rules point at the caller's own
    // action, not at a copy. The id and the passed flag therefore appear on that action as well.
    EXPECT_EQ(run.immediate, &action);
    EXPECT_EQ(owner.data[33], 30) << "the old priority comes back";
    EXPECT_NE(action.uniqueId, 0u);
    EXPECT_NE(action.flags & Action::kFlagPassed, 0u);
    EXPECT_EQ(PersonActionRules::GetImmediateAction(), nullptr);
    EXPECT_EQ(PersonActionRules::GetImmediateOwner(), nullptr);

    // A tree that leaves -100 asks for 0 afterwards.
    owner.duringRun = [this] { owner.data[33] = -100; };
    Action again = Make(kNow, 75);
    EXPECT_TRUE(rules.RunImmediateAction(again));
    EXPECT_EQ(owner.data[33], 0);
    owner.duringRun = nullptr;

    // An unavailable target runs nothing.
    target.SetObjectData(8, 0x200);
    Action refused = Make(kNow, 75);
    EXPECT_FALSE(rules.RunImmediateAction(refused));
    EXPECT_EQ(owner.runs.size(), 2u);
    EXPECT_EQ(refused.uniqueId, 0u);
}

TEST_F(QueueTest, WhileAnActionRunsAtOnceItTakesWhatItsPersonQueuesAndNoOtherRuns)
{
    // Starts as true so that the later false can only come from a nested call that was really made
    // and refused.
    bool nestedRan = true;
    owner.duringRun = [&] {
        Action nested = Make(kNow, 10);
        nestedRan = rules.RunImmediateAction(nested);
        // Queueing, unlike running, is allowed during an immediate run. The queued action is an
        // ordinary entry that also asks for the running name.
        Action queued = Make(kChat, 60, Action::kFlagTakesRunningName);
        EXPECT_TRUE(rules.QueueAction(queued));
    };
    Action action = Make(kNow, 75);
    ASSERT_TRUE(rules.RunImmediateAction(action));
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(owner.runs.size(), 1u);
    ASSERT_EQ(queue.Count(), 1);
    // The caller's action has been overwritten with the queued one, including its id, so after the
    // run it identifies the entry that follows from it.
    EXPECT_EQ(action.interaction, kChat) << "the running record took the queued action";
    EXPECT_EQ(action.uniqueId, queue.GetEntry(0)->uniqueId);
    // The name must be taken before the running record is overwritten; the other way round the
    // entry would get its own name, not the one of the action that ran.
    EXPECT_EQ(Text(queue.GetEntry(0)->GetName()), u"Now") << "the queued action took the running one's name";
}

} // namespace actionqueue_test
