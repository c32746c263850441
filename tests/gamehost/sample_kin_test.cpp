// The sample disc's resources of the character instance as the generator writes them (kin.txt and
// animations.txt): the two rigs' skeleton with its 58 bones, parents and pivots, the first animation with
// its curves, the shadow, hover-ring and change-effect models, and each person's data set, read back through
// the engine's readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "anim/e_vecanimdecomp.h"
#include "animation/routewalk.h"
#include "anim_player_builders.h"
#include "data/e_rcharacter.h"
#include "data/e_rdataset.h"
#include "kin/kin.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sample_animations.h"
#include "sample_body.h"
#include "sample_disc_support.h"
#include "sample_kin.h"
#include "sample_neighborhood.h"
#include "stream_test_support.h"
#include "text/e_crc.h"
#include "tree_paths.h"

namespace sample_kin_test {

class SampleKin : public testing::Test {
protected:
    void SetUp() override
    {
        resources = sampletest::SampleResources();
        heaptest::GiveHeap(EHeap::GetResourceHeap(), 4u << 20);
        heaptest::GiveHeap(EHeap::GetModelHeap(), 4u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadKinSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &neighborhood, &problem))
            << problem;
        ERCharacter::InstallReader();
        ERAnim::InstallReader();
        ERModel::InstallReader();
        ERDataset::InstallReader();
    }
    void TearDown() override
    {
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gCharacterSet), static_cast<EResourceSet*>(&gAnimationSet),
                                  static_cast<EResourceSet*>(&gModelSet), static_cast<EResourceSet*>(&gDatasetSet)})
            DestroyTableResources(*set);
    }

    // The generator's resource of that set and id read by its set's reader, which must take the whole of it,
    // and entered in the set; null when it is missing or refused.
    EResource* Read(EResourceSet& set, const char* setName, u32 id)
    {
        for (const sampledisc::Resource& r : resources)
            if (std::string(setName) == r.set && r.id == id) {
                streamtest::ByteStream stream(r.bytes);
                EResource* made = set.Create(&stream, u32(r.bytes.size()), id);
                if (!made)
                    return nullptr;
                EXPECT_EQ(stream.Tell(), r.bytes.size()) << "the reader left bytes";
                set.AddResource(made, id);
                return made;
            }
        return nullptr;
    }

    std::vector<sampledisc::Resource> resources;
    sampledisc::KinSource             source;
    sampledisc::NeighborhoodSource    neighborhood;
};

TEST_F(SampleKin, BothRigsBindTheSkeletonOfFiftyEightBonesWithItsParentsAndPivots)
{
    const std::vector<std::array<f32, 3>> pivots = sampledisc::KinPivots(source);
    for (u32 id : {EKin::kSkeletonRig1, EKin::kSkeletonRig0}) {
        SCOPED_TRACE(id);
        auto* skeleton = EStorableCast<ERCharacter>(Read(gCharacterSet, "characters", id));
        ASSERT_NE(skeleton, nullptr);
        ASSERT_EQ(skeleton->bones.Count(), 58u) << "the slots the controller's masks and tracked points index";
        ASSERT_EQ(source.bones.size(), 58u);
        ASSERT_EQ(pivots.size(), 58u);
        for (u32 i = 0; i < 58; ++i) {
            const ERCharacter::Bone& bone = skeleton->bones[i];
            const sampledisc::KinSource::Bone& spec = source.bones[i];
            EXPECT_STREQ(bone.name.CStr(), spec.name.c_str()) << i;
            EXPECT_EQ(bone.word0, spec.parent < 0 ? 0xFFFFFFFFu : u32(spec.parent)) << i;
            EXPECT_EQ(bone.restPosition.x, pivots[i][0]) << i;
            EXPECT_EQ(bone.restPosition.y, pivots[i][1]) << i;
            EXPECT_EQ(bone.restPosition.z, pivots[i][2]) << i;
            for (u32 k = 0; k < bone.indices.Count(); ++k)
                EXPECT_EQ(source.bones[bone.indices[k]].parent, s32(i)) << "a child of " << i << " names it";
        }
        EXPECT_EQ(skeleton->FindBone("spine"), 2) << "the body centre";
        EXPECT_EQ(skeleton->FindBone("head"), 16);
        EXPECT_EQ(skeleton->FindBone("r_prop"), 53) << "what a person holds follows it";
        EXPECT_EQ(skeleton->FindBone("fx"), 57);
    }
}

// The skeleton stores each bone's pivot, its place in the body (the point the pose turns it about and where its
// frame stands), though kin.txt gives each bone's place relative to its parent: a chained bone's pivot, read
// back from the disc, is its place added to its parents' along the chain, and the head's frame at rest stands
// that high above the person's place.
TEST_F(SampleKin, AChainedBonesPivotIsItsPlaceInTheBody)
{
    const struct {
        const char* name;
        s32         bone;
        f32         pivot[3];
    } cases[] = {
        {"root", 0, {0.0f, 0.0f, 0.0f}},
        {"pelvis", 1, {0.0f, 0.0f, 0.95f}},
        {"l_foot", 5, {-0.1f, 0.0f, 0.08f}},             // pelvis, thigh, calf, foot
        {"r_toe", 10, {0.1f, 0.12f, 0.02f}},
        {"chest", 13, {0.0f, 0.0f, 1.4f}},
        {"neck1", 15, {0.0f, 0.0f, 1.6f}},               // the face camera's bone
        {"head", 16, {0.0f, 0.0f, 1.68f}},               // the tracked head point's
        {"nose", 33, {0.0f, 0.11f, 1.73f}},
        {"lip_lower", 25, {0.0f, 0.1f, 1.65f}},          // below the jaw
        {"r_prop", 53, {0.18f, 0.02f, 0.91f}},           // clavicle, upper arm, forearm, hand
        {"l_forearm_twist", 45, {-0.18f, 0.0f, 1.1f}},   // below the forearm's
        {"fx", 57, {0.0f, 0.0f, 1.0f}},
    };
    const animtest::Resources sets(false);   // the two sets named, so that the player finds what is read in
    for (u32 id : {EKin::kSkeletonRig1, EKin::kSkeletonRig0}) {
        SCOPED_TRACE(id);
        auto* skeleton = EStorableCast<ERCharacter>(Read(gCharacterSet, "characters", id));
        ASSERT_NE(skeleton, nullptr);
        for (const auto& k : cases) {
            SCOPED_TRACE(k.name);
            ASSERT_EQ(skeleton->FindBone(k.name), k.bone);
            const EVector3& pivot = skeleton->bones[u32(k.bone)].restPosition;
            EXPECT_NEAR(pivot.x, k.pivot[0], 1e-5f);
            EXPECT_NEAR(pivot.y, k.pivot[1], 1e-5f);
            EXPECT_NEAR(pivot.z, k.pivot[2], 1e-5f);
        }
    }
    // Posed at rest on a person standing at (2, 3), at the pose scale, the head bone's frame stands at the head.
    ASSERT_FALSE(source.poses.empty());
    const u32 portraitPose = source.poses[0].id;   // a still pose: the skeleton at rest
    ASSERT_NE(Read(gAnimationSet, "animations", portraitPose), nullptr);
    EAnimPlayer player;
    player.globalScale = 1.0f / sampledisc::kBodyPartUnits;
    ASSERT_TRUE(player.SetCharacter(EKin::kSkeletonRig0, 0, 0));
    ASSERT_NE(player.StartTrack(1, portraitPose), nullptr);
    EMatrix4 place;
    EMatrix4::SetTranslation(place, EVector3{2.0f, 3.0f, 0.0f});
    animtest::SetFrame(200);
    player.EvaluatePose(place, 200);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EMatrix4 frame;
        player.GetBoneMatrix(k.bone, frame);
        EXPECT_NEAR(frame.At(3, 0), 2.0f + k.pivot[0], 1e-5f);
        EXPECT_NEAR(frame.At(3, 1), 3.0f + k.pivot[1], 1e-5f);
        EXPECT_NEAR(frame.At(3, 2), k.pivot[2], 1e-5f);
        EXPECT_NEAR(frame.At(2, 2), 1.0f, 1e-5f) << "unturned";
        const EVector3 position = player.GetBonePosition(k.bone);
        EXPECT_NEAR(position.z, k.pivot[2], 1e-5f);
    }
    player.FreeAll();
}

// The body faces its own +y, the axis a walk carries it along: the animation controller turns the body by its
// facing f about z and moves it along (-sin f, cos f), where the body's +y lands (the route walk's test of the
// forward axis). So on both rigs the face (nose, eyes) and the toes lie ahead of their bones' parents, on +y,
// and with z up the person's right is +x: the "r_" limbs on +x, the "l_" ones on -x. The face's boxes
// (glasses, facial features) stand at the head's +y side.
TEST_F(SampleKin, TheSkeletonAndTheFaceLookAlongPlusYTheWayAWalkCarriesTheBody)
{
    for (u32 id : {EKin::kSkeletonRig1, EKin::kSkeletonRig0}) {
        SCOPED_TRACE(id);
        auto* skeleton = EStorableCast<ERCharacter>(Read(gCharacterSet, "characters", id));
        ASSERT_NE(skeleton, nullptr);
        auto rest = [skeleton](const char* name) {
            const s32 bone = skeleton->FindBone(name);
            EXPECT_GE(bone, 0) << name;
            return bone < 0 ? EVector3{} : skeleton->bones[u32(bone)].restPosition;
        };
        for (const char* ahead : {"nose", "l_eye", "r_eye", "l_toe", "r_toe", "lip_upper", "belly"})
            EXPECT_GT(rest(ahead).y, 0.0f) << ahead << " lies ahead";
        EXPECT_LT(rest("tail").y, 0.0f) << "behind";
        for (const char* right : {"r_thigh", "r_clavicle", "r_upperarm"})
            EXPECT_GT(rest(right).x, 0.0f) << right;
        for (const char* left : {"l_thigh", "l_clavicle", "l_upperarm"})
            EXPECT_LT(rest(left).x, 0.0f) << left;
        // Turned by a facing as the controller turns it, the nose points where the walk goes.
        const EVector3 nose = rest("nose");
        for (f32 facing : {0.0f, 1.2f, -2.5f, 3.0f}) {
            const f32 c = std::cos(facing), s = std::sin(facing);
            const f32 worldX = nose.x * c - nose.y * s, worldY = nose.x * s + nose.y * c;
            EXPECT_GT(worldX * -std::sin(facing) + worldY * std::cos(facing), 0.0f) << facing;
        }
    }
    sampledisc::BodySource body;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadBodySource(treepaths::SampleDiscSources(), &body, &problem)) << problem;
    for (const char* face : {"glasses", "facial"}) {
        const sampledisc::BodyShape* shape = sampledisc::BodyShapeOf(body, {face, "*", "", -1});
        ASSERT_NE(shape, nullptr) << face;
        for (const sampledisc::BodyBox& box : shape->boxes)
            EXPECT_GT(box.low[1], 0.0f) << face << " on the front of the head";
    }
}

TEST_F(SampleKin, TheFirstAnimationTheModelsAndEachPersonsDataSetAreOnTheDisc)
{
    auto* anim = EStorableCast<ERAnim>(Read(gAnimationSet, "animations", EKin::kFirstAnimation));
    ASSERT_NE(anim, nullptr);
    EXPECT_GT(anim->frameCount, 0u);
    for (u32 id : {EKin::kShadowModel, EKin::kRingModels[0], EKin::kRingModels[1], EKin::kRingModels[2],
                   EKin::kChangeEffectModel, EKin::kMarkerModel})
        EXPECT_NE(EStorableCast<ERModel>(Read(gModelSet, "models", id)), nullptr) << std::hex << id;
    ASSERT_EQ(neighborhood.people.size(), 4u) << "the sample family and free play's copies of its two people";
    for (const auto& person : neighborhood.people) {
        const std::string name = sampledisc::KinDatasetName(person.personId);
        EXPECT_EQ(name.size(), 12u) << name;
        EXPECT_NE(EStorableCast<ERDataset>(Read(gDatasetSet, "datasets", EResourceNameToId(name.c_str()))), nullptr)
            << name;
    }
    EXPECT_EQ(sampledisc::KinDatasetName(0x1A2B), "kin_00001A2B");
}

// kin.txt's shape lines give the shadow model its boxes: the model read back through the model reader holds
// their faces within their extent about the person's axis, and its shader is a lit black one; the other
// models stay empty.
TEST_F(SampleKin, TheShadowModelIsTheShapeOfItsLinesInALitBlackShader)
{
    auto shadow = std::find_if(source.models.begin(), source.models.end(),
                               [](const sampledisc::KinSource::Named& m) { return m.id == EKin::kShadowModel; });
    ASSERT_NE(shadow, source.models.end());
    ASSERT_EQ(shadow->boxes.size(), 2u) << "the body and the head";
    auto* model = EStorableCast<ERModel>(Read(gModelSet, "models", EKin::kShadowModel));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetSubModelCount(), 1u);
    ASSERT_EQ(model->GetSubModel(0).GetGroupCount(), 12u) << "two boxes of six faces";
    for (u32 g = 0; g < 12; ++g)
        EXPECT_EQ(model->GetSubModel(0).GetGroup(g).GetShaderId(), sampledisc::ShapedKinShaderId(EKin::kShadowModel))
            << "face " << g << " in the one shader";
    const f32 extent[6] = {-0.18f, -0.1f, 0.0f, 0.18f, 0.1f, 1.72f};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(model->GetBox().v[i], extent[i]) << i;
    auto* ring = EStorableCast<ERModel>(Read(gModelSet, "models", EKin::kRingModels[0]));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetSubModelCount(), 0u) << "a model without shape lines is empty";
    const sampledisc::Bytes shader = sampledisc::ShapedKinShader();
    bool found = false;
    for (const sampledisc::Resource& r : resources)
        found = found || (std::string(r.set) == "shaders" && r.id == sampledisc::ShapedKinShaderId(EKin::kShadowModel) &&
                          r.bytes == shader);
    EXPECT_TRUE(found) << "the shadow's shader on the disc";
}

// A shape line names a model given before it and a box whose low corner lies below its high one.
TEST(SampleKinSource, AShapeLineGivesABoxToAModelAboveIt)
{
    char pattern[] = "/tmp/sample-kin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    auto refusal = [&](const std::string& text) {
        std::ofstream(dir + "/kin.txt") << "rig\t1\tFFA60350\nbone\t0\troot\t-\t0 0 0\n" << text;
        sampledisc::KinSource kin;
        std::string problem;
        return sampledisc::ReadKinSource(dir, &kin, &problem) ? "accepted" + std::to_string(kin.models.size()) : problem;
    };
    const std::string model = "model\t6EF2F2DA\tthe shadow model\n";
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"before its model", "shape\t6EF2F2DA\t0 0 0 1 1 1\n" + model},
        {"of another model", model + "shape\t6EF2F2DB\t0 0 0 1 1 1\n"},
        {"five numbers", model + "shape\t6EF2F2DA\t0 0 0 1 1\n"},
        {"a flat box", model + "shape\t6EF2F2DA\t0 0 1 1 1 1\n"},
        {"far outside", model + "shape\t6EF2F2DA\t0 0 0 1 1 11\n"},
    };
    for (const auto& k : refused)
        EXPECT_NE(refusal(k.text).find("kin.txt"), std::string::npos) << k.what;
    EXPECT_EQ(refusal(model + "shape\t6EF2F2DA\t-1 -1 0 1 1 2\n"), "accepted1");
    std::remove((dir + "/kin.txt").c_str());
    rmdir(dir.c_str());
}

// The keys of animations.txt's curves, read back through the animation's reader and the vector decoder: each
// key's frame gives the key's values (to the 16-bit step of its axis), and the frames between them lie between.
TEST_F(SampleKin, TheFirstAnimationsCurvesGiveTheKeysOfItsSource)
{
    sampledisc::AnimationSource animations;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadAnimationSource(treepaths::SampleDiscSources(), &animations, &problem)) << problem;
    const sampledisc::AnimationSource::Animation* first = nullptr;
    for (const auto& animation : animations.animations)
        if (animation.id == EKin::kFirstAnimation)
            first = &animation;
    ASSERT_NE(first, nullptr) << "animations.txt describes the first animation";
    ASSERT_FALSE(first->spec.curves.empty()) << "the first animation moves the skeleton";

    auto* anim = EStorableCast<ERAnim>(Read(gAnimationSet, "animations", EKin::kFirstAnimation));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->frameCount, first->spec.frames);
    EXPECT_EQ(anim->framesPerSecond, first->spec.framesPerSecond);
    EXPECT_EQ(anim->byteG, 0u) << "it loops";
    for (const auto& curve : first->spec.curves) {
        SCOPED_TRACE(curve.bone);
        ASSERT_LT(curve.bone, anim->boneTracks.Count());
        const u32 word = anim->boneTracks[curve.bone].words[curve.channel];
        ASSERT_LT(s32(word), 0) << "the channel is a curve";
        EVecAnimDecomp decoder;
        ASSERT_TRUE(decoder.Init(&anim->curveBits, 0u - word));
        EXPECT_EQ(decoder.GetKeyCount(), s32(curve.keys.size()));
        EXPECT_EQ(decoder.GetLength(), s32(curve.keys.back().frame + 1));
        for (const auto& key : curve.keys) {
            EVector3 v{};
            decoder.Evaluate(v, f32(key.frame));
            EXPECT_NEAR(v.x, key.value[0], 1e-5f) << "frame " << key.frame;
            EXPECT_NEAR(v.y, key.value[1], 1e-5f) << "frame " << key.frame;
            EXPECT_NEAR(v.z, key.value[2], 1e-5f) << "frame " << key.frame;
        }
    }
    // Bones without a curve keep every channel absent: they stay at rest.
    for (u32 bone = 0; bone < anim->boneTracks.Count(); ++bone) {
        bool curved = false;
        for (const auto& curve : first->spec.curves)
            curved = curved || curve.bone == bone;
        if (curved)
            continue;
        for (u32 w : anim->boneTracks[bone].words)
            EXPECT_EQ(w, 0u) << "bone " << bone;
    }
}

// The people's walk and run (animations.txt's "entries" 20 and 21) travel at their roots as far as the animation
// controller's default gait speeds: measured from the disc's animations the speeds stay 19.84 and 64.96 fine
// units a second, and the pose holds the root where it starts (playback flags 0x3).
TEST_F(SampleKin, TheWalkAndTheRunMeasureTheDefaultGaitSpeeds)
{
    sampledisc::AnimationSource animations;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadAnimationSource(treepaths::SampleDiscSources(), &animations, &problem)) << problem;
    const struct {
        s32 entry;
        f32 speed;
    } cases[] = {{routewalk::kEntryWalk, 19.84f}, {routewalk::kEntryRun, 64.96f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.entry);
        u32 id = 0;
        for (const auto& animation : animations.animations)
            for (s32 entry : animation.entries)
                if (entry == k.entry)
                    id = animation.id;
        ASSERT_NE(id, 0u) << "an animation of animations.txt is the entry's";
        auto* anim = EStorableCast<ERAnim>(Read(gAnimationSet, "animations", id));
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->valueE, 0x3u) << "the root held on x and y";
        const f32 travel = EAnimPlayer::RootTranslationOf(*anim, f32(anim->frameCount - 2)).y;
        f32 speed = 0.0f;
        ASSERT_TRUE(routewalk::CalibratedSpeed(anim->frameCount, anim->framesPerSecond, travel, &speed));
        EXPECT_NEAR(speed, k.speed, 0.01f);
    }
}

// Played on the sample skeleton, the first animation moves the upper body between two times (the chest rides
// the spine's curve) while the legs stay at rest.
TEST_F(SampleKin, TheFirstAnimationPosesTheSkeletonDifferentlyAtTwoTimes)
{
    const animtest::Resources sets(false);   // the two sets named, so that the player finds what is read in
    ASSERT_NE(Read(gCharacterSet, "characters", EKin::kSkeletonRig0), nullptr);
    ASSERT_NE(Read(gAnimationSet, "animations", EKin::kFirstAnimation), nullptr);
    constexpr s32 kChest = 13, kLeftThigh = 3;
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    EAnimPlayer player;
    ASSERT_TRUE(player.SetCharacter(EKin::kSkeletonRig0, 0, 0));
    ASSERT_NE(player.StartTrack(1, EKin::kFirstAnimation), nullptr);
    struct Posed {
        EVector3 chest, thigh;
    };
    auto poseAt = [&](u32 frame, f32 time) {
        animtest::SetFrame(frame);
        player.SetTrackTime(1, false, time);
        player.EvaluatePose(identity, s32(frame));
        EMatrix4 m;
        Posed posed{};
        player.GetBoneMatrix(kChest, m);
        posed.chest = EVector3{m.At(3, 0), m.At(3, 1), m.At(3, 2)};
        player.GetBoneMatrix(kLeftThigh, m);
        posed.thigh = EVector3{m.At(3, 0), m.At(3, 1), m.At(3, 2)};
        return posed;
    };
    const Posed rest = poseAt(100, 0.0f);
    const Posed swayed = poseAt(101, 15.0f);
    EXPECT_NEAR(rest.chest.x, 0.0f, 1e-5f);
    EXPECT_NEAR(swayed.chest.x - rest.chest.x, 0.03f, 1e-5f) << "the sway to the side at frame 15";
    EXPECT_NEAR(swayed.chest.z - rest.chest.z, 0.012f, 1e-5f) << "the breath";
    EXPECT_EQ(swayed.thigh.x, rest.thigh.x);
    EXPECT_EQ(swayed.thigh.z, rest.thigh.z);
    player.FreeAll();
}

// The walk (animations.txt) carries a footstep and a value for the tree as markers, and every sound its events can
// queue on the sample lot (whose floors are all of category 0, wood, walked in ordinary shoes) is a sound event of
// the disc.
TEST_F(SampleKin, TheWalksEventsAreItsMarkersAndTheSoundsTheyQueueAreOnTheDisc)
{
    constexpr u32 kWalk = 0x3B0A7E51;
    auto* walk = EStorableCast<ERAnim>(Read(gAnimationSet, "animations", kWalk));
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->markers.Count(), 2u);
    EXPECT_EQ(walk->markers[0].time, 250u);
    EXPECT_EQ(walk->markers[0].word, 1u) << "a footstep";
    EXPECT_STREQ(walk->markers[0].name.CStr(), "1");
    EXPECT_EQ(walk->markers[1].time, 500u);
    EXPECT_EQ(walk->markers[1].word, 6u) << "a value";
    EXPECT_STREQ(walk->markers[1].name.CStr(), "1");
    EXPECT_EQ(walk->duration, 1000u);
    sampledisc::AnimationSource animations;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadAnimationSource(treepaths::SampleDiscSources(), &animations, &problem)) << problem;
    std::vector<std::string> sounds = {"footstep_wood_shoe_step"};
    for (const auto& animation : animations.animations)
        for (const auto& marker : animation.spec.markers)
            if (marker.word == 5)
                sounds.push_back(marker.name);
    for (const std::string& name : sounds) {
        bool found = false;
        for (const sampledisc::Resource& r : resources)
            found = found || (std::string(r.set) == "soundevents" && r.id == EResourceNameToId(name.c_str()));
        EXPECT_TRUE(found) << name;
    }
}

// An animations.txt of a case's text in a scratch folder, read by the generator's reader.
class ScratchAnimations {
public:
    ScratchAnimations()
    {
        char pattern[] = "/tmp/sample-animations-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    ~ScratchAnimations()
    {
        std::remove((dir + "/animations.txt").c_str());
        rmdir(dir.c_str());
    }
    bool operator()(const std::string& text, sampledisc::AnimationSource* out, std::string* problem) const
    {
        std::ofstream(dir + "/animations.txt") << text;
        return sampledisc::ReadAnimationSource(dir, out, problem);
    }
    // What the reader says of a text it refuses; "accepted" when it reads it.
    std::string Refusal(const std::string& text) const
    {
        sampledisc::AnimationSource source;
        std::string problem;
        return (*this)(text, &source, &problem) ? "accepted" : problem;
    }

private:
    std::string dir;
};

// animations.txt's marker lines: the events of the animation above them, in ascending time, each of four fields.
TEST(SampleAnimationSource, MarkerLinesGiveTheAnimationAboveThemItsEventsInAscendingTime)
{
    const ScratchAnimations read;
    const std::string walk = "animation\t3B0A7E51\t30\t30\tthe walk\n";
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"before any animation", "marker\t250\t1\t1\n" + walk},
        {"without its text", walk + "marker\t250\t1\n"},
        {"a type over 255", walk + "marker\t250\t256\t1\n"},
        {"a negative time", walk + "marker\t-1\t1\t1\n"},
        {"a time going back", walk + "marker\t500\t6\t1\nmarker\t250\t1\t1\n"},
        {"a travel of 0", walk + "travel\t0\n"},
        {"a travel twice", walk + "travel\t1\ntravel\t1\n"},
    };
    for (const auto& k : refused)
        EXPECT_NE(read.Refusal(k.text).find("animations.txt:"), std::string::npos) << k.what;
    sampledisc::AnimationSource source;
    std::string problem;
    ASSERT_TRUE(read(walk + "marker\t250\t1\t1\nmarker\t250\t5\tsnd\n" + walk + "marker\t0\t6\t150\n", &source,
                     &problem))
        << problem;
    ASSERT_EQ(source.animations.size(), 2u);
    const auto& first = source.animations[0].spec.markers;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].timeMs, 250u);
    EXPECT_EQ(first[0].word, 1u);
    EXPECT_EQ(first[0].name, "1");
    EXPECT_EQ(first[1].word, 5u);
    EXPECT_EQ(first[1].name, "snd");
    ASSERT_EQ(source.animations[1].spec.markers.size(), 1u);
    EXPECT_EQ(source.animations[1].spec.markers[0].name, "150");

    // The table entries and the root's travel.
    ASSERT_TRUE(read(walk + "entries\t20 18\ntravel\t1.5\n", &source, &problem)) << problem;
    const auto& walked = source.animations[0];
    EXPECT_EQ(walked.entries, (std::vector<s32>{20, 18}));
    EXPECT_EQ(walked.spec.playbackFlags, 0x3u);
    ASSERT_EQ(walked.spec.curves.size(), 1u);
    EXPECT_EQ(walked.spec.curves[0].bone, 0u);
    ASSERT_EQ(walked.spec.curves[0].keys.size(), 2u);
    EXPECT_EQ(walked.spec.curves[0].keys[1].frame, 29u);
    EXPECT_FLOAT_EQ(walked.spec.curves[0].keys[1].value[1], 1.5f);
}

// animations.txt's entries lines: the people's animation table's entries that name the animation above them,
// each entry named once at most, 1 to 511.
// A "preload" line marks the animation above it for the lot's preload data sets, once, alone on its line.
TEST(SampleAnimationSource, APreloadLineMarksTheAnimationAboveItOnce)
{
    const ScratchAnimations read;
    const std::string walk = "animation\t8BBDF6F8\t32\t30\ta walk\n";
    const std::string idle = "animation\t7E2A0C10\t31\t30\tan idle\n";
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"before any animation", "preload\n" + walk},
        {"twice", walk + "preload\npreload\n"},
        {"with a field", walk + "preload\tyes\n"},
    };
    for (const auto& k : refused)
        EXPECT_NE(read.Refusal(k.text).find("animations.txt:"), std::string::npos) << k.what;
    sampledisc::AnimationSource source;
    std::string problem;
    ASSERT_TRUE(read(walk + "preload\n" + idle, &source, &problem)) << problem;
    ASSERT_EQ(source.animations.size(), 2u);
    EXPECT_TRUE(source.animations[0].preload);
    EXPECT_FALSE(source.animations[1].preload) << "only the animation above the line";
}

TEST(SampleAnimationSource, EntriesLinesNameTheAnimationAboveThemInThePeoplesTable)
{
    const ScratchAnimations read;
    const std::string idle = "animation\t7E2A0C10\t31\t30\tan idle\n";
    const std::string other = "animation\t7E2A0C11\t60\t30\ta fidget\n";
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"before any animation", "entries\t70\n" + idle},
        {"no entry", idle + "entries\n"},
        {"entry 0", idle + "entries\t0\n"},
        {"entry 512", idle + "entries\t512\n"},
        {"not a number", idle + "entries\t7x\n"},
        {"an entry named twice", idle + "entries\t70\n" + other + "entries\t67 70\n"},
    };
    for (const auto& k : refused)
        EXPECT_NE(read.Refusal(k.text).find("animations.txt:"), std::string::npos) << k.what;
    sampledisc::AnimationSource source;
    std::string problem;
    ASSERT_TRUE(read(idle + "entries\t70 1\n" + other + "entries\t67\nentries\t68\n", &source, &problem)) << problem;
    const std::vector<u32> table = source.PersonTable();
    ASSERT_EQ(table.size(), 71u);
    EXPECT_EQ(table[70], 0x7E2A0C10u);
    EXPECT_EQ(table[1], 0x7E2A0C10u);
    EXPECT_EQ(table[67], 0x7E2A0C11u);
    EXPECT_EQ(table[68], 0x7E2A0C11u);
    EXPECT_EQ(table[69], 0u);
    EXPECT_EQ(table[0], 0u);
}

} // namespace sample_kin_test
