// The sample disc's camera shots as the generator writes them (camera_shots.txt): the camera skeleton, the
// shots' animations and the "AnimRef" quick data, brought in by the lot's preload data set and read back
// through the engine's readers; the arrival's lookup by name finds its shot and the real camera director plays
// it on a real lot camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "anim/e_ranim.h"
#include "base/e_endian.h"
#include "camera/cameradirector.h"
#include "camera/cameradirectoreffects.h"
#include "camera/lotcamera.h"
#include "camera_world_double.h"
#include "data/e_rcharacter.h"
#include "data/e_rdataset.h"
#include "modes/ingamemode.h"
#include "objectdata_test_support.h"
#include "sample_animations.h"
#include "sample_camera.h"
#include "sample_disc_support.h"
#include "sample_neighborhood.h"
#include "tree_paths.h"

namespace sample_camera_test {

class SampleCamera : public objtest::ObjectDataFixture {
protected:
    void TearDown() override
    {
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gDatasetSet), static_cast<EResourceSet*>(&gAnimationSet),
                                  static_cast<EResourceSet*>(&gCharacterSet)})
            if (set->IsInitialised())
                set->Shutdown();
        objtest::ObjectDataFixture::TearDown();
    }

    // The generator's resources of the sets a lot's preload data set names, on a scratch disc, the loader
    // started on it; then the lot's play-time preload data set ("housepreNNc") loaded, as the way into live
    // play loads it, which makes its members resident.
    void LoadLotPreload()
    {
        const auto resources = sampletest::SampleResources();
        sampledisc::NeighborhoodSource neighborhood;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &neighborhood, &problem))
            << problem;
        lot = s32(neighborhood.lot);
        const char* sets[] = {"quickdatas", "quilltreesets", "characters", "animations", "datasets"};
        disctest::Archive archives[5];
        for (const sampledisc::Resource& r : resources)
            for (size_t s = 0; s < 5; ++s)
                if (std::string(r.set) == sets[s])
                    archives[s].Add(r.id, r.bytes);
        std::vector<std::pair<std::string, sampledisc::Bytes>> index;
        for (size_t s = 0; s < 5; ++s) {
            index.emplace_back(sets[s], archives[s].Table());
            disc.Put("DATA/" + Upper(std::string(sets[s]).substr(0, 8)) + ".ARC", archives[s].bytes);
        }
        disc.Put("DATA/INDEX.IND", disctest::IndexFile(index));
        ERQuickData::InstallReader();
        ERQuillTreeSet::InstallReader();
        ERCharacter::InstallReader();
        ERAnim::InstallReader();
        ERDataset::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gQuillTreeSetSet.Init("quilltreesets");
        gCharacterSet.Init("characters");
        gAnimationSet.Init("animations");
        gDatasetSet.Init("datasets");
        char name[16];
        std::snprintf(name, sizeof name, "housepre%02dc", int(lot));
        ASSERT_NE(gDatasetSet.GetAndWait(EResourceNameToId(name)), nullptr) << name;
    }

    static std::string Upper(std::string s)
    {
        for (char& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    s32 lot = 0;
};

TEST_F(SampleCamera, TheLotPreloadBringsTheSkeletonAndEveryShotAsTheSourceGivesThem)
{
    std::vector<sampledisc::CameraShot> shots;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCameraShots(treepaths::SampleDiscSources(), &shots, &problem)) << problem;
    ASSERT_FALSE(shots.empty());
    LoadLotPreload();

    // Resident (found without loading), as the director asks for them.
    auto* skeleton = EStorableCast<ERCharacter>(gCharacterSet.FindById(LotCamera::kCameraSkeleton));
    ASSERT_NE(skeleton, nullptr) << "the camera skeleton";
    ASSERT_EQ(skeleton->bones.Count(), 1u);
    EXPECT_EQ(skeleton->FindBone("camera"), 0);
    for (const sampledisc::CameraShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        auto* anim = EStorableCast<ERAnim>(gAnimationSet.FindById(sampledisc::CameraShotId(shot.name)));
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->frameCount, shot.frames);
        EXPECT_EQ(anim->framesPerSecond, shot.framesPerSecond);
        EXPECT_EQ(anim->duration, ERAnim::FramesToMilliseconds(shot.frames, shot.framesPerSecond));
        EXPECT_EQ(anim->byteG, 1u) << "held at its end, so that it finishes";
        ASSERT_EQ(anim->boneTracks.Count(), 1u);
        const u32* words = anim->boneTracks[0].words;
        ASSERT_NE(words[EAnimNodeDataPos::kTranslation], 0u);
        if (shot.flight) {
            // A flight's rotation and path are curves (negated bit positions); only its field of view is a
            // constant.
            EXPECT_GE(s32(words[EAnimNodeDataPos::kRotation]), s32(-s32(anim->curveBits.Size())));
            EXPECT_LT(s32(words[EAnimNodeDataPos::kRotation]), 0);
            EXPECT_LT(s32(words[EAnimNodeDataPos::kTranslation]), 0);
        }
        for (u32 i = 0; i < 3 && !shot.flight; ++i) {
            u32 bits = anim->constants[words[EAnimNodeDataPos::kTranslation] + i];
            f32 v;
            std::memcpy(&v, &bits, 4);
            EXPECT_EQ(v, shot.eye[i]) << "eye " << i;
        }
        EXPECT_EQ(words[EAnimNodeDataPos::kScalar0] != 0, shot.fieldOfViewDegrees != 0.0f);
        // The arrival's lookup by name finds the record naming the shot's animation.
        const u8* record = InGameMode::sFindAnimation(shot.name.c_str());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(EBE::Read32(record), sampledisc::CameraShotId(shot.name));
    }
    EXPECT_EQ(InGameMode::sFindAnimation("cam_intro_lot13_story_part01"), nullptr) << "no such shot";
}

// The same preload brings the people's animations marked "preload" in animations.txt (the walks, the turn, the
// single step and the hop, which a route starts as it begins walking a person) with the lot: resident, found
// without loading, each with its source's frames; the others (the interactions' animations, the idles) stay
// on the disc until a person asks for them.
TEST_F(SampleCamera, TheLotPreloadBringsThePeoplesLocomotionAnimations)
{
    sampledisc::AnimationSource animations;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadAnimationSource(treepaths::SampleDiscSources(), &animations, &problem)) << problem;
    const u32 walk = sampledisc::AnimationSource{animations}.PersonTable().at(20);
    LoadLotPreload();
    size_t preloaded = 0;
    for (const sampledisc::AnimationSource::Animation& animation : animations.animations) {
        SCOPED_TRACE(animation.what);
        auto* anim = EStorableCast<ERAnim>(gAnimationSet.FindById(animation.id));
        EXPECT_EQ(anim != nullptr, animation.preload);
        if (!anim)
            continue;
        ++preloaded;
        EXPECT_EQ(anim->frameCount, animation.spec.frames);
    }
    EXPECT_GE(preloaded, 4u) << "the walk, the run, the turn and the hop";
    EXPECT_NE(gAnimationSet.FindById(walk), nullptr) << "the walk of routes (entry 20)";
}

// The arrival shot of the sample lot, found by the arrival's own name and lookup, plays through the real
// director on a real camera: the request succeeds and the next update puts the camera where the shot holds it.
TEST_F(SampleCamera, TheSampleLotsArrivalShotPlaysThroughTheDirector)
{
    std::vector<sampledisc::CameraShot> shots;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCameraShots(treepaths::SampleDiscSources(), &shots, &problem)) << problem;
    LoadLotPreload();
    const char* name = InGameMode::IntroAnimationName(lot);
    ASSERT_NE(name, nullptr);
    const sampledisc::CameraShot* shot = nullptr;
    for (const sampledisc::CameraShot& s : shots)
        if (s.name == name)
            shot = &s;
    ASSERT_NE(shot, nullptr) << "camera_shots.txt gives the sample lot's arrival shot " << name;

    ScopedCameraWorld world;
    const LotCameraTuning saved = LotCameraTuning::ForPlayer(0);
    {
        LotCamera camera{0};
        camera.ResetControl();
        CameraDirector director{0};
        director.SetCamera(&camera, true);
        const u8* record = InGameMode::sFindAnimation(name);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(director.PlayCameraAnimationFor(record, 0, false));
        EXPECT_EQ(director.state, 6);
        world.directorState[0] = u32(director.state);   // as the registry's camera world answers the camera
        director.Update();
        // The flight starts high over the house, looking down on it toward the point its source gives.
        EVector3 eye = camera.GetEye(), focus = camera.GetTarget().focus;
        ASSERT_TRUE(shot->flight) << "the arrival comes down onto the lot";
        const auto expectLooking = [&](const f32* at, const f32* toward, const char* what) {
            SCOPED_TRACE(what);
            EXPECT_NEAR(eye.x, at[0], 0.02f);
            EXPECT_NEAR(eye.y, at[1], 0.02f);
            EXPECT_NEAR(eye.z, at[2], 0.02f);
            // The camera's look-at point lies on the line from its eye toward the source's point.
            const EVector3 seen{focus.x - eye.x, focus.y - eye.y, focus.z - eye.z};
            const EVector3 wanted{toward[0] - at[0], toward[1] - at[1], toward[2] - at[2]};
            const f32 cosine = (seen.x * wanted.x + seen.y * wanted.y + seen.z * wanted.z) /
                               std::sqrt((seen.x * seen.x + seen.y * seen.y + seen.z * seen.z) *
                                         (wanted.x * wanted.x + wanted.y * wanted.y + wanted.z * wanted.z));
            EXPECT_GT(cosine, 0.9999f);
        };
        expectLooking(shot->fromEye, shot->fromLook, "the first frame");
        EXPECT_GT(eye.z, 15.0f) << "high over the house";
        // Played out, it holds its last frame: the lot camera's view that the player's camera takes over.
        for (int frame = 0; frame < 600 && director.state == 6; ++frame)
            director.Update();
        EXPECT_EQ(director.state, 1) << "the flight finished and holds";
        eye = camera.GetEye();
        focus = camera.GetTarget().focus;
        expectLooking(shot->eye, shot->toLook, "the last frame");
        EXPECT_LT(eye.z, 2.0f) << "down at the lot camera's height";
        EXPECT_NEAR(camera.GetFieldOfView(), shot->fieldOfViewDegrees, 0.01f);
        // Played again from its start, for its sound.
        director.Reset();
        director.SetCamera(&camera, true);
        ASSERT_TRUE(director.PlayCameraAnimationFor(record, 0, false));
        // The shot's sound markers queue their sound events as its clock passes them.
        static std::vector<u32> queued;
        queued.clear();
        const CameraDirectorWorld savedWorld = GetCameraDirectorWorld();
        CameraDirectorWorld recording = savedWorld;
        recording.queueSound = [](u32 nameId) { queued.push_back(nameId); };
        SetCameraDirectorWorld(recording);
        for (int frame = 0; frame < 600 && queued.empty() && director.state != 0; ++frame)
            director.Update();
        SetCameraDirectorWorld(savedWorld);
        std::vector<u32> expected;
        for (const auto& [ms, event] : shot->sounds)
            expected.push_back(EResourceNameToId(event.c_str()));
        ASSERT_FALSE(expected.empty()) << "camera_shots.txt gives the arrival shot a sound";
        EXPECT_EQ(queued, std::vector<u32>{expected.front()});
        director.Reset();
        director.GetAnimPlayer()->Clear();
    }
    LotCameraTuning::ForPlayer(0) = saved;
}

TEST(SampleCameraSource, AShotTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::string good = "# shots\nshot\tcam_a\t90\t30\t1 2.5 -3\t45\t50\n"
                             "flight\tcam_f\t60\t30\t0 0 20\t5 5 0\t1 1 2\t5 5 1\t55\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"spaces for tabs", good + "shot cam_b 90 30 1 2 3 0 0\n"},
        {"a name twice", good + "shot\tcam_a\t90\t30\t1 2 3\t0\t0\n"},
        {"no frames", good + "shot\tcam_b\t0\t30\t1 2 3\t0\t0\n"},
        {"a fraction of a frame", good + "shot\tcam_b\t2.5\t30\t1 2 3\t0\t0\n"},
        {"too many frames a second", good + "shot\tcam_b\t90\t121\t1 2 3\t0\t0\n"},
        {"two coordinates", good + "shot\tcam_b\t90\t30\t1 2\t0\t0\n"},
        {"a coordinate that is not a number", good + "shot\tcam_b\t90\t30\t1 x 3\t0\t0\n"},
        {"a field of view beyond 170", good + "shot\tcam_b\t90\t30\t1 2 3\t0\t171\n"},
        {"another keyword", good + "take\tcam_b\t90\t30\t1 2 3\t0\t0\n"},
        {"a flight looking straight down", good + "flight\tcam_g\t60\t30\t5 5 20\t5 5 0\t1 1 2\t5 5 1\t55\n"},
        {"a flight without its field of view", good + "flight\tcam_g\t60\t30\t0 0 20\t5 5 0\t1 1 2\t5 5 1\n"},
        {"a flight of one frame", good + "flight\tcam_g\t1\t30\t0 0 20\t5 5 0\t1 1 2\t5 5 1\t55\n"},
        {"a flight named twice", good + "flight\tcam_f\t60\t30\t0 0 20\t5 5 0\t1 1 2\t5 5 1\t55\n"},
    };
    // A folder of this process alone: the whole program may run beside this case.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("camera-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<sampledisc::CameraShot> shots;
    std::string problem;
    std::ofstream(dir / "camera_shots.txt") << good;
    ASSERT_TRUE(sampledisc::ReadCameraShots(dir.string(), &shots, &problem)) << problem;
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_FALSE(shots[0].flight);
    EXPECT_TRUE(shots[1].flight);
    EXPECT_EQ(shots[1].fromEye[2], 20.0f);
    EXPECT_EQ(shots[1].fromLook[0], 5.0f);
    EXPECT_EQ(shots[1].eye[2], 2.0f);
    EXPECT_EQ(shots[1].toLook[2], 1.0f);
    EXPECT_EQ(shots[1].fieldOfViewDegrees, 55.0f);
    EXPECT_EQ(shots[0].name, "cam_a");
    EXPECT_EQ(shots[0].frames, 90u);
    EXPECT_EQ(shots[0].eye[1], 2.5f);
    EXPECT_EQ(shots[0].eye[2], -3.0f);
    EXPECT_EQ(shots[0].yawDegrees, 45.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "camera_shots.txt", std::ios::trunc) << c.text;
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadCameraShots(dir.string(), &shots, &problem));
        EXPECT_NE(problem.find("camera_shots.txt:4:"), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

} // namespace sample_camera_test
