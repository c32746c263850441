// The animation player: plays skeletal animations (`ERAnim`) on one character skeleton (`ERCharacter`) and
// turns them into bone matrices for the model's skinned draw.
//
// A player owns a fixed array of tracks, each playing one animation with its own time, speed, weight and
// blend. Tracks are addressed by a mask: a mask with any bit of 0x100FF selects the current main track (when
// the main track's mask word shares a bit with it); a mask that is exactly one of 0x100 .. 0x8000 selects
// named slot 0 .. 7; any other mask selects nothing. Starting a new main animation demotes the old main
// track onto a stack of fading tracks, newest on top, so that transitions cross-fade.
//
// Once a frame `Update` advances every active track (looping, blends, time links between tracks) and reports
// the root motion of the weighted tracks; `EvaluatePose` then samples the tracks into one sample record per
// bone, layers them (base track, its overlay, the fading stack oldest first, the named slots) and composes
// the bone matrices down the skeleton into one of two buffers chosen by the frame parity, so that the
// renderer can read last frame's matrices while this frame's are built.
//
// Times are in animation frames, blend times in seconds, weights 0 .. 1. Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_bound.h"
#include "math/e_matrix.h"
#include "math/e_quaternion.h"
#include "math/e_vector.h"

class EAnimFlagTrack;
class EAnimPlayer;
class EAnimTrack;
class EFloatAnimDecomp;
class EQuatAnimDecomp;
class ERAnim;
class ERenderDevice;
class ERModel;
class ERCharacter;
class EVecAnimDecomp;

// One bone's sampled state (68 bytes, the layout the model's skinned draw indexes by bone).
struct EAnimSample {
    enum Flags : u32 {
        kTransformed     = 0x1,     // rotation or translation sampled
        kScaled          = 0x2,     // always with kTransformed
        kNonUniformScale = 0x4,
        kHidden          = 0x8,
        kVisibilityFixed = 0x10,    // the record keeps kHidden and this bit across samplings
        kColour          = 0x20,
        kScalar0         = 0x40,
        kScalar1         = 0x80,
        kScalar2         = 0x100,
    };

    u32         flags;
    EQuaternion rotation;
    EVector3    translation;
    EVector3    scale;
    EVector3    colour;
    f32         scalars[3];

    static void SetBind(EAnimSample& s);   // the bind pose defaults
};
static_assert(sizeof(EAnimSample) == 68, "sample records are indexed by bone with a stride of 68 bytes");

// The playback settings of an animation, copied into a track when it starts.
struct EAnimPlayback {
    enum Flags : u32 {
        kRootX    = 0x1,
        kRootY    = 0x2,
        kRootZ    = 0x4,
        kRootAxes = 0x7,
        kAdditive = 0x100,
        kOwnFade  = 0x400,          // fade out with the track's own settings when replaced
    };

    f32 rate = 60.0f;               // frames per second
    f32 startWeight = 1.0f;         // weight of a main track when it starts
    u32 flags = 0xFB;
    u8  carried = 3;
    u8  endMode = 0;                // 0 loop, 1 hold at the end, 2 stop at the end
    u8  blendKind = 1;              // 0 set at once, 1 or 2 blend with the own time and threshold
    u8  pad = 0;
    f32 carriedValues[3] = {0.0f, 0.0f, 0.5f};
    f32 blendTime = 0.08f;          // seconds
    f32 blendThreshold = 0.01f;

    static EAnimPlayback From(const ERAnim& anim);
};

// A procedural track's callbacks: the advance callback writes the root motion of the frame; the pose
// callback fills the player's sample table.
using EAnimAdvanceCallback = void (*)(void* user, EAnimTrack* track, ERCharacter* character, EVector3* positionDelta,
                                      EVector3* rotationDelta);
using EAnimPoseCallback = void (*)(void* user, EAnimTrack* track, const EMatrix4* root, ERCharacter* character,
                                   EAnimSample* samples, EAnimPlayer* player);
using EAnimPostPoseCallback = void (*)(void* user, const EMatrix4* root, ERCharacter* character,
                                       const EMatrix4* bones);

// The decoders of one bone of a track: a slot holds a decoder only for a channel stored as a curve.
struct EAnimBoneDecoders {
    EQuatAnimDecomp*  rotation = nullptr;
    EVecAnimDecomp*   translation = nullptr;
    EVecAnimDecomp*   scale = nullptr;
    EAnimFlagTrack*   visibility = nullptr;
    EVecAnimDecomp*   colour = nullptr;
    EFloatAnimDecomp* scalars[3] = {};
};

class EAnimTrack {
public:
    // Mask word bits.
    static constexpr u32 kLowMask      = 0x000000FF;
    static constexpr u32 kSlotMask     = 0x0000FF00;
    static constexpr u32 kMain         = 0x00010000;
    static constexpr u32 kStarted      = 0x00020000;   // started this frame, not yet advanced
    static constexpr u32 kStacked      = 0x00040000;   // member of the fading stack
    static constexpr u32 kOverlay      = 0x00080000;   // a demoted main track playing over its successor
    static constexpr u32 kReverse      = 0x04000000;
    static constexpr u32 kMuted        = 0x08000000;
    static constexpr u32 kStackShift   = 28;           // bits 28..31: position in the fading stack

    enum BlendState : u8 { kNoBlend = 0, kEased = 1, kApproach = 2 };

    EAnimPlayback        playback;
    EAnimAdvanceCallback advance = nullptr;
    EAnimPoseCallback    pose = nullptr;
    void*                user = nullptr;
    u32                  mask = 0;
    s32                  index = 0;
    s32                  timeSetFrame = 0;
    f32                  time = 0.0f;
    f32                  previousTime = 0.0f;
    f32                  speed = 1.0f;
    f32                  weight = 1.0f;
    f32                  blendThreshold = 0.0f;
    f32                  blendProgress = 0.0f;
    f32                  blendStart = 0.0f;
    f32                  targetWeight = 0.0f;
    f32                  blendDuration = 0.0f;
    f32                  easeA = 0.0f;
    f32                  easeB = 0.0f;
    s32                  master = -1;
    f32                  phase = 0.0f;
    ERAnim*              anim = nullptr;      // counted reference
    EVector3             rootAtStart{};       // root translation at frame 0
    u32                  links = 0;           // bit i: track i is linked to this one
    EAnimBoneDecoders*   decoders = nullptr;  // one entry per bone
    const f32*           boneWeights = nullptr;
    u8                   blendState = kNoBlend;
    u32                  finished = 0;
    u32                  state = 0;           // 0 idle, 1 active
    u32                  animId = 0;

    bool  IsActive() const { return state == 1; }
    f32   LastFrame() const;                  // frame count - 1; 0 without an animation or with <= 1 frame
};

class EAnimPlayer {
public:
    static constexpr u32 kMainTrack     = EAnimTrack::kMain;   // selects the main track through its main bit
    static constexpr u32 kAnimating     = 0x2;
    static constexpr u32 kMaxBones      = 64;
    static constexpr u32 kMaxTracks     = 14;
    static constexpr f32 kDefaultBlend  = 0.2f;                // seconds; a blend time of -1 asks for it
    static constexpr u8  kEmptyEntry    = 255;

    EAnimPlayer();
    ~EAnimPlayer();
    EAnimPlayer(const EAnimPlayer&) = delete;
    EAnimPlayer& operator=(const EAnimPlayer&) = delete;

    // ---- Set-up ---------------------------------------------------------------------------------------
    // Layout 0 (and any unlisted value): 6 free tracks and 8 named slots; 1 .. 4: 3 and 0; 5: 1 and 0.
    // A character with more bones than the scratch tables hold is refused (no tracks). False: no character
    // or refused.
    bool SetCharacter(u32 characterId, u32 layout, u32 flags);
    bool SetCharacterByName(const char* name, u32 layout, u32 flags);
    void Clear() { FreeAll(); }
    void FreeAll();

    // ---- Starting and stopping ------------------------------------------------------------------------
    EAnimTrack* StartTrack(u32 mask, u32 animId, s32 mode = -1, EAnimTrack** previous = nullptr,
                           f32 blendTime = -1.0f);
    EAnimTrack* StartTrackByName(u32 mask, const char* name);
    EAnimTrack* StartLinkedTrack(u32 mask, u32 animId, s32 mode, EAnimTrack* master, f32 target, f32 blendTime);
    void        StopTrack(EAnimTrack* track);
    void        StopTrackByMask(u32 mask);
    void        StopAllTracks();
    void        SetTrackCallbacks(u32 mask, EAnimAdvanceCallback advance, EAnimPoseCallback pose, void* user);
    void        MoveTrack(u32 fromMask, u32 toMask);

    // ---- Weights and blends ---------------------------------------------------------------------------
    void SetTrackWeight(EAnimTrack* track, bool alsoTarget, f32 weight);
    void SetTrackWeightByMask(u32 mask, bool alsoTarget, f32 weight);
    void SetAllTrackWeights(f32 weight);
    void BlendTrackTo(EAnimTrack* track, f32 target, f32 duration, f32 threshold);
    void BlendTrackByMask(u32 mask, f32 target, f32 duration, f32 threshold);
    void BlendTrackEased(EAnimTrack* track, f32 target, f32 timeFactor, f32 tangentA, f32 tangentB);
    void BlendTrackEasedByMask(u32 mask, f32 target, f32 timeFactor, f32 tangentA);
    void BlendTrackOwn(EAnimTrack* track, f32 target);
    void BlendTrackOwnByMask(u32 mask, f32 target);
    void BlendStackTracks(f32 target, f32 duration);
    f32  GetTrackWeight(u32 mask) const;
    void SetTrackBoneWeights(EAnimTrack* track, const f32* weights);
    void SetTrackBoneWeightsByMask(u32 mask, const f32* weights);
    void MuteTrack(EAnimTrack* track);
    void MuteTrackByMask(u32 mask);
    void UnmuteTrackByMask(u32 mask);

    // ---- Time and speed -------------------------------------------------------------------------------
    void SetTrackSpeed(EAnimTrack* track, f32 speed);
    void SetTrackSpeedByMask(u32 mask, f32 speed);
    void SetAllTrackSpeeds(f32 speed);
    void SetTrackTime(u32 mask, bool stamp, f32 frames);
    void SetTrackFraction(EAnimTrack* track, bool stamp, f32 fraction);
    void SetTrackFractionByMask(u32 mask, bool stamp, f32 fraction);
    void SetTrackTimeFraction(u32 mask, f32 fraction);
    f32  GetTrackTime(u32 mask) const;
    f32  GetTrackFraction(u32 mask) const;
    f32  GetTrackDuration(u32 mask) const;     // seconds
    bool IsTrackActive(u32 mask) const;
    bool IsTrackFinished(u32 mask) const;      // true when no active track is selected
    u32  GetTrackAnimId(u32 mask) const;
    EAnimTrack* GetTrack(u32 mask) const;
    void LinkTrack(EAnimTrack* track, EAnimTrack* master, f32 phase);
    void SyncTrackTimes(u32 mask);
    // Advances every active track once; position, rotation may be null.
    void Update(EVector3* position, EVector3* rotation, const EVector3& scale);

    // ---- Root motion ----------------------------------------------------------------------------------
    EVector3 GetRootPosition(const EAnimTrack* track) const;
    // The root's translation in an animation at a frame, from its curve or its constant; (0, 0, 0) without
    // either. Needs no track: the walk speeds are measured from animations before they play.
    static EVector3 RootTranslationOf(const ERAnim& anim, f32 frame);
    EVector3 GetRootPositionByMask(u32 mask, const EVector3& scale) const;
    EVector3 GetRootDisplacement(u32 mask, const EVector3& scale) const;
    f32      GetRootDistance(u32 mask, const EVector3& scale) const;
    f32      GetRootSpeed(u32 mask, const EVector3& scale) const;

    // ---- Pose -----------------------------------------------------------------------------------------
    void EvaluatePose(const EMatrix4& root, s32 stamp);
    // When the pose is enabled: evaluates this frame's pose and draws the model skinned by it (the bone
    // matrices and each bone's sample state) for the view `context`.
    void ApplyToModel(ERenderDevice* device, ERModel* model, const EMatrix4& root, const void* context);
    void SetAnimating(bool on, const EMatrix4& root);
    const EMatrix4& GetBoneMatrixRef(s32 bone) const;
    void GetBoneMatrixUnscaled(s32 bone, EMatrix4& out) const;
    void GetBoneTransform(s32 bone, EMatrix4& out) const;
    void GetBoneMatrix(s32 bone, EMatrix4& out) const;
    EVector3 GetBonePosition(s32 bone) const;
    void ComputeBounds(const EMatrix4& root, EBoundBox& out, const u8* boneFilter);
    // The bounds of every bone outside the current view camera's frustum; false without a view camera.
    bool IsCulled(const EMatrix4& root);
    // The sphere of the posed character placed by `matrix`: the character's own sphere moved towards the
    // sphere of each weighted track's animation about its root, by the track's weight (an additive track's
    // sphere first grows to hold the current one), then offset by bone 0's pivot. Zero without a character.
    void ComputeBoundingSphere(const EMatrix4& matrix, EBoundSphere& out) const;
    static void ComposeTransform(const EVector3& translation, const EVector3& angles, const EVector3& scale,
                                 EMatrix4& out);
    // Once a frame: evaluates the pose and fills a block of the frame's arena with the affine inverses of
    // the bone matrices (a singular one stays the identity). Null without bones or arena room.
    const EMatrix4* ComputeInverseMatrices(const EMatrix4& root, s32 stamp);
    // Composes the bone matrices down the skeleton from the sample table into the frame's buffer (chosen
    // once a frame by its parity); each sample's translation then holds its bone's position.
    void ComposeBones(const EMatrix4& root);
    void ComposeBonesStamped(const EMatrix4& root);
    // The same into the current buffer as it is, always through the plain path (no non-uniform scale).
    void ComposeBonesSimple(const EMatrix4& root);
    void PostMultiplySubtree(s32 bone, const EMatrix4& m);
    void PreMultiplySubtree(s32 bone, const EMatrix4& m);

    // ---- State ----------------------------------------------------------------------------------------
    ERCharacter*       GetCharacter() const { return mCharacter; }
    u32                GetBoneCount() const { return mBoneCount; }
    const EMatrix4*    GetBoneMatrices() const { return mCurrent; }
    const EAnimSample* GetSamples() const { return mSamples; }
    EAnimSample*       GetSamples() { return mSamples; }
    s32                GetFreeTrackCount() const { return mFreeCount; }
    s32                GetNamedSlotCount() const { return mNamedCount; }
    s32                GetTrackCount() const { return mTrackCount; }
    EAnimTrack*        GetTrackAt(s32 index) const;
    s32                GetMainTrackIndex() const { return mMain; }
    s32                GetStackCount() const { return mStackCount; }
    s32                GetStackEntry(s32 position) const;   // track index, or -1
    bool               IsAnimating() const { return (mFlags & kAnimating) != 0; }
    // The flag word: kAnimating, and the bits the player's owner keeps there (the game's selected person: 0x1).
    u32                GetFlags() const { return mFlags; }
    void               SetFlagBits(u32 bits, bool on) { mFlags = on ? (mFlags | bits) : (mFlags & ~bits); }
    u32                GetSampleFlags() const { return mSampleFlags; }
    bool               HasSeenNonUniformScale() const { return mNonUniformSeen != 0; }
    u32                GetEvaluationCount() const { return mEvaluations; }   // pose evaluations done

    f32   speed = 1.0f;
    f32   globalScale = 1.0f;
    u32   poseEnabled = 1;
    u32   forceReevaluation = 0;
    EAnimPostPoseCallback postPose = nullptr;
    void* postPoseUser = nullptr;

private:
    EAnimTrack* SelectTrack(u32 mask) const;
    EAnimTrack* SlotTrack(u32 mask) const;
    EAnimTrack* ChooseFreeTrack();
    void        FadeOldMain(EAnimTrack* track, s32 mode, u32 newId, f32 blendTime);
    void        PushOnStack(EAnimTrack* track);
    void        SetTrackActive(EAnimTrack* track, bool on);
    void        ReleaseAnim(EAnimTrack* track);
    void        AdvanceTrack(EAnimTrack* track, EVector3& delta, EVector3& rotationDelta);
    bool        UpdateBlend(EAnimTrack* track);     // false: the track was deactivated
    f32         SyncedTime(const EAnimTrack* track) const;
    EVector3    RootPositionAt(const EAnimTrack* track, f32 time) const;

    // Pose evaluation (e_animpose.cpp).
    void CreateTrackDecoders(EAnimTrack* track);
    void FreeTrackDecoders(EAnimTrack* track);
    void SampleTrack(EAnimTrack* track, EAnimSample* destination);
    bool EvaluateTrack(EAnimTrack* track, EAnimSample* destination, const EMatrix4& root);
    void BlendSamples(const EAnimTrack* track, const EAnimSample* source, EAnimSample* destination);
    void EvaluateWithOverlay(EAnimTrack* track, EAnimSample* destination, const EMatrix4& root);
    void ResetSamples();
    void ComposeInto(const EMatrix4& root, bool nonUniformPath);
    void RestoreLocalTranslations();   // the sample table's local translations again, after a composition

    u32          mFlags = kAnimating;
    u32          mSampleFlags = 0;
    s32          mMain = -1;
    EAnimSample* mSamples = nullptr;
    EVector3*    mLocalTranslations = nullptr;   // per bone: what the last composition started from
    u32          mComposed = 0;                  // the samples hold positions, not local translations
    EMatrix4*    mCurrent = nullptr;
    EMatrix4*    mInverse = nullptr;
    EMatrix4*    mFrozen = nullptr;
    EMatrix4*    mBuffers[2] = {};
    ERCharacter* mCharacter = nullptr;
    u32          mBoneCount = 0;
    s32          mLastUpdateFrame = -1;
    s32          mLastBufferFrame = -1;
    s32          mLastPoseFrame = -1;
    s32          mLastInverseFrame = -1;
    s32          mFreeCount = 0;
    s32          mNamedCount = 0;
    s32          mTrackCount = 0;
    EAnimTrack*  mTracks = nullptr;
    u32          mNonUniformSeen = 0;
    s32          mStackCount = 0;
    u8*          mStack = nullptr;
    u32          mEvaluations = 0;
};
