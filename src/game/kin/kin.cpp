// The character instance (see kin/kin.h).
#include "kin/kin.h"

#include <new>

#include "body/kinbody.h"
#include "body/kinimagemaker.h"
#include "description/kindescription.h"
#include "e_application.h"
#include "e_system.h"
#include "effects/e_reffectsattachment.h"
#include "foundation/textroutines.h"
#include "graphics/e_renderer.h"
#include "graphics/e_camera.h"
#include "material/e_rtexture.h"
#include "math/e_bound.h"
#include "graphics/e_rendercontext.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinfacecamera.h"
#include "kin/kinshadowmodel.h"
#include "model/e_rmodel.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/registryselection.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "sync/e_sync.h"
#include "text/e_format.h"
#include "text/e_log.h"
#include "threads/e_frameclock.h"

// Builds, animates, re-dresses and tears down one person's visible character, splitting the work
// between two threads. The constructor queues an initialising job; the loader thread builds or
// adopts a body and loads the models, and setting mInitialised last lets the per-frame Update
// start working. Update first lowers the busy flag, then steps the rebuild states and the change
// effect, which wait on each other, and leaves the controller alone while a job is outstanding.
// Bodies pass between instances through two cache slots, so taking, releasing and the table of
// live instances share one lock. Destruction cancels and waits for jobs before it frees anything.
E_STORABLE_DEFINE(EKin, IKinInstance, 0)

EKin::Hooks EKin::sHooks;
// While this is set, other instances stay in the requested state. UpdateRebuild clears it once the
// job has ended, and the destructor clears it if the owner goes away first.
EKin*       EKin::sRebuildOwner = nullptr;

namespace {

constexpr u32 kTrackMaskFirst = 1;
constexpr s32 kStartFlagsAll = -1;            // 0xFFFFFFFF
constexpr f32 kDefaultBlendIn = -1.0f;
// Slot numbers run from 1 to 2, with 0 meaning that the person has no slot, so slot n is
// gCachedBodies[n - 1].
constexpr u32 kCacheSlots = 2;

// The character lock and what it guards: the two parked bodies and the live instances (the instances that
// may hold a parked body).
alignas(EMutex) unsigned char gLockStorage[sizeof(EMutex)];
EMutex* gLock = nullptr;
KinBody* gCachedBodies[kCacheSlots] = {nullptr, nullptr};
EKin*    gLive[64] = {};
u32      gLiveCount = 0;

// Creates the mutex on first use in static storage. The person constructor reaches it through
// AddLive before it queues its job, so the mutex exists by the time that job runs TakeCachedBody
// on the loader thread.
EMutex& CharacterLock()
{
    if (!gLock)
        gLock = new (gLockStorage) EMutex();
    return *gLock;
}

// Without an application object, any thread but the loader counts as the application thread; with
// no loader either, the answer is true.
bool OnApplicationThread()
{
    if (gApplication)
        return gApplication->IsCurrent();
    return !(gResourceLoader && gResourceLoader->IsLoaderThread());
}

void AddLive(EKin* kin)
{
    EScopedLock<EMutex> lock(CharacterLock());
    if (gLiveCount < sizeof gLive / sizeof gLive[0])
        gLive[gLiveCount++] = kin;
}

void RemoveLive(EKin* kin)
{
    EScopedLock<EMutex> lock(CharacterLock());
    for (u32 i = 0; i < gLiveCount; ++i)
        if (gLive[i] == kin) {
            // The last entry fills the gap, so the order of the table is not kept. With three
            // entries, removing index 0 moves entry 2 there, clears index 2 and leaves a count of
            // 2.
            gLive[i] = gLive[--gLiveCount];
            gLive[gLiveCount] = nullptr;
            return;
        }
}

// Gives null while the model set is not initialised. A model obtained here is given back through
// DropModel.
ERModel* TakeModel(u32 id)
{
    return gModelSet.IsInitialised() ? static_cast<ERModel*>(gModelSet.GetAndWait(id)) : nullptr;
}

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
// Initialise relies on this to drop whatever a member holds before loading it again.
void DropModel(ERModel*& model)
{
    if (model)
        gModelSet.Release(model, false);
    model = nullptr;
}

// The narrowed text of a name, at most kNameBytes bytes with its end.
void Narrow(const RefWString& name, char* out)
{
    WideToUtf8(name.CStr(), out, EKin::kNameBytes);
}

} // namespace

// ---- Construction and destruction ---------------------------------------------------------------------

EKin::EKin()
{
    ConstructCommon();
    AddLive(this);
}

// Queuing comes last because the job may start at once on the loader thread, or run on this one
// when there is no loader. It needs the person and an allocated body, and the instance must
// already be in the live table.
EKin::EKin(Person* person)
{
    ConstructCommon();
    mPerson = person;
    kinOwner = person;
    mBody = new KinBody();
    mFaceCamera = new KinFaceCamera(this);
    flags |= kUpdatedFlag;
    flags &= ~kModelFlag;
    animPlayer.globalScale = kPoseScale;
    CreateShadow();
    // Raised before the job is queued so that IsBusy holds without a gap. It stays up after the
    // job count falls, until UpdateJobFlag lowers it on the application thread.
    mJobRunning = 1;
    AddLive(this);
    gKinDataSet.QueueKinJob(this, KinDataSet::kJobInitialise);
}

void EKin::ConstructCommon()
{
    ResetRecords();
    mRingPulse[0] = 0;
    mRingPulse[1] = 1;
    mRebuildState = kRebuildIdle;
}

void EKin::ResetRecords()
{
    // The order-table records come with the body's drawing; the landed marker needs none.
    mDrawThisFrame = 0;
}

void EKin::CreateShadow()
{
    // The shadow uses the shared shadow model unless the person's body kind lies in the
    // stand-alone range, both ends included. Then it uses the person's own model id, which is 0
    // when there is no record.
    u32 id = kShadowModel;
    if (mPerson && mPerson->GetBodyKind() >= Person::kBodyStandAloneFirst &&
        mPerson->GetBodyKind() <= Person::kBodyStandAloneLast)
        id = StandAloneModelId();
    mShadow = new KinShadowModel(mPerson);
    if (gModelSet.IsInitialised())
        mShadow->SetModel(id, this, 0, nullptr);
    else
        mShadow->modelId = id;
    // The shadow starts at the instance's matrix with its third translation component raised by
    // 0.1.
    EMatrix4 matrix;
    GetMatrix(matrix);
    matrix.At(3, 2) += kShadowLift;
    mShadow->SetMatrix(matrix);
    mShadow->stateWord = 1;
}

EKin::~EKin()
{
    // A waiting initialisation gives up, so that the flush below ends.
    mCancelled = 1;
    if (IsBusy())
        gKinDataSet.WaitForJobs();
    // Comes before the body, models and shadow are freed below. A destructor on another thread
    // skips it.
    if (gRenderer && OnApplicationThread())
        gRenderer->Sync();
    delete mFaceCamera;
    mFaceCamera = nullptr;
    // Must run while mPerson is still set, because the choice between parking and deleting the
    // body reads the person's outfit field.
    ReleaseBody();
    RemoveLive(this);
    DropModel(mMarkerModel);
    DropModel(mChangeEffectModel);
    DropModel(mStandAloneModel);
    if (mDisplayEffects) {
        gEffectsAttachmentSet.Release(mDisplayEffects, false);
        mDisplayEffects = nullptr;
    }
    if (mShadow) {
        // The shadow is taken out of its level before it is deleted, so the level is not left
        // holding a pointer to freed memory.
        if (ERLevel* level = mShadow->GetLevel())
            level->RemoveInstance(mShadow);
        delete mShadow;
        mShadow = nullptr;
    }
    for (ERModel*& ring : mRingModels)
        DropModel(ring);
    // Without this, a dead owner would keep the other instances from getting past the requested
    // state.
    if (sRebuildOwner == this)
        sRebuildOwner = nullptr;
    kinOwner = nullptr;
    mPerson = nullptr;
}

// ---- Jobs ---------------------------------------------------------------------------------------------

void EKin::OnLoaderJob(u32 kind)
{
    if (kind == KinDataSet::kJobInitialise)
        Initialise();
    else if (kind == KinDataSet::kJobRebuild)
        RebuildAppearance();
}

// Returns true once the person's object is started, and false when the destructor has set
// mCancelled. The started flag is tested before the thread is, so an object that is already
// started passes on any thread. The cancel flag is read again after each sleep, so giving up takes
// about one poll interval.
bool EKin::WaitUntilReady()
{
    ETimedEvent wait;
    while (mCancelled == 0) {
        if (mPerson && (mPerson->GetFlags() & kReadyObjectFlag) != 0)
            return true;
        // Without a running loader the job runs on the thread that queued it, the one that would start the
        // object: waiting there never ends, so the instance stays uninitialised.
        if (!gResourceLoader || !gResourceLoader->IsLoaderThread())
            return false;
        wait.Sleep(kReadyPollMilliseconds);
    }
    return false;
}

// Null when there is no person or when the person's controller is of another class, so callers
// test the result.
KinAnimController* EKin::Controller() const
{
    return mPerson ? dynamic_cast<KinAnimController*>(mPerson->GetAnimController()) : nullptr;
}

bool EKin::HasStandAloneModel() const { return mPerson && mPerson->GetStandAloneModelRecord() != nullptr; }

// The model id is the third word of the record. 0 covers both a missing record and a record
// without a model, so HasStandAloneModel can be true while this gives 0; Initialise then loads
// neither a body nor a stand-alone model.
u32 EKin::StandAloneModelId() const
{
    const u32* record = mPerson ? mPerson->GetStandAloneModelRecord() : nullptr;
    return record ? record[2] : 0;
}

void EKin::Initialise()
{
    if (!mPerson || !WaitUntilReady())
        return;
    animPlayer.SetCharacter(GetRigIndex() == 1 ? kSkeletonRig1 : kSkeletonRig0, 0, 0);
    animPlayer.StartTrack(kTrackMaskFirst, kFirstAnimation, kStartFlagsAll, nullptr, kDefaultBlendIn);
    animPlayer.speed = 1.0f;

    ObjectType* type = mPerson->GetObjectType();
    const u32 typeId = type ? type->GetTypeId() : 0;
    // A type id of 0xABCD gives "kin_0000ABCD"; a person without a type gives "kin_00000000".
    ESnprintf(mDatasetName, sizeof mDatasetName, "kin_%08X", typeId);
    if (gDatasetSet.IsInitialised())
        if (EResource* dataset = gDatasetSet.LoadByName(mDatasetName))
            gDatasetSet.Release(dataset, false);

    if (!HasStandAloneModel()) {
        char name[kNameBytes] = {};
        char second[kNameBytes] = {};
        if (type) {
            Narrow(type->GetNameString(), name);
            Narrow(type->GetAltNameString(), second);
        }
        mRebuildPending = 0;
        mBodyNeedsFinishing = 1;
        // An adopted body skips the whole build. Otherwise TakeCachedBody has still recorded the
        // person's cache slot, which lets ReleaseBody park the body built here.
        if (!TakeCachedBody()) {
            KinDescription* description = type ? type->GetDescription() : nullptr;
            mBody->BuildFromDescription(description, 0);
            // Descriptions with baked pages name them by type id, such as "0000abcd_npc"; the
            // others join the two names with an underscore. Two names of at most 31 bytes, the
            // underscore and the end need 64 bytes, and the buffer has 66.
            if (description && description->bakedPages != 0)
                ESnprintf(mPageBaseName, sizeof mPageBaseName, "%08x_npc", typeId);
            else
                ESnprintf(mPageBaseName, sizeof mPageBaseName, "%s_%s", name, second);
            mBody->CreatePages(mPageBaseName);
            // RebuildAppearance repeats these steps in the same order, so a change to the sequence
            // belongs in both places.
            mBody->ApplyAllPartSettings();
            mBody->ApplyAllMorphs();
            mBody->ApplyFaceMorphs();
            mBody->FinishMorphs(1);
            ApplySkin();
            u32 parts = 0;
            for (u32 slot = 0; slot < kKinSlots; ++slot)
                parts += mBody->GetPart(slot) ? 1 : 0;
            ELog("kin: built the body of %s%s%s (person %d) with %u parts\n", name, second[0] ? " " : "", second,
                 s32(mPerson->GetObjectId()), parts);
        }
        ResetRecords();
        DropModel(mMarkerModel);
        mMarkerModel = TakeModel(kMarkerModel);
    } else if (const u32 id = StandAloneModelId(); id != 0) {
        DropModel(mStandAloneModel);
        mStandAloneModel = TakeModel(id);
        ResetRecords();
    }

    markerState = 0;
    markerFill = 0.0f;
    for (u32 i = 0; i < 3; ++i) {
        DropModel(mRingModels[i]);
        mRingModels[i] = TakeModel(kRingModels[i]);
    }
    mBodyDrawSuppressed = 0;
    DropModel(mChangeEffectModel);
    mChangeEffectModel = TakeModel(kChangeEffectModel);
    mRebuildState = kRebuildIdle;
    mRebuildPending = 0;
    // UpdateShadowVisibility also keeps the shadow hidden while this is set.
    mSkipNextDraw = 1;
    // Without an installed mode hook the instance starts out invisible.
    SetVisible(sHooks.modeFlag && sHooks.modeFlag());
    // Set last, because Update returns at once until it is non-zero and so does not work on a
    // partly loaded instance.
    mInitialised = 1;
}

// Works on the existing body: the description is not built again and no new pages are created.
// UpdateRebuild keeps the instance busy meanwhile, which holds back posing and the controller.
void EKin::RebuildAppearance()
{
    if (!mBody)
        return;
    mBody->ApplyAllPartSettings();
    mBody->ApplyAllMorphs();
    mBody->ApplyFaceMorphs();
    mBody->FinishMorphs(1);
    ApplySkin();
}

// Writes the description's skin colour into the person's data before the body sets its skin
// texture. Without a description the person's value stays as it is, and the texture is still set.
void EKin::ApplySkin()
{
    ObjectType* type = mPerson ? mPerson->GetObjectType() : nullptr;
    KinDescription* description = type ? type->GetDescription() : nullptr;
    if (mPerson && description)
        mPerson->GetPersonDataAddress()[kFieldSkin] = s16(description->skinColor);
    if (mBody)
        mBody->SetSkinTexture();
}

// ---- Body cache ---------------------------------------------------------------------------------------

bool EKin::TakeCachedBody()
{
    EScopedLock<EMutex> lock(CharacterLock());
    const s32 id = mPerson ? mPerson->GetPersonNeighborId() : -1;
    // Finds the slot from the remembered persons: a match with player 0 gives slot 1, with player
    // 1 slot 2, and if both match the later one wins. The value is kept even when the function
    // returns false, since ReleaseBody uses it to decide where to park.
    mCacheSlot = 0;
    for (s32 player = 0; player < 2; ++player)
        if (sHooks.rememberedPersonId && sHooks.rememberedPersonId(player) == id)
            mCacheSlot = u32(player + 1);
    if (mPerson->GetPersonData(kFieldOutfit) != 0 || mCacheSlot == 0)
        return false;
    KinBody* cached = gCachedBodies[mCacheSlot - 1];
    if (!cached)
        return false;
    // A body another live instance already shows is never taken twice.
    for (u32 i = 0; i < gLiveCount; ++i)
        if (gLive[i] != this && gLive[i]->mBody == cached)
            return false;
    // The body allocated by the constructor is dropped in favour of the parked one.
    if (mBody != cached)
        delete mBody;
    // The slot keeps its pointer too, so from here the cache and this instance refer to the same
    // body. That is why ReleaseBody compares the two before it deletes either.
    mBody = cached;
    ObjectType* type = mPerson->GetObjectType();
    mBody->SetDescription(type ? type->GetDescription() : nullptr);
    return true;
}

// Ends this instance's hold on its body, leaving mBody null. A body without a slot is deleted.
// With a slot, the outcome depends on whether another live instance shows the parked body and on
// whether this body is fit to be reused.
void EKin::ReleaseBody()
{
    EScopedLock<EMutex> lock(CharacterLock());
    if (mCacheSlot == 0 || mCacheSlot > kCacheSlots) {
        delete mBody;
        mBody = nullptr;
        return;
    }
    KinBody*& slot = gCachedBodies[mCacheSlot - 1];
    bool usedElsewhere = false;
    for (u32 i = 0; i < gLiveCount; ++i)
        if (gLive[i] != this && slot && gLive[i]->mBody == slot)
            usedElsewhere = true;
    // The parked body belongs to another instance's display, so the slot stays untouched and only
    // a different body of our own is deleted.
    if (usedElsewhere) {
        if (mBody != slot)
            delete mBody;
        mBody = nullptr;
        return;
    }
    // If the slot holds A and this instance holds B, A is deleted and B may take its place. If
    // both are A, nothing is deleted here, so A is either parked again or deleted once below.
    if (slot != mBody)
        delete slot;
    slot = nullptr;
    // A body is parked only in its ordinary state: outfit field 0, no rebuild pending and the
    // state machine idle. Otherwise the next instance would adopt a body whose appearance does not
    // fit or is half changed.
    if (mPerson && mPerson->GetPersonData(kFieldOutfit) == 0 && mRebuildPending == 0 &&
        mRebuildState == kRebuildIdle)
        slot = mBody;
    else
        delete mBody;
    mBody = nullptr;
}

// Unlike ReleaseBody, this does not look at the live instances, so call it when none of them still
// shows a parked body.
void EKin::FreeCachedBodies()
{
    EScopedLock<EMutex> lock(CharacterLock());
    for (KinBody*& body : gCachedBodies) {
        delete body;
        body = nullptr;
    }
}

KinBody* EKin::GetCachedBody(u32 slot)
{
    EScopedLock<EMutex> lock(CharacterLock());
    return slot >= 1 && slot <= kCacheSlots ? gCachedBodies[slot - 1] : nullptr;
}

// ---- Requests -----------------------------------------------------------------------------------------

bool EKin::RequestRebuild()
{
    // Only records the wish; UpdateRebuild queues the job in a later Update. The pending mark also
    // keeps ReleaseBody from parking the body.
    if (IsBusy() || mRebuildState != kRebuildIdle)
        return false;
    mRebuildState = kRebuildRequested;
    mRebuildPending = 1;
    return true;
}

void EKin::SetVisible(bool visible)
{
    const bool neverDrawn = mPerson && (mPerson->GetDisplayFlags() & Person::kDisplayNeverDrawn) != 0;
    mVisible = neverDrawn ? 0 : visible ? 1 : 0;
}

u32 EKin::GetRigIndex() const { return mPerson ? mPerson->GetRigIndex() : 0; }

s32 EKin::GetPlayerIndex() const
{
    const WorldObjectImpl* self = mPerson;
    // Without this test, an instance with no person would compare equal to a null selection.
    if (!self)
        return -1;
    for (s32 player = 0; player < 2; ++player)
        if (RegistrySelection::GetPlayerSelection(player) == self)
            return player;
    return -1;
}

// Only the first two coordinates of the tracked point count; the third is always the middle of 0
// and 1.8. A point at (3, 5) gives (3, 5, 0.9), and without a controller the result is (0, 0,
// 0.9).
void EKin::GetCentre(f32* out) const
{
    f32 point[3] = {0.0f, 0.0f, 0.0f};
    if (KinAnimController* controller = Controller())
        controller->GetTrackedPoint(2, point);
    const f32 low[3] = {point[0] - 0.5f, point[1] - 0.5f, 0.0f};
    const f32 high[3] = {point[0] + 0.5f, point[1] + 0.5f, 1.8f};
    for (u32 i = 0; i < 3; ++i)
        out[i] = (low[i] + high[i]) * 0.5f;
}

s32 EKin::NotifyPerson() { return mPerson ? mPerson->NotifyCharacter() : 0; }

void EKin::MakePortrait()
{
    // Waits so that the loader thread is not changing the body while its parts are copied to the
    // image maker.
    if (IsBusy())
        gKinDataSet.WaitForJobs();
    KinImageMaker maker;
    maker.SetRigIndex(GetRigIndex());
    maker.SetPartsFromBody(mBody);
    ETexture* picture = maker.MakeImage();
    if (!picture)
        return;
    // The picture becomes the person's type's thumbnail; the thumbnail holds the one reference.
    ObjectType* type = mPerson ? mPerson->GetObjectType() : nullptr;
    ERTexture* texture = type ? new ERTexture() : nullptr;
    // With no type to receive the picture, it is destroyed here, as nothing else has taken it
    // over.
    if (!texture) {
        gRenderer->DestroyTexture(picture);
        return;
    }
    texture->SetPlatformTexture(picture);
    type->SetThumbnailTexture(texture);
    texture->Release();
}

void EKin::MakeCapturePortraits()
{
    KinImageMaker maker;
    maker.SetRigIndex(GetRigIndex());
    if (mBody)
        for (u32 slot = 0; slot < kKinSlots; ++slot)
            if ((mBody->GetPartFlags(slot) & KinBody::kLoaded) != 0)
                maker.SetPart(slot, mBody->GetPart(slot));
    maker.MakeCapturePortraits();
}

void EKin::DrawHead(ERenderDevice* device)
{
    if (mFaceCamera)
        mFaceCamera->Draw(device);
}

// ---- Per frame ----------------------------------------------------------------------------------------

void EKin::UpdateJobFlag()
{
    // Runs at the start of Update, so a finished job is noticed at one fixed point in the frame,
    // just before UpdateRebuild tests IsBusy.
    if (GetPendingJobs() < 1)
        mJobRunning = 0;
}

void EKin::GoIdle()
{
    mRebuildPending = 0;
    mRebuildState = kRebuildIdle;
    mAppearanceChanged = 0;
}

// Moves at most one state per call. The job is queued when no other instance owns the rebuild and
// the change effect is fully grown, or at once if the appearance-changed flag is set.
void EKin::UpdateRebuild()
{
    switch (mRebuildState) {
    case kRebuildRequested:
        if (sRebuildOwner && sRebuildOwner != this)
            return;
        if (!((mChangeEffectShown != 0 && mChangeEffectAmount >= 1.0f) || mAppearanceChanged != 0))
            return;
        // A stand-alone model has no body parts to re-apply, so the request is dropped without a
        // job.
        if (HasStandAloneModel()) {
            GoIdle();
            return;
        }
        sRebuildOwner = this;
        mRebuildState = kRebuildQueued;
        if (IsBusy())
            gKinDataSet.WaitForJobs();
        mJobRunning = 1;
        gKinDataSet.QueueKinJob(this, KinDataSet::kJobRebuild);
        return;
    case kRebuildQueued:
        if (!IsBusy()) {
            if (sRebuildOwner == this)
                sRebuildOwner = nullptr;
            mRebuildState = kRebuildDone;
        }
        return;
    // UpdateChangeEffect treats any state but idle as wanting the effect, so the effect normally
    // starts to shrink only after GoIdle has run.
    case kRebuildDone:
        if (mChangeEffectShown != 0 && mAppearanceChanged == 0 && mChangeEffectWanted == 0)
            return;
        GoIdle();
        return;
    default:
        return;
    }
}

void EKin::UpdateChangeEffect()
{
    const s16 state = mPerson ? mPerson->GetPersonData(kFieldAnimationState) : 0;
    mChangeEffectWanted = mRebuildState != kRebuildIdle || (u16(state) & kChangeEffectBit) != 0 ? 1 : 0;
    const f32 speed = gWorldGlobals ? gWorldGlobals->GetSpeedMultiplier() : 1.0f;
    // At speed 1 and a frame time of 0.125 the step is 0.25. The first update shows the effect at
    // 0 and the next four bring it to 1, which releases a waiting rebuild. A speed multiplier of 0
    // freezes the amount, and with it a rebuild that waits for the effect.
    const f32 step = 2.0f * ESystem::sFrameTime * speed;
    if (mChangeEffectWanted != 0) {
        if (mChangeEffectShown == 0) {
            mChangeEffectShown = 1;
            mChangeEffectAmount = 0.0f;
        } else {
            mChangeEffectAmount += step;
            if (mChangeEffectAmount > 1.0f)
                mChangeEffectAmount = 1.0f;
        }
    } else if (mChangeEffectShown != 0) {
        mChangeEffectAmount -= step;
        if (mChangeEffectAmount <= 0.0f) {
            mChangeEffectAmount = 0.0f;
            mChangeEffectShown = 0;
        }
    }
}

// Acts on changes of the display flag, with mDisplayEffects remembering that the effects were
// started. While the attachment cannot be obtained the pointer stays null, so the next Update
// tries again.
void EKin::UpdateDisplayEffects()
{
    const bool special = mPerson && (mPerson->GetDisplayFlags() & Person::kDisplaySpecialLook) != 0;
    KinAnimController* controller = Controller();
    if (special && !mDisplayEffects) {
        if (!gEffectsAttachmentSet.IsInitialised())
            return;
        mDisplayEffects = static_cast<REffectsAttachment*>(gEffectsAttachmentSet.GetAndWait(kDisplayEffects));
        if (mDisplayEffects && controller)
            for (const REffectsAttachment::Record& entry : mDisplayEffects->records)
                controller->StartEffect(s8(entry.b), entry.value, s8(entry.a));
    } else if (!special && mDisplayEffects) {
        if (controller)
            for (const REffectsAttachment::Record& entry : mDisplayEffects->records)
                controller->ToggleEffect(s8(entry.b), entry.value, s8(entry.a));
        // Released after the loop, because the records being walked belong to the attachment.
        gEffectsAttachmentSet.Release(mDisplayEffects, false);
        mDisplayEffects = nullptr;
    }
}

void EKin::Update()
{
    if (mInitialised == 0 || !OnApplicationThread())
        return;
    UpdateJobFlag();
    UpdateRebuild();
    UpdateChangeEffect();
    UpdateDisplayEffects();
    // Tested after UpdateRebuild, which may have queued a job in this same call. The controller
    // must then leave the instance alone until the job is done.
    if (IsBusy()) {
        if (mShadow)
            mShadow->flags |= kHiddenFlag;
        return;
    }
    if (KinAnimController* controller = Controller())
        controller->Update();
    const s16 state = mPerson ? mPerson->GetPersonData(kFieldAnimationState) : 0;
    // Resets both alphas only on the change from a non-zero state to 0, so values set later during
    // state 0 are not overwritten each frame.
    if (state == 0 && mLastAnimationState != 0) {
        viewAlpha[0] = 1.0f;
        viewAlpha[1] = 1.0f;
    }
    mLastAnimationState = state;
    if (markerState >= 3 && markerState <= 9)
        markerTimer += ESystem::sFrameTime;
    UpdateShadowVisibility();
}

void EKin::UpdateShadowVisibility()
{
    if (!mShadow)
        return;
    const u32 display = mPerson ? mPerson->GetDisplayFlags() : 0;
    const bool hidden = (mPerson && mPerson->GetObjectData(kFieldHidden) != 0) || mSkipNextDraw != 0 ||
                        mVisible == 0 || IsBusy() || (display & Person::kDisplaySpecialLook) != 0 ||
                        (mStandAloneModel && HasStandAloneModel() && StandAloneModelId() == kShadowlessModel);
    // Hiding only sets a flag; the shadow stays in its level and can return on the next update.
    mShadow->flags = hidden ? mShadow->flags | kHiddenFlag : mShadow->flags & ~kHiddenFlag;
}

// ---- Drawing --------------------------------------------------------------------------------------------

EInstance* EKin::GetCompanionInstance() { return mShadow; }

bool EKin::JoinLevel(ERLevel* to, f32 originY, f32 originX)
{
    // The animation controller places the instance in the level's axes itself.
    (void)originY;
    (void)originX;
    if (!to)
        return false;
    // The shadow joins first, and neither it nor the instance is added again to a level it is
    // already in. Repeating the call for the same level therefore returns true and changes nothing
    // but what is missing.
    if (mShadow && mShadow->GetLevel() != to) {
        mShadow->flags |= kShadowCasterFlag;
        to->AddInstance(mShadow);
    }
    return level == to || to->AddInstance(this);
}

void EKin::PrepareDraw()
{
    // Initialise binds the skeleton and starts the track on the loader thread, so the player must
    // not be evaluated while a job is outstanding.
    if (IsBusy())
        return;
    EMatrix4 world;
    GetMatrix(world);
    animPlayer.EvaluatePose(world, s32(EFrameClock::sFrameCount));
}

s32 EKin::IsCulled(const EViewCamera* camera)
{
    if (IsBusy() || !camera)
        return 0;   // a busy instance is not drawn anyway
    // Without a bound skeleton there are no bones to build a box from, as with an instance made
    // without a person.
    if (!animPlayer.GetCharacter() || animPlayer.GetBoneCount() == 0)
        return camera->IsSphereCulled(sphere) ? kCulled : 0;
    EMatrix4 world;
    GetMatrix(world);
    EBoundBox box;
    animPlayer.ComputeBounds(world, box, nullptr);
    return camera->IsBoxCulled(box.v);
}

void EKin::Draw(ERenderContext* context)
{
    KinDrawing::Draw(*this, context);
}

const char* EKin::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = 0;
    return "EKin";
}
