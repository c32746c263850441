// The create-a-character events and their dispatcher: each event's diagnostic line, the listener's choice
// of handler, registration and owners, the delivery order (the edit record first) and a walk that handlers
// cannot disturb, the shared state ("CAK_mode", player objects, the description), the preview queries and
// whether the preview's camera has settled.
#include <memory>

#include "cak_fixture.h"
#include "cak/cakmode.h"
#include "cak/cakpreview.h"

namespace cakdispatcher_test {

using namespace caktest;

// An event of a type no handler takes.
class UnknownEvent : public CakEvent {
public:
    // Type 7 lies one past the last type with a handler: the events posted in the listener test
    // below report the message numbers 0 to 6.
    UnknownEvent() : CakEvent(7) {}
    void Print() const override {}
};

using CakEventLines = CakFixture;

// Nothing is registered with the dispatchers here, so the captured text can come from the post
// alone. The comparison is of the whole text, which also catches a line printed twice.
TEST_F(CakEventLines, EveryEventPrintsItsLineAsItIsPosted)
{
    KinDescription male;
    male.isMale = 1;
    struct Case {
        std::unique_ptr<CakEvent> event;
        const char*               line;
    };
    // The change event's text holds a newline before ", oldIndex", so one event takes two lines of
    // the log. The redraw event's argument is reduced to a flag, 7 printing as 1, and the focus
    // event prints just the first of its four arguments.
    Case cases[] = {
        {std::make_unique<CakEventInitKin>(male), "CAK EVENT: CakEventInitKin, male:1\n"},
        {std::make_unique<CakEventResetKin>(0), "CAK EVENT: CakEventResetKin, male:0\n"},
        {std::make_unique<CakEventChangeFocus>(6, 9, 1, 2), "CAK EVENT: CakEventChangeFocus, newFocus:6\n"},
        {std::make_unique<CakEventStoreKin>(), "CAK EVENT: CakEventStoreKin\n"},
        {std::make_unique<CakEventChangeKin>(18, 2, 4, 1),
         "CAK EVENT: CakEventChangeKin, part:18, changeType:2, newIndex:4\n, oldIndex:1\n"},
        {std::make_unique<CakEventMorphKin>(3, 0.25f), "CAK EVENT: CakEventMorphKin, part:3, value:0.250000\n"},
        {std::make_unique<CakEventResetKinDraw>(1), "CAK EVENT: CakEventResetKinDraw (genderChanged=1)\n"},
        {std::make_unique<CakEventResetKinDraw>(7), "CAK EVENT: CakEventResetKinDraw (genderChanged=1)\n"},
        {std::make_unique<CakEventResetKinDraw>(0), "CAK EVENT: CakEventResetKinDraw (genderChanged=0)\n"},
    };
    for (const Case& c : cases) {
        CakEventDispatcher dispatcher;
        heaptest::LogCapture log;
        dispatcher.Post(*c.event);
        EXPECT_EQ(log.Text(), c.line);
    }
}

// The recorder keeps two lists: `messages` takes the type number of each event delivered, `heard`
// takes an entry when a handler runs. An event without a handler therefore shows in the first and
// not in the second.
TEST_F(CakEventLines, TheListenerHandsEachTypeToItsHandlerAndIgnoresOthers)
{
    CakEventDispatcher dispatcher;
    RecordingListener listener;
    dispatcher.AddListener(&listener);
    KinDescription female;
    dispatcher.Post(CakEventInitKin(female));
    dispatcher.Post(CakEventResetKin(1));
    dispatcher.Post(CakEventChangeFocus(4, 9));
    dispatcher.Post(CakEventStoreKin());
    dispatcher.Post(CakEventChangeKin(21, 0, 3, 2));
    dispatcher.Post(CakEventMorphKin(5, 0.5f));
    dispatcher.Post(CakEventResetKinDraw(1));
    dispatcher.Post(UnknownEvent());
    // Eight events were delivered and seven reached a handler; the 7 at the end is the unknown
    // event. The recorder notes a morph's value in hundredths, so 0.5 is heard as 50.
    EXPECT_EQ(listener.messages, (std::vector<s32>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(listener.heard, (std::vector<Heard>{{0, 0}, {1, 1}, {2, 4, 9}, {3}, {4, 21, 0, 3, 2}, {5, 5, 50},
                                                  {6, 1}}));
    dispatcher.RemoveListener(&listener);
}

using CakDispatcher = CakFixture;

TEST_F(CakDispatcher, APostWithoutListenersOnlyPrints)
{
    CakEventDispatcher dispatcher;
    CakEditController controller;
    dispatcher.SetEditRecord(&controller);   // set, but not registered: it hears nothing
    // A copy, not a reference: the comparison after the post needs the value from before it.
    const KinDescription before = controller.GetWorking();
    heaptest::LogCapture log;
    dispatcher.Post(CakEventChangeKin(41, 0, 0, 0));
    EXPECT_EQ(log.Text(), "CAK EVENT: CakEventChangeKin, part:41, changeType:0, newIndex:0\n, oldIndex:0\n");
    EXPECT_EQ(controller.GetWorking().bodyType, before.bodyType);
    EXPECT_EQ(dispatcher.ListenerCount(), 0u);
}

// Registration works as a set. The second add leaves the count at 1, and so one removal is enough
// to silence the listener.
TEST_F(CakDispatcher, AListenerAddedTwiceHearsEachEventOnce)
{
    CakEventDispatcher dispatcher;
    RecordingListener listener;
    dispatcher.AddListener(&listener);
    dispatcher.AddListener(&listener);
    EXPECT_EQ(dispatcher.ListenerCount(), 1u);
    EXPECT_EQ(listener.GetOwner(), &dispatcher);
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(listener.messages, std::vector<s32>{3});
    // Had the second add left another entry behind, the store posted after this removal would
    // still arrive and `messages` would hold two 3s.
    dispatcher.RemoveListener(&listener);
    EXPECT_EQ(listener.GetOwner(), nullptr);
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(listener.messages, std::vector<s32>{3});
}

// `owners` records each owner the listener is given, in order. The stranger is handed a null owner
// although it was never registered, while the registered listener keeps its single entry and goes
// on hearing events.
TEST_F(CakDispatcher, RemovingAListenerThatIsNotRegisteredOnlyClearsItsOwner)
{
    CakEventDispatcher dispatcher;
    RecordingListener registered, stranger;
    dispatcher.AddListener(&registered);
    dispatcher.RemoveListener(&stranger);
    EXPECT_EQ(stranger.owners, std::vector<CakEventDispatcher*>{nullptr});
    EXPECT_EQ(dispatcher.ListenerCount(), 1u);
    EXPECT_TRUE(dispatcher.IsListening(&registered));
    EXPECT_EQ(registered.owners, std::vector<CakEventDispatcher*>{&dispatcher});
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(registered.messages, std::vector<s32>{3});
    EXPECT_TRUE(stranger.messages.empty());
}

TEST_F(CakDispatcher, RemovingAllAndTheEndOfTheDispatcherClearEveryOwner)
{
    // Declared outside the inner block so that the listeners outlive the dispatcher and can be
    // asked for their owner after it is gone.
    RecordingListener listeners[3];
    {
        CakEventDispatcher dispatcher;
        for (RecordingListener& l : listeners)
            dispatcher.AddListener(&l);
        dispatcher.RemoveAllListeners();
        EXPECT_EQ(dispatcher.ListenerCount(), 0u);
        for (RecordingListener& l : listeners)
            EXPECT_EQ(l.owners, (std::vector<CakEventDispatcher*>{&dispatcher, nullptr}));
        // Registered again and left so: the dispatcher's destructor now has an owner to clear.
        dispatcher.AddListener(&listeners[1]);
    }
    EXPECT_EQ(listeners[1].GetOwner(), nullptr);
    // The four entries are the dispatcher, null from RemoveAllListeners, the dispatcher again from
    // the second add, and null from the dispatcher's end.
    EXPECT_EQ(listeners[1].owners.size(), 4u);
}

TEST_F(CakDispatcher, AListenerDestroyedWhileRegisteredLeavesTheDispatcher)
{
    CakEventDispatcher dispatcher;
    RecordingListener stays;
    dispatcher.AddListener(&stays);
    {
        // Goes out of scope while still registered. Its own destruction has to take it off the
        // list, since nothing here calls RemoveListener for it.
        RecordingListener goes;
        dispatcher.AddListener(&goes);
        EXPECT_EQ(dispatcher.ListenerCount(), 2u);
    }
    EXPECT_EQ(dispatcher.ListenerCount(), 1u);
    dispatcher.Post(CakEventStoreKin());   // reaches no destroyed listener (the sanitizer tree would tell)
    EXPECT_EQ(stays.messages, std::vector<s32>{3});
}

// Listeners at known addresses, the edit controller last: the struct's order is their address order.
struct Ordered {
    class Logged : public CakListener {
    public:
        void OnStoreKin(const CakEventStoreKin&) override { log->push_back(name); }
        std::vector<int>* log = nullptr;
        int               name = 0;
    };
    // Logs 9, a number none of the plain listeners uses, and then passes the event on, so the
    // store itself still takes place.
    class LoggedController : public CakEditController {
    public:
        void OnStoreKin(const CakEventStoreKin& event) override
        {
            log->push_back(9);
            CakEditController::OnStoreKin(event);
        }
        std::vector<int>* log = nullptr;
    };
    std::vector<int> log;
    Logged           listeners[4];
    LoggedController controller;
    // The listeners and the controller keep a pointer to this object's own `log`. A copy of an
    // Ordered would go on writing to the log of the original, so it is to be used in place.
    Ordered()
    {
        for (int i = 0; i < 4; ++i) {
            listeners[i].log = &log;
            listeners[i].name = i;
        }
        controller.log = &log;
    }
};

TEST_F(CakDispatcher, EventsReachTheEditRecordFirstThenListenersInAscendingAddress)
{
    Ordered ordered;
    // The expected orders below rest on this layout, so the test stops here if the controller does
    // not lie above the listeners.
    ASSERT_LT(static_cast<void*>(&ordered.listeners[3]), static_cast<void*>(&ordered.controller));
    CakEventDispatcher dispatcher;
    // Added out of order on purpose: a walk in order of registration would log 2, 0, 3, 1, and the
    // expected 0, 1, 2, 3 can come from the addresses alone.
    for (int i : {2, 0, 3, 1})
        dispatcher.AddListener(&ordered.listeners[i]);
    dispatcher.AddListener(&ordered.controller);
    dispatcher.Post(CakEventStoreKin());
    // The controller is not the edit record yet, so it takes its turn by address like the others,
    // and 9 comes last.
    EXPECT_EQ(ordered.log, (std::vector<int>{0, 1, 2, 3, 9}));

    ordered.log.clear();
    // Naming the edit record after registration is enough: the controller needs no second add to
    // move from the last place to the first.
    dispatcher.SetEditRecord(&ordered.controller);
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(ordered.log, (std::vector<int>{9, 0, 1, 2, 3}));

    // An edit record that is not registered hears nothing.
    ordered.log.clear();
    // The controller stays the edit record and loses just its registration, which is what delivery
    // depends on.
    dispatcher.RemoveListener(&ordered.controller);
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(ordered.log, (std::vector<int>{0, 1, 2, 3}));
    dispatcher.RemoveAllListeners();
}

// The fault the edit-record-first order mends: a preview at a lower address than the edit controller heard
// a picker's "set" before the value was written, and rebuilt the description as it was.
TEST_F(CakDispatcher, AListenerBelowTheEditControllerHearsASetAfterItIsWritten)
{
    EnterCatalogue();
    struct Pair {
        RecordingListener preview;     // lower address
        CakEditController controller;
    } pair;
    ASSERT_LT(static_cast<void*>(&pair.preview), static_cast<void*>(&pair.controller));
    CakEventDispatcher dispatcher;
    dispatcher.AddListener(&pair.preview);
    dispatcher.AddListener(&pair.controller);
    dispatcher.SetEditRecord(&pair.controller);
    dispatcher.Post(CakEventInitKin(Person(0)));
    // The start value has to differ from the 0 set next; otherwise a snapshot taken before the
    // write would look the same as one taken after it.
    ASSERT_EQ(pair.controller.GetWorking().head, 1);
    dispatcher.Post(CakEventChangeKin(kCakHead, kCakChangeSet, 0, 1));
    // The recorder copies the working description each time it hears a change. One snapshot means
    // that the set was delivered once and not posted again by the controller.
    ASSERT_EQ(pair.preview.seenWhileChanging.size(), 1u);
    // The preview has the lower address, so by address alone it would hear the set first and its
    // snapshot would still show head 1.
    EXPECT_EQ(pair.preview.seenWhileChanging[0].head, 0);
    EXPECT_EQ(pair.controller.GetWorking().head, 0);
    dispatcher.RemoveAllListeners();
}

// A listener that changes the registrations as it hears an event.
class Meddler : public CakListener {
public:
    // Works through `owner`, which registration sets, so a Meddler with something to remove or add
    // must itself be registered. The removal comes before the addition, and both happen while the
    // dispatcher is still in its walk.
    void OnStoreKin(const CakEventStoreKin&) override
    {
        ++heard;
        if (remove)
            owner->RemoveListener(remove);
        if (add)
            owner->AddListener(add);
        // Makes the change a one-time matter: the next store event is counted and alters nothing.
        remove = add = nullptr;
    }
    // Neither pointer owns its listener, and null means that there is nothing to do.
    CakListener* remove = nullptr;
    CakListener* add = nullptr;
    int          heard = 0;
};

TEST_F(CakDispatcher, HandlersThatAddOrRemoveListenersDoNotDisturbTheWalk)
{
    // Members of a struct lie at ascending addresses, which puts the meddler ahead of both other
    // listeners in the walk. Were it to come after `removed`, that listener would have heard the
    // event before its removal.
    struct Three {
        Meddler           meddler;   // lowest address: hears first
        RecordingListener removed;
        RecordingListener added;
    } t;
    CakEventDispatcher dispatcher;
    dispatcher.AddListener(&t.meddler);
    dispatcher.AddListener(&t.removed);
    t.meddler.remove = &t.removed;
    t.meddler.add = &t.added;
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(t.meddler.heard, 1);
    EXPECT_TRUE(t.removed.messages.empty());   // removed before its turn: hears nothing more
    EXPECT_TRUE(t.added.messages.empty());     // added during the walk: hears from the next event on
    // The second event meets the settled list: the meddler and `added` hear it, `removed` stays
    // silent.
    dispatcher.Post(CakEventStoreKin());
    EXPECT_EQ(t.meddler.heard, 2);
    EXPECT_EQ(t.added.messages, std::vector<s32>{3});
    EXPECT_TRUE(t.removed.messages.empty());
    dispatcher.RemoveAllListeners();
}

TEST_F(CakDispatcher, SetModeWritesTheUiVariable)
{
    CakEventDispatcher dispatcher;
    EXPECT_EQ(dispatcher.GetMode(), 0);
    // Each value differs from the one before it, starting at the 0 checked above, so a write that
    // did not happen would show. Ending on 0 proves that zero is written like the other modes.
    for (s32 mode : {3, 2, 0}) {
        dispatcher.SetMode(mode);
        EXPECT_EQ(dispatcher.GetMode(), mode);
        EXPECT_EQ(UIDB::GetInt("CAK_mode"), mode);
    }
}

TEST_F(CakDispatcher, PlayerObjectsAreKeptForPlayersZeroAndOneOnly)
{
    CakEventDispatcher dispatcher;
    int objects[4];
    // Player -1 goes with object 0, player 2 with object 3. Each player has an object of its own,
    // so one stored in a neighbour's place would show in the answers; the two players out of range
    // read back null.
    for (s32 player : {-1, 0, 1, 2})
        dispatcher.SetPlayerObject(&objects[player + 1], player);
    EXPECT_EQ(dispatcher.GetPlayerObject(-1), nullptr);
    EXPECT_EQ(dispatcher.GetPlayerObject(0), &objects[1]);
    EXPECT_EQ(dispatcher.GetPlayerObject(1), &objects[2]);
    EXPECT_EQ(dispatcher.GetPlayerObject(2), nullptr);
}

TEST_F(CakDispatcher, TheSharedStateIsWhatTheScreenSet)
{
    CakEventDispatcher dispatcher;
    EXPECT_EQ(dispatcher.GetDescription(), nullptr);
    EXPECT_EQ(dispatcher.GetEditingPlayer(), 0);
    CakEditController controller;
    controller.GetWorking().skinColor = 7;
    dispatcher.SetEditRecord(&controller);
    // Compares addresses: the dispatcher hands out the controller's own working description, so
    // later edits are seen through the same pointer.
    ASSERT_EQ(dispatcher.GetDescription(), &controller.GetWorking());
    EXPECT_EQ(dispatcher.GetDescription()->skinColor, 7);
    EXPECT_EQ(dispatcher.GetModeOwner(), nullptr) << "the owning screen is the screen's to set";
    dispatcher.SetEditingPlayer(1);
    EXPECT_EQ(dispatcher.GetEditingPlayer(), 1);
}

TEST_F(CakDispatcher, PreviewQueriesAnswerZeroWithoutAPreviewAndTheCatalogueWithOne)
{
    EnterCatalogue();
    CakEventDispatcher dispatcher;
    // The lists are written as bytes, and 256 entries leave room for each index a byte can hold.
    u8 indexes[256], flags[256];
    EXPECT_EQ(dispatcher.GetPartCount(kKinHead), 0u);
    EXPECT_EQ(dispatcher.GetTattooCount(1), 0u);
    EXPECT_EQ(dispatcher.GetIcon(kKinHairTop, 0), 0u);
    EXPECT_EQ(dispatcher.GetTattooIcon(1, 0), 0u);
    EXPECT_EQ(dispatcher.ListParts(kKinHairTop, indexes, flags), 0u);
    EXPECT_EQ(dispatcher.ListTattoos(1, indexes, flags), 0u);
    dispatcher.SendToPreview(nullptr);   // nothing to draw

    // Loaded apart from the preview for gender 0, the person's own, as an independent source for
    // the icons expected below.
    KinParts female;
    ASSERT_TRUE(female.Load(0));
    CakEditController editor;
    editor.GetWorking() = Person(0);
    dispatcher.SetEditRecord(&editor);
    CakPreviewScene preview;
    dispatcher.SetPreview(&preview);
    EXPECT_EQ(dispatcher.GetPartCount(kKinHead), 0u) << "no body built yet";
    // Registration makes this dispatcher the preview's owner, and the dispatcher's description is
    // the edited person set above. Rebuild follows once both are in place.
    dispatcher.AddListener(&preview);
    preview.Rebuild();   // the body and its catalogue, of the person's gender
    EXPECT_EQ(dispatcher.GetPartCount(kKinHead), 2u);
    EXPECT_EQ(dispatcher.GetTattooCount(1), 1u);
    EXPECT_EQ(dispatcher.GetIcon(kKinHairTop, 0), female.GetIcon(kKinHairTop, 0));
    // The comparison before this one would also pass if both sides answered 0, the value that
    // stands for no icon when there is no preview.
    EXPECT_NE(dispatcher.GetIcon(kKinHairTop, 0), 0u);
    EXPECT_EQ(dispatcher.GetTattooIcon(1, 0), female.GetTattooIcon(1, 0));
    EXPECT_EQ(dispatcher.ListParts(kKinHairTop, indexes, flags), 2u);
    EXPECT_EQ(indexes[1], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(dispatcher.ListTattoos(1, indexes, flags), 1u);
    dispatcher.RemoveListener(&preview);
}

// Three things must come together for an unsettled answer: a preview, a scene with a camera, and a
// move that is past its delay and short of its end.
TEST_F(CakDispatcher, ThePreviewIsSettledUnlessItsCameraMoves)
{
    // The stage's camera: at rest, waiting out a move's delay, or moving (a move of 1 s begun `elapsed` ago).
    struct Case {
        bool preview, mode, move;
        f32  delay, elapsed;
        bool settled;
    };
    // With a delay of 0.4 s, 0.2 s is still waiting and counts as settled, while 0.5 s is 0.1 s
    // into the move and does not. At 1.0 s without a delay the move of 1 s has just ended. The
    // first two rows have a camera in mid-move, but lack the preview or the scene.
    const Case cases[] = {
        {false, true, true, 0.0f, 0.5f, true}, {true, false, true, 0.0f, 0.5f, true},
        {true, true, false, 0.0f, 0.0f, true}, {true, true, true, 0.0f, 1.0f, true},
        {true, true, true, 0.4f, 0.2f, true},  {true, true, true, 0.0f, 0.5f, false},
        {true, true, true, 0.4f, 0.5f, false},
    };
    for (const Case& c : cases) {
        CakEventDispatcher dispatcher;
        CakPreviewScene preview;
        CakLightRigDefault mode;
        if (c.move) {
            mode.MoveCamera(2, 1.0f, c.delay);
            mode.UpdateCamera(c.elapsed);
        }
        dispatcher.SetPreview(c.preview ? &preview : nullptr);
        dispatcher.SetPreviewScene(c.mode ? &mode : nullptr);
        EXPECT_EQ(dispatcher.IsPreviewSettled(), c.settled) << c.preview << c.mode << " " << c.delay << " " << c.elapsed;
    }
}

} // namespace cakdispatcher_test
