// Level unloads: a level root on the pending-unload list lets its movie go once nothing holds the level, or
// at once when forced; over a movie served to the player as its host serves it.
#include <gtest/gtest.h>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotUpdate.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"
#include "movie/JotLoadedFile.h"

namespace jotlevelunloads_test {

class LevelUnloads : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
    }
};

TEST_F(LevelUnloads, AQueuedLevelLetsItsMovieGoOnceNothingHoldsItOrWhenForced)
{
    struct Case {
        u32  holds;
        int  force;
        bool unloaded;
    };
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holds * 10 + u32(c.force));
        jotserve::ServeSource("root", "movie\n  frame\n  end\nend\n");
        JotCIH* level = jotserve::LoadLevel("root", 1);
        ASSERT_EQ(level->GetType(), u32(kJotTypeMovie));
        JotLoadedFile* file = static_cast<JotTimelineInst*>(level->Data())->file;
        file->AddRef();   // the test's look at the record
        const u32 count = file->Count();
        ASSERT_TRUE(JotQueueLevelUnload(level));
        EXPECT_EQ(JotPendingUnloadCount(), 1u);
        level->SetFlags(level->Flags() | (c.holds << 16));
        JotUpdate(0);   // clears a request left by a case before
        JotProcessLevelUnloads(c.force);
        if (c.unloaded) {
            EXPECT_EQ(level->Data(), nullptr);
            EXPECT_EQ(level->GetLockCount(), 0u);
            EXPECT_EQ(level->Flags() & 0x3000u, 0u);
            EXPECT_EQ(file->Count(), count - 1);
            EXPECT_EQ(file->GetState(), JotLoadedFile::kLinked);
            EXPECT_TRUE(JotIsCollectRequested());
            EXPECT_EQ(JotPendingUnloadCount(), 0u);
        } else {
            EXPECT_NE(level->Data(), nullptr);
            EXPECT_EQ(JotPendingUnloadCount(), 1u);
            EXPECT_FALSE(JotIsCollectRequested());
            JotProcessLevelUnloads(1);   // as a reset does: nothing stays listed
            EXPECT_EQ(level->Data(), nullptr);
            EXPECT_EQ(JotPendingUnloadCount(), 0u);
        }
        level->SetFlags(level->Flags() & 0xFFFFu);
        file->Release();
        JotUpdate(0);
        JotLoadMovie("", "_level1");
        JotUnloadFile("root");
    }
}

TEST_F(LevelUnloads, AFullListRefusesALevelAndAListOfNoCapacityTakesNone)
{
    EXPECT_EQ(JotPendingUnloadCapacity(), u32(kJotDefaultParams.word[kJotParamPendingUnloads]));
    JotShutdown(0);
    JotInitParams params = kJotDefaultParams;
    params.word[kJotParamPendingUnloads] = 1;
    JotInit(&params);
    JotCIH* a = static_cast<JotCIH*>(JotGetLevel(2));
    JotCIH* b = static_cast<JotCIH*>(JotGetLevel(3));
    EXPECT_TRUE(JotQueueLevelUnload(a));
    EXPECT_TRUE(JotQueueLevelUnload(a));   // already listed
    EXPECT_FALSE(JotQueueLevelUnload(b));
    EXPECT_EQ(JotPendingUnloadCount(), 1u);
    JotReset();
    EXPECT_EQ(JotPendingUnloadCount(), 0u);
    JotShutdown(0);
    params.word[kJotParamPendingUnloads] = 0;
    JotInit(&params);
    EXPECT_EQ(JotPendingUnloadCapacity(), 0u);
    EXPECT_FALSE(JotQueueLevelUnload(static_cast<JotCIH*>(JotGetLevel(2))));
}

}   // namespace jotlevelunloads_test
