#include "simulator/world/worldglobals.h"

#include <cstring>

#include "e_system.h"
#include "foundation/random.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/neighborhood.h"
#include "simulator/core/calendar.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objects/worldobjectimpl.h"

WorldGlobals* gWorldGlobals = nullptr;
u32 TreeInterruptFlag = 0;
u32 DialogPrimitiveMode = 0;

namespace {

WorldGlobalsHooks gWorldGlobalsHooks = {};
s32               sLiveCount = 0;   // globals objects alive (tests make more than one)

// Want/fear event kinds the funds setter passes to the neighbours on the lot when money comes in.
constexpr u16 kEventFundsRose = 5764;
constexpr u16 kEventFundsRoseAgain = 47362;

constexpr u32 kIdFlagScheduled = 1;
constexpr u32 kIdFlagRestricted = 2;
constexpr u32 kIdFlagAssertPending = 4;

bool IsGlobalNumber(s32 n) { return n >= 0 && n < kGlobalCount; }

// Money sums are formed wide: loaded records may hold any 32-bit amounts.
s32 SaturateS32(s64 value)
{
    if (value > s64(0x7FFFFFFF))
        return 0x7FFFFFFF;
    if (value < -s64(0x80000000))
        return s32(0x80000000u);
    return s32(value);
}

u32 CheatBits() { return gWorldGlobalsHooks.cheatBits != nullptr ? gWorldGlobalsHooks.cheatBits() : 0; }
u32 GodMode() { return gWorldGlobalsHooks.godMode != nullptr ? gWorldGlobalsHooks.godMode() : 0; }
s16 LanguageIndex() { return gWorldGlobalsHooks.languageIndex != nullptr ? gWorldGlobalsHooks.languageIndex() : 0; }
s16 LotWord() { return gWorldGlobalsHooks.lotWord != nullptr ? gWorldGlobalsHooks.lotWord() : 0; }

}  // namespace

WorldGlobals::WorldGlobals()
{
    // The id tables below this library report their lookup misses on the object through the globals.
    AnimationIdTable::SetLookupErrorReport(&WorldGlobals::ReportLookupError);
    AnimationIdTable::SetActorLookupErrorReport(&WorldGlobals::ReportActorLookupError);
    ++sLiveCount;
}

WorldGlobals::~WorldGlobals()
{
    delete mAux;
    if (gWorldGlobals == this)
        gWorldGlobals = nullptr;
    // With the last globals gone (the game back at its menus), a miss goes unreported again, as before the
    // first globals were made.
    if (--sLiveCount == 0) {
        AnimationIdTable::SetLookupErrorReport(nullptr);
        AnimationIdTable::SetActorLookupErrorReport(nullptr);
    }
}

WorldGlobals* WorldGlobals::New() { return new WorldGlobals(); }

void WorldGlobals::SetHooks(const WorldGlobalsHooks& hooks) { gWorldGlobalsHooks = hooks; }

void WorldGlobals::ReportLookupError(WorldObjectImpl* object, const char* tableName, s32 id)
{
    if (object == nullptr)
        return;
    // The table and the index name the miss only to the caller: the object keeps the code alone.
    (void)tableName;
    (void)id;
    object->RaiseError(kLookupErrorCode);
}

// A miss of the object-and-actor lookup is reported on the object like the named tables' misses; the type
// tables have no name, so the error carries none.
void WorldGlobals::ReportActorLookupError(WorldObjectImpl* object, const Person*, s32, s32 index)
{
    ReportLookupError(object, nullptr, index);
}

// ---- globals by number ----

u32 WorldGlobals::GetGlobalAddress(s32 n, s16** out)
{
    // The selections and the cheat mirrors are written by their owners only.
    if (!IsGlobalNumber(n) || n == kGlobalPlayer1Selection || n == kGlobalPlayer2Selection ||
        n == kGlobalCheatsLow || n == kGlobalCheatsHigh) {
        *out = nullptr;
        return 0;
    }
    *out = &mGlobals[n];
    return 1;
}

s16 WorldGlobals::GetGlobal(s32 n)
{
    if (!IsGlobalNumber(n))
        return 0;
    if (n == kGlobalCheatsLow || n == kGlobalCheatsHigh)
        RefreshCheatGlobals();
    return mGlobals[n];
}

void WorldGlobals::SetGlobal(s32 n, s16 value)
{
    if (IsGlobalNumber(n))
        mGlobals[n] = value;
}

void WorldGlobals::RefreshCheatGlobals()
{
    u32 bits = CheatBits();
    mGlobals[kGlobalCheatsLow] = s16(u16(bits));
    mGlobals[kGlobalCheatsHigh] = s16(u16(bits >> 16));
}

s16 WorldGlobals::GetMode() const { return mGlobals[kGlobalMode]; }
void WorldGlobals::SetMode(s16 mode) { mGlobals[kGlobalMode] = mode; }
s16 WorldGlobals::GetDaysElapsed() const { return mGlobals[kGlobalDaysElapsed]; }
s16 WorldGlobals::GetPeriod() const { return mGlobals[kGlobalPeriod]; }
void WorldGlobals::SetPeriod(s16 period) { mGlobals[kGlobalPeriod] = period; }
s32 WorldGlobals::GetGlobal42Low() const { return mGlobals[kGlobal42] & 0x1FF; }
s32 WorldGlobals::GetGlobal42Bit9() const { return (mGlobals[kGlobal42] >> 9) & 1; }
void WorldGlobals::SetGlobal43(s16 value) { mGlobals[kGlobal43] = value; }
void WorldGlobals::SetGlobal44(s16 value) { mGlobals[kGlobal44] = value; }
void WorldGlobals::SetGlobal45(s16 value) { mGlobals[kGlobal45] = value; }
u32 WorldGlobals::GetTickCount() const { return mTickCounter; }
InfluenceSources* WorldGlobals::GetAuxObject() const { return mAux; }

// ---- lot values ----

u32 WorldGlobals::GetValueC() const { return mValueC; }
void WorldGlobals::SetValueC(u32 value) { mValueC = value; }
u32 WorldGlobals::GetValueD() const { return mValueD; }
void WorldGlobals::SetValueD(u32 value) { mValueD = value; }
u32 WorldGlobals::GetValueA() const { return mValueA; }
u32 WorldGlobals::GetValueB() const { return mValueB; }

void WorldGlobals::SetValueA(u32 value)
{
    mValueA = value;
    RefreshValueGlobals();
}

void WorldGlobals::SetValueB(u32 value)
{
    mValueB = value;
    RefreshValueGlobals();
}

void WorldGlobals::RefreshValueGlobals()
{
    mGlobals[kGlobalValueBLow] = s16(mValueB % 10000);
    mGlobals[kGlobalValueBHigh] = s16(mValueB / 10000);
    mGlobals[kGlobalValueALow] = s16(mValueA % 10000);
    mGlobals[kGlobalValueAHigh] = s16(mValueA / 10000);
}

// ---- speed and pause ----

u32 WorldGlobals::IsPaused() const { return mLoading != 0 || mGlobals[kGlobalPauseBits] != 0 ? 1 : 0; }
u32 WorldGlobals::IsPausedVirtual() const { return IsPaused(); }
u32 WorldGlobals::IsPassIncomplete() const { return mPassIncomplete; }
u32 WorldGlobals::IsPassPending() const { return mPassIncomplete != 0 && mInUpdate == 0 ? 1 : 0; }
f32 WorldGlobals::GetSpeedMultiplier() const { return mSpeedMultiplier; }
s16 WorldGlobals::GetSpeed() const { return mGlobals[kGlobalSpeed]; }

void WorldGlobals::RecomputeSpeedMultiplier()
{
    if (IsPaused() || IsPassPending()) {
        mSpeedMultiplier = 0.0f;
        return;
    }
    switch (mGlobals[kGlobalSpeed]) {
    case -1: mSpeedMultiplier = 0.5f; break;
    case -2: mSpeedMultiplier = 5.0f; break;
    case -3: mSpeedMultiplier = 30.0f; break;
    default: mSpeedMultiplier = 1.0f; break;
    }
}

void WorldGlobals::SetSpeed(s16 speed)
{
    mGlobals[kGlobalSpeed] = speed;
    RecomputeSpeedMultiplier();
    mAccumulator = 0.0f;
    MessageListener::Broadcast(kMsgSpeedChanged, 0);
}

void WorldGlobals::Pause()
{
    if (IsPaused() == 0)
        MessageListener::Broadcast(kMsgSpeedChanged, 0);
    mGlobals[kGlobalPauseBits] = s16(mGlobals[kGlobalPauseBits] | 1);
    mSpeedMultiplier = 0.0f;
}

void WorldGlobals::Resume()
{
    if (IsPaused() != 0) {
        MessageListener::Broadcast(kMsgSpeedChanged, 0);
        mAccumulator = 0.0f;
    }
    mGlobals[kGlobalPauseBits] = s16(mGlobals[kGlobalPauseBits] & ~1);
    RecomputeSpeedMultiplier();
}

// ---- funds and ledger ----

s32 WorldGlobals::GetTotalFunds() const { return SaturateS32(s64(mFunds) + mPendingFunds); }

void WorldGlobals::SetFunds(s32 total)
{
    if (s64(total) == s64(mFunds) + mPendingFunds)
        return;
    s32 oldPending = mPendingFunds;
    s64 pending = s64(total) - mFunds;
    if (s64(mFunds) + pending > kFundsCap) {
        pending = s64(kFundsCap) - mFunds;
        total = kFundsCap;
    }
    mPendingFunds = SaturateS32(pending);
    MirrorFunds(total);
    if (mPendingFunds > oldPending && gNeighborhood != nullptr) {
        u16 value = u16(total / 100);
        gNeighborhood->PassWantFearEventOnLot(WantFearEvent{kEventFundsRose, 0, value}, nullptr);
        gNeighborhood->PassWantFearEventOnLot(WantFearEvent{kEventFundsRoseAgain, 0, value}, nullptr);
    }
}

void WorldGlobals::MirrorFunds(s32 total)
{
    s16 high = s16(total / 10000);
    mGlobals[kGlobalFundsHigh] = high;
    mGlobals[kGlobalFundsLow] = s16(total - 10000 * s32(high));
}

void WorldGlobals::StoreFunds(s32 total)
{
    mFunds = total > kFundsCap ? kFundsCap : total;
    mPendingFunds = 0;
    MirrorFunds(mFunds);
}

void WorldGlobals::ApplyPendingFunds()
{
    if (mPendingFunds == 0)
        return;
    s64 funds = s64(mFunds) + mPendingFunds;
    mFunds = SaturateS32(funds > kFundsCap ? kFundsCap : funds);
    mPendingFunds = 0;
}

void WorldGlobals::Spend(s32 category, s32 amount)
{
    SetFunds(SaturateS32(s64(GetTotalFunds()) - amount));
    // The category comes from a tree operand: money spent under an unknown category is not booked.
    if (category < 0 || category >= s32(LedgerRecord::kCategoryCount))
        return;
    s32& entry = mCurrentDay.amounts[category];
    entry = s32(u32(entry) + u32(amount));
}

void WorldGlobals::GetCurrentDayRecord(LedgerRecord* out) const { *out = mCurrentDay; }

u32 WorldGlobals::GetHistoryRecord(s32 day, LedgerRecord* out) const
{
    if (day < 0 || day >= s32(kHistoryDays)) {
        *out = LedgerRecord{};
        return 0;
    }
    *out = mHistory[day];
    return 1;
}

void WorldGlobals::SumRecentLedger(LedgerRecord* out) const
{
    for (u32 c = 0; c < LedgerRecord::kCategoryCount; ++c)
        out->amounts[c] = s32(u32(mCurrentDay.amounts[c]) + u32(mHistory[0].amounts[c]) +
                              u32(mHistory[1].amounts[c]));
}

void WorldGlobals::ClearLedger()
{
    mCurrentDay = LedgerRecord{};
    for (LedgerRecord& day : mHistory)
        day = LedgerRecord{};
    mGlobals[kGlobalDaysElapsed] = 0;
}

void WorldGlobals::ShiftLedgerDay()
{
    for (u32 k = kHistoryDays - 1; k >= 1; --k)
        mHistory[k] = mHistory[k - 1];
    mHistory[0] = mCurrentDay;
    mCurrentDay = LedgerRecord{};
}

// ---- time of day ----

s32 WorldGlobals::ComputePeriod() const
{
    s16 hour = mGlobals[kGlobalHour];
    if (hour < 6)
        return kPeriodNight;
    if (hour == 6)
        return kPeriodDawn;
    if (hour < 18)
        return kPeriodDay;
    if (hour == 18)
        return kPeriodDusk;
    return kPeriodNight;
}

s32 WorldGlobals::PeriodStartHour(s32 period) const
{
    switch (period) {
    case kPeriodDay:   return 7;
    case kPeriodDusk:  return 18;
    case kPeriodNight: return 19;
    case kPeriodDawn:  return 6;
    default:           return -1;
    }
}

s32 WorldGlobals::PeriodEndHour(s32 period) const
{
    switch (period) {
    case kPeriodDay:   return 18;
    case kPeriodDusk:  return 19;
    case kPeriodNight: return 6;
    case kPeriodDawn:  return 7;
    default:           return -1;
    }
}

void WorldGlobals::CheckPeriod()
{
    s32 period = ComputePeriod();
    if (period != mGlobals[kGlobalPeriod]) {
        mGlobals[kGlobalPeriod] = s16(period);
        MessageListener::Broadcast(kMsgPeriodChanged, 0);
    }
}

void WorldGlobals::SetHour(s16 hour)
{
    mGlobals[kGlobalHour] = hour;
    mGlobals[kGlobalMinute] = 0;
    MessageListener::Broadcast(kMsgMinutePassed, 0);
    CheckPeriod();
}

void WorldGlobals::SetTargetTime(s32 secondsOfDay)
{
    s32 now = mGlobals[kGlobalSecond] + mGlobals[kGlobalMinute] * 60 + mGlobals[kGlobalHour] * 3600;
    mClockCorrection = SaturateS32(s64(secondsOfDay) - now);
}

// ---- life cycle ----

void WorldGlobals::Init()
{
    std::memset(mGlobals, 0, sizeof(mGlobals));
    mFunds = 0;
    mPendingFunds = 0;
    mTickCounter = 0;
    mValueC = 3500;
    mGlobals[kGlobalMonth] = 6;
    mGlobals[kGlobalYear] = 1997;
    mGlobals[kGlobalDay] = 15;
    mGlobals[kGlobalHour] = 1;
    mGlobals[kGlobalPeriod] = s16(ComputePeriod());
    mGlobals[kGlobalLanguage] = LanguageIndex();
    mGlobals[kGlobalSpeed] = 2;
    mGlobals[kGlobalPauseBits] = 1;
    mGlobals[kGlobalSpeedAfterLoad] = -1;
    mGlobals[kGlobal12] = 4;
    mGlobals[kGlobal42] = 255;
    mGlobals[kGlobal39] = -1;
    mGlobals[kGlobal20] = 3;
    mValueA = 0;
    mValueB = 0;
    mPassCursor = 0;
    mPassIncomplete = 0;
    mSimRandomState = Random::GetSeed();
    SetSpeed(0);
    delete mAux;
    mAux = new InfluenceSources();
    DialogPrimitiveMode = 4;
}

u32 WorldGlobals::HandleMessage(u32 message, u32 argument)
{
    if (message != kMsgObjectRemoved)
        return 0;
    // The object the pass would go on with is gone: go on with the one after it.
    if (mPassCursor == argument)
        mPassCursor = argument + 1;
    return 1;
}

// ---- the clock ----

void WorldGlobals::RestoreFrameTime()
{
    // -1 marks "nothing saved" (no Update this frame, or restored already): it is never a frame time, and
    // writing it would hand every later reader of the frame a negative time step.
    if (mSavedFrameTime >= 0.0f)
        ESystem::sFrameTime = mSavedFrameTime;
    mSavedFrameTime = -1.0f;
}

void WorldGlobals::RunCountdown()
{
    if (mGlobals[kGlobalCountdown] < 1) {
        mCountdownElapsed = 0.0f;
        mCountdownStart = 0.0f;
        return;
    }
    if (mCountdownElapsed == 0.0f)
        mCountdownStart = mGlobals[kGlobalCountdown];
    mCountdownElapsed += ESystem::sFrameTime;
    f32 left = mCountdownStart - mCountdownElapsed;
    mGlobals[kGlobalCountdown] = left > 0.0f ? s16(left) : 0;
}

void WorldGlobals::Update()
{
    mInUpdate = 1;
    RecomputeSpeedMultiplier();
    f32 ms = ESystem::sFrameTime * 1000.0f;
    if (ms > kMaxFrameMs)
        ms = kMaxFrameMs;
    if (IsPaused() == 0) {
        mAccumulator += ms * mSpeedMultiplier;
        if (mAccumulator > kMaxAccumulatorMs) {
            // The frame's time is cut to what the simulation can still catch up.
            ms -= (mAccumulator - kMaxAccumulatorMs) / mSpeedMultiplier;
            mAccumulator = kMaxAccumulatorMs;
        }
    }
    mSavedFrameTime = ESystem::sFrameTime;
    ESystem::sFrameTime = ms / 1000.0f;

    if (IsPaused() == 0) {
        RunCountdown();
        while (mAccumulator >= kTickMs) {
            mAccumulator -= kTickMs;
            mPassIncomplete = WorldTick() != 0 ? 0 : 1;
            if (mGlobals[kGlobalSingleStep] != 0) {
                mGlobals[kGlobalSingleStep] = 0;
                break;
            }
            if (IsPaused() != 0)
                mAccumulator = 0.0f;
        }
    }
    mInUpdate = 0;
    RecomputeSpeedMultiplier();
}

u32 WorldGlobals::WorldTick()
{
    // From here, an object that has not run yet in this tick answers no nodes run (the route search reads
    // it to tell the objects that moved this tick).
    TreeRunner::BeginTick();
    ApplyPendingFunds();

    // The simulation draws from its own random sequence, which is saved with the house.
    u32 general = Random::GetSeed();
    Random::SetSeed(mSimRandomState);
    u32 result = RunObjects();
    mSimRandomState = Random::GetSeed();
    Random::SetSeed(general);

    u32 message = 0;
    bool hourChanged = false;
    if (result == 1) {
        ++mTickCounter;
        s32 step = 2;
        if (mClockCorrection > 0) {
            step = 3;
            --mClockCorrection;
        } else if (mClockCorrection < 0) {
            step = 1;
            ++mClockCorrection;
        }
        mGlobals[kGlobalSecond] = s16(mGlobals[kGlobalSecond] + step);
        if (mGlobals[kGlobalSecond] > 59) {
            mGlobals[kGlobalSecond] = s16(mGlobals[kGlobalSecond] - 60);
            mGlobals[kGlobalMinute] = s16(mGlobals[kGlobalMinute] + 1);
            message = kMsgMinutePassed;
            if (mGlobals[kGlobalMinute] > 59) {
                mGlobals[kGlobalMinute] = s16(mGlobals[kGlobalMinute] - 60);
                mGlobals[kGlobalHour] = s16(mGlobals[kGlobalHour] + 1);
                hourChanged = true;
                if (mGlobals[kGlobalHour] > 23) {
                    mGlobals[kGlobalHour] = s16(mGlobals[kGlobalHour] - 24);
                    mGlobals[kGlobalDaysElapsed] = s16(mGlobals[kGlobalDaysElapsed] + 1);
                    mGlobals[kGlobalDay] = s16(mGlobals[kGlobalDay] + 1);
                    message = kMsgDayPassed;
                    if (gObjectModule != nullptr)
                        gObjectModule->DailyUpdate();
                    ShiftLedgerDay();
                    if (mGlobals[kGlobalDay] > DaysInMonth(mGlobals[kGlobalYear], mGlobals[kGlobalMonth])) {
                        mGlobals[kGlobalDay] = 1;
                        mGlobals[kGlobalMonth] = s16(mGlobals[kGlobalMonth] + 1);
                        if (mGlobals[kGlobalMonth] > 12) {
                            mGlobals[kGlobalMonth] = 1;
                            mGlobals[kGlobalYear] = s16(mGlobals[kGlobalYear] + 1);
                        }
                        mGlobals[kGlobalDaysInMonth] =
                            s16(DaysInMonth(mGlobals[kGlobalYear], mGlobals[kGlobalMonth]));
                    }
                }
            }
        }
    }

    if (mAux != nullptr)
        mAux->Tick(1);
    if (gObjectModule != nullptr)
        gObjectModule->Tick(result == 1 ? 0 : 1);
    if (message != 0)
        MessageListener::Broadcast(message, 0);
    if (hourChanged)
        CheckPeriod();
    return result;
}

u32 WorldGlobals::RunObjects()
{
    bool restricted = IsPaused() != 0 || (mGlobals[kGlobalMode] != 1 && mGlobals[kGlobalLot] != 0);
    s32 count = gObjectModule != nullptr ? gObjectModule->Count() : 0;
    if (mPassCursor == 0) {
        mPassCursor = 1;
        mSpeedMultiplier = 0.0f;
    }

    WorldObjectImpl* inError = nullptr;
    bool endedEarly = false;
    // The cursor is a field, not a local: an object removed during its own tick moves it past itself
    // (message 135), and the pass goes on from there.
    while (!endedEarly && s64(mPassCursor) <= count) {
        s32 id = s32(mPassCursor);
        WorldObjectImpl* object = gObjectModule->GetObjectById(id);
        if (object != nullptr) {
            if (gObjectModule->TestIdFlags(id, kIdFlagAssertPending) != 0) {
                if (object->GetErrorCode() != 0) {
                    inError = object;
                    break;
                }
                gObjectModule->SetIdFlags(id, kIdFlagAssertPending, 0);
            }
            if (gObjectModule->TestIdFlags(id, kIdFlagScheduled) != 0 &&
                (!restricted || gObjectModule->TestIdFlags(id, kIdFlagRestricted) != 0)) {
                s16 sleep = gObjectModule->GetSleepTicks(id);
                if (sleep > 0) {
                    gObjectModule->SetSleepTicks(id, s16(sleep - 1));
                } else {
                    if (object->TickTree(mTickCounter) == 0) {
                        endedEarly = true;
                        break;
                    }
                    if (object->GetErrorCode() != 0) {
                        inError = object;
                        break;
                    }
                }
            }
        }
        if (mPassCursor == u32(id))
            mPassCursor = u32(id) + 1;
    }

    if (inError != nullptr) {
        // The cursor stays on the object, so the next tick resumes with it.
        inError->ReportTreeAssert();
        endedEarly = true;
    }
    if (endedEarly)
        return TreeInterruptFlag != 0 ? 1 : 0;
    mPassCursor = 0;
    RecomputeSpeedMultiplier();
    if (TreeInterruptFlag != 0)
        return 1;
    return restricted ? 0 : 1;
}

// ---- the 'SIMI' record ----

void WorldGlobals::Stream(Recon& stream, u32 version)
{
    const bool loading = stream.GetMode() == Recon::kLoad;
    mLoading = 1;
    mSpeedMultiplier = 0.0f;
    s16 pauseBits = mGlobals[kGlobalPauseBits];
    s16 flags25 = mGlobals[kGlobalFlags25];
    s16 global39 = mGlobals[kGlobal39];

    stream.StreamShorts(mGlobals, kGlobalCount);
    if (loading) {
        mGlobals[kGlobal39] = global39;
        // A loaded house is paused; only the pause that survives a load is kept.
        mGlobals[kGlobalPauseBits] = s16((pauseBits & 2) + 1);
    }
    // god_mode marks global 25 with bit value 4. It is set, not added: every save and load passes here, and
    // an addition would let the flag word grow with each pass.
    mGlobals[kGlobalFlags25] = s16(flags25 | (GodMode() != 0 ? 4 : 0));
    mGlobals[kGlobal42] = 255;
    mGlobals[kGlobalLanguage] = LanguageIndex();
    mGlobals[kGlobal12] = 4;

    stream.StreamWords(&mTickCounter, 1);
    if (loading)
        mTickCounter = 1;
    u16 cursor = u16(mPassCursor);
    stream.StreamShorts(&cursor, 1);
    mPassCursor = cursor;

    // Folding the funds here would turn the pending amount into nothing before it is written, so a save
    // writes funds and pending amount as they are; only a load settles the old ones first.
    if (loading)
        SetFunds(mFunds);
    stream.StreamLongs(&mFunds, 1);
    stream.StreamWords(&mSimRandomState, 1);
    u32 general = Random::GetSeed();
    stream.StreamWords(&general, 1);
    Random::SetSeed(general);
    stream.StreamLongs(&mPendingFunds, 1);
    // Settling the old house's pending amount above wrote the old house's money into the mirror globals;
    // they show the loaded house's total (capped as every total is).
    if (loading)
        MirrorFunds(GetTotalFunds() > kFundsCap ? kFundsCap : GetTotalFunds());
    stream.StreamWords(&mValueC, 1);
    stream.StreamWords(&mValueB, 1);
    stream.StreamWords(&mValueA, 1);
    RefreshValueGlobals();

    // Each day record: a presence word (written as 1), then its amounts. Older records that stored 0 there
    // hold seven categories; the eighth then starts at 0.
    StreamLedgerRecord(stream, mCurrentDay);
    for (LedgerRecord& day : mHistory)
        StreamLedgerRecord(stream, day);

    if (loading) {
        s16 speedAfterLoad = mGlobals[kGlobalSpeedAfterLoad];
        if (version <= 63 || speedAfterLoad < -3 || speedAfterLoad > 0) {
            mGlobals[kGlobalSpeed] = 0;
            mGlobals[kGlobalSpeedAfterLoad] = 0;
        }
        SetSpeed(mGlobals[kGlobalSpeedAfterLoad]);
        mGlobals[kGlobalDaysInMonth] = s16(DaysInMonth(mGlobals[kGlobalYear], mGlobals[kGlobalMonth]));
        mGlobals[kGlobalLotWord] = LotWord();
    }
    if (version > 91 && mAux != nullptr)
        mAux->Reset();

    mLoading = 0;
    mCountdownElapsed = 0.0f;
    mCountdownStart = 0.0f;
    RecomputeSpeedMultiplier();
}

void WorldGlobals::StreamLedgerRecord(Recon& stream, LedgerRecord& record)
{
    u32 present = 1;
    stream.StreamWords(&present, 1);
    u32 count = LedgerRecord::kCategoryCount;
    if (stream.GetMode() == Recon::kLoad && present == 0) {
        count = LedgerRecord::kCategoryCount - 1;
        record.amounts[count] = 0;
    }
    stream.StreamLongs(record.amounts, count);
}

u32 WorldGlobalsRecord::GetTypeId() const { return kWorldGlobalsTypeId; }

void WorldGlobalsRecord::Stream(Recon& recon, u32 version) { mGlobals.Stream(recon, version); }
