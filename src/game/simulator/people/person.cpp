// The person object: construction, set-up, tick, motives, mood and the plain person operations (see
// person.h). The saved record is personstream.cpp, the tree control and restart persontreecontrol.cpp, the
// operations for control, pairing and relationships personoperations.cpp.
#include "simulator/people/person.h"

#include "simulator/core/iconidtable.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objects/placement.h"
#include "simulator/people/curve.h"
#include "simulator/people/motivetuning.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/registryselection.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

constexpr u32 kMoodCurves = 7;
constexpr s32 kMoodCurvePoints = 7;
// These are Motives indices: hunger, comfort, hygiene, bladder, fun, room and social. Entry i
// belongs to text i below, so the two arrays must be changed together.
constexpr s32 kMoodMotives[kMoodCurves] = {7, 6, 8, 9, 15, 13, 14};
// Each pair is a motive value and the weight it has in the mood. Low values weigh more, so one bad
// need can outweigh several good ones: hunger counts 15 at -100 but only 1 from 0 upwards.
constexpr const char* kMoodTexts[kMoodCurves] = {
    "(-100;15) (-60;5) (-40;3) (0;1) (100;1)", "(-100;10) (-80;3) (-40;1) (100;1)",
    "(-100;5) (-80;3) (-40;1) (100;1)",        "(-100;10) (-80;3) (-60;1) (100;1)",
    "(-100;5) (-40;2) (40;2) (100;5)",         "(-100;2) (0;1) (100;2)",
    "(-100;5) (-40;2) (40;2) (100;3)",
};

// The two process-wide sets of mood curves: the first for every person but those of life stage 1, whose
// set keeps no points.
struct MoodCurves {
    MoodCurves()
    {
        // A motive of -1 makes ComputeMood use the value 0 for the curve instead of reading
        // outside the motive array.
        for (u32 i = 0; i < kMoodCurves; ++i)
            sets[1][i].SetMotive(-1);
    }
    Curve sets[2][kMoodCurves];
    bool  built = false;
};

MoodCurves& GetMoodCurves()
{
    static MoodCurves sCurves;
    return sCurves;
}

PersonHooks gPersonHooks;

constexpr u32 kWantFearMotiveKind = 0xDFBB;
constexpr u16 kWantFearAnyValue = 0xFFFF;
constexpr f32 kWantFearMotiveLevel = 90.0f;
constexpr s32 kObjectFieldDirection = 1;
constexpr s16 kNeighborRefreshBit = 0x20;
constexpr s32 kCarriedKindWord = 5;
constexpr s32 kWordCurveSet = Objd::kMotiveStringSet / 2;   // the string set of the person's curves; 0 built-in

// The answers the animation lookups of the object data ask of a person.
s32 QueryCategory(const Person* person)
{
    Person* p = const_cast<Person*>(person);
    for (s32 stage = 1; stage <= 4; ++stage) {
        const bool match = stage == 1   ? p->IsLifeStage1()
                           : stage == 2 ? p->IsLifeStage2()
                           : stage == 3 ? p->IsLifeStage3()
                                        : p->IsLifeStage4();
        // The first stage that matches is the answer; 0 means that none does, as for a person
        // whose type has a record A.
        if (match)
            return stage;
    }
    return 0;
}
bool QuerySecondCategoryBit(const Person* person) { return const_cast<Person*>(person)->GetTypeRecordFlag() != 0; }
s16 QueryPersonData(const Person* person, s32 field)
{
    // A negative field is answered here, because the cast would turn it into a huge index.
    return field >= 0 ? const_cast<Person*>(person)->GetPersonData(u32(field)) : 0;
}
WorldObjectImpl* QueryRunningTarget(const Person* person)
{
    WorldObject* target = const_cast<Person*>(person)->GetRunningTarget();
    return target ? target->GetImpl() : nullptr;
}
const Person* QueryRunningIconPerson(const Person* person)
{
    WorldObject* icon = const_cast<Person*>(person)->GetRunningIcon();
    return icon && icon->IsPerson() ? PersonFacetOf(icon->GetImpl()) : nullptr;
}

void InstallPersonQueries()
{
    // The constructor calls this for each person, but the queries are program-wide, so they are
    // set only the first time.
    static bool sInstalled = false;
    if (sInstalled)
        return;
    sInstalled = true;
    AnimationIdTable::SetPersonQueries({&QueryCategory, &QuerySecondCategoryBit, &QueryPersonData,
                                        &QueryRunningTarget, &QueryRunningIconPerson});
}

} // namespace

void Person::SetHooks(const PersonHooks& hooks) { gPersonHooks = hooks; }

s32 Person::MoneyIcon(s32 amount)
{
    // The limits are one-sided: -201 gives 37, -200 to -1 give 36, 0 to 199 give 35, and 200 or
    // more gives 34.
    if (amount < -200)
        return 37;
    if (amount < 0)
        return 36;
    if (amount < 200)
        return 35;
    return 34;
}

Person::Person(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module)
{
    InstallPersonQueries();
    mMotives.Reset();
    // The owner has to be set after Reset, which clears it; DecayTick cannot work without one.
    mMotives.owner = this;
    mMotives.lastUpdate = 0;
    mActionQueue.Init();
    mPersonFacet.owner = this;
    mPersonFacet.iface = static_cast<Person*>(this);
    ObjectComponents::SetEntry(*this, ObjectComponents::kPersonWord, &mPersonFacet);
    mTreeContext.contextObject = this;
    // The callback captures this person and is kept in one of its members. A run without
    // parameters passes null rather than four zeros, and the result is reduced to 1 or 0.
    mTreeContext.onRun = [this](const TreeContext::Run& run) -> u32 {
        s16 arguments[4] = {run.parameters[0], run.parameters[1], run.parameters[2], run.parameters[3]};
        return RunTreeImmediate(run.source, run.objectId, run.tree, run.withParameters ? arguments : nullptr) ? 1 : 0;
    };
}

Person::~Person()
{
    // Only the person the record points to may hand it on. If another person holds the record, it
    // is left alone.
    if (Neighbor* neighbor = FindNeighbor(); neighbor && neighbor->GetLivePerson() == this) {
        // Another person of the same type takes the record over: the last one in the module's order.
        WorldObjectImpl* other = nullptr;
        if (ObjectModuleImpl* module = GetOwnerModule())
            for (s32 i = 0; i < module->PersonCount(); ++i) {
                WorldObjectImpl* candidate = module->GetPerson(i);
                ObjectType* type = candidate ? candidate->GetObjectType() : nullptr;
                if (candidate && candidate != this && type && type->GetTypeId() == neighbor->GetPersonId())
                    other = candidate;
            }
        neighbor->SetLivePerson(other);
    }
    delete mAnimController;
    // The drawn character goes with the person: the lot's character list deletes it when it holds it.
    if (!PersonKin::NotifyGone(this, mKin))
        delete mKin;
    mKin = nullptr;
    delete mCurveSet;
    // The type may point back at another person by now, so the pointer is cleared only when it is
    // this one.
    if (ObjectType* type = GetObjectType(); type && type->GetPersonBackPointer() == static_cast<Person*>(this))
        type->SetPersonBackPointer(nullptr);
    // The entry points to a member of this object, so it must not outlive the person.
    ObjectComponents::SetEntry(*this, ObjectComponents::kPersonWord, nullptr);
}

PersonKin* PersonKin::Make(Person* person)
{
    return sMaker ? sMaker(person) : nullptr;
}

Person* PersonFacetOf(const WorldObjectImpl* object)
{
    return object ? static_cast<Person*>(ObjectComponents::Get(*object, 2)) : nullptr;
}

Neighbor* Person::FindNeighbor()
{
    return gNeighborhood ? gNeighborhood->GetNeighborById(mPersonData[kFieldNeighbor]) : nullptr;
}

void Person::SetTypeDerivedFields()
{
    mPersonData[kFieldConstant20] = 20;
    mPersonData[kFieldNoTypeFlag] = GetTypeRecordFlag() == 0 ? 1 : 0;
}

// ---- Life cycle ----

void Person::Init()
{
    WorldObjectImpl::InitAfterCreate();
    mContainerSlots.emplace_back();
    mBalloons.emplace_back(this);
    SetTypeDerivedFields();
    if (gNeighborhood)
        gNeighborhood->ApplyNeighborToPerson(this);
    Neighbor* neighbor = FindNeighbor();
    // The record is claimed only when it is free, so a second person of the same neighbour does
    // not displace the first. The destructor passes the record on later.
    if (neighbor && neighbor->GetLivePerson() == nullptr)
        neighbor->SetLivePerson(this);
    if (!mKin)
        mKin = PersonKin::Make(this);
    if (!mAnimController) {
        mAnimController = KinAnimControllerBase::Make();
        // The maker may give no controller, which is why the other methods test the pointer before
        // they use it.
        if (mAnimController)
            mAnimController->Attach(this);
    }
    mMotiveChanges.reserve(2);
    // The curve set is given the address of this person's motive array, so it must not be used
    // after the person is gone; the destructor deletes it.
    if (!mCurveSet)
        mCurveSet = new CurveSet(this, mMotives.motives);
    // The curves are shared by all persons, so only the first call after start or after
    // FreeMotiveCurves does any work.
    BuildMotiveCurves();
    AutonomyTuning::Get().LoadOnce();
    ClearPendingWord();
    mIdleCountdown = kNoIdleCount;
    for (u32& word : mSocialWords)
        word = 0;
    if (neighbor && (neighbor->GetPersonData(Neighbor::kFieldFlags) & kNeighborRefreshBit) != 0) {
        neighbor->RefillAndNotify(-1);
        // The bit is a one-time request: clearing it keeps the next Init from refilling again.
        neighbor->SetPersonData(Neighbor::kFieldFlags, s16(neighbor->GetPersonData(Neighbor::kFieldFlags) & ~kNeighborRefreshBit));
    }
}

void Person::Reset()
{
    // These fields survive the reset. The rest are zeroed first, and the neighbour is then applied
    // on top, so the zeroing must not move below that call.
    static constexpr u32 kKept[] = {32, 34, 35, kFieldConstant20, kFieldNoTypeFlag};
    s16 kept[sizeof kKept / sizeof kKept[0]];
    for (size_t i = 0; i < sizeof kKept / sizeof kKept[0]; ++i)
        kept[i] = mPersonData[kKept[i]];
    for (s16& field : mPersonData)
        field = 0;
    for (size_t i = 0; i < sizeof kKept / sizeof kKept[0]; ++i)
        mPersonData[kKept[i]] = kept[i];
    if (gNeighborhood)
        gNeighborhood->ApplyNeighborToPerson(this);
    if (mAnimController)
        mAnimController->OnResetDone();
    WorldObjectImpl::ResetState(false);
    if (mAnimController)
        mAnimController->Reset();
    mIdleCountdown = kNoIdleCount;
    for (u32& word : mSocialWords)
        word = 0;
    ClearPendingWord();
    LoadCurveSet();
}

void Person::AfterLoad(s32 version, bool flag)
{
    static constexpr s32 kHeldPersonsVersion = 50;
    static constexpr s16 kHiddenTree = 393;
    if (gNeighborhood)
        gNeighborhood->ApplyNeighborToPerson(this);
    WorldObjectImpl::AfterLoad(version, flag);
    if (mAnimController)
        mAnimController->SyncPosition();
    // A person saved under a type the database no longer has came back as the fallback person type: the
    // other persons let go of it, it restarts, and it leaves the lot once the load is done.
    ObjectType* type = WorldObjectImpl::GetObjectType();
    if (type && gObjectDatabase && type == gObjectDatabase->GetFallbackPersonType()) {
        ObjectModuleImpl* module = WorldObjectImpl::GetOwnerModule();
        if (module)
            module->NotifyPersonsOfRemoval(this);
        Restart(0);
        if (module)
            module->QueueKill(GetObjectId(), 1);
    }
    if (version < kHeldPersonsVersion)
        for (BalloonRecordC& slot : mContainerSlots) {
            WorldObjectImpl* held = slot.occupant != 0 ? FindObjectById(slot.occupant) : nullptr;
            // In data older than version 50 a slot that holds a person is emptied; slots holding
            // other objects stay as they are.
            if (held && held->GetCategory() == kCategoryPerson)
                slot.occupant = 0;
        }
    LoadCurveSet();
    bool hidden = false;
    // The frames are searched from the top down until one runs the hidden tree. Without frames the
    // index starts at -1, the loop is skipped and the person is shown.
    for (s16 i = s16(GetFrameCount() - 1); i >= 0 && !hidden; --i)
        hidden = GetFrameAt(i) && GetFrameAt(i)->GetTreeId() == kHiddenTree;
    if (!hidden) {
        if (mAnimController)
            mAnimController->SetIdleStyleApplied(0);
        if (mKin)
            mKin->SetVisible(true);
    } else {
        mPersonData[kFieldFlags] = s16(mPersonData[kFieldFlags] | 4);
        if (mKin)
            mKin->SetVisible(false);
    }
}

void Person::BeforeSave()
{
    WorldObjectImpl::BeforeSave();
    if (gNeighborhood)
        gNeighborhood->CaptureNeighborFromPerson(this);
}

void Person::LoadCurveSet()
{
    if (!mCurveSet)
        return;
    const s32 stringSet = GetDefinitionWord(kWordCurveSet);
    TreeSource* source = GetTypeTreeSource();
    // A definition without a string set, or a person without a tree source, gets the built-in
    // curves.
    if (stringSet == 0 || !source)
        mCurveSet->LoadFromTexts(CurveSet::kBuiltInTexts, CurveSet::kCurveCount);
    else
        mCurveSet->LoadFromStrings(u32(source->GetPrivateFileId()), u16(stringSet));
}

// ---- Tick ----

s32 Person::RunTick(u32 tick)
{
    const s32 result = WorldObjectImpl::RunTick(tick);
    // This is checked before the result, so the wait for the outfit can also end on a tick in
    // which the base class answers 0.
    if (mAnimationWait != 0 && mAnimController && mAnimController->WaitForOutfit() == 1)
        mAnimationWait = 0;
    if (result == 0)
        return 0;
    // Taking the current tick as the new start, rather than adding the interval, means that a long
    // gap leads to one update and not to a series of catch-up updates.
    if (tick >= mMotives.lastUpdate + kMotiveUpdateTicks) {
        mMotives.lastUpdate = tick;
        UpdateMotives();
    }
    if (mRoom != kNoRoom) {
        RoomScorer* scorer = RoomScorer::GetActive();
        Room* room = scorer ? scorer->FindRoom(mRoom) : nullptr;
        // The room motive does not decay but is overwritten each tick: 0 when there is no scorer
        // or the room is not found, the shared outdoor score outside, else the room's own score.
        // With no room number the last value stays.
        mMotives.motives[Motives::kRoom] = !room ? 0.0f : room->IsOutdoors() ? scorer->GetOutdoorScore() : room->GetScore();
    }
    // The counter runs 0..32767; a value a tree wrote below 0 starts it again at 0.
    const s16 counter = mPersonData[kFieldTickCounter];
    mPersonData[kFieldTickCounter] = counter < 0 || counter == 32767 ? 0 : s16(counter + 1);
    ApplyMotiveChanges();
    // This comes after the motive changes, so that it also lifts what they have just pushed below
    // 0.
    ApplyGodMode();
    if (mPersonData[kFieldMoneyBalloon] != 0) {
        RunOwnTree("display money balloon");
        // Clearing the field makes this a single request: the balloon tree runs once for each time
        // the field is set.
        mPersonData[kFieldMoneyBalloon] = 0;
    }
    return result;
}

void Person::ApplyMotiveChanges()
{
    const MotiveTuning& tuning = MotiveTuning::Get();
    const s32 level = GetAspirationLevel();
    const f32 satisfaction = tuning.SatisfactionMultiplier(level);
    const f32 cost = tuning.CostMultiplier(level);
    for (const MotiveChange& change : mMotiveChanges) {
        if (change.motive < 0 || u32(change.motive) >= Motives::kMotives)
            continue;
        f32& m = mMotives.motives[change.motive];
        // A change works only towards its stop value, and a motive already at or past it is left
        // alone. At 70 with a change of 5, a stop of 80 and a satisfaction of 1.25, one tick gives
        // 76.25 and the next would give 82.5, which is cut to 80.
        if (change.change > 0.0f && m < change.stop) {
            m += change.change * satisfaction;
            if (m > change.stop)
                m = change.stop;
        } else if (change.change < 0.0f && m > change.stop) {
            // Losses use the cost multiplier instead: at the default red level, 1.25, a change of
            // -4 takes 5.
            m += change.change * cost;
            if (m < change.stop)
                m = change.stop;
        }
    }
}

void Person::ApplyGodMode()
{
    if (!gPersonHooks.godMode || gPersonHooks.godMode() == 0)
        return;
    // Only the persons selected by the two players are covered; the others keep their negative
    // motives.
    if (RegistrySelection::GetPlayerSelection(0) != this && RegistrySelection::GetPlayerSelection(1) != this)
        return;
    for (f32& m : mMotives.motives)
        if (m < 0.0f)
            m = 0.0f;
}

// ---- Motives and mood ----

void Person::SetMotive(u32 index, f32 value)
{
    if (index < Motives::kMotives)
        mMotives.motives[index] = value;
}

void Person::UpdateMotives()
{
    // A want or fear is reported when a motive crosses 90 upwards: 88 at the last update and 91
    // now counts, 91 and then 92 does not. The check must come before the decay and the clamping,
    // which overwrite the remembered values.
    if (Neighbor* neighbor = FindNeighbor())
        for (u32 i = 0; i < Motives::kMotives; ++i)
            if (mMotives.motives[i] >= kWantFearMotiveLevel && mMotives.lastTick[i] < kWantFearMotiveLevel)
                neighbor->SatisfyWantFear({u16(kWantFearMotiveKind), u16(i), kWantFearAnyValue}, 1);
    // For a person who is away or off the lot the update ends here, with motives and mood left
    // unchanged.
    if (GetObjectData(ObjectData::kFieldAway) != 0 || !IsOnLot())
        return;
    if (mPersonData[kFieldDecayOff] == 0) {
        mMotives.DecayTick();
        return;
    }
    // With decay switched off the motives are still clamped and remembered, and the mood still
    // follows them. DecayTick does both itself, hence the return above.
    mMotives.ClampAndRemember();
    ComputeMood();
}

void Person::BuildMotiveCurves()
{
    MoodCurves& curves = GetMoodCurves();
    if (curves.built)
        return;
    for (u32 i = 0; i < kMoodCurves; ++i) {
        Curve& curve = curves.sets[0][i];
        curve.Reserve(kMoodCurvePoints);
        curve.SetMotive(kMoodMotives[i]);
        curve.ParsePoints(kMoodTexts[i]);
    }
    curves.built = true;
}

void Person::FreeMotiveCurves()
{
    MoodCurves& curves = GetMoodCurves();
    if (!curves.built)
        return;
    for (Curve& curve : curves.sets[0])
        curve.Reserve(0);
    // Clearing the flag lets the next BuildMotiveCurves fill the curves again.
    curves.built = false;
}

bool Person::AreMotiveCurvesBuilt() { return GetMoodCurves().built; }

// Both arguments are wrapped into range, so set 3 reads set 1 and index 9 reads curve 2.
const Curve& Person::GetMoodCurve(u32 set, u32 index) { return GetMoodCurves().sets[set & 1][index % kMoodCurves]; }

void Person::ComputeMood()
{
    // A set whose curves have no points has no weights: the second set (life stage 1) always, and the first
    // after the curves were freed. The mean of no weights would be 0/0, which would reach autonomy as NaN, so
    // such a person takes the first set's mood, and without any weights the mood is 0.
    auto weighted = [this](u32 set, f32& sum, f32& weights) {
        sum = 0.0f;
        weights = 0.0f;
        for (u32 i = 0; i < kMoodCurves; ++i) {
            const Curve& curve = GetMoodCurve(set, i);
            const s32 motive = curve.GetMotive();
            const f32 v = motive >= 0 && u32(motive) < Motives::kMotives ? mMotives.motives[motive] : 0.0f;
            const f32 w = curve.GetValue(v);
            sum += v * w;
            weights += w;
        }
    };
    f32 sum = 0.0f;
    f32 weights = 0.0f;
    weighted(IsLifeStage1() ? 1 : 0, sum, weights);
    if (weights == 0.0f)
        weighted(0, sum, weights);
    // The mood is the weighted mean of the seven motives. With hunger at -100 and the other six at
    // 0, the weights are 15 and 1, 1, 1, 2, 1, 2, which gives -1500 / 23, about -65; a plain mean
    // would be about -14.
    mMotives.motives[Motives::kMood] = weights != 0.0f ? sum / weights : 0.0f;
}

// This maps -100..100 onto 0..1000, so a meter of 0 reads 500. SetAspirationScaled is the exact
// reverse, and the two must change together.
f32 Person::GetAspirationScaled() { return (mMotives.motives[Motives::kAspiration] + 100.0f) / 200.0f * 1000.0f; }

void Person::SetAspirationScaled(f32 value) { mMotives.motives[Motives::kAspiration] = value / 1000.0f * 200.0f - 100.0f; }

s32 Person::GetAspirationLevel()
{
    const f32 scaled = GetAspirationScaled();
    // Each limit belongs to the lower level. On the meter the limits are -80, 20 and 80, and -80
    // is also where DecayTick stops lowering it, so decay brings a person to the edge of red and
    // no deeper.
    if (scaled <= 100.0f)
        return kAspirationRed;
    if (scaled <= 600.0f)
        return kAspirationGreen;
    if (scaled <= 900.0f)
        return kAspirationGold;
    return kAspirationPlatinum;
}

void Person::ShowMoneyBalloon(s32 amount)
{
    Balloon* balloon = GetBalloons();
    // A balloon on show is kept only if its priority is higher; one of equal priority, such as an
    // earlier money balloon, is replaced.
    if (!balloon || (balloon->IsShowing() && balloon->priority > kBalloonPriorityMoney))
        return;
    balloon->priority = kBalloonPriorityMoney;
    IconIdTable icons;
    icons.Select(kBalloonIconGroup);
    const s16 icon = icons.GetId(MoneyIcon(amount));
    if (icon == 0)
        return;
    balloon->Reset();
    balloon->flags = u32(kBalloonKindMoney);
    balloon->peakScale = 1.5f;
    balloon->SetIconAnimation(kMoneyBalloonMode, icon, kMoneyBalloonFrames, false);
    balloon->SetDuration(kMoneyBalloonTicks);
    WakeInModule();
}

// ---- Generic operations the person replaces ----

void Person::SetGroupBits(u32 value)
{
    // The old bits have to be read before the base class stores the new ones. Only a change
    // between none and some touches the queue; swapping one set bit for another leaves it as it
    // is.
    const u32 before = GetGroupBits();
    const u32 after = value & kGroupBits;
    if (before == 0 && after != 0) {
        if (RegistrySelection::GetPlayerSelection(0) == this)
            mActionQueue.Attach(0);
        else if (RegistrySelection::GetPlayerSelection(1) == this)
            mActionQueue.Attach(1);
        else
            mActionQueue.Detach();
    } else if (before != 0 && after == 0) {
        // Losing the last bit detaches the queue, whichever player selection it was attached to.
        mActionQueue.Detach();
    }
    WorldObjectImpl::SetGroupBits(value);
}

void Person::Rotate(s32 steps)
{
    WorldObjectImpl::Rotate(steps);
    // The angle is taken from the direction field, so the base class has to turn the object first.
    if (mAnimController)
        mAnimController->SetFacingAngle(KinAnimControllerBase::GetFacingAngle(GetObjectData(kObjectFieldDirection)));
}

void Person::PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    WorldObjectImpl::PlaceAt(point, level, container, slot);
    // The room depends on the new position and is therefore updated only after the base class has
    // placed the person.
    UpdateRoom();
}

bool Person::CanPickUp()
{
    // Unless the hook is present and switched on, a person cannot be picked up, and nothing has
    // been changed at this point.
    if (!gPersonHooks.allObjectsMoveable || gPersonHooks.allObjectsMoveable() == 0)
        return false;
    gPlacementResult.Clear();
    const s16 direction = GetObjectData(kObjectFieldDirection);
    // An odd direction is lowered to the even one before it, 7 to 6 for example, and the
    // controller is turned to match. This question therefore has effects: the placement result is
    // cleared and the person may turn even if the base class then refuses.
    if ((direction & 1) != 0) {
        SetObjectData(kObjectFieldDirection, s16(direction & ~1));
        if (mAnimController)
            mAnimController->SetFacingAngle(KinAnimControllerBase::GetFacingAngle(GetObjectData(kObjectFieldDirection)));
    }
    return WorldObjectImpl::CanPickUp();
}

void Person::OnPositionChanged()
{
    if (mAnimController)
        mAnimController->SyncPosition();
    mPersonData[kFieldPositionMoved] = 0;
}

// ---- Person operations ----

void Person::ForwardToAnimController(u32 value)
{
    if (mAnimController)
        mAnimController->OnOwnerNotify(value);
}

bool Person::RunQueueOwnerTreeImmediate(TreeSource* source, s16 stackObject, s16 tree, const s16 arguments[4])
{
    // The arguments are copied because the tree run takes a writable array, while the caller's is
    // constant.
    s16 copy[4] = {arguments[0], arguments[1], arguments[2], arguments[3]};
    return RunTreeImmediate(source, stackObject, tree, copy);
}

void Person::ForwardToAnimOperation20()
{
    if (mAnimController)
        mAnimController->OnStreamed();
}

void Person::SetPersonData(u32 index, s16 value)
{
    // An index past the last field is ignored without notice.
    if (index < kPersonDataFields)
        mPersonData[index] = value;
}

const ObjectType::PersonRecordA* Person::GetTypePersonRecordA()
{
    ObjectType* type = GetObjectType();
    return type ? type->GetPersonRecordA() : nullptr;
}

const ObjectType::PersonRecordB* Person::GetTypePersonRecordB()
{
    ObjectType* type = GetObjectType();
    return type ? type->GetPersonRecordB() : nullptr;
}

const void* Person::GetLookRecord()
{
    // A record set on the controller takes precedence over the one of the type.
    if (mAnimController && mAnimController->recordWord)
        return mAnimController->recordWord;
    return GetTypePersonRecordA();
}

bool Person::LifeStageIs(s32 stage)
{
    // A type with a record A has no life stage, so each stage test fails for it and ComputeMood
    // uses the first curve set.
    if (GetTypePersonRecordA())
        return false;
    const ObjectType::PersonRecordB* record = GetTypePersonRecordB();
    return record && record->lifeStage == stage;
}

u32 Person::GetTypeRecordFlag()
{
    // The flags of a record A are returned whole, so callers should compare with 0 rather than 1.
    // With only a record B the answer is 1 when its first word is 0, and without either record it
    // is 0.
    if (const ObjectType::PersonRecordA* record = GetTypePersonRecordA())
        return record->flags;
    const ObjectType::PersonRecordB* record = GetTypePersonRecordB();
    return record && record->word0 == 0 ? 1 : 0;
}

bool Person::IsCarrying() { return GetContainerSlotOccupant(0) != nullptr; }

s16 Person::GetCarriedKind()
{
    WorldObjectImpl* carried = IsCarrying() ? GetContainerSlotOccupant(0) : nullptr;
    const u8* definition = carried ? carried->GetDefinitionData() : nullptr;
    // The answer 0 covers both carrying nothing and carrying an object without definition data.
    return definition ? carried->GetDefinitionWord(kCarriedKindWord) : 0;
}

bool Person::IsCarryingKind35To37()
{
    const s16 kind = GetCarriedKind();
    return kind >= 35 && kind <= 37;
}

bool Person::IsMale()
{
    ObjectType* type = GetObjectType();
    const KinDescription* description = type ? type->GetDescription() : nullptr;
    // False also covers a person whose type or description is not there.
    return description && description->isMale != 0;
}

void Person::ResetRouteStack()
{
    // The requests stay on the stack and are only marked as not started.
    for (RouteRequest& request : mRouteStack)
        request.started = 0;
}

WorldObject* Person::GetInteractingWithObject()
{
    // With no entry the person itself is the answer, not null; otherwise the entry added last
    // counts.
    if (mInteractingWith.empty())
        return this;
    return mInteractingWith.back().object;
}

void Person::ForwardToAnimOperation36(WorldObject* looker)
{
    if (mAnimController)
        mAnimController->SetLookTarget(looker);
}

void Person::ForwardToAnimOperation37(WorldObject* looker)
{
    if (mAnimController)
        mAnimController->ReleaseLookTarget(looker);
}

void Person::ForwardToAnimOperation38(WorldObject* looker)
{
    if (mAnimController)
        mAnimController->ClearLookTarget(looker);
}

PersonInterface* Person::GetSocialPartner()
{
    const s16 partner = mPersonData[kFieldSocialPartner];
    WorldObjectImpl* object = partner != 0 ? FindObjectById(partner) : nullptr;
    // An id of 0, an id that finds no object and an object that is not a person all give null, so
    // callers have to test the result.
    return object && object->IsPerson() ? PersonFacetOf(object) : nullptr;
}
