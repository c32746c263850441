// The lot level's sky: the disc's sky table, read once as the lot level takes its level, sets the level's two
// scene colours on every update by the simulation clock, greyed in the house's rain window; without a table, a
// level or after an unload the colours are black.
#include "lot_fixture.h"

#include <vector>

namespace lottest {
namespace lotlevelsky_test {

LotSkyKey Key(f32 hour, f32 r, f32 g, f32 b, f32 sr, f32 sg, f32 sb)
{
    return LotSkyKey{hour, {{r, g, b}, {sr, sg, sb}}};
}

// Night at 0:00, dawn at 6:00, a pale blue at 12:00.
const std::vector<LotSkyKey> kSky = {Key(0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f),
                                     Key(6.0f, 0.4f, 0.6f, 0.8f, 1.0f, 0.5f, 0.0f),
                                     Key(12.0f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f)};

class LotLevelSkyTest : public LotTest {
protected:
    void SetUp() override
    {
        LotTest::SetUp();
        sReads = 0;
        sAnswer = true;
        LotLevel::SetSkySource([](std::vector<LotSkyKey>* keys) {
            ++sReads;
            *keys = kSky;
            return sAnswer;
        });
    }
    void TearDown() override
    {
        LotLevel::SetSkySource(nullptr);
        LotTest::TearDown();
    }

    static void ExpectColour(const f32* actual, const f32* expected, const char* what)
    {
        for (u32 c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[c], expected[c], 1e-5f) << what << " " << c;
    }

    static inline s32  sReads = 0;
    static inline bool sAnswer = true;
};

TEST_F(LotLevelSkyTest, TheSceneColoursFollowTheClockThroughTheDay)
{
    LotLevel* l = Make(8);   // house 8 never rains: nothing greys its sky
    EXPECT_EQ(sReads, 1) << "read once, as the lot level takes its level";
    EXPECT_EQ(l->GetSkyKeys().size(), kSky.size());
    struct Case {
        s32 hour, minute, second;
        f32 background[3];
        f32 second_[3];
    } const cases[] = {
        {0, 0, 0, {0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.0f}},
        {3, 0, 0, {0.2f, 0.3f, 0.5f}, {0.5f, 0.25f, 0.0f}},
        {7, 30, 0, {0.45f, 0.65f, 0.85f}, {1.0f, 0.625f, 0.25f}},
        {11, 59, 60, {0.6f, 0.8f, 1.0f}, {1.0f, 1.0f, 1.0f}},   // the seconds count: noon to the second
        {18, 0, 0, {0.3f, 0.4f, 0.6f}, {0.5f, 0.5f, 0.5f}},
        {21, 0, 0, {0.15f, 0.2f, 0.4f}, {0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SetClock(c.hour, c.minute, c.second);
        l->Update();
        ExpectColour(l->GetSceneColour(0), c.background, "background");
        ExpectColour(l->GetSceneColour(1), c.second_, "second");
        EXPECT_EQ(l->GetSceneColour(0), level->colours[0]) << "the scene level's own colours";
        EXPECT_EQ(l->GetSceneColour(1), level->colours[1]);
    }
    EXPECT_EQ(sReads, 1) << "the updates read no table";
}

// House 1's rain window (22:00 to 23:59) dims its light from 21:30 on, and the sky greys with it: at 22:30 both
// colours are their grey; house 8, which never rains, keeps its colour at the same hour.
TEST_F(LotLevelSkyTest, TheHousesRainWindowGreysTheSkyAsItDimsTheLight)
{
    SetClock(22, 30);
    Make(8)->Update();
    const f32 clear[3] = {level->colours[0][0], level->colours[0][1], level->colours[0][2]};
    EXPECT_NE(clear[0], clear[2]) << "a blue night sky";

    Make(1)->Update();
    const f32 grey = 0.3f * clear[0] + 0.59f * clear[1] + 0.11f * clear[2];
    const f32 expected[3] = {grey, grey, grey};
    ExpectColour(lot->GetSceneColour(0), expected, "the greyed background");
    EXPECT_NEAR(lot->GetSceneColour(1)[0], lot->GetSceneColour(1)[2], 1e-6f) << "the second colour greyed too";
    EXPECT_LT(lot->GetSceneColour(0)[2], clear[2]);
}

TEST_F(LotLevelSkyTest, WithoutATableALevelOrContentsTheSkyIsBlack)
{
    const f32 black[3] = {0.0f, 0.0f, 0.0f};
    SetClock(12, 0);

    // A level the set kept from an earlier lot comes with that lot's sky: the new lot starts black and, with
    // a source that answers no table, stays black.
    sAnswer = false;
    lot.reset();
    level = new ERLevel;
    level->colours[0][2] = 1.0f;
    lot = std::make_unique<LotLevel>(0.5f, 0.5f, 8, level, 1, 1, 1, 0);
    level->Release();
    EXPECT_TRUE(lot->GetSkyKeys().empty()) << "a refused table leaves no keys";
    lot->Update();
    ExpectColour(lot->GetSceneColour(0), black, "no table");

    LotLevel::SetSkySource(nullptr);
    Make(8)->Update();
    ExpectColour(lot->GetSceneColour(0), black, "no source");

    LotLevel::SetLevelSource(nullptr, nullptr);
    LotLevel noLevel(0.5f, 0.5f, 8, nullptr, 0, 0, 0, 0);
    noLevel.Update();
    ExpectColour(noLevel.GetSceneColour(0), black, "no level");
    ExpectColour(noLevel.GetSceneColour(1), black, "no level");
}

TEST_F(LotLevelSkyTest, AnUnloadLeavesTheLotBlack)
{
    LotLevel* l = Make(8);
    SetClock(12, 0);
    l->Update();
    EXPECT_GT(l->GetSceneColour(0)[2], 0.9f);
    l->UnloadContents();
    const f32 black[3] = {0.0f, 0.0f, 0.0f};
    ExpectColour(l->GetSceneColour(0), black, "after the unload");
}

} // namespace lotlevelsky_test
} // namespace lottest
