// Screen targets and their lists: construction order, the name-keyed handler lists (pool, duplicates,
// move-to-front, removal by delegate) and the frame-callback lists (order, duplicates, removal during a walk).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uitarget.h"

namespace {

// Exercises UITarget and the shared lists it registers with. A target binds delegates to its own
// overrides and enters them either under a name, in a handler list, or with a priority, in a
// frame-callback list; a dispatch or a walk of the list then comes back into the target. The lists
// are global and made on first use, so each case starts by deleting them. Their creation and
// deletion hooks write into this record, which is how the cases check the order.
std::vector<std::string> gListEvents;
// Plain functions, so that they can be stored in the lists' static hook pointers; each hook is
// given the name of the list concerned.
void RecordCreate(const char* name) { gListEvents.push_back(std::string("new ") + name); }
void RecordDelete(const char* name) { gListEvents.push_back(std::string("delete ") + name); }

// The 3D-view registry's frame step, which the update list holds once a target has fetched the registries.
constexpr u32 kViewSteps = 1;

// Each case starts without lists and leaves none behind.
class UIListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lists left by earlier tests are deleted before the hooks are set, so their deletion does
        // not reach the record.
        DeleteAll();
        gListEvents.clear();
        UIHandlerList::sOnCreate = UIFrameCallbackList::sOnCreate = RecordCreate;
        UIHandlerList::sOnDelete = UIFrameCallbackList::sOnDelete = RecordDelete;
    }
    void TearDown() override
    {
        // The hooks are shared statics; they are cleared before the final deletion, so that it is
        // not recorded.
        UIHandlerList::sOnCreate = UIFrameCallbackList::sOnCreate = nullptr;
        UIHandlerList::sOnDelete = UIFrameCallbackList::sOnDelete = nullptr;
        DeleteAll();
    }
    // Two calls are needed because UIDeleteLists leaves the localizable list alive.
    static void DeleteAll()
    {
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
    }
};

// A target that registers what a test asks for and records what it is asked.
class ProbeTarget : public UITarget {
public:
    explicit ProbeTarget(const char* targetName) : UITarget(targetName) {}
    // Withdraws everything while the object is still a ProbeTarget. Once this destructor has
    // ended, a virtual call would reach the base class instead of these overrides.
    ~ProbeTarget() override { UnregisterAll(); }
    using UITarget::RegisterGet;
    using UITarget::RegisterLocalizable;
    using UITarget::RegisterRender;
    using UITarget::RegisterSet;
    using UITarget::RegisterUpdate;

    char* GetVariable(const char* variable) override
    {
        lastName = variable;
        // The interface returns a writable pointer, but answer points at a string literal, so
        // callers may read the result and must not write to it.
        return const_cast<char*>(answer);
    }
    void SetVariable(const char* variable, const char* value) override
    {
        lastName = variable;
        lastValue = value;
    }
    void Update() override
    {
        // The name is logged before onUpdate runs, so a callback that removes itself or others
        // still leaves its own entry.
        if (log)
            log->push_back(name);
        if (onUpdate)
            onUpdate(this);
    }
    void Render(ERenderDevice*) override
    {
        if (log)
            log->push_back(std::string("draw ") + name);
    }

    const char*               answer = "loaded";
    std::string               lastName, lastValue;
    // Borrowed and optional: with null the target runs without logging. Several targets share one
    // vector to show their common order.
    std::vector<std::string>* log = nullptr;
    // A plain function pointer, so a lambda given here cannot capture. It receives the running
    // target, and whatever else it needs has to be static.
    void (*onUpdate)(ProbeTarget*) = nullptr;
    ProbeTarget*              victim = nullptr;
};

TEST_F(UIListsTest, BaseConstructionFetchesTheListsThenTheRegistriesThenIsRegistered)
{
    ProbeTarget target("MMUTarget");
    // The record holds creations only, so it also shows that all five lists were new. Every target
    // depends on this order, as the base constructor fetches them before the derived constructor
    // runs.
    EXPECT_EQ(gListEvents, (std::vector<std::string>{"new UIGetVariableHandlers", "new UISetVariableHandlers",
                                                      "new UIGetLocalizableHandlers", "new UIUpdateCallbacks",
                                                      "new UIRenderCallbacks"}));
    EXPECT_EQ(target.registered, 1u);
    EXPECT_EQ(target.getList, UIGetVariableHandlers());
    EXPECT_EQ(target.updateList, UIUpdateCallbacks());
    EXPECT_EQ(target.renderList, UIRenderCallbacks());
    EXPECT_NE(target.shaderRegistry, nullptr);
    EXPECT_NE(target.soundRegistry, nullptr);
    EXPECT_NE(target.viewRegistry, nullptr);
    EXPECT_NE(target.renderCallbackRegistry, nullptr);
    EXPECT_STREQ(target.GetName(), "MMUTarget");
    // The five delegates reach the target's overrides.
    EXPECT_STREQ(target.getDelegate.CallGet("MMU_exists"), "loaded");
    target.setDelegate.CallSet("MMU_X_BUTTON", "1");
    EXPECT_EQ(target.lastValue, "1");
}

TEST_F(UIListsTest, ATargetWithUnboundDelegatesRegistersNoFrameCallback)
{
    ProbeTarget target("CRDTarget");
    // Undoes the binding that the constructor made, to show that registration looks at the
    // delegate and refuses one with nothing bound.
    for (UIDelegate* d : {&target.getDelegate, &target.setDelegate, &target.localizableDelegate,
                          &target.updateDelegate, &target.renderDelegate})
        d->Clear();
    EXPECT_EQ(target.RegisterUpdate(), 0u);
    EXPECT_EQ(target.RegisterRender(), 0u);
    // The one entry belongs to the view registry, not to the target. The render list has no such
    // entry and stays at 0.
    EXPECT_EQ(UIUpdateCallbacks()->Count(), kViewSteps);
    EXPECT_EQ(UIRenderCallbacks()->Count(), 0u);
}

TEST_F(UIListsTest, TheHandlerPoolHolds200NamesAndFreesANodeOnUnregister)
{
    // Both vectors get their full size at once, so the delegates keep their addresses while the
    // list refers to them.
    std::vector<std::string> names(201);
    std::vector<UIDelegate>  delegates(201);
    UIHandlerList* list = UIGetVariableHandlers();
    for (int i = 0; i < 201; ++i)
        names[i] = "N" + std::to_string(i);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(list->Register(names[i].c_str(), &delegates[i]), 1u) << i;
    // The pool has no growth: with 200 names held, the next one is refused. Removing one name
    // frees exactly the node that lets the same name in afterwards, and the count is back at 200.
    EXPECT_EQ(list->Register(names[200].c_str(), &delegates[200]), 0u);
    EXPECT_EQ(list->Unregister(&delegates[7]), 1u);
    EXPECT_EQ(list->Unregister(&delegates[7]), 0u);   // not there any more
    EXPECT_EQ(list->Register(names[200].c_str(), &delegates[200]), 1u);
    EXPECT_EQ(list->Count(), 200u);
}

TEST_F(UIListsTest, ASecondRegistrationOfANameIsRefusedAndReadsReachTheFirst)
{
    ProbeTarget first("HUDTarget"), second("HUDTarget");
    first.answer = "first";
    second.answer = "second";
    EXPECT_EQ(first.RegisterGet("HUD_exists"), 1u);
    // The name decides, not the delegate: two different targets ask for the same name, and the
    // later one neither replaces nor joins the earlier one.
    EXPECT_EQ(second.RegisterGet("HUD_exists"), 0u);
    EXPECT_STREQ(UIGetVariableHandlers()->DispatchGet("HUD_exists", "HUD_exists"), "first");
    // An unknown name gives null, which a caller can tell from a handler's text.
    EXPECT_EQ(UIGetVariableHandlers()->DispatchGet("HUD_gone", "HUD_gone"), nullptr);
}

TEST_F(UIListsTest, UnregisteringByTheGetDelegateRemovesEveryNameOfTheTarget)
{
    ProbeTarget other("O2TTarget");
    other.RegisterGet("O2T_exists");
    std::vector<std::string> names;
    {
        ProbeTarget target("CAKTarget");
        for (int i = 0; i < 30; ++i)
            names.push_back("CAK_v" + std::to_string(i));
        for (const std::string& n : names)
            ASSERT_EQ(target.RegisterGet(n.c_str()), 1u);
        // Thirty names of this target and one of the other.
        EXPECT_EQ(UIGetVariableHandlers()->Count(), 31u);
        // A single call walks the whole list and takes out all thirty. The answer is 1 for
        // "something was removed", not the number of names.
        EXPECT_EQ(UIGetVariableHandlers()->Unregister(&target.getDelegate), 1u);
        EXPECT_EQ(UIGetVariableHandlers()->Count(), 1u);
    }
    // The other target's name survives both the call and the destructor of the first target, which
    // ran at the end of the block.
    EXPECT_STREQ(UIGetVariableHandlers()->DispatchGet("O2T_exists", "O2T_exists"), "loaded");
}

TEST_F(UIListsTest, ADispatchedNameMovesToTheHeadAndTheHandlerGetsTheFullName)
{
    ProbeTarget qd("UIQDTarget"), db("UIDBTarget");
    qd.RegisterSet("qd:");
    db.RegisterSet("uidb:");
    UIHandlerList* list = UISetVariableHandlers();
    // A newly registered name does not push the head away: "qd:" was first and still is.
    EXPECT_STREQ(list->HeadName(), "qd:");
    // The first text is the key that is searched for, the second is what the handler receives.
    // Here the prefix "uidb:" finds the target, and the target gets the full "uidb:CAK_mode".
    list->DispatchSet("uidb:", "uidb:CAK_mode", "3");
    EXPECT_STREQ(list->HeadName(), "uidb:");
    EXPECT_EQ(db.lastName, "uidb:CAK_mode");
    EXPECT_EQ(db.lastValue, "3");
    EXPECT_TRUE(qd.lastName.empty());
    list->DispatchSet("qd:", "qd:x", "1");   // from second place back to the head
    EXPECT_STREQ(list->HeadName(), "qd:");
    EXPECT_EQ(qd.lastName, "qd:x");
}

TEST_F(UIListsTest, CallbacksRunByPriorityAroundTheMovieAndInRegistrationOrder)
{
    std::vector<std::string> log;
    struct Entry {
        const char* name;
        // Registered out of order on purpose. Above 50 a callback runs before the movie, at 50 or
        // below after it: 51 falls in the first walk and 50 in the second.
        s32         priority;
    } entries[] = {{"late25", 25}, {"a75", 75}, {"at50", 50}, {"b75", 75}, {"at51", 51}};
    // Held by pointer, so the targets and the delegates inside them stay where they are when the
    // vector grows.
    std::vector<std::unique_ptr<ProbeTarget>> targets;
    for (const Entry& e : entries) {
        targets.push_back(std::make_unique<ProbeTarget>(e.name));
        targets.back()->log = &log;
        ASSERT_EQ(targets.back()->RegisterUpdate(e.priority), 1u);
    }
    UIUpdateCallbacks()->CallHigh();
    log.push_back("movie");
    UIUpdateCallbacks()->CallLow();
    // Higher priorities run first and equal ones in order of registration: "a75" was registered
    // before "b75", while "late25" was registered first of all and still runs last.
    EXPECT_EQ(log, (std::vector<std::string>{"a75", "b75", "at51", "movie", "at50", "late25"}));
}

TEST_F(UIListsTest, TheSameDelegateIsRefusedAgainUnderAnyPriority)
{
    ProbeTarget target("MMUTarget");
    // The delegate's address is its identity in the list. Asking again is refused even with
    // another priority, so changing a priority takes an Unregister first.
    EXPECT_EQ(target.RegisterUpdate(75), 1u);
    EXPECT_EQ(target.RegisterUpdate(75), 0u);
    EXPECT_EQ(target.RegisterUpdate(25), 0u);
    EXPECT_EQ(UIUpdateCallbacks()->Count(), kViewSteps + 1);
    // Equal records at another address are another delegate.
    UIDelegate copy = target.updateDelegate;
    EXPECT_EQ(UIUpdateCallbacks()->Register(75, &copy, "copy"), 1u);
    // Has to happen before the copy goes out of scope, because the list refers to it by address.
    EXPECT_EQ(UIUpdateCallbacks()->Unregister(&copy), 1u);
    EXPECT_EQ(UIUpdateCallbacks()->Count(), kViewSteps + 1);
}

TEST_F(UIListsTest, ACallbackThatRemovesAnotherDuringAWalkLeavesEveryOtherLiveCallbackRunningOnce)
{
    // Declared before the targets, so it outlives them.
    std::vector<std::string> log;
    auto menu = std::make_unique<ProbeTarget>("menu");
    auto credits = std::make_unique<ProbeTarget>("credits");
    auto after = std::make_unique<ProbeTarget>("after");
    for (ProbeTarget* t : {menu.get(), credits.get(), after.get()}) {
        t->log = &log;
        t->RegisterUpdate(75);
    }
    // The menu destroys the credits screen, which runs after it in the same walk.
    static std::unique_ptr<ProbeTarget>* sCredits;
    // Static because onUpdate takes no captures. It points at the local owner and is only used
    // while this test runs.
    sCredits = &credits;
    // Resetting the owner runs the target's destructor, which withdraws its delegate from the list
    // that is being walked at that moment.
    menu->onUpdate = [](ProbeTarget*) { sCredits->reset(); };
    UIUpdateCallbacks()->CallHigh();
    // "credits" was next in line but is gone before its turn. The walk must neither call it nor
    // lose its place, so "after" still runs, and once only.
    EXPECT_EQ(log, (std::vector<std::string>{"menu", "after"}));
    // The view step, "menu" and "after" are left.
    EXPECT_EQ(UIUpdateCallbacks()->Count(), kViewSteps + 2);
    log.clear();
    menu->onUpdate = nullptr;
    // A second walk without any removal shows that the list was left whole by the first.
    UIUpdateCallbacks()->CallHigh();
    EXPECT_EQ(log, (std::vector<std::string>{"menu", "after"}));
    // A callback that removes itself: the walk goes on to the next one.
    menu->onUpdate = [](ProbeTarget* self) { self->UnregisterAll(); };
    log.clear();
    UIUpdateCallbacks()->CallHigh();
    // "menu" is logged because its update had begun before it withdrew itself; from the next walk
    // on it would be missing.
    EXPECT_EQ(log, (std::vector<std::string>{"menu", "after"}));
    EXPECT_EQ(UIUpdateCallbacks()->Count(), kViewSteps + 1);
}

TEST_F(UIListsTest, RenderWalksHandTheDeviceToEveryDrawingHook)
{
    std::vector<std::string> log;
    ProbeTarget over("over"), under("under");
    over.log = under.log = &log;
    // Priority 75 draws before the movie and so lies beneath it; 25 draws after the movie and lies
    // on top.
    under.RegisterRender(75);
    over.RegisterRender(25);
    // The probe's Render does not use the device, so null is enough here.
    UIRenderCallbacks()->CallHigh(nullptr);
    log.push_back("movie");
    UIRenderCallbacks()->CallLow(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"draw under", "movie", "draw over"}));
}

TEST_F(UIListsTest, TheShutdownDeletesDEBAAndLeavesC)
{
    UIHandlerList* c = UIGetLocalizableHandlers();
    UIGetVariableHandlers();
    UISetVariableHandlers();
    UIRenderCallbacks();
    UIUpdateCallbacks();
    // Forgets the creations above, so that only deletions are compared.
    gListEvents.clear();
    UIDeleteLists();
    // The reverse of the order in which a target fetches the lists, with the localizable one left
    // out. It stays the same object, and a holder of its pointer may go on using it.
    EXPECT_EQ(gListEvents, (std::vector<std::string>{"delete UIRenderCallbacks", "delete UIUpdateCallbacks",
                                                      "delete UISetVariableHandlers",
                                                      "delete UIGetVariableHandlers"}));
    EXPECT_EQ(UIGetLocalizableHandlers(), c);
    EXPECT_TRUE(UIListIsLive(c));
}

TEST_F(UIListsTest, ATargetOutlivingTheListsLeavesNothingToWithdraw)
{
    auto target = std::make_unique<ProbeTarget>("G2DTarget");
    target->RegisterGet("G2D_exists");
    target->RegisterUpdate();
    // The target still keeps pointers to the deleted lists. Its destructor has to find out that
    // they are gone before it withdraws anything from them.
    UIDeleteLists();
    target.reset();   // no list of it is left to touch
    EXPECT_EQ(UIGetLocalizableHandlers()->Count(), 0u);
}

} // namespace

namespace {

// Many registrations and removals: every registered name is still found by its text and no removed one is
// (the list's index is laid out again after enough removals).
TEST_F(UIListsTest, NamesStayFoundThroughManyRegistrationsAndRemovals)
{
    UIHandlerList* list = UIGetVariableHandlers();
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("NAME_" + std::to_string(i));
    std::vector<UIDelegate> delegates(1000);
    std::vector<bool> live(1000, false);
    u32 registered = 0;
    for (int round = 0; round < 1000; ++round) {
        // 37 and 1000 have no common factor, so i takes each index once in the thousand rounds, in
        // a scattered order.
        const int i = (round * 37) % 1000;
        // Half the range away, which is the index that i had 500 rounds earlier: in round 500 it
        // is 0, the index of round 0. Rounds 0 to 199 fill the pool, rounds 200 to 499 find it
        // full, and rounds 500 to 699 each remove one name and add another.
        const int old = (round * 37 + 500) % 1000;
        if (live[old]) {
            ASSERT_EQ(list->Unregister(&delegates[old]), 1u);
            live[old] = false;
            --registered;
        }
        // A full pool would refuse the name and fail the assertion, so the test keeps its own
        // count and skips the registration.
        if (!live[i] && registered < UIHandlerList::kNodes) {
            ASSERT_EQ(list->Register(names[i].c_str(), &delegates[i]), 1u);
            live[i] = true;
            ++registered;
        }
    }
    EXPECT_EQ(list->Count(), registered);
    // Asks for all thousand names, so a removed name that is still found fails the test just as a
    // live one that is lost.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(list->Find(names[i].c_str()), live[i] ? &delegates[i] : nullptr) << names[i];
}

} // namespace
