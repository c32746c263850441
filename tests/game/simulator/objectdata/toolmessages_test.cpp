// The build and cursor tools' messages reach every listener of the simulator: the object database among them
// (which answers every message as handled) and the listeners made after it, newest first.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/objectdata_test_support.h"
#include "simulator/core/messagelistener.h"

using namespace objtest;

namespace toolmessages_test {

struct Heard {
    const void* listener;
    u32         message;
    u32         argument;
    bool operator==(const Heard&) const = default;
};

std::vector<Heard> gHeard;

class Recorder : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32 argument) override
    {
        gHeard.push_back({this, message, argument});
        return 0;
    }
};

class ToolMessagesTest : public ObjectDataFixture {};

TEST_F(ToolMessagesTest, TheToolsMessagesReachEveryListenerNewestFirstWithTheirArguments)
{
    Kins kins;
    kins.withResFile = false;
    Load(kins);   // the database listens from here on
    Recorder older;
    Recorder newer;
    gHeard.clear();

    // A build tool after a change: rooms rebuilt (145, argument 0), the refresh that follows it (252), the
    // rooms of level 1 built (236); a cursor tool naming object 42 (222).
    const struct {
        u32 message;
        u32 argument;
    } sent[] = {{kMsgRebuildRooms, 0}, {kMsgRefreshFlagged, 0}, {kMsgRoomsBuilt, 1}, {kMsgObjectCreated, 42}};
    for (const auto& s : sent)
        EXPECT_EQ(MessageListener::Broadcast(s.message, s.argument), 1u) << "the database handles " << s.message;

    std::vector<Heard> expected;
    for (const auto& s : sent) {
        expected.push_back({&newer, s.message, s.argument});
        expected.push_back({&older, s.message, s.argument});
    }
    EXPECT_EQ(gHeard, expected);
    EXPECT_EQ(kMsgRebuildRooms, 145u);
    EXPECT_EQ(kMsgRefreshFlagged, 252u);
    EXPECT_EQ(kMsgRoomsBuilt, 236u);
    EXPECT_EQ(kMsgObjectCreated, 222u);

    // Without the database nobody handles them, yet every listener still hears them.
    ObjectDatabase::Destroy(gObjectDatabase);
    gObjectDatabase = nullptr;
    gHeard.clear();
    EXPECT_EQ(MessageListener::Broadcast(kMsgRebuildRooms, 0), 0u);
    EXPECT_EQ(gHeard.size(), 2u);
}

} // namespace toolmessages_test
