// The animation player's pose: channel decoders of a track, sampling tracks into sample records, layering
// them, composing the bone matrices and the bone queries (see e_animplayer.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/e_animflagtrack.h"
#include "anim/e_animplayer.h"
#include "anim/e_floatanimdecomp.h"
#include "anim/e_quatanimdecomp.h"
#include "anim/e_ranim.h"
#include "anim/e_vecanimdecomp.h"
#include "data/e_rcharacter.h"
#include "graphics/e_camera.h"
#include "memory/e_arena.h"
#include "model/e_rmodel.h"
#include "threads/e_frameclock.h"
#include "math/e_angles.h"

namespace {
using EMath::kPi;

constexpr f32 kRootKeepDistance = 0.35f;          // root positions further apart than this are not blended
constexpr f32 kHeadingKeepAngle = 1.4835f;        // 85 degrees

// Layering scratch: one table for overlays and named slots, two that alternate down the fading stack.
EAnimSample sScratch[3][EAnimPlayer::kMaxBones];

const EMatrix4 kIdentity = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, 1.0f}};

f32 WordFloat(u32 word)
{
    // The bits are copied unchanged, with no numeric conversion: the word 0x3F800000 comes out as
    // 1.0. Going through memcpy keeps this clear of the aliasing rules that a pointer cast would
    // break.
    f32 value;
    std::memcpy(&value, &word, 4);
    return value;
}

// `count` constant words from word `index` on; false (out left alone) when they lie past the table.
bool Constant(const ERAnim& anim, u32 index, u32 count, f32* out)
{
    const u32 size = anim.constants.Count();
    // The count is compared with the room left because index + count could wrap round for a huge
    // index. With a table of 10 words, index 8 and count 3 fail, since 3 is more than the 2 that
    // remain; index 7 passes.
    if (index > size || count > size - index)
        return false;
    for (u32 i = 0; i < count; ++i)
        out[i] = WordFloat(anim.constants[index + i]);
    return true;
}

// A channel word has three meanings here: zero for no channel, a positive value for an index into
// the constants, and a value with the top bit set for a curve, whose position in the curve bits is
// the negated word. So 0xFFFFFFF0 is a curve at position 16.
bool IsCurve(u32 word) { return s32(word) < 0; }
u32  CurvePosition(u32 word) { return 0u - word; }

void SetTranslationRow(EMatrix4& m, const EVector3& v)
{
    m.At(3, 0) = v.x;
    m.At(3, 1) = v.y;
    m.At(3, 2) = v.z;
}

EVector3 TranslationRow(const EMatrix4& m) { return EVector3{m.At(3, 0), m.At(3, 1), m.At(3, 2)}; }

// The translation row becomes (-pivot) x the 3x3 part + pivot + t: the part turns and scales about the pivot,
// then moves by t.
void TurnAboutPivot(EMatrix4& m, const EVector3& pivot, const EVector3& t)
{
    // The pivot has to stay where it is when t is zero. With pivot (1, 0, 0) and a uniform scale
    // of 2, turned is (-2, 0, 0) and the row becomes (-1, 0, 0), so the pivot maps to 1 x 2 - 1 =
    // 1 again. The row is written last, from the finished 3x3 part.
    EVector3 turned;
    const EVector3 negated{-pivot.x, -pivot.y, -pivot.z};
    EMatrix4::TransformDirection(turned, negated, m);
    SetTranslationRow(m, EVector3{turned.x + pivot.x + t.x, turned.y + pivot.y + t.y, turned.z + pivot.z + t.z});
}

// The bounding spheres as the resources keep them: a character's after its bones (the centre in vector C,
// the radius as the float bits of word D), an animation's radius about its root as the float bits of word C.
EBoundSphere CharacterSphere(const ERCharacter& character)
{
    return EBoundSphere{character.vectorC, WordFloat(character.wordD)};
}

f32 AnimationRadius(const ERAnim& anim) { return WordFloat(anim.wordC); }

void Scale3x3(EMatrix4& m, f32 s)
{
    // The translation row is left alone, so bone origins do not move with the scale.
    // GetBonePosition relies on this when it divides the pivot by the global scale.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.At(r, c) *= s;
}

} // namespace

void EAnimSample::SetBind(EAnimSample& s)
{
    // With flags at 0, ComposeInto gives the bone its parent's matrix unchanged, so a bone that no
    // track samples follows its parent rigidly. The identity rotation, zero translation and unit
    // scale are also the neutral values for the blends.
    s.flags = 0;
    s.rotation = EQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
    s.translation = EVector3{0.0f, 0.0f, 0.0f};
    s.scale = EVector3{1.0f, 1.0f, 1.0f};
    s.colour = EVector3{1.0f, 1.0f, 1.0f};
    s.scalars[0] = 1.0f;
    s.scalars[1] = 10.0f;
    s.scalars[2] = 0.0f;
}

// ---- Decoders -----------------------------------------------------------------------------------------

void EAnimPlayer::CreateTrackDecoders(EAnimTrack* track)
{
    const ERAnim* anim = track->anim;
    if (!anim)
        return;
    if (mBoneCount) {
        track->decoders = new EAnimBoneDecoders[mBoneCount];
        // The array has an entry for every bone of the character, even where the animation has
        // fewer rows. The entries past the rows keep their null pointers, as do those after an
        // early break, and FreeTrackDecoders can walk the whole array either way.
        const u32 rows = anim->boneTracks.Count() < mBoneCount ? anim->boneTracks.Count() : mBoneCount;
        const EBitArray* bits = &anim->curveBits;
        for (u32 i = 0; track->decoders && i < rows; ++i) {
            const u32* words = anim->boneTracks[i].words;
            EAnimBoneDecoders& slot = track->decoders[i];
            // A failed allocation ends the build: the remaining channels play their defaults. A curve that is
            // not valid within the animation's bits gets no decoder either.
            if (IsCurve(words[EAnimNodeDataPos::kRotation])) {
                if (!(slot.rotation = new EQuatAnimDecomp()))
                    break;
                if (!slot.rotation->Init(bits, CurvePosition(words[EAnimNodeDataPos::kRotation]))) {
                    delete slot.rotation;
                    slot.rotation = nullptr;
                }
            }
            if (IsCurve(words[EAnimNodeDataPos::kTranslation])) {
                if (!(slot.translation = new EVecAnimDecomp()))
                    break;
                if (!slot.translation->Init(bits, CurvePosition(words[EAnimNodeDataPos::kTranslation]))) {
                    delete slot.translation;
                    slot.translation = nullptr;
                }
            }
            if (IsCurve(words[EAnimNodeDataPos::kScale])) {
                if (!(slot.scale = new EVecAnimDecomp()))
                    break;
                if (!slot.scale->Init(bits, CurvePosition(words[EAnimNodeDataPos::kScale]))) {
                    delete slot.scale;
                    slot.scale = nullptr;
                }
            }
            // Init reports nothing that is tested here, unlike the other decoders, so the position
            // is checked against the size of the bits beforehand.
            if (IsCurve(words[EAnimNodeDataPos::kFlag]) && CurvePosition(words[EAnimNodeDataPos::kFlag]) < bits->Size()) {
                if (!(slot.visibility = new EAnimFlagTrack()))
                    break;
                slot.visibility->Init(bits, CurvePosition(words[EAnimNodeDataPos::kFlag]));
            }
            if (IsCurve(words[EAnimNodeDataPos::kVector])) {
                if (!(slot.colour = new EVecAnimDecomp()))
                    break;
                if (!slot.colour->Init(bits, CurvePosition(words[EAnimNodeDataPos::kVector]))) {
                    delete slot.colour;
                    slot.colour = nullptr;
                }
            }
            bool failed = false;
            for (u32 k = 0; k < 3 && !failed; ++k) {
                const u32 word = words[EAnimNodeDataPos::kScalar0 + k];
                if (!IsCurve(word))
                    continue;
                if (!(slot.scalars[k] = new EFloatAnimDecomp())) {
                    failed = true;
                } else if (!slot.scalars[k]->Init(bits, CurvePosition(word))) {
                    delete slot.scalars[k];
                    slot.scalars[k] = nullptr;
                }
            }
            if (failed)
                break;
        }
    }
    // This comes after the decoders are built because RootPositionAt reads a root curve through
    // decoders[0]. SampleTrack and ComputeBoundingSphere later hold the root at this value on the
    // axes reported as root motion.
    track->rootAtStart = RootPositionAt(track, 0.0f);
}

void EAnimPlayer::FreeTrackDecoders(EAnimTrack* track)
{
    if (!track->decoders)
        return;
    // mBoneCount must still be the count the array was created with, so decoders have to be freed
    // before the character changes. Deleting a null slot does nothing, and clearing the pointer at
    // the end makes a second call harmless.
    for (u32 i = 0; i < mBoneCount; ++i) {
        EAnimBoneDecoders& slot = track->decoders[i];
        delete slot.rotation;
        delete slot.translation;
        delete slot.scale;
        delete slot.visibility;
        delete slot.colour;
        for (EFloatAnimDecomp* scalar : slot.scalars)
            delete scalar;
    }
    delete[] track->decoders;
    track->decoders = nullptr;
}

EVector3 EAnimPlayer::RootPositionAt(const EAnimTrack* track, f32 time) const
{
    EVector3 p{0.0f, 0.0f, 0.0f};
    const ERAnim* anim = track->anim;
    if (!anim || anim->boneTracks.Count() == 0)
        return p;
    // The origin is the answer for an absent channel (word 0), a curve without a decoder and a
    // constant past the table alike, so a caller cannot tell these from a root that really lies at
    // the origin.
    const u32 word = anim->boneTracks[0].words[EAnimNodeDataPos::kTranslation];
    if (IsCurve(word)) {
        if (track->decoders && track->decoders[0].translation)
            track->decoders[0].translation->Evaluate(p, time);
    } else if (word) {
        f32 v[3];
        if (Constant(*anim, word, 3, v))
            p = EVector3{v[0], v[1], v[2]};
    }
    return p;
}

EVector3 EAnimPlayer::RootTranslationOf(const ERAnim& anim, f32 frame)
{
    EVector3 p{0.0f, 0.0f, 0.0f};
    if (anim.boneTracks.Count() == 0)
        return p;
    const u32 word = anim.boneTracks[0].words[EAnimNodeDataPos::kTranslation];
    if (IsCurve(word)) {
        // With no track there is no decoder to borrow, so one is built for this single evaluation
        // and deleted again. That makes each call on a curve cost an allocation and an Init; a
        // curve that fails Init leaves the origin.
        EVecAnimDecomp* curve = new EVecAnimDecomp();
        if (curve && curve->Init(&anim.curveBits, CurvePosition(word)))
            curve->Evaluate(p, frame);
        delete curve;
    } else if (word) {
        f32 v[3];
        if (Constant(anim, word, 3, v))
            p = EVector3{v[0], v[1], v[2]};
    }
    return p;
}

// ---- Sampling and layering ----------------------------------------------------------------------------

void EAnimPlayer::SampleTrack(EAnimTrack* track, EAnimSample* destination)
{
    // The track must have an animation, which EvaluateTrack checks before it calls. Bones with
    // zero weight and bones past the animation's rows are not written, so whatever the destination
    // held for them shows through.
    const ERAnim& anim = *track->anim;
    const f32 t = track->time;
    const u32 rows = anim.boneTracks.Count() < mBoneCount ? anim.boneTracks.Count() : mBoneCount;
    for (u32 i = 0; i < rows; ++i) {
        EAnimSample& out = destination[i];
        // The weight decides here only whether a bone is sampled; the values are written at full
        // strength and BlendSamples applies the weight afterwards. It forms the same product, so a
        // bone skipped here is skipped there too.
        const f32 w = track->weight * (track->boneWeights ? track->boneWeights[i] : 1.0f);
        if (w == 0.0f)
            continue;
        const u32* words = anim.boneTracks[i].words;
        const EAnimBoneDecoders* slot = track->decoders ? &track->decoders[i] : nullptr;
        EAnimSample s;
        EAnimSample::SetBind(s);
        // The old record is read before it is overwritten at the end of the loop. Flags of 0x19
        // (transformed, hidden, fixed) carry over as 0x18, while 0x09 without the fixed bit starts
        // again from 0.
        s.flags = (out.flags & EAnimSample::kVisibilityFixed)
                      ? out.flags & (EAnimSample::kHidden | EAnimSample::kVisibilityFixed)
                      : 0;

        const u32 rotation = words[EAnimNodeDataPos::kRotation];
        // A curve counts as present when its decoder exists, a constant when its word is not zero.
        // A curve that got no decoder therefore leaves both the default and the flag untouched.
        // The translation and scale channels use the same test.
        if (IsCurve(rotation) ? (slot && slot->rotation) : rotation != 0) {
            f32 v[4];
            if (IsCurve(rotation))
                slot->rotation->Evaluate(s.rotation, t);
            else if (Constant(anim, rotation, 4, v))
                s.rotation = EQuaternion{v[0], v[1], v[2], v[3]};
            s.flags |= EAnimSample::kTransformed;
        }
        const u32 translation = words[EAnimNodeDataPos::kTranslation];
        if (IsCurve(translation) ? (slot && slot->translation) : translation != 0) {
            f32 v[3];
            if (IsCurve(translation))
                slot->translation->Evaluate(s.translation, t);
            else if (Constant(anim, translation, 3, v))
                s.translation = EVector3{v[0], v[1], v[2]};
            s.flags |= EAnimSample::kTransformed;
            // Bones 0 and 1 lose one axis of their translation according to the low bits of the
            // track's mask. Bit 0x2 is tested first, so a mask with both bits clears y and keeps
            // x.
            if (i < 2) {
                if (track->mask & 0x2)
                    s.translation.y = 0.0f;
                else if (track->mask & 0x40)
                    s.translation.x = 0.0f;
            }
        }
        const u32 scale = words[EAnimNodeDataPos::kScale];
        if (IsCurve(scale) ? (slot && slot->scale) : scale != 0) {
            f32 v[3];
            if (IsCurve(scale))
                slot->scale->Evaluate(s.scale, t);
            else if (Constant(anim, scale, 3, v))
                s.scale = EVector3{v[0], v[1], v[2]};
            s.flags |= EAnimSample::kTransformed | EAnimSample::kScaled;
            // Any inequality between the axes counts: (2, 2, 2) stays uniform, (1, 1, 2) does not.
            // Both marks are needed, since ComposeInto takes its longer path when the player has
            // seen such a scale and the bone's own flag is set.
            if (s.scale.x != s.scale.y || s.scale.x != s.scale.z) {
                s.flags |= EAnimSample::kNonUniformScale;
                mNonUniformSeen = 1;
            }
        }
        const u32 visibility = words[EAnimNodeDataPos::kFlag];
        const u32 colour = words[EAnimNodeDataPos::kVector];
        if (visibility | colour | words[EAnimNodeDataPos::kScalar0] | words[EAnimNodeDataPos::kScalar1] |
            words[EAnimNodeDataPos::kScalar2]) {
            if (!(s.flags & EAnimSample::kVisibilityFixed) && visibility) {
                // A channel that cannot be read, either a curve without a decoder or a constant
                // past the table, shows the bone instead of hiding it.
                bool visible = true;
                f32 v = 0.0f;
                if (IsCurve(visibility))
                    visible = !slot || !slot->visibility || slot->visibility->Sample(t) != 0;
                else
                    visible = !Constant(anim, visibility, 1, &v) || v != 0.0f;
                if (visible)
                    s.flags &= ~EAnimSample::kHidden;
                else
                    s.flags |= EAnimSample::kHidden;
            }
            if (colour) {
                f32 v[3];
                if (IsCurve(colour)) {
                    if (slot && slot->colour) {
                        slot->colour->Evaluate(s.colour, t);
                        s.flags |= EAnimSample::kColour;
                    }
                } else if (Constant(anim, colour, 3, v)) {
                    s.colour = EVector3{v[0], v[1], v[2]};
                    s.flags |= EAnimSample::kColour;
                }
            }
            for (u32 k = 0; k < 3; ++k) {
                const u32 word = words[EAnimNodeDataPos::kScalar0 + k];
                // The three scalar flags must stay consecutive bits: k = 2 gives 0x40 << 2 =
                // 0x100, which is kScalar2.
                const u32 bit = EAnimSample::kScalar0 << k;
                if (IsCurve(word)) {
                    if (slot && slot->scalars[k]) {
                        s.scalars[k] = slot->scalars[k]->Evaluate(t);
                        s.flags |= bit;
                    }
                } else if (word && Constant(anim, word, 1, &s.scalars[k])) {
                    s.flags |= bit;
                }
            }
        }
        // The root bone stays at its frame-0 position on the axes that Update reports as root motion.
        if (i == 0) {
            // This runs after the mask has cleared an axis, so for bone 0 the frame-0 value wins.
            // The default playback flags 0xFB have bits 0x1 and 0x2 set and 0x4 clear: x and y are
            // held, while z keeps its sampled movement.
            const u32 axes = track->playback.flags;
            if (axes & EAnimPlayback::kRootX)
                s.translation.x = track->rootAtStart.x;
            if (axes & EAnimPlayback::kRootY)
                s.translation.y = track->rootAtStart.y;
            if (axes & EAnimPlayback::kRootZ)
                s.translation.z = track->rootAtStart.z;
        }
        out = s;
        mSampleFlags |= s.flags;
    }
}

bool EAnimPlayer::EvaluateTrack(EAnimTrack* track, EAnimSample* destination, const EMatrix4& root)
{
    // True means that the destination now holds samples for the caller to blend. A pose callback
    // writes straight into the player's own table, whatever destination was passed, so the answer
    // is false and no weight is applied to its result. A muted track neither samples nor calls
    // back.
    if (track->mask & EAnimTrack::kMuted)
        return false;
    if (track->IsActive() && track->anim && track->weight > 0.0f) {
        SampleTrack(track, destination);
        return true;
    }
    if (track->pose)
        track->pose(track->user, track, &root, mCharacter, mSamples, this);
    return false;
}

void EAnimPlayer::BlendSamples(const EAnimTrack* track, const EAnimSample* source, EAnimSample* destination)
{
    for (u32 i = 0; i < mBoneCount; ++i) {
        const f32 w = track->weight * (track->boneWeights ? track->boneWeights[i] : 1.0f);
        if (w == 0.0f)
            continue;
        const EAnimSample& src = source[i];
        EAnimSample& dst = destination[i];
        // An additive track is applied on top of the pose instead of pulling towards its own.
        // Rotation takes the part w of the way from identity, translation adds w times the offset,
        // and scale multiplies: a scale of 2 with a source of 1.5 at w = 0.5 gives 2 + (3 - 2) x
        // 0.5 = 2.5.
        if (track->playback.flags & EAnimPlayback::kAdditive) {
            dst.flags |= src.flags;
            EQuaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
            EQuaternion to = src.rotation;
            EQuaternion part;
            EQuaternion::Slerp(part, identity, to, w);
            EQuaternion::Multiply(dst.rotation, part, dst.rotation);
            dst.translation.x += w * src.translation.x;
            dst.translation.y += w * src.translation.y;
            dst.translation.z += w * src.translation.z;
            dst.scale.x += (dst.scale.x * src.scale.x - dst.scale.x) * w;
            dst.scale.y += (dst.scale.y * src.scale.y - dst.scale.y) * w;
            dst.scale.z += (dst.scale.z * src.scale.z - dst.scale.z) * w;
            continue;
        }
        // At full weight the whole record is replaced, flags included, instead of the flags being
        // merged. The root tests further down are not reached, so a full-weight track takes over
        // position and heading however far apart the poses are.
        if (w == 1.0f) {
            dst = src;
            continue;
        }
        // The position and heading must be taken before the blend overwrites them, because the
        // root tests below put them back.
        const EVector3 kept = dst.translation;
        const f32 heading = EQuaternion::GetAngleAbout(dst.rotation, EVector3::ZAxis);
        dst.flags |= src.flags;
        EQuaternion from = dst.rotation;
        EQuaternion to = src.rotation;
        EQuaternion::Slerp(dst.rotation, from, to, w);
        auto lerp = [w](f32 a, f32 b) { return a + (b - a) * w; };
        dst.translation = EVector3{lerp(dst.translation.x, src.translation.x),
                                   lerp(dst.translation.y, src.translation.y),
                                   lerp(dst.translation.z, src.translation.z)};
        dst.scale = EVector3{lerp(dst.scale.x, src.scale.x), lerp(dst.scale.y, src.scale.y),
                             lerp(dst.scale.z, src.scale.z)};
        if (i >= 2)
            continue;
        // Root bones: poses too far apart are not averaged, the destination's position and heading hold.
        const f32 dx = kept.x - src.translation.x;
        const f32 dy = kept.y - src.translation.y;
        // The ground distance is tested as one length and the height separately, so either can be
        // kept without the other. Offsets of 0.3 and 0.2 give 0.13, which is more than 0.35
        // squared (0.1225), so x and y are kept although neither offset alone exceeds the limit.
        if (dx * dx + dy * dy > kRootKeepDistance * kRootKeepDistance) {
            dst.translation.x = kept.x;
            dst.translation.y = kept.y;
        }
        if (std::fabs(kept.z - src.translation.z) > kRootKeepDistance)
            dst.translation.z = kept.z;
        // The difference is wrapped so that headings on both sides of the half turn count as
        // close. Headings of 3.0 and -3.0 differ by 6.0, which wraps to about -0.28, and its size
        // stays below the limit.
        f32 d = std::fabs(heading - EQuaternion::GetAngleAbout(src.rotation, EVector3::ZAxis));
        while (d > kPi)
            d -= 2.0f * kPi;
        if (std::fabs(d) > kHeadingKeepAngle) {
            // Only the heading goes back to the old value. The angles about x and y are read from
            // the blended rotation, so tilt still cross-fades, and the three are multiplied
            // together again in the order z, y, x.
            const f32 ax = EQuaternion::GetAngleAbout(dst.rotation, EVector3::XAxis);
            const f32 ay = EQuaternion::GetAngleAbout(dst.rotation, EVector3::YAxis);
            EQuaternion qx, qy, qz, qzy;
            EQuaternion::FromAngleAxis(qx, EVector3::XAxis, ax);
            EQuaternion::FromAngleAxis(qy, EVector3::YAxis, ay);
            EQuaternion::FromAngleAxis(qz, EVector3::ZAxis, heading);
            EQuaternion::Multiply(qzy, qz, qy);
            EQuaternion::Multiply(dst.rotation, qzy, qx);
        }
    }
}

void EAnimPlayer::EvaluateWithOverlay(EAnimTrack* track, EAnimSample* destination, const EMatrix4& root)
{
    // If this samples nothing, the destination keeps its previous contents and the overlays are
    // still laid over them. Overlays are sampled into the first scratch table, so it must not be
    // passed as the destination; EvaluatePose passes the player's table or one of the other two.
    EvaluateTrack(track, destination, root);
    for (s32 i = 0; i < mTrackCount; ++i) {
        EAnimTrack* overlay = &mTracks[i];
        if ((track->links & (1u << i)) && (overlay->mask & EAnimTrack::kOverlay) &&
            EvaluateTrack(overlay, sScratch[0], root))
            BlendSamples(overlay, sScratch[0], destination);
    }
}

void EAnimPlayer::ResetSamples()
{
    for (u32 i = 0; i < mBoneCount; ++i)
        EAnimSample::SetBind(mSamples[i]);
}

void EAnimPlayer::EvaluatePose(const EMatrix4& root, s32 stamp)
{
    // A repeated call with the same stamp is free unless re-evaluation is forced, which lets
    // bounds, culling and drawing each ask for the pose. The stamp is recorded before the tests
    // that follow, so a call that stops at them counts for that stamp as well.
    if (stamp == mLastPoseFrame && !forceReevaluation)
        return;
    mLastPoseFrame = stamp;
    if (!(mFlags & kAnimating) || !poseEnabled || !mTracks || !mSamples)
        return;
    ++mEvaluations;
    // The last composition left positions in the translations. They have to be local again before
    // sampling, because bones that no track writes this time keep their records and blends start
    // from them.
    RestoreLocalTranslations();
    bool anyActive = false;
    for (s32 i = 0; i < mTrackCount; ++i)
        anyActive = anyActive || mTracks[i].IsActive();
    if (anyActive) {
        // The base is the main track if it has an animation, otherwise the newest active entry of
        // the stack, and as a last resort track 0, which may have no animation. The base is
        // sampled directly into the player's table, so its weight does not scale its values.
        EAnimTrack* base = nullptr;
        if (mMain >= 0 && mTracks[mMain].anim)
            base = &mTracks[mMain];
        for (s32 i = 0; !base && i < mStackCount; ++i) {
            const u8 entry = mStack[i];
            if (entry != kEmptyEntry && mTracks[entry].IsActive() && mTracks[entry].anim)
                base = &mTracks[entry];
        }
        if (!base)
            base = &mTracks[0];
        // A base at full weight without bone weights overwrites the record of every bone its
        // animation has, so the reset is spared. In the other cases some bones may be left
        // unwritten and would show the previous frame's blend.
        if (mBoneCount && (!base->anim || base->weight != 1.0f || base->boneWeights))
            ResetSamples();
        // Cleared before sampling so that the mark describes this evaluation; one non-uniform
        // scale would otherwise keep the longer path in play for later frames.
        mNonUniformSeen = 0;
        EvaluateWithOverlay(base, mSamples, root);

        // The fading stack, oldest first: each older track fades out over the next newer one, and the
        // newest over the base.
        EAnimTrack* previous = nullptr;
        EAnimSample* previousTable = nullptr;
        // With A the newest, then B and C, table 1 gets C, table 2 gets B with C blended over it,
        // and table 1 is reused for A with B's table blended over that. The last blend lays A's
        // table over the base. Each weight applies to the track being laid on top, and two tables
        // suffice because only the previous one is still read.
        for (s32 position = mStackCount - 1, n = 0; position >= 0; --position) {
            const u8 entry = mStack[position];
            if (entry == kEmptyEntry)
                continue;
            EAnimTrack* track = &mTracks[entry];
            if (track == base)
                continue;
            EAnimSample* table = sScratch[1 + (n++ & 1)];
            // Starting from the base pose fills in the bones that this track does not write, so
            // they blend towards the base and not towards leftovers of an earlier use of the
            // table. The copy fits because the bone count is at most kMaxBones.
            std::memcpy(table, mSamples, mBoneCount * sizeof(EAnimSample));
            EvaluateWithOverlay(track, table, root);
            if (previous)
                BlendSamples(previous, previousTable, table);
            previous = track;
            previousTable = table;
        }
        if (previous)
            BlendSamples(previous, previousTable, mSamples);

        for (s32 slot = 0; slot < mNamedCount; ++slot) {
            // Named slots follow the free tracks in the array: with 6 free tracks, slots 0 to 7
            // are tracks 6 to 13. They are applied in slot order, so a later slot lies over an
            // earlier one.
            EAnimTrack* track = &mTracks[mFreeCount + slot];
            if (EvaluateTrack(track, sScratch[0], root))
                BlendSamples(track, sScratch[0], mSamples);
        }
    }
    // This is done even when no track is active, so that a posed character still follows its root
    // matrix. The callback comes after it and thus sees finished matrices.
    ComposeBones(root);
    if (postPose)
        postPose(postPoseUser, &root, mCharacter, mCurrent);
}

// ---- Bone matrices ------------------------------------------------------------------------------------

void EAnimPlayer::ComposeBones(const EMatrix4& root)
{
    if (!mBoneCount || !mSamples || !mCharacter)
        return;
    const s32 frame = s32(EFrameClock::sFrameCount);
    // Further compositions in the same frame reuse the buffer already chosen, which leaves the
    // other parity's buffer with last frame's matrices. Without a buffer of its own the player
    // takes a block from the frame arena, and if that fails mCurrent stays null, so the next call
    // tries again.
    if (mLastBufferFrame != frame || !mCurrent) {
        mLastBufferFrame = frame;
        mCurrent = mBuffers[EFrameClock::sFrameParity & 1];
        if (!mCurrent)
            mCurrent = static_cast<EMatrix4*>(gFrameArenas.Alloc(mBoneCount * sizeof(EMatrix4), 16));
        if (!mCurrent)
            return;
    }
    ComposeInto(root, true);
}

void EAnimPlayer::ComposeBonesSimple(const EMatrix4& root)
{
    if (!mBoneCount || !mSamples || !mCharacter || !mCurrent)
        return;
    ComposeInto(root, false);
}

void EAnimPlayer::RestoreLocalTranslations()
{
    // The mComposed mark keeps freshly sampled translations from being replaced by old ones.
    // Conversely, a translation written into the table after a composition is lost at the next one
    // unless the local values were restored first.
    if (mComposed && mLocalTranslations)
        for (u32 i = 0; i < mBoneCount; ++i)
            mSamples[i].translation = mLocalTranslations[i];
    mComposed = 0;
}

void EAnimPlayer::ComposeInto(const EMatrix4& root, bool nonUniformPath)
{
    // Composed twice without sampling in between: the second one starts from the same local values.
    RestoreLocalTranslations();
    for (u32 i = 0; i < mBoneCount; ++i) {
        const ERCharacter::Bone& bone = mCharacter->bones[i];
        const u32 parent = bone.word0;
        // A parent's matrix is ready only if its index is lower, since the bones are composed in
        // ascending order. Bone 0 and a bone whose parent index is not lower hang from the root
        // matrix instead.
        const EMatrix4& p = (i == 0 || parent >= i) ? root : mCurrent[parent];
        EAnimSample& s = mSamples[i];
        EMatrix4 m;
        if (!(s.flags & EAnimSample::kTransformed)) {
            m = p;
        } else {
            EMatrix4 local;
            const u32 nonUniform = EAnimSample::kScaled | EAnimSample::kNonUniformScale;
            // A uniform scale has no direction, so the short path handles it. Unequal axes have to
            // act along the bone's own stored axes, which is why this path goes through the stored
            // matrix first and then through a rotation that includes the stored quaternion.
            if (nonUniformPath && mNonUniformSeen && (s.flags & nonUniform) == nonUniform &&
                bone.translationOnly == 0) {
                // T: the stored matrix with (-pivot) x its 3x3 part added to its translation row.
                EMatrix4 t = bone.matrix2;
                EVector3 turned;
                const EVector3 negated{-bone.restPosition.x, -bone.restPosition.y, -bone.restPosition.z};
                EMatrix4::TransformDirection(turned, negated, t);
                const EVector3 stored = TranslationRow(t);
                SetTranslationRow(t, EVector3{stored.x + turned.x, stored.y + turned.y, stored.z + turned.z});
                EQuaternion q;
                EQuaternion::Multiply(q, s.rotation, bone.quaternion);
                EMatrix4 r;
                EQuaternion::ToMatrix(q, r);
                EMatrix4::ScaleAxes(r, s.scale);
                SetTranslationRow(r, EVector3{bone.restPosition.x + s.translation.x, bone.restPosition.y +
                                              s.translation.y, bone.restPosition.z + s.translation.z});
                EMatrix4::Multiply(local, t, r);
            } else {
                // The rotation and scale act about the bone's rest position in the parent's space.
                // A sample holding the bind defaults therefore yields the identity, the same
                // result as the branch for an untransformed bone.
                EQuaternion::ToMatrix(s.rotation, local);
                if (s.flags & EAnimSample::kScaled)
                    EMatrix4::ScaleAxes(local, s.scale);
                TurnAboutPivot(local, bone.restPosition, s.translation);
            }
            EMatrix4::Multiply(m, local, p);
        }
        mCurrent[i] = m;
        // The sample shows the bone's position from now on; the local value it was composed from is kept, so
        // that a bone no track samples again is composed from it next time, not from its own position.
        if (mLocalTranslations)
            mLocalTranslations[i] = s.translation;
        s.translation = TranslationRow(m);
    }
    mComposed = 1;
    // The global scale waits until the whole skeleton is composed. Children are built from their
    // parents' matrices, so scaling inside the loop would compound: a factor of 2 would become 4
    // on a child and 8 on a grandchild.
    if (globalScale != 1.0f)
        for (u32 i = 0; i < mBoneCount; ++i) {
            Scale3x3(mCurrent[i], globalScale);
            mSamples[i].translation = TranslationRow(mCurrent[i]);
        }
}

const EMatrix4* EAnimPlayer::ComputeInverseMatrices(const EMatrix4& root, s32 stamp)
{
    if (stamp == mLastInverseFrame && mInverse)
        return mInverse;
    EvaluatePose(root, stamp);
    // The old block is dropped before anything can fail, so a failure returns null and a later
    // call with the same stamp tries again instead of handing out matrices of another frame.
    mInverse = nullptr;
    if (!mBoneCount || !mCurrent)
        return nullptr;
    mInverse = static_cast<EMatrix4*>(gFrameArenas.Alloc(mBoneCount * sizeof(EMatrix4), 16));
    if (!mInverse)
        return nullptr;
    mLastInverseFrame = stamp;
    for (u32 i = 0; i < mBoneCount; ++i)
        if (!EMatrix4::InvertAffine(mInverse[i], mCurrent[i]))
            EMatrix4::SetIdentity(mInverse[i]);
    return mInverse;
}

void EAnimPlayer::ComposeBonesStamped(const EMatrix4& root)
{
    ComposeBones(root);
    // Marking the pose as done for this frame makes a later EvaluatePose with the same frame count
    // return early, so it does not sample over records that were changed by hand. Forcing
    // re-evaluation overrides this.
    mLastPoseFrame = s32(EFrameClock::sFrameCount);
}

void EAnimPlayer::ApplyToModel(ERenderDevice* device, ERModel* model, const EMatrix4& root, const void* context)
{
    if (!poseEnabled || !model)
        return;
    EvaluatePose(root, s32(EFrameClock::sFrameCount));
    if (!mCurrent || !mSamples)
        return;
    // The model reads each bone's state (its hidden bit first) while the frame is drawn: a copy in the frame's
    // arena, record by record.
    static_assert(sizeof(EModelBoneState) == sizeof(EAnimSample), "one state a bone, as sampled");
    auto* states = static_cast<EModelBoneState*>(gFrameArenas.Alloc(mBoneCount * sizeof(EModelBoneState), 16));
    if (!states)
        return;
    for (u32 i = 0; i < mBoneCount; ++i) {
        // Everything after the flags is copied as one run: 16 + 12 + 12 + 12 + 12 = 64 bytes,
        // which with the 4 of the flags makes the 68 of the record. Reordering the members of
        // EAnimSample would break this without failing the size check.
        states[i].flags = mSamples[i].flags;
        std::memcpy(states[i].animation, reinterpret_cast<const u8*>(&mSamples[i].rotation),
                    sizeof states[i].animation);
    }
    model->DrawSorted(device, mCurrent, states, mBoneCount, context);
}

void EAnimPlayer::SetAnimating(bool on, const EMatrix4& root)
{
    if (on) {
        mFlags |= kAnimating;
        return;
    }
    // The last pose has to be evaluated while kAnimating is still set, because EvaluatePose stops
    // without it; hence the flag is cleared at the very end.
    EvaluatePose(root, s32(EFrameClock::sFrameCount));
    if (mBoneCount && mCurrent) {
        // The frame's buffer will be reused or released, so a stopped player points at a copy of
        // its own. The block is kept for later stops, and the comparison below avoids copying it
        // onto itself when the player is stopped twice.
        if (!mFrozen)
            mFrozen = static_cast<EMatrix4*>(EHeap::GetMainHeap()->AllocAligned(mBoneCount * sizeof(EMatrix4), 16));
        if (mFrozen) {
            if (mFrozen != mCurrent)
                std::memcpy(mFrozen, mCurrent, mBoneCount * sizeof(EMatrix4));
            mCurrent = mFrozen;
            mLastBufferFrame = -1;   // the next evaluation takes the frame's buffer again
        }
    }
    mFlags &= ~kAnimating;
}

const EMatrix4& EAnimPlayer::GetBoneMatrixRef(s32 bone) const
{
    // An invalid bone yields the shared identity, so the reference can always be read.
    // GetBoneMatrixUnscaled compares against its address to avoid scaling it.
    if (!mCurrent || bone < 0 || u32(bone) >= mBoneCount)
        return kIdentity;
    return mCurrent[bone];
}

void EAnimPlayer::GetBoneMatrixUnscaled(s32 bone, EMatrix4& out) const
{
    out = GetBoneMatrixRef(bone);
    if (&GetBoneMatrixRef(bone) != &kIdentity && globalScale != 0.0f && globalScale != 1.0f)
        Scale3x3(out, 1.0f / globalScale);
}

void EAnimPlayer::GetBoneTransform(s32 bone, EMatrix4& out) const
{
    EMatrix4 unscaled;
    GetBoneMatrixUnscaled(bone, unscaled);
    if (!mCharacter || bone < 0 || u32(bone) >= mBoneCount) {
        out = unscaled;
        return;
    }
    // The pivot translation is applied before the bone's matrix, so the result has its origin at
    // the posed joint and not at the image of the model's origin.
    EMatrix4 pivot;
    EMatrix4::SetTranslation(pivot, mCharacter->bones[bone].restPosition);
    EMatrix4::Multiply(out, pivot, unscaled);
}

void EAnimPlayer::GetBoneMatrix(s32 bone, EMatrix4& out) const
{
    if (!mCharacter || !mCurrent || bone < 0 || u32(bone) >= mBoneCount) {
        out = kIdentity;
        return;
    }
    const ERCharacter::Bone& b = mCharacter->bones[bone];
    // Unlike GetBoneTransform, this also includes the bone's rest orientation, so the axes of the
    // result are those of the posed bone. A bone marked translationOnly contributes just its rest
    // position.
    EMatrix4 bind;
    if (b.translationOnly) {
        EMatrix4::SetTranslation(bind, b.restPosition);
    } else {
        bind = b.restOrientation;
        const EVector3 row = TranslationRow(bind);
        SetTranslationRow(bind, EVector3{row.x + b.restPosition.x, row.y + b.restPosition.y,
                                         row.z + b.restPosition.z});
    }
    EMatrix4 unscaled;
    GetBoneMatrixUnscaled(bone, unscaled);
    EMatrix4::Multiply(out, bind, unscaled);
}

EVector3 EAnimPlayer::GetBonePosition(s32 bone) const
{
    if (!mCharacter || !mCurrent || bone < 0 || u32(bone) >= mBoneCount || globalScale == 0.0f)
        return EVector3{0.0f, 0.0f, 0.0f};
    const EVector3& pivot = mCharacter->bones[bone].restPosition;
    // The global scale is in the matrix's 3x3 part but not in its translation row, so dividing the
    // pivot cancels it: a pivot of 3 at scale 2 becomes 1.5 and is doubled back to 3. The zero
    // test above protects this division.
    const EVector3 scaled{pivot.x / globalScale, pivot.y / globalScale, pivot.z / globalScale};
    EVector3 out;
    EMatrix4::TransformPoint(out, scaled, mCurrent[bone]);
    return out;
}

void EAnimPlayer::ComputeBounds(const EMatrix4& root, EBoundBox& out, const u8* boneFilter)
{
    EvaluatePose(root, s32(EFrameClock::sFrameCount));
    for (f32& v : out.v)
        v = 0.0f;
    // The first accepted bone sets both corners. Growing from the zeroed box would always include
    // the origin: a single bone at (5, 5, 5) would give a box from 0 to 5. If no bone is accepted,
    // the box stays zero. The points are joints, so the surface of the model may reach beyond it.
    bool first = true;
    for (u32 i = 0; i < mBoneCount; ++i) {
        if (boneFilter && !boneFilter[i])
            continue;
        const EVector3 p = GetBonePosition(s32(i));
        const f32 c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            if (first || c[k] < out.v[k])
                out.v[k] = c[k];
            if (first || c[k] > out.v[3 + k])
                out.v[3 + k] = c[k];
        }
        first = false;
    }
}

bool EAnimPlayer::IsCulled(const EMatrix4& root)
{
    ECamera* current = ECamera::GetCurrent();
    const EViewCamera* camera = current ? current->GetViewCamera() : nullptr;
    if (!camera)
        return false;
    EBoundBox box;
    // This evaluates the frame's pose as a side effect; a draw in the same frame then finds the
    // stamp already taken and reuses it.
    ComputeBounds(root, box, nullptr);
    return camera->IsBoxCulled(box.v) == EViewCamera::kCulled;
}

void EAnimPlayer::ComputeBoundingSphere(const EMatrix4& matrix, EBoundSphere& out) const
{
    out = EBoundSphere{EVector3{0.0f, 0.0f, 0.0f}, 0.0f};
    if (!mCharacter)
        return;
    EBoundSphere sphere = CharacterSphere(*mCharacter);
    for (s32 i = 0; mBoneCount && i < mTrackCount; ++i) {
        const EAnimTrack& track = mTracks[i];
        const f32 w = std::clamp(track.weight, 0.0f, 1.0f);
        if (!track.anim || w == 0.0f)
            continue;
        // The animation's sphere sits at the root, held on the axes the track reports as root motion.
        const EVector3 now = RootPositionAt(&track, track.time);
        const u32 axes = track.playback.flags;
        EBoundSphere own{EVector3{(axes & EAnimPlayback::kRootX) ? track.rootAtStart.x : now.x,
                                  (axes & EAnimPlayback::kRootY) ? track.rootAtStart.y : now.y,
                                  (axes & EAnimPlayback::kRootZ) ? track.rootAtStart.z : now.z},
                         AnimationRadius(*track.anim)};
        if (axes & EAnimPlayback::kAdditive)
            EBoundSphere::Union(own, sphere, own);
        // Tracks are applied one after another in array order, so later ones count for more.
        // Starting from radius 1, a track of radius 3 at weight 0.5 gives 2, and a following one
        // of radius 4 at 0.5 gives 3.
        sphere.centre = EVector3{sphere.centre.x + (own.centre.x - sphere.centre.x) * w,
                                 sphere.centre.y + (own.centre.y - sphere.centre.y) * w,
                                 sphere.centre.z + (own.centre.z - sphere.centre.z) * w};
        sphere.radius += (own.radius - sphere.radius) * w;
    }
    if (mBoneCount) {
        const EVector3& pivot = mCharacter->bones[0].restPosition;
        sphere.centre = EVector3{sphere.centre.x + pivot.x, sphere.centre.y + pivot.y, sphere.centre.z + pivot.z};
    }
    EMatrix4::TransformPoint(out.centre, sphere.centre, matrix);
    // The largest axis scale is used so that the sphere still covers the character when the matrix
    // scales its axes unequally.
    out.radius = sphere.radius * EMatrix4::GetMaxAxisScale(matrix);
}

void EAnimPlayer::ComposeTransform(const EVector3& translation, const EVector3& angles, const EVector3& scale,
                                   EMatrix4& out)
{
    // Scale comes first, then the turns about x, y and z. The translation is added to the row at
    // the end, so it is neither scaled nor turned.
    EMatrix4::SetScale(out, scale);
    if (angles.x != 0.0f)
        EMatrix4::RotateX(out, angles.x);
    if (angles.y != 0.0f)
        EMatrix4::RotateY(out, angles.y);
    if (angles.z != 0.0f)
        EMatrix4::RotateZ(out, angles.z);
    out.At(3, 0) += translation.x;
    out.At(3, 1) += translation.y;
    out.At(3, 2) += translation.z;
}

void EAnimPlayer::PostMultiplySubtree(s32 bone, const EMatrix4& m)
{
    if (!mCharacter || !mCurrent || bone < 0 || u32(bone) >= mBoneCount)
        return;
    // The matrices already contain their parents, so a change to one bone does not reach its
    // children by itself and every descendant is multiplied too. Here m acts after the bone's
    // matrix, in the space the matrices map into. The samples are not updated, and the next
    // composition discards the change.
    EMatrix4 product;
    EMatrix4::Multiply(product, mCurrent[bone], m);
    mCurrent[bone] = product;
    const auto& children = mCharacter->bones[bone].indices;
    for (u32 k = 0; k < children.Count(); ++k)
        if (children[k] > u32(bone))   // children follow their parent: no cycle can be walked
            PostMultiplySubtree(s32(children[k]), m);
}

void EAnimPlayer::PreMultiplySubtree(s32 bone, const EMatrix4& m)
{
    if (!mCharacter || !mCurrent || bone < 0 || u32(bone) >= mBoneCount)
        return;
    EMatrix4 product;
    // Here m acts before the bone's own matrix, in the space the matrix takes its input from. Each
    // descendant applies it ahead of its own matrix, so the effect differs from bone to bone.
    EMatrix4::Multiply(product, m, mCurrent[bone]);
    mCurrent[bone] = product;
    const auto& children = mCharacter->bones[bone].indices;
    for (u32 k = 0; k < children.Count(); ++k)
        if (children[k] > u32(bone))
            PreMultiplySubtree(s32(children[k]), m);
}
