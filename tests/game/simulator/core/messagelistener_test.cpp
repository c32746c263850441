#include "simulator/core/messagelistener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace messagelistener_test {

// Records each call in a shared log and runs an optional action while it handles the message.
class Recorder : public MessageListener {
public:
    Recorder(std::string name, std::vector<std::string>& log, u32 answer = 0)
        : mName(std::move(name)), mLog(log), mAnswer(answer) {}

    u32 HandleMessage(u32 message, u32 argument) override
    {
        mLog.push_back(mName + ":" + std::to_string(message) + "/" + std::to_string(argument));
        u32 answer = mAnswer;   // the action may destroy this listener
        if (mAction) {
            auto action = mAction;
            action();
        }
        return answer;
    }

    std::function<void()> mAction;

private:
    std::string mName;
    std::vector<std::string>& mLog;
    u32 mAnswer;
};

TEST(MessageListener, EmptyListAnswersZero)
{
    EXPECT_EQ(MessageListener::Head(), nullptr);
    EXPECT_EQ(MessageListener::Broadcast(220, 0), 0u);
}

TEST(MessageListener, EveryListenerIsCalledNewestFirstAndAnyHandlingAnswersOne)
{
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log, 1), c("c", log);
    EXPECT_EQ(a.Kind(), 0u);
    EXPECT_LT(a.Sequence(), b.Sequence());
    EXPECT_LT(b.Sequence(), c.Sequence());
    EXPECT_EQ(MessageListener::Head(), &c);

    EXPECT_EQ(MessageListener::Broadcast(135, 7), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"c:135/7", "b:135/7", "a:135/7"}));

    log.clear();
    Recorder d("d", log);   // only b handles it, and it is third of four: the walk still reaches a
    EXPECT_EQ(MessageListener::Broadcast(216, 0), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"d:216/0", "c:216/0", "b:216/0", "a:216/0"}));
}

TEST(MessageListener, UnhandledMessageAnswersZeroAfterCallingEveryone)
{
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log);
    EXPECT_EQ(MessageListener::Broadcast(141, 3), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"b:141/3", "a:141/3"}));
}

TEST(MessageListener, DestructionUnlinksAndTheCounterNeverFalls)
{
    std::vector<std::string> log;
    Recorder a("a", log);
    u32 before = MessageListener::RegistrationCount();
    {
        Recorder b("b", log);
        EXPECT_EQ(MessageListener::Head(), &b);
    }
    EXPECT_EQ(MessageListener::Head(), &a);
    EXPECT_EQ(a.Next(), nullptr);
    Recorder c("c", log);
    EXPECT_EQ(MessageListener::RegistrationCount(), before + 2);
    EXPECT_EQ(c.Sequence(), before + 1);
}

// Removals during a walk: the handler of the listener named in the first column destroys the listeners of
// the second; every listener still on the list when its turn comes is called exactly once.
struct RemovalCase {
    const char* name;
    int remover;               // index of the listener whose handler removes
    std::vector<int> removed;  // indices it destroys
    std::vector<std::string> expected;
};

class MessageListenerRemoval : public testing::TestWithParam<RemovalCase> {};

TEST_P(MessageListenerRemoval, WalkGoesOnSafely)
{
    const RemovalCase& rc = GetParam();
    std::vector<std::string> log;
    // Constructed 0, 1, 2, 3: walked 3, 2, 1, 0.
    std::vector<std::unique_ptr<Recorder>> listeners;
    for (int i = 0; i < 4; ++i)
        listeners.push_back(std::make_unique<Recorder>(std::to_string(i), log));
    listeners[rc.remover]->mAction = [&] {
        for (int i : rc.removed)
            listeners[i].reset();
    };
    EXPECT_EQ(MessageListener::Broadcast(1, 0), 0u);
    std::vector<std::string> names;
    for (const std::string& entry : log)
        names.push_back(entry.substr(0, entry.find(':')));
    EXPECT_EQ(names, rc.expected) << rc.name;

    // The list holds exactly the survivors, newest first.
    std::vector<const MessageListener*> alive;
    for (int i = 3; i >= 0; --i)
        if (listeners[i])
            alive.push_back(listeners[i].get());
    std::vector<const MessageListener*> onList;
    for (const MessageListener* l = MessageListener::Head(); l != nullptr; l = l->Next())
        onList.push_back(l);
    EXPECT_EQ(onList, alive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageListenerRemoval,
    testing::Values(RemovalCase{"itself", 2, {2}, {"3", "2", "1", "0"}},
                    RemovalCase{"the next one", 2, {1}, {"3", "2", "0"}},
                    RemovalCase{"the next two", 3, {2, 1}, {"3", "0"}},
                    RemovalCase{"itself and the next", 2, {2, 1}, {"3", "2", "0"}},
                    RemovalCase{"one already called", 1, {3}, {"3", "2", "1", "0"}},
                    RemovalCase{"the last one", 3, {0}, {"3", "2", "1"}}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return "Case" + std::to_string(info.index); });

TEST(MessageListener, NestedBroadcastsBothSurviveARemoval)
{
    std::vector<std::string> log;
    auto a = std::make_unique<Recorder>("a", log);
    auto b = std::make_unique<Recorder>("b", log);
    auto c = std::make_unique<Recorder>("c", log);
    // c's handler broadcasts again; inside that, b's handler removes a, which both walks have yet to reach
    // (the outer one after b, the inner one next).
    c->mAction = [&] {
        c->mAction = nullptr;
        b->mAction = [&] { a.reset(); };
        MessageListener::Broadcast(2, 0);
    };
    MessageListener::Broadcast(1, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"c:1/0", "c:2/0", "b:2/0", "b:1/0"}));
}

TEST(MessageListener, ListenerMadeDuringAWalkIsNotCalledByIt)
{
    std::vector<std::string> log;
    std::unique_ptr<Recorder> late;
    Recorder a("a", log);
    a.mAction = [&] {
        if (!late)
            late = std::make_unique<Recorder>("late", log);
    };
    MessageListener::Broadcast(1, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1/0"}));
    log.clear();
    MessageListener::Broadcast(2, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"late:2/0", "a:2/0"}));
}

} // namespace messagelistener_test
