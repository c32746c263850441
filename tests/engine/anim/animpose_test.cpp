// The animation player's pose: sampling without and with a reset, bone weights, the global scale, one
// evaluation a frame, root masks, cross-fades of far-apart roots and headings, the frame's matrix buffer and
// the frozen pose, and bone queries out of range.
#include <gtest/gtest.h>

#include "bare_renderer.h"

#include <cmath>
#include <type_traits>

#include "anim/e_animplayer.h"
#include "anim_player_builders.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"

namespace animpose_test {

using animtest::SetFrame;

// Drives an EAnimPlayer over a small three-bone skeleton and compares the matrices, positions and
// samples it produces with hand-worked values. The fixture makes the skeleton; a test adds
// animations, fills their channels, binds the character, starts tracks, evaluates against root and
// reads the bones back. Evaluation is stamped with EFrameClock::sFrameCount, which is shared
// static state, so a second pose needs a new frame or a forced evaluation. Tests that rebuild the
// resources between cases free the player first, because the same ids are used again.
constexpr u32 kSkeleton = 0xC1;
constexpr u32 kPose = 0xA1;
constexpr u32 kOther = 0xA2;
// A quarter turn about z takes +x to +y, which keeps the expected points whole: (1, 0, 0) becomes
// (0, 1, 0).
constexpr f32 kHalfPi = 1.57079633f;

// Hip (0), spine (1) on the hip, leg (2) on the hip.
class AnimPoseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed, even frame to start from; the buffer test relies on it when it calls its first
        // matrix buffer the even one.
        SetFrame(200);
        // Each entry is a parent index and a pivot. The hip is the root at the origin, so the
        // bones rest at (0, 0, 0), (1, 0, 0) and (0, -1, 0).
        skeleton = made.Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {1, 0, 0}}, {0, {0, -1, 0}}});
        EMatrix4::SetIdentity(root);
    }
    void TearDown() override
    {
        // The player drops its character and tracks first, while the resources behind them still
        // exist.
        player.FreeAll();
        made.Release();
    }

    // An animation of 10 frames, no root axes, every bone's channels at their defaults.
    ERAnim* Anim(u32 id, u32 rows = 3)
    {
        ERAnim* a = made.Anim(id, 10, rows);
        // valueE holds the playback flags. With none set, no flag such as kRootX holds the hip
        // back, and a translation put on bone 0 reaches its matrix whole.
        a->valueE = 0;
        return a;
    }

    // Passes the current frame as the stamp, so a second call within one frame does nothing unless
    // forceReevaluation is set.
    void Evaluate() { player.EvaluatePose(root, s32(EFrameClock::sFrameCount)); }

    // Row 3 is the translation row. It is not the bone's position: a spine at rest has a zero row
    // 3 while its position is its pivot, (1, 0, 0).
    static EVector3 Row(const EMatrix4& m, int r) { return EVector3{m.At(r, 0), m.At(r, 1), m.At(r, 2)}; }

    // Bone matrices take points of the rest pose to the posed skeleton, so the points passed in
    // are model-space ones such as a pivot, not offsets from the bone.
    static EVector3 Apply(const EMatrix4& m, const EVector3& p)
    {
        EVector3 out;
        EMatrix4::TransformPoint(out, p, m);
        return out;
    }

    animtest::Resources made;
    // The character made in SetUp. Tests that release and rebuild the character do not refresh
    // this pointer and must not use it afterwards.
    ERCharacter* skeleton = nullptr;
    EAnimPlayer player;
    EMatrix4 root;
};

// The checks are non-fatal, so one failure still reports the other components. A failure would
// point at this function, which is why EXPECT_VEC_NEAR adds a trace of the caller.
void ExpectNear(const EVector3& v, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// The vector's components within 1e-4 of x, y and z; the failure names the line and the note.
#define EXPECT_VEC_NEAR(v, x, y, z, ...)                                 \
    do {                                                                 \
        SCOPED_TRACE(::testing::Message() << #v << " " __VA_ARGS__);    \
        ExpectNear((v), (x), (y), (z));                                  \
    } while (0)

// The turn is about the pivot, not the origin. (2, 0, 0) lies (1, 0, 0) beyond the spine's pivot;
// the quarter turn makes that (0, 1, 0), and adding the pivot back gives (1, 1, 0).
TEST_F(AnimPoseTest, ABoneTurnedAboutItsPivotCarriesItsChildPoints)
{
    ERAnim* a = Anim(kPose);
    animtest::SetRotation(*a, 1, EVector3::ZAxis, kHalfPi);
    animtest::SetConstant(*a, 2, EAnimNodeDataPos::kTranslation, {0.0f, 0.0f, 0.5f});
    ASSERT_TRUE(player.SetCharacter(kSkeleton, 0, 0));
    player.StartTrack(1, kPose);
    Evaluate();
    const EMatrix4& spine = player.GetBoneMatrixRef(1);
    EXPECT_VEC_NEAR(Apply(spine, {1, 0, 0}), 1, 0, 0);       // the pivot stays
    EXPECT_VEC_NEAR(Apply(spine, {2, 0, 0}), 1, 1, 0);       // a point beyond it turns by 90 degrees
    EXPECT_VEC_NEAR(player.GetBonePosition(1), 1, 0, 0);
    EXPECT_VEC_NEAR(player.GetBonePosition(2), 0, -1, 0.5f); // moved by its translation
    EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(0), {3, 4, 5}), 3, 4, 5, "the hip is not animated");
    EXPECT_NE(player.GetSampleFlags() & EAnimSample::kTransformed, 0u);
}

// The animation has no row for the leg, so the leg's sample shows whether a reset took place. At
// full weight the planted 7 and 0.5 survive; at half weight the samples go back to their defaults
// first, 10 for scalar 1 and 1 for the colour.
TEST_F(AnimPoseTest, AFullWeightMainTrackSamplesWithoutAResetAndOthersReset)
{
    ERAnim* a = Anim(kPose, 2);   // rows for the hip and the spine only
    animtest::SetRotation(*a, 1, EVector3::ZAxis, kHalfPi);
    struct Case { f32 weight; const f32* boneWeights; bool kept; } const cases[] = {
        {1.0f, nullptr, true}, {0.5f, nullptr, false}};
    for (const Case& c : cases) {
        player.SetCharacter(kSkeleton, 0, 0);
        EAnimTrack* track = player.StartTrack(1, kPose);
        player.SetTrackWeight(track, true, c.weight);
        // Planted after the character is set and the track started, so that only the evaluation
        // can change the values.
        EAnimSample& leg = player.GetSamples()[2];
        leg.scalars[1] = 7.0f;
        leg.colour = EVector3{0.5f, 0.5f, 0.5f};
        Evaluate();
        EXPECT_EQ(player.GetSamples()[2].scalars[1], c.kept ? 7.0f : 10.0f) << c.weight;
        EXPECT_EQ(player.GetSamples()[2].colour.x, c.kept ? 0.5f : 1.0f) << c.weight;
        // The next case needs a frame of its own, as a frame already evaluated would be skipped.
        SetFrame(EFrameClock::sFrameCount + 1);
    }
}

TEST_F(AnimPoseTest, LegWeightsOfZeroLeaveTheLegsInTheBindPose)
{
    ERAnim* a = Anim(kPose);
    animtest::SetRotation(*a, 1, EVector3::ZAxis, kHalfPi);
    animtest::SetRotation(*a, 2, EVector3::ZAxis, kHalfPi);
    // One weight per bone, in bone order. Static storage outlives the track, whether or not the
    // player keeps the pointer.
    static const f32 upperBody[3] = {1.0f, 1.0f, 0.0f};
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* track = player.StartTrack(1, kPose);
    player.SetTrackBoneWeights(track, upperBody);
    // The stale sample is a half turn about z. If it were used, (0, -2, 0) would land on (0, 0,
    // 0); the animation's own quarter turn would give (1, -1, 0). Only a leg put back in its bind
    // pose leaves the point in place.
    player.GetSamples()[2].flags = EAnimSample::kTransformed;   // left over from an earlier pose
    player.GetSamples()[2].rotation = EQuaternion{0.0f, 0.0f, 1.0f, 0.0f};
    Evaluate();
    EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(2), {0, -2, 0}), 0, -2, 0, "bind pose");
    EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 1, 1, 0, "animated");
}

TEST_F(AnimPoseTest, AGlobalScaleScalesThe3x3PartsButNotThePositions)
{
    Anim(kPose);
    player.SetCharacter(kSkeleton, 0, 0);
    player.globalScale = 2.0f;
    player.StartTrack(1, kPose);
    Evaluate();
    EXPECT_VEC_NEAR(Row(player.GetBoneMatrixRef(1), 0), 2, 0, 0);
    EXPECT_VEC_NEAR(Row(player.GetBoneMatrixRef(1), 1), 0, 2, 0);
    // The translation row stays zero because the pivot is halved before the scale doubles it: 1 /
    // 2 * 2 = 1. Scaling the full pivot would put the spine at x = 2.
    EXPECT_VEC_NEAR(Row(player.GetBoneMatrixRef(1), 3), 0, 0, 0);
    EXPECT_VEC_NEAR(player.GetBonePosition(1), 1, 0, 0, "pivot / 2, then scaled by 2");
    EMatrix4 unscaled;
    player.GetBoneMatrixUnscaled(1, unscaled);
    EXPECT_VEC_NEAR(Row(unscaled, 0), 1, 0, 0);
    EMatrix4 transform;
    // Unlike the bone's skinning matrix, whose row 3 is zero here, this transform carries the
    // bone's position in row 3.
    player.GetBoneTransform(1, transform);
    EXPECT_VEC_NEAR(Row(transform, 3), 1, 0, 0);
}

TEST_F(AnimPoseTest, APoseIsEvaluatedOnceAFrameUnlessForced)
{
    Anim(kPose);
    player.SetCharacter(kSkeleton, 0, 0);
    player.StartTrack(1, kPose);
    Evaluate();
    Evaluate();
    EXPECT_EQ(player.GetEvaluationCount(), 1u);
    player.forceReevaluation = 1;
    Evaluate();
    EXPECT_EQ(player.GetEvaluationCount(), 2u);
    // Cleared again so that the third evaluation is owed to the new frame alone.
    player.forceReevaluation = 0;
    SetFrame(EFrameClock::sFrameCount + 1);
    Evaluate();
    EXPECT_EQ(player.GetEvaluationCount(), 3u);
}

TEST_F(AnimPoseTest, MasksTwoAndSixtyFourHoldTheRootBonesOnAnAxis)
{
    // The hip's translation is (1, 2, 3) in each case. Mask 2 holds y at 0 and mask 0x40 holds x
    // at 0; with both bits set, as in 0x42, mask 2 wins and x passes through.
    struct Case { u32 mask; EVector3 hip; } const cases[] = {
        {1, {1, 2, 3}}, {2, {1, 0, 3}}, {0x40, {0, 2, 3}}, {0x42, {1, 0, 3}}};
    for (const Case& c : cases) {
        // Drops the resources of SetUp or of the previous case, so that the same ids can be made
        // again. The player was freed at the end of the previous case and holds none of them.
        made.Release();
        made.Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {1, 0, 0}}, {0, {0, -1, 0}}});
        ERAnim* a = Anim(kPose);
        animtest::SetConstant(*a, 0, EAnimNodeDataPos::kTranslation, {1.0f, 2.0f, 3.0f});
        // The leg gets the same translation as the hip. It must come through in full on top of the
        // held hip: for mask 2 the leg's row is (1, 0, 3) + (1, 2, 3) = (2, 2, 6).
        animtest::SetConstant(*a, 2, EAnimNodeDataPos::kTranslation, {1.0f, 2.0f, 3.0f});
        player.SetCharacter(kSkeleton, 0, 0);
        player.StartTrack(c.mask, kPose);
        Evaluate();
        EXPECT_VEC_NEAR(Row(player.GetBoneMatrixRef(0), 3), c.hip.x, c.hip.y, c.hip.z);
        EXPECT_VEC_NEAR(Row(player.GetBoneMatrixRef(2), 3), c.hip.x + 1, c.hip.y + 2, c.hip.z + 3,
                        "only the root bones are held");
        player.FreeAll();
        SetFrame(EFrameClock::sFrameCount + 1);
    }
}

TEST_F(AnimPoseTest, ACrossFadeOfFarApartRootsKeepsTheNewerRoot)
{
    // The older root is at x = 0. A newer root at 0.2 is close enough to blend, giving the
    // midpoint 0.1; one at 1.0 is too far, so the blend is dropped and the newer root is taken as
    // it is.
    struct Case { f32 newX; f32 expectedX; } const cases[] = {{1.0f, 1.0f}, {0.2f, 0.1f}};
    for (const Case& c : cases) {
        made.Release();
        made.Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {1, 0, 0}}, {0, {0, -1, 0}}});
        ERAnim* older = Anim(kPose);
        animtest::SetConstant(*older, 0, EAnimNodeDataPos::kTranslation, {0.0f, 0.0f, 0.0f});
        ERAnim* newer = Anim(kOther);
        animtest::SetConstant(*newer, 0, EAnimNodeDataPos::kTranslation, {c.newX, 0.0f, 0.0f});
        player.SetCharacter(kSkeleton, 0, 0);
        EAnimTrack* first = player.StartTrack(1, kPose);
        SetFrame(EFrameClock::sFrameCount + 1);
        player.Update(nullptr, nullptr, EVector3{1, 1, 1});
        player.StartTrack(1, kOther, 0 + 4, nullptr, 1.0f);   // the old track keeps its weight
        // Half weight on the older track is what makes the near case a blend; otherwise both cases
        // could end on the newer root.
        player.SetTrackWeight(first, false, 0.5f);
        Evaluate();
        EXPECT_NEAR(player.GetBoneMatrixRef(0).At(3, 0), c.expectedX, 1e-4f) << c.newX;
        player.FreeAll();
        SetFrame(EFrameClock::sFrameCount + 1);
    }
}

TEST_F(AnimPoseTest, HeadingsFarApartKeepTheDestinationHeading)
{
    // The older heading is 0. A heading of 0.5 blends to 0.25, while a quarter turn is too far and
    // is kept whole. The last case, minus three quarter turns, faces the same way as the first, so
    // the angle's sign and size must not mislead the comparison.
    struct Case { f32 newHeading; f32 expected; } const cases[] = {
        {kHalfPi, kHalfPi}, {0.5f, 0.25f}, {-kHalfPi * 3.0f, -kHalfPi * 3.0f}};
    for (const Case& c : cases) {
        made.Release();
        made.Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {1, 0, 0}}, {0, {0, -1, 0}}});
        ERAnim* older = Anim(kPose);
        animtest::SetRotation(*older, 0, EVector3::ZAxis, 0.0f);
        ERAnim* newer = Anim(kOther);
        animtest::SetRotation(*newer, 0, EVector3::ZAxis, c.newHeading);
        player.SetCharacter(kSkeleton, 0, 0);
        EAnimTrack* first = player.StartTrack(1, kPose);
        SetFrame(EFrameClock::sFrameCount + 1);
        player.Update(nullptr, nullptr, EVector3{1, 1, 1});
        player.StartTrack(1, kOther, 4, nullptr, 1.0f);
        player.SetTrackWeight(first, false, 0.5f);
        Evaluate();
        // The hip's pivot is the origin, so the turned x axis is (cos, sin) of the heading.
        // Comparing it avoids telling apart angles that differ by a full turn.
        const EVector3 x = Apply(player.GetBoneMatrixRef(0), {1, 0, 0});
        EXPECT_NEAR(x.x, std::cos(c.expected), 1e-4f) << c.newHeading;
        EXPECT_NEAR(x.y, std::sin(c.expected), 1e-4f) << c.newHeading;
        player.FreeAll();
        SetFrame(EFrameClock::sFrameCount + 1);
    }
}

TEST_F(AnimPoseTest, TheBufferFollowsTheFrameParityAndAFrozenPoseStaysStill)
{
    ERAnim* a = Anim(kPose);
    animtest::SetRotation(*a, 1, EVector3::ZAxis, kHalfPi);
    Anim(kOther);
    player.SetCharacter(kSkeleton, 0, 0);
    player.StartTrack(1, kPose);
    Evaluate();
    const EMatrix4* even = player.GetBoneMatrices();
    SetFrame(EFrameClock::sFrameCount + 1);
    Evaluate();
    const EMatrix4* odd = player.GetBoneMatrices();
    EXPECT_NE(even, odd);
    SetFrame(EFrameClock::sFrameCount + 1);
    Evaluate();
    EXPECT_EQ(player.GetBoneMatrices(), even);

    // Freezing moves the pose into a buffer other than the one in use, and the frames that follow
    // must leave that buffer current.
    player.SetAnimating(false, root);
    const EMatrix4* frozen = player.GetBoneMatrices();
    EXPECT_NE(frozen, even);
    EXPECT_FALSE(player.IsAnimating());
    // Started while frozen: the track must be accepted without showing until the player animates
    // again.
    player.StartTrack(1, kOther, 0);   // the unturned pose
    // Two frames cover both parities, since either could switch the buffer.
    for (int i = 0; i < 2; ++i) {
        SetFrame(EFrameClock::sFrameCount + 1);
        player.Update(nullptr, nullptr, EVector3{1, 1, 1});
        Evaluate();
        EXPECT_EQ(player.GetBoneMatrices(), frozen);
        EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 1, 1, 0);
    }
    player.SetAnimating(true, root);
    SetFrame(EFrameClock::sFrameCount + 1);
    Evaluate();
    EXPECT_NE(player.GetBoneMatrices(), frozen);
    // The track started during the freeze now shows, so the spine is back in its unturned pose.
    EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 2, 0, 0);
}

// A bone that no track samples again is composed from the local value it was composed from before, not from
// the position the composition left in its sample: evaluating on with no track, or composing again without
// sampling, leaves the pose where it was.
TEST_F(AnimPoseTest, ABoneNotSampledAgainKeepsItsPlace)
{
    // The lambdas capture nothing, so they convert to a plain function pointer; the player and the
    // root are passed in for that reason.
    struct Case {
        const char* name;
        void (*again)(EAnimPlayer& player, const EMatrix4& root);
    } const cases[] = {
        {"later frames without a track",
         [](EAnimPlayer& p, const EMatrix4& r) {
             p.StopAllTracks();
             SetFrame(EFrameClock::sFrameCount + 1);
             p.EvaluatePose(r, s32(EFrameClock::sFrameCount));
         }},
        {"composed again", [](EAnimPlayer& p, const EMatrix4& r) { p.ComposeBonesStamped(r); }},
        {"composed again simply", [](EAnimPlayer& p, const EMatrix4& r) { p.ComposeBonesSimple(r); }},
    };
    // The spine turned by 90 degrees about z and raised by 0.5: the translation row of its matrix,
    // (1, -1, 0.5), is not its local translation, so composing from it would move the bone.
    ERAnim* a = Anim(kPose);
    animtest::SetRotation(*a, 1, EVector3::ZAxis, kHalfPi);
    animtest::SetConstant(*a, 1, EAnimNodeDataPos::kTranslation, {0.0f, 0.0f, 0.5f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(player.SetCharacter(kSkeleton, 0, 0));
        player.StartTrack(1, kPose);
        Evaluate();
        EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 1, 1, 0.5f);
        // Three rounds, because each one starts from what the last left behind. Taking the matrix
        // row (1, -1, 0.5) for the local translation would already move the bone to (2, -1, 0.5)
        // in the first round.
        for (int i = 0; i < 3; ++i) {
            c.again(player, root);
            EXPECT_VEC_NEAR(player.GetBonePosition(1), 1, 0, 0.5f, "round " << i);
            EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 1, 1, 0.5f, "round " << i);
            EXPECT_VEC_NEAR(player.GetSamples()[1].translation, 1, -1, 0.5f, "the sample shows the matrix's row");
        }
        // A track that samples the bone again places it from its sampled value.
        SetFrame(EFrameClock::sFrameCount + 1);
        player.StartTrack(1, kPose);
        Evaluate();
        EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 1, 1, 0.5f, "sampled again");
    }
}

// Composing simply uses the buffer in use whatever the frame, and never the path of non-uniform scales.
TEST_F(AnimPoseTest, ASimpleCompositionKeepsTheBufferAndTheUniformPath)
{
    ERAnim* a = Anim(kPose);
    // Doubling x alone makes the scale non-uniform, which selects the path that applies the bone's
    // stored matrix.
    animtest::SetConstant(*a, 1, EAnimNodeDataPos::kScale, {2.0f, 1.0f, 1.0f});
    EMatrix4::SetTranslation(skeleton->bones[1].matrix2, EVector3{0.0f, 3.0f, 0.0f});
    ASSERT_TRUE(player.SetCharacter(kSkeleton, 0, 0));
    player.StartTrack(1, kPose);
    Evaluate();
    ASSERT_TRUE(player.HasSeenNonUniformScale());
    // The stored matrix comes first: the pivot moves up by 3.
    EXPECT_VEC_NEAR(player.GetBonePosition(1), 1, 3, 0, "the non-uniform path");
    const EMatrix4* buffer = player.GetBoneMatrices();

    // The new frame has the other parity, so a composition that chose its buffer by the frame
    // would switch here.
    SetFrame(EFrameClock::sFrameCount + 1);
    EMatrix4 raised;
    EMatrix4::SetTranslation(raised, EVector3{0.0f, 0.0f, 5.0f});
    player.ComposeBonesSimple(raised);
    EXPECT_EQ(player.GetBoneMatrices(), buffer) << "no buffer choice";
    EXPECT_VEC_NEAR(player.GetBonePosition(1), 1, 0, 5, "scaled about the pivot, under the new root");
    // The point lies 1 beyond the pivot; doubled, that is 2, and the pivot adds 1. The position's
    // y is 0 rather than 3 because the uniform path leaves the stored matrix out.
    EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 3, 0, 5, "x doubled from the pivot");

    player.ComposeBones(raised);
    EXPECT_NE(player.GetBoneMatrices(), buffer) << "the next frame's buffer";
    EXPECT_VEC_NEAR(player.GetBonePosition(1), 1, 3, 5);
}

// The bounding sphere: the character's own, moved towards each weighted track's sphere about its root, then
// offset by bone 0's pivot and placed by the matrix (translation (10, 0, 0), scale 3).
TEST_F(AnimPoseTest, TheBoundingSphereFollowsTheWeightedTracksAndThePlacement)
{
    // A case's centre has the hip's pivot added, is scaled by 3 and moved by 10 in x. For no
    // track: (0.5, 0, 1) + (0, 0.5, 0) = (0.5, 0.5, 1), times 3 is (1.5, 1.5, 3), placed at (11.5,
    // 1.5, 3). Half weight averages (0.5, 0, 1) with (2, 0, 0) and the radii 2 and 4 before the
    // same steps.
    struct Case {
        const char* name;
        bool        track;
        f32         weight;
        u32         flags;         // playback flags of the animation
        f32         time;
        EVector3    centre;        // placed
        f32         radius;
    } const cases[] = {
        // The character's sphere: (0.5, 0, 1) radius 2.
        {"no track", false, 1.0f, 0, 0.0f, {11.5f, 1.5f, 3.0f}, 6.0f},
        // The root at time 4 is (2, 0, 0) (0.5 a frame); the animation's radius 4.
        {"full weight", true, 1.0f, 0, 4.0f, {16.0f, 1.5f, 0.0f}, 12.0f},
        {"half weight", true, 0.5f, 0, 4.0f, {13.75f, 1.5f, 1.5f}, 9.0f},
        {"root x held at frame 0", true, 1.0f, EAnimPlayback::kRootX, 4.0f, {10.0f, 1.5f, 0.0f}, 12.0f},
        // Additive at time 12, root (6, 0, 0): the sphere through the far points (-1.4677, 0, 1.3578) of the
        // character's sphere and (9.9355, 0, -0.7155) of the animation's, centred at (4.2339, 0, 0.3211) with
        // radius 5.7951.
        {"additive", true, 1.0f, EAnimPlayback::kAdditive, 12.0f, {22.7016f, 1.5f, 0.9633f}, 17.3853f},
    };
    // vectorC is the centre of the character's sphere, and wordD its radius, stored as the bits of
    // a float.
    skeleton->vectorC = EVector3{0.5f, 0.0f, 1.0f};
    skeleton->wordD = animtest::FloatWord(2.0f);
    skeleton->bones[0].restPosition = EVector3{0.0f, 0.5f, 0.0f};
    EMatrix4 placed;
    EAnimPlayer::ComposeTransform(EVector3{10.0f, 0.0f, 0.0f}, EVector3{0.0f, 0.0f, 0.0f},
                                  EVector3{3.0f, 3.0f, 3.0f}, placed);
    // Twenty frames rather than the usual ten, since the additive case samples at time 12.
    ERAnim* a = made.Anim(kPose, 20, 3);
    animtest::SetTranslationRamp(*a, 0, 0.5f);
    a->wordC = animtest::FloatWord(4.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->valueE = c.flags;
        ASSERT_TRUE(player.SetCharacter(kSkeleton, 0, 0));
        if (c.track) {
            EAnimTrack* track = player.StartTrack(1, kPose);
            ASSERT_NE(track, nullptr);
            player.SetTrackWeight(track, true, c.weight);
            player.SetTrackTime(1, false, c.time);
        }
        EBoundSphere sphere{};
        player.ComputeBoundingSphere(placed, sphere);
        EXPECT_VEC_NEAR(sphere.centre, c.centre.x, c.centre.y, c.centre.z);
        EXPECT_NEAR(sphere.radius, c.radius, 1e-3f);
    }
    player.FreeAll();
    // Starts with non-zero values, so the zeros expected below must have been written by the call.
    EBoundSphere none{EVector3{1.0f, 1.0f, 1.0f}, 1.0f};
    player.ComputeBoundingSphere(placed, none);
    EXPECT_VEC_NEAR(none.centre, 0, 0, 0, "no character");
    EXPECT_EQ(none.radius, 0.0f);
}

TEST_F(AnimPoseTest, BonesOutOfRangeGiveIdentityAndZero)
{
    static_assert(std::is_same_v<decltype(player.GetBoneMatrixRef(0)), const EMatrix4&>,
                  "the shared identity cannot be changed through the reference");
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    // One index below the range, the first past the three bones, and one far outside.
    for (s32 bone : {-1, 3, 1000}) {
        EXPECT_EQ(std::memcmp(&player.GetBoneMatrixRef(bone), &identity, sizeof identity), 0) << "no character";
        EXPECT_VEC_NEAR(player.GetBonePosition(bone), 0, 0, 0);
    }
    Anim(kPose);
    player.SetCharacter(kSkeleton, 0, 0);
    player.StartTrack(1, kPose);
    // A moved root shows whether the fallback is a true identity: a matrix composed with the root
    // would carry 5 in its translation row.
    root.At(3, 0) = 5.0f;
    Evaluate();
    for (s32 bone : {-1, 3, 1000}) {
        EXPECT_EQ(std::memcmp(&player.GetBoneMatrixRef(bone), &identity, sizeof identity), 0) << bone;
        EMatrix4 out;
        player.GetBoneMatrix(bone, out);
        EXPECT_EQ(std::memcmp(&out, &identity, sizeof identity), 0) << bone;
        EXPECT_VEC_NEAR(player.GetBonePosition(bone), 0, 0, 0);
    }
    EXPECT_VEC_NEAR(player.GetBonePosition(1), 6, 0, 0, "in range: moved by the root");
}

TEST_F(AnimPoseTest, AConstantReferencePastTheTableGivesTheDefault)
{
    ERAnim* a = Anim(kPose);
    animtest::SetConstant(*a, 1, EAnimNodeDataPos::kTranslation, {0.0f, 0.0f, 9.0f});
    a->boneTracks[1].words[EAnimNodeDataPos::kTranslation] = a->constants.Count() - 1;   // needs 3, 1 left
    // Positive as a signed word, so it still names a constant, but far past the end of the table.
    a->boneTracks[1].words[EAnimNodeDataPos::kRotation] = 0x7FFFFFF0u;
    a->boneTracks[1].words[EAnimNodeDataPos::kScalar0] = 0x80000000u;   // a curve past the bits
    player.SetCharacter(kSkeleton, 0, 0);
    player.StartTrack(1, kPose);
    Evaluate();
    // Neither the 9 in z nor a turn reaches the bone: each bad reference falls back to its
    // channel's default.
    EXPECT_VEC_NEAR(Apply(player.GetBoneMatrixRef(1), {2, 0, 0}), 2, 0, 0);
    EXPECT_EQ(player.GetSamples()[1].scalars[0], 1.0f);
}

TEST_F(AnimPoseTest, BoundsSpanTheBonePositions)
{
    ERAnim* a = Anim(kPose);
    animtest::SetRotation(*a, 1, EVector3::ZAxis, kHalfPi);
    player.SetCharacter(kSkeleton, 0, 0);
    player.StartTrack(1, kPose);
    EBoundBox box;
    // No evaluation comes first, so the call has to produce the bone positions itself. The box
    // holds the three minima, then the three maxima; the spine's turn about its own pivot does not
    // widen it.
    player.ComputeBounds(root, box, nullptr);
    const f32 all[6] = {0, -1, 0, 1, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(box.v[k], all[k], 1e-5f) << k;
    static const u8 onlyLeg[3] = {0, 0, 1};
    // One byte per bone, non-zero to include it. With a single bone, minimum and maximum are the
    // same point.
    player.ComputeBounds(root, box, onlyLeg);
    const f32 leg[6] = {0, -1, 0, 0, -1, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(box.v[k], leg[k], 1e-5f) << k;
}

TEST_F(AnimPoseTest, InverseMatricesUndoTheBonesOnceAFrame)
{
    ERAnim* a = Anim(kPose);
    animtest::SetRotation(*a, 1, EVector3::ZAxis, kHalfPi);
    player.SetCharacter(kSkeleton, 0, 0);
    player.StartTrack(1, kPose);
    // Moves the root so that the inverses have to undo the placement as well as the bones' own
    // turns.
    root.At(3, 1) = 2.0f;
    // Evaluates the pose as well as inverting it: the count is 1 at the end although Evaluate()
    // was not called.
    const EMatrix4* inverse = player.ComputeInverseMatrices(root, s32(EFrameClock::sFrameCount));
    ASSERT_NE(inverse, nullptr);
    for (u32 bone = 0; bone < 3; ++bone) {
        const EVector3 p{0.25f, -3.0f, 7.0f};
        EXPECT_VEC_NEAR(Apply(inverse[bone], Apply(player.GetBoneMatrixRef(s32(bone)), p)), p.x, p.y, p.z);
    }
    EXPECT_EQ(player.ComputeInverseMatrices(root, s32(EFrameClock::sFrameCount)), inverse);
    EXPECT_EQ(player.GetEvaluationCount(), 1u);
}

TEST_F(AnimPoseTest, ASkeletonBehindTheViewIsCulled)
{
    Anim(kPose);
    player.SetCharacter(kSkeleton, 0, 0);
    player.StartTrack(1, kPose);
    ECamera::SetCurrent(nullptr);
    EXPECT_FALSE(player.IsCulled(root)) << "no view camera";
    {
        // Lives in an inner scope, so the current camera is set back to null before this one is
        // destroyed.
        EViewCamera camera;
        camera.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
        camera.SetLookAt(EVector3{0.0f, 0.0f, 10.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 1.0f, 0.0f});
        ECamera::SetCurrent(&camera);
        EXPECT_FALSE(player.IsCulled(root)) << "in front of the eye";
        EMatrix4 behind;
        // The eye is at z = 10 looking towards the origin, so z = 30 lies 20 behind it.
        EMatrix4::SetTranslation(behind, EVector3{0.0f, 0.0f, 30.0f});
        SetFrame(EFrameClock::sFrameCount + 1);
        EXPECT_TRUE(player.IsCulled(behind));
        ECamera::SetCurrent(nullptr);
    }
}

TEST_F(AnimPoseTest, TheBoneBuffersGoOnlyAfterTheRendererHasSynchronised)
{
    BareRenderer renderer;
    // A static counter shared by the tests, so it starts from a known value.
    ERenderer::sSyncs = 0;
    player.FreeAll();
    EXPECT_EQ(ERenderer::sSyncs, 0u) << "no buffers yet";
    player.SetCharacter(kSkeleton, 0, 0);
    // The character brought the buffers, so clearing now has to wait for the renderer once. No
    // buffers remain for TearDown, which runs after the renderer is gone.
    player.Clear();
    EXPECT_EQ(ERenderer::sSyncs, 1u);
    EXPECT_EQ(player.GetBoneMatrices(), nullptr);
}

} // namespace animpose_test
