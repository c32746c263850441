// The main menu scene's character: made once the level, model, animation and skeleton are resident, playing
// the menu animation on the main track of its own animation player and standing in the level; given up with
// one log line when the disc lacks a piece or the skeleton is refused; gone from the level with its
// references when the scene is deleted.
#include <gtest/gtest.h>

#include <string>

#include "../../support/anim_player_builders.h"
#include "flow/mainmenucharacter.h"
#include "flow/mainmenuscene.h"
#include "flow_fixture.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"

namespace mainmenucharacter_test {

using flowtest::FlowTest;

// Stands in for the program's set of levels under the name the scene looks up. Create makes
// nothing, so a level is only ever resident because a test added it, which lets a test decide when
// it arrives.
class TestLevelSet : public EResourceSet {
public:
    TestLevelSet() : EResourceSet("levels") { mInitialised = 1; }   // started, as the game starts it
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
};

// How often the text occurs in the log.
size_t Occurrences(const std::string& log, const std::string& what)
{
    size_t count = 0;
    // The search goes on one character after the last hit, so overlapping hits count too: "aa"
    // occurs twice in "aaa". A failed find returns npos and ends the loop.
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        ++count;
    return count;
}

// The level is resident in every test, while the model, skeleton and animation are made by the
// test itself, so that each of them can be left out.
class MenuCharacterTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        animtest::SetFrame(500);
        // The models set as the program has it, so that releases give references back.
        gModelSet.Init("models");
        levelSet.GetTable().Reserve(8);   // the table's room comes from the heap the fixture gave
        level = new ERLevel();
        level->SetId(MainMenuScene::kLevel);
        levelSet.AddResource(level, MainMenuScene::kLevel);
    }
    void TearDown() override
    {
        // The scene goes first, because its character stands in the level and holds references to
        // the resources released below. Tests that deleted the scene themselves have set the
        // pointer to null, which delete accepts.
        delete scene;
        scene = nullptr;
        made.Release();
        // The model is null here when a test made none or has already evicted it, so Evict is also
        // called with null.
        flowtest::Evict(gModelSet, model);
        // The models set is global and outlives this fixture, so its table is dropped before the
        // base fixture is torn down.
        flowtest::ForgetTable(gModelSet);
        flowtest::EvictId(levelSet, MainMenuScene::kLevel);
        FlowTest::TearDown();
    }
    void MakeModel()
    {
        model = new EResource();
        model->SetId(MainMenuScene::kModel);
        gModelSet.AddResource(model, MainMenuScene::kModel);
    }
    void MakeSkeleton(u32 bones = 3)
    {
        std::vector<animtest::BoneSpec> specs;
        // The bones form one chain in which each names the one before it. With three bones the
        // first numbers are -1, 0 and 1, where -1 marks the root, and the x offsets are 0, 1 and
        // 2.
        for (u32 i = 0; i < bones; ++i)
            specs.push_back({s32(i) - 1, {f32(i), 0.0f, 0.0f}});
        made.Character(MainMenuScene::kCharacter, specs);
    }
    ERAnim* MakeAnimation() { return made.Anim(MainMenuScene::kAnimation, 40, 3); }
    void Frame()
    {
        // The counter moves before the update, so the scene and the animation player see a new
        // frame each time. SetUp leaves it at 500, so the first call runs as frame 501.
        animtest::SetFrame(EFrameClock::sFrameCount + 1);
        scene->Update(0.02f);
    }

    TestLevelSet        levelSet;
    animtest::Resources made;
    ERLevel*            level = nullptr;
    EResource*          model = nullptr;
    MainMenuScene*      scene = nullptr;
};

TEST_F(MenuCharacterTest, TheCharacterStandsInTheLevelAndLoopsTheMenuAnimationOnTheMainTrack)
{
    MakeModel();
    MakeSkeleton();
    ERAnim* anim = MakeAnimation();
    scene = new MainMenuScene();
    EXPECT_EQ(scene->GetCharacter(), nullptr) << "made by the scene's update";
    EXPECT_FALSE(scene->HasGivenUpCharacter());

    Frame();
    MainMenuCharacter* character = scene->GetCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->level, level);
    EXPECT_EQ(level->GetInstanceCount(), 1u);
    const EAnimPlayer& player = character->GetPlayer();
    ASSERT_NE(player.GetCharacter(), nullptr);
    EXPECT_EQ(player.GetCharacter()->GetId(), MainMenuScene::kCharacter);
    EXPECT_EQ(player.GetBoneCount(), 3u);
    EXPECT_EQ(player.GetTrackAnimId(EAnimPlayer::kMainTrack), MainMenuScene::kAnimation)
        << "the track mask selects the main track";
    EAnimTrack* track = player.GetTrack(EAnimPlayer::kMainTrack);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->anim, anim);
    EXPECT_EQ(track->playback.endMode, 0) << "the animation loops";
    EXPECT_FLOAT_EQ(track->speed, MainMenuScene::kCharacterSpeed);

    // Both values are read after the frame that made the character, so whatever its creation
    // evaluated is not counted among the ten.
    const u32 evaluations = player.GetEvaluationCount();
    const f32 before = track->time;
    for (int i = 0; i < 10; ++i)
        Frame();
    // The animation loops, so this holds only while the ten frames stay within one pass; a wrap
    // would take the time back.
    EXPECT_GT(track->time, before) << "every frame moves the track on";
    EXPECT_EQ(player.GetEvaluationCount(), evaluations + 10) << "and poses the skeleton once";
    EXPECT_EQ(scene->GetCharacter(), character) << "made once";
    EXPECT_EQ(level->GetInstanceCount(), 1u);
}

TEST_F(MenuCharacterTest, DeletingTheSceneTakesTheCharacterOutOfTheLevelAndGivesBackItsReferences)
{
    MakeModel();
    ERCharacter* skeleton = made.Character(MainMenuScene::kCharacter, {{-1, {0, 0, 0}}, {0, {1, 0, 0}}});
    ERAnim* anim = MakeAnimation();
    // Read before the scene exists, so these counts cover only the references the test setup left.
    // After the scene is deleted each must be back at exactly this number: a higher one is a leak,
    // a lower one a release too many.
    const s32 skeletonRefs = skeleton->GetRefCount(), animRefs = anim->GetRefCount(),
              modelRefs = model->GetRefCount();
    scene = new MainMenuScene();
    Frame();
    ASSERT_NE(scene->GetCharacter(), nullptr);
    EXPECT_GT(skeleton->GetRefCount(), skeletonRefs + 1) << "the scene's and the player's";
    EXPECT_GT(anim->GetRefCount(), animRefs + 1);
    delete scene;
    scene = nullptr;
    EXPECT_EQ(level->GetInstanceCount(), 0u);
    EXPECT_EQ(skeleton->GetRefCount(), skeletonRefs);
    EXPECT_EQ(anim->GetRefCount(), animRefs);
    EXPECT_EQ(model->GetRefCount(), modelRefs);
}

TEST_F(MenuCharacterTest, WithoutAPieceOrWithARefusedSkeletonTheMenuRunsWithoutTheCharacterAndSaysSoOnce)
{
    struct Case {
        const char* what;
        bool model, skeleton, animation;
        u32 bones;
    } const cases[] = {
        {"a skeleton too big to pose", true, true, true, EAnimPlayer::kMaxBones + 1},
        {"no model", false, true, true, 3},
        {"no skeleton", true, false, true, 3},
        {"no animation", true, true, false, 3},
    };
    for (const Case& c : cases) {
        if (c.model)
            MakeModel();
        if (c.skeleton)
            MakeSkeleton(c.bones);
        if (c.animation)
            MakeAnimation();
        heaptest::LogCapture log;
        scene = new MainMenuScene();
        // Five frames instead of one, because giving up must be final: trying again every frame
        // would write five log lines.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(scene->GetCharacter(), nullptr) << c.what;
        EXPECT_TRUE(scene->HasGivenUpCharacter()) << c.what;
        EXPECT_EQ(Occurrences(log.Text(), "menu character"), 1u) << c.what << ": " << log.Text();
        EXPECT_EQ(level->GetInstanceCount(), 0u) << c.what;
        // The clock stands while the scene is hidden, so the five frames above left it at 6.0. One
        // visible frame of 0.02 s at half an hour a second makes it 6.01.
        scene->visible = true;
        Frame();
        EXPECT_FLOAT_EQ(scene->GetHour(), 6.0f + 0.02f * 0.5f) << c.what << ": the scene runs on";
        delete scene;
        scene = nullptr;
        made.Release();
        flowtest::Evict(gModelSet, model);
        // Cleared so that neither the next case, which makes no model, nor the teardown evicts the
        // same one again.
        model = nullptr;
    }
}

} // namespace mainmenucharacter_test
