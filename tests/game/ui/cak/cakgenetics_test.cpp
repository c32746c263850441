// The genetics screen: its flags and the grandparent draws, a whole generation through its states with the
// root movie's calls and the parents built on the Background worker, the gender reset of a fresh child, the
// screen's start, the sound's volume, and the warning before a second generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cak_fixture.h"
#include "description/grandparenttable.h"
#include "description/kingenetics.h"
#include "marker/beaconmodel.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "ngc/e_ngcrenderer.h"
#include "material/e_rtexture.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/reconblob.h"
#include "simulator/core/resourceblob.h"
#include "simulator/core/recon.h"
#include "threads/e_backgroundworker.h"
#include "ui/cak/caksubscreens.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace caktest {

// A stored grandparent table of `count` grandfathers and `count` grandmothers.
class ShortTable : public ReconStreamable {
public:
    explicit ShortTable(u16 entries) : count(entries) {}
    // Writes the layout in the order the table is read back: the version word, the two list
    // counts, then every kin with both lists end to end. With count 20, entries 0 to 19 are male
    // and 20 to 39 female.
    void Stream(Recon& stream, u32) override
    {
        u32 version = GrandparentTable::kVersion;
        stream.StreamWords(&version, 1);
        u16 counts[2] = {count, count};
        stream.StreamShorts(counts, 2);
        for (u32 i = 0; i < 2u * count; ++i) {
            KinDescription kin;
            kin.isMale = i < count ? 1 : 0;
            // Varies the kins a little without leaving 0 to 5; with 20 entries a list, entry 20,
            // the first grandmother, gets 20 % 6 = 2.
            kin.skinColor = u8(i % 6);
            kin.Serialize(stream);
        }
    }
    u32 GetTypeId() const override { return GrandparentTable::kChunkId; }
    u16 count;
};

// The scripted random draws and the position of the next one. Once the script runs out, the source
// returns the position itself, so the values go on rising and a redraw that waits for a different
// number still ends. With four scripted values the fifth draw gives 4 and the sixth 5.
std::vector<u32> gDraws;
size_t           gDrawAt = 0;

// Where the init event is heard: the worker's thread or not.
class ThreadOfInit : public CakListener {
public:
    void OnInitKin(const CakEventInitKin& e) override
    {
        // Tests that start no worker may have no gBackgroundWorker, hence the null check first;
        // such an event counts as "other".
        threads.push_back(gBackgroundWorker && gBackgroundWorker->IsWorkerThread() ? "worker" : "other");
        males.push_back(e.description.isMale);
    }
    std::vector<std::string> threads;
    std::vector<u32>         males;
};

class CakGeneticsTest : public CakMovieTest {
protected:
    void SetUp() override
    {
        CakMovieTest::SetUp();
        gDraws.clear();
        gDrawAt = 0;
        // The source is static and outlives the fixture object, so the lambda captures nothing and
        // reads the globals, which are emptied just before. A test may refill gDraws at any time
        // but must also set gDrawAt back to 0 to replay from the start.
        CGETarget::SetRandomSource([] { return gDrawAt < gDraws.size() ? gDraws[gDrawAt++] : u32(gDrawAt++); });
    }
    void TearDown() override
    {
        // The screen goes while the worker is still running and the random source still installed.
        // The base fixture is torn down last, the reverse of SetUp.
        screen.reset();
        worker.Stop();
        // Without this, screens made by later tests in the same process would keep drawing from
        // gDraws.
        CGETarget::SetRandomSource(nullptr);
        CakMovieTest::TearDown();
    }
    // The genetics screen's table replaced by one of `entries` a list.
    void ShortGrandparents(CGETarget& genetics, u16 entries)
    {
        ShortTable stored(entries);
        ResourceBlob* blob = ReconBlob::FromObject(stored, GrandparentTable::kVersion);
        ASSERT_NE(blob, nullptr);
        genetics.grandparents = std::make_unique<GrandparentTable>();
        // EXPECT rather than ASSERT, because an ASSERT would return here on a failed read and
        // leave the blob unfreed. The count is asserted only after the blob has been released.
        EXPECT_TRUE(genetics.grandparents->ReadBlob(blob->data, blob->size));
        FreeResourceBlob(blob);
        ASSERT_EQ(genetics.grandparents->Count(1), entries);
    }
    // A fatal assertion leaves only this helper, not the test that called it, so callers check
    // HasFatalFailure() before they go on.
    void StartWorker() { ASSERT_TRUE(worker.Start()); }
    // Runs the screen's updates until the generation is idle again (at most `frames`), the states seen.
    std::vector<s32> RunGeneration(CAKTarget& cak, int frames = 200)
    {
        // The list opens with the state on entry and grows only when the state differs from the
        // last one kept. A state held for many frames therefore appears once, and one that is
        // entered and left within a single Update does not appear.
        std::vector<s32> states = {cak.genetics->state};
        for (int i = 0; i < frames; ++i) {
            cak.genetics->Update();
            if (cak.genetics->state != states.back())
                states.push_back(cak.genetics->state);
            // Checked after recording, so a completed run ends with kIdle. If the frames run out
            // first, the list ends in another state and the caller's comparison fails instead of
            // the test hanging.
            if (cak.genetics->state == CGETarget::kIdle)
                break;
        }
        return states;
    }
    OwnWorker worker;
};

TEST_F(CakGeneticsTest, FlagsStartWithTheFathersFromListOneAndRegenerationAllowed)
{
    CAKTarget& cak = Make(0);
    // 0x15 has bits 0, 2 and 4 set. Its low four bits, read from bit 0 up, are 1, 0, 1, 0, the
    // same values ListOf gives for pictures 0 to 3.
    EXPECT_EQ(cak.genetics->flags, 0x15u);
    EXPECT_EQ(cak.genetics->ListOf(0), 1u);
    EXPECT_EQ(cak.genetics->ListOf(1), 0u);
    EXPECT_EQ(cak.genetics->ListOf(2), 1u);
    EXPECT_EQ(cak.genetics->ListOf(3), 0u);
    EXPECT_EQ(cak.genetics->grandparents->Count(1), GrandparentTable::kEntryCount) << "the table is loaded";
}

TEST_F(CakGeneticsTest, DrawsWrapIntoAShortListAndAnEmptyListKeepsTheIndex)
{
    CAKTarget& cak = Make(0);
    ShortGrandparents(*cak.genetics, 20);
    struct Case {
        u32 draw;
        s32 index;
    };
    // The draw is first taken modulo 26, and a result beyond the short list becomes 0 instead of
    // being reduced again. 45 gives 19, the last valid index; 51 gives 25, which is past 19 and
    // becomes 0; 23 is already past the end and becomes 0; 7 stays. A plain modulo 20 would give
    // 5, 11, 3 and 7.
    for (const Case& c : {Case{45, 19}, Case{51, 0}, Case{23, 0}, Case{7, 7}}) {
        gDraws = {c.draw, 3, 0, 0, 0, 0};
        gDrawAt = 0;
        cak.genetics->Generate();
        EXPECT_EQ(cak.genetics->grandparentIndex[0], c.index) << c.draw;
        // Generate leaves the state at kGenerate and no Update runs here, so the state is put back
        // by hand to start each case alike.
        cak.genetics->state = CGETarget::kIdle;
    }
    cak.genetics->ChooseIndex(1, -1);
    EXPECT_EQ(cak.genetics->grandparentIndex[1], 19) << "below 0: the last";
    cak.genetics->grandparents = std::make_unique<GrandparentTable>();   // nothing read: both lists empty
    // With no entries there is no valid index to choose, so the 4 is ignored and the 19 from the
    // call above stays.
    cak.genetics->ChooseIndex(1, 4);
    EXPECT_EQ(cak.genetics->grandparentIndex[1], 19);
}

TEST_F(CakGeneticsTest, TheSecondGrandfatherAndGrandmotherDifferFromTheFirst)
{
    CAKTarget& cak = Make(0);
    // Pictures are drawn in order: 5 for picture 0, 9 for picture 1. Picture 2 rejects 5, 5 and 31
    // because they equal picture 0, then takes 9, which picture 1 may share since it uses the
    // other list. Picture 3 rejects 9 and 9, then takes 12.
    gDraws = {5, 9, 5, 5, 31, 9, 9, 9, 12};   // 31 mod 26 is 5 again: picture 2 drawn four times, picture 3 three
    cak.genetics->Generate();
    EXPECT_EQ(cak.genetics->grandparentIndex[0], 5);
    EXPECT_EQ(cak.genetics->grandparentIndex[1], 9);
    EXPECT_EQ(cak.genetics->grandparentIndex[2], 9);
    EXPECT_EQ(cak.genetics->grandparentIndex[3], 12);
    cak.genetics->state = CGETarget::kIdle;
    // The draws run from 0 to 28, so 26 to 28 also exercise the reduction by 26. Seed 1 starts 7,
    // 8, 11, 7: picture 3 may repeat the 7 of picture 0, because only pictures 0 and 2, and 1 and
    // 3, must differ.
    for (u32 seed = 1; seed < 60; ++seed) {
        gDraws.clear();
        for (u32 i = 0; i < 40; ++i)
            gDraws.push_back((seed * 7 + i * (i % 3)) % 29);
        gDrawAt = 0;
        cak.genetics->Generate();
        EXPECT_NE(cak.genetics->grandparentIndex[2], cak.genetics->grandparentIndex[0]) << seed;
        EXPECT_NE(cak.genetics->grandparentIndex[3], cak.genetics->grandparentIndex[1]) << seed;
        cak.genetics->state = CGETarget::kIdle;
    }
    ShortGrandparents(*cak.genetics, 1);
    gDraws = {0, 0, 0, 0, 0, 0};
    gDrawAt = 0;
    cak.genetics->Generate();   // one grandparent a list: the rule cannot hold and is skipped
    EXPECT_EQ(cak.genetics->grandparentIndex[2], 0);
    // Reaching this line also shows that the redraw ends when each draw can only give index 0.
    EXPECT_EQ(cak.genetics->state, CGETarget::kGenerate);
}

TEST_F(CakGeneticsTest, AGenerationBuildsTheParentsOnTheWorkerAndHandsTheChildToTheEditor)
{
    StartWorker();
    ASSERT_FALSE(HasFatalFailure());
    CAKTarget& cak = Make(0);
    ThreadOfInit heard;
    cak.dispatcher.AddListener(&heard);
    // Reading the calls also empties the list, so this discards what making the screen produced
    // and the next check sees only Generate's own call.
    RootCalls();
    // No second grandparent clashes with the first, 8 against 3 and 6 against 4, so four draws are
    // enough and picture 2 must end at 8.
    gDraws = {3, 4, 8, 6};
    cak.genetics->Generate();
    EXPECT_EQ(cak.genetics->flags & CGETarget::kMayRegenerate, 0u) << "a generation ends the fresh child's resets";
    EXPECT_EQ(RootCalls(), std::vector<std::string>{"cgeGenerateBegin 1"});
    const std::vector<s32> states = RunGeneration(cak);
    // The run starts in kGenerate (3) and ends in kIdle (0). The lower numbers 1 and 2 come after
    // 3, so the states can't be compared by size to tell how far a generation has got.
    EXPECT_EQ(states, (std::vector<s32>{3, 1, 2, 4, 5, 0}));
    EXPECT_EQ(RootCalls(), (std::vector<std::string>{"cgeEnableDone 1", "cgeGenerateEnd 1"}));
    EXPECT_EQ(heard.threads, std::vector<std::string>{"worker"}) << "the child is handed over on the worker";
    EXPECT_EQ(heard.males, std::vector<u32>{1u}) << "a male child, as the screen starts";
    EXPECT_EQ(cak.genetics->father.isMale, 1u);
    EXPECT_EQ(cak.genetics->mother.isMale, 0u);
    EXPECT_EQ(cak.genetics->parentBody, nullptr) << "each parent's body goes once portrayed";
    EXPECT_NE(cak.flags & 1u, 0u) << "the slot holds a generated child";
    EXPECT_EQ(cak.genetics->grandparentIndex[2], 8);
    // The listener is a local and the screen lives until TearDown, so it must leave the dispatcher
    // before the test returns.
    cak.dispatcher.RemoveListener(&heard);
}

// Each parent is built on the worker, then portrayed on the Application thread at 128 x 128 in 8 bits into
// the texture of its name, which the parent's picture shows.
TEST_F(CakGeneticsTest, TheParentsArePortrayedAtOneHundredAndTwentyEightSquareUnderTheirNames)
{
    ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
    StartWorker();
    ASSERT_FALSE(HasFatalFailure());
    // The sets are filled before Make, because the screen looks up its picture shaders while it is
    // being made.
    gShaderSet.Init("shaders");
    gTextureSet.Init("textures");
    for (u32 id : CGETarget::kParentShaders)
        gShaderSet.AddResource(new ERShader(), id);
    {
        CAKTarget& cak = Make(0);
        ASSERT_NE(cak.genetics->ParentShader(0), nullptr);
        ASSERT_NE(cak.genetics->ParentShader(1), nullptr);
        gDraws = {3, 4, 8, 6};
        cak.genetics->Generate();
        RunGeneration(cak);
        ASSERT_EQ(cak.genetics->state, CGETarget::kIdle);
        const char* const names[2] = {"parent_dad", "parent_mom"};
        for (u32 parent = 0; parent < 2; ++parent) {
            // The texture is found by the id computed from its name, then checked below to be the
            // very object on stage 0 of the parent's shader, not merely one of the same size.
            ERTexture* texture = EStorableCast<ERTexture>(gTextureSet.FindById(EResourceNameToId(names[parent])));
            ASSERT_NE(texture, nullptr) << names[parent];
            ASSERT_NE(texture->GetPlatformTexture(), nullptr) << names[parent];
            const ETextureDesc& desc = texture->GetPlatformTexture()->GetDesc();
            EXPECT_EQ(desc.width, 128) << names[parent];
            EXPECT_EQ(desc.height, 128) << names[parent];
            EXPECT_EQ(desc.bitsPerTexel, 8) << names[parent];
            EXPECT_EQ(cak.genetics->ParentShader(parent)->GetStageTexture(0), texture) << names[parent];
        }
        // The screen goes before the sets are purged, since its shaders still refer to textures
        // held there.
        screen.reset();
    }
    gTextureSet.PurgeAll();
    gShaderSet.PurgeAll();
    gTextureSet.Shutdown();
    gShaderSet.Shutdown();
}

TEST_F(CakGeneticsTest, AFreshChildsGenderHighlightResetsItWhileResetsAreAllowed)
{
    CAKTarget& cak = Make(0);
    Open(3);
    RootCalls();
    ThreadOfInit heard;
    cak.dispatcher.AddListener(&heard);
    // A reference to the slot's working description, so the checks below see what the screen
    // writes into it. The hat is set to 3 first so that a return to the default can be noticed.
    KinDescription& kin = cak.editors[0].GetWorking();
    kin.isMale = 1;
    kin.hat = 3;
    cak.genetics->childMale = 1;
    cak.SetVariable("CAK_subnav", "0600");
    EXPECT_EQ(cak.genetics->childMale, 0u);
    // A gender reset enters the generation at its finishing state; no parents are built for it,
    // which is why the states seen below are only 4, 5 and 0.
    EXPECT_EQ(cak.genetics->state, CGETarget::kFinishChild);
    // The fresh female's outfit, validated as the screen validates it (here without the catalogue, which
    // repairs what it cannot find).
    KinDescription fresh;
    fresh.InitForGender(0);
    fresh.innerLayerTorso = 1;
    fresh.innerLayerTexture = 0;
    fresh.innerLayerSleeveStyle = 0;
    fresh.lowerBody = 0;
    fresh.lowerBodyTexture = 4;
    fresh.lowerBodyStyle = 0;
    fresh.shoes = 0;
    fresh.shoesTexture = 0;
    // The personality is drawn at random from the presets, so the actual one is copied before
    // validation to keep it from causing a difference. That it really is a preset is checked
    // separately below.
    std::copy(std::begin(kin.personality), std::end(kin.personality), fresh.personality);
    fresh.Validate();
    EXPECT_EQ(kin.isMale, 0u);
    EXPECT_EQ(kin.innerLayerTorso, fresh.innerLayerTorso);
    EXPECT_EQ(kin.innerLayerSleeveStyle, fresh.innerLayerSleeveStyle);
    EXPECT_EQ(kin.lowerBodyTexture, fresh.lowerBodyTexture);
    EXPECT_EQ(kin.shoes, fresh.shoes);
    EXPECT_EQ(kin.shoesTexture, fresh.shoesTexture);
    EXPECT_EQ(kin.hat, 0) << "everything else at its default";
    bool preset = false;
    for (const auto& values : KinGenetics::kPersonalityPresets)
        preset = preset || std::equal(std::begin(values), std::end(values), kin.personality);
    EXPECT_TRUE(preset) << "a preset personality";
    EXPECT_EQ(RunGeneration(cak), (std::vector<s32>{4, 5, 0}));
    EXPECT_EQ(heard.males, std::vector<u32>{0u});
    EXPECT_EQ(RootCalls(), (std::vector<std::string>{"cgeGenerateBegin 1", "cgeEnableDone 1", "cgeGenerateEnd 1"}));

    // With resets no longer allowed, the same kind of choice must leave the working description
    // and the state alone: childMale becomes 1 while kin.isMale stays 0.
    cak.genetics->flags &= ~CGETarget::kMayRegenerate;
    cak.SetVariable("CAK_subnav", "0400");
    EXPECT_EQ(cak.genetics->childMale, 1u) << "only the gender is recorded";
    EXPECT_EQ(cak.genetics->state, CGETarget::kIdle);
    EXPECT_EQ(kin.isMale, 0u);
    cak.genetics->OnSubnav(3, 5, 1);
    EXPECT_EQ(cak.genetics->childMale, 1u) << "another option changes nothing";
    cak.dispatcher.RemoveListener(&heard);
}

TEST_F(CakGeneticsTest, InitOnASlotWithoutAChildStartsAMaleAndBlanksThePictures)
{
    gShaderSet.Init("shaders");
    gTextureSet.Init("textures");
    {
        // The first four ids are the grandparents' shaders and the last two the parents', in
        // picture order.
        const std::vector<u32> ids = {0x52C90039, 0xD8DA95AF, 0xCBC05183, 0x41D3C415, 0x5422D29F, 0x28D0D32F};
        for (u32 id : ids)
            gShaderSet.AddResource(new ERShader(), id);
        ERTexture* blank = new ERTexture();
        gTextureSet.AddResource(blank, CGETarget::kBlankTexture);
        CAKTarget& cak = Make(0);
        for (u32 k = 0; k < 4; ++k)
            ASSERT_NE(cak.genetics->GrandparentShader(k), nullptr) << k;
        // The screen takes the shader out of the shared set when it is made, so a lookup by id no
        // longer finds it there.
        EXPECT_EQ(gShaderSet.FindById(ids[0]), nullptr) << "each picture shader is the screen's own";
        // Set to female first, so that the 1 expected after the init can only come from the init.
        cak.genetics->childMale = 0;
        cak.genetics->SetVariable("CGE_Init", "");
        EXPECT_EQ(cak.genetics->childMale, 1u);
        for (u32 k = 0; k < 4; ++k)
            EXPECT_EQ(cak.genetics->GrandparentShader(k)->GetStageTexture(0), blank) << k;
        for (u32 k = 0; k < 2; ++k)
            EXPECT_EQ(cak.genetics->ParentShader(k)->GetStageTexture(0), blank) << k;
        EXPECT_TRUE(RootCalls().empty()) << "no child: nothing to go on with";
        ASSERT_NE(cak.genetics->marker, nullptr);
        EXPECT_EQ(cak.genetics->marker->GetModelId(), CGETarget::kMarkerModel);

        cak.flags |= 1u;   // a child was generated for the slot
        cak.genetics->childMale = 0;
        // The name with a leading digit is handled as the init too. As the slot now holds a child,
        // the gender set above is kept and the movie is told that it may go on.
        cak.genetics->SetVariable("1CGE_Init", "");
        EXPECT_EQ(cak.genetics->childMale, 0u);
        EXPECT_EQ(RootCalls(), std::vector<std::string>{"cgeEnableDone 1"});
        screen.reset();
    }
    gTextureSet.PurgeAll();
    gShaderSet.PurgeAll();
    gTextureSet.Shutdown();
    gShaderSet.Shutdown();
}

// The movie shows the six pictures as custom shapes by name: the screen's own shaders go by those names in the
// shader registry while the screen lives, and no longer once it has gone.
TEST_F(CakGeneticsTest, TheSixPicturesGoByTheMoviesNamesWhileTheScreenLives)
{
    gShaderSet.Init("shaders");
    {
        const std::vector<u32> ids = {0x52C90039, 0xD8DA95AF, 0xCBC05183, 0x41D3C415, 0x5422D29F, 0x28D0D32F};
        for (u32 id : ids)
            gShaderSet.AddResource(new ERShader(), id);
        CAKTarget& cak = Make(0);
        UIShaderRegistry* registry = UIShaderRegistry::Get();
        const char* const names[6] = {"CGE_grandparent0", "CGE_grandparent1", "CGE_grandparent2",
                                      "CGE_grandparent3", "parent_dad",       "parent_mom"};
        const ERShader* shaders[6] = {cak.genetics->GrandparentShader(0), cak.genetics->GrandparentShader(1),
                                      cak.genetics->GrandparentShader(2), cak.genetics->GrandparentShader(3),
                                      cak.genetics->ParentShader(0),      cak.genetics->ParentShader(1)};
        for (u32 k = 0; k < 6; ++k) {
            ASSERT_NE(shaders[k], nullptr) << names[k];
            // The cast brings both pointers to the same base type, so the check is for the
            // identical object rather than an equal one.
            EXPECT_EQ(registry->Find(names[k]), static_cast<const EResource*>(shaders[k])) << names[k];
            EXPECT_EQ(registry->GetShaderId(names[k]), ids[k]) << names[k];
        }
        screen.reset();
        // The registry outlives the screen that owns the shaders, so a name left behind would lead
        // to a destroyed shader.
        for (const char* name : names)
            EXPECT_FALSE(registry->Contains(name)) << name;
    }
    gShaderSet.PurgeAll();
    gShaderSet.Shutdown();
}

TEST_F(CakGeneticsTest, TheGenerationSoundTakesTheEffectsVolumeInTenths)
{
    SettingsBlock settings;
    settings.SetEffectsVolume(8);
    SettingsBlock* saved = SettingsBlock::GetCurrent();
    // Made current before the screen is built, so that its sample takes the volume from this
    // block: 8 tenths is a gain of 0.8 on both sides. The earlier block is kept to be put back.
    SettingsBlock::SetCurrent(&settings);
    CAKTarget& cak = Make(0);
    ASSERT_NE(cak.genetics->GetSample(), nullptr);
    EXPECT_FLOAT_EQ(cak.genetics->GetSampleParameters().leftGain, 0.8f);
    EXPECT_FLOAT_EQ(cak.genetics->GetSampleParameters().rightGain, 0.8f);
    EXPECT_FLOAT_EQ(cak.genetics->GetSampleParameters().pitch, 1.0f);
    EXPECT_EQ(cak.genetics->GetSampleParameters().start, 0u) << "held until a generation";
    // The screen goes first, then the earlier settings return, because the current pointer must
    // not outlive this local block.
    screen.reset();
    SettingsBlock::SetCurrent(saved);
}

TEST_F(CakGeneticsTest, AfterComingBackAGenderChoiceWarnsAndNoStaysWithoutGenerating)
{
    CAKTarget& cak = Make(0);
    Open(3);
    cak.SetVariable("CAK_nav", "option5");   // continue to the main screen
    Settle();
    ASSERT_EQ(cak.currentScreen, 4);
    cak.SetVariable("CAK_nav", "prev");      // and back
    Settle();
    ASSERT_EQ(cak.currentScreen, 3);
    // Coming back from the next screen sets this flag, and it is what makes the gender choice
    // below ask first instead of generating at once.
    EXPECT_NE(cak.genetics->flags & CGETarget::kReturned, 0u);
    cak.SetVariable("CAK_nav", "option4");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown.back().bodyText, u"Another family?");
    // Answer 1 declines. The screen must then stay at 3, start nothing and have its input enabled
    // again, or the player would be stuck after the dialog.
    dialogs.Answer(1);   // no
    Settle();
    EXPECT_EQ(cak.currentScreen, 3);
    EXPECT_EQ(cak.genetics->state, CGETarget::kIdle) << "no generation";
    EXPECT_EQ(cak.inputEnabled, 1u);
}

} // namespace caktest
